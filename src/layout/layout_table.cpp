/*
 * A parent() call must come before row() and named(), and rows then register under that parent
 * until the next parent() call. A row whose parent or control is missing, or whose registration
 * throws a layout_error, is recorded once through note() as "name: reason". Such a row carries a
 * null pair, so every later call chained on it does nothing. Named rows have a pair but no control
 * handle, so they can be copied from but cannot place controls.
 */
#include "layout/layout_table.h"

#include <QString>

control_finder_t find_in(QObject* root) {
    return [root](std::string_view name) -> QObject* {
        const QString wanted = QString::fromUtf8(name.data(), qsizetype(name.size()));
        if (root == nullptr) return nullptr;
        // The root is compared first because findChild searches only its descendants.
        if (root->objectName() == wanted) return root;
        return root->findChild<QObject*>(wanted);
    };
}

// ---- layout_row_t ----

layout_row_t& layout_row_t::add(bool horizontal, int key, std::initializer_list<int> values) {
    // A null pair means the failure was already noted, so nothing more is recorded.
    if (pair_ == nullptr) return *this;
    size_stream_t& s = horizontal ? pair_->horizontal() : pair_->vertical();
    // The stream throws when keys do not increase, when the value count is wrong, or when the
    // stream is finished; catching it lets the table go on and list every fault.
    try {
        s.add(key, values);
    } catch (const layout_error& e) {
        table_->note(name_ + ": " + e.what());
    }
    return *this;
}

layout_row_t& layout_row_t::h(int key, std::initializer_list<int> values) {
    return add(true, key, values);
}

layout_row_t& layout_row_t::v(int key, std::initializer_list<int> values) {
    return add(false, key, values);
}

layout_row_t& layout_row_t::copy(bool horizontal, const size_stream_t* from,
                                 std::string_view what) {
    if (pair_ == nullptr) return *this;
    if (from == nullptr) {
        table_->note(name_ + ": no earlier row \"" + std::string(what) + "\" to copy");
        return *this;
    }
    // The stream's assignment throws when the two counts differ.
    try {
        (horizontal ? pair_->horizontal() : pair_->vertical()) = *from;
    } catch (const layout_error& e) {
        table_->note(name_ + ": " + e.what());
    }
    return *this;
}

namespace {

// First looks for a named geometry with that key under the current parent, then for a control of
// that name already registered under it. A control registered under another parent is not found.
const size_stream_pair_t* earlier_row(layout_table_t& table, std::string_view row) {
    child_control_resizer_t* parent = table.current();
    if (parent == nullptr) return nullptr;
    const std::string key(row);
    if (parent->has_named(key)) return &parent->named(key);
    QObject* c = table.find(row);
    if (c == nullptr) return nullptr;
    const auto it = parent->children().find(c);
    return it == parent->children().end() ? nullptr : &it->second.streams();
}

}  // namespace

layout_row_t& layout_row_t::h_as(std::string_view row) {
    // Only a live row looks up the earlier row. A failed row passes null, and copy returns on its
    // null pair before it can note a missing source.
    const size_stream_pair_t* p = pair_ ? earlier_row(*table_, row) : nullptr;
    return copy(true, p ? &p->horizontal() : nullptr, row);
}

layout_row_t& layout_row_t::v_as(std::string_view row) {
    const size_stream_pair_t* p = pair_ ? earlier_row(*table_, row) : nullptr;
    return copy(false, p ? &p->vertical() : nullptr, row);
}

layout_row_t& layout_row_t::h_as(const size_stream_t& stream) {
    return copy(true, &stream, "template");
}

layout_row_t& layout_row_t::v_as(const size_stream_t& stream) {
    return copy(false, &stream, "template");
}

layout_row_t& layout_row_t::attach(QObject* control) {
    // A null handle with a live pair marks a named row. With the pair null as well, the row has
    // already failed and is not noted twice.
    if (handle_ == nullptr) {
        if (pair_ != nullptr) table_->note(name_ + ": a named row cannot place controls");
        return *this;
    }
    if (control == nullptr) return *this;
    try {
        handle_->attach(control);
    } catch (const layout_error& e) {
        table_->note(name_ + ": " + e.what());
    }
    return *this;
}

layout_row_t& layout_row_t::attach(std::string_view control) {
    if (pair_ == nullptr) return *this;
    // A missing control is noted with the name of the row it was meant for.
    QObject* c = table_->find(control);
    if (c == nullptr) {
        table_->note(std::string(control) + ": no such control (attached to " + name_ + ")");
        return *this;
    }
    return attach(c);
}

layout_row_t& layout_row_t::set_min(unsigned i) {
    if (pair_ == nullptr) return *this;
    // The index is checked here because the pair's set_min uses at(), which would throw
    // std::out_of_range rather than a layout_error the table catches.
    if (i >= pair_->count()) {
        table_->note(name_ + ": no value " + std::to_string(i) + " to take the minimum of");
        return *this;
    }
    pair_->set_min(i);
    return *this;
}

// ---- layout_table_t ----

layout_table_t::layout_table_t(hierarhic_control_resizer_t& engine, control_finder_t find,
                               std::vector<std::string>* sink)
    : engine_(&engine), find_(std::move(find)), sink_(sink) {}

layout_table_t& layout_table_t::parent(QObject* parent) {
    // current_ is cleared first, so rows after a failed parent() fail too instead of registering
    // under the previous parent.
    current_ = nullptr;
    parent_name_ = layout_name(parent);
    if (parent == nullptr) return *this;
    try {
        current_ = &engine_->parent(parent);
    } catch (const layout_error& e) {
        note(parent_name_ + ": " + e.what());
    }
    return *this;
}

layout_table_t& layout_table_t::parent(std::string_view name) {
    QObject* p = find(name);
    if (p == nullptr) {
        current_ = nullptr;
        // The requested name is kept so later notes say which parent the rows were under.
        parent_name_ = std::string(name);
        note(parent_name_ + ": no such parent control");
        return *this;
    }
    return parent(p);
}

layout_table_t& layout_table_t::use_client_size() {
    if (current_ != nullptr) current_->set_use_client_size(true);
    return *this;
}

layout_row_t layout_table_t::row(QObject* control) {
    const std::string name = layout_name(control);
    // Without a current parent the row fails silently; parent() has already noted a parent it
    // could not find.
    if (current_ == nullptr || control == nullptr)
        return layout_row_t(*this, name, nullptr, nullptr);
    try {
        controls_assoc_t& handle = current_->control(control);
        return layout_row_t(*this, name, &handle.streams(), &handle);
    } catch (const layout_error& e) {
        note(name + ": " + e.what());
        return layout_row_t(*this, name, nullptr, nullptr);
    }
}

layout_row_t layout_table_t::row(std::string_view control) {
    QObject* c = find(control);
    // A missing control is noted before the parent check, so it is reported even when there is no
    // current parent.
    if (c == nullptr) {
        note(std::string(control) + ": no such control (under " + parent_name_ + ")");
        return layout_row_t(*this, std::string(control), nullptr, nullptr);
    }
    if (current_ == nullptr) return layout_row_t(*this, std::string(control), nullptr, nullptr);
    return row(c);
}

layout_row_t layout_table_t::named(std::string_view key, unsigned n, bool on) {
    const std::string k(key);
    if (current_ == nullptr) return layout_row_t(*this, k, nullptr, nullptr);
    // A named row is shown as the parent's name with the key in quotes, and it gets no control
    // handle.
    return layout_row_t(*this, parent_name_ + " \"" + k + "\"", &current_->add_named(k, n, on),
                        nullptr);
}
