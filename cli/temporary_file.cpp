#include "pendulum/cli/temporary_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pendulum {
namespace {

// mkostemp's XXXXXX.
constexpr std::size_t kRandomCharacters = 6;

// What tells this program's temporary files from everyone else's: the sweep
// of leftovers removes only names that carry it, so that the in-progress
// files of other programs (".name.Ab12Cd" is rsync's form, and many
// others') and a user's own ".name.backup" are never touched.
constexpr std::string_view kMark = "pendulum-plot-";

// Tries at a temporary file that a concurrent run's sweep takes away between
// its creation and its lock, before giving up.
constexpr int kCreationTries = 100;

// The temporary files a signal handler removes: fixed storage, since the
// handler may neither allocate nor lock.
struct TemporarySlot {
    std::atomic<bool> used{false};
    char path[4096] = {};
};
std::array<TemporarySlot, 8> temporarySlots;

void Register(const std::string& path)
{
    // A path too long for a slot, or more temporary files than slots, is
    // left to the next run's sweep.
    if (path.size() >= sizeof(TemporarySlot::path))
        return;
    for (TemporarySlot& slot : temporarySlots) {
        if (!slot.used.load(std::memory_order_acquire)) {
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.used.store(true, std::memory_order_release);
            return;
        }
    }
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

// The signals whose default action ends the process and that a handler may
// catch; the ones that report a crash are left to the crash reporting (and
// to the next run's sweep).
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The ending signals held back while a temporary file's name and its
// registration disagree: made but not yet registered, or renamed but still
// registered. A signal waits until they agree, so that the handler neither
// leaves the file behind nor removes another run's file of the same name.
class EndingSignalsHeld {
public:
    EndingSignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kEndingSignals)
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t previous_{};
};

std::filesystem::path FolderOf(const std::filesystem::path& target)
{
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// "." + the target's name + "." + the mark, the name cut short where six
// more characters would pass the folder's limit on names (at a character's
// start, so that a listing shows no broken character).
std::string TemporaryPrefix(const std::filesystem::path& target)
{
    const auto room = static_cast<std::size_t>(
        std::max<long>(NameLimit(target) - 2 - static_cast<long>(kMark.size() + kRandomCharacters), 1));
    std::string name = target.filename().string();
    if (name.size() > room) {
        name.resize(room);
        std::size_t start = name.size();
        while (start > 0 && (static_cast<unsigned char>(name[start - 1]) & 0xC0) == 0x80)
            --start;
        if (start > 0) {
            const auto lead = static_cast<unsigned char>(name[start - 1]);
            const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (start - 1 + length > name.size())
                name.resize(start - 1);
        }
    }
    return "." + name + "." + std::string(kMark);
}

bool IsTemporaryName(std::string_view name, std::string_view prefix)
{
    if (name.size() != prefix.size() + kRandomCharacters || !name.starts_with(prefix))
        return false;
    for (const char c : name.substr(prefix.size())) {
        if (!(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9'))
            return false;
    }
    return true;
}

// Whether a descriptor's file still has the name it was made with.
bool StillNamed(int descriptor, const std::string& path)
{
    struct stat opened {};
    struct stat named {};
    return fstat(descriptor, &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

[[noreturn]] void ThrowErrno(int error) { throw std::system_error(error, std::generic_category()); }

}  // namespace

long NameLimit(const std::filesystem::path& target)
{
    const long limit = pathconf(FolderOf(target).c_str(), _PC_NAME_MAX);
    return limit > 0 ? limit : NAME_MAX;
}

TemporaryFile::TemporaryFile(const std::string& target, int mode) : target_(target)
{
    RemoveStaleTemporaryFiles(target);
    const std::filesystem::path path(target);
    for (int attempt = 1;; ++attempt) {
        std::string pattern = (FolderOf(path) / (TemporaryPrefix(path) + "XXXXXX")).string();
        {
            const EndingSignalsHeld held;
            descriptor_ = mkostemp(pattern.data(), O_CLOEXEC);
            if (descriptor_ < 0)
                ThrowErrno(errno);
            path_ = pattern;
            Register(path_);
        }
        // Locked at once, on a descriptor of its own that outlives the
        // writer's: a file of this name without a lock is a leftover.
        // Another run's sweep may take the file between its creation and the
        // lock; the sweep holds the lock while it checks and removes, so the
        // file is this run's only once the lock is and the name is still the
        // file's. A file system without locks still takes the output, only
        // without that protection, and its sweeps remove nothing.
        lock_ = fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
        if (lock_ < 0) {
            const int error = errno;
            Remove();
            ThrowErrno(error);
        }
        const int lockError = flock(lock_, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
        const bool withoutLocks = lockError == ENOLCK || lockError == EOPNOTSUPP || lockError == EINVAL;
        if ((lockError == 0 || withoutLocks) && StillNamed(descriptor_, path_))
            break;
        Remove();
        if (attempt == kCreationTries)
            ThrowErrno(lockError != 0 && !withoutLocks ? lockError : ENOENT);
    }
    // A file system without permissions (FAT, say) still takes the output.
    fchmod(descriptor_, static_cast<mode_t>(mode));
}

TemporaryFile::~TemporaryFile() { Remove(); }

int TemporaryFile::TakeDescriptor()
{
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
}

void TemporaryFile::Commit()
{
    {
        const EndingSignalsHeld held;
        if (std::rename(path_.c_str(), target_.c_str()) != 0)
            ThrowErrno(errno);
        Unregister(path_);
        path_.clear();
    }
    Remove();
}

void TemporaryFile::Remove()
{
    if (!path_.empty()) {
        // A file that another run's sweep took away has left its name free
        // for a file that is not this one's to remove.
        const int descriptor = lock_ >= 0 ? lock_ : descriptor_;
        if (descriptor < 0 || StillNamed(descriptor, path_))
            unlink(path_.c_str());
        Unregister(path_);
        path_.clear();
    }
    for (int* descriptor : {&descriptor_, &lock_}) {
        if (*descriptor >= 0)
            close(*descriptor);
        *descriptor = -1;
    }
}

void RemoveStaleTemporaryFiles(const std::string& target)
{
    const std::filesystem::path path(target);
    const std::string prefix = TemporaryPrefix(path);
    DIR* const folder = opendir(FolderOf(path).c_str());
    if (!folder)
        return;
    const int folderDescriptor = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        if (!IsTemporaryName(entry->d_name, prefix))
            continue;
        const int descriptor = openat(folderDescriptor, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        // Only a regular file of this user's whose maker holds no lock on it
        // any more, and still the file of that name.
        struct stat opened {};
        struct stat named {};
        if (fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
            flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(folderDescriptor, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            unlinkat(folderDescriptor, entry->d_name, 0);
        close(descriptor);
    }
    closedir(folder);
}

void PrepareSignalsForOutputs()
{
    for (const int signal : kEndingSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction handler {};
        handler.sa_handler = RemoveTemporariesAndDie;
        sigemptyset(&handler.sa_mask);
        sigaction(signal, &handler, nullptr);
    }
    for (const int signal : {SIGPIPE, SIGXFSZ})
        std::signal(signal, SIG_IGN);
}

}  // namespace pendulum
