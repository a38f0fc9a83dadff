// Where the texts of a language go. Each window (and each area of the main window) keeps an
// ordered list of bindings that its code registers where it builds its controls; applying a
// language walks the lists in their fixed order. A window added later registers its texts the
// same way, through TMainForm::Texts().
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "localization/text_id.h"
#include "shell/dialogs.h"

class QComboBox;
class QObject;
class QWidget;
class lang_data_t;

// A binding that names no text (fonts, items from a table, steps).
inline constexpr TextId no_text_id = TextId(std::uint32_t{});

class text_bindings_t {
  public:
    enum class kind_t {
        text,          // font name and charset, then the text
        text_no_font,  // the text alone (menu items, lists marked without font)
        font_only,     // font name and charset; the text is set at run time by its module
        item,          // one list item, replaced in place
        hint,          // the control's hint (tool tip)
        step,          // work done at this place of the pass
    };
    struct binding_t {
        kind_t kind;
        QPointer<QObject> control;
        TextId id = no_text_id;
        int index = 0;      // item: the list index
        bool font = false;  // item: whether the list gets the font first
        std::function<void(const lang_data_t&)> step;
        std::function<QString()> item_text;  // item: text taken from a table filled earlier
    };

    // The text property depends on the control: the title of a menu or group box, the text of a
    // menu item, button, check box, label or edit, TextOn of a coloured button, DigitText of a
    // digit label, and the caption of a window.
    void text(QObject* control, TextId id);
    void text_no_font(QObject* control, TextId id);
    void font_only(QWidget* control);
    // Items {index, id} of a list; with_font gives the list the language's font first.
    void items(QComboBox* box, std::initializer_list<std::pair<int, TextId>> items, bool with_font);
    // Items 0 to count - 1 from a table that an earlier step of the pass fills.
    void items_from(QComboBox* box, int count, std::function<QString(int)> text, bool with_font);
    void hint(QWidget* control, TextId id);
    void step(std::function<void(const lang_data_t&)> work);

    void apply(const lang_data_t& lang) const;

    const std::vector<binding_t>& bindings() const { return bindings_; }
    // Bindings whose control does not show what the language gives it ("name: shown / wanted");
    // a check for tests and debugging.
    QStringList mismatches(const lang_data_t& lang) const;

  private:
    std::vector<binding_t> bindings_;
};

// The areas of the main window, in the order the language pass visits them.
enum class text_area : int {
    Menus,
    SidePanels,
    Parameters,
    Autoadaptation,
    Map2D,
    Map3D,
    Oscilloscopes,
    Diagnostics,
    OBDReadings,
    Advanced,
};
constexpr int text_area_count = 10;

// Every binding list of the program.
class ui_texts_t {
  public:
    text_bindings_t& area(text_area a) { return areas_[static_cast<int>(a)]; }
    text_bindings_t& window(dialog_id d) { return windows_[static_cast<int>(d)]; }

    // The main window's font, then its areas in order, then the other windows in their order.
    void apply(const lang_data_t& lang, QWidget* main_window) const;
    QStringList mismatches(const lang_data_t& lang) const;
    // How many bindings that set a text there are in all (for tests and checks).
    int text_count() const;

  private:
    std::array<text_bindings_t, text_area_count> areas_;
    std::array<text_bindings_t, dialog_count> windows_;
};

// Gives a widget the language's font face (the size stays). Qt fonts have no charset: the
// charset only decides how the language's bytes are decoded, which the table does.
void apply_language_font(QWidget* widget, const lang_data_t& lang);
