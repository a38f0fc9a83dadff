// Helpers for layout tests: an engine whose top-level client size the test sets, and the
// rectangle a control's pair gives, truncated as the apply step truncates.
#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "layout/control_resizer.h"
#include "layout/frame_layout.h"
#include "layout/layout_table.h"
#include "platform/ab_led.h"
#include "platform/string_grid.h"

namespace layout_test {

// Rectangle of a pair's last evaluation, as the apply step places it.
inline QRect rect_of(const size_stream_pair_t& p) {
    return layout_rect(p);
}

// An engine keyed by a client size the test chooses.
struct sized_engine_t {
    hierarhic_control_resizer_t engine;
    long double width = 800;
    long double height = 600;

    sized_engine_t() {
        engine.set_client_size_source(
            [this](const QObject*) { return std::pair<long double, long double>(width, height); });
    }
    void evaluate_at(long double w, long double h) {
        width = w;
        height = h;
        engine.evaluate();
    }
    QRect rect(const QObject* control) const {
        const simple_assoc_t* e = engine.entry(control);
        return e ? rect_of(*e->streams) : QRect();
    }
};

// Controls made on demand by name, of the class the name implies, with no window: lets a
// region table be registered and evaluated as pure arithmetic.
class control_pool_t {
  public:
    QObject* get(std::string_view name) {
        const std::string key(name);
        auto it = objects_.find(key);
        if (it != objects_.end()) return it->second.get();
        std::unique_ptr<QObject> o;
        if (key.rfind("AbLED", 0) == 0) {
            o = std::make_unique<TAbLED>();
        } else if (key.rfind("StringGrid", 0) == 0) {
            o = std::make_unique<TStringGrid>();
        } else {
            o = std::make_unique<QObject>();
        }
        o->setObjectName(QString::fromStdString(key));
        return objects_.emplace(key, std::move(o)).first->second.get();
    }
    control_finder_t finder() {
        return [this](std::string_view name) { return get(name); };
    }
    QObject* find(std::string_view name) const {
        auto it = objects_.find(std::string(name));
        return it == objects_.end() ? nullptr : it->second.get();
    }

  private:
    std::map<std::string, std::unique_ptr<QObject>> objects_;
};

// The frame's tables registered over window-less controls.
struct frame_engine_t : sized_engine_t {
    control_pool_t pool;
    layout_table_t table{engine, pool.finder()};

    frame_engine_t() {
        layout_frame(table, pool.get("ClientArea"));
        engine.finish();
    }
    using sized_engine_t::rect;
    QRect rect(const char* name) const { return sized_engine_t::rect(pool.find(name)); }
    void family(bool duro) {
        switch_left_panel_family(engine, pool.finder(), duro);
        switch_down_panel_family(engine, pool.finder(), duro);
    }
};

}  // namespace layout_test
