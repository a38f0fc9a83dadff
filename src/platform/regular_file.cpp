#include "platform/regular_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

template <class Status>
Status fail(Status status, const std::string& why, std::string* error) {
    if (error) *error = why;
    return status;
}

std::string system_error(int code) {
    return std::strerror(code);
}

std::string not_regular_text(const fs::path& path) {
    return path.native() + " is not a regular file";
}

// Closes a descriptor when the scope ends, however it ends.
class descriptor_t {
  public:
    explicit descriptor_t(int fd) : fd_(fd) {}
    ~descriptor_t() {
        if (fd_ >= 0) ::close(fd_);
    }
    descriptor_t(const descriptor_t&) = delete;
    descriptor_t& operator=(const descriptor_t&) = delete;
    int get() const { return fd_; }
    // Closes now, so that a failing close can be seen (some file systems report a failed
    // write only there).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The folder's entry for the renamed file reaches the disk too; a file system that cannot
// sync a folder has nothing to lose there, so a failure is not the save's failure.
void sync_folder(const fs::path& file) {
    std::error_code ec;
    const fs::path folder = fs::absolute(file, ec).parent_path();
    if (ec) return;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

const char temp_marker[] = ".tmp";

fs::path temp_name(const fs::path& target, pid_t pid) {
    return fs::path(target.native() + temp_marker + std::to_string(pid));
}

// The process that a temporary file name tells, when the name is target's temporary file
// exactly as temp_name writes it: a lookalike ("tmp0123", "tmp+123") is someone else's file.
bool temp_owner(const std::string& name, const std::string& target_name, pid_t& pid) {
    const std::string prefix = target_name + temp_marker;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    const char* digits = name.data() + prefix.size();
    return std::from_chars(digits, name.data() + name.size(), pid).ec == std::errc() && pid > 0 &&
           name == temp_name(target_name, pid).native();
}

bool process_gone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// A save killed between creating its temporary file and the rename leaves that file behind.
// Removed are only target's temporary files of this user whose process has ended: a save
// running in another process keeps its own, and nothing else in the folder is touched.
void remove_stale_temps(const fs::path& target) {
    const std::string target_name = target.filename().native();
    std::error_code ec;
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        pid_t pid = 0;
        if (!temp_owner(it->path().filename().native(), target_name, pid)) continue;
        if (pid == ::getpid() || !process_gone(pid)) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        ::unlink(it->path().c_str());
    }
}

}  // namespace

void ignore_file_size_signal() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
}

regular_file_status_t read_regular_file(const fs::path& path, std::string& bytes,
                                        std::string* error, std::int64_t size_limit) {
    using status = regular_file_status_t;
    // Looked at before it is opened, so that not even the opening of a device happens.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) {
        const int code = errno;
        return fail(code == ENOENT ? status::missing : status::cannot_open, system_error(code),
                    error);
    }
    if (!S_ISREG(before.st_mode)) return fail(status::not_regular, not_regular_text(path), error);
    // Without blocking, and checked again on what was opened: the name may have been replaced
    // meanwhile.
    descriptor_t fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return fail(status::cannot_open, system_error(errno), error);
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return fail(status::not_regular, not_regular_text(path), error);
    const std::string too_large =
        path.native() + " is larger than " + std::to_string(size_limit) + " bytes";
    if (opened.st_size > size_limit) return fail(status::too_large, too_large, error);
    // The size is only a hint: a file may grow while it is read, and some system files tell
    // no size at all. One byte more than the limit shows a file that is too large.
    const auto buffer_limit = static_cast<std::size_t>(
        std::min<std::int64_t>(size_limit, std::int64_t(std::string().max_size()) - 1) + 1);
    std::string read(
        std::min<std::size_t>(static_cast<std::size_t>(opened.st_size) + 1, buffer_limit), '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == read.size()) {
            if (static_cast<std::int64_t>(got) > size_limit)
                return fail(status::too_large, too_large, error);
            read.resize(std::min(read.size() * 2, buffer_limit));
        }
        const ssize_t n = ::read(fd.get(), read.data() + got, read.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(status::read_failed, system_error(errno), error);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    read.resize(got);
    bytes = std::move(read);
    return status::ok;
}

save_file_status_t save_regular_file(const fs::path& path, std::string_view bytes,
                                     std::string* error) {
    using status = save_file_status_t;
    ignore_file_size_signal();
    fs::path target = path;
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // A pipe, a device or a folder of that name is none of the program's files and is never
    // replaced; a write-protected file is refused as the system refuses writing into it.
    if (exists && !S_ISREG(old.st_mode))
        return fail(status::not_regular, not_regular_text(path), error);
    if (exists && ::access(target.c_str(), W_OK) != 0)
        return fail(status::read_only, system_error(errno), error);
    // A link keeps pointing at the file: the file it names is the one replaced.
    std::error_code ec;
    if (exists && fs::is_symlink(path, ec)) {
        const fs::path resolved = fs::canonical(path, ec);
        if (!ec) target = resolved;
    }

    remove_stale_temps(target);
    const fs::path temp = temp_name(target, ::getpid());
    descriptor_t fd(::open(
        temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (fd.get() < 0) return fail(status::cannot_create, system_error(errno), error);
    struct stat made {};
    if (::fstat(fd.get(), &made) != 0 || !S_ISREG(made.st_mode))
        return fail(status::cannot_create, not_regular_text(temp), error);
    if (exists) ::fchmod(fd.get(), old.st_mode & 07777);

    // Every write, the sync and the close are checked: a full disk may show at any of them.
    bool written = write_all(fd.get(), bytes.data(), bytes.size()) && ::fsync(fd.get()) == 0;
    int code = errno;
    if (!fd.close() && written) {
        written = false;
        code = errno;
    }
    if (written && ::rename(temp.c_str(), target.c_str()) != 0) {
        written = false;
        code = errno;
    }
    if (!written) {
        ::unlink(temp.c_str());
        return fail(status::write_failed, system_error(code), error);
    }
    sync_folder(target);
    return status::ok;
}
