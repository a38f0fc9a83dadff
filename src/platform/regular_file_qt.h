// The regular-file reader and the one save path (regular_file.h) for code that holds names as
// QString and contents as QByteArray; the reasons come back in the system's local encoding.
#pragma once

#include <QByteArray>
#include <QString>

#include "platform/regular_file.h"

regular_file_status_t read_regular_file(const QString& path, QByteArray& bytes,
                                        QString* error = nullptr,
                                        qint64 size_limit = regular_file_size_limit);

save_file_status_t save_regular_file(const QString& path, const QByteArray& bytes,
                                     QString* error = nullptr);
