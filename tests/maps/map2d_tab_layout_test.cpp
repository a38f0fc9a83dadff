// The Map 2D page in the window's layout: its rows register cleanly, the telling rows land where
// the design puts them, and the resize pass sets what the engine cannot: the grid's cells, the
// load frames over three columns each with their labels centred on them, the slider's scale and
// the plot's area.
#include <QFrame>
#include <QLabel>

#include "layout/window_layout.h"
#include "maps/map2d_tab.h"
#include "platform/ab_slider.h"
#include "platform/font_height.h"
#include "platform/paint_box.h"
#include "platform/string_grid.h"
#include "shell_panels/panels_fixture.h"

namespace {

class Map2DLayout : public PanelsTest {
  protected:
    void SetUp() override {
        PanelsTest::SetUp();
        make_form_with(module_id::Map2D, make_map2d_tab);
        form->ShowTab(QStringLiteral("TabMap2D"));
    }

    map2d_tab_t& tab() { return dynamic_cast<map2d_tab_t&>(form->Module(module_id::Map2D)); }
    QRect at(const char* name) {
        auto* w = form->findChild<QWidget*>(QString::fromLatin1(name));
        return w ? w->geometry() : QRect();
    }
    // The left edge of grid column c inside the grid's cells.
    int column_left(int c) {
        int x = 0;
        for (int k = 0; k < c; ++k)
            x += tab().StringGridMap2D->ColWidths(k) + tab().StringGridMap2D->GridLineWidth();
        return x;
    }
};

TEST_F(Map2DLayout, RegistersItsRowsWithoutFaults) {
    for (const std::string& p : form->PanelsState.Layout.Problems) ADD_FAILURE() << p;
    const auto& parents = form->PanelsState.Layout.Resizer.parents();
    std::size_t rows = 0, named = 0;
    map2d_tab_t& t = tab();
    for (QObject* p : std::initializer_list<QObject*>{
             t.GroupBoxMap2DMixtEnrichmentCorrKind, t.GroupBoxMap2DIdleInjTimeCorr,
             t.PanelMap2DRealMap, t.PaintBoxPlot2D, t.PanelMap2DAfterPlot, t.PanelMap2DAfterMap,
             t.GroupBoxMap2DMapping}) {
        const auto r = parents.find(p);
        ASSERT_NE(r, parents.end()) << p->objectName().toStdString();
        rows += r->second.children().size();
        named += r->second.named_geometries().all().size();
    }
    EXPECT_EQ(rows, 18u);
    EXPECT_EQ(named, 4u);
}

TEST_F(Map2DLayout, PlacesThePageAndItsDerivedSizesAtTheDesignSize) {
    show_at(800, 600);
    map2d_tab_t& t = tab();
    EXPECT_EQ(form->TabMap2D->geometry(), QRect(130, 0, 540, 520));
    EXPECT_EQ(at("GroupBoxMap2DMixtEnrichmentCorrKind"), QRect(16, 8, 225, 62));
    EXPECT_EQ(at("GroupBoxMap2DIdleInjTimeCorr"), QRect(264, 4, 273, 81));
    EXPECT_EQ(at("PanelMap2DRealMap"), QRect(0, 88, 540, 432));
    EXPECT_EQ(at("PaintBoxPlot2D"), QRect(0, 0, 540, 305));
    // The row reaches a pixel past the panel; the grid ends at the panel's edge.
    EXPECT_EQ(at("StringGridMap2D"), QRect(1, 0, 539, 33));
    EXPECT_EQ(t.StringGridMap2D->DefaultColWidth(), 41);
    EXPECT_EQ(t.StringGridMap2D->DefaultRowHeight(), 30);
    EXPECT_EQ(t.AbHSliderMap2DIdleInjTimeCorr->ScaleFontHeight(), 12);

    // The frames start a pixel left of columns 0, 3, 6 and 9; all but the first are a pixel
    // wider. Each label is centred over its frame on the line at 49.
    const int gl = t.StringGridMap2D->x();
    const int small = column_left(3) - column_left(0) - 1;
    for (int i = 0; i < 4; ++i) {
        const QRect f = t.LoadFrames[std::size_t(i)]->geometry();
        EXPECT_EQ(f, QRect(gl + column_left(3 * i) - 1, 16, i == 0 ? small : small + 1, 33)) << i;
        const QRect l = t.LoadLabels[std::size_t(i)]->geometry();
        EXPECT_EQ(l.left(), f.left() + (f.width() - l.width()) / 2) << i;
        EXPECT_EQ(l.top(), 49 - l.height() / 2) << i;
        EXPECT_EQ(font_cell_height(t.LoadLabels[std::size_t(i)]->font()), 13) << i;
    }
    EXPECT_EQ(t.LoadLabels[1]->height(), t.LoadLabels[0]->height());

    // The plot's area, squares and ring come from its settings geometry.
    const map2d_plot_input_t in = t.PlotInput();
    EXPECT_EQ(in.left, 30);
    EXPECT_EQ(in.top, 10);
    EXPECT_EQ(in.width, 490);
    EXPECT_EQ(in.height, 285);
    EXPECT_EQ(in.square, 4);
    EXPECT_EQ(in.radius, 7);
    EXPECT_EQ(in.pen, 4);
}

TEST_F(Map2DLayout, OnAWideWindowTheGridColumnsWidenFasterThanInProportion) {
    show_at(1280, 1024);
    EXPECT_EQ(tab().PanelMap2DAfterPlot->width(), 900);
    EXPECT_EQ(tab().StringGridMap2D->DefaultColWidth(), 71);
    // The load frames follow the wider columns.
    EXPECT_EQ(tab().LoadFrames[3]->x(), tab().StringGridMap2D->x() + 9 * (71 + 3) - 1);
}

}  // namespace
