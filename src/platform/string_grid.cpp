/*
 * Implements a text grid on a scroll area whose vertical scroll bar value is the first scrolled
 * row, top_row_. Only rows scroll: fixed rows are painted first, then rows from top_row_ on.
 * Widths, heights and cell strings live in vectors whose sizes are the column and row counts, and
 * every resize clamps the fixed counts, the current cell and the top row back into range. Geometry
 * is found by summing sizes, each followed by the grid line when lines are on. Mouse and key input
 * goes through move_current, which can be refused by OnSelectCell; setCol, setRow and setSelection
 * change the state without asking.
 */
#include "platform/string_grid.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "platform/instrument_paint.h"

TStringGrid::TStringGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tracking lets MouseMove be emitted while hovering with no button held.
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole viewport itself, so Qt need not erase it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setColCount(5);
    setRowCount(5);
}

void TStringGrid::setColCount(int n) {
    // Counts below 1 become 1, so a row and a column always remain; new columns get the default
    // width and empty text in every row.
    n = std::max(n, 1);
    col_widths_.resize(size_t(n), default_col_width_);
    for (QStringList& r : cells_) r.resize(n);
    // At most n - 1 fixed columns, so one selectable column is left; shrinking to 1 column makes
    // fixed_cols_ 0.
    fixed_cols_ = std::min(fixed_cols_, n - 1);
    setCol(std::min(col_, n - 1));
    Invalidate();
}

void TStringGrid::setRowCount(int n) {
    n = std::max(n, 1);
    row_heights_.resize(size_t(n), default_row_height_);
    // New rows get ColCount() empty strings, keeping every row as wide as the column count.
    cells_.resize(size_t(n), QStringList(QList<QString>(ColCount())));
    // Done before setRow, which clamps against fixed_rows_.
    fixed_rows_ = std::min(fixed_rows_, n - 1);
    setRow(std::min(row_, n - 1));
    // Re-clamps the top row against the new count so no blank space is left below the last row.
    setTopRow(top_row_);
    update_scroll_bar();
    Invalidate();
}

void TStringGrid::setFixedCols(int n) {
    fixed_cols_ = std::max(0, std::min(n, ColCount() - 1));
    // Pushes the current cell out of the new header; setCol also collapses the selection to it.
    if (col_ < fixed_cols_) setCol(fixed_cols_);
    Invalidate();
}

void TStringGrid::setFixedRows(int n) {
    fixed_rows_ = std::max(0, std::min(n, RowCount() - 1));
    if (row_ < fixed_rows_) setRow(fixed_rows_);
    setTopRow(top_row_);
    update_scroll_bar();
    Invalidate();
}

void TStringGrid::setDefaultColWidth(int w) {
    default_col_width_ = std::max(0, w);
    // Overwrites every column's own width, not only new ones.
    std::fill(col_widths_.begin(), col_widths_.end(), default_col_width_);
    Invalidate();
}

void TStringGrid::setDefaultRowHeight(int h) {
    default_row_height_ = std::max(0, h);
    std::fill(row_heights_.begin(), row_heights_.end(), default_row_height_);
    update_scroll_bar();
    Invalidate();
}

void TStringGrid::setColWidths(int col, int w) {
    // col must lie in 0..ColCount()-1.
    col_widths_[size_t(col)] = std::max(0, w);
    Invalidate();
}

void TStringGrid::setRowHeights(int row, int h) {
    row_heights_[size_t(row)] = std::max(0, h);
    update_scroll_bar();
    Invalidate();
}

void TStringGrid::setGridLineWidth(int w) {
    // The width only counts while grid lines are on, through line().
    line_width_ = std::max(0, w);
    update_scroll_bar();
    Invalidate();
}

void TStringGrid::setGridLines(bool on) {
    grid_lines_ = on;
    update_scroll_bar();
    Invalidate();
}

void TStringGrid::setDefaultDrawing(bool on) {
    default_drawing_ = on;
    Invalidate();
}

void TStringGrid::setScrollBars(bool vertical) {
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    update_scroll_bar();
}

void TStringGrid::setBorder(bool on) {
    setFrameStyle(on ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
}

void TStringGrid::setColor(TColor c) {
    color_ = c;
    Invalidate();
}

void TStringGrid::setFixedColor(TColor c) {
    fixed_color_ = c;
    Invalidate();
}

void TStringGrid::setFontColor(TColor c) {
    font_color_ = c;
    Invalidate();
}

QString TStringGrid::Cells(int col, int row) const {
    // Out-of-range cells read as an empty string.
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return QString();
    return cells_[size_t(row)][col];
}

void TStringGrid::setCells(int col, int row, const QString& text) {
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return;
    // Unchanged text skips the repaint.
    if (cells_[size_t(row)][col] == text) return;
    cells_[size_t(row)][col] = text;
    Invalidate();
}

void TStringGrid::setCol(int col) {
    // Clamps into the non-fixed columns, resets the anchor and collapses the selection to the
    // current cell; columns never scroll, so nothing else moves.
    col_ = std::max(fixed_cols_, std::min(col, ColCount() - 1));
    anchor_col_ = col_;
    selection_ = TGridRect{col_, row_, col_, row_};
    Invalidate();
}

void TStringGrid::setRow(int row) {
    row_ = std::max(fixed_rows_, std::min(row, RowCount() - 1));
    anchor_row_ = row_;
    selection_ = TGridRect{col_, row_, col_, row_};
    // Unlike setCol, the row is also scrolled into view.
    scroll_into_view(row_);
    Invalidate();
}

void TStringGrid::setSelection(const TGridRect& r) {
    auto clampc = [this](int c) { return std::max(fixed_cols_, std::min(c, ColCount() - 1)); };
    auto clampr = [this](int r) { return std::max(fixed_rows_, std::min(r, RowCount() - 1)); };
    // Corners are normalised and clamped into the non-fixed area: {Left 5, Right 2} becomes Left
    // 2, Right 5. The current cell becomes the top-left corner, without scrolling.
    selection_ = TGridRect{clampc(std::min(r.Left, r.Right)), clampr(std::min(r.Top, r.Bottom)),
                           clampc(std::max(r.Left, r.Right)), clampr(std::max(r.Top, r.Bottom))};
    col_ = anchor_col_ = selection_.Left;
    row_ = anchor_row_ = selection_.Top;
    Invalidate();
}

int TStringGrid::VisibleRowCount() const {
    int y = 0;
    for (int r = 0; r < fixed_rows_; ++r) y += row_heights_[size_t(r)] + line();
    int n = 0;
    for (int r = top_row_; r < RowCount(); ++r) {
        y += row_heights_[size_t(r)];
        if (y > viewport()->height()) break;
        y += line();
        ++n;
    }
    return n;
}

void TStringGrid::setTopRow(int row) {
    const int last = RowCount() - 1;
    int top = std::max(fixed_rows_, std::min(row, last));
    // Do not scroll further than needed to show the last row.
    while (top > fixed_rows_) {
        int y = 0;
        for (int r = 0; r < fixed_rows_; ++r) y += row_heights_[size_t(r)] + line();
        for (int r = top - 1; r <= last; ++r) y += row_heights_[size_t(r)] + line();
        if (y - line() > viewport()->height()) break;
        --top;
    }
    // Unchanged top touches neither the scroll bar nor the paint.
    if (top == top_row_) return;
    top_row_ = top;
    if (verticalScrollBar()->value() != top_row_) {
        // Blocking the bar keeps setValue from coming back into setTopRow through
        // scrollContentsBy.
        const QSignalBlocker block(verticalScrollBar());
        verticalScrollBar()->setValue(top_row_);
    }
    Invalidate();
}

void TStringGrid::update_scroll_bar() {
    QScrollBar* bar = verticalScrollBar();
    const QSignalBlocker block(bar);
    // The highest useful top row: the one that just shows the last row.
    int max_top = RowCount() - 1;
    int y = 0;
    for (int r = 0; r < fixed_rows_; ++r) y += row_heights_[size_t(r)] + line();
    for (int r = RowCount() - 1; r >= fixed_rows_; --r) {
        y += row_heights_[size_t(r)];
        if (y > viewport()->height()) break;
        y += line();
        max_top = r;
    }
    if (max_top < fixed_rows_) max_top = fixed_rows_;
    // The range must be set before the value, since the bar clamps values to its range.
    bar->setRange(fixed_rows_, max_top);
    bar->setPageStep(std::max(1, VisibleRowCount()));
    bar->setValue(top_row_);
}

// Fixed rows are always shown; a row above the top becomes the top.
void TStringGrid::scroll_into_view(int row) {
    if (row < fixed_rows_) return;
    if (row < top_row_) {
        setTopRow(row);
        return;
    }
    // Steps the top one row at a time because rows can differ in height; stops when setTopRow
    // cannot move further.
    while (row >= top_row_ + std::max(1, VisibleRowCount()) && top_row_ < row) {
        const int before = top_row_;
        setTopRow(top_row_ + 1);
        if (top_row_ == before) break;
    }
}

// Sums widths and lines before col; with col = ColCount() it is the full width plus one trailing
// line.
int TStringGrid::col_left(int col) const {
    int x = 0;
    for (int c = 0; c < col; ++c) x += col_widths_[size_t(c)] + line();
    return x;
}

int TStringGrid::row_top(int row) const {
    int y = 0;
    if (row < fixed_rows_) {
        for (int r = 0; r < row; ++r) y += row_heights_[size_t(r)] + line();
        return y;
    }
    // Rows below the viewport still get a y, beyond its height.
    if (row < top_row_) return -1;
    for (int r = 0; r < fixed_rows_; ++r) y += row_heights_[size_t(r)] + line();
    for (int r = top_row_; r < row; ++r) y += row_heights_[size_t(r)] + line();
    return y;
}

QRect TStringGrid::CellRect(int col, int row) const {
    if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return QRect();
    const int top = row_top(row);
    // A row partly cut at the bottom still gets a rectangle; the grid line is not part of it.
    if (top < 0 || top >= viewport()->height()) return QRect();
    return QRect(col_left(col), top, col_widths_[size_t(col)], row_heights_[size_t(row)]);
}

void TStringGrid::MouseToCell(int x, int y, int& col, int& row) const {
    col = row = -1;
    int left = 0;
    for (int c = 0; c < ColCount(); ++c) {
        const int w = col_widths_[size_t(c)] + line();
        if (x >= left && x < left + w) {
            col = c;
            break;
        }
        left += w;
    }
    int top = 0;
    auto hit = [&](int r) {
        const int h = row_heights_[size_t(r)] + line();
        if (y >= top && y < top + h) row = r;
        top += h;
    };
    for (int r = 0; r < fixed_rows_ && row < 0; ++r) hit(r);
    for (int r = top_row_; r < RowCount() && row < 0; ++r) hit(r);
    // Negative coordinates clear both, even where the other one hit a cell.
    if (x < 0 || y < 0) col = row = -1;
}

// The handler sees the clamped cell; a refusal returns false and changes nothing.
bool TStringGrid::move_current(int col, int row, bool extend) {
    col = std::max(fixed_cols_, std::min(col, ColCount() - 1));
    row = std::max(fixed_rows_, std::min(row, RowCount() - 1));
    bool allowed = true;
    if (OnSelectCell) OnSelectCell(this, col, row, allowed);
    if (!allowed) return false;
    col_ = col;
    row_ = row;
    // The anchor stays only when extending with range select on; anchor (2,3) and a move to (4,1)
    // give the selection {2,1,4,3}.
    if (!extend || !range_select_) {
        anchor_col_ = col;
        anchor_row_ = row;
    }
    selection_ = TGridRect{std::min(anchor_col_, col_), std::min(anchor_row_, row_),
                           std::max(anchor_col_, col_), std::max(anchor_row_, row_)};
    scroll_into_view(row_);
    Invalidate();
    return true;
}

void TStringGrid::paint_cell(int col, int row, const QRect& rect) {
    const bool fixed = col < fixed_cols_ || row < fixed_rows_;
    // Fixed cells carry only gdFixed and are never selected or focused.
    TGridDrawState state = fixed ? TGridDrawState(gdFixed) : 0u;
    if (!fixed) {
        if (hasFocus() && col == col_ && row == row_) state |= gdFocused;
        if (selection_.contains(col, row)) state |= gdSelected;
    }
    canvas_.set_font(font(), font_color_);
    canvas_.Brush = TBrush{color_, bsSolid};
    canvas_.Pen = TPen{};
    if (default_drawing_) {
        if (fixed) {
            canvas_.Brush.Color = fixed_color_;
        } else if ((state & gdSelected) && !(state & gdFocused)) {
            canvas_.Brush.Color = clHighlight;
            canvas_.Font.Color = clHighlightText;
        }
        canvas_.FillRect(rect);
        QPainter& p = canvas_.painter();
        p.save();
        // Clipping stops long text running into neighbouring cells.
        p.setClipRect(rect);
        canvas_.TextOut(rect.left() + 2, rect.top() + 2, Cells(col, row));
        p.restore();
    }
    // The handler runs after the default fill and text so it can draw over them; the focus frame
    // comes after it so it stays on top.
    if (OnDrawCell) OnDrawCell(this, col, row, rect, state);
    if (default_drawing_ && (state & gdFocused)) {
        QPainter& p = canvas_.painter();
        QPen dots(QColor(0, 0, 0));
        dots.setStyle(Qt::DotLine);
        p.setPen(dots);
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

// Binds the canvas to this paint's painter and unbinds it at the end, since the painter lives only
// in this call.
void TStringGrid::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    canvas_.set_painter(&p);
    const QRect area = viewport()->rect();
    const QColor lines = to_qcolor(clSilver);
    p.fillRect(area, to_qcolor(color_));
    std::vector<int> rows;
    for (int r = 0; r < fixed_rows_; ++r) rows.push_back(r);
    for (int r = top_row_; r < RowCount(); ++r) rows.push_back(r);
    int y = 0;
    int grid_right = col_left(ColCount()) - line();
    for (int r : rows) {
        // Rows and columns stop at the viewport's bottom and right edges.
        if (y >= area.height()) break;
        const int h = row_heights_[size_t(r)];
        int x = 0;
        for (int c = 0; c < ColCount() && x < area.width(); ++c) {
            const int w = col_widths_[size_t(c)];
            // Save and restore around each cell keep a handler's pen, brush or clip from reaching
            // the next cell.
            p.save();
            paint_cell(c, r, QRect(x, y, w, h));
            p.restore();
            // The vertical line is a line longer than the cell so it fills the crossing with the
            // horizontal line.
            if (line() > 0) p.fillRect(QRect(x + w, y, line(), h + line()), lines);
            x += w + line();
        }
        // The horizontal line spans the columns and the lines between them, not the whole
        // viewport.
        if (line() > 0) p.fillRect(QRect(0, y + h, grid_right, line()), lines);
        y += h + line();
    }
    canvas_.set_painter(nullptr);
}

// The range is updated before setTopRow so its scroll bar value is not clamped by the old range; a
// taller viewport can pull the top row back.
void TStringGrid::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    update_scroll_bar();
    setTopRow(top_row_);
}

// Pixel deltas are ignored: the bar's value is a row index, and setTopRow repaints.
void TStringGrid::scrollContentsBy(int, int) {
    setTopRow(verticalScrollBar()->value());
}

// Only a left click on a non-fixed cell moves the current cell; every press still emits MouseDown.
void TStringGrid::mousePressEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        pressed_ = true;
        int c = -1, r = -1;
        MouseToCell(pt.x(), pt.y(), c, r);
        if (c >= fixed_cols_ && r >= fixed_rows_) {
            const bool extend = (e->modifiers() & Qt::ShiftModifier) && range_select_;
            // Dragging continues only if OnSelectCell accepted the pressed cell.
            if (move_current(c, r, extend)) selecting_ = true;
        }
    }
    emit MouseDown(e->button(), e->modifiers(), pt.x(), pt.y());
}

void TStringGrid::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    if (selecting_ && range_select_) {
        int c = -1, r = -1;
        MouseToCell(pt.x(), pt.y(), c, r);
        // Moves only when the pointer reaches another cell, so OnSelectCell is not asked again for
        // the same one; points outside the cells are ignored.
        if (c >= fixed_cols_ && r >= fixed_rows_ && (c != col_ || r != row_))
            move_current(c, r, true);
    }
    emit MouseMove(e->modifiers(), pt.x(), pt.y());
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    selecting_ = false;
    emit MouseUp(e->button(), e->modifiers(), pt.x(), pt.y());
    // Click needs a left press and a left release inside the viewport.
    if (pressed_ && e->button() == Qt::LeftButton && viewport()->rect().contains(pt)) emit Click();
    pressed_ = false;
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* e) {
    // Treated as a press, so with Qt's press, release, double-click, release order the final
    // release also emits Click.
    mousePressEvent(e);
    emit DblClick();
}

void TStringGrid::keyPressEvent(QKeyEvent* e) {
    // Shift extends only when range select is on; move_current checks that.
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    // Page keys move by the fully visible rows, at least one.
    const int page = std::max(1, VisibleRowCount());
    switch (e->key()) {
        case Qt::Key_Left:
            move_current(col_ - 1, row_, extend);
            return;
        case Qt::Key_Right:
            move_current(col_ + 1, row_, extend);
            return;
        case Qt::Key_Up:
            move_current(col_, row_ - 1, extend);
            return;
        case Qt::Key_Down:
            move_current(col_, row_ + 1, extend);
            return;
        case Qt::Key_PageUp:
            move_current(col_, row_ - page, extend);
            return;
        case Qt::Key_PageDown:
            move_current(col_, row_ + page, extend);
            return;
        case Qt::Key_Home:
            move_current(fixed_cols_, row_, extend);
            return;
        case Qt::Key_End:
            move_current(ColCount() - 1, row_, extend);
            return;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            QAbstractScrollArea::keyPressEvent(e);
            return;
        default:
            break;
    }
    const QString t = e->text();
    // Keys without text, such as function keys, go to the base class.
    if (t.isEmpty()) {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    QChar key = t.front();
    // Enter and Return give 13 whatever their text is.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) key = QChar(13);
    if (OnKeyPress) OnKeyPress(this, key);
    // Cells are never edited here, so every character ends with the handler; Esc still reaches
    // a dialog the grid sits in.
    if (e->key() == Qt::Key_Escape)
        e->ignore();
    else
        e->accept();
}

// The focused cell is drawn differently with and without focus, so it must repaint.
void TStringGrid::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    Invalidate();
}

void TStringGrid::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    Invalidate();
}
