// The record of car and installation data the installer keeps in the controller: 64 words of
// 16 bits, word i in bytes 2i (low) and 2i + 1 (high).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct CarData {
    static constexpr int size = 128;
    static constexpr int word_count = size / 2;

    std::array<std::uint8_t, size> bytes{};

    std::uint16_t word(int i) const {
        return static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    void set_word(int i, std::uint16_t value) {
        bytes[2 * i] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
};

// The program's copy of the controller's car-data record.
CarData& car_data();

// The lists the car data are chosen from. An index the record holds is read back inside its
// list, whatever bytes the controller returned.
namespace car_list {
constexpr int first_year = 2005;
constexpr int year_count = 95;  // 2005-2099
constexpr int month_count = 12;
constexpr int day_count = 31;
constexpr int cylinder_layout_count = 4;   // R, V, boxer, W
constexpr int cylinder_count = 8;          // 1-8 cylinders
constexpr int capacity_count = 256;        // 0.35-13.10 dm3 in steps of 0.05
constexpr int nozzle_diameter_count = 81;  // 1.00-5.00 mm in steps of 0.05
// Hundredths of the unit for list index i.
constexpr int capacity_hundredths(int i) {
    return 35 + 5 * i;
}
constexpr int nozzle_diameter_hundredths(int i) {
    return 100 + 5 * i;
}
}  // namespace car_list

// Sizes of the text fields in bytes; a text that fills its field has no terminator.
constexpr int car_registration_size = 12;
constexpr int car_brand_size = 15;
constexpr int car_model_size = 15;
constexpr int car_installer_size = 30;

// The accessors change only the program's copy; write_car_data sends the whole record. Texts are
// bytes as the controller keeps them (the dialog chooses their code page); a getter returns the
// bytes up to the first zero, a setter keeps at most the field's size and zero-fills the rest.
std::string car_registration();
void set_car_registration(std::string_view bytes);
std::string car_brand();
void set_car_brand(std::string_view bytes);
std::string car_model();
void set_car_model(std::string_view bytes);
std::string car_installer();
void set_car_installer(std::string_view bytes);

// The mount date, kept as ASCII digits: year - 2005, month - 1, day - 1.
int mount_year_index();
void set_mount_year_index(int index);
int mount_month_index();
void set_mount_month_index(int index);
int mount_day_index();
void set_mount_day_index(int index);

// Byte 125: the layout in the high nibble, the number of cylinders - 1 in the low one.
int cylinder_layout();
void set_cylinder_layout(int index);
int cylinder_count_index();
void set_cylinder_count_index(int index);
// Byte 127 and byte 124.
int capacity_index();
void set_capacity_index(int index);
int nozzle_diameter_index();
void set_nozzle_diameter_index(int index);

// Byte 126 is 0 when the record holds entered car data.
bool car_data_present();
void set_car_data_present(bool present);
