#include "cli/output_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pendulum {
namespace {

// Standard output is flushed at least this often, so that a reader of
// "--csv -" gets rows while the run goes on.
constexpr auto kFlushInterval = std::chrono::milliseconds(100);

// The temporary files a signal handler removes: fixed storage, since the
// handler may neither allocate nor lock.
struct TemporarySlot {
    std::atomic<bool> used{false};
    char path[4096] = {};
};
std::array<TemporarySlot, 8> temporarySlots;

TemporarySlot* Register(const std::string& path)
{
    if (path.size() >= sizeof(TemporarySlot::path))
        return nullptr;
    for (TemporarySlot& slot : temporarySlots) {
        if (!slot.used.load(std::memory_order_acquire)) {
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.used.store(true, std::memory_order_release);
            return &slot;
        }
    }
    return nullptr;
}

void Unregister(const std::string& path)
{
    for (TemporarySlot& slot : temporarySlots) {
        if (slot.used.load(std::memory_order_acquire) && path == slot.path)
            slot.used.store(false, std::memory_order_release);
    }
}

extern "C" void RemoveTemporariesAndDie(int signal)
{
    for (TemporarySlot& slot : temporarySlots) {
        if (slot.used.load(std::memory_order_acquire))
            unlink(slot.path);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The path with its folders' links resolved, for comparing two outputs.
std::filesystem::path Resolved(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return path;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : resolved.lexically_normal();
}

int CreationMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~static_cast<int>(mask);
}

}  // namespace

OutputFile::OutputFile(std::string path, std::string kind) : path_(std::move(path)), kind_(std::move(kind))
{
    lastFlush_ = std::chrono::steady_clock::now();
    if (path_ == "-") {
        stream_ = stdout;
        return;
    }
    struct stat existing {};
    if (stat(path_.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            Fail("cannot write", EISDIR);
        if (!S_ISREG(existing.st_mode)) {
            // A device or a pipe is written directly: a temporary file
            // renamed over it would replace the device itself.
            stream_ = std::fopen(path_.c_str(), "wb");
            if (!stream_)
                Fail("cannot write", errno);
            return;
        }
        mode_ = static_cast<int>(existing.st_mode & 07777);
    } else {
        mode_ = CreationMode();
    }
    const std::filesystem::path target(path_);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    std::string pattern = (folder / name).string();
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0)
        Fail("cannot write", errno);
    temporaryPath_ = pattern;
    Register(temporaryPath_);
    fchmod(descriptor, static_cast<mode_t>(mode_));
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
    if (!temporaryPath_.empty()) {
        unlink(temporaryPath_.c_str());
        Unregister(temporaryPath_);
    }
}

void OutputFile::Fail(const char* what, int error)
{
    const std::string message =
        std::string(what) + " " + kind_ + " file '" + path_ + "': " + std::generic_category().message(error);
    if (stream_ && stream_ != stdout)
        std::fclose(stream_);
    stream_ = nullptr;
    if (!temporaryPath_.empty()) {
        unlink(temporaryPath_.c_str());
        Unregister(temporaryPath_);
        temporaryPath_.clear();
    }
    throw OutputFailure(message);
}

void OutputFile::Write(std::string_view bytes)
{
    if (!stream_)
        throw OutputFailure("cannot write " + kind_ + " file '" + path_ + "': already closed");
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size())
        Fail("cannot write", errno);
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
    if (!temporaryPath_.empty() && fsync(fileno(stream_)) != 0)
        Fail("cannot write", errno);
    std::FILE* const stream = stream_;
    stream_ = nullptr;
    if (std::fclose(stream) != 0)
        Fail("cannot write", errno);
    if (temporaryPath_.empty())
        return;
    if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0)
        Fail("cannot write", errno);
    Unregister(temporaryPath_);
    temporaryPath_.clear();
}

std::optional<std::string> SameOutputTwice(const std::vector<std::string>& paths)
{
    for (std::size_t i = 0; i < paths.size(); ++i) {
        for (std::size_t j = i + 1; j < paths.size(); ++j) {
            if (paths[i] == "-" || paths[j] == "-")
                continue;
            if (paths[i] == paths[j] || Resolved(paths[i]) == Resolved(paths[j]))
                return "two outputs name the same file '" + paths[j] + "'";
        }
    }
    return std::nullopt;
}

void RemoveTemporaryFilesOnInterrupt()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, RemoveTemporariesAndDie);
}

}  // namespace pendulum
