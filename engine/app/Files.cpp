/*
 * Replaces files by way of a temporary file and a rename, clears away temporary files whose writer
 * has died, and picks the folder for user data. The writer and the cleaner share one naming rule,
 * the target's name plus .tmp- and the process id, so a change to it must be made in both.
 */
#include "engine/app/Files.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {
// Reads errno, so nothing that may change it can run between the failed call and this one.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& p) {
    throw std::system_error(errno, std::generic_category(), what + " " + p.string());
}
} // namespace

void writeFileAtomic(const std::filesystem::path& file, const std::string& contents) {
    // A bare file name has no parent path and means the current folder. The temporary file must
    // sit beside the target, as rename does not work across file systems.
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    std::error_code ec;
    // An error here is ignored because the open below then fails and reports it.
    std::filesystem::create_directories(dir, ec);
    // The temporary name carries the process id, so two processes never write the same one.
    const std::filesystem::path tmp = file.string() + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("cannot create", tmp);
    std::size_t done = 0;
    while (done < contents.size()) {
        // One call may write only a part: if 4096 of 10000 bytes go out, the next round starts at
        // 4096 with 5904 left.
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            // close and unlink can overwrite errno, so the write's own error is put back for fail.
            errno = err;
            fail("cannot write", tmp);
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on incomplete contents.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        errno = err;
        fail("cannot flush", tmp);
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        errno = err;
        fail("cannot replace", file);
    }
    // Make the rename itself durable.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failure is not reported here, since the new contents are already in place.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

void removeStaleTempFiles(const std::filesystem::path& file) {
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    const std::string prefix = file.filename().string() + ".tmp-";
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string pidText = name.substr(prefix.size());
        // Only names ending in pure digits count: for save.json, save.json.tmp-4312 is tested as
        // process 4312 and save.json.tmp-old is kept.
        if (pidText.empty() || pidText.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(pidText));
        // Signal 0 sends nothing and only tests whether the process exists. A permission error
        // also means that it does, so only ESRCH leads to removal.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue; // the writer still runs
        std::error_code rm;
        std::filesystem::remove(it->path(), rm);
    }
}

// A variable that is set but empty counts as unset; with neither available, a hidden folder in the
// current directory is used.
std::filesystem::path userDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "parkrider";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "parkrider";
    return std::filesystem::current_path() / ".parkrider";
}

} // namespace engine
