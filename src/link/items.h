// Moving one item of the parameter image (or of the car-data record) to and from the controller.
// A write is a fixed sequence of unanswered requests with fixed pauses between them; a read sends
// one request and stores the value of its checked reply. An index outside the item's range sends
// nothing (and a read of it fails).
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// Parameter word i (0-63): prepare, set, store.
void write_param(int i);
// Extra word i (0-15), also into its persistent table slot.
void write_extra_word(int i);
// 2D map entry e (0-11), also into its persistent table slot.
void write_map2d_entry(int e);
// 3D map cell (column c 0-6, row r 0-11), also into the word slot it shares with its row pair.
void write_map3d_cell(int c, int r);
// Axis point i (0-16), also into its persistent word slot.
void write_axis_point(int i);
// Gas-temperature correction e (0-5) and point e (0-4), also into their table slots.
void write_map_gas_value(int e);
void write_map_gas_point(int e);
// Car-data word i (0-63), and the whole record word by word.
void write_car_word(int i);
void write_car_data();

// Holding writes back. While held, each item write keeps its requests and pauses, with the values
// the image holds at that moment, in order instead of putting them on the line, so that a long
// series of writes can go out one item at a time with the window's events in between. Resetting
// the controller model drops what is held: the controller it was meant for is gone.
void hold_item_writes();
// Later writes go on the line at once again; what was held stays for send_held_item_write.
void stop_holding_item_writes();
std::size_t held_item_writes();
// Once the holding has stopped: sends the oldest held write, exactly as it would have gone then,
// unless its item has changed in the image since the holding stopped (that change was written,
// or read from the controller, on its own and is newer than the held values).
void send_held_item_write();
void drop_held_item_writes();

// Keeping the whole-image read the line's only user. While an image_read_guard_t lives, an item
// write asked for by anything but the read itself (a view refreshed by an event the read let
// through between two items) sends nothing, and its item is noted, each once: its value came from
// an image partly read and partly left from before. Once the whole image is in, the read fetches
// the noted items again, so the image holds what the controller holds; the corrections the whole
// image calls for are written after the read.
class image_read_guard_t {
  public:
    image_read_guard_t();
    // Drops the notes left: a read that did not complete fetches nothing again.
    ~image_read_guard_t();
    image_read_guard_t(const image_read_guard_t&) = delete;
    image_read_guard_t& operator=(const image_read_guard_t&) = delete;
    // Runs the read's own writes (the factory template into a blank controller): they go out.
    void own_writes(const std::function<void()>& writes);
    // The reads of the items noted since the last call, in the order noted.
    std::vector<std::function<bool()>> take_noted_reads();
};

bool read_param(int i);
bool read_extra_word(int i);
bool read_map2d_entry(int e);
// Cell k (0-83) of the 3D map: row k / 7, column k % 7.
bool read_map3d_cell(int k);
bool read_axis_point(int i);
bool read_map_gas_value(int e);
bool read_map_gas_point(int e);
// Fails, storing nothing, also when the reply names another word.
bool read_car_word(int i);

// The table and word slots the persistent copies live in.
constexpr int extra_word_table_slot(int i) {
    return i + 27;
}
constexpr int map_gas_value_table_slot(int e) {
    return e + 21;
}
constexpr int map_gas_point_table_slot(int e) {
    return e + 16;
}
// Two 3D cells per slot: the even row in the high byte, the odd row below it in the low byte.
constexpr int map3d_word_slot(int c, int r) {
    return c * 6 + r / 2 + 18;
}
// Car words up to this one travel low byte first, the rest high byte first.
constexpr int last_low_first_car_word = 60;
