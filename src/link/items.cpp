#include "link/items.h"

#include <cstdint>

#include "link/car_data.h"
#include "link/controller_link.h"
#include "link/frames.h"
#include "link/parameter_image.h"
#include "link/pause.h"
#include "link/units.h"

namespace {

bool in_range(int index, int count) {
    return index >= 0 && index < count;
}

std::uint8_t byte_of(int value) {
    return static_cast<std::uint8_t>(value);
}

std::uint16_t word_of(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint16_t>(high << 8 | low);
}

// Checks the item reply to the request just sent and hands its data bytes to store, which may
// still refuse them; nothing is stored from a failed reply.
template <class Store>
bool read_item(std::uint8_t code, Store store) {
    const std::optional<item_reply_t> item = read_item_reply(code);
    return item && store(*item);
}

}  // namespace

void write_param(int i) {
    if (!in_range(i, ParameterImage::param_word_count)) return;
    const std::uint16_t value = low16(parameter_image().param_words[i]);
    link_sleep(10);
    send_param_prepare(byte_of(i));
    link_sleep(30);
    send_param_set(byte_of(i), value);
    link_sleep(20);
    send_param_store(byte_of(i), value);
}

void write_extra_word(int i) {
    if (!in_range(i, ParameterImage::extra_word_count)) return;
    const std::uint16_t value = parameter_image().extra_words[i];
    const auto slot = byte_of(extra_word_table_slot(i));
    send_extra_write(byte_of(i), value);
    plain_sleep(10);
    send_table_prepare(slot);
    plain_sleep(30);
    send_table_store(slot, value);
    plain_sleep(10);
}

void write_map2d_entry(int e) {
    if (!in_range(e, ParameterImage::map2d_entry_count)) return;
    const std::uint8_t value = parameter_image().map2d[e];
    send_map2d_set(byte_of(e), value);
    link_sleep(10);
    send_table_prepare(byte_of(e));
    link_sleep(30);
    send_table_store(byte_of(e), value);
    link_sleep(10);
}

void write_map3d_cell(int c, int r) {
    if (!in_range(c, ParameterImage::map3d_columns) || !in_range(r, ParameterImage::map3d_rows)) {
        return;
    }
    const auto slot = byte_of(map3d_word_slot(c, r));
    const int even_row = r - r % 2;
    const std::uint16_t pair = word_of(parameter_image().map3d_cell(even_row, c),
                                       parameter_image().map3d_cell(even_row + 1, c));
    send_map_set(byte_of(r), byte_of(c), parameter_image().map3d_cell(r, c));
    link_sleep(10);
    send_word_prepare(slot);
    link_sleep(20);
    send_word_store(slot, pair);
    link_sleep(20);
}

void write_axis_point(int i) {
    if (!in_range(i, ParameterImage::axis_point_count)) return;
    const std::uint16_t value = low16(parameter_image().axis_points[i]);
    send_axis_set(byte_of(i), value);
    link_sleep(10);
    send_word_prepare(byte_of(i));
    link_sleep(20);
    send_word_store(byte_of(i), value);
    link_sleep(30);
}

void write_map_gas_value(int e) {
    if (!in_range(e, ParameterImage::map_gas_value_count)) return;
    const std::uint8_t value = parameter_image().map_gas_values[e];
    const auto slot = byte_of(map_gas_value_table_slot(e));
    send_map_gas_value_set(byte_of(e), value);
    link_sleep(10);
    send_table_prepare(slot);
    link_sleep(30);
    send_table_store(slot, value);
    link_sleep(10);
}

void write_map_gas_point(int e) {
    if (!in_range(e, ParameterImage::map_gas_point_count)) return;
    const std::uint8_t value = parameter_image().map_gas_points[e];
    const auto slot = byte_of(map_gas_point_table_slot(e));
    send_map_gas_point_set(byte_of(e), value);
    link_sleep(10);
    send_table_prepare(slot);
    link_sleep(30);
    send_table_store(slot, value);
    link_sleep(10);
}

void write_car_word(int i) {
    if (!in_range(i, CarData::word_count)) return;
    const std::uint8_t low = car_data().bytes[2 * i];
    const std::uint8_t high = car_data().bytes[2 * i + 1];
    send_car_prepare(byte_of(i));
    link_sleep(30);
    if (i <= last_low_first_car_word) {
        send_car_store(byte_of(i), low, high);
    } else {
        send_car_store(byte_of(i), high, low);
    }
    link_sleep(30);
}

void write_car_data() {
    for (int i = 0; i < CarData::word_count; ++i) write_car_word(i);
}

bool read_param(int i) {
    if (!in_range(i, ParameterImage::param_word_count)) return false;
    if (i == 0) controller_link().image_valid = false;
    send_param_read(byte_of(i));
    return read_item('d', [i](item_reply_t item) {
        const std::uint16_t value = item.word();
        parameter_image().param_words[i] = value;
        // A blank word 0 counts as set up as well.
        if (i == 0 && (value == ParameterImage::image_marker || value == 0)) {
            controller_link().image_valid = true;
        }
        return true;
    });
}

bool read_extra_word(int i) {
    if (!in_range(i, ParameterImage::extra_word_count)) return false;
    send_extra_read(byte_of(i));
    return read_item('d', [i](item_reply_t item) {
        parameter_image().extra_words[i] = item.word();
        return true;
    });
}

bool read_map2d_entry(int e) {
    if (!in_range(e, ParameterImage::map2d_entry_count)) return false;
    send_map2d_read(byte_of(e));
    return read_item('d', [e](item_reply_t item) {
        parameter_image().map2d[e] = item.b3;
        return true;
    });
}

bool read_map3d_cell(int k) {
    if (!in_range(k, ParameterImage::map3d_cell_count)) return false;
    send_map_read(byte_of(k / ParameterImage::map3d_columns),
                  byte_of(k % ParameterImage::map3d_columns));
    return read_item('d', [k](item_reply_t item) {
        parameter_image().map3d[k] = item.b3;
        return true;
    });
}

bool read_axis_point(int i) {
    if (!in_range(i, ParameterImage::axis_point_count)) return false;
    send_axis_read(byte_of(i));
    return read_item('d', [i](item_reply_t item) {
        parameter_image().axis_points[i] = item.word();
        return true;
    });
}

bool read_map_gas_value(int e) {
    if (!in_range(e, ParameterImage::map_gas_value_count)) return false;
    send_map_gas_value_read(byte_of(e));
    return read_item('d', [e](item_reply_t item) {
        parameter_image().map_gas_values[e] = item.b3;
        return true;
    });
}

bool read_map_gas_point(int e) {
    if (!in_range(e, ParameterImage::map_gas_point_count)) return false;
    send_map_gas_point_read(byte_of(e));
    return read_item('d', [e](item_reply_t item) {
        parameter_image().map_gas_points[e] = item.b3;
        return true;
    });
}

bool read_car_word(int i) {
    if (!in_range(i, CarData::word_count)) return false;
    send_car_read(byte_of(i));
    return read_item('e', [i](item_reply_t item) {
        if (item.b1 != i) return false;
        car_data().set_word(i,
                            i <= last_low_first_car_word ? word_of(item.b3, item.b2) : item.word());
        return true;
    });
}
