#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pendulum {

// A write to an output that failed; what() names the file and the reason.
class OutputFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TemporaryFile;

// One output file of a command. "-" is standard output, written as the rows
// come. A path is written to a temporary file in the same folder, which takes
// the path's place only once it is complete and on disk: a failed or
// interrupted write leaves an existing file as it was and no partial one. A
// path that is a symbolic link has its target replaced, in the target's
// folder, and the link stays; a file the user may not write is refused, as
// it would be written in place.
class OutputFile {
public:
    // Opens the output before any computation, so that a missing or
    // unwritable folder or file shows at once. Throws OutputFailure.
    OutputFile(std::string path, std::string kind);
    ~OutputFile();  // an output never committed leaves no trace
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool IsStandardOutput() const { return stream_ == stdout; }
    const std::string& Path() const { return path_; }
    const std::string& Kind() const { return kind_; }

    // Throws OutputFailure.
    void Write(std::string_view bytes);
    // Whether anything was written.
    bool Written() const { return written_; }
    // Flushes, syncs and renames over the path. Throws OutputFailure.
    void Commit();

private:
    [[noreturn]] void Fail(const char* what, int error);
    [[noreturn]] void FailBecause(const std::string& reason, const char* what = "cannot write");

    std::string path_;
    std::string kind_;  // "CSV", "PNG", "SVG", "PDF": for messages
    std::unique_ptr<TemporaryFile> temporary_;
    std::FILE* stream_ = nullptr;
    std::chrono::steady_clock::time_point lastFlush_;
    bool written_ = false;
};

// Checks the outputs of a command before it computes anything: no two name
// the same file, and none the input file it reads (through a link or under
// another name alike). Returns the message of a usage error, if any.
std::optional<std::string> SameFileTwice(const std::vector<std::string>& outputs,
                                         const std::optional<std::string>& input);

// The file a path names once its symbolic links are followed: the path
// itself unless it is a link, the link's target (which need not exist)
// otherwise. Throws std::system_error (ELOOP for a loop of links).
std::string LinkTarget(const std::string& path);

}  // namespace pendulum
