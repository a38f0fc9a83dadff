/*
 * Keeps the program's copy of the controller's car-data record in one static CarData and reads and
 * writes its fields in place. Texts are zero-padded bytes, the mount date is ASCII digits, and the
 * cylinder layout and count share one byte. The capacity index, nozzle index and presence flag
 * take one byte each. Every getter clamps what it reads into its list, so odd bytes from the
 * controller never give an index outside it. Every setter clamps its index the same way and writes
 * only its own field's bytes.
 */
#include "link/car_data.h"

#include <algorithm>
#include <cstddef>

namespace {

// Where the fields lie in the record.
constexpr int registration_at = 0;
constexpr int brand_at = 12;
constexpr int model_at = 27;
constexpr int installer_at = 42;
constexpr int year_at = 72;
constexpr int month_at = 76;
constexpr int day_at = 78;
constexpr int nozzle_at = 124;
constexpr int cylinders_at = 125;
constexpr int present_at = 126;
constexpr int capacity_at = 127;

// All accessors reach the bytes through car_data(), so they share one record.
std::uint8_t* field(int at) {
    return car_data().bytes.data() + at;
}

std::string text_of(int at, int size) {
    const std::uint8_t* begin = field(at);
    // A text that fills its field has no zero, so the search stops at begin + size and the whole
    // field is returned.
    const std::uint8_t* end = std::find(begin, begin + size, std::uint8_t{0});
    return std::string(begin, end);
}

void set_text(int at, int size, std::string_view bytes) {
    std::uint8_t* out = field(at);
    // Longer input is cut to the field: a 14-byte registration keeps its first 12 bytes and no
    // terminator.
    const std::size_t n = std::min(bytes.size(), static_cast<std::size_t>(size));
    std::copy_n(bytes.begin(), n, out);
    // Zero-filling the rest keeps a shorter new text from leaving a tail of the old one.
    std::fill(out + n, out + size, std::uint8_t{0});
}

// The number the ASCII digits spell; a byte that is no digit counts as its distance from '0'
// would, so the result may be anything and is clamped by the caller.
int number_of(int at, int digits) {
    int value = 0;
    for (int i = 0; i < digits; ++i) value = value * 10 + (field(at)[i] - '0');
    return value;
}

void set_number(int at, int digits, int value) {
    // Digits are written from the last one back, so 2024 in 4 digits becomes '2','0','2','4';
    // higher digits of a larger value are dropped.
    for (int i = digits - 1; i >= 0; --i) {
        field(at)[i] = static_cast<std::uint8_t>('0' + value % 10);
        value /= 10;
    }
}

int within(int index, int count) {
    // Every count passed here is at least 4, so the range 0 to count - 1 is never empty.
    return std::clamp(index, 0, count - 1);
}

}  // namespace

CarData& car_data() {
    static CarData record;
    return record;
}

std::string car_registration() {
    return text_of(registration_at, car_registration_size);
}
void set_car_registration(std::string_view bytes) {
    set_text(registration_at, car_registration_size, bytes);
}
std::string car_brand() {
    return text_of(brand_at, car_brand_size);
}
void set_car_brand(std::string_view bytes) {
    set_text(brand_at, car_brand_size, bytes);
}
std::string car_model() {
    return text_of(model_at, car_model_size);
}
void set_car_model(std::string_view bytes) {
    set_text(model_at, car_model_size, bytes);
}
std::string car_installer() {
    return text_of(installer_at, car_installer_size);
}
void set_car_installer(std::string_view bytes) {
    set_text(installer_at, car_installer_size, bytes);
}

int mount_year_index() {
    // Digits "2024" give 2024 - 2005 = 19; a year before 2005 reads as index 0.
    return within(number_of(year_at, 4) - car_list::first_year, car_list::year_count);
}
void set_mount_year_index(int index) {
    set_number(year_at, 4, within(index, car_list::year_count) + car_list::first_year);
}
int mount_month_index() {
    return within(number_of(month_at, 2) - 1, car_list::month_count);
}
void set_mount_month_index(int index) {
    // Index 0 (January) is stored as "01".
    set_number(month_at, 2, within(index, car_list::month_count) + 1);
}
int mount_day_index() {
    return within(number_of(day_at, 2) - 1, car_list::day_count);
}
void set_mount_day_index(int index) {
    set_number(day_at, 2, within(index, car_list::day_count) + 1);
}

int cylinder_layout() {
    return within(field(cylinders_at)[0] >> 4, car_list::cylinder_layout_count);
}
void set_cylinder_layout(int index) {
    std::uint8_t& b = field(cylinders_at)[0];
    // The low nibble, the cylinder count, is kept as it was.
    b = static_cast<std::uint8_t>((b & 0x0F) | within(index, car_list::cylinder_layout_count) << 4);
}
int cylinder_count_index() {
    return within(field(cylinders_at)[0] & 0x0F, car_list::cylinder_count);
}
void set_cylinder_count_index(int index) {
    std::uint8_t& b = field(cylinders_at)[0];
    b = static_cast<std::uint8_t>((b & 0xF0) | within(index, car_list::cylinder_count));
}
int capacity_index() {
    return within(field(capacity_at)[0], car_list::capacity_count);
}
void set_capacity_index(int index) {
    field(capacity_at)[0] = static_cast<std::uint8_t>(within(index, car_list::capacity_count));
}
int nozzle_diameter_index() {
    return within(field(nozzle_at)[0], car_list::nozzle_diameter_count);
}
void set_nozzle_diameter_index(int index) {
    field(nozzle_at)[0] = static_cast<std::uint8_t>(within(index, car_list::nozzle_diameter_count));
}

bool car_data_present() {
    // The flag is inverted: 0 means present, and clearing it writes 1.
    return field(present_at)[0] == 0;
}
void set_car_data_present(bool present) {
    field(present_at)[0] = present ? 0 : 1;
}
