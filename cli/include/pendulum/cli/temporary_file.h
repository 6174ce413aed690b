#pragma once

#include <filesystem>
#include <string>

namespace pendulum {

// The file an output is written to before it takes the place of its target:
// in the target's folder, so that the rename is atomic, named "." + the
// target's name + ".pendulum-plot-" + six random characters (the target's
// name shortened where that would make too long a name). It is locked for as
// long as this object lives, so that a later run can tell a file whose maker
// is gone (killed, say, where no handler runs) from one still being written:
// each new temporary file first removes the stale ones of the same target,
// and only those: names of this form whose lock is free.
class TemporaryFile {
public:
    // Creates the file with the given permissions. Throws std::system_error
    // with the errno of what failed.
    TemporaryFile(const std::string& target, int mode);
    ~TemporaryFile();  // the file, unless committed, is removed
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // A descriptor of the file for writing, which the caller now owns.
    int TakeDescriptor();
    // Renames the file over the target. Throws std::system_error.
    void Commit();
    // Removes the file at once, as a failure does.
    void Remove();

private:
    std::string target_;
    std::string path_;
    int descriptor_ = -1;  // until taken
    int lock_ = -1;        // holds the lock until the file is gone or committed
};

// The longest file name the folder of target takes.
long NameLimit(const std::filesystem::path& target);

// Removes the temporary files left beside target by runs that have ended
// without committing them: the names of target's temporary files whose lock
// is free.
void RemoveStaleTemporaryFiles(const std::string& target);

// Sets up the signals for the outputs: on every signal that ends a process
// and can be caught (interrupts, hang-ups, terminations, alarms, CPU-time
// limits, the user signals...) the temporary files are removed before the
// process ends as the signal would end it; a signal the parent left ignored
// stays ignored (nohup, a background job). SIGPIPE and SIGXFSZ are ignored,
// so that a closed pipe or a file size limit makes a write fail with its
// reason instead of ending the process.
void PrepareSignalsForOutputs();

}  // namespace pendulum
