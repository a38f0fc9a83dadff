#include "support/layout_faults.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "platform/ab_col_bit_btn.h"
#include "platform/ab_led.h"
#include "platform/ab_slider.h"
#include "platform/font_height.h"
#include "platform/paint_box.h"

namespace test_support {

namespace {

QString size_text(QSize s) {
    return QString("%1x%2").arg(s.width()).arg(s.height());
}

QString rect_text(const QRect& r) {
    return QString("(%1,%2 %3)").arg(r.x()).arg(r.y()).arg(size_text(r.size()));
}

// One line of text in the widget's font: its advance and the height its ink needs.
std::function<QSize(int)> one_line(const QWidget* w, const QString& text) {
    const QFont font = w->font();
    return [font, text](int) {
        return QSize(QFontMetrics(font).horizontalAdvance(text), centred_ink_height(font, text));
    };
}

// A caption's text as drawn: "&" marks the shortcut letter and "&&" is one "&".
QString drawn_caption(QString text) {
    text.replace("&&", QChar(0xE000));
    text.remove('&');
    return text.replace(QChar(0xE000), "&");
}

void add_text(layout_item_t& item, const QString& text, QSize room,
              std::function<QSize(int)> need) {
    if (text.isEmpty()) return;
    item.text = text;
    item.text_pixels = QFontInfo(item.widget->font()).pixelSize();
    item.text_room = room;
    item.text_need = std::move(need);
}

// The room a check box or radio button leaves its caption beside the indicator.
QSize caption_room(QAbstractButton* b, QStyle::SubElement contents) {
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    return b->style()->subElementRect(contents, &option, b).size();
}

// Where a line edit draws its text, as it lays its text out: inside its frame and text margins,
// less two pixels on either side.
int line_edit_text_width(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit->isReadOnly()) option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    const QRect contents = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                               .marginsRemoved(edit->textMargins());
    constexpr int side_margin = 2;
    return contents.width() - 2 * side_margin;
}

// The labels a slider draws under its scale, each an item of the slider's face: a label must not
// reach past the face (under its edge, or out of the control) nor run into its neighbour.
void add_scale_labels(const TAbHSlider* slider, std::vector<layout_item_t>& items) {
    const QRect face = slider->face_rect();
    const QStringList labels = slider->ScaleLabels();
    for (int i = 0; i < labels.size(); ++i) {
        layout_item_t item;
        item.name = slider->objectName() + " label " + labels[i];
        item.parent = slider;
        item.parent_name = slider->objectName();
        item.parent_size = face.size();
        item.rect = slider->scale_label_rect(i).translated(-face.topLeft());
        item.text = labels[i];
        item.text_pixels = QFontInfo(slider->scale_font()).pixelSize();
        items.push_back(item);
    }
}

// A text under the smallest size where the fit takes its last resort: the size a pixel under it,
// where the text shows whole neither on one line nor on two at the smallest.
bool last_resort(const layout_item_t& item, int min_pixels) {
    return item.text_pixels >= last_resort_font_pixels && item.shows_whole_at &&
           !item.shows_whole_at(min_pixels);
}

}  // namespace

int min_text_pixels_for(const QWidget& main_window) {
    const QSize whole = main_window.frameGeometry().size();
    return whole.width() >= frame_design::min_width && whole.height() >= frame_design::min_height
               ? min_text_pixels
               : 0;
}

overlap_t designed_overlap(const layout_item_t& lower, const layout_item_t& upper) {
    // Titles and legends are laid on the canvas they head.
    auto canvas = [](const layout_item_t& i) {
        return qobject_cast<TPaintBox*>(i.widget) != nullptr;
    };
    auto label = [](const layout_item_t& i) { return qobject_cast<QLabel*>(i.widget) != nullptr; };
    if ((canvas(lower) && label(upper)) || (label(lower) && canvas(upper)))
        return overlap_t::allowed;
    // A caption's label may run under the box it names, laid at its end: the text must end
    // before the box.
    if (label(lower) && qobject_cast<QCheckBox*>(upper.widget) && upper.rect.x() > lower.rect.x())
        return overlap_t::covers_text_end;
    // A check box without a caption shows only its box, at its left: a control may lie over the
    // rest.
    if (auto* box = qobject_cast<QCheckBox*>(lower.widget); box && lower.text.isEmpty()) {
        QStyleOptionButton option;
        option.initFrom(box);
        const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, box);
        if (upper.rect.x() >= lower.rect.x() + indicator) return overlap_t::allowed;
    }
    // A bare frame or shape is drawn under the controls it surrounds or underlines.
    const QWidget* w = lower.widget;
    const bool decoration = lower.name.startsWith("Shape") ||
                            (w && lower.text.isEmpty() && w->findChildren<QWidget*>().isEmpty() &&
                             (std::strcmp(w->metaObject()->className(), "QWidget") == 0 ||
                              (w->inherits("QFrame") && !w->inherits("QLabel") &&
                               !w->inherits("QAbstractScrollArea"))));
    return decoration ? overlap_t::allowed : overlap_t::fault;
}

std::vector<std::string> layout_faults(const std::vector<layout_item_t>& items,
                                       const QString& where, const overlap_rule_t& rule,
                                       int min_pixels) {
    std::vector<std::string> out;
    auto note = [&](const layout_item_t& item, const QString& what) {
        out.push_back((where + " " + item.name + ": " + what).toStdString());
    };
    auto judge = [&rule](const layout_item_t& lower, const layout_item_t& upper) {
        return rule ? rule(lower, upper) : designed_overlap(lower, upper);
    };
    using index_iter = std::vector<std::size_t>::const_iterator;
    auto check_item = [&](std::size_t i, index_iter first, index_iter last) {
        const layout_item_t& item = items[i];
        // A scroll box's content is taller than the box by design; a shape may reach past its
        // window's edge, where it is cut off on purpose (the caption bar's rounded end).
        if (!item.rect.isEmpty() && !item.parent_name.startsWith("ScrollBox") &&
            !item.name.startsWith("Shape") &&
            !QRect(QPoint(), item.parent_size).contains(item.rect))
            note(item,
                 QString("%1 leaves %2 (%3)")
                     .arg(rect_text(item.rect), item.parent_name, size_text(item.parent_size)));
        QSize room = item.text_room;
        for (auto sibling = first; sibling != last; ++sibling) {
            const std::size_t j = *sibling;
            const layout_item_t& other = items[j];
            if (j == i || !item.checks_overlaps || !other.checks_overlaps ||
                !item.rect.intersects(other.rect))
                continue;
            const overlap_t under = judge(item, other);
            if (under == overlap_t::covers_text_end)
                room.setWidth(std::min(room.width(), other.rect.x() - item.rect.x() - 2));
            if (i < j && under == overlap_t::fault && judge(other, item) == overlap_t::fault)
                note(item, "overlaps " + other.name);
        }
        if (!item.text.isEmpty() && item.text_pixels > 0 && item.text_pixels < min_pixels &&
            !last_resort(item, min_pixels))
            note(item, QString("\"%1\" at %2 px, under %3")
                           .arg(item.text)
                           .arg(item.text_pixels)
                           .arg(min_pixels));
        if (item.text.isEmpty() || !item.text_need) return;
        const QSize need = item.text_need(room.width());
        if (need.width() > room.width() || need.height() > room.height())
            note(item, QString("\"%1\" needs %2, has %3")
                           .arg(item.text, size_text(need), size_text(room)));
    };
    // Controls meet only their siblings: the items by parent, each parent's in a run.
    std::vector<std::size_t> by_parent(items.size());
    std::iota(by_parent.begin(), by_parent.end(), 0);
    std::stable_sort(by_parent.begin(), by_parent.end(), [&items](std::size_t a, std::size_t b) {
        return std::less<const void*>()(items[a].parent, items[b].parent);
    });
    for (auto run = by_parent.begin(); run != by_parent.end();) {
        const auto run_end = std::find_if(run, by_parent.end(), [&](std::size_t k) {
            return items[k].parent != items[*run].parent;
        });
        for (auto at = run; at != run_end; ++at) check_item(*at, run, run_end);
        run = run_end;
    }
    return out;
}

layout_item_t widget_item(QWidget* w) {
    layout_item_t item;
    item.name = w->objectName();
    item.widget = w;
    item.rect = w->geometry();
    if (QWidget* parent = w->parentWidget()) {
        item.parent = parent;
        item.parent_name = parent->objectName();
        item.parent_size = parent->size();
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const bool rich =
            label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (label->pixmap().isNull() && !rich) {
            const QFont font = label->font();
            const QString text = label->text();
            // The room is where the label draws its text, its frame's indent left out. Qt places
            // the lines by the font's line, not their ink, and clips lines taller than the room
            // to it: every glyph's ink must lie inside, where the label draws it.
            const QSize inside = label_text_rect(label, font).size();
            const int wrap = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
            const int flags = int(label->alignment()) | wrap;
            add_text(item, text, inside, [font, flags, wrap, text, inside](int width) {
                const QRect need =
                    QFontMetrics(font).boundingRect(QRect(0, 0, width, 1 << 16), wrap, text);
                const ink_rows_t ink =
                    drawn_ink_rows(font, QSize(width, inside.height()), flags, text);
                return QSize(need.width(),
                             std::max(ink.bottom, inside.height()) - std::min(ink.top, 0));
            });
            item.shows_whole_at = [label](int pixels) {
                QFont f = label->font();
                f.setPixelSize(pixels);
                return label_shows_whole(label, f, false) || label_shows_whole(label, f, true);
            };
        }
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        add_text(item, box->title(), QSize(box->width() - 16, box->height()),
                 one_line(box, box->title()));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        const QFont font = edit->font();
        const QString text = edit->text();
        // Wider than its room with the cursor after it, the edit scrolls the text.
        add_text(item, text, QSize(line_edit_text_width(edit), edit->height()), [font, text](int) {
            return QSize(QFontMetrics(font).horizontalAdvance(text) + 1, 0);
        });
    } else if (auto* button = qobject_cast<TAbColBitBtn*>(w)) {
        add_text(item, button->text(), button->caption_rect().size(),
                 one_line(button, button->text()));
    } else if (auto* lamp = qobject_cast<TAbLED*>(w)) {
        add_text(item, lamp->Caption(),
                 QSize(lamp->width() - lamp->lamp_rect().right() - 4, lamp->height()),
                 one_line(lamp, lamp->Caption()));
    } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
        const QString text = drawn_caption(check->text());
        add_text(item, text, caption_room(check, QStyle::SE_CheckBoxContents),
                 one_line(check, text));
    } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
        const QString text = drawn_caption(radio->text());
        add_text(item, text, caption_room(radio, QStyle::SE_RadioButtonContents),
                 one_line(radio, text));
    } else if (auto* push = qobject_cast<QPushButton*>(w)) {
        const QString text = drawn_caption(push->text());
        add_text(item, text, QSize(push->width() - 4, push->height()), one_line(push, text));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // A list shows its choice as the style fits it (elided where too long): only its size
        // is checked.
        item.text = combo->currentText();
        item.text_pixels = QFontInfo(combo->font()).pixelSize();
    }
    return item;
}

std::vector<std::string> window_layout_faults(QWidget* top, const QString& where,
                                              const overlap_rule_t& rule, int min_pixels) {
    std::vector<layout_item_t> items;
    for (QWidget* w : top->findChildren<QWidget*>()) {
        // Qt's own parts of a control (a scroll area's viewport, a spin box's line edit) are the
        // control's business.
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_") || w->isWindow() ||
            !w->isVisibleTo(top))
            continue;
        items.push_back(widget_item(w));
        if (auto* slider = qobject_cast<TAbHSlider*>(w)) add_scale_labels(slider, items);
    }
    return layout_faults(items, where, rule, min_pixels);
}

int report_layout_faults(const std::vector<std::string>& faults, int limit) {
    int n = 0;
    for (const std::string& f : faults)
        if (++n <= limit) ADD_FAILURE() << f;
    return n;
}

}  // namespace test_support
