// The Parameters tab and its dialogs on the real serial code against the controller simulator:
// every change by the installer puts exactly its parameter writes on the line at once.
#include <QTimer>
#include <functional>
#include <utility>

#include "link/items.h"
#include "link/line_use.h"
#include "link/parameter_tables.h"
#include "link/pause.h"
#include "link/units.h"
#include "platform/format_float.h"
#include "simulated_fixture.h"

namespace {

using expected::operator+;
using expected::requests_t;
using test_support::requests_text;
namespace pw = param_word;
using image_t = ParameterImage;
using pt = parameters_tab_t;

// Reads word i of the image as the 16 bits that go on the line. The mask makes a word stored wider
// compare equal to what the simulator holds.
int w(const image_t& image, int i) {
    return image.param_words[i] & 0xFFFF;
}

// Word i written with the value it has afterwards.
requests_t param(const image_t& after, int i) {
    // Builds the expected write of word i with its value from the after image, so a case names
    // only which words go out and the tab's own result supplies the value.
    return expected::param(i, w(after, i));
}

// The words among `words` that changed, each written with its new value, in this order.
requests_t if_changed(const image_t& before, const image_t& after,
                      std::initializer_list<int> words) {
    // Results follow the order of `words`, not word numbers. A word whose 16 bits match before and
    // after adds nothing, so an empty result means no write is expected.
    requests_t r;
    for (int i : words)
        if (w(before, i) != w(after, i)) r = r + param(after, i);
    return r;
}

// A new injector type: its bits of words 22 and 54, then the type's defaults where they change.
requests_t injector_type_writes(const image_t& b, const image_t& a) {
    // Both flag words are expected every time, even when unchanged. The five timing defaults are
    // expected only where the new type's value differs from the old, in this fixed order.
    return param(a, pw::flags22) + param(a, pw::flags54) +
           if_changed(b, a,
                      {pw::min_injection_open, pw::full_injection_open, pw::percentage_sustain,
                       pw::injection_delay, pw::max_injection_time});
}

// An entry other than the shown one.
int other_entry(QComboBox* box) {
    // Index 0 goes to 1, and any other index, -1 included, goes to 0. For a two-entry list this
    // picks the entry not shown.
    return box->currentIndex() == 0 ? 1 : 0;
}

// One change by the installer: what sets the scene (its writes are not counted), the change
// itself, and the writes it must cause given the image before and after it.
struct change_t {
    // Printed with every failed expectation of the change so the failing case can be told apart.
    const char* what;
    // Runs before check drains the line, so its own writes are never compared.
    std::function<void(pt&)> prepare;
    // The installer's action whose line traffic is compared.
    std::function<void(pt&)> act;
    // Gets the images just before and after act and returns the exact requests in order. It may
    // also assert on the after image.
    std::function<requests_t(const image_t& before, const image_t& after)> writes;
};

// The prepare step for cases that start from whatever the previous cases left.
void nothing(pt&) {}

// A bit of word i toggled by a two-entry list.
change_t toggle(const char* what, QComboBox* pt::*box, int i, int bit) {
    // Expects one write of word i, with the bit flipped from its value before the change. For
    // example, a word of 0x0100 toggled by bit 0x0004 is expected as 0x0104.
    return {
        what, nothing, [box](pt& t) { choose(t.*box, other_entry(t.*box)); },
        [i, bit](const image_t& b, const image_t&) { return expected::param(i, w(b, i) ^ bit); }};
}

// Selects `from` first so that choosing `entry` is a real change. The list walks 0 to 1, 0 to 2, 1
// to 3, 0 to 4, 4 to 5 and 3 to 0.
change_t heating(int entry, int from) {
    return {"heating entry", [from](pt& t) { choose(t.ComboBoxInjectorsHeating, from); },
            [entry](pt& t) { choose(t.ComboBoxInjectorsHeating, entry); },
            [](const image_t& b, const image_t& a) {
                // On flag, level, then the preset's time and impulse, where they change.
                return if_changed(b, a,
                                  {param_word::flags22, param_word::heating_level,
                                   param_word::heating_time, param_word::heating_impulse});
            }};
}

// `from` is typed during prepare, uncounted, so the field holds a known value before `value` is
// typed as the counted change.
change_t typed(const char* what, TNumEdit* pt::*field, const char* from, const char* value,
               std::function<requests_t(const image_t&, const image_t&)> writes) {
    return {what, [field, from](pt& t) { type_into(t.*field, from); },
            [field, value](pt& t) { type_into(t.*field, value); }, std::move(writes)};
}

// The cases run one after another on one window. Each starts from the image the earlier ones left,
// so a prepare step sets what its change depends on.
std::vector<change_t> duro_changes() {
    std::vector<change_t> c = {
        toggle("gas kind", &pt::ComboBoxGasKind, pw::flags47, word47::cng),
        toggle("rpm signal", &pt::ComboBoxRPMSignal, pw::flags22, word22::rpm_signal_12v),
        toggle("buzzer", &pt::ComboBoxBuzzer, pw::flags47, word47::buzzer_off),
        toggle("reducer sensor", &pt::ComboBoxRedTempSensor, pw::flags47,
               word47::temperature_sensor_k),
        toggle("underpressure", &pt::ComboBoxRedUnderpressure, pw::flags22,
               word22::underpressure_sensor),
        toggle("max rpm switch", &pt::ComboBoxSwitchToPetrolMaxRPMOn, pw::flags22,
               word22::petrol_above_max_rpm),
        {"turbo on", [](pt& t) { choose(t.ComboBoxTurbo, 0); },
         [](pt& t) { choose(t.ComboBoxTurbo, 1); },
         [](const image_t& b, const image_t&) {
             // Turning turbo on sets the bit and writes the correction word as a fixed 150.
             // Turning it off clears the bit and writes 100; neither value comes from the image.
             return expected::param(pw::flags47, w(b, pw::flags47) | word47::turbo) +
                    expected::param(pw::turbo_correction, 150);
         }},
        {"turbo off", [](pt& t) { choose(t.ComboBoxTurbo, 1); },
         [](pt& t) { choose(t.ComboBoxTurbo, 0); },
         [](const image_t& b, const image_t&) {
             // Only the turbo bit is cleared; every other bit of word 47 keeps its value from
             // before.
             return expected::param(pw::flags47, w(b, pw::flags47) & ~word47::turbo) +
                    expected::param(pw::turbo_correction, 100);
         }},
        {"ignition type", nothing,
         [](pt& t) {
             QComboBox* box = t.ComboBoxIgnitionSystemTypeDuro;
             // Steps to the next ignition type, wrapping from the last entry to 0, so the type
             // changes whenever the list has more than one entry.
             choose(box, (box->currentIndex() + 1) % box->count());
         },
         [](const image_t&, const image_t& a) {
             // Every engine speed re-encoded for the new ignition factor.
             requests_t r = param(a, pw::ignition_system_type);
             // Six axis points follow the type word, each taken from the after image and masked to
             // 16 bits. Then come the three speed words.
             for (int i = 0; i < 6; ++i) r = r + expected::axis(i, a.axis_points[i] & 0xFFFF);
             return r + param(a, pw::switch_to_gas_rpm) + param(a, pw::switch_to_petrol_max_rpm) +
                    param(a, pw::mf_min_rpm);
         }},
        {"injector type with defaults", [](pt& t) { choose(t.ComboBoxInjectorTypeDuro, 1); },
         [](pt& t) { choose(t.ComboBoxInjectorTypeDuro, 3); }, injector_type_writes},
        {"own injector type", [](pt& t) { choose(t.ComboBoxInjectorTypeDuro, 3); },
         [](pt& t) { choose(t.ComboBoxInjectorTypeDuro, 1); },
         [](const image_t&, const image_t& a) {
             // Choosing the own type writes only the two flag words and loads no defaults.
             return param(a, pw::flags22) + param(a, pw::flags54);
         }},
        {"lambda probe 1", nothing, [](pt& t) { choose(t.ComboBoxLambdaProbe1, 5); },
         [](const image_t& b, const image_t&) {
             // With no prepare, the probe may already show entry 5; choosing it again must then
             // send nothing.
             return w(b, pw::lambda_probe1_type) == 5 ? requests_t{}
                                                      : expected::param(pw::lambda_probe1_type, 5);
         }},
        {"lambda probe 2", [](pt& t) { choose(t.ComboBoxLambdaProbe2, 0); },
         [](pt& t) { choose(t.ComboBoxLambdaProbe2, 2); },
         [](const image_t&, const image_t&) { return expected::param(pw::lambda_probe2_type, 2); }},
        {"glass type with defaults", [](pt& t) { choose(t.ComboBoxReserveGlassTypeDuro, 3); },
         [](pt& t) { choose(t.ComboBoxReserveGlassTypeDuro, 0); },
         [](const image_t& b, const image_t& a) {
             // The type's bits of words 22 and 54, then the direction and the thresholds.
             const int type_only = (w(b, pw::flags22) & ~word22::reserve_type_low) |
                                   (w(a, pw::flags22) & word22::reserve_type_low);
             // Word 22 is first expected with only the type bits taken from after and all other
             // bits from before. If any other bit also changed, a second write of word 22 with its
             // final value follows.
             requests_t r = expected::param(pw::flags22, type_only) + param(a, pw::flags54);
             if (type_only != w(a, pw::flags22)) r = r + param(a, pw::flags22);
             // A threshold is compared in volts as the word reads back, so one whose volts
             // differ from the type's by a rounding is written again.
             const reserve_glass_defaults_t* row = reserve_glass_defaults(0);
             for (int n = 0; n < 4; ++n) {
                 // A threshold word times 0.0012 gives the volts shown. For example, 834 reads
                 // back as 1.0008 V, not 1.0 V.
                 const float shown = float(w(b, pw::reserve_threshold1 + n) * 0.0012);
                 // The floats are compared exactly, so a difference of even a fraction of a
                 // millivolt expects the threshold to be written.
                 if (row->thresholds[n] != shown) r = r + param(a, pw::reserve_threshold1 + n);
             }
             return r;
         }},
        {"own glass type", [](pt& t) { choose(t.ComboBoxReserveGlassTypeDuro, 0); },
         [](pt& t) { choose(t.ComboBoxReserveGlassTypeDuro, 3); },
         [](const image_t&, const image_t& a) {
             return param(a, pw::flags22) + param(a, pw::flags54);
         }},
        heating(1, 0),
        heating(2, 0),
        heating(3, 1),
        heating(4, 0),
        heating(5, 4),
        heating(0, 3),
        {"min gas temperature -20",
         [](pt& t) { choose(t.ComboBoxSwitchToPetrolGasMinTemperature, 0); },
         [](pt& t) { choose(t.ComboBoxSwitchToPetrolGasMinTemperature, 21); },
         [](const image_t& b, const image_t&) {
             // Sets the bit and writes the temperature as 0xFFEC, the 16-bit two's-complement form
             // of -20, for the entry the case's name calls -20.
             return expected::param(pw::flags47,
                                    w(b, pw::flags47) | word47::petrol_below_min_gas_temperature) +
                    expected::param(pw::min_gas_temperature, 0xFFEC);
         }},
        {"min gas temperature off",
         [](pt& t) { choose(t.ComboBoxSwitchToPetrolGasMinTemperature, 6); },
         [](pt& t) { choose(t.ComboBoxSwitchToPetrolGasMinTemperature, 0); },
         [](const image_t& b, const image_t&) {
             // Entry 0 clears the bit; the temperature word is still written, as 1.
             return expected::param(pw::flags47,
                                    w(b, pw::flags47) & ~word47::petrol_below_min_gas_temperature) +
                    expected::param(pw::min_gas_temperature, 1);
         }},
        typed("switch temperature 40", &pt::NumEditSwitchToGasTemperature, "30", "40",
              [](const image_t&, const image_t&) {
                  // The heating temperature follows one degree below the switch temperature:
                  // typing 40 writes 39.
                  return expected::param(pw::switch_to_gas_temperature, 40) +
                         expected::param(pw::heating_temperature, 39);
              }),
        typed("switch temperature 0", &pt::NumEditSwitchToGasTemperature, "30", "0",
              [](const image_t&, const image_t&) {
                  // At 0 the heating temperature is written as 0, not -1.
                  return expected::param(pw::switch_to_gas_temperature, 0) +
                         expected::param(pw::heating_temperature, 0);
              }),
        typed("switch temperature left unchanged", &pt::NumEditSwitchToGasTemperature, "30", "30",
              [](const image_t&, const image_t&) { return requests_t{}; }),
        typed("switch rpm", &pt::NumEditSwitchToGasRPM, "1000", "1500",
              [](const image_t&, const image_t& a) {
                  // The after image must hold rpm_to_ticks(1500) cut to 16 bits, so the value
                  // written is checked against the conversion, not only against the image.
                  EXPECT_EQ(w(a, pw::switch_to_gas_rpm), rpm_to_ticks(1500) & 0xFFFF);
                  return param(a, pw::switch_to_gas_rpm);
              }),
        typed("switch delay", &pt::NumEditSwitchToGasDelay, "1", "1.504",
              [](const image_t&, const image_t&) {
                  // Typed 1.504 goes out as 1500, not 1504.
                  return expected::param(pw::switch_to_gas_delay, 1500);
              }),
        typed("max rpm", &pt::NumEditSwitchToPetrolMaxRPM, "5000", "6000",
              [](const image_t&, const image_t& a) {
                  EXPECT_EQ(w(a, pw::switch_to_petrol_max_rpm), rpm_to_ticks(6000) & 0xFFFF);
                  return param(a, pw::switch_to_petrol_max_rpm);
              }),
        typed("petrol pressure", &pt::NumEditSwitchToPetrolPressure, "0.8", "1.2",
              [](const image_t&, const image_t&) {
                  // One typed pressure is written to both pressure words, each converted by
                  // bar_to_counts.
                  return expected::param(pw::switch_to_petrol_pressure, bar_to_counts(1.2)) +
                         expected::param(pw::switch_to_petrol_pressure2, bar_to_counts(1.2));
              }),
        typed("petrol delay", &pt::NumEditSwitchToPetrolDelay, "100", "15",
              [](const image_t&, const image_t&) {
                  // Typed 15 goes out as 1, so the written value is not the typed number itself.
                  return expected::param(pw::switch_to_petrol_delay, 1);
              }),
    };
    return c;
}

// check drives one change_t against the connected simulator and compares both the line traffic and
// the simulator's words.
class SimulatedParameters : public SimulatedTabs {
  protected:
    // Runs a change and compares the line with what it must carry; the simulator's working
    // words then equal the image's.
    void check(const change_t& c) {
        // The sent() after prepare drains its traffic, so only act's requests are compared.
        c.prepare(tab());
        sent();
        // The images are taken right around act, so writes sees what the tab computed from the
        // change.
        const image_t before = parameter_image();
        c.act(tab());
        const image_t after = parameter_image();
        const requests_t expected = c.writes(before, after);
        const requests_t got = sent();
        // Compared as text so a failure prints both request lists in full.
        EXPECT_EQ(requests_text(got), requests_text(expected)) << c.what;
        // Every simulator word must then match the after image, so a lost write or a write to the
        // wrong word shows here.
        for (int i = 0; i < ParameterImage::param_word_count; ++i)
            EXPECT_EQ(sim.param(i), w(after, i)) << c.what << " word " << i;
    }
};

TEST_F(SimulatedParameters, EveryChangeWritesExactlyItsParametersAtOnce) {
    // All Duro cases run in sequence on this one connected window.
    connect_window(sim::type_duro, "duro");
    for (const change_t& c : duro_changes()) check(c);
}

TEST_F(SimulatedParameters, APikarControllerShowsItsTwinsAndWritesTheCylinderTime) {
    connect_window(sim::type_pikar, "pikar");
    pt& t = tab();
    // On a Pikar controller, the Duro injector list and lambda probe 1 are hidden, while the Pikar
    // twin and the cylinder time list are shown.
    EXPECT_FALSE(t.ComboBoxInjectorTypeDuro->isVisibleTo(t.Page()));
    EXPECT_TRUE(t.ComboBoxInjectorTypePikar->isVisibleTo(t.Page()));
    EXPECT_TRUE(t.ComboBoxCylinderSwitchTime->isVisibleTo(t.Page()));
    EXPECT_FALSE(t.ComboBoxLambdaProbe1->isVisibleTo(t.Page()));
    // The Pikar lists hold 8 injector types and 3 glass types.
    EXPECT_EQ(t.ComboBoxInjectorTypePikar->count(), 8);
    EXPECT_EQ(t.ComboBoxReserveGlassTypePikar->count(), 3);
    // The cylinder time lives in word 54 alone, so its change writes only that word.
    check({"cylinder time", [](pt& p) { choose(p.ComboBoxCylinderSwitchTime, 0); },
           [](pt& p) { choose(p.ComboBoxCylinderSwitchTime, 4); },
           [](const image_t&, const image_t& a) { return param(a, param_word::flags54); }});
    // Entry 4 reads back as a cylinder time of 4.
    EXPECT_EQ(cylinder_switch_time(), 4);
    // A Pikar glass type loads nothing more.
    check({"pikar glass", [](pt& p) { choose(p.ComboBoxReserveGlassTypePikar, 0); },
           [](pt& p) { choose(p.ComboBoxReserveGlassTypePikar, 2); },
           [](const image_t&, const image_t& a) {
               return param(a, param_word::flags22) + param(a, param_word::flags54);
           }});
    // Pikar injector type 7 expects the same writes as the Duro case: both flag words, then the
    // changed defaults.
    check({"pikar injector", [](pt& p) { choose(p.ComboBoxInjectorTypePikar, 0); },
           [](pt& p) { choose(p.ComboBoxInjectorTypePikar, 7); }, injector_type_writes});
}

TEST_F(SimulatedParameters, TheRefreshWritesClampedValuesBackAndNothingForUnknownEntries) {
    connect_window(sim::type_duro, "duro");
    // 200 rpm lies below the speed field's range; the refresh must clamp it to 300 rpm and write
    // that back.
    sim.set_param(param_word::switch_to_gas_rpm, rpm_to_ticks(200) & 0xFFFF);
    sim.set_param(param_word::ignition_system_type,
                  static_cast<std::uint16_t>(parameter_image().param_words[21]));
    // 9 has no entry in the probe list. The box shows nothing, and the word stays 9 with no write.
    sim.set_param(param_word::lambda_probe1_type, 9);
    // Bits 4 to 7 of word 22 are set to 12, a value for which the Duro injector list shows no
    // entry, as the expectations below check.
    sim.set_param(param_word::flags22,
                  static_cast<std::uint16_t>((w(parameter_image(), 22) & ~0x00F0) | (12 << 4)));
    read_image();
    const requests_t got = sent();
    // The read itself, then the one clamped value: the speed held at 300 rpm.
    requests_t writes;
    // Only requests starting with K, E or D count as writes, so the read requests drop out.
    for (const auto& q : got)
        if (q[0] == 'K' || q[0] == 'E' || q[0] == 'D') writes.push_back(q);
    EXPECT_EQ(requests_text(writes), requests_text(expected::param(param_word::switch_to_gas_rpm,
                                                                   rpm_to_ticks(300) & 0xFFFF)));
    EXPECT_EQ(tab().ComboBoxLambdaProbe1->currentIndex(), -1);
    EXPECT_EQ(tab().ComboBoxInjectorTypeDuro->currentIndex(), -1);
    EXPECT_EQ(sim.param(param_word::lambda_probe1_type), 9);
}

// Values the fields hold to their limits: the temperature (which brings the heating temperature
// with it), both speeds and the delay back to petrol.
void plant_values_out_of_range(sim::controller_sim_t& sim) {
    sim.set_param(param_word::switch_to_gas_temperature, 100);
    sim.set_param(param_word::switch_to_gas_rpm, rpm_to_ticks(200) & 0xFFFF);
    sim.set_param(param_word::switch_to_petrol_delay, 300);
    sim.set_param(param_word::switch_to_petrol_max_rpm, rpm_to_ticks(400) & 0xFFFF);
}

// Keeps the K, E and D requests, in order, as the writes among all requests.
requests_t writes_among(const requests_t& requests) {
    requests_t writes;
    for (const auto& q : requests)
        if (q[0] == 'K' || q[0] == 'E' || q[0] == 'D') writes.push_back(q);
    return writes;
}

// Records every pause length the link takes between SetUp and TearDown, so held write-back can be
// compared with the immediate refresh.
class HeldCorrections : public SimulatedParameters {
  protected:
    void SetUp() override {
        SimulatedParameters::SetUp();
        // Only the duration is kept; the flag is ignored.
        set_pause_listener([this](unsigned ms, bool) { pauses.push_back(ms); });
    }
    void TearDown() override {
        // Unset before the base TearDown, so no later pause reaches this fixture's vector.
        set_pause_listener({});
        SimulatedParameters::TearDown();
    }

    // Runs the event loop until the held corrections are out, calling `each_turn` on every turn
    // with the number still held.
    void run_write_back(const std::function<void(std::size_t held)>& each_turn) {
        QEventLoop loop;
        QTimer turn;
        turn.setInterval(0);
        // A zero-interval timer fires once per turn of the event loop. Each fire reports the held
        // count and quits once write-back has stopped.
        QObject::connect(&turn, &QTimer::timeout, [&] {
            each_turn(held_item_writes());
            if (!form->WriteBackRunning()) loop.quit();
        });
        turn.start();
        // A 30 second cap ends the loop if write-back never finishes; the assert after it then
        // fails.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_FALSE(form->WriteBackRunning());
    }

    // Pause lengths in milliseconds, in the order the listener received them.
    std::vector<unsigned> pauses;
};

TEST_F(HeldCorrections, GoOutAsBeforeOneItemPerTurnOfTheEventLoopWithTheTickOffTheLine) {
    connect_window(sim::type_duro, "duro");
    plant_values_out_of_range(sim);
    // The planted words are saved so the second run starts from the same values after the first
    // run corrects them.
    std::array<std::uint16_t, ParameterImage::param_word_count> planted{};
    for (int i = 0; i < ParameterImage::param_word_count; ++i) planted[i] = sim.param(i);
    // As the refresh writes them at once.
    ASSERT_EQ(read_controller_parameters({}).status, image_read_status_t::complete);
    sent();
    pauses.clear();
    form->RaiseChanges(ChangeImageRead);
    form->RefreshPanels();
    const requests_t at_once = writes_among(sent());
    const std::vector<unsigned> pauses_at_once = std::exchange(pauses, {});
    // The count of items takes three write requests per item. The planted values must give at
    // least five items.
    const std::size_t items = at_once.size() / 3;
    ASSERT_GE(items, 5u);

    // After the program's own read, from the same values.
    for (int i = 0; i < ParameterImage::param_word_count; ++i) sim.set_param(i, planted[i]);
    // With the real main loop IO, the program's own read holds the corrections instead of sending
    // them, as the two checks below require.
    form->LoopIo() = main_loop_io_t::real();
    form->ReadControllerParameters();
    pauses.clear();
    EXPECT_EQ(held_item_writes(), items);
    EXPECT_TRUE(writes_among(sent()).empty());
    // A tick on every turn would poll between the writes, were it let onto the line.
    form->TimerVisualization->start(0);
    std::vector<std::size_t> held_by_turn;
    run_write_back([&](std::size_t held) { held_by_turn.push_back(held); });
    form->TimerVisualization->stop();
    const requests_t got = sent();

    // The held writes must match the immediate ones request for request, in the same order.
    EXPECT_EQ(requests_text(writes_among(got)), requests_text(at_once));
    // The same pauses; what the refresh sends besides the writes still goes before them.
    ASSERT_LE(pauses.size(), pauses_at_once.size());
    // The pauses are compared from the end, since the refresh's other sends paused before its
    // writes.
    EXPECT_TRUE(std::equal(pauses.rbegin(), pauses.rend(), pauses_at_once.rbegin()));
    EXPECT_EQ(pauses.size(), 3 * items);
    // One item per turn: the loop saw every count from all held down to none.
    ASSERT_FALSE(held_by_turn.empty());
    // The unsigned difference means a count that rose would wrap to a huge value and fail as well,
    // so each step down is 0 or 1.
    for (std::size_t k = 1; k < held_by_turn.size(); ++k)
        EXPECT_LE(held_by_turn[k - 1] - held_by_turn[k], 1u) << "turn " << k;
    EXPECT_EQ(held_by_turn.back(), 0u);
    // No live poll came between the first write and the last.
    std::size_t first = got.size(), last = 0;
    for (std::size_t k = 0; k < got.size(); ++k) {
        if (got[k][0] != 'K' && got[k][0] != 'E' && got[k][0] != 'D') continue;
        first = std::min(first, k);
        last = k;
    }
    for (std::size_t k = first; k <= last && k < got.size(); ++k)
        EXPECT_NE(got[k][0], 'V') << "request " << k;
    EXPECT_TRUE(line_free_for_turn());  // the line is free for the main loop again
}

TEST_F(HeldCorrections, AnInstallersChangeMeanwhileIsNotOverwrittenAndAResetDropsTheRest) {
    connect_window(sim::type_duro, "duro");
    plant_values_out_of_range(sim);
    form->ReadControllerParameters();
    sent();
    // The installer types a speed of his own before its correction went out.
    type_into(tab().NumEditSwitchToGasRPM, "1500");
    run_write_back([](std::size_t) {});
    sent();
    // The typed speed survives: its held correction did not overwrite it.
    EXPECT_EQ(sim.param(param_word::switch_to_gas_rpm), rpm_to_ticks(1500) & 0xFFFF);
    EXPECT_EQ(switch_to_gas_rpm(), 1500);
    // The delay's correction still went out: the planted 300 became 200.
    EXPECT_EQ(sim.param(param_word::switch_to_petrol_delay), 200);

    // A reset before the corrections went out: the controller they were meant for is gone.
    plant_values_out_of_range(sim);
    form->ReadControllerParameters();
    // Corrections are held again before the reset, so the reset has something to drop.
    ASSERT_GT(held_item_writes(), 0u);
    sent();
    form->ResetPanels();
    // ResetPanels drops every held item at once.
    EXPECT_EQ(held_item_writes(), 0u);
    run_write_back([](std::size_t) {});
    EXPECT_TRUE(writes_among(sent()).empty());
    EXPECT_TRUE(line_free_for_turn());  // the line is free for the main loop again
}

TEST_F(SimulatedParameters, TheHeatingDialogWritesOnlyWhatWasEditedOnEnter) {
    connect_window(sim::type_duro, "duro");
    // Entry 5 makes the heating "..." button visible, as asserted below.
    choose(tab().ComboBoxInjectorsHeating, 5);
    sent();
    TInjectorsHeatingForm& d = heating_dialog();
    ASSERT_TRUE(tab().ButtonInjectorsHeating->isVisibleTo(tab().Page()));

    // The edits are queued before the click because the click opens the dialog, and they must run
    // while it shows.
    when_shown(&d, [&] {
        type_into(d.NumEditInjectorsHeatingTime, "300");
        d.ButtonEnter->click();
    });
    tab().ButtonInjectorsHeating->click();
    // Only heating time 300 goes out; the unedited impulse is not written.
    EXPECT_EQ(requests_text(sent()), requests_text(expected::param(param_word::heating_time, 300)));

    // Enter without an edit writes nothing; Cancel never writes.
    when_shown(&d, [&] { d.ButtonEnter->click(); });
    tab().ButtonInjectorsHeating->click();
    EXPECT_TRUE(sent().empty());
    when_shown(&d, [&] {
        type_into(d.NumEditInjectorsHeatingImpulse, "4.5");
        d.ButtonCancel->click();
    });
    tab().ButtonInjectorsHeating->click();
    EXPECT_TRUE(sent().empty());
    // After Cancel, the impulse field shows the stored value again with one decimal, not the typed
    // 4.5.
    EXPECT_EQ(d.NumEditInjectorsHeatingImpulse->text(),
              format_float("#0.0", injectors_heating_impulse()));
}

TEST_F(SimulatedParameters, TheInjectorAndGlassDialogsWriteTheirEditsOnEnter) {
    connect_window(sim::type_duro, "duro");
    // These are the own types used by the list of changes, so both dialogs edit the installer's
    // own values.
    choose(tab().ComboBoxInjectorTypeDuro, 1);
    choose(tab().ComboBoxReserveGlassTypeDuro, 3);
    sent();

    TInjectorTypeConfigForm& inj = injector_dialog();
    when_shown(&inj, [&] {
        type_into(inj.NumEditPercentageSustain, "45");
        inj.ButtonEnter->click();
    });
    tab().ButtonInjectorTypeConfig->click();
    // A sustain of 45 percent goes out as 45 * 15 = 675.
    EXPECT_EQ(requests_text(sent()),
              requests_text(expected::param(param_word::percentage_sustain, 45 * 15)));

    TReserveGlassSettingsForm& glass = glass_dialog();
    when_shown(&glass, [&] {
        type_into(glass.NumEditReserveTreshold, "0.5");
        choose(glass.ComboBoxGlassType, glass.ComboBoxGlassType->currentIndex() == 0 ? 1 : 0);
        glass.ButtonEnter->click();
    });
    // Word 22 is read before the dialog runs, so the expected value is that word with the
    // direction bit flipped.
    const int flags22 = w(parameter_image(), param_word::flags22);
    tab().ButtonReserveGlassSettings->click();
    // Threshold 0.5 V goes out as 416, that is 0.5 / 0.0012 = 416.67 with the fraction dropped.
    // Word 22 is written first, then the threshold.
    EXPECT_EQ(requests_text(sent()),
              requests_text(expected::param(param_word::flags22, flags22 ^ word22::reserve_rising) +
                            expected::param(param_word::reserve_threshold1, 416)));
}

}  // namespace
