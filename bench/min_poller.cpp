// The least a Qt 6 program can do to poll the controller's live record 10 times a second: a
// precise 100 ms timer sends the request, a socket notifier takes the 67-byte reply as it comes.
// The live-poll script runs it next to the program as the yardstick for the program's CPU.
//
// Usage: min_poller DEVICE
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: min_poller DEVICE\n", stderr);
        return 2;
    }
    const int fd = ::open(argv[1], O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios tio{};
    if (fd < 0 || ::tcgetattr(fd, &tio) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B57600);
    ::cfsetospeed(&tio, B57600);
    ::tcsetattr(fd, TCSANOW, &tio);

    // "V" with no parameters, its byte sum and the terminator.
    static const std::uint8_t request[6] = {'V', 0, 0, 0, 'V', ';'};
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        std::uint8_t buffer[256];
        [[maybe_unused]] const ssize_t got = ::read(fd, buffer, sizeof buffer);
    });
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        [[maybe_unused]] const ssize_t put = ::write(fd, request, sizeof request);
    });
    timer.start();
    return app.exec();
}
