#pragma once

#include <QAbstractScrollArea>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/canvas.h"
#include "platform/colour.h"

struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool contains(int col, int row) const {
        return col >= Left && col <= Right && row >= Top && row <= Bottom;
    }
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

enum : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = unsigned;

// A grid of text cells with fixed header rows and columns, drawn cell by cell. Cells are never
// edited in place. With DefaultDrawing each cell is filled (fixed colour, highlight for selected
// cells, else Color) and its text written at (left + 2, top + 2) before OnDrawCell runs; without
// it OnDrawCell draws everything. Coordinates are those of the area inside the border.
// Handlers that answer something are plain callbacks: OnDrawCell draws on Canvas(), OnKeyPress
// gets each typed character (Enter is 13), OnSelectCell may refuse a cell. The rest are signals.
class TStringGrid : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit TStringGrid(QWidget* parent = nullptr);

    int ColCount() const { return int(col_widths_.size()); }
    void setColCount(int n);
    int RowCount() const { return int(row_heights_.size()); }
    void setRowCount(int n);
    int FixedCols() const { return fixed_cols_; }
    void setFixedCols(int n);
    int FixedRows() const { return fixed_rows_; }
    void setFixedRows(int n);
    int DefaultColWidth() const { return default_col_width_; }
    void setDefaultColWidth(int w);  // also every column's width
    int DefaultRowHeight() const { return default_row_height_; }
    void setDefaultRowHeight(int h);  // also every row's height
    int ColWidths(int col) const { return col_widths_[size_t(col)]; }
    void setColWidths(int col, int w);
    int RowHeights(int row) const { return row_heights_[size_t(row)]; }
    void setRowHeights(int row, int h);
    int GridLineWidth() const { return line_width_; }
    void setGridLineWidth(int w);
    bool GridLines() const { return grid_lines_; }
    void setGridLines(bool on);
    bool DefaultDrawing() const { return default_drawing_; }
    void setDefaultDrawing(bool on);
    bool RangeSelect() const { return range_select_; }
    void setRangeSelect(bool on) { range_select_ = on; }
    void setScrollBars(bool vertical);  // a vertical scroll bar when the rows do not fit
    void setBorder(bool on);
    TColor Color() const { return color_; }
    void setColor(TColor c);
    TColor FixedColor() const { return fixed_color_; }
    void setFixedColor(TColor c);
    TColor FontColor() const { return font_color_; }
    void setFontColor(TColor c);

    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString& text);

    int Col() const { return col_; }
    int Row() const { return row_; }
    void setCol(int col);
    void setRow(int row);
    TGridRect Selection() const { return selection_; }
    void setSelection(const TGridRect& r);
    int TopRow() const { return top_row_; }
    void setTopRow(int row);
    // Non-fixed rows that fit fully.
    int VisibleRowCount() const;

    // The cell's rectangle (right and bottom excluded); empty when the cell is scrolled away.
    QRect CellRect(int col, int row) const;
    // The cell under a point, or -1 for a coordinate outside the cells.
    void MouseToCell(int x, int y, int& col, int& row) const;

    // The canvas the cell handler draws on; outside a paint it can still measure text.
    TCanvas& Canvas() { return canvas_; }
    void Invalidate() { viewport()->update(); }
    void Repaint() { viewport()->repaint(); }

    std::function<void(TStringGrid* sender, int col, int row, const QRect& rect,
                       TGridDrawState state)>
        OnDrawCell;
    std::function<void(TStringGrid* sender, QChar& key)> OnKeyPress;
    std::function<void(TStringGrid* sender, int col, int row, bool& can_select)> OnSelectCell;

  signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseMove(Qt::KeyboardModifiers modifiers, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void Click();
    void DblClick();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    int line() const { return grid_lines_ ? line_width_ : 0; }
    int col_left(int col) const;
    // Top of a row in client coordinates, or -1 when it is scrolled away.
    int row_top(int row) const;
    // Moves the current cell (and with extend, keeps the anchor); asks OnSelectCell first.
    bool move_current(int col, int row, bool extend);
    void scroll_into_view(int row);
    void update_scroll_bar();
    void paint_cell(int col, int row, const QRect& rect);

    std::vector<int> col_widths_;
    std::vector<int> row_heights_;
    std::vector<QStringList> cells_;  // by row
    int fixed_cols_ = 1;
    int fixed_rows_ = 1;
    int default_col_width_ = 64;
    int default_row_height_ = 24;
    int line_width_ = 1;
    bool grid_lines_ = true;
    bool default_drawing_ = true;
    bool range_select_ = false;
    TColor color_ = clWindow;
    TColor fixed_color_ = clBtnFace;
    TColor font_color_ = clWindowText;
    int col_ = 1;
    int row_ = 1;
    int anchor_col_ = 1;
    int anchor_row_ = 1;
    TGridRect selection_{1, 1, 1, 1};
    int top_row_ = 1;
    bool selecting_ = false;
    bool pressed_ = false;
    TCanvas canvas_;
};
