/*
 * Checks how the live record's error words become message lists. Each set bit of the current or
 * history word yields one message, taken from ControllerErrorTexts or from fallback_error_text
 * when the bit lacks one. A listing is read by a snapshot, repeated next-message calls until an
 * empty string, and then a restore. The fixture empties the live data and fills the global text
 * table before each test and clears it after, so each expectation can name its table entry. The
 * last test covers the injector test mask, whose real flips raise the changed flag.
 */
#include "diagnostics/controller_errors.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "link/live_data.h"

namespace {

class ControllerErrors : public ::testing::Test {
  protected:
    void SetUp() override {
        live_data() = LiveData{};
        // Texts named after their ids, in the table's order.
        const char* ids[] = {"12057", "12058", "12059", "12060",  "12061",  "12062", "12063",
                             "12064", "12065", "12066", "12067:", "12069:", "12071", "12070"};
        for (int i = 0; i < controller_error_text_count; ++i)
            ControllerErrorTexts[static_cast<std::size_t>(i)] = QString::fromLatin1(ids[i]);
    }
    // The text table is global; clearing it keeps these texts out of later suites.
    void TearDown() override { ControllerErrorTexts = {}; }

    static void words(std::uint16_t current, std::uint16_t history, std::uint16_t injectors = 0) {
        live_data().words[live_word::current_errors] = current;
        live_data().words[live_word::history_errors] = history;
        live_data().words[live_word::error_injectors] = injectors;
    }

    // A whole listing the way the views run it.
    static QStringList listing(bool history) {
        QStringList out;
        history ? snapshot_history_errors() : snapshot_errors();
        for (;;) {
            const QString m = history ? next_history_error_message() : next_error_message();
            // An empty message ends the listing, so a bit whose text is empty must still yield a
            // line of its own.
            if (m.isEmpty()) break;
            out << m;
        }
        // Restoring after the walk leaves the words as they were, which the tests check through
        // current_error_word or history_error_word.
        history ? restore_history_errors() : restore_errors();
        return out;
    }
};

TEST_F(ControllerErrors, ListsEverySetBitOnceInPriorityOrderAndRestoresTheWord) {
    struct case_t {
        std::uint16_t current;
        std::uint16_t injectors;
        QStringList expected;
    } cases[] = {
        {0x0000, 0, {}},
        {0x0300, 0, {"12065", "12066"}},  // bit 9 before bit 8
        {0x0481, 0x0005, {"12057", "12064", "12067:1, 3"}},
        {0x0800, 0x0300, {"12069:1, 2"}},
        // No injector named: the text stands as the language gives it, nothing cut off.
        {0x0400, 0x0000, {"12067:"}},
        // Bits 12 to 15 have no text of their own but are listed all the same.
        {0xF001,
         0,
         {"12057", fallback_error_text(12), fallback_error_text(13), fallback_error_text(14),
          fallback_error_text(15)}},
    };
    // For 0x0481, bits 0, 7 and 10 give table entries 0, 7 and 10. Bit 10 appends the injectors of
    // the mask's low byte, so 0x0005 names 1 and 3, while bit 11 reads the high byte, so 0x0300
    // names 1 and 2.
    for (const case_t& c : cases) {
        words(c.current, 0, c.injectors);
        EXPECT_EQ(error_count(), c.expected.size()) << std::hex << c.current;
        EXPECT_EQ(listing(false), c.expected) << std::hex << c.current;
        EXPECT_EQ(current_error_word(), c.current);
        EXPECT_EQ(has_errors(), c.current != 0);
    }
}

// 0x0C02 sets bits 1, 10 and 11; even with every injector bit set, the history texts carry no
// list.
TEST_F(ControllerErrors, HistoryMessagesHaveTheirOwnInjectorTextsAndNoList) {
    words(0, 0x0C02, 0xFFFF);
    EXPECT_EQ(history_error_count(), 3);
    EXPECT_EQ(listing(true), (QStringList{"12058", "12070", "12071"}));
    EXPECT_EQ(history_error_word(), 0x0C02);
    EXPECT_FALSE(has_errors());
}

// With entry 2 emptied, 0x000C lists the fallback for bit 2 and then entry 3.
TEST_F(ControllerErrors, ABitWhoseTextTheLanguageLacksStillGetsALine) {
    ControllerErrorTexts[2].clear();
    words(0x000C, 0);
    EXPECT_EQ(listing(false), (QStringList{fallback_error_text(2), "12060"}));
}

TEST_F(ControllerErrors, BothListingsShareOneSnapshotOneAfterTheOther) {
    words(0x0003, 0x0010);
    EXPECT_EQ(listing(false).size(), 2);
    EXPECT_EQ(listing(true), QStringList{"12061"});
    EXPECT_EQ(current_error_word(), 0x0003);
    EXPECT_EQ(history_error_word(), 0x0010);
}

// The query and set calls take a zero-based bit, the toggle a one-based injector: toggling 3
// clears bit 2 (0x0004 to 0), toggling 16 sets bit 15 (0x8000), and 0 or 17 change nothing.
TEST_F(ControllerErrors, InjectorTestFlipsOnlyRealChangesAndMarksThemForSending) {
    live_data().words[live_word::injector_test_mask] = 0x0004;
    set_injector_mask_changed(false);
    EXPECT_FALSE(gas_injector_on(3));
    set_gas_injector_on(2, true);  // already on
    EXPECT_FALSE(injector_mask_changed());
    toggle_gas_injector(3);
    EXPECT_EQ(injector_test_mask(), 0x0000);
    EXPECT_TRUE(injector_mask_changed());
    toggle_gas_injector(16);
    EXPECT_EQ(injector_test_mask(), 0x8000);
    toggle_gas_injector(17);  // no such injector
    toggle_gas_injector(0);
    EXPECT_EQ(injector_test_mask(), 0x8000);
    // The changed flag is global state; clearing it keeps it from leaking into other tests.
    set_injector_mask_changed(false);
}

}  // namespace
