#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <functional>

class QLabel;
class QWidget;

// Font heights in this program are cell heights (ascent + descent in pixels), as the layout
// tables and the drawing code give them; Qt sizes fonts by their em. These are the only places
// that convert between the two.

// Cells given in `face` take the em they take in `reference`: a face whose line has room for marks
// stacked above and below its letters would otherwise come out far smaller than `reference` in the
// same cell. `face` == `reference` measures the face by its own line again.
void measure_cells_as(const QString& face, const QString& reference);

// The pixel size that gives `font` a cell of `cell_height` pixels. A negative height is an em
// height already and is taken as it stands.
int font_pixel_size(const QFont& font, int cell_height);

// `font` resized to a cell of `cell_height` pixels (0 leaves it unchanged).
QFont font_with_cell_height(QFont font, int cell_height);

// The cell height of a font as it stands.
int font_cell_height(const QFont& font);

// The width of `text` on one line in `font`, as QFontMetrics gives it. The layout pass measures
// the same captions in the same few fonts over and over, so fonts sized in pixels (whose
// metrics do not depend on the screen) are measured once; the memory is dropped when the font
// database changes.
int text_advance(const QFont& font, const QString& text);
// The same for QFontMetrics::boundingRect(rect, flags, text).
QRect text_bounds(const QFont& font, const QRect& rect, int flags, const QString& text);

// No text is made smaller than this: below it, captions no longer read at 800 x 600.
constexpr int min_font_pixels = 9;
// ... except a text fitted to its room that shows whole there at no size from that one on: a cut
// text loses its end, or the marks below its letters, and a status's end says what matters. Such
// rooms come of a window smaller than its layout's design, as on an 800 x 600 screen with the
// window's frame.
constexpr int last_resort_font_pixels = 8;

// Captions too long for their room in some language are drawn smaller rather than cut. These
// make `font` a pixel smaller at a time until `fits` holds or it reaches `min_pixels`; a font
// not sized in pixels comes back as it is.
QFont shrink_font_until(QFont font, const std::function<bool(const QFont&)>& fits,
                        int min_pixels = min_font_pixels);
// ... until `text` takes at most `room` pixels on one line.
QFont shrink_font_to_width(QFont font, const QString& text, int room,
                           int min_pixels = min_font_pixels);
// ... until `fits` holds, where it holds at min_font_pixels; where not, at last_resort_font_pixels
// where it holds there; where not even there, at min_font_pixels.
QFont shrink_font_to_last_resort(QFont font, const std::function<bool(const QFont&)>& fits);

// How a text is drawn in its room: in which font, on one line or wrapped onto two.
struct line_fit_t {
    QFont font;
    bool two_lines = false;
};
// A text too long for its room on one line in `font`: the larger of a smaller font on one line
// and a smaller font on two lines (one line where they are alike), rather than losing its end.
// `one_line` and `two_lines` say whether the text fits the room in a font each way; `font` itself
// where it fits on one line. Where it fits neither way at min_font_pixels, the same down to
// last_resort_font_pixels; where not even there, one line at min_font_pixels.
line_fit_t fit_on_one_or_two_lines(const QFont& font,
                                   const std::function<bool(const QFont&)>& one_line,
                                   const std::function<bool(const QFont&)>& two_lines);

// The attributes (of those in `among`, QFont::ResolveProperties) `font`, the widget's font() or a
// change of it, sets that `w` may as well take from its parent: the parent hands them down at the
// same values. QWidget::font() reports what the widget inherits as set too, and there is no asking
// which of them it holds of its own.
uint parents_font_attributes(const QWidget* w, const QFont& font,
                             uint among = QFont::AllPropertiesResolved);

// Gives `w` the font `wanted`, usually its font() with something changed, holding as its own only
// the attributes in `own` (QFont::ResolveProperties) and those that differ from its parent's.
// Handed back to setFont as it stands, a copy of font() would fix everything the widget inherits:
// it would no longer follow its parent (the face the window changes with the language would stay
// behind on every control that ever had a size set, and whether it had one could depend on the
// order in which a pass sized a control and its parent).
void set_widget_font(QWidget* w, const QFont& wanted, uint own);

// The size step of a caption that fits it to its room after the layout pass, which gave it its
// size: `sized` is its font() at another size, or at the same, when nothing is done.
void set_widget_font_size(QWidget* w, const QFont& sized);

// The height a line of `text` in `font` needs where it is centred on its room, so that no glyph
// is cut: twice the farther of the ink's top and bottom from the middle of the font's line.
// Measured on the text as drawn, marks stacked above and below the letters included (Qt's tight
// bounds leave those out).
int centred_ink_height(const QFont& font, const QString& text);

// Where a label of plain text draws its text in `font`: its contents less its margin and less the
// indent on its aligned side, which Qt makes half an "x" in a framed label that sets none. A text
// wider than this is clipped to it.
QRect label_text_rect(const QLabel* label, const QFont& font);

// The rows `text` inks where QPainter::drawText draws it in a rectangle of `room` with `flags`
// (alignment, wrapping), from the rectangle's top: from the first row that holds ink to the row
// past the last, marks stacked above and below the letters included; empty where nothing is drawn.
// Qt places a line by its font's line, not by its ink, and clips lines taller than the rectangle to
// it: the ink may lie off the rectangle's middle, and whatever leaves the rectangle is lost.
struct ink_rows_t {
    int top = 0;
    int bottom = 0;
    bool inside(int height) const { return top >= 0 && bottom <= height; }
};
ink_rows_t drawn_ink_rows(const QFont& font, QSize room, int flags, const QString& text);

// Whether a label of plain text shows its text whole in `font`, on one line or, `wrapped`, word-
// wrapped onto two at most: no wider than the rectangle it draws the text in (label_text_rect),
// every glyph's ink inside it where the label draws it.
bool label_shows_whole(const QLabel* label, const QFont& font, bool wrapped);
