/*
 * Turns control descriptors into the widgets of a settings page and then drives those widgets. A
 * page calls group() and then add() for each control. add() stores the descriptor and builds its
 * caption, control, twin and button inside the last group box, recording the widgets at the same
 * index as the descriptor. fill(), show_family() and register_texts() walk the descriptors and
 * widget records in parallel by that index, and changed() routes each user edit to the
 * descriptor's setter and then to its follow-up. The make_* helpers build plain named widgets for
 * code that lays out a page by hand.
 */
#include "shell/page_controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <limits>

#include "platform/ab_slider.h"
#include "platform/num_edit.h"
#include "shell/eliding_combo_box.h"

// For example, (2, 5) gives 2, while (5, 5) and (-1, 5) give -1.
int list_entry(int stored, int count) {
    return stored >= 0 && stored < count ? stored : -1;
}

// The most negative finite long double, so a field given this minimum is never clamped from below
// by its limit.
long double no_lower_limit() {
    return -std::numeric_limits<long double>::max();
}

TNumEdit* make_num_edit(QWidget* parent, const char* name, const char* format, long double min,
                        long double max) {
    auto* edit = new TNumEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    const QString f = QString::fromLatin1(format);
    // A format with a point allows decimals: "#0.0" does, "#0" does not.
    edit->setAllowDouble(f.contains(QLatin1Char('.')));
    edit->setValueFormat(f);
    edit->setValueMin(min);
    edit->setValueMax(max);
    // Both limits are switched on, so min and max always clamp; a field that should have no lower
    // bound is given no_lower_limit() as its min.
    edit->setLimitMin(true);
    edit->setLimitMax(true);
    return edit;
}

QGroupBox* make_group(QWidget* parent, const QString& name, const QString& design_title) {
    auto* g = make_named<QGroupBox>(parent, name);
    g->setTitle(design_title);
    return g;
}

QLabel* make_label(QWidget* parent, const QString& name, const QString& design_text) {
    auto* l = make_named<QLabel>(parent, name);
    l->setText(design_text);
    return l;
}

QPushButton* make_button(QWidget* parent, const QString& name, const QString& design_text) {
    auto* b = make_named<QPushButton>(parent, name);
    b->setText(design_text);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QCheckBox* make_check(QWidget* parent, const QString& name, const QString& design_text) {
    auto* c = make_named<QCheckBox>(parent, name);
    c->setText(design_text);
    c->setFocusPolicy(Qt::TabFocus);
    return c;
}

TAbHSlider* make_slider(QWidget* parent, const QString& name, double from, double to, int steps,
                        int sub_steps) {
    auto* s = make_named<TAbHSlider>(parent, name);
    s->setValueFrom(from);
    s->setValueTo(to);
    s->setScaleSteps(steps);
    s->setScaleSubSteps(sub_steps);
    return s;
}

// ---- describing ----

control_desc_t control_desc_t::list(const char* name, std::vector<list_item_t> items) {
    // All other fields keep their defaults, so a list has no accessors until entry_of() is called.
    control_desc_t c;
    c.kind = kind_t::list;
    c.control.name = name;
    c.control.items = std::move(items);
    return c;
}

control_desc_t control_desc_t::number(const char* name, const char* format, long double min,
                                      long double max) {
    control_desc_t c;
    c.kind = kind_t::number;
    c.control.name = name;
    c.format = format;
    c.min = min;
    c.max = max;
    return c;
}

// Sets both tables in one call; the twin's table is read only if a twin widget was built.
control_desc_t& control_desc_t::from_tables(std::function<QString(int)> table,
                                            std::function<QString(int)> twin_table) {
    control.table = std::move(table);
    twin.table = std::move(twin_table);
    return *this;
}

control_desc_t& control_desc_t::only_for(shown_for_t family) {
    shown = family;
    return *this;
}

control_desc_t& control_desc_t::caption(const char* name, const char* design, TextId text,
                                        QLabel** slot) {
    label = name;
    label_design = design;
    label_text = text;
    // Wraps the QLabel slot so add() can store the made label there.
    keep_label = kept_in(slot);
    return *this;
}

control_desc_t& control_desc_t::cell(int grid_line, int grid_column) {
    line = grid_line;
    column = grid_column;
    return *this;
}

control_desc_t& control_desc_t::entry_of(std::function<int()> read,
                                         std::function<void(int)> write) {
    entry = std::move(read);
    choose = std::move(write);
    return *this;
}

control_desc_t& control_desc_t::value_of(std::function<long double()> read,
                                         std::function<void(long double)> write) {
    value = std::move(read);
    set_value = std::move(write);
    return *this;
}

control_desc_t& control_desc_t::shows_only() {
    read_only = true;
    return *this;
}

control_desc_t& control_desc_t::and_then(std::function<void()> next) {
    then = std::move(next);
    return *this;
}

// ---- building ----

namespace {

// Entries show their design text; register_control_texts later binds the language texts over them
// by index.
QWidget* make_list(QWidget* parent, const control_desc_t::widget_t& w) {
    auto* box = new TElidingComboBox(parent);
    box->setObjectName(QString::fromLatin1(w.name));
    for (const list_item_t& item : w.items) box->addItem(item.design);
    return box;
}

}  // namespace

QGroupBox* page_controls_t::group(QWidget* page, const char* name, const char* design_title,
                                  TextId title) {
    // add() always puts controls in the last box made here, so group() must be called before the
    // first add().
    auto* box = new QGroupBox(page);
    box->setObjectName(QString::fromLatin1(name));
    box->setTitle(QString::fromUtf8(design_title));
    groups_.push_back({box, title});
    return box;
}

// The descriptor is moved into a deque, which keeps earlier elements at fixed addresses as it
// grows; the connected handlers capture `c` by reference and rely on that.
const control_desc_t& page_controls_t::add(control_desc_t desc) {
    QGroupBox* parent = groups_.back().box;
    const control_desc_t& c = controls_.emplace_back(std::move(desc));
    // The widget record pushed at the end has the same index as the descriptor just stored, which
    // fill(), show_family() and register_texts() rely on.
    made_t made{parent, nullptr, nullptr, nullptr};

    if (c.label) {
        made.label = new QLabel(QString::fromUtf8(c.label_design), parent);
        made.label->setObjectName(QString::fromLatin1(c.label));
        made.label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (c.keep_label) c.keep_label(made.label);
    }

    // Builds the control and, when named, the twin with the same descriptor, so both share its
    // accessors and handler.
    auto build = [&](const control_desc_t::widget_t& w) -> QWidget* {
        QWidget* widget = nullptr;
        if (c.kind == control_desc_t::kind_t::list) {
            widget = make_list(parent, w);
            // The user's choice only; an entry set by a refresh raises nothing.
            auto* box = static_cast<QComboBox*>(widget);
            QObject::connect(box, &QComboBox::activated, box, [this, &c, box] { changed(c, box); });
        } else {
            TNumEdit* edit = make_num_edit(parent, w.name, c.format, c.min, c.max);
            // A read-only field gets no handler, so nothing the user does to it can write back.
            edit->setReadOnly(c.read_only);
            if (!c.read_only)
                QObject::connect(edit, &TNumEdit::OnValueChange, edit,
                                 [this, &c, edit] { changed(c, edit); });
            widget = edit;
        }
        if (w.keep) w.keep(widget);
        return widget;
    };
    made.control = build(c.control);
    if (c.twin.name) made.twin = build(c.twin);

    if (c.button) {
        auto* button = new QPushButton(QStringLiteral("..."), parent);
        button->setObjectName(QString::fromLatin1(c.button));
        button->hide();
        // The button calls the descriptor's click through `c`, which stays valid because the deque
        // does not move it.
        QObject::connect(button, &QPushButton::clicked, button, [&c] { c.click(); });
        if (c.keep_button) c.keep_button(button);
    }
    made_.push_back(made);
    return c;
}

// Applies a user edit. A list with no current entry (-1), or a descriptor without a setter,
// returns before `then`, so the follow-up runs only after a write.
void page_controls_t::changed(const control_desc_t& c, QWidget* sender) const {
    if (c.kind == control_desc_t::kind_t::list) {
        const int entry = static_cast<QComboBox*>(sender)->currentIndex();
        if (entry < 0 || !c.choose) return;
        c.choose(entry);
    } else {
        if (!c.set_value) return;
        c.set_value(static_cast<TNumEdit*>(sender)->Value());
    }
    if (c.then) c.then();
}

// ---- filling and showing ----

void page_controls_t::fill() const {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const control_desc_t& c = controls_[i];
        for (QWidget* w : {made_[i].control, made_[i].twin}) {
            if (!w) continue;
            if (c.kind == control_desc_t::kind_t::list) {
                if (!c.entry) continue;
                auto* box = static_cast<QComboBox*>(w);
                // list_entry turns a stored index the list lacks into -1, so an unknown value
                // shows no entry instead of a wrong one.
                box->setCurrentIndex(list_entry(c.entry(), box->count()));
            } else if (c.value) {
                // Both the control and its twin are set from the same accessor, so whichever one
                // is visible shows the image's value.
                static_cast<TNumEdit*>(w)->setValue(c.value());
            }
        }
    }
}

void page_controls_t::show_family(bool duro, bool pikar) const {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const control_desc_t& c = controls_[i];
        const made_t& m = made_[i];
        // With a twin the caption stays shown for both families; only the two widgets swap,
        // control for Duro and twin for Pikar.
        if (m.twin) {
            m.control->setVisible(duro);
            m.twin->setVisible(pikar);
        } else if (c.shown != shown_for_t::every_family) {
            // For example, a duro_family control with duro false is hidden together with its
            // caption; every_family controls are never touched here.
            const bool shown = c.shown == shown_for_t::duro_family ? duro : pikar;
            m.control->setVisible(shown);
            if (m.label) m.label->setVisible(shown);
        }
    }
}

// ---- texts ----

void page_controls_t::register_texts(text_bindings_t& texts) const {
    // Binds texts group by group, each title followed by the controls inside that box, so the
    // order follows the page's boxes and, within a box, the order of add().
    for (const group_t& g : groups_) {
        if (g.title != no_text_id) texts.text(g.box, g.title);
        for (std::size_t i = 0; i < controls_.size(); ++i)
            if (made_[i].group == g.box) register_control_texts(texts, i);
    }
}

void page_controls_t::register_control_texts(text_bindings_t& texts, std::size_t i) const {
    const control_desc_t& c = controls_[i];
    const made_t& m = made_[i];
    if (m.label && c.label_text != no_text_id) texts.text(m.label, c.label_text);
    if (c.kind != control_desc_t::kind_t::list) return;
    // Lists keep the page's font: the language gives them their entries only.
    for (const auto& [w, made] : {std::pair{&c.control, m.control}, std::pair{&c.twin, m.twin}}) {
        if (!made) continue;
        auto* box = static_cast<QComboBox*>(made);
        if (w->table) {
            // A table binds every entry the box currently holds, so its count must already match
            // the entries the table supplies.
            texts.items_from(box, box->count(), w->table, false);
            continue;
        }
        // Item k is bound by its index; entries without a text, such as fixed numbers, keep their
        // design text.
        for (std::size_t k = 0; k < w->items.size(); ++k)
            if (w->items[k].text != no_text_id)
                texts.items(box, {{static_cast<int>(k), w->items[k].text}}, false);
    }
}

// Captions and buttons are left out; only the parameter widgets, twins included, are returned.
std::vector<QWidget*> page_controls_t::widgets() const {
    std::vector<QWidget*> out;
    for (const made_t& m : made_) {
        out.push_back(m.control);
        if (m.twin) out.push_back(m.twin);
    }
    return out;
}
