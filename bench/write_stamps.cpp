// Loaded with LD_PRELOAD into the program and the minimal poller by the live-poll script: logs
// the monotonic time of every write to a terminal, taken as the write returns. The poll
// intervals can then be read where they are made, before a pseudo-terminal's delivery to the
// simulator (a kernel worker's hand-off that a real UART's transmit path does not have) adds its
// own delay. WRITE_STAMPS=FILE names the log; lines read "milliseconds first-byte".
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using write_fn = ssize_t (*)(int, const void*, size_t);

write_fn real_write() {
    static const auto fn = reinterpret_cast<write_fn>(::dlsym(RTLD_NEXT, "write"));
    return fn;
}

int log_fd() {
    static const int fd = [] {
        const char* path = std::getenv("WRITE_STAMPS");
        return path != nullptr
                   ? ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644)
                   : -1;
    }();
    return fd;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t n) {
    const ssize_t put = real_write()(fd, data, n);
    const int log = log_fd();
    if (put > 0 && log >= 0 && fd != log && ::isatty(fd)) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        char line[48];
        const int length = std::snprintf(
            line, sizeof line, "%.3f %02X\n",
            static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6,
            static_cast<const unsigned char*>(data)[0]);
        if (length > 0) real_write()(log, line, static_cast<size_t>(length));
    }
    return put;
}
