/*
 * Tests how PID replies become values and text: the J1979 scalings, fuel trims, status-bit texts,
 * too-short data, trouble-code numbering and lists, the identification number, translated
 * fuel-system texts and the status-driven value text. The last group runs whole poll turns through
 * the scripted interface. It checks which PIDs count as supported, which trim and plain PIDs are
 * chosen and started or stopped with 'S' and 'Q', and how the oxygen-sensor report in PID 0x13
 * narrows support.
 */
#include "diagnostics/obd_values.h"

#include <gtest/gtest.h>

#include "diagnostics/obd_texts.h"
#include "obd_fixture.h"
#include "platform/format_float.h"
#include "support/locale_number.h"

namespace {

using test_support::locale_number;

// Decodes with the last flag set, requires the decoder to use exactly the PID's size, and formats
// one field.
QString decoded_text(unsigned pid, const bytes_t& data, int field) {
    ObdValueArea area{};
    EXPECT_EQ(decode_obd_pid(pid, area, data.data(), data.size(), true), obd_pid_size(pid));
    return format_obd_value(area, pid, field);
}

TEST(ObdPidDecoding, ScalesTheJ1979Values) {
    struct case_t {
        unsigned pid;
        bytes_t data;
        int field;
        QString text;
    };
    // Traced from the data: 0x1AF8 is 6904 over 4, 0x7B is 123 minus 40, 0x8C is 140 halved minus
    // 64, and 0x64 is 100 shown as 300. 0x012C is 300 shown as 3.00. For PID 0x14, field 1 is
    // 0x5A, 90, shown as 0.450, and field 0 has no text.
    const case_t cases[] = {
        {0x0C, {0x1A, 0xF8}, 0, locale_number("1726.00")},  // (256A + B) / 4
        {0x05, {0x00}, 0, "-40"},                           // A - 40
        {0x05, {0x7B}, 0, "83"},
        {0x0F, {0x32}, 0, "10"},
        {0x0E, {0x00}, 0, locale_number("-64.0")},  // A / 2 - 64
        {0x0E, {0x8C}, 0, locale_number("6.0")},
        {0x04, {0xFF}, 0, locale_number("100.00")},
        {0x11, {0x33}, 0, locale_number("20.00")},
        {0x0A, {0x64}, 0, "300"},
        {0x0B, {0x22}, 0, "34"},
        {0x0D, {0x32}, 0, "50"},
        {0x10, {0x01, 0x2C}, 0, locale_number("3.00")},
        {0x14, {0x5A, 0x80}, 1, locale_number("0.450")},
        {0x14, {0x5A, 0x80}, 2, locale_number("0.00")},
        {0x14, {0x5A, 0x80}, 0, ""},
        {0x01, {0x81, 0x07, 0x65, 0x00}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "PID " << c.pid << " field " << c.field);
        EXPECT_EQ(decoded_text(c.pid, c.data, c.field), c.text);
    }
}

TEST(ObdPidDecoding, FuelTrimsUseTheFullScaleOfPlusMinus100Percent) {
    struct case_t {
        std::uint8_t byte;
        QString text;
    };
    // 0xFF is 255, and 255 times 100 over 128 is 199.22; minus 100 gives 99.22. 0x90 is 144,
    // giving 112.50 minus 100, so 0x80 is zero.
    const case_t cases[] = {
        {0x80, locale_number("0.00")},
        {0xFF, locale_number("99.22")},
        {0x00, locale_number("-100.00")},
        {0x90, locale_number("12.50")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.byte));
        for (unsigned pid = 0x06; pid <= 0x09; ++pid) {
            EXPECT_EQ(decoded_text(pid, {c.byte}, 0), c.text);
        }
        // Oxygen-sensor PID 0x15 carries the same trim in its second byte, shown as field 2.
        EXPECT_EQ(decoded_text(0x15, {0x00, c.byte}, 2), c.text) << "oxygen-sensor trim";
    }
}

TEST(ObdPidDecoding, StatusBytesGiveTheTextOfTheirFirstSetBit) {
    // 0x03 has bits 0 and 1 set and gives the text of bit 0; field 2 reads the second byte, 0x02.
    EXPECT_EQ(decoded_text(0x03, {0x03, 0x02}, 1), FuelSystemStatusTexts[0]);
    EXPECT_EQ(decoded_text(0x03, {0x03, 0x02}, 2), FuelSystemStatusTexts[1]);
    EXPECT_EQ(decoded_text(0x03, {0x20, 0x00}, 1), "");
    EXPECT_EQ(decoded_text(0x12, {0x04}, 0), "From the outside atmosphere or off");
    EXPECT_EQ(FuelSystemStatusTexts[0], "Open loop due to insufficient engine temperature");
}

TEST(ObdPidDecoding, DataTooShortForThePidLeavesTheValueAlone) {
    ObdValueArea area{};
    set_area_float(area, 0, 800.0f);
    const std::uint8_t one[] = {0x1A};
    // A single byte is less than PID 0x0C needs, so nothing is used and 800 stays.
    EXPECT_EQ(decode_obd_pid(0x0C, area, one, 1, false), 0u);
    EXPECT_FLOAT_EQ(area_float(area, 0), 800.0f);
    EXPECT_FALSE(obd_reply_covers(0x0C, 1));
    EXPECT_TRUE(obd_reply_covers(0x0C, 2));
    EXPECT_FALSE(obd_reply_covers(0x05, 0));
    // An empty reply is already a whole trouble-code list. The identification number is not
    // covered by zero bytes, and the clear item not even by five.
    EXPECT_TRUE(obd_reply_covers(obd_trouble_codes_item, 0));
    EXPECT_FALSE(obd_reply_covers(obd_vin_item, 0));
    EXPECT_FALSE(obd_reply_covers(obd_clear_codes_item, 5));
}

TEST(TroubleCodes, AreNumberedAndWrittenAsTheCarMeansThem) {
    struct case_t {
        std::uint16_t code;
        DtcNumber number;
        const char* text;
        bool described;
    };
    // The top two bits choose the letter and leading digit: P 6, C 7, B 8, U 9. The next two bits
    // give the first code digit and the last three nibbles the rest, so 0x9234 becomes B, 1, 234:
    // B1234 and 81234.
    const case_t cases[] = {
        {0x0133, 60133, "P0133", true},  {0x4123, 70123, "C0123", true},
        {0x9234, 81234, "B1234", true},  {0xC001, 90001, "U0001", true},
        {0x0300, 60300, "P0300", true},  {0x4420, 70420, "C0420", true},
        {0x8123, 80123, "B0123", true},  {0xC100, 90100, "U0100", true},
        {0x0A80, 61080, "P0A80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Nibbles count as decimal digits, so 0x0A80 gives 60000 + 10 × 100 + 8 × 10 = 61080.
        EXPECT_EQ(dtc_number(c.code), c.number);
        EXPECT_EQ(dtc_text(c.code), c.text);
        EXPECT_EQ(dtc_has_description(c.code), c.described);
    }
    EXPECT_EQ(dtc_number_text(60133), "P0133");
    EXPECT_EQ(dtc_number_text(90001), "U0001");
    EXPECT_EQ(dtc_number_text(0), "");
}

class TroubleCodeList : public ::testing::Test {
  protected:
    void SetUp() override { init_obd_pid_table(); }

    // Decodes into the trouble-code item's area in the table and returns the count the accessors
    // then report.
    int decode(const bytes_t& data) {
        ObdValueArea& area = obd_pid_table()[obd_trouble_codes_item].value;
        decode_obd_pid(obd_trouble_codes_item, area, data.data(), data.size(), false);
        return obd_dtc_count();
    }
};

TEST_F(TroubleCodeList, EndsAtAZeroCode) {
    // 0x0133 is P0133; the zero code after it ends the list, so 0x0500 is never taken.
    EXPECT_EQ(decode({0x01, 0x33, 0x00, 0x00, 0x05, 0x00}), 1);
    EXPECT_EQ(obd_dtc(0), 60133u);
    EXPECT_EQ(obd_dtc_text(0), "P0133");
    EXPECT_EQ(obd_dtc(1), 0u) << "outside the list";
}

TEST_F(TroubleCodeList, EmptyReplyIsAnEmptyList) {
    EXPECT_EQ(decode({}), 0);
}

TEST_F(TroubleCodeList, KeepsTheFirstSixteenCodes) {
    bytes_t data;
    // These are codes 0x0301 to 0x0314, twenty in all; the sixteenth, 0x0310, is the last one
    // kept.
    for (int i = 1; i <= 20; ++i) {
        data.push_back(0x03);
        data.push_back(static_cast<std::uint8_t>(i));
    }
    EXPECT_EQ(decode(data), obd_max_trouble_codes);
    EXPECT_EQ(obd_dtc_text(15), "P0310");
}

TEST_F(TroubleCodeList, IgnoresAnOddTrailingByte) {
    // Two bytes make one code, and the lone 0x44 is dropped.
    EXPECT_EQ(decode({0x03, 0x00, 0x44}), 1);
    EXPECT_EQ(obd_dtc_text(0), "P0300");
}

TEST_F(TroubleCodeList, HexadecimalCodesHaveNoDescription) {
    EXPECT_EQ(decode({0x0A, 0x80, 0x03, 0x00}), 2);
    EXPECT_EQ(obd_dtc_text(0), "P0A80");
    EXPECT_EQ(obd_dtc(0), 61080u);
    EXPECT_FALSE(obd_dtc_has_description(0));
    EXPECT_TRUE(obd_dtc_has_description(1));
}

TEST_F(TroubleCodeList, CountIsForgottenByAReset) {
    decode({0x03, 0x00});
    reset_obd_pid_table();
    EXPECT_EQ(obd_dtc_count(), 0);
}

TEST(VehicleIdentification, SkipsLeadingBytesAndIsBoundedByTheReply) {
    struct case_t {
        const char* name;
        bytes_t data;
        QString vin;
    };
    const std::string number = "TMBZZZ1Z0X2000001";
    const auto bytes_of = [](const std::string& text) { return bytes_t(text.begin(), text.end()); };
    const case_t cases[] = {
        {"count byte first", bytes_of('\x01' + number), "TMBZZZ1Z0X2000001"},
        {"longer than a number", bytes_of(std::string(3, '\0') + number + "XY"),
         "TMBZZZ1Z0X2000001"},
        {"short", {0x01, 'W', 'V', 'W'}, "WVW"},
        {"nothing usable", {0x00, 0x01, '-'}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ObdValueArea area;
        // Filling the area with '?' makes any byte the decoder leaves unwritten show up in the
        // text.
        area.fill('?');
        // Leading bytes before the characters are skipped, and at most 17 characters are kept, so
        // the trailing XY is dropped.
        decode_obd_pid(obd_vin_item, area, c.data.data(), c.data.size(), false);
        EXPECT_EQ(format_obd_value(area, obd_vin_item, 0), c.vin);
    }
}

TEST(FuelSystemTexts, ComeFromTheLanguageWithEnglishWhereItHasNone) {
    // The lookup answers only for id 20179; every other id falls back to its English default.
    fill_fuel_system_status_texts([](std::uint16_t id) -> std::optional<QString> {
        if (id == 20179) return QString("Otwarta petla");
        return std::nullopt;
    });
    EXPECT_EQ(FuelSystemStatusTexts[0], "Otwarta petla");
    EXPECT_EQ(FuelSystemStatusTexts[5], "Upstream of catalytic converter");
    EXPECT_EQ(FuelSystemStatusTexts[8], "");
    // An empty lookup restores the English texts, so later tests see the defaults.
    fill_fuel_system_status_texts({});
    EXPECT_EQ(FuelSystemStatusTexts[0], default_fuel_system_status_text(0));
}

using ObdValueText = ObdTest;

TEST_F(ObdValueText, FollowsThePidStatus) {
    // Not selected and waiting both show '-'. An answered record without a valid value shows the
    // caller's fallback, and a valid one its formatted value.
    EXPECT_EQ(obd_pid_text("n/a", 0x0C, 0), "-") << "not selected";
    select_obd_pid(0x0C, true);
    EXPECT_EQ(obd_pid_text("n/a", 0x0C, 0), "-") << "waiting";
    auto& record = obd_pid_table()[0x0C];
    record.set(ObdPidRecord::answered, true);
    EXPECT_EQ(obd_pid_text("n/a", 0x0C, 0), "n/a") << "no valid value";
    record.set(ObdPidRecord::valid, true);
    set_area_float(record.value, 0, 820.0f);
    EXPECT_EQ(obd_pid_text("n/a", 0x0C, 0), locale_number("820.00"));
    EXPECT_EQ(obd_pid_text("n/a", 0x40, 0), "n/a");
}

// The car's supported PIDs arrive with PID 0x00 and its oxygen sensors with PID 0x13.
class SupportedPids : public ObdTest {
  protected:
    // One turn in which the interface has PID 0x00 (and PID 0x13 when given) to offer.
    void turn(std::uint32_t enabled, const bytes_t& pid0, const bytes_t& pid13 = {}) {
        link_found(enabled);
        // PID 0x00 always has new data in the turn, and 0x13 only when its reply is given, so the
        // replies queue in the order the turn reads them.
        std::uint32_t fresh = pid_bit(0x00) | (pid13.empty() ? 0 : pid_bit(0x13));
        interface->answer_next(obd_status(25, fresh, enabled));
        interface->answer_next(obd_var(pid0));
        if (!pid13.empty()) interface->answer_next(obd_var(pid13));
        obd_poll();
    }

    // The requests after the status poll other than PID reads.
    std::vector<bytes_t> polling_requests() const {
        std::vector<bytes_t> out;
        // Keeps only 'S' and 'Q' requests, the starts and stops of polling.
        for (const auto& r : sent_so_far())
            if (r[0] == 'S' || r[0] == 'Q') out.push_back(r);
        return out;
    }
};

// Byte mask of J1979 PID 0x00 data for the given PIDs.
bytes_t pid0_data(std::initializer_list<unsigned> pids) {
    bytes_t data(4, 0);
    // PID p sits in byte (p - 1) / 8 at bit 0x80 >> ((p - 1) % 8), so 0x0C, which is 12, lands in
    // byte 1 as 0x10.
    for (unsigned p : pids) data[(p - 1) / 8] |= static_cast<std::uint8_t>(0x80 >> ((p - 1) % 8));
    return data;
}

TEST_F(SupportedPids, ChooseTheBank1TrimsAndStartTheirPolling) {
    // With nothing polled, the bank 1 trims 0x06 and 0x07 become the short and long trim and get
    // 'S' requests; 0x05 is the first plain PID.
    turn(0, pid0_data({0x05, 0x06, 0x07, 0x08, 0x09, 0x0C}));
    const ObdSupportedPids pids = obd_supported_pids();
    EXPECT_EQ(pids.short_trim_pid, 0x06);
    EXPECT_EQ(pids.long_trim_pid, 0x07);
    EXPECT_EQ(pids.first_plain_pid, 0x05);
    EXPECT_TRUE(obd_pid_supported(0x0C));
    EXPECT_FALSE(obd_pid_supported(0x0D));
    EXPECT_TRUE(obd_pid_supported(0x00));
    EXPECT_TRUE(obd_pid_supported(obd_vin_item)) << "the items count as supported";
    EXPECT_EQ(polling_requests(),
              (std::vector<bytes_t>{obd_request_bytes('S', 0x06), obd_request_bytes('S', 0x07)}));
}

TEST_F(SupportedPids, StopPollingTrimsTheCarDoesNotHave) {
    // The car has only 0x08 of the trims, so 0x08 becomes the short trim and the polled 0x06 and
    // 0x09 get 'Q'. 0x08 is already polled and gets no 'S'.
    turn(pid_bit(0x06) | pid_bit(0x08) | pid_bit(0x09), pid0_data({0x08, 0x0C}));
    const ObdSupportedPids pids = obd_supported_pids();
    EXPECT_EQ(pids.short_trim_pid, 0x08);
    EXPECT_EQ(pids.long_trim_pid, obd_no_pid);
    EXPECT_EQ(polling_requests(),
              (std::vector<bytes_t>{obd_request_bytes('Q', 0x06), obd_request_bytes('Q', 0x09)}));
}

TEST_F(SupportedPids, WithoutTrimsTheFirstPlainPidIsPolled) {
    // 0x01 is supported but skipped, so 0x0C is the first plain PID.
    turn(0, pid0_data({0x01, 0x0C, 0x0D}));
    const ObdSupportedPids pids = obd_supported_pids();
    EXPECT_EQ(pids.short_trim_pid, obd_no_pid);
    EXPECT_EQ(pids.long_trim_pid, obd_no_pid);
    EXPECT_EQ(pids.first_plain_pid, 0x0C) << "PID 0x01 is read once, not polled";
    EXPECT_EQ(polling_requests(), std::vector<bytes_t>{obd_request_bytes('S', 0x0C)});
}

TEST_F(SupportedPids, OxygenSensorsMustAlsoBeReportedPresent) {
    // The report 0x03 has bits 0 and 1, sensors 0x14 and 0x15. 0x16 is in PID 0x00 but not
    // present, and 0x15 is the first sensor that is both listed and present.
    turn(pid_bit(0x0C), pid0_data({0x0C, 0x13, 0x15, 0x16, 0x19}), {0x03});
    EXPECT_FALSE(obd_pid_supported(0x16)) << "the car reports sensors 0x14 and 0x15 only";
    EXPECT_TRUE(obd_pid_supported(0x15));
    const ObdO2Sensors sensors = obd_o2_sensors();
    EXPECT_EQ(sensors.present, 0x03);
    EXPECT_EQ(sensors.bank1_pid, 0x15);
    EXPECT_EQ(sensors.bank2_pid, obd_no_pid);
}

TEST_F(SupportedPids, Bank2SensorIsTheFirstOfBank2AfterTheBank1One) {
    // 0x33 has bits 0, 1, 4 and 5, sensors 0x14, 0x15, 0x18 and 0x19. Of these, PID 0x00 lists
    // 0x14, 0x15 and 0x19, so bank 1 gets 0x14 and bank 2 gets 0x19.
    turn(pid_bit(0x0C), pid0_data({0x0C, 0x13, 0x14, 0x15, 0x19}), {0x33});
    const ObdO2Sensors sensors = obd_o2_sensors();
    EXPECT_EQ(sensors.bank1_pid, 0x14);
    EXPECT_EQ(sensors.bank2_pid, 0x19);
}

TEST_F(SupportedPids, UntilTheSensorReportArrivesEverySensorCountsAsPresent) {
    // No 0x13 reply comes in this turn, so the present mask is 0xFF.
    turn(pid_bit(0x0C), pid0_data({0x0C, 0x16}));
    EXPECT_EQ(obd_o2_sensors().present, 0xFF);
    EXPECT_TRUE(obd_pid_supported(0x16));
}

}  // namespace
