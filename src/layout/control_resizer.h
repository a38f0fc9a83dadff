// The control registry of the layout engine: binds every placed control of a window to a stream
// pair, groups the controls by their layout parent, evaluates the pairs from the parents' sizes
// (a parent before its children) and moves and sizes the controls from the results. Beside the
// controls, each parent keeps named geometries: templates a view copies into a control to switch
// its arrangement, or pairs evaluated with the children for sizes that belong to no control.
//
// Controls are referred to by identity and never owned. Everything here except apply() is plain
// arithmetic and does not touch a widget.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "layout/size_stream.h"

struct apply_memo_t;

// One entry of the apply list.
struct simple_assoc_t {
    QObject* control = nullptr;             // identity; the list is sorted by it after finishing
    size_stream_pair_t* streams = nullptr;  // the pair that places the control (not owned)
    QObject* layout_parent = nullptr;       // whose resizer evaluates that pair
    QPointer<QObject> alive;                // cleared when the control is destroyed
    // What apply() keeps of the control between passes; made and read by apply() alone.
    mutable std::shared_ptr<apply_memo_t> memo;
};
using assoc_list_t = std::vector<simple_assoc_t>;

// The apply list and whether the engine has been finished; shared by the engine's handles.
struct assoc_registry_t {
    assoc_list_t list;
    bool finished = false;
};

// A handle on a stream pair shared by one or more controls.
class controls_assoc_t {
  public:
    controls_assoc_t(assoc_registry_t& owner, QObject* layout_parent, unsigned n);

    size_stream_pair_t& streams() const { return priv_->pair; }
    // Lets c be placed by this pair too, unless c already has a pair (its first one stays).
    // Chains. Only before the engine is finished.
    controls_assoc_t& attach(QObject* c);

  private:
    struct priv_t {
        size_stream_pair_t pair;
        QObject* layout_parent;
    };
    assoc_registry_t* owner_;
    std::shared_ptr<priv_t> priv_;
};

// The named geometries of one parent, by key (compared bytewise, so case-sensitive).
class child_anonymous_resizer_t {
  public:
    // The geometry of the key, created with n values and the switch if the key is new;
    // an existing key is returned unchanged (count and switch of the call ignored).
    switch_size_stream_pair_t& add(const std::string& key, unsigned n, bool on);
    // The geometry of a registered key; an unknown key is a layout_error.
    switch_size_stream_pair_t& get(const std::string& key);
    bool contains(const std::string& key) const { return map_.count(key) != 0; }

    void evaluate(long double width, long double height);
    void finish();
    const std::map<std::string, switch_size_stream_pair_t>& all() const { return map_; }

  private:
    std::map<std::string, switch_size_stream_pair_t> map_;
};

// The resizer of the children of one parent.
class child_control_resizer_t {
  public:
    child_control_resizer_t(assoc_registry_t& owner, QObject* parent)
        : owner_(&owner), parent_(parent) {}

    QObject* parent_control() const { return parent_; }

    // The handle of c, created on first use with the value count and flags of c's class:
    // a TAbLED gets 4 values (flags 2 and 3), a TStringGrid 5 (flags 2 and 4), anything else
    // 3 (flag 2). Asking again returns the same handle.
    controls_assoc_t& control(QObject* c);

    // Set for the top-level parent: its children are keyed by its client size. Otherwise by
    // the parent's own evaluated width and height.
    bool use_client_size() const { return use_client_size_; }
    void set_use_client_size(bool on) { use_client_size_ = on; }

    switch_size_stream_pair_t& add_named(const std::string& key, unsigned n, bool on) {
        return named_.add(key, n, on);
    }
    switch_size_stream_pair_t& named(const std::string& key) { return named_.get(key); }
    bool has_named(const std::string& key) const { return named_.contains(key); }

    // The keys of this parent's rows at the last evaluation.
    long double key_width() const { return key_w_; }
    long double key_height() const { return key_h_; }

    const std::map<QObject*, controls_assoc_t>& children() const { return children_; }
    const child_anonymous_resizer_t& named_geometries() const { return named_; }

  private:
    friend class hierarhic_control_resizer_t;
    void evaluate(long double width, long double height);
    void finish();

    std::map<QObject*, controls_assoc_t> children_;
    bool use_client_size_ = false;
    assoc_registry_t* owner_;
    QObject* parent_;
    child_anonymous_resizer_t named_;
    // Resolved when the engine finishes: the pair whose size keys this parent's rows.
    const size_stream_pair_t* key_pair_ = nullptr;
    long double key_w_ = 0;
    long double key_h_ = 0;
};

// The engine: one per window.
class hierarhic_control_resizer_t {
  public:
    hierarhic_control_resizer_t();
    hierarhic_control_resizer_t(const hierarhic_control_resizer_t&) = delete;
    hierarhic_control_resizer_t& operator=(const hierarhic_control_resizer_t&) = delete;

    // The resizer of p's children, created empty on first use. After finish() only parents
    // registered before are given; a new one is a layout_error.
    child_control_resizer_t& parent(QObject* p);

    // Finishes every stream of every child and named geometry, sorts the apply list by control
    // and puts the parents in nesting order. Once, after the last registration.
    void finish();
    bool finished() const { return registry_.finished; }

    // Evaluates every parent's rows for its current size, each parent after its own layout
    // parent, so nested keys are this pass's sizes.
    void evaluate();
    // Moves, sizes and sets the font of every control of the apply list from its pair's values
    // (left, top, width and height truncated; a font value of 0 leaves the font alone; a combo
    // box keeps its own height, centred in its vertical band). Touches widgets.
    void apply() const;

    // Where the client size of a top-level parent comes from. By default the object's "size"
    // property (a widget's size; the central widget's for a main window).
    using client_size_t = std::function<std::pair<long double, long double>(const QObject*)>;
    void set_client_size_source(client_size_t source) { client_size_ = std::move(source); }

    const assoc_list_t& assoc_list() const { return registry_.list; }
    const std::map<QObject*, child_control_resizer_t>& parents() const { return parents_; }
    // The apply entry of a control, or null.
    const simple_assoc_t* entry(const QObject* control) const;
    // The layout parents in evaluation order (valid after finish()).
    std::vector<QObject*> evaluation_order() const;

    // A check of the tables: evaluates for this client size and lists every placed control
    // that leaves its layout parent there, except those `skip` accepts (rows the resize pass
    // reshapes). Values stay as this evaluation left them.
    std::vector<std::string> controls_outside(long double width, long double height,
                                              const std::function<bool(const QObject*)>& skip = {});

    // What the registration got wrong: rows without breakpoints on an axis, parents that are
    // not placed themselves, nesting loops. Empty for a sound layout; filled by finish().
    const std::vector<std::string>& problems() const { return problems_; }

  private:
    void order_parents();

    std::map<QObject*, child_control_resizer_t> parents_;
    assoc_registry_t registry_;
    std::vector<std::pair<QObject*, child_control_resizer_t*>> order_;
    std::vector<std::string> problems_;
    client_size_t client_size_;
};

// Which axes of a named geometry a switch copies.
enum class layout_axes { horizontal, vertical, both };

// Gives `control` the geometry registered under `key` for `parent`: the chosen streams of the
// named pair replace the control's. Takes effect at the next evaluation.
void use_named_geometry(hierarhic_control_resizer_t& engine, QObject* parent, QObject* control,
                        const std::string& key, layout_axes axes);

// Where the apply step puts a control placed by this pair: its edges truncated (left = h0,
// right = h0 + h1, top = v0, bottom = v0 + v1), so neighbours that meet in the table meet on
// screen instead of leaving a pixel between them.
QRect layout_rect(const size_stream_pair_t& pair);

// A control's name for messages: its objectName, or its class when it has none.
std::string layout_name(const QObject* o);
