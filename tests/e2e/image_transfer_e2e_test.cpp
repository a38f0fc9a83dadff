#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "link/frames.h"
#include "link/fuel_mode.h"
#include "link/image_transfer.h"
#include "link/items.h"
#include "link/line_use.h"
#include "link/parameter_file.h"
#include "link/pause.h"
#include "make_templates/factory_templates.h"
#include "sim_fixture.h"

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

namespace {

// An image whose every item differs from the next, with the set-up marker.
ParameterImage patterned_image() {
    ParameterImage image;
    for (int i = 0; i < 64; ++i) image.param_words[i] = 0x1000 + 3 * i;
    image.param_words[0] = ParameterImage::image_marker;
    for (int i = 0; i < 16; ++i) image.extra_words[i] = static_cast<std::uint16_t>(0x2100 + i);
    for (int i = 0; i < 17; ++i) image.axis_points[i] = 0x0300 + 0x40 * i;
    for (int k = 0; k < 84; ++k) image.map3d[k] = static_cast<std::uint8_t>(76 + k);
    for (int e = 0; e < 12; ++e) image.map2d[e] = static_cast<std::uint8_t>(90 + e);
    for (int e = 0; e < 6; ++e) image.map_gas_values[e] = static_cast<std::uint8_t>(80 + 5 * e);
    image.map_gas_points = {3, 14, 27, 39, 52};
    return image;
}

bytes bytes_of(const ParameterImage& image) {
    const image_bytes_t b = image_to_bytes(image);
    return bytes(b.begin(), b.end());
}

// How often parameter word i was asked for.
int count_word(const std::vector<sim::frame_record_t>& frames, int i) {
    int n = 0;
    for (const auto& f : frames) n += f.bytes[0] == 'd' && f.bytes[1] == i;
    return n;
}

int count_code(const std::vector<sim::frame_record_t>& frames, char code) {
    int n = 0;
    for (const auto& f : frames) n += f.bytes[0] == static_cast<std::uint8_t>(code);
    return n;
}

}  // namespace

// These check what crosses the line, so the protocol's pauses are skipped (the benchmark runs
// the transfers at their real pace).
class ImageTransferE2E : public SimTest {
  protected:
    void SetUp() override {
        SimTest::SetUp();
        set_pauses_skipped(true);
        clear_auto_mode();
        open_port();
        ASSERT_TRUE(sim.load_image(bytes_of(patterned_image())));
    }
    void TearDown() override {
        set_pauses_skipped(false);
        SimTest::TearDown();
    }

    void identify_as(std::uint8_t type) {
        sim.set_identity(type, 0x12);
        ASSERT_EQ(identify_controller(), identify_known_family);
        set_connected(true);
        sim.clear_frames();
    }
    // At the program's own read wait a busy machine can make the identification miss its reply:
    // it is tried as the program would, until the controller answered.
    void identify_until_known() {
        sim.set_identity(sim::type_duro, 0x12);
        identify_result_t identified = identify_no_reply;
        for (int attempt = 0; attempt < 20 && identified != identify_known_family; ++attempt)
            identified = identify_controller();
        ASSERT_EQ(identified, identify_known_family);
        set_connected(true);
        sim.clear_frames();
    }

    // Options that count the blank-controller questions and answer them with `answer`.
    image_read_options_t options(bool answer, fs::path dir = LANTERA_DATA_DIR) {
        image_read_options_t o;
        o.template_dir = std::move(dir);
        o.set_up_blank_controller = [this, answer] {
            ++questions;
            return answer;
        };
        return o;
    }

    bytes car_record() const {
        bytes out;
        for (int i = 0; i < 64; ++i) {
            out.push_back(static_cast<std::uint8_t>(sim.car_word(i) & 0xFF));
            out.push_back(static_cast<std::uint8_t>(sim.car_word(i) >> 8));
        }
        return out;
    }

    int questions = 0;
};

TEST_F(ImageTransferE2E, ReadsTheWholeImageOfEachFamily) {
    for (std::uint8_t type : {sim::type_duro, sim::type_pikar}) {
        SCOPED_TRACE(int{type});
        parameter_image() = ParameterImage{};
        car_data() = CarData{};
        identify_as(type);
        std::vector<std::pair<int, int>> progress;
        auto o = options(true);
        o.progress = [&progress](int position, int maximum) {
            progress.emplace_back(position, maximum);
        };

        const image_read_result_t result = read_controller_parameters(o);

        EXPECT_EQ(result.status, image_read_status_t::complete);
        EXPECT_EQ(result.failed_items, 0);
        EXPECT_FALSE(result.blank_controller);
        EXPECT_EQ(questions, 0);
        EXPECT_TRUE(is_image_valid());
        EXPECT_EQ(bytes_of(parameter_image()), sim.image());
        EXPECT_EQ(bytes(car_data().bytes.begin(), car_data().bytes.end()), car_record());
        EXPECT_EQ(live_data().words[live_word::history_errors], sim.live_word(4));
        ASSERT_EQ(progress.size(), 269u);
        EXPECT_EQ(progress.front(), std::make_pair(1, read_image_steps));
        EXPECT_EQ(progress.back(), std::make_pair(read_image_steps, read_image_steps));
        EXPECT_EQ(sim.frames().size(), 269u);  // word 0, 267 items, the live record
        EXPECT_TRUE(sim.notes().empty()) << sim.notes().front();
    }
}

TEST_F(ImageTransferE2E, LeavesABlankControllerAloneWhenTheInstallerDeclines) {
    sim.set_param(0, 0xFFFF);
    identify_as(sim::type_duro);
    // The window refreshes while the question waits: its writes send nothing.
    auto o = options(false);
    o.set_up_blank_controller = [ask = o.set_up_blank_controller] {
        write_param(5);
        return ask();
    };
    const image_read_result_t result = read_controller_parameters(o);
    EXPECT_EQ(result.status, image_read_status_t::declined);
    EXPECT_TRUE(result.blank_controller);
    EXPECT_EQ(questions, 1);
    EXPECT_FALSE(is_image_valid());
    EXPECT_EQ(sim.frames().size(), 1u);  // only the read of word 0
    // Once the read is over writes go out again, and nothing noted during it is read.
    write_param(5);
    ASSERT_TRUE(sim.wait_for_frames(4, 5000));
    EXPECT_EQ(count_code(sim.frames(), 'K'), 1);
    EXPECT_EQ(count_word(sim.frames(), 5), 0);
}

TEST_F(ImageTransferE2E, SetsUpABlankControllerFromItsFamilysTemplate) {
    const struct {
        std::uint8_t type;
        templates::family_t family;
    } cases[] = {{sim::type_duro, templates::family_t::duro},
                 {sim::type_pikar, templates::family_t::pikar}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.type});
        sim.set_param(0, 0x5555);
        identify_as(c.type);
        int repaints = 0;
        auto o = options(true);
        o.before_template_write = [&repaints] { ++repaints; };

        const image_read_result_t result = read_controller_parameters(o);

        EXPECT_EQ(result.status, image_read_status_t::complete);
        EXPECT_TRUE(result.template_written);
        EXPECT_EQ(repaints, 1);
        EXPECT_TRUE(is_image_valid());
        const image_bytes_t expected = templates::factory_template_bytes(c.family);
        EXPECT_EQ(sim.image(), bytes(expected.begin(), expected.end()));
        EXPECT_EQ(bytes_of(parameter_image()), sim.image());
        EXPECT_EQ(sim.stored_param(0), 0xAAAA);
        EXPECT_TRUE(sim.notes().empty()) << sim.notes().front();
    }
}

TEST_F(ImageTransferE2E, ReadsTheControllerAsItIsWhenTheTemplateIsMissing) {
    sim.set_param(0, 0x5555);
    identify_as(sim::type_duro);
    const fs::path empty =
        fs::temp_directory_path() / ("lantera-no-template-" + std::to_string(::getpid()));
    fs::create_directories(empty);
    const image_read_result_t result = read_controller_parameters(options(true, empty));
    fs::remove_all(empty);

    EXPECT_TRUE(result.template_failed);
    EXPECT_FALSE(result.template_written);
    EXPECT_EQ(result.status, image_read_status_t::complete);
    EXPECT_EQ(count_code(sim.frames(), 'K'), 0);  // nothing written
    EXPECT_EQ(bytes_of(parameter_image()), sim.image());
    EXPECT_FALSE(is_image_valid());  // still a controller never set up
}

TEST_F(ImageTransferE2E, AsksNothingWhenWordZeroAnswersOnlyOnTheThirdTry) {
    identify_as(sim::type_duro);
    sim.inject({sim::fault_kind_t::bad_sum, 2});
    const image_read_result_t result = read_controller_parameters(options(true));
    EXPECT_EQ(result.status, image_read_status_t::complete);
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(is_image_valid());
}

TEST_F(ImageTransferE2E, StopsWithoutAskingWhenWordZeroNeverAnswers) {
    identify_as(sim::type_duro);
    sim.inject({sim::fault_kind_t::no_reply, item_read_tries, 0, 'd', 0});
    const image_read_result_t result = read_controller_parameters(options(true));
    EXPECT_EQ(result.status, image_read_status_t::failed);
    EXPECT_EQ(questions, 0);
    EXPECT_FALSE(is_image_valid());
    // Each try after the first goes after the barrier that brings the line back in step.
    EXPECT_EQ(count_code(sim.frames(), 'd'), item_read_tries);
    EXPECT_EQ(count_code(sim.frames(), 'I'), item_read_tries - 1);
    EXPECT_EQ(sim.frames().size(), 2u * item_read_tries - 1);
}

TEST_F(ImageTransferE2E, TriesAFailedItemAgain) {
    identify_as(sim::type_duro);
    sim.inject({sim::fault_kind_t::no_reply, 2, 0, 'L', 5});
    sim.inject({sim::fault_kind_t::bad_sum, 1, 0, 'P', 10});
    const image_read_result_t result = read_controller_parameters(options(true));
    EXPECT_EQ(result.status, image_read_status_t::complete);
    EXPECT_EQ(bytes_of(parameter_image()), sim.image());
    EXPECT_EQ(car_data().word(10), sim.car_word(10));
    // The cell and the car word were tried again, each try after the barrier that brought the
    // line back in step.
    int cell_tries = 0;
    for (const auto& f : sim.frames())
        cell_tries += f.bytes[0] == 'L' && f.bytes[1] == 5 && f.bytes[2] == 0;
    EXPECT_EQ(cell_tries, 3);
    EXPECT_GE(sim.frames().size(), 269u + 3);
}

TEST_F(ImageTransferE2E, ReportsAnItemThatFailsEveryTry) {
    identify_as(sim::type_duro);
    sim.inject({sim::fault_kind_t::wrong_code, item_read_tries, 0, '}', 4});
    const image_read_result_t result = read_controller_parameters(options(true));
    EXPECT_EQ(result.status, image_read_status_t::failed);
    EXPECT_EQ(result.failed_items, 1);
    EXPECT_FALSE(is_image_valid());
    // Every other item was still read.
    ParameterImage expected;
    ASSERT_TRUE(image_from_bytes(sim.image(), expected));
    expected.axis_points[4] = 0;
    EXPECT_EQ(bytes_of(parameter_image()), bytes_of(expected));
}

TEST_F(ImageTransferE2E, GivesUpWhenTheLineFallsSilent) {
    identify_as(sim::type_duro);
    // Word 0 answers; the words after it do not.
    for (int i = 1; i < 64; ++i)
        sim.inject({sim::fault_kind_t::no_reply, item_read_tries, 0, 'd', i});
    // Nothing answers after word 0: forty reads need not wait seconds each.
    com_port().set_timing({});
    const image_read_result_t result = read_controller_parameters(options(true));
    EXPECT_EQ(result.status, image_read_status_t::failed);
    EXPECT_EQ(bad_reply_count(), line_model_t::failed_checks_for_lost_link);
    EXPECT_EQ(result.failed_items, 268);
    // Word 0 (a busy machine may make it take a second try), then forty failed tries, every try
    // after a failed one behind its barrier: then the line counts as lost. A barrier reply a
    // busy machine held back is listened for, not sent again, and its failed check stands for a
    // try: never more requests than that.
    const int word_zero = count_word(sim.frames(), 0);
    const int tries = line_model_t::failed_checks_for_lost_link;
    const int barriers = word_zero - 1 + tries - 1;
    EXPECT_LE(count_code(sim.frames(), 'I'), barriers);
    EXPECT_LE(sim.frames().size(), std::size_t(word_zero + tries + barriers));
}

TEST_F(ImageTransferE2E, WritesALoadedFileAndReadsItBackEqual) {
    ParameterImage file_image = patterned_image();
    file_image.param_words[0] = 0;
    for (int i = 0; i < 64; ++i) file_image.param_words[i] += 0x100;
    for (int i = 35; i <= 38; ++i) file_image.param_words[i] = 0x7777;  // work time, never filed
    const fs::path path =
        fs::temp_directory_path() / ("lantera-e2e-" + std::to_string(::getpid()) + ".eep");
    {
        const image_bytes_t b = image_to_bytes(file_image);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    identify_as(sim::type_duro);
    ASSERT_EQ(load_image_file(path), image_file_status_t::ok);
    fs::remove(path);

    write_image();
    ASSERT_EQ(read_controller_parameters(options(false)).status, image_read_status_t::complete);

    ParameterImage expected = file_image;
    expected.param_words[0] = ParameterImage::image_marker;
    for (int i = 35; i <= 38; ++i) expected.param_words[i] = 0;
    EXPECT_EQ(sim.image(), bytes_of(expected));
    EXPECT_EQ(bytes_of(parameter_image()), bytes_of(expected));
    // Every item also reached the controller's permanent store.
    EXPECT_EQ(sim.stored_param(63), expected.param_words[63]);
    EXPECT_EQ(sim.table_slot(extra_word_table_slot(15)), expected.extra_words[15]);
    EXPECT_EQ(sim.word_slot(16), expected.axis_points[16]);
    EXPECT_EQ(sim.word_slot(map3d_word_slot(6, 11)),
              expected.map3d_cell(10, 6) << 8 | expected.map3d_cell(11, 6));
    EXPECT_TRUE(sim.notes().empty()) << sim.notes().front();
}

// Where each byte read either holds the controller's value or was never read (still as before
// the read): nothing is ever stored under a foreign item. Empty when that holds.
static std::string foreign_bytes(const bytes& read, const bytes& controller, const bytes& before) {
    std::string where;
    for (std::size_t i = 0; i < read.size() && i < controller.size(); ++i) {
        if (read[i] != controller[i] && read[i] != before[i]) {
            where += ' ';
            where += std::to_string(i);
        }
    }
    return where;
}

// A controller that answers one item after the read has given up on it: the late answer must
// never be stored as another item's value, however late it comes. The reads run at the program's
// own timing, which a busy machine can make any reply miss, so whether the read completes is not
// asserted: every item holds the controller's value or nothing, and nothing is written either way.
TEST_F(ImageTransferE2E, ALateReplyIsNeverTakenForTheNextItems) {
    const int delays_ms[] = {62, 75, 100, 150, 200, 300, 400, 600, 1000};
    struct {
        const char* name;
        int late_replies;
    } const modes[] = {{"late once", 1}, {"late every try", item_read_tries}};
    com_port().set_timing({});
    for (const auto& mode : modes) {
        for (int delay : delays_ms) {
            SCOPED_TRACE(testing::Message() << mode.name << ", " << delay << " ms");
            parameter_image() = ParameterImage{};
            car_data() = CarData{};
            reset_bad_reply_count();
            identify_until_known();
            sim.inject({sim::fault_kind_t::delay, mode.late_replies, delay, 'd', 20});

            const image_read_result_t result = read_controller_parameters(options(true));

            // Late on every try, the item may still be read from its own late replies: its value
            // or nothing, as for every other item.
            if (result.status == image_read_status_t::failed) {
                EXPECT_GE(result.failed_items, 1);
                EXPECT_FALSE(is_image_valid());
            } else {
                EXPECT_EQ(result.status, image_read_status_t::complete);
                EXPECT_EQ(bytes_of(parameter_image()), sim.image());
            }
            EXPECT_EQ(
                foreign_bytes(bytes_of(parameter_image()), sim.image(), bytes_of(ParameterImage{})),
                "");
            const CarData unread;
            const bytes no_car(unread.bytes.begin(), unread.bytes.end());
            EXPECT_EQ(foreign_bytes(bytes(car_data().bytes.begin(), car_data().bytes.end()),
                                    car_record(), no_car),
                      "");
            EXPECT_EQ(count_code(sim.frames(), 'K'), 0);  // nothing written
            sim.clear_faults();
            // The late replies still on their way must not reach the next round's reads.
            ASSERT_TRUE(sim.wait_until_idle(5000));
        }
    }
}

// A controller whose every reply after word 0 comes late, by more than the read waits: however
// late, no reply is stored under another item, and the read stops at the lost link.
TEST_F(ImageTransferE2E, ALateLineStoresNothingOfAnotherItem) {
    com_port().set_timing({});
    for (int delay : {100, 250, 400, 700, 1000}) {
        SCOPED_TRACE(testing::Message() << delay << " ms");
        parameter_image() = ParameterImage{};
        car_data() = CarData{};
        reset_bad_reply_count();
        identify_until_known();
        sim.set_line_failure({sim::line_mode_t::late, delay, 1, 'd'});

        const image_read_result_t result = read_controller_parameters(options(true));

        EXPECT_EQ(result.status, image_read_status_t::failed);
        EXPECT_TRUE(controller_link_lost());
        EXPECT_EQ(
            foreign_bytes(bytes_of(parameter_image()), sim.image(), bytes_of(ParameterImage{})),
            "");
        sim.set_line_failure({});
        ASSERT_TRUE(sim.wait_until_idle(5000));
    }
}

// A worn line: replies lost, garbled, with noise before them, held back (which holds back every
// reply after them, as a controller's single queue does), at seeded rates. Each costs the
// barrier and a retry, or the wait it takes: the start-up read completes at the program's own
// read wait, and every byte it stored is the controller's. (An item whose tries all meet a
// fault fails, as it should; the seeds are ones where no item does.)
TEST_F(ImageTransferE2E, AWornLineIsReadWholeAndEveryByteIsTheControllers) {
    struct {
        const char* name;
        sim::random_faults_t faults;
    } const lines[] = {
        {"3 % lost", {11, 0.03}},
        {"5 % lost", {12, 0.05}},
        {"5 % garbled", {13, 0, 0.05}},
        {"5 % noise before the reply", {24, 0, 0, 0.05}},
        {"3 % held back 62 ms to 1 s", {15, 0, 0, 0, 0.03, 62, 1000}},
        {"a mix of all four", {16, 0.02, 0.02, 0.02, 0.02, 62, 1000}},
    };
    com_port().set_timing({});
    for (const auto& line : lines) {
        SCOPED_TRACE(line.name);
        parameter_image() = ParameterImage{};
        car_data() = CarData{};
        reset_bad_reply_count();
        identify_until_known();
        sim.set_random_faults(line.faults);

        const image_read_result_t result = read_controller_parameters(options(true));

        EXPECT_EQ(result.status, image_read_status_t::complete) << result.failed_items;
        EXPECT_EQ(bytes_of(parameter_image()), sim.image());
        EXPECT_EQ(bytes(car_data().bytes.begin(), car_data().bytes.end()), car_record());
        const sim::random_fault_counts_t faults =
            sim.random_fault_counts(sim::reply_side_t::controller);
        EXPECT_GT(faults.lost + faults.garbled + faults.noise + faults.held, 0);
        EXPECT_EQ(count_code(sim.frames(), 'K'), 0);  // nothing written
        sim.set_random_faults({});
        ASSERT_TRUE(sim.wait_until_idle(5000));
    }
}

// A controller that sends a few bytes of no reply behind each of its replies, in the same burst or
// a few ms later, where they may land in the next request's read ahead of its reply: it connects,
// its image is read whole and its live record polled at the main loop's pace, and the bytes cost
// nothing at all, wherever they land: no barrier, no failed check, one request an item.
TEST_F(ImageTransferE2E, AControllerThatSendsBytesBehindItsRepliesIsConnectedAndReadWhole) {
    for (const int gap_ms : {0, 3, 5, 10}) {
        SCOPED_TRACE(testing::Message() << gap_ms << " ms behind");
        set_pauses_skipped(gap_ms == 0);
        sim::random_faults_t trailing;
        trailing.trailer = 1;
        trailing.trailer_gap_ms = gap_ms;
        sim.set_random_faults(trailing, trailing);
        com_port().close();
        // Connected anew, as the window connects: it lets go of the controller first.
        set_connected(false);
        ASSERT_TRUE(connect_controller(port).connected);
        sim.clear_frames();
        const unsigned failed_before = com_port().failed_reads();

        const image_read_result_t result = read_controller_parameters(options(true));
        EXPECT_EQ(result.status, image_read_status_t::complete) << result.failed_items;
        EXPECT_EQ(bytes_of(parameter_image()), sim.image());
        int polled = 0;
        for (int k = 0; k < 20; ++k) {
            if (gap_ms > 0) link_sleep(50);
            polled += read_live_data();
        }
        EXPECT_EQ(polled, 20);
        EXPECT_GT(sim.random_fault_counts(sim::reply_side_t::controller).trailer, 250);
        sim.set_random_faults({});
        ASSERT_TRUE(sim.wait_until_idle(5000));
        EXPECT_EQ(count_code(sim.frames(), 'I'), 0);
        EXPECT_EQ(com_port().failed_reads(), failed_before);
        EXPECT_EQ(count_code(sim.frames(), 'V'), 21);  // the image's and the twenty polls
    }
}

// The cable moved to another car in the middle of the image read: the controller falls silent, or
// answers a second late what it was asked, and is unplugged half a second into that spell with
// what it owes; another, of the other family, answers on the same device from then on. Nothing but
// identifications goes out until one is answered, so the new controller answers no data request
// before its identification; its reply tells of another controller, and the read starts again as
// that one: its image is read whole, as its own, and nothing is written to either.
TEST_F(ImageTransferE2E, AControllerReplacedDuringTheReadIsReadWholeAsItself) {
    const struct {
        const char* name;
        sim::line_mode_t mode;
        int delay_ms;
    } spells[] = {
        {"silent", sim::line_mode_t::silent, 0},
        {"a second late", sim::line_mode_t::late, 1000},
    };
    ParameterImage other = patterned_image();
    other.param_words[7] = 0x0707;
    other.map3d[5] = 9;
    for (const auto& spell : spells) {
        SCOPED_TRACE(spell.name);
        ASSERT_TRUE(sim.load_image(bytes_of(patterned_image())));
        com_port().set_timing(test_support::generous_line_timing());
        identify_until_known();
        com_port().set_timing(line_timing_t{});
        sim.set_line_failure({spell.mode, spell.delay_ms, 30, 'd'});
        std::size_t at_swap = 0;
        // The spell begins at the thirty-first item read; a reply a busy machine missed before it
        // may cost an identification too, which is not the spell's.
        const auto identified_in_spell = [this] {
            int reads = 0;
            for (const auto& f : sim.frames()) {
                reads += f.bytes[0] == 'd';
                if (reads > 30 && f.bytes[0] == 'I') return true;
            }
            return false;
        };
        std::thread swap([&] {
            // Half a second after the read's first identification in the spell.
            for (int k = 0; k < 1000 && !identified_in_spell(); ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            at_swap = sim.frames().size();
            sim.lose_owed_replies();
            sim.set_identity(sim::type_pikar, 0x20);
            sim.load_image(bytes_of(other));
            sim.set_line_failure({});
        });
        const image_read_result_t result = read_controller_parameters(options(true));
        swap.join();

        EXPECT_EQ(result.status, image_read_status_t::complete) << result.failed_items;
        EXPECT_EQ(controller_type(), sim::type_pikar);
        EXPECT_EQ(controller_version(), 0x20);
        EXPECT_EQ(bytes_of(parameter_image()), bytes_of(other));
        EXPECT_EQ(sim.image(), bytes_of(other));
        const auto frames = sim.frames();
        ASSERT_GT(frames.size(), at_swap);
        EXPECT_EQ(frames[at_swap].bytes[0], 'I');
        for (const auto& f : frames)
            EXPECT_NE(std::string("IdVtq2L}|.P").find(char(f.bytes[0])), std::string::npos)
                << "a request that writes: " << char(f.bytes[0]);
        sim.set_identity(sim::type_duro, 0x12);
        ASSERT_TRUE(sim.wait_until_idle(8000));
    }
}

// Writes asked for again during every round of the re-reads (between the tries of an item whose
// first read failed) keep their items unread from the controller: after the last round such an
// item counts as failed, and the read is not the controller's image.
TEST_F(ImageTransferE2E, AnItemStillAskedForAfterTheLastRoundOfReReadsFailsTheRead) {
    identify_as(sim::type_duro);
    bool armed = false;
    int next = 1;
    int rounds_noted = 0;
    set_line_idle_hook([&] {
        if (!armed) return;
        // The item being read again fails its first try; the other one is asked for meanwhile,
        // and fails its first try in the next round.
        write_param(next);
        sim.inject({sim::fault_kind_t::wrong_code, 1, 0, 'd', next});
        next = 3 - next;
        ++rounds_noted;
    });
    auto o = options(true);
    o.progress = [&armed](int position, int maximum) { armed = position == maximum; };

    const image_read_result_t result = read_controller_parameters(o);
    set_line_idle_hook({});

    EXPECT_EQ(rounds_noted, noted_item_read_rounds + 1);
    EXPECT_EQ(result.status, image_read_status_t::failed);
    EXPECT_EQ(result.failed_items, 1);
    EXPECT_FALSE(is_image_valid());
    EXPECT_EQ(sim.image(), bytes_of(patterned_image()));
    EXPECT_EQ(count_code(sim.frames(), 'K'), 0);
}

// A reply late once costs the item one retry, not the item: the retry waits for the late reply
// and is answered on time. The read waits long enough here that only the injected delay makes a
// reply late, however busy the machine.
TEST_F(ImageTransferE2E, AReplyLateOnceCostsOneRetry) {
    com_port().set_timing(test_support::long_late_line_timing());
    identify_as(sim::type_duro);
    sim.inject({sim::fault_kind_t::delay, 1, test_support::long_late_delay_ms, 'd', 20});

    const image_read_result_t result = read_controller_parameters(options(true));

    EXPECT_EQ(result.status, image_read_status_t::complete);
    EXPECT_EQ(bytes_of(parameter_image()), sim.image());
    EXPECT_EQ(count_word(sim.frames(), 20), 2);
}

// A view refreshed between two items of the read asks for writes computed from the image as it
// stands then. None goes out; each item asked for is read again once the whole image is in, once
// however often it was asked for, so the image is the controller's again. A re-read that fails
// counts as a failed item.
TEST_F(ImageTransferE2E, WritesAskedForDuringTheReadSendNothingAndTheirItemsAreReadAgain) {
    for (const bool reread_fails : {false, true}) {
        SCOPED_TRACE(reread_fails ? "the re-read fails" : "the re-read answers");
        parameter_image() = ParameterImage{};
        car_data() = CarData{};
        identify_as(sim::type_duro);
        auto o = options(true);
        o.progress = [this, reread_fails](int position, int) {
            if (position != 3) return;  // words 1 and 2 are in, word 60 is not
            ParameterImage& image = parameter_image();
            image.param_words[1] = 150;
            write_param(1);
            write_param(60);
            write_map3d_cell(2, 5);
            write_param(1);
            write_car_word(3);
            if (reread_fails)
                sim.inject({sim::fault_kind_t::wrong_code, item_read_tries, 0, 'd', 1});
        };

        const image_read_result_t result = read_controller_parameters(o);

        EXPECT_EQ(sim.image(), bytes_of(patterned_image()));
        const std::vector<sim::frame_record_t> frames = sim.frames();
        if (reread_fails) {
            EXPECT_EQ(result.status, image_read_status_t::failed);
            EXPECT_EQ(result.failed_items, 1);
            EXPECT_FALSE(is_image_valid());
            EXPECT_EQ(count_code(frames, 'K'), 0);
            continue;
        }
        EXPECT_EQ(result.status, image_read_status_t::complete);
        EXPECT_EQ(bytes_of(parameter_image()), sim.image());
        EXPECT_EQ(bytes(car_data().bytes.begin(), car_data().bytes.end()), car_record());
        // The read's own requests, then the re-reads in the order first asked: nothing else.
        ASSERT_EQ(frames.size(), 269u + 4);
        const std::vector<bytes> rereads = {
            {'d', 1, 0, 0}, {'d', 60, 0, 0}, {'L', 5, 2, 0}, {'P', 3, 0, 0}};
        for (std::size_t k = 0; k < rereads.size(); ++k) {
            EXPECT_EQ(bytes(frames[269 + k].bytes.begin(), frames[269 + k].bytes.begin() + 4),
                      rereads[k])
                << k;
        }
    }
}
