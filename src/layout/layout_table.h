// Region tables: the rows of a window's layout written as data, one row per placed control or
// named geometry, registered through the engine. A table names its controls, finds them through
// a lookup (by object name) or takes them as objects, and notes every row it could not register
// instead of stopping, so one check can list all faults of a table.
//
//   layout_table_t t(engine, find_by_name);
//   t.parent("LeftPanel");
//   t.row("ButtonLeftPanelParameters").h(130, {0, 130, 15}).v(520, {0, 35, 15});
//   t.row("ButtonLeftPanelAutoadaptation").h_as("ButtonLeftPanelParameters").v(520, {35, 35, 15});
//   t.named("GroupBoxLeftPanelOBDDuro", 3, false).v(520, {224, 113, 14});
//   t.row("GroupBoxLeftPanelOBD").h(130, {0, 130, 14}).v_as("GroupBoxLeftPanelOBDDuro");
//   t.row("LabelGroupBoxLambda1").attach("LabelGroupBoxLambda2").h(...).v(...);
#pragma once

#include <QObject>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "layout/control_resizer.h"

// The tab area of the design, the size every tab page keys its rows to.
constexpr int tab_page_width = 540;
constexpr int tab_page_height = 520;

// Finds a control by its name; null when there is none.
using control_finder_t = std::function<QObject*(std::string_view name)>;

// A lookup over the descendants of root (and root itself) by object name.
control_finder_t find_in(QObject* root);

class layout_table_t;

// One row being registered. Every call does nothing on a row whose control or parent is
// missing (the table has noted it).
class layout_row_t {
  public:
    // Breakpoints: a key of the parent's width (h) or height (v) and the row's values there,
    // in value-index order. Keys of one axis increase; calls chain.
    layout_row_t& h(int key, std::initializer_list<int> values);
    layout_row_t& v(int key, std::initializer_list<int> values);
    // A copy of the stream of the same axis of an earlier row of this parent: a named geometry
    // of that key if the parent has one, else the control of that name.
    layout_row_t& h_as(std::string_view row);
    layout_row_t& v_as(std::string_view row);
    // A copy of a stand-alone template stream.
    layout_row_t& h_as(const size_stream_t& stream);
    layout_row_t& v_as(const size_stream_t& stream);
    // Further controls placed by this row's pair (control rows only).
    layout_row_t& attach(std::string_view control);
    layout_row_t& attach(QObject* control);
    // Take the smaller of both axes for value i (named rows; control rows get theirs by class).
    layout_row_t& set_min(unsigned i);

    // The row's pair, or null for a row that could not be registered.
    size_stream_pair_t* streams() const { return pair_; }

  private:
    friend class layout_table_t;
    layout_row_t(layout_table_t& table, std::string name, size_stream_pair_t* pair,
                 controls_assoc_t* handle)
        : table_(&table), name_(std::move(name)), pair_(pair), handle_(handle) {}
    layout_row_t& add(bool horizontal, int key, std::initializer_list<int> values);
    layout_row_t& copy(bool horizontal, const size_stream_t* from, std::string_view what);

    layout_table_t* table_;
    std::string name_;
    size_stream_pair_t* pair_;
    controls_assoc_t* handle_;
};

class layout_table_t {
  public:
    // Faults go to problems() and, when given, to `sink` as well.
    layout_table_t(hierarhic_control_resizer_t& engine, control_finder_t find,
                   std::vector<std::string>* sink = nullptr);

    // The rows that follow belong to this parent.
    layout_table_t& parent(std::string_view name);
    layout_table_t& parent(QObject* parent);
    // Marks the current parent as the top level, keyed by its client size.
    layout_table_t& use_client_size();

    layout_row_t row(std::string_view control);
    layout_row_t row(QObject* control);
    layout_row_t named(std::string_view key, unsigned n, bool on);

    // The current parent's resizer, or null while no parent is set.
    child_control_resizer_t* current() const { return current_; }
    hierarhic_control_resizer_t& engine() const { return *engine_; }
    QObject* find(std::string_view name) const { return find_ ? find_(name) : nullptr; }

    // Every row the table could not register, as "name: reason".
    const std::vector<std::string>& problems() const { return problems_; }
    void note(std::string problem) {
        if (sink_ != nullptr) sink_->push_back(problem);
        problems_.push_back(std::move(problem));
    }

  private:
    hierarhic_control_resizer_t* engine_;
    control_finder_t find_;
    child_control_resizer_t* current_ = nullptr;
    std::string parent_name_;
    std::vector<std::string> problems_;
    std::vector<std::string>* sink_;
};
