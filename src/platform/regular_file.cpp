#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace {

template <class Status>
Status fail(Status status, const QString& why, QString* error) {
    if (error) *error = why;
    return status;
}

QString system_error(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

QString not_regular_text(const QString& path) {
    return QStringLiteral("%1 is not a regular file").arg(path);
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

bool write_all(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The folder's entry for the renamed file reaches the disk too; a file system that cannot
// sync a folder has nothing to lose there, so a failure is not the save's failure.
void sync_folder(const QByteArray& file) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(file)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

regular_file_status_t read_regular_file(const QString& path, QByteArray& bytes, QString* error,
                                        qint64 size_limit) {
    using status = regular_file_status_t;
    const QByteArray native = QFile::encodeName(path);
    // Looked at before it is opened, so that not even the opening of a device happens.
    struct stat before {};
    if (::stat(native.constData(), &before) != 0) {
        const int code = errno;
        return fail(code == ENOENT ? status::missing : status::cannot_open, system_error(code),
                    error);
    }
    if (!S_ISREG(before.st_mode)) return fail(status::not_regular, not_regular_text(path), error);
    // Without blocking, and checked again on what was opened: the name may have been replaced
    // meanwhile.
    descriptor_t fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return fail(status::cannot_open, system_error(errno), error);
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return fail(status::not_regular, not_regular_text(path), error);
    const QString too_large =
        QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(size_limit);
    if (opened.st_size > size_limit) return fail(status::too_large, too_large, error);
    // The size is only a hint: a file may grow while it is read, and some system files tell
    // no size at all. One byte more than the limit shows a file that is too large.
    QByteArray read(std::min<qint64>(opened.st_size, size_limit) + 1, Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == read.size()) {
            if (got > size_limit) return fail(status::too_large, too_large, error);
            read.resize(std::min<qint64>(read.size() * 2, size_limit + 1));
        }
        const ssize_t n =
            ::read(fd.get(), read.data() + got, static_cast<size_t>(read.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(status::read_failed, system_error(errno), error);
        if (n == 0) break;
        got += n;
    }
    read.truncate(got);
    bytes = read;
    return status::ok;
}

save_file_status_t save_regular_file(const QString& path, const QByteArray& bytes, QString* error) {
    using status = save_file_status_t;
    QByteArray target = QFile::encodeName(path);
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    // A pipe, a device or a folder of that name is none of the program's files and is never
    // replaced; a write-protected file is refused as the system refuses writing into it.
    if (exists && !S_ISREG(old.st_mode))
        return fail(status::not_regular, not_regular_text(path), error);
    if (exists && ::access(target.constData(), W_OK) != 0)
        return fail(status::read_only, system_error(errno), error);
    // A link keeps pointing at the file: the file it names is the one replaced.
    if (exists && QFileInfo(path).isSymLink())
        target = QFile::encodeName(QFileInfo(path).canonicalFilePath());

    const QByteArray temp = target + ".tmp" + QByteArray::number(::getpid());
    descriptor_t fd(::open(temp.constData(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                           0666));
    if (fd.get() < 0) return fail(status::cannot_create, system_error(errno), error);
    struct stat made {};
    if (::fstat(fd.get(), &made) != 0 || !S_ISREG(made.st_mode))
        return fail(status::cannot_create, not_regular_text(QFile::decodeName(temp)), error);
    if (exists) ::fchmod(fd.get(), old.st_mode & 07777);

    // Every write, the sync and the close are checked: a full disk may show at any of them.
    bool written = write_all(fd.get(), bytes.constData(), bytes.size()) && ::fsync(fd.get()) == 0;
    int code = errno;
    if (!fd.close() && written) {
        written = false;
        code = errno;
    }
    if (written && ::rename(temp.constData(), target.constData()) != 0) {
        written = false;
        code = errno;
    }
    if (!written) {
        ::unlink(temp.constData());
        return fail(status::write_failed, system_error(code), error);
    }
    sync_folder(target);
    return status::ok;
}
