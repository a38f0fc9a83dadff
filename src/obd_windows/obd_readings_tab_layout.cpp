// The OBD readings page's rows: a list of readings in lines 19 high at a pitch of 23 pixels, each
// a caption, a check box and one or two value fields, and two framed blocks (fuel trims, oxygen
// sensors). The fuel systems' lines are higher, room for a long status text on two lines. Every
// row is keyed by the tab area of the design, 540 x 520.
#include <QString>
#include <string>

#include "layout/layout_table.h"
#include "obd_windows/obd_readings_tab.h"

namespace {

constexpr int line_height = 19;
constexpr int fuel_system_height = 26;
constexpr int caption_font = 13;
constexpr int value_font = 17;
constexpr int title_font = 16;

// Columns (left, width, font) across the page.
struct column_t {
    int left, width, font;
};
constexpr column_t caption_column{0, 177, caption_font};
constexpr column_t box_column{176, 17, caption_font};
constexpr column_t wide_value{192, 345, value_font};
constexpr column_t narrow_value{192, 61, value_font};
// Bank 2 of the fuel trims, and the four sensor columns of the oxygen block.
constexpr column_t second_box{266, 17, value_font};
constexpr column_t second_value{282, 65, value_font};
constexpr column_t sensor_boxes[4] = {box_column, second_box, {356, 17, 0}, {446, 17, 0}};
constexpr column_t sensor_values[4] = {
    narrow_value, second_value, {372, 61, value_font}, {462, 61, value_font}};

void place(layout_table_t& t, const std::string& name, column_t c, int top, int height, int font) {
    t.row(name)
        .h(tab_page_width, {c.left, c.width, c.font})
        .v(tab_page_height, {top, height, font});
}
void caption(layout_table_t& t, const std::string& name, column_t c, int top, int font) {
    place(t, name, c, top, line_height, font);
}

// A line of one reading: its caption, box and value field, all at the line's top.
void reading_line(layout_table_t& t, const char* what, int top, column_t value) {
    const std::string w(what);
    caption(t, "LabelOBDRead" + w, caption_column, top, caption_font);
    caption(t, "CheckBoxOBDRead" + w, box_column, top, caption_font);
    caption(t, "EditOBDRead" + w, value, top, value_font);
}

}  // namespace

void layout_obd_readings_tab(layout_table_t& t) {
    t.parent("TabOBDReadings");
    caption(t, "LabelOBDReadVIN", caption_column, 2, caption_font);
    caption(t, "EditOBDReadVIN", wide_value, 2, value_font);
    // The two fuel systems share one box, between their lines.
    for (auto [system, top] : {std::pair{"1", 22}, std::pair{"2", 49}}) {
        const std::string s = system;
        place(t, "LabelOBDReadFuelSystemStatus" + s, caption_column, top, fuel_system_height,
              caption_font);
        place(t, "EditOBDReadFuelSystemStatus" + s, wide_value, top, fuel_system_height,
              value_font);
    }
    place(t, "CheckBoxOBDReadFuelSystemStatus", box_column, 40, 17, caption_font);
    reading_line(t, "CalcLoadValue", 76, narrow_value);
    reading_line(t, "CoolantTemp", 99, narrow_value);

    place(t, "FrameOBDReadFuelTrim", {4, 357, 0}, 120, 70, 0);
    caption(t, "LabelOBDReadFuelTrim", {8, 168, title_font}, 124, title_font);
    caption(t, "LabelOBDReadFuelTrimBank1", {192, 61, caption_font}, 124, caption_font);
    caption(t, "LabelOBDReadFuelTrimBank2", {282, 65, caption_font}, 124, caption_font);
    for (auto [term, top] : {std::pair{"ShortTerm", 145}, std::pair{"LongTerm", 168}}) {
        const std::string w = term;
        caption(t, "LabelOBDReadFuelTrim" + w, {8, 169, caption_font}, top, caption_font);
        caption(t, "CheckBoxOBDReadFuelTrim" + w + "B1", box_column, top, caption_font);
        caption(t, "EditOBDReadFuelTrim" + w + "B1", narrow_value, top, value_font);
        caption(t, "CheckBoxOBDReadFuelTrim" + w + "B2", second_box, top, caption_font);
        caption(t, "EditOBDReadFuelTrim" + w + "B2", second_value, top, value_font);
    }

    reading_line(t, "FuelPressure", 191, narrow_value);
    reading_line(t, "IntakeManifoldPressure", 214, narrow_value);
    reading_line(t, "EngineRevolutions", 237, narrow_value);
    reading_line(t, "VehicleSpeed", 260, narrow_value);
    reading_line(t, "TimingAdvance", 283, narrow_value);
    reading_line(t, "IntakeAirTemp", 306, narrow_value);
    reading_line(t, "MAFAirFlowRate", 329, narrow_value);
    reading_line(t, "ThrottlePosition", 352, narrow_value);
    reading_line(t, "CommSecAirStatus", 375, wide_value);
    place(t, "LabelOBDReadingsInfo", {272, 249, 28}, 218, 129, 28);

    place(t, "FrameOBDReadOxygenSensor", {4, 533, 0}, 396, 120, 0);
    caption(t, "LabelOBDReadOxygenSensor", {8, 168, title_font}, 401, title_font);
    for (int s = 0; s < 4; ++s)
        caption(t, "LabelOBDReadOxygenSensor" + std::to_string(s + 1),
                {sensor_values[s].left, sensor_values[s].width, caption_font}, 401, caption_font);
    // Each bank: its caption on the left, the voltage and the trim sub-rows beside it, the
    // sensors' boxes between the two.
    struct bank_t {
        int volt_top, caption_top, box_top, perc_top, perc_caption_top;
    };
    const bank_t banks[2] = {{421, 426, 433, 444, 444}, {467, 472, 478, 490, 491}};
    for (int b = 0; b < 2; ++b) {
        const bank_t& k = banks[b];
        const std::string bank = "Bank" + std::to_string(b + 1);
        // Appended rather than joined with +: GCC 12 at -O3 mistakes the joined form for an
        // overlapping copy.
        std::string sensor = "B";
        sensor += std::to_string(b + 1);
        sensor += 'S';
        caption(t, "LabelOBDReadOxygenSensor" + bank + "Volt", {60, 116, caption_font}, k.volt_top,
                caption_font);
        for (int s = 0; s < 4; ++s)
            caption(t, "EditOBDReadOxygenSensor" + sensor + std::to_string(s + 1) + "Volt",
                    sensor_values[s], k.volt_top, value_font);
        caption(t, "LabelOBDReadOxygenSensor" + bank, {8, 52, title_font}, k.caption_top,
                title_font);
        for (int s = 0; s < 4; ++s)
            place(t, "CheckBoxOBDReadOxygenSensor" + sensor + std::to_string(s + 1),
                  sensor_boxes[s], k.box_top, 17, sensor_boxes[s].font);
        caption(t, "LabelOBDReadOxygenSensor" + bank + "Perc", {60, 116, caption_font},
                k.perc_caption_top, caption_font);
        for (int s = 0; s < 4; ++s)
            caption(t, "EditOBDReadOxygenSensor" + sensor + std::to_string(s + 1) + "Perc",
                    sensor_values[s], k.perc_top, value_font);
    }
}
