/*
 * Builds, checks and evaluates the engine's tables without touching any widget. parent() gives
 * each layout parent a child resizer, control() gives each child a handle on a stream pair, and
 * attach() appends the control to the registry list the handles share. Registration must come
 * first; finish() then checks the rows, sorts that list by control pointer and orders the parents
 * by nesting depth. evaluate() walks that order, feeding each resizer either a client size or the
 * evaluated size of the pair that places the parent, so every parent's keys are ready before its
 * children use them.
 */
#include "layout/control_resizer.h"

#include <QSize>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <set>

namespace {

// Orders by the same std::less as the sort in finish(), so lower_bound in entry() searches the
// list the way it was sorted.
bool by_control(const simple_assoc_t& a, const QObject* b) {
    return std::less<const QObject*>()(a.control, b);
}

}  // namespace

std::string layout_name(const QObject* o) {
    if (o == nullptr) return "(none)";
    const QString name = o->objectName();
    if (!name.isEmpty()) return name.toStdString();
    return std::string("(unnamed ") + o->metaObject()->className() + ")";
}

// ---- controls_assoc_t ----

controls_assoc_t::controls_assoc_t(assoc_registry_t& owner, QObject* layout_parent, unsigned n)
    : owner_(&owner),
      priv_(std::make_shared<priv_t>(priv_t{size_stream_pair_t(n), layout_parent})) {}

controls_assoc_t& controls_assoc_t::attach(QObject* c) {
    // After finish() the list is sorted and entry() binary-searches it; an appended entry would
    // break that order.
    if (owner_->finished) {
        throw layout_error("control " + layout_name(c) + " attached after the layout was finished");
    }
    assoc_list_t& list = owner_->list;
    // A linear scan, so a control attached twice keeps its first pair and later rows place nothing
    // for it.
    const bool known = std::any_of(list.begin(), list.end(),
                                   [c](const simple_assoc_t& e) { return e.control == c; });
    // The entry points into priv_, which is held by shared_ptr, so the pair's address does not
    // change when the handle is copied or moved.
    if (!known) list.push_back({c, &priv_->pair, priv_->layout_parent, QPointer<QObject>(c), {}});
    return *this;
}

// ---- child_anonymous_resizer_t ----

switch_size_stream_pair_t& child_anonymous_resizer_t::add(const std::string& key, unsigned n,
                                                          bool on) {
    // try_emplace leaves an existing key's pair untouched, ignoring n and on.
    return map_.try_emplace(key, n, on).first->second;
}

switch_size_stream_pair_t& child_anonymous_resizer_t::get(const std::string& key) {
    const auto it = map_.find(key);
    if (it == map_.end()) throw layout_error("no named geometry \"" + key + "\"");
    return it->second;
}

// Named geometries are evaluated with the same keys as the parent's children.
void child_anonymous_resizer_t::evaluate(long double width, long double height) {
    for (auto& [key, pair] : map_) pair.evaluate(width, height);
}

void child_anonymous_resizer_t::finish() {
    for (auto& [key, pair] : map_) pair.finish();
}

// ---- child_control_resizer_t ----

controls_assoc_t& child_control_resizer_t::control(QObject* c) {
    // The lookup comes before the finished check, so handles registered earlier are still returned
    // after finish().
    const auto it = children_.find(c);
    if (it != children_.end()) return it->second;
    if (owner_->finished) {
        throw layout_error("control " + layout_name(c) +
                           " registered after the layout was finished");
    }
    // Lamps carry their lamp size, grids their cell sizes and frame width; both extras take
    // the smaller of the two axes, as the font height does for every control.
    unsigned n = 3;
    // Matched by class name; a class inheriting both names gets the TAbLED count, since that test
    // runs first.
    if (c->inherits("TAbLED")) {
        n = 4;
    } else if (c->inherits("TStringGrid")) {
        n = 5;
    }
    controls_assoc_t& handle = children_.try_emplace(c, *owner_, parent_, n).first->second;
    size_stream_pair_t& pair = handle.streams();
    // Per the comment above, value 2 (the font height apply() reads) and the class's extra value
    // take the smaller of the two axes.
    pair.set_min(2);
    if (n == 4) pair.set_min(3);
    if (n == 5) pair.set_min(4);
    handle.attach(c);
    return handle;
}

void child_control_resizer_t::evaluate(long double width, long double height) {
    // Kept so controls_outside() can compare children against the area they were evaluated for.
    key_w_ = width;
    key_h_ = height;
    for (auto& [control, handle] : children_) handle.streams().evaluate(width, height);
    named_.evaluate(width, height);
}

void child_control_resizer_t::finish() {
    for (auto& [control, handle] : children_) handle.streams().finish();
    named_.finish();
}

// ---- hierarhic_control_resizer_t ----

hierarhic_control_resizer_t::hierarhic_control_resizer_t()
    : client_size_([](const QObject* o) {
          // An object without a "size" property yields a default QSize, so its keys are -1 by -1.
          const QSize s = o->property("size").toSize();
          return std::pair<long double, long double>(s.width(), s.height());
      }) {}

child_control_resizer_t& hierarhic_control_resizer_t::parent(QObject* p) {
    const auto it = parents_.find(p);
    if (it != parents_.end()) return it->second;
    if (registry_.finished) {
        throw layout_error("parent " + layout_name(p) +
                           " registered after the layout was finished");
    }
    return parents_.try_emplace(p, registry_, p).first->second;
}

// Binary search once sorted, a linear scan while registration may still append.
const simple_assoc_t* hierarhic_control_resizer_t::entry(const QObject* control) const {
    const assoc_list_t& list = registry_.list;
    if (registry_.finished) {
        const auto it = std::lower_bound(list.begin(), list.end(), control, by_control);
        return it != list.end() && it->control == control ? &*it : nullptr;
    }
    for (const simple_assoc_t& e : list)
        if (e.control == control) return &e;
    return nullptr;
}

void hierarhic_control_resizer_t::finish() {
    // A second call returns at once, so problems_ keeps the first check's findings.
    if (registry_.finished) return;
    problems_.clear();
    for (auto& [p, resizer] : parents_) {
        resizer.finish();
        for (const auto& [c, handle] : resizer.children()) {
            const size_stream_pair_t& pair = handle.streams();
            if (pair.horizontal().breakpoint_count() == 0)
                problems_.push_back(layout_name(c) + ": no horizontal breakpoints");
            if (pair.vertical().breakpoint_count() == 0)
                problems_.push_back(layout_name(c) + ": no vertical breakpoints");
        }
        for (const auto& [key, pair] : resizer.named_geometries().all()) {
            // A switched-off geometry is only a template copied into controls, so it may lack
            // breakpoints.
            if (!pair.on()) continue;
            if (pair.horizontal().breakpoint_count() == 0 ||
                pair.vertical().breakpoint_count() == 0)
                problems_.push_back(layout_name(p) + " \"" + key +
                                    "\": a geometry evaluated without breakpoints on both axes");
        }
    }
    // Must precede finished = true and order_parents(): entry() binary-searches as soon as
    // finished is set.
    std::sort(registry_.list.begin(), registry_.list.end(),
              [](const simple_assoc_t& a, const simple_assoc_t& b) {
                  return std::less<const QObject*>()(a.control, b.control);
              });
    registry_.finished = true;
    order_parents();
}

void hierarhic_control_resizer_t::order_parents() {
    // Depth 0: parents keyed by their client size; a placed parent lies one below the parent
    // whose resizer places it. Evaluating by depth gives every resizer this pass's keys.
    std::map<QObject*, int> depth;
    // Memoized in depth, with visiting guarding the chain of one start. For example, a
    // client-keyed window has depth 0, LeftPanel placed by it 1, and GroupBoxLeftPanelOBD placed
    // by LeftPanel 2.
    std::function<int(QObject*, std::set<QObject*>&)> depth_of =
        [&](QObject* p, std::set<QObject*>& visiting) -> int {
        const auto known = depth.find(p);
        if (known != depth.end()) return known->second;
        child_control_resizer_t& r = parents_.at(p);
        int d = 0;
        if (!r.use_client_size()) {
            const simple_assoc_t* e = entry(p);
            if (e == nullptr) {
                problems_.push_back(layout_name(p) +
                                    ": a layout parent that is neither placed nor the window");
            } else if (!visiting.insert(p).second || parents_.count(e->layout_parent) == 0) {
                problems_.push_back(layout_name(p) + ": its layout parents form a loop");
            } else {
                // The pair that places p keys p's children: its value 1 on each axis is p's
                // evaluated width and height.
                r.key_pair_ = e->streams;
                d = depth_of(e->layout_parent, visiting) + 1;
            }
        }
        // Depth is also stored for parents that were reported, so each is reported once and sorts
        // with the top level.
        depth[p] = d;
        return d;
    };
    order_.clear();
    for (auto& [p, r] : parents_) {
        std::set<QObject*> visiting;
        depth_of(p, visiting);
        order_.emplace_back(p, &r);
    }
    // Stable, so parents of equal depth stay in the map's pointer order.
    std::stable_sort(order_.begin(), order_.end(),
                     [&](const auto& a, const auto& b) { return depth[a.first] < depth[b.first]; });
}

std::vector<QObject*> hierarhic_control_resizer_t::evaluation_order() const {
    std::vector<QObject*> out;
    out.reserve(order_.size());
    for (const auto& [p, r] : order_) out.push_back(p);
    return out;
}

void hierarhic_control_resizer_t::evaluate() {
    for (auto& [p, r] : order_) {
        // A client-keyed parent ignores key_pair_; a placed parent's key_pair_ was evaluated
        // earlier in this loop because of the depth order.
        if (r->use_client_size()) {
            const auto [w, h] = client_size_(p);
            r->evaluate(w, h);
        } else if (r->key_pair_ != nullptr) {
            // Fractional, as the parent's own evaluation left them.
            r->evaluate(r->key_pair_->horizontal().value(1), r->key_pair_->vertical().value(1));
        } else {
            // Parents reported in problems_ are evaluated with zero keys.
            r->evaluate(0, 0);
        }
    }
}

std::vector<std::string> hierarhic_control_resizer_t::controls_outside(
    long double width, long double height, const std::function<bool(const QObject*)>& skip) {
    // Every client-keyed parent gets the given size for this one evaluation; the source is
    // restored afterwards, but the evaluated values are not.
    const client_size_t saved = client_size_;
    client_size_ = [width, height](const QObject*) {
        return std::pair<long double, long double>(width, height);
    };
    evaluate();
    client_size_ = saved;
    std::vector<std::string> out;
    for (const simple_assoc_t& e : registry_.list) {
        if (skip && skip(e.control)) continue;
        // Each entry's layout parent has a resizer, because entries are only made through a child
        // resizer's handles.
        const child_control_resizer_t& parent = parents_.at(e.layout_parent);
        const QRect area(0, 0, layout_trunc(parent.key_width()), layout_trunc(parent.key_height()));
        const QRect r = layout_rect(*e.streams);
        // The area is in the parent's coordinates from 0. For example, a row with left 120 and
        // width 15 in a 130-wide parent ends at 135 and is listed.
        if (r.left() < 0 || r.top() < 0 || r.left() + r.width() > area.width() ||
            r.top() + r.height() > area.height())
            out.push_back(layout_name(e.control) + " leaves " + layout_name(e.layout_parent));
    }
    return out;
}

void use_named_geometry(hierarhic_control_resizer_t& engine, QObject* parent, QObject* control,
                        const std::string& key, layout_axes axes) {
    // A finder that returns null for a control the window lacks makes the switch a no-op.
    if (parent == nullptr || control == nullptr) return;  // a control the window does not have
    child_control_resizer_t& r = engine.parent(parent);
    // An unknown key throws layout_error, and after finish() control() only returns existing
    // handles.
    const switch_size_stream_pair_t& from = r.named(key);
    size_stream_pair_t& to = r.control(control).streams();
    // Whole streams are copied, so the control's former breakpoints on that axis are gone.
    if (axes != layout_axes::vertical) to.horizontal() = from.horizontal();
    if (axes != layout_axes::horizontal) to.vertical() = from.vertical();
}

QRect layout_rect(const size_stream_pair_t& pair) {
    const size_stream_t& h = pair.horizontal();
    const size_stream_t& v = pair.vertical();
    const int left = layout_trunc(h.value(0));
    const int top = layout_trunc(v.value(0));
    // Edges are truncated rather than widths. For example, h0 10.6 and h1 20.6 give left 10 and
    // right trunc(31.2) 31, width 21, and a neighbour starting at 31.2 also starts at 31.
    const int right = layout_trunc(h.value(0) + h.value(1));
    const int bottom = layout_trunc(v.value(0) + v.value(1));
    // Clamped so a negative table size gives an empty rectangle.
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}
