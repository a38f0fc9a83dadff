// lantera-sim: runs the controller simulator on a pseudo-terminal until SIGINT or SIGTERM.
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controller_sim/controller_sim.h"

namespace {

void usage(std::FILE* to) {
    std::fputs(
        "usage: lantera-sim [--family duro|pikar|unknown] [--version N] [--link PATH]\n"
        "                   [--image FILE] [--log FILE] [--blank]\n"
        "  --family   identification type: duro 0x83, pikar 0x44, unknown 0x45 (default duro)\n"
        "  --version  software version byte (default 18)\n"
        "  --link     create a symlink to the device at PATH (removed on exit)\n"
        "  --image    load a 463-byte parameter file into the working values\n"
        "  --log      write every received frame with a timestamp to FILE\n"
        "  --blank    a controller never set up (parameter word 0 = 0xFFFF)\n"
        "Prints \"device: /dev/pts/N\" and serves until interrupted.\n",
        to);
}

bool parse_byte(const char* text, std::uint8_t& out) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 0);
    if (end == text || *end != 0 || v > 255) return false;
    out = std::uint8_t(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint8_t type = sim::type_duro;
    std::uint8_t version = 0x12;
    std::string link, image, log;
    bool blank = false;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "lantera-sim: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--family") {
            const std::string f = value();
            if (f == "duro")
                type = sim::type_duro;
            else if (f == "pikar")
                type = sim::type_pikar;
            else if (f == "unknown")
                type = 0x45;
            else {
                std::fprintf(stderr, "lantera-sim: unknown family %s\n", f.c_str());
                return 2;
            }
        } else if (arg == "--version") {
            if (!parse_byte(value(), version)) {
                std::fprintf(stderr, "lantera-sim: --version takes a number 0-255\n");
                return 2;
            }
        } else if (arg == "--link") {
            link = value();
        } else if (arg == "--image") {
            image = value();
        } else if (arg == "--log") {
            log = value();
        } else if (arg == "--blank") {
            blank = true;
        } else if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "lantera-sim: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }

    // Block the stop signals before the serving thread exists so that only sigwait sees them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    sim::controller_sim_t simulator;
    simulator.set_identity(type, version);
    std::string error;
    if (!image.empty() && !simulator.load_image_file(image, &error)) {
        std::fprintf(stderr, "lantera-sim: %s\n", error.c_str());
        return 1;
    }
    if (blank) simulator.set_param(0, 0xFFFF);
    if (!log.empty()) simulator.set_log_file(log);
    if (!simulator.start(link, &error)) {
        std::fprintf(stderr, "lantera-sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("device: %s\n", simulator.device_path().c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stop_signals, &signal);
    simulator.stop();
    return 0;
}
