// lantera-sim: runs the controller simulator on a pseudo-terminal until SIGINT or SIGTERM.
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controller_sim/controller_sim.h"

namespace {

// Prints the option summary to the given stream: main passes stdout for --help and exits 0, and
// passes stderr after an unknown option and exits 2.
void usage(std::FILE* to) {
    std::fputs(
        "usage: lantera-sim [--family duro|pikar|unknown] [--version N] [--link PATH]\n"
        "                   [--image FILE] [--log FILE] [--blank] [--paced]\n"
        "                   [--no-obd] [--obd-version SW,REV,HW] [--obd-protocol N]\n"
        "                   [--obd-search N] [--obd-dtc CODES] [--obd-frames N]\n"
        "                   [--obd-vin TEXT] [--obd-loss no-link|silent] [--obd-loss-after S]\n"
        "                   [--obd-pending CODES] [--errors CUR,HIST[,INJ]] [--injector-mask M]\n"
        "                   [--line silent|late:MS|babbling|bad-sum] [--line-after N[:CODE]]\n"
        "                   [--lose P] [--garble P] [--noise P] [--hold P:MIN-MAX] [--seed N]\n"
        "                   [--obd-lose P] [--obd-garble P] [--obd-noise P]\n"
        "                   [--obd-hold P:MIN-MAX] [--obd-seed N]\n"
        "  --family   identification type: duro 0x83, pikar 0x44, unknown 0x45 (default duro)\n"
        "  --version  software version byte (default 18)\n"
        "  --link     create a symlink to the device at PATH (removed on exit)\n"
        "  --image    load a 463-byte parameter file into the working values\n"
        "  --log      write every received frame with a timestamp to FILE\n"
        "  --blank    a controller never set up (parameter word 0 = 0xFFFF)\n"
        "  --paced    move bytes at the line's speed (57600 baud), replies a byte at a time\n"
        "  --no-obd          the controller has no OBD interface\n"
        "  --obd-version     interface software version, revision letter and hardware\n"
        "                    version (default 36,C,2; VPW needs 35, PWM 36)\n"
        "  --obd-protocol    the car's OBD protocol 1-9, 0 for no car (default 1)\n"
        "  --obd-search      status polls answered \"searching\" per protocol (default 2)\n"
        "  --obd-dtc         stored trouble codes, comma-separated (P0300,C0420,...)\n"
        "  --obd-frames      how many of those codes stored a freeze frame (default all)\n"
        "  --obd-vin         the vehicle identification number\n"
        "  --obd-loss        how the OBD link goes: the car stops answering (no-link) or the\n"
        "                    interface falls silent while the controller answers (silent)\n"
        "  --obd-loss-after  seconds after start until that happens (default at once)\n"
        "  --obd-pending     pending trouble codes, stored after a few status polls\n"
        "  --errors          the controller's current and history error words and the injectors\n"
        "                    named by bits 10/11 (live word 0), numbers such as 0x0401,0x0003,5\n"
        "  --injector-mask   gas injectors switched off by the injector test (bit n-1: n)\n"
        "  --line            the whole line fails: the controller falls silent, answers every\n"
        "                    request MS milliseconds late, babbles garbage and answers nothing,\n"
        "                    or answers every request with a wrong sum\n"
        "  --line-after      requests answered before that happens: N live records, or N of\n"
        "                    the request CODE (1:I: after the identification; default 0)\n"
        "  --lose            P percent of the controller's replies, drawn at random, are\n"
        "                    never sent (their requests still take effect)\n"
        "  --garble          P percent come with 1-3 data bytes changed: whole, bad check\n"
        "  --noise           P percent come after 1-6 bytes of noise without a terminator\n"
        "  --hold            P percent are held back MIN to MAX ms, and every reply after\n"
        "                    them with them: replies leave in the order of their requests\n"
        "  --seed            seed of those draws (default 1): a seed gives the same faults\n"
        "                    to the same run of replies\n"
        "  --obd-lose, --obd-garble, --obd-noise, --obd-hold, --obd-seed\n"
        "                    the same for the OBD interface's replies, drawn on their own\n"
        "                    (P may have decimals: --lose 0.5)\n"
        "  Each fault put on a reply is noted in the log (\"# lost reply\", \"# garbled reply\",\n"
        "  \"# noise before reply\", \"# held back N ms\"; \" (OBD)\" after an OBD reply's).\n"
        "Environment: LANTERA_SIM_JITTER_MS=N holds one reply in ten, chosen at random, back by\n"
        "  0 to N ms more, as a busy machine would deliver it.\n"
        "Prints \"device: /dev/pts/N\" and serves until interrupted.\n",
        to);
}

// Base 0 lets strtoul take decimal, 0x hex or leading-0 octal, so "18" and "0x12" both give 18.
// Empty text (end == text), trailing characters and anything above 255 are refused; "-1" wraps to
// a huge unsigned value and fails the 255 check.
bool parse_byte(const char* text, std::uint8_t& out) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 0);
    if (end == text || *end != 0 || v > 255) return false;
    out = std::uint8_t(v);
    return true;
}

// Always yields at least one part, and empty fields are kept: "a,,b" gives {"a", "", "b"}, ""
// gives {""} and "P0300," gives {"P0300", ""}. Callers count parts from this, and an empty field
// then fails its own parse.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// Same base-0 reading as parse_byte, with inclusive bounds. The explicit empty check is needed
// because strtol on "" leaves end at a terminating 0 and would otherwise pass as 0.
bool parse_int(const std::string& text, long low, long high, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != 0 || v < low || v > high) return false;
    out = v;
    return true;
}

// Turns a percentage into a share of 1, so "0.5" becomes 0.005 and "100" becomes 1. The negated
// range test also refuses a NaN parsed from "nan", because every comparison with NaN is false.
bool parse_percent(const std::string& text, double& share) {
    char* end = nullptr;
    const double percent = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != 0 || !(percent >= 0 && percent <= 100)) return false;
    share = percent / 100;
    return true;
}

// P:MIN-MAX, such as 3:62-1000.
bool parse_hold(const std::string& text, sim::random_faults_t& faults) {
    const auto parts = split(text, ':');
    if (parts.size() != 2) return false;
    const auto range = split(parts[1], '-');
    long low = 0, high = 0;
    // "3:62-1000" splits into {"3", "62-1000"} and then {"62", "1000"}, giving held 0.03, min 62
    // and max 1000. The upper value's lower bound is low, so a MAX below MIN is refused.
    if (range.size() != 2 || !parse_percent(parts[0], faults.held) ||
        !parse_int(range[0], 0, 60000, low) || !parse_int(range[1], low, 60000, high))
        return false;
    faults.held_min_ms = int(low);
    faults.held_max_ms = int(high);
    return true;
}

// Of --lose, --garble, --noise, --hold and --seed, for the controller, or with "--obd-" in
// front for the OBD interface: which one the option is ("lose", ...), empty for none.
std::string random_fault_option(const std::string& option) {
    const std::string obd = "--obd-";
    // Strips "--obd-" when the option starts with it, otherwise the first two characters:
    // "--obd-hold" gives "hold" and "--garble" gives "garble". The "--" test in the loop stops
    // text such as "xxlose" from matching after the two characters are cut off.
    const std::string kind = option.substr(option.rfind(obd, 0) == 0 ? obd.size() : 2);
    for (const char* known : {"lose", "garble", "noise", "hold", "seed"})
        if (option.rfind("--", 0) == 0 && kind == known) return kind;
    return {};
}

// Sets what the option names; what is wrong with the value, empty when nothing.
std::string parse_random_fault(const std::string& kind, const std::string& value,
                               sim::random_faults_t& faults) {
    // The returned text is a suffix; main appends it to the option name to form the whole error
    // message.
    if (kind == "hold")
        return parse_hold(value, faults) ? "" : " takes P:MIN-MAX, such as 3:62-1000";
    if (kind == "seed") {
        long seed = 0;
        if (!parse_int(value, 0, 0xFFFFFFFFL, seed)) return " takes a whole number";
        faults.seed = std::uint32_t(seed);
        return {};
    }
    // Any kind other than hold, seed, lose or garble lands on noise. Only the five names returned
    // by random_fault_option reach this function.
    double& share = kind == "lose" ? faults.lost : kind == "garble" ? faults.garbled : faults.noise;
    return parse_percent(value, share) ? "" : " takes a percentage 0-100";
}

// Exit status 2 marks a usage error. Failures after parsing, such as a bad image file or a failed
// start, exit with 1 instead.
int fail(const char* message) {
    std::fprintf(stderr, "lantera-sim: %s\n", message);
    return 2;
}

}  // namespace

// All options are parsed into locals first, and the simulator is built only after the whole
// command line has been accepted. obd_frames -1 means a frame for every code, and injector_mask -1
// means live word 3 is left as it is.
int main(int argc, char** argv) {
    std::uint8_t type = sim::type_duro;
    std::uint8_t version = 0x12;
    std::string link, image, log;
    bool blank = false;
    bool paced = false;
    bool obd_present = true;
    std::uint8_t obd_sw = 36, obd_hw = 2;
    char obd_revision = 'C';
    long obd_protocol = 1, obd_search = 2, obd_frames = -1, loss_after_s = 0;
    std::vector<std::uint16_t> obd_codes;
    std::vector<std::uint16_t> obd_pending;
    long errors[3] = {0, 0, 0};
    long injector_mask = -1;
    bool errors_given = false;
    std::string obd_vin;
    sim::obd_loss_t obd_loss = sim::obd_loss_t::none;
    sim::line_failure_t line_failure;
    sim::random_faults_t random_faults, obd_random_faults;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advances i past the value it consumes so the loop does not read that value again as an
        // option. With no argument left it exits with 2 at once, even from inside a branch.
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
        } else if (arg == "--paced") {
            paced = true;
        } else if (arg == "--no-obd") {
            obd_present = false;
        } else if (arg == "--obd-version") {
            const auto parts = split(value(), ',');
            long sw = 0, hw = 0;
            // For "36,C,2", the revision must be exactly one character, and the software and
            // hardware numbers must each fit a byte.
            if (parts.size() != 3 || !parse_int(parts[0], 0, 255, sw) || parts[1].size() != 1 ||
                !parse_int(parts[2], 0, 255, hw)) {
                return fail("--obd-version takes SW,REV,HW such as 36,C,2");
            }
            obd_sw = std::uint8_t(sw);
            obd_revision = parts[1][0];
            obd_hw = std::uint8_t(hw);
        } else if (arg == "--obd-protocol") {
            if (!parse_int(value(), 0, 9, obd_protocol)) return fail("--obd-protocol takes 0-9");
        } else if (arg == "--obd-search") {
            if (!parse_int(value(), 0, 1000, obd_search))
                return fail("--obd-search takes a number of polls");
        } else if (arg == "--obd-dtc") {
            // Repeating --obd-dtc appends to the list instead of replacing it. dtc_from_text
            // returns 0 for anything that is not a code, so a trailing comma fails here, and so
            // does a code whose value is 0.
            for (const auto& code : split(value(), ',')) {
                const std::uint16_t c = sim::dtc_from_text(code);
                if (c == 0) return fail("--obd-dtc takes codes such as P0300,C0420");
                obd_codes.push_back(c);
            }
        } else if (arg == "--obd-pending") {
            for (const auto& code : split(value(), ',')) {
                const std::uint16_t c = sim::dtc_from_text(code);
                if (c == 0) return fail("--obd-pending takes codes such as P0300,C0420");
                obd_pending.push_back(c);
            }
        } else if (arg == "--errors") {
            const auto parts = split(value(), ',');
            // Two or three words are accepted. When INJ is left out, errors[2] stays 0, so live
            // word 0 is still written, as 0.
            if (parts.size() < 2 || parts.size() > 3) return fail("--errors takes CUR,HIST[,INJ]");
            errors_given = true;
            for (std::size_t k = 0; k < parts.size(); ++k)
                if (!parse_int(parts[k], 0, 0xFFFF, errors[k]))
                    return fail("--errors takes 16-bit words");
        } else if (arg == "--injector-mask") {
            if (!parse_int(value(), 0, 0xFFFF, injector_mask))
                return fail("--injector-mask takes a 16-bit mask");
        } else if (arg == "--obd-frames") {
            if (!parse_int(value(), 0, 255, obd_frames)) return fail("--obd-frames takes 0-255");
        } else if (arg == "--obd-vin") {
            obd_vin = value();
        } else if (arg == "--obd-loss") {
            const std::string mode = value();
            if (mode == "no-link")
                obd_loss = sim::obd_loss_t::no_link;
            else if (mode == "silent")
                obd_loss = sim::obd_loss_t::silent;
            else
                return fail("--obd-loss takes no-link or silent");
        } else if (arg == "--obd-loss-after") {
            if (!parse_int(value(), 0, 86400, loss_after_s))
                return fail("--obd-loss-after takes seconds");
        } else if (arg == "--line") {
            const std::string mode = value();
            long ms = 0;
            if (mode == "silent")
                line_failure.mode = sim::line_mode_t::silent;
            else if (mode == "babbling")
                line_failure.mode = sim::line_mode_t::babbling;
            else if (mode == "bad-sum")
                line_failure.mode = sim::line_mode_t::bad_sum;
            else if (mode.rfind("late:", 0) == 0 && parse_int(mode.substr(5), 1, 10000, ms)) {
                line_failure.mode = sim::line_mode_t::late;
                line_failure.delay_ms = int(ms);
            } else
                return fail("--line takes silent, late:MS, babbling or bad-sum");
        } else if (arg == "--line-after") {
            const auto parts = split(value(), ':');
            // "5" answers five requests before the failure; "1:I" answers one identification
            // request first. The count goes straight into line_failure.after, and a CODE must be a
            // single character.
            if (parts.size() > 2 || !parse_int(parts[0], 0, 1000000, line_failure.after) ||
                (parts.size() == 2 && parts[1].size() != 1))
                return fail("--line-after takes N or N:CODE");
            if (parts.size() == 2) line_failure.after_code = parts[1][0];
        } else if (const std::string kind = random_fault_option(arg); !kind.empty()) {
            const std::string wrong = parse_random_fault(
                kind, value(), arg.rfind("--obd-", 0) == 0 ? obd_random_faults : random_faults);
            if (!wrong.empty()) return fail((arg + wrong).c_str());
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
    // Order matters: the image is loaded after the identity, and --blank then overwrites parameter
    // word 0, so a blank controller stays blank even when an image is given.
    simulator.set_identity(type, version);
    std::string error;
    if (!image.empty() && !simulator.load_image_file(image, &error)) {
        std::fprintf(stderr, "lantera-sim: %s\n", error.c_str());
        return 1;
    }
    if (blank) simulator.set_param(0, 0xFFFF);
    simulator.set_paced(paced);
    simulator.set_obd_interface(obd_present, obd_sw, obd_revision, obd_hw);
    simulator.set_obd_car_protocol(std::uint8_t(obd_protocol), int(obd_search));
    simulator.set_obd_trouble_codes(obd_codes);
    std::vector<std::vector<std::uint8_t>> frames;
    // One freeze frame is built per stored code, in the order the codes were given, up to
    // obd_frames: P0300,C0420 with --obd-frames 1 gives a frame for P0300 only, and -1 gives
    // frames for both.
    for (std::size_t i = 0; i < obd_codes.size() && (obd_frames < 0 || long(i) < obd_frames); ++i)
        frames.push_back(simulator.obd_freeze_frame(obd_codes[i]));
    simulator.set_obd_freeze_frames(frames);
    // Pending codes are handed over with a fixed 5 as their second argument.
    if (!obd_pending.empty()) simulator.set_obd_pending_codes(obd_pending, 5);
    if (errors_given) {
        // CUR goes to live word 9, HIST to live word 4 and INJ to live word 0.
        simulator.set_live_word(9, std::uint16_t(errors[0]));
        simulator.set_live_word(4, std::uint16_t(errors[1]));
        simulator.set_live_word(0, std::uint16_t(errors[2]));
    }
    if (injector_mask >= 0) simulator.set_live_word(3, std::uint16_t(injector_mask));
    if (!obd_vin.empty()) simulator.set_obd_vin({obd_vin.begin(), obd_vin.end()});
    // An immediate loss is set before start. A delayed loss is applied later, in the wait below,
    // after the device is already serving.
    if (obd_loss != sim::obd_loss_t::none && loss_after_s == 0) simulator.set_obd_loss(obd_loss);
    if (!log.empty()) simulator.set_log_file(log);
    simulator.set_line_failure(line_failure);
    simulator.set_random_faults(random_faults, obd_random_faults);
    // An empty link path means no symlink is made.
    if (!simulator.start(link, &error)) {
        std::fprintf(stderr, "lantera-sim: %s\n", error.c_str());
        return 1;
    }
    // The flush matters when stdout is a pipe: it is then fully buffered, and a parent waiting for
    // the device line would otherwise not see it.
    std::printf("device: %s\n", simulator.device_path().c_str());
    std::fflush(stdout);

    // sigtimedwait returns a signal number when SIGINT or SIGTERM arrives within the delay, and
    // the program then skips straight to stop. It returns -1 on timeout, and only then is the loss
    // applied, announced, and the program left waiting for a stop signal.
    if (obd_loss != sim::obd_loss_t::none && loss_after_s > 0) {
        timespec wait{loss_after_s, 0};
        if (sigtimedwait(&stop_signals, nullptr, &wait) < 0) {
            simulator.set_obd_loss(obd_loss);
            std::printf("OBD link lost\n");
            std::fflush(stdout);
            int signal = 0;
            sigwait(&stop_signals, &signal);
        }
    } else {
        int signal = 0;
        sigwait(&stop_signals, &signal);
    }
    // Reached only after a stop signal has been taken by sigwait or sigtimedwait.
    simulator.stop();
    return 0;
}
