/*
 * Puts a language's texts, fonts and hints onto controls through lists of bindings that windows
 * record while building their controls, and checks afterwards what the controls show. Each
 * text_bindings_t registration call appends one binding, and apply later walks the list in that
 * order, so a step or a font binding takes effect exactly where it was registered. Bindings hold
 * QPointer, so a control destroyed in the meantime is skipped, not touched. ui_texts_t owns one
 * list per main-window area and per dialog and runs them: the main window's font first, then the
 * areas in enum order, then the dialogs in language_window_order.
 */
#include "shell/text_bindings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "localization/lang_data.h"
#include "platform/ab_col_bit_btn.h"
#include "platform/ab_label.h"
#include "platform/font_height.h"

namespace {

// The property that holds a control's text, by the control's kind (the most specific first).
void set_text(QObject* o, const QString& t) {
    // The first cast that succeeds wins, so the plain QWidget case has to stay last; placed
    // earlier, it would turn every label's or button's text into a window title.
    if (auto* m = qobject_cast<QMenu*>(o))
        m->setTitle(t);
    else if (auto* a = qobject_cast<QAction*>(o))
        a->setText(t);
    else if (auto* c = qobject_cast<TAbColBitBtn*>(o))
        c->setTextOn(t);
    else if (auto* d = qobject_cast<TAbLabel*>(o))
        d->setDigitText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(o))
        g->setTitle(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(o))
        b->setText(t);
    else if (auto* l = qobject_cast<QLabel*>(o))
        l->setText(t);
    else if (auto* e = qobject_cast<QLineEdit*>(o))
        e->setText(t);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(o))
        p->setPlainText(t);
    else if (auto* x = qobject_cast<QTextEdit*>(o))
        x->setPlainText(t);
    else if (auto* w = qobject_cast<QWidget*>(o))
        w->setWindowTitle(t);
}

// Reads back the same property set_text writes, in the same order of casts, so that mismatches
// compares like with like; an object that is not a widget gives an empty string.
QString shown_text(const QObject* o) {
    if (auto* m = qobject_cast<const QMenu*>(o)) return m->title();
    if (auto* a = qobject_cast<const QAction*>(o)) return a->text();
    if (auto* c = qobject_cast<const TAbColBitBtn*>(o)) return c->TextOn();
    if (auto* d = qobject_cast<const TAbLabel*>(o)) return d->DigitText();
    if (auto* g = qobject_cast<const QGroupBox*>(o)) return g->title();
    if (auto* b = qobject_cast<const QAbstractButton*>(o)) return b->text();
    if (auto* l = qobject_cast<const QLabel*>(o)) return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(o)) return e->text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(o)) return p->toPlainText();
    if (auto* x = qobject_cast<const QTextEdit*>(o)) return x->toPlainText();
    if (auto* w = qobject_cast<const QWidget*>(o)) return w->windowTitle();
    return {};
}

// Only widgets carry a font; a QAction or other plain object that is bound this way gets its text
// but no font.
void font_of(QObject* o, const lang_data_t& lang) {
    if (auto* w = qobject_cast<QWidget*>(o)) apply_language_font(w, lang);
}

// A table-driven item (items_from) asks its function at apply time, so it sees whatever an earlier
// step of the same pass filled in; any other item is looked up by its id.
QString item_text(const text_bindings_t::binding_t& b, const lang_data_t& lang) {
    return b.item_text ? b.item_text() : lang.decoded(b.id);
}

}  // namespace

void apply_language_font(QWidget* widget, const lang_data_t& lang) {
    if (!widget) return;
    // An empty font name in the language falls back to the application's face, so a language
    // always ends up with some family.
    QString face = lang.decoded_font_name();
    if (face.isEmpty()) face = QApplication::font().family();
    // The layout tables give cells drawn for the design face; every language reads at the size
    // those cells give it, whatever room its own face keeps above and below its letters.
    measure_cells_as(face, QStringLiteral("Calibri"));
    QFont font = widget->font();
    // Nothing to do when the widget already has this family set on itself; a family that is only
    // inherited does not count, so the font is still set explicitly.
    if (font.family() == face && widget->testAttribute(Qt::WA_SetFont)) return;
    // Only the family is changed on a copy of the widget's own font, so its size and style are
    // kept.
    font.setFamily(face);
    set_widget_font(widget, font, QFont::FamilyResolved | QFont::FamiliesResolved);
}

void text_bindings_t::text(QObject* control, TextId id) {
    bindings_.push_back({kind_t::text, control, id, 0, false, {}, {}});
}

void text_bindings_t::text_no_font(QObject* control, TextId id) {
    bindings_.push_back({kind_t::text_no_font, control, id, 0, false, {}, {}});
}

void text_bindings_t::font_only(QWidget* control) {
    bindings_.push_back({kind_t::font_only, control, no_text_id, 0, false, {}, {}});
}

// The font binding goes in before the item bindings, so apply gives the list its font before it
// replaces any item text.
void text_bindings_t::items(QComboBox* box, std::initializer_list<std::pair<int, TextId>> items,
                            bool with_font) {
    if (with_font) font_only(box);
    for (const auto& [index, id] : items)
        bindings_.push_back({kind_t::item, box, id, index, false, {}, {}});
}

void text_bindings_t::items_from(QComboBox* box, int count, std::function<QString(int)> text,
                                 bool with_font) {
    if (with_font) font_only(box);
    // Each lambda keeps its own i and its own copy of text, so item 2 of a box with count 4 always
    // asks text(2), whenever apply runs.
    for (int i = 0; i < count; ++i)
        bindings_.push_back(
            {kind_t::item, box, no_text_id, i, false, {}, [text, i] { return text(i); }});
}

void text_bindings_t::hint(QWidget* control, TextId id) {
    bindings_.push_back({kind_t::hint, control, id, 0, false, {}, {}});
}

void text_bindings_t::step(std::function<void(const lang_data_t&)> work) {
    bindings_.push_back({kind_t::step, nullptr, no_text_id, 0, false, std::move(work), {}});
}

void text_bindings_t::apply(const lang_data_t& lang) const {
    for (const binding_t& b : bindings_) {
        // A step has no control, so it is handled before the null-control check; it runs even when
        // every control of the list is gone.
        if (b.kind == kind_t::step) {
            if (b.step) b.step(lang);
            continue;
        }
        QObject* o = b.control.data();
        if (!o) continue;  // the control is gone
        switch (b.kind) {
            case kind_t::text:
                font_of(o, lang);
                set_text(o, lang.decoded(b.id));
                break;
            case kind_t::text_no_font:
                set_text(o, lang.decoded(b.id));
                break;
            case kind_t::font_only:
                font_of(o, lang);
                break;
            case kind_t::item:
                // Only an item the list already holds is replaced.
                if (auto* box = qobject_cast<QComboBox*>(o); box && b.index < box->count())
                    box->setItemText(b.index, item_text(b, lang));
                break;
            case kind_t::hint:
                if (auto* w = qobject_cast<QWidget*>(o)) w->setToolTip(lang.decoded(b.id));
                break;
            case kind_t::step:
                break;
        }
    }
}

// Lists, for every live binding that sets a text, item or hint, the control's object name with
// what it shows and what the language gives; steps and font-only bindings are skipped.
QStringList text_bindings_t::mismatches(const lang_data_t& lang) const {
    QStringList out;
    for (const binding_t& b : bindings_) {
        const QObject* o = b.control.data();
        if (!o) continue;
        QString shown, wanted;
        switch (b.kind) {
            case kind_t::text:
            case kind_t::text_no_font:
                shown = shown_text(o);
                wanted = lang.decoded(b.id);
                break;
            case kind_t::item:
                // An item outside the list leaves both strings empty, so it never counts as a
                // mismatch.
                if (auto* box = qobject_cast<const QComboBox*>(o); box && b.index < box->count()) {
                    shown = box->itemText(b.index);
                    wanted = item_text(b, lang);
                }
                break;
            case kind_t::hint:
                // A hint bound to a non-widget shows nothing, so it is reported whenever the
                // language gives it a non-empty text.
                if (auto* w = qobject_cast<const QWidget*>(o)) shown = w->toolTip();
                wanted = lang.decoded(b.id);
                break;
            default:
                continue;
        }
        if (shown != wanted) out << o->objectName() + ": " + shown + " / " + wanted;
    }
    return out;
}

void ui_texts_t::apply(const lang_data_t& lang, QWidget* main_window) const {
    apply_language_font(main_window, lang);
    for (const text_bindings_t& area : areas_) area.apply(lang);
    // Dialogs run in language_window_order, not in id order; a dialog missing from that order
    // never gets its texts here.
    for (dialog_id d : language_window_order) windows_[static_cast<int>(d)].apply(lang);
}

QStringList ui_texts_t::mismatches(const lang_data_t& lang) const {
    QStringList out;
    for (const text_bindings_t& area : areas_) out << area.mismatches(lang);
    for (dialog_id d : language_window_order) out << windows_[static_cast<int>(d)].mismatches(lang);
    return out;
}

// Counts every text, text_no_font, item and hint binding, whether or not its control still lives,
// and covers every dialog's list, not only those in language_window_order.
int ui_texts_t::text_count() const {
    int n = 0;
    auto count = [&n](const text_bindings_t& list) {
        for (const auto& b : list.bindings())
            if (b.kind != text_bindings_t::kind_t::step &&
                b.kind != text_bindings_t::kind_t::font_only)
                ++n;
    };
    for (const auto& area : areas_) count(area);
    for (const auto& window : windows_) count(window);
    return n;
}

// Gives the name as written in the dialog_id enum; a value outside the enum gives an empty string.
const char* dialog_name(dialog_id id) {
    switch (id) {
        case dialog_id::ChooseLastCOMForm:
            return "ChooseLastCOMForm";
        case dialog_id::ReserveGlassSettingsForm:
            return "ReserveGlassSettingsForm";
        case dialog_id::AutodetectCOMForm:
            return "AutodetectCOMForm";
        case dialog_id::InjectorTypeConfigForm:
            return "InjectorTypeConfigForm";
        case dialog_id::ModifyValueForm:
            return "ModifyValueForm";
        case dialog_id::Plot3DForm:
            return "Plot3DForm";
        case dialog_id::CharPointEditForm:
            return "CharPointEditForm";
        case dialog_id::ChangeMappingSettingsForm:
            return "ChangeMappingSettingsForm";
        case dialog_id::AutodetectOBDForm:
            return "AutodetectOBDForm";
        case dialog_id::FreesFramesForm:
            return "FreesFramesForm";
        case dialog_id::InjectorsHeatingForm:
            return "InjectorsHeatingForm";
        case dialog_id::DescribeOBDErrorCodesForm:
            return "DescribeOBDErrorCodesForm";
        case dialog_id::CarDataForm:
            return "CarDataForm";
        case dialog_id::DescribeECUErrorCodesForm:
            return "DescribeECUErrorCodesForm";
        case dialog_id::MiniRestoreCloseForm:
            return "MiniRestoreCloseForm";
    }
    return "";
}
