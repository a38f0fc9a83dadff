/*
 * Bridges the std::filesystem read and save of regular files to QString paths and QByteArray
 * contents. The path is encoded in the platform's file-name encoding, the byte-level call does the
 * work, and its reason text is turned into the caller's QString only when the status is not ok.
 */
#include "platform/regular_file_qt.h"

#include <QFile>

namespace {

std::filesystem::path native_path(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

template <class Status>
Status with_error(Status status, const std::string& why, QString* error) {
    if (error && status != Status::ok) *error = QString::fromLocal8Bit(why);
    return status;
}

}  // namespace

regular_file_status_t read_regular_file(const QString& path, QByteArray& bytes, QString* error,
                                        qint64 size_limit) {
    std::string read;
    std::string why;
    const regular_file_status_t status =
        read_regular_file(native_path(path), read, &why, size_limit);
    // On failure bytes is left as it was, so callers may keep old contents.
    if (status == regular_file_status_t::ok)
        bytes = QByteArray(read.data(), qsizetype(read.size()));
    return with_error(status, why, error);
}

save_file_status_t save_regular_file(const QString& path, const QByteArray& bytes, QString* error) {
    std::string why;
    return with_error(
        save_regular_file(native_path(path),
                          std::string_view(bytes.constData(), size_t(bytes.size())), &why),
        why, error);
}
