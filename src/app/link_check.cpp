// lantera-link-check: a console check of the controller link without the window. Connects to a
// COM port, identifies the controller and shows what it found, parameter word 0 and one live
// record.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "link/com_port.h"
#include "link/controller_link.h"
#include "link/items.h"
#include "link/live_data.h"
#include "link/parameter_image.h"
#include "link/units.h"

namespace {

// Duro is tested before Pikar, and a type that matches neither family prints as "unknown".
const char* family_name() {
    if (is_duro_family()) return "Duro";
    if (is_pikar_family()) return "Pikar";
    return "unknown";
}

// Accepts only a whole decimal number from 1 to 255 with nothing after it. "12" sets port to 12,
// while "", "12x", "0" or "300" return false and leave port as it was.
bool parse_port(const char* text, int& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 255) return false;
    port = static_cast<int>(value);
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: lantera-link-check [--port N] [pikar|duro]\n");
    return 2;
}

}  // namespace

// COM 1 is used unless --port names another. Each argument is lowercased first, so "DURO" and
// "--PORT" match too. A later family word overrides an earlier one, and any unknown word prints
// the usage and exits with 2.
int main(int argc, char** argv) {
    int port = 1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        for (char& ch : arg) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (arg == "--port") {
            if (i + 1 >= argc || !parse_port(argv[++i], port)) return usage();
        } else if (arg == "pikar") {
            set_default_controller_type(pikar_default_type);
        } else if (arg == "duro") {
            set_default_controller_type(duro_default_type);
        } else {
            return usage();
        }
    }

    // An empty device path is only reported as "no device"; the connection is still attempted.
    const std::string device = com_port_t::device_path(port);
    std::printf("COM %d (%s)\n", port, device.empty() ? "no device" : device.c_str());
    // Two failures are told apart: the port does not open, or it opens but nothing identifies
    // itself. The second message adds the identification result as a number.
    const connect_result_t result = connect_controller(port);
    if (!result.port_opened) {
        std::fprintf(stderr, "COM %d: the port cannot be opened\n", port);
        return 1;
    }
    if (!result.connected) {
        std::fprintf(stderr, "COM %d (%d): no controller answered\n", port,
                     static_cast<int>(result.identification));
        return 1;
    }
    std::printf("family %s, type 0x%02X, version %d, %d injectors\n", family_name(),
                controller_type(), controller_version(), injector_count());

    // Each failed exchange from here on prints which read got no reply and exits with 1.
    if (!read_param(0)) {
        std::fprintf(stderr, "parameter word 0: no reply\n");
        return 1;
    }
    std::printf("parameter word 0: 0x%04X (%s)\n",
                static_cast<unsigned>(parameter_image().param_words[0]),
                is_image_valid() ? "controller set up" : "controller not set up");

    // The engine speed depends on the ignition-system type.
    if (!read_param(21)) {
        std::fprintf(stderr, "parameter word 21: no reply\n");
        return 1;
    }
    // Word 21 has to be in the parameter image before the live record's speed word is converted
    // below.
    if (!read_live_data()) {
        std::fprintf(stderr, "live record: no reply\n");
        return 1;
    }
    std::printf("live record:");
    // A new indented row starts at every multiple of 8, so 20 words print as rows of 8, 8 and 4,
    // each value five characters wide.
    for (int k = 0; k < LiveData::word_count; ++k) {
        std::printf("%s%5u", k % 8 == 0 ? "\n  " : " ", live_data().words[k]);
    }
    // Word 18 is narrowed to 16 bits before ticks_to_rpm turns it into the printed speed.
    std::printf("\nengine speed: %u rpm\n",
                ticks_to_rpm(static_cast<std::uint16_t>(live_data().words[18])));
    // Only the run that got every reply closes the port before returning 0.
    com_port().close();
    return 0;
}
