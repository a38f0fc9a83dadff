/*
 * The constructor looks up by object name, once, two pairs of lambda bars with their group boxes'
 * named geometries, two dial meters, the error lamp, the clips picture and the progress strip, and
 * holds them as guarded pointers. run() then copies sizes from the geometries' last evaluated
 * values onto those controls. A control that was never found or has since been destroyed is
 * skipped, so run() needs no checks from its caller.
 */
#include "layout/frame_resize_steps.h"

#include <algorithm>

#include "layout/frame_layout.h"
#include "platform/ab_bar.h"
#include "platform/ab_led.h"
#include "platform/ab_meter.h"

namespace {

template <typename T>
T* find_as(const control_finder_t& find, const char* name) {
    return qobject_cast<T*>(find(name));
}

// Checks the engine's registered parents and the key before calling parent() and named(), so a
// parent or key that was never registered yields null instead of reaching those calls.
const switch_size_stream_pair_t* named_of(hierarhic_control_resizer_t& engine,
                                          const control_finder_t& find, const char* parent,
                                          const char* key) {
    QObject* p = find(parent);
    if (p == nullptr) return nullptr;
    const auto it = engine.parents().find(p);
    if (it == engine.parents().end() || !it->second.has_named(key)) return nullptr;
    return &engine.parent(p).named(key);
}

}  // namespace

frame_resize_steps_t::frame_resize_steps_t(hierarhic_control_resizer_t& engine,
                                           const control_finder_t& find) {
    bars_[0].geometry =
        named_of(engine, find, "GroupBoxLeftPanelOBDLambda", "AbVBarLeftPanelOBDLambda");
    bars_[0].bars = {find_as<TAbVBar>(find, "AbVBarLeftPanelOBDLambda1"),
                     find_as<TAbVBar>(find, "AbVBarLeftPanelOBDLambda2")};
    bars_[1].geometry = named_of(engine, find, "GroupBoxLeftPanelLambda1", "AbVBarLeftPanelLambda");
    bars_[1].bars = {find_as<TAbVBar>(find, "AbVBarLeftPanelLambda1"),
                     find_as<TAbVBar>(find, "AbVBarLeftPanelLambda2")};
    meters_ = {find_as<TAb180Meter>(find, "Ab180MeterRightPanelRPM"),
               find_as<TAb180Meter>(find, "Ab180MeterRightPanelPressure")};
    error_lamp_ = find_as<TAbLED>(find, "AbLEDDownPanelError");
    clips_ = find_as<QWidget>(find, "ImageDownPanelClips");
    progress_ = find_as<QWidget>(find, "ProgressBarDownPanel");
    // Without an engine entry for the lamp, error_lamp_pair_ stays null and run() leaves the
    // lamp's size alone.
    if (const simple_assoc_t* e = engine.entry(error_lamp_.data())) error_lamp_pair_ = e->streams;
}

void frame_resize_steps_t::run() const {
    for (const bars_t& b : bars_) {
        if (b.geometry == nullptr) continue;
        // Value 0 of the horizontal stream gives the bars' minimum width and value 1 their bevel
        // spacing, both truncated to whole pixels.
        const int min_width = layout_trunc(b.geometry->horizontal().value(0));
        const int bevel = layout_trunc(b.geometry->horizontal().value(1));
        for (TAbVBar* bar : b.bars) {
            if (bar == nullptr) continue;
            bar->setBarMinSize(min_width);
            bar->setBevelSpacing(bevel);
        }
    }
    for (TAb180Meter* meter : meters_) {
        if (meter == nullptr || meter->parentWidget() == nullptr) continue;
        meter->setGeometry(dial_meter_rect(meter->geometry(), meter->parentWidget()->width()));
    }
    // The count check guards the read of value 3, which sets both the lamp's width and height, so
    // the lamp stays square.
    if (error_lamp_ != nullptr && error_lamp_pair_ != nullptr && error_lamp_pair_->count() > 3) {
        const int lamp = layout_trunc(error_lamp_pair_->horizontal().value(3));
        error_lamp_->setLEDSize(lamp, lamp);
    }
    if (clips_ != nullptr && progress_ != nullptr) {
        const QRect c = clips_->geometry();
        // For example, clips at top 400 with height 60 and the progress strip at top 458 give a
        // room of 58, so the height becomes 58; a strip above the clips' top gives a negative
        // room, clamped to 0.
        const int room = progress_->geometry().top() - c.top();
        if (c.height() > room) clips_->setGeometry(c.left(), c.top(), c.width(), std::max(0, room));
    }
}
