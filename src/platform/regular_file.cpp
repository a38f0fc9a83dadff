#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

namespace {

regular_file_status_t fail(regular_file_status_t status, const QString& why, QString* error) {
    if (error) *error = why;
    return status;
}

QString system_error(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

}  // namespace

regular_file_status_t read_regular_file(const QString& path, QByteArray& bytes, QString* error) {
    const QByteArray native = QFile::encodeName(path);
    const QString not_regular = QStringLiteral("%1 is not a regular file").arg(path);
    // Looked at before it is opened, so that not even the opening of a device happens.
    struct stat before {};
    if (::stat(native.constData(), &before) != 0) {
        const int code = errno;
        return fail(
            code == ENOENT ? regular_file_status_t::missing : regular_file_status_t::cannot_open,
            system_error(code), error);
    }
    if (!S_ISREG(before.st_mode))
        return fail(regular_file_status_t::not_regular, not_regular, error);
    // Without blocking, and checked again on what was opened: the name may have been replaced
    // meanwhile.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(regular_file_status_t::cannot_open, system_error(errno), error);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return fail(regular_file_status_t::not_regular, not_regular, error);
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(regular_file_status_t::cannot_open, file.errorString(), error);
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(regular_file_status_t::read_failed, file.errorString(), error);
    return regular_file_status_t::ok;
}
