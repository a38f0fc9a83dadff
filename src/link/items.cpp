#include "link/items.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "link/car_data.h"
#include "link/com_port.h"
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

// ---- writes held back ----

// The values an item's write sends, in the order it sends them.
using item_values_t = std::vector<std::uint16_t>;

struct held_write_t {
    // The values the image holds for the item now.
    std::function<item_values_t()> now;
    std::function<void(const item_values_t&)> send;
    // The values taken when the write was asked for, and those the image held when the holding
    // stopped.
    item_values_t values;
    std::optional<item_values_t> settled;
};

struct write_hold_t {
    bool holding = false;
    std::deque<held_write_t> queue;
};

write_hold_t& write_hold() {
    static write_hold_t h;
    return h;
}

// With no line there (the port closed) a write has nobody to pace its requests for: it sends
// nothing and takes no pause, and the image alone holds the change.
void send_if_line_there(const std::function<void(const item_values_t&)>& send,
                        const item_values_t& values) {
    if (com_port().is_open()) send(values);
}

// ---- writes kept off the line while the whole image is read ----

// An item, named by the read that fetches it from the controller.
struct item_ref_t {
    bool (*read)(int);
    int index;
    bool operator==(const item_ref_t&) const = default;
};

struct image_read_state_t {
    int reads = 0;
    int own_writes = 0;
    // Items a write was asked for meanwhile, each once, in the order asked.
    std::vector<item_ref_t> noted;
};

image_read_state_t& image_read_state() {
    static image_read_state_t s;
    return s;
}

// A write asked for while the image is read, by anything but the read itself, was computed from
// an image partly read and partly left from before: it stays off the line, and its item is read
// again once the whole image is in.
bool kept_off_by_image_read(item_ref_t item) {
    image_read_state_t& s = image_read_state();
    if (s.reads == 0 || s.own_writes > 0) return false;
    if (std::find(s.noted.begin(), s.noted.end(), item) == s.noted.end()) s.noted.push_back(item);
    return true;
}

// Sends an item's write now, or keeps it, with the values of this moment, while writes are held.
void put_item(std::function<item_values_t()> now, std::function<void(const item_values_t&)> send,
              item_ref_t item) {
    if (kept_off_by_image_read(item)) return;
    item_values_t values = now();
    if (!write_hold().holding) {
        send_if_line_there(send, values);
        return;
    }
    write_hold().queue.push_back({std::move(now), std::move(send), std::move(values), {}});
}

}  // namespace

image_read_guard_t::image_read_guard_t() {
    ++image_read_state().reads;
}

image_read_guard_t::~image_read_guard_t() {
    image_read_state_t& s = image_read_state();
    if (--s.reads == 0) s.noted.clear();
}

std::vector<std::function<bool()>> image_read_guard_t::take_noted_reads() {
    std::vector<std::function<bool()>> reads;
    for (item_ref_t item : std::exchange(image_read_state().noted, {}))
        reads.emplace_back([item] { return item.read(item.index); });
    return reads;
}

void image_read_guard_t::own_writes(const std::function<void()>& writes) {
    int& own = image_read_state().own_writes;
    ++own;
    writes();
    --own;
}

void hold_item_writes() {
    write_hold().holding = true;
}

void stop_holding_item_writes() {
    write_hold_t& h = write_hold();
    if (!h.holding) return;
    h.holding = false;
    for (held_write_t& w : h.queue)
        if (!w.settled) w.settled = w.now();
}

std::size_t held_item_writes() {
    return write_hold().queue.size();
}

void send_held_item_write() {
    write_hold_t& h = write_hold();
    if (h.holding || h.queue.empty()) return;
    held_write_t w = std::move(h.queue.front());
    h.queue.pop_front();
    // An item changed since then was written, or read from the controller, on its own: the held
    // value is older than what the controller has.
    if (w.now() == w.settled) send_if_line_there(w.send, w.values);
}

void drop_held_item_writes() {
    write_hold().holding = false;
    write_hold().queue.clear();
}

void write_param(int i) {
    if (!in_range(i, ParameterImage::param_word_count)) return;
    put_item([i] { return item_values_t{low16(parameter_image().param_words[i])}; },
             [i](const item_values_t& v) {
                 link_sleep(10);
                 send_param_prepare(byte_of(i));
                 link_sleep(30);
                 send_param_set(byte_of(i), v[0]);
                 link_sleep(20);
                 send_param_store(byte_of(i), v[0]);
             },
             {read_param, i});
}

void write_extra_word(int i) {
    if (!in_range(i, ParameterImage::extra_word_count)) return;
    put_item([i] { return item_values_t{parameter_image().extra_words[i]}; },
             [i](const item_values_t& v) {
                 const auto slot = byte_of(extra_word_table_slot(i));
                 send_extra_write(byte_of(i), v[0]);
                 plain_sleep(10);
                 send_table_prepare(slot);
                 plain_sleep(30);
                 send_table_store(slot, v[0]);
                 plain_sleep(10);
             },
             {read_extra_word, i});
}

namespace {

// A byte of a table (the 2D map, a gas-temperature correction or point): the value, then its
// table slot.
template <std::size_t N>
void write_table_byte(int e, std::array<std::uint8_t, N> ParameterImage::*stored, int slot,
                      void (*send_set)(std::uint8_t, std::uint8_t), bool (*read)(int)) {
    put_item([e, stored] { return item_values_t{(parameter_image().*stored)[std::size_t(e)]}; },
             [e, slot, send_set](const item_values_t& v) {
                 const auto value = byte_of(v[0]);
                 send_set(byte_of(e), value);
                 link_sleep(10);
                 send_table_prepare(byte_of(slot));
                 link_sleep(30);
                 send_table_store(byte_of(slot), value);
                 link_sleep(10);
             },
             {read, e});
}

}  // namespace

void write_map2d_entry(int e) {
    if (!in_range(e, ParameterImage::map2d_entry_count)) return;
    write_table_byte(e, &ParameterImage::map2d, e, send_map2d_set, read_map2d_entry);
}

void write_map3d_cell(int c, int r) {
    if (!in_range(c, ParameterImage::map3d_columns) || !in_range(r, ParameterImage::map3d_rows)) {
        return;
    }
    put_item(
        [c, r] {
            const int even_row = r - r % 2;
            const ParameterImage& image = parameter_image();
            return item_values_t{
                image.map3d_cell(r, c),
                word_of(image.map3d_cell(even_row, c), image.map3d_cell(even_row + 1, c))};
        },
        [c, r](const item_values_t& v) {
            const auto slot = byte_of(map3d_word_slot(c, r));
            send_map_set(byte_of(r), byte_of(c), byte_of(v[0]));
            link_sleep(10);
            send_word_prepare(slot);
            link_sleep(20);
            send_word_store(slot, v[1]);
            link_sleep(20);
        },
        {read_map3d_cell, r * ParameterImage::map3d_columns + c});
}

void write_axis_point(int i) {
    if (!in_range(i, ParameterImage::axis_point_count)) return;
    put_item([i] { return item_values_t{low16(parameter_image().axis_points[i])}; },
             [i](const item_values_t& v) {
                 send_axis_set(byte_of(i), v[0]);
                 link_sleep(10);
                 send_word_prepare(byte_of(i));
                 link_sleep(20);
                 send_word_store(byte_of(i), v[0]);
                 link_sleep(30);
             },
             {read_axis_point, i});
}

void write_map_gas_value(int e) {
    if (!in_range(e, ParameterImage::map_gas_value_count)) return;
    write_table_byte(e, &ParameterImage::map_gas_values, map_gas_value_table_slot(e),
                     send_map_gas_value_set, read_map_gas_value);
}

void write_map_gas_point(int e) {
    if (!in_range(e, ParameterImage::map_gas_point_count)) return;
    write_table_byte(e, &ParameterImage::map_gas_points, map_gas_point_table_slot(e),
                     send_map_gas_point_set, read_map_gas_point);
}

void write_car_word(int i) {
    if (!in_range(i, CarData::word_count)) return;
    put_item(
        [i] {
            return item_values_t{car_data().bytes[2 * i], car_data().bytes[2 * i + 1]};
        },
        [i](const item_values_t& v) {
            const auto low = byte_of(v[0]);
            const auto high = byte_of(v[1]);
            send_car_prepare(byte_of(i));
            link_sleep(30);
            if (i <= last_low_first_car_word) {
                send_car_store(byte_of(i), low, high);
            } else {
                send_car_store(byte_of(i), high, low);
            }
            link_sleep(30);
        },
        {read_car_word, i});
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
