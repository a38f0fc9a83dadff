// Reading and writing whole files that the user or the system may have replaced by something
// else: a named pipe would block the program until another program wrote to it, and a device
// may never end, so anything but a regular file is refused before it is read or replaced.
// Plain C++ and POSIX, so that code without Qt (the controller link) reads and saves its files
// as the rest of the program does; regular_file_qt.h gives the same two calls on QString and
// QByteArray.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

enum class regular_file_status_t {
    ok,
    missing,
    not_regular,  // a folder, a named pipe, a socket or a device
    cannot_open,
    read_failed,  // opened, but reading it failed
    too_large,    // more than any file the program reads holds: not one of its files
};

// Far more than any settings, language or description file holds (the largest ships with less
// than 100 kB), and little enough to read and show without the program stalling.
inline constexpr std::int64_t regular_file_size_limit = 4 * 1024 * 1024;

// The whole file in bytes; on failure, why in *error (when given). Never reads more than
// size_limit bytes, even from a file that grows while it is read.
regular_file_status_t read_regular_file(const std::filesystem::path& path, std::string& bytes,
                                        std::string* error = nullptr,
                                        std::int64_t size_limit = regular_file_size_limit);

enum class save_file_status_t {
    ok,
    not_regular,    // the name is taken by a folder, a named pipe or a device: never replaced
    read_only,      // the old file is write-protected
    cannot_create,  // the folder takes no new file (missing, write-protected)
    write_failed,   // writing, syncing or renaming failed (a full disk, a file-size limit)
};

// Writes a whole file so that a failure leaves the old file as it was, byte for byte: the bytes
// go to a new file beside it (named after it, ".tmp" and the process id), every write is
// checked, the new file is synced to the disk, and only then does it take the old file's name
// (and the old file's permissions). On failure the new file is removed and *error (when given)
// holds the system's reason. A new file of that name left by a run that was killed before its
// rename (its process is gone) is removed first.
save_file_status_t save_regular_file(const std::filesystem::path& path, std::string_view bytes,
                                     std::string* error = nullptr);

// A file-size limit (ulimit -f) stops a write past it with SIGXFSZ, which by default ends the
// program; ignored, the write fails with EFBIG and the save reports it as it reports a full
// disk. The program calls this at start-up; every save calls it too. A handler installed by
// someone else is left alone.
void ignore_file_size_signal();
