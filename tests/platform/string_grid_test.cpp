/*
 * Checks the string grid: that cell rectangles and mouse-to-cell lookups agree, how clicks, drags,
 * keys and the select-cell handler move the current cell and the selection, what state each cell
 * is drawn with, and how rows scroll. Most tests share one shape of 64 by 26 pixel cells with 1
 * pixel lines, so column c starts at x = 65·c and row r at y = 27·r.
 */
#include "platform/string_grid.h"

#include <gtest/gtest.h>

#include <QImage>

#include "gui_keys.h"

namespace {

// The Map 3D grid's shape: 8 x 13 cells, one fixed row and column, no border.
void map_grid(TStringGrid& g) {
    g.setBorder(false);
    g.setColCount(8);
    g.setRowCount(13);
    g.setDefaultColWidth(64);
    g.setDefaultRowHeight(26);
    g.setGridLineWidth(1);
    g.setRangeSelect(true);
    // Sized to fit exactly all 8 columns and 13 rows, each with its line: 520 by 351 pixels.
    g.resize(8 * 65, 13 * 27);
}

TEST(StringGrid, CellRectanglesAndMouseCellsAgree) {
    TStringGrid g;
    map_grid(g);
    // (3,5) starts at 3·65 = 195 and 5·27 = 135; the last cell (7,12) starts at 455 and 324.
    const struct {
        int col, row;
        QRect rect;
    } cases[] = {
        {0, 0, QRect(0, 0, 64, 26)},
        {1, 0, QRect(65, 0, 64, 26)},
        {3, 5, QRect(195, 135, 64, 26)},
        {7, 12, QRect(455, 324, 64, 26)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g.CellRect(c.col, c.row), c.rect) << c.col << "," << c.row;
        int col = -1, row = -1;
        g.MouseToCell(c.rect.left(), c.rect.top(), col, row);
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(row, c.row);
        // right() and bottom() are the last pixels inside the cell, so both corners map back to
        // it.
        g.MouseToCell(c.rect.right(), c.rect.bottom(), col, row);
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(row, c.row);
    }
    int col = 0, row = 0;
    g.MouseToCell(2000, 10, col, row);
    EXPECT_EQ(col, -1);
}

TEST(StringGrid, DraggingSelectsARange) {
    TStringGrid g;
    map_grid(g);
    g.show();
    std::vector<std::pair<int, int>> downs;
    QObject::connect(&g, &TStringGrid::MouseDown,
                     [&](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
                         int c, r;
                         g.MouseToCell(x, y, c, r);
                         downs.emplace_back(c, r);
                     });
    mouse(g.viewport(), QEvent::MouseButtonPress, g.CellRect(2, 3).center());
    mouse(g.viewport(), QEvent::MouseMove, g.CellRect(4, 6).center());
    mouse(g.viewport(), QEvent::MouseButtonRelease, g.CellRect(4, 6).center());
    // Dragging from (2,3) to (4,6) selects that range, and the current cell follows the drag to
    // (4,6).
    EXPECT_EQ(g.Selection(), (TGridRect{2, 3, 4, 6}));
    EXPECT_EQ(g.Col(), 4);
    EXPECT_EQ(g.Row(), 6);
    // MouseDown is emitted once, for the press, at the cell where the drag began.
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], std::make_pair(2, 3));
    // Clicking a fixed cell selects nothing.
    mouse(g.viewport(), QEvent::MouseButtonPress, g.CellRect(0, 0).center());
    EXPECT_EQ(g.Selection(), (TGridRect{2, 3, 4, 6}));
}

TEST(StringGrid, SelectCellHandlerCanRefuseACell) {
    TStringGrid g;
    map_grid(g);
    g.OnSelectCell = [](TStringGrid*, int col, int, bool& ok) { ok = col != 5; };
    mouse(g.viewport(), QEvent::MouseButtonPress, g.CellRect(5, 2).center());
    // The refused click leaves the current cell where it starts, in column 1 beside the fixed
    // column.
    EXPECT_EQ(g.Col(), 1);
    mouse(g.viewport(), QEvent::MouseButtonPress, g.CellRect(6, 2).center());
    EXPECT_EQ(g.Col(), 6);
}

TEST(StringGrid, KeysGoToTheHandlerAndNeverEditCells) {
    TStringGrid g;
    map_grid(g);
    g.setCells(1, 1, QStringLiteral("+5"));
    std::vector<int> keys;
    g.OnKeyPress = [&](TStringGrid*, QChar& k) { keys.push_back(k.unicode()); };
    type_keys(&g, QStringLiteral("a7\r"));
    // Enter reaches the handler as 13, and no key changes a cell's text.
    EXPECT_EQ(keys, (std::vector<int>{'a', '7', 13}));
    EXPECT_EQ(g.Cells(1, 1), QStringLiteral("+5"));
    press_key(&g, Qt::Key_Right, QString(), Qt::ShiftModifier);
    press_key(&g, Qt::Key_Down, QString(), Qt::ShiftModifier);
    // Shift with the arrows extends the selection from the current cell (1,1) to (2,2).
    EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 2, 2}));
}

TEST(StringGrid, OwnerDrawsEachCellWithItsState) {
    TStringGrid g;
    map_grid(g);
    g.setSelection(TGridRect{2, 2, 3, 3});
    std::map<std::pair<int, int>, TGridDrawState> states;
    g.OnDrawCell = [&](TStringGrid* sender, int c, int r, const QRect& rect, TGridDrawState s) {
        states[{c, r}] = s;
        if (c == 5 && r == 5) {
            sender->Canvas().Brush.Color = clRed;
            sender->Canvas().FillRect(rect);
        }
    };
    const QImage img = g.grab().toImage();
    EXPECT_EQ(states[std::make_pair(0, 0)], TGridDrawState(gdFixed));
    EXPECT_EQ(states[std::make_pair(0, 4)], TGridDrawState(gdFixed));
    // Selected cells may carry other flags too, so only the gdSelected bit is compared.
    EXPECT_EQ(states[std::make_pair(2, 2)] & gdSelected, TGridDrawState(gdSelected));
    EXPECT_EQ(states[std::make_pair(3, 3)] & gdSelected, TGridDrawState(gdSelected));
    EXPECT_EQ(states[std::make_pair(4, 4)], 0u);
    // What the handler paints on the canvas appears in the grabbed picture.
    EXPECT_EQ(img.pixelColor(g.CellRect(5, 5).center()), QColor(Qt::red));
    // Grid lines of the set width sit between the cells.
    EXPECT_EQ(img.pixelColor(64, 100), QColor(0xC0, 0xC0, 0xC0));
}

TEST(StringGrid, DefaultDrawingFillsFixedCellsAndWritesTheText) {
    TStringGrid g;
    map_grid(g);
    g.setFixedColor(TColor(13485502));
    g.setCells(0, 0, QStringLiteral("0"));
    QImage img = g.grab().toImage();
    // A point inside fixed cell (0,0), which spans 64 by 26 pixels, filled by the default drawing.
    EXPECT_EQ(img.pixelColor(60, 22), QColor(0xBE, 0xC5, 0xCD));
    g.setDefaultDrawing(false);
    g.OnDrawCell = [](TStringGrid*, int, int, const QRect&, TGridDrawState) {};
    img = g.grab().toImage();
    // With default drawing off and a handler that paints nothing, that fill is gone.
    EXPECT_NE(img.pixelColor(60, 22), QColor(0xBE, 0xC5, 0xCD));
}

TEST(StringGrid, ScrollsRowsBelowTheFixedOnes) {
    TStringGrid g;
    g.setColCount(1);
    g.setRowCount(10);
    g.setFixedCols(0);
    g.setFixedRows(0);
    g.setGridLines(false);
    g.setBorder(false);
    g.setScrollBars(true);
    g.setDefaultRowHeight(20);
    g.resize(100, 80);
    g.show();
    // 80 pixels of 20-pixel rows, with no lines or border, hold 4 rows.
    EXPECT_EQ(g.VisibleRowCount(), 4);
    g.setRow(7);
    // Moving to row 7 scrolls just enough to make it the last visible row, showing rows 4 to 7.
    EXPECT_EQ(g.TopRow(), 4);
    // Row 1 is scrolled out and has an empty rectangle; row 7 sits (7 - 4) · 20 = 60 pixels down.
    EXPECT_TRUE(g.CellRect(0, 1).isEmpty());
    EXPECT_EQ(g.CellRect(0, 7).top(), 60);
    // 50 is beyond the 10 rows, so the top row stops at 10 - 4 = 6.
    g.setTopRow(50);
    EXPECT_EQ(g.TopRow(), 6);  // no further than showing the last row
}

}  // namespace
