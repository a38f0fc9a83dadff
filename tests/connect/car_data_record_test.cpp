// The car-data record's fields as the accessors read and write them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "link/car_data.h"

namespace {

// Resets the shared record before each test, since every accessor reads and writes the global
// car_data().
class CarDataRecord : public ::testing::Test {
  protected:
    void SetUp() override { car_data() = CarData{}; }
    // Raw byte i of the record, for checking where a field lands.
    std::uint8_t byte(int i) const { return car_data().bytes[i]; }
};

// The registration field is bytes 0 to 11: a 12-character text ends at byte 11 with no terminator.
TEST_F(CarDataRecord, KeepsATextThatFillsItsFieldWithoutTerminator) {
    set_car_registration("ABC 12345678");
    EXPECT_EQ(car_registration(), "ABC 12345678");
    EXPECT_EQ(byte(11), '8');
    EXPECT_EQ(byte(12), 0);  // the make's first byte is untouched
}

// Field widths follow from these cuts. The brand is 15 bytes, 12 to 26; the model is 27 to 41, so
// "xyz" leaves 30 to 41 zero; the installer is 30 bytes, 42 to 71.
TEST_F(CarDataRecord, CutsALongTextAtItsFieldAndZeroFillsAShortOne) {
    set_car_brand("abcdefghijklmnopqrstuvwxyz");
    set_car_model("xyz");
    set_car_installer(std::string(40, 'i'));
    set_car_registration("AB");
    EXPECT_EQ(car_brand(), "abcdefghijklmno");
    EXPECT_EQ(car_model(), "xyz");
    EXPECT_EQ(car_installer(), std::string(30, 'i'));
    EXPECT_EQ(car_registration(), "AB");
    EXPECT_TRUE(std::all_of(car_data().bytes.begin() + 2, car_data().bytes.begin() + 12,
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(car_data().bytes.begin() + 30, car_data().bytes.begin() + 42,
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(byte(72), 0);  // the date after the installer is untouched
}

// Year index 19 gives "2024", and month and day index 2 each give "03", stored in bytes 72 to 79.
TEST_F(CarDataRecord, KeepsTheMountDateAsAsciiDigits) {
    set_mount_year_index(19);
    set_mount_month_index(2);
    set_mount_day_index(2);  // the same index as the month: still stored
    const std::string digits(car_data().bytes.begin() + 72, car_data().bytes.begin() + 80);
    EXPECT_EQ(digits, "20240303");
    EXPECT_EQ(mount_year_index(), 19);
    EXPECT_EQ(mount_month_index(), 2);
    EXPECT_EQ(mount_day_index(), 2);
}

// Byte 125 holds the layout in the high nibble and the count index in the low one. 2 and 5 give
// 0x25; setting the layout to 1 keeps the 5 and gives 0x15.
TEST_F(CarDataRecord, PacksLayoutAndCylinderCountIntoOneByte) {
    set_cylinder_layout(2);
    set_cylinder_count_index(5);
    EXPECT_EQ(byte(125), 0x25);
    set_cylinder_layout(1);
    EXPECT_EQ(byte(125), 0x15);
    EXPECT_EQ(cylinder_layout(), 1);
    EXPECT_EQ(cylinder_count_index(), 5);
    // The capacity and nozzle indexes fill whole bytes, 127 and 124, and are stored as given.
    set_capacity_index(255);
    set_nozzle_diameter_index(80);
    EXPECT_EQ(byte(127), 255);
    EXPECT_EQ(byte(124), 80);
}

// All-zero bytes read as index 0, and a value beyond its list reads as the list's last index.
TEST_F(CarDataRecord, ReadsEveryIndexInsideItsList) {
    struct case_t {
        const char* what;
        void (*garble)(CarData&);
        int (*index)();
        int expected;
    };
    const case_t cases[] = {
        {"zero year bytes", [](CarData&) {}, mount_year_index, 0},
        {"zero month bytes", [](CarData&) {}, mount_month_index, 0},
        {"year 9999", [](CarData& c) { std::copy_n("9999", 4, c.bytes.begin() + 72); },
         mount_year_index, car_list::year_count - 1},
        {"month 13", [](CarData& c) { std::copy_n("13", 2, c.bytes.begin() + 76); },
         mount_month_index, car_list::month_count - 1},
        {"day letters", [](CarData& c) { std::copy_n("zz", 2, c.bytes.begin() + 78); },
         mount_day_index, car_list::day_count - 1},
        {"layout nibble 9", [](CarData& c) { c.bytes[125] = 0x93; }, cylinder_layout,
         car_list::cylinder_layout_count - 1},
        {"cylinder nibble 12", [](CarData& c) { c.bytes[125] = 0x0C; }, cylinder_count_index,
         car_list::cylinder_count - 1},
        {"nozzle 200", [](CarData& c) { c.bytes[124] = 200; }, nozzle_diameter_index,
         car_list::nozzle_diameter_count - 1},
    };
    // Each case starts from a zeroed record, so one case's changed bytes never reach the next.
    for (const case_t& c : cases) {
        car_data() = CarData{};
        c.garble(car_data());
        EXPECT_EQ(c.index(), c.expected) << c.what;
    }
}

// Any nonzero flag byte, such as 0xFF, counts as absent. Clearing the flag writes 1.
TEST_F(CarDataRecord, CountsAsPresentOnlyWithAZeroFlagByte) {
    car_data().bytes[126] = 0xFF;
    EXPECT_FALSE(car_data_present());
    set_car_data_present(true);
    EXPECT_EQ(byte(126), 0);
    EXPECT_TRUE(car_data_present());
    set_car_data_present(false);
    EXPECT_EQ(byte(126), 1);
}

}  // namespace
