// Reading a whole file that the user or the system may have replaced by something else: a named
// pipe would block the program until another program wrote to it, and a device may never end,
// so anything but a regular file is refused before it is read.
#pragma once

#include <QByteArray>
#include <QString>

enum class regular_file_status_t {
    ok,
    missing,
    not_regular,  // a folder, a named pipe, a socket or a device
    cannot_open,
    read_failed,  // opened, but reading it failed
};

// The whole file in bytes; on failure, why in *error (when given).
regular_file_status_t read_regular_file(const QString& path, QByteArray& bytes,
                                        QString* error = nullptr);
