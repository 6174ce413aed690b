#include "pendulum/cli/output_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "pendulum/cli/standard_streams.h"
#include "pendulum/cli/temporary_file.h"

namespace pendulum {
namespace {

// Standard output is flushed at least this often, so that a reader of
// "--csv -" gets rows while the run goes on.
constexpr auto kFlushInterval = std::chrono::milliseconds(100);

// As the kernel counts links on one path before it gives up.
constexpr int kMostLinks = 40;

// The path with its links resolved, for comparing two files.
std::filesystem::path Resolved(const std::string& path)
{
    std::string target = path;
    try {
        target = LinkTarget(path);
    } catch (const std::system_error&) {
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(target, error);
    if (error)
        return target;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : resolved.lexically_normal();
}

// Two names of one file: the same path once resolved, or, for files that
// exist, the same file under other names (hard links).
bool SameFile(const std::string& a, const std::string& b)
{
    if (a == b || Resolved(a) == Resolved(b))
        return true;
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Whether a rename may replace an existing file: in a sticky folder (/tmp,
// say) only the file's owner, the folder's owner or the superuser may.
bool MayReplace(const std::string& target, const struct stat& existing)
{
    struct stat folder {};
    const std::filesystem::path path(target);
    const std::string folderPath = path.has_parent_path() ? path.parent_path().string() : std::string(".");
    if (stat(folderPath.c_str(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0)
        return true;
    const uid_t user = geteuid();
    return user == 0 || existing.st_uid == user || folder.st_uid == user;
}

int CreationMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~static_cast<int>(mask);
}

}  // namespace

std::string LinkTarget(const std::string& path)
{
    std::filesystem::path current(path);
    for (int link = 0; link <= kMostLinks; ++link) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error)))
            return current.string();
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error)
            throw std::system_error(error);
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    throw std::system_error(ELOOP, std::generic_category());
}

OutputFile::OutputFile(std::string path, std::string kind) : path_(std::move(path)), kind_(std::move(kind))
{
    lastFlush_ = std::chrono::steady_clock::now();
    if (path_ == "-") {
        if (StandardOutputWasClosed())
            Fail("cannot write", EBADF);
        stream_ = stdout;
        return;
    }
    // A pipe, a terminal or a device is written directly, through the name
    // given (/dev/stdout names a pipe by a link that no path can follow): a
    // temporary file renamed over it would replace the device itself.
    struct stat named {};
    if (stat(path_.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        if (S_ISDIR(named.st_mode))
            Fail("cannot write", EISDIR);
        stream_ = std::fopen(path_.c_str(), "wb");
        if (!stream_)
            Fail("cannot write", errno);
        return;
    }
    std::string target;
    try {
        target = LinkTarget(path_);
    } catch (const std::system_error& error) {
        Fail("cannot write", error.code().value());
    }
    // What would make the final rename fail is checked now, before the work:
    // a name the folder cannot hold (the temporary file's is shortened to
    // fit, so its creation would not tell).
    if (static_cast<long>(std::filesystem::path(target).filename().string().size()) > NameLimit(target))
        Fail("cannot write", ENAMETOOLONG);
    int mode = CreationMode();
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0) {
        // Renaming over a file needs only the folder's permission; the
        // file's own says whether the user may change it.
        if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            Fail("cannot write", errno);
        if (!MayReplace(target, existing))
            FailBecause("it is another user's file in a folder where only its owner may replace it");
        mode = static_cast<int>(existing.st_mode & 07777);
    }
    try {
        temporary_ = std::make_unique<TemporaryFile>(target, mode);
    } catch (const std::system_error& error) {
        Fail("cannot write", error.code().value());
    }
    const int descriptor = temporary_->TakeDescriptor();
    stream_ = fdopen(descriptor, "wb");
    if (!stream_) {
        const int error = errno;
        close(descriptor);
        Fail("cannot write", error);
    }
}

OutputFile::~OutputFile()
{
    if (stream_ && stream_ != stdout)
        std::fclose(stream_);
}

void OutputFile::Fail(const char* what, int error) { FailBecause(std::generic_category().message(error), what); }

void OutputFile::FailBecause(const std::string& reason, const char* what)
{
    const std::string message = std::string(what) + " " + kind_ + " file '" + path_ + "': " + reason;
    if (stream_ && stream_ != stdout)
        std::fclose(stream_);
    stream_ = nullptr;
    temporary_.reset();
    throw OutputFailure(message);
}

void OutputFile::Write(std::string_view bytes)
{
    if (!stream_)
        throw OutputFailure("cannot write " + kind_ + " file '" + path_ + "': already closed");
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size())
        Fail("cannot write", errno);
    written_ = written_ || !bytes.empty();
    if (stream_ == stdout) {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastFlush_ >= kFlushInterval) {
            lastFlush_ = now;
            if (std::fflush(stdout) != 0)
                Fail("cannot write", errno);
        }
    }
}

void OutputFile::Commit()
{
    if (!stream_)
        throw OutputFailure("cannot write " + kind_ + " file '" + path_ + "': already closed");
    if (std::fflush(stream_) != 0)
        Fail("cannot write", errno);
    if (stream_ == stdout)
        return;
    if (temporary_ && fsync(fileno(stream_)) != 0)
        Fail("cannot write", errno);
    std::FILE* const stream = stream_;
    stream_ = nullptr;
    if (std::fclose(stream) != 0)
        Fail("cannot write", errno);
    if (!temporary_)
        return;
    try {
        temporary_->Commit();
    } catch (const std::system_error& error) {
        Fail("cannot write", error.code().value());
    }
    temporary_.reset();
}

std::optional<std::string> SameFileTwice(const std::vector<std::string>& outputs,
                                         const std::optional<std::string>& input)
{
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i] == "-")
            continue;
        if (input && SameFile(outputs[i], *input))
            return "the output '" + outputs[i] + "' is the input file '" + *input + "'";
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (outputs[j] != "-" && SameFile(outputs[i], outputs[j]))
                return "two outputs name the same file '" + outputs[j] + "'";
        }
    }
    return std::nullopt;
}

}  // namespace pendulum
