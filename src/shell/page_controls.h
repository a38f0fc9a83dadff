// The controls of a settings page, each described once. From one descriptor the page builds a
// control with its caption and its family twin, names them, connects the user's choice to the
// parameter's setter, fills the control from the parameter image, shows it for the controller's
// family, registers its texts for the language pass and knows its cell on the page's grid.
// A page adds a control by adding a descriptor; a page that needs another kind of control (a
// lamp, a slider, a check box) adds the kind here, so every page keeps following one pattern.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "shell/text_bindings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;
class TAbHSlider;
class TNumEdit;

// Which controller family shows a control and its caption.
enum class shown_for_t { every_family, duro_family, pikar_family };

// One entry of a drop-down list: what it shows until a language is applied, and the language
// text that replaces it then (none: a fixed entry such as "12" volts).
struct list_item_t {
    QString design;
    TextId text = no_text_id;
};

// The entry a list of `count` entries shows for a stored index; -1 (no entry) for an index the
// list does not have, so a value the program does not know is neither shown as another one nor
// written back.
int list_entry(int stored, int count);

// The lowest value a field takes when no sign can be typed: only the key filter keeps such a
// field at 0 and above.
long double no_lower_limit();

// A numeric field of the settings windows: both limits on, decimals allowed when the format has
// them.
TNumEdit* make_num_edit(QWidget* parent, const char* name, const char* format, long double min,
                        long double max);

// The kit of a page's plain controls: each carries the name it is given as its objectName and
// shows its design text until a language is applied. Buttons and check boxes take the focus by
// Tab only, so a click leaves it where the installer was typing.
template <typename T>
T* make_named(QWidget* parent, const QString& name) {
    T* w = new T(parent);
    w->setObjectName(name);
    return w;
}
QGroupBox* make_group(QWidget* parent, const QString& name, const QString& design_title);
QLabel* make_label(QWidget* parent, const QString& name, const QString& design_text);
QPushButton* make_button(QWidget* parent, const QString& name, const QString& design_text);
QCheckBox* make_check(QWidget* parent, const QString& name, const QString& design_text);
// A slider over [from, to] with `steps` scale marks of `sub_steps` parts each.
TAbHSlider* make_slider(QWidget* parent, const QString& name, double from, double to, int steps,
                        int sub_steps);

struct control_desc_t {
    enum class kind_t { list, number };

    // One widget of the control: the control itself, or its family twin, which shares the
    // caption, the accessors and the handler and is shown on the other family's controllers.
    struct widget_t {
        const char* name = nullptr;
        std::vector<list_item_t> items;
        // The entries a table holds that the language pass fills before the lists: entry i
        // shows table(i); until then `items` gives the placeholders.
        std::function<QString(int)> table;
        // Where the page keeps the made widget.
        std::function<void(QWidget*)> keep;
    };

    kind_t kind = kind_t::list;
    widget_t control;
    // With a twin, `control` is the Duro family's and `twin` the Pikar family's; a twin without a
    // name: the control has none.
    widget_t twin;
    shown_for_t shown = shown_for_t::every_family;

    // The caption in front of the control.
    const char* label = nullptr;
    const char* label_design = "";
    TextId label_text = no_text_id;
    std::function<void(QWidget*)> keep_label;

    // A number's format and limits; a read-only number has no handler.
    const char* format = "#0";
    long double min = 0;
    long double max = 0;
    bool read_only = false;

    // Its cell on the page's grid of its group box: line from 1, column 0 or 1 (caption and
    // control take the two grid columns of that column).
    int line = 0;
    int column = 0;

    // The accessor pair. A list: the entry the image stands for, and what the entry the user
    // chose writes. A number: the value the field shows for the image, and what the value the
    // user left in the field writes.
    std::function<int()> entry;
    std::function<void(int)> choose;
    std::function<long double()> value;
    std::function<void(long double)> set_value;
    // What else a change by the user asks for, after the write (this page, other views,
    // dialogs).
    std::function<void()> then;

    // A "..." button beside the control that opens its settings dialog; hidden until the page
    // shows it.
    const char* button = nullptr;
    std::function<void()> click;
    std::function<void(QWidget*)> keep_button;

    // ---- describing ----
    static control_desc_t list(const char* name, std::vector<list_item_t> items);
    static control_desc_t number(const char* name, const char* format, long double min,
                                 long double max);
    // Stores a made widget where the page keeps it.
    template <typename T>
    static std::function<void(QWidget*)> kept_in(T** slot) {
        return [slot](QWidget* w) { *slot = static_cast<T*>(w); };
    }
    template <typename T>
    control_desc_t& into(T** slot) {
        control.keep = kept_in(slot);
        return *this;
    }
    template <typename T>
    control_desc_t& with_twin(const char* name, std::vector<list_item_t> items, T** slot) {
        twin.name = name;
        twin.items = std::move(items);
        twin.keep = kept_in(slot);
        return *this;
    }
    control_desc_t& from_tables(std::function<QString(int)> table,
                                std::function<QString(int)> twin_table);
    control_desc_t& only_for(shown_for_t family);
    control_desc_t& caption(const char* name, const char* design, TextId text, QLabel** slot);
    control_desc_t& cell(int line, int column);
    control_desc_t& entry_of(std::function<int()> read, std::function<void(int)> write);
    control_desc_t& value_of(std::function<long double()> read,
                             std::function<void(long double)> write = {});
    control_desc_t& shows_only();
    control_desc_t& and_then(std::function<void()> next);
    template <typename T>
    control_desc_t& with_button(const char* name, std::function<void()> on_click, T** slot) {
        button = name;
        click = std::move(on_click);
        keep_button = kept_in(slot);
        return *this;
    }
};

class page_controls_t {
  public:
    page_controls_t() = default;
    // The widgets' handlers refer to the descriptors where they are kept.
    page_controls_t(const page_controls_t&) = delete;
    page_controls_t& operator=(const page_controls_t&) = delete;

    // A group box on `page`; the controls added after it sit in it.
    QGroupBox* group(QWidget* page, const char* name, const char* design_title, TextId title);
    // Builds the control, its twin, caption and button in the current group box, names them
    // and connects them to the descriptor's accessors.
    const control_desc_t& add(control_desc_t control);

    // Sets every control (both twins) from the parameter image, in the order they were added.
    // A number the field has to clamp raises its change, which writes the clamped value back.
    void fill() const;
    // Shows each control and its caption for the family that offers it.
    void show_family(bool duro, bool pikar) const;
    // Group titles, captions and list entries, in the order of the page.
    void register_texts(text_bindings_t& texts) const;

    const std::deque<control_desc_t>& controls() const { return controls_; }
    // Every parameter control and twin, in the order they were added (the focus order).
    std::vector<QWidget*> widgets() const;

  private:
    struct group_t {
        QGroupBox* box;
        TextId title;
    };
    struct made_t {
        QGroupBox* group;
        QLabel* label;
        QWidget* control;
        QWidget* twin;
    };
    void changed(const control_desc_t& c, QWidget* sender) const;
    void register_control_texts(text_bindings_t& texts, std::size_t i) const;

    std::vector<group_t> groups_;
    std::deque<control_desc_t> controls_;
    std::vector<made_t> made_;
};
