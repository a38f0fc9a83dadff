// The Map 3D page in the window's layout: its rows register cleanly next to the Map 2D page's,
// its kind group and map panel share the Map 2D twins' places, the idle group moves between its
// two places with the kind at any window size, and the resize pass sets the grid's cells and the
// slider's scale.
#include "layout/window_layout.h"
#include "link/parameter_accessors.h"
#include "maps/map2d_tab.h"
#include "maps/map3d_tab.h"
#include "platform/ab_slider.h"
#include "platform/num_edit.h"
#include "platform/string_grid.h"
#include "shell_panels/panels_fixture.h"

namespace {

class Map3DLayout : public PanelsTest {
  protected:
    void SetUp() override {
        PanelsTest::SetUp();
        make_form_with({{module_id::Map2D, make_map2d_tab}, {module_id::Map3D, make_map3d_tab}});
        form->ShowTab(QStringLiteral("TabMap3D"));
    }

    map3d_tab_t& tab() { return dynamic_cast<map3d_tab_t&>(form->Module(module_id::Map3D)); }
    QRect at(const char* name) {
        auto* w = form->findChild<QWidget*>(QString::fromLatin1(name));
        return w ? w->geometry() : QRect();
    }
    void choose_kind(int stored_code) {
        set_mixt_enrichment_corr_kind(stored_code);
        reload();
    }
};

TEST_F(Map3DLayout, RegistersItsRowsWithoutFaults) {
    for (const std::string& p : form->PanelsState.Layout.Problems) ADD_FAILURE() << p;
    const auto& parents = form->PanelsState.Layout.Resizer.parents();
    map3d_tab_t& t = tab();
    std::size_t rows = 0, named = 0;
    for (QObject* p :
         std::initializer_list<QObject*>{t.Page(), t.GroupBoxMap3DIdleInjTimeCorr,
                                         t.GroupBoxMapSingleEnrichment, t.PanelMap3DRealMap}) {
        const auto r = parents.find(p);
        ASSERT_NE(r, parents.end()) << p->objectName().toStdString();
        rows += r->second.children().size();
        named += r->second.named_geometries().all().size();
    }
    EXPECT_EQ(rows, 13u);
    EXPECT_EQ(named, 3u);
}

TEST_F(Map3DLayout, PlacesThePageAndItsDerivedSizesAtTheDesignSize) {
    choose_kind(1);
    show_at(800, 600);
    map3d_tab_t& t = tab();
    EXPECT_EQ(form->TabMap3D->geometry(), QRect(130, 0, 540, 520));
    // The twins of the Map 2D page sit where the Map 2D rows put them.
    EXPECT_EQ(at("GroupBoxMap3DMixtEnrichmentCorrKind"), QRect(16, 8, 225, 62));
    EXPECT_EQ(at("ComboBoxMap3DMixtEnrichmentCorrKind"), at("ComboBoxMap2DMixtEnrichmentCorrKind"));
    EXPECT_EQ(at("PanelMap3DRealMap"), QRect(0, 88, 540, 432));
    EXPECT_EQ(at("GroupBoxMap3DIdleInjTimeCorr"), QRect(264, 4, 273, 81));
    EXPECT_EQ(at("StringGridMap3D"), QRect(8, 0, 521, 361));
    EXPECT_EQ(t.StringGridMap3D->DefaultColWidth(), 64);
    EXPECT_EQ(t.StringGridMap3D->DefaultRowHeight(), 26);
    EXPECT_EQ(t.AbHSliderMap3DIdleInjTimeCorr->ScaleFontHeight(), 12);
    EXPECT_EQ(t.ButtonGradient->geometry().top(), 362);
    EXPECT_EQ(t.Button3DPlot->geometry().top(), 362);
    for (QWidget* b : std::initializer_list<QWidget*>{t.ButtonMap3DSmooth, t.ButtonMap3DSub5,
                                                      t.ButtonMap3DAdd5, t.ButtonCharPointEdit})
        EXPECT_EQ(b->geometry(), QRect(b->x(), 394, b->width(), 25))
            << b->objectName().toStdString();
    // The button lines end where the grid ends.
    EXPECT_EQ(t.Button3DPlot->geometry().right(), t.StringGridMap3D->geometry().right());
    EXPECT_EQ(t.ButtonCharPointEdit->geometry().right(), t.StringGridMap3D->geometry().right());

    // The simple kind: the single value and the idle group side by side in the middle.
    choose_kind(0);
    EXPECT_TRUE(t.PanelMap3DRealMap->isHidden());
    EXPECT_EQ(at("GroupBoxMapSingleEnrichment"), QRect(40, 244, 177, 81));
    EXPECT_EQ(at("NumEditMapSingleEnrichment"), QRect(64, 24, 49, 35));
    EXPECT_EQ(at("GroupBoxMap3DIdleInjTimeCorr"), QRect(232, 244, 273, 81));
    choose_kind(1);
    EXPECT_EQ(at("GroupBoxMap3DIdleInjTimeCorr"), QRect(264, 4, 273, 81));
}

TEST_F(Map3DLayout, OnALargeWindowTheCellsGrowAndTheKindSwitchKeepsThePlacesOfThatSize) {
    choose_kind(1);
    show_at(1920, 1080);
    map3d_tab_t& t = tab();
    const QSize page = form->TabMap3D->size();
    ASSERT_GT(page.width(), 540);
    const QSize panel = t.PanelMap3DRealMap->size();
    EXPECT_EQ(t.StringGridMap3D->DefaultColWidth(), int(64.0L * panel.width() / 540));
    EXPECT_EQ(t.StringGridMap3D->DefaultRowHeight(), int(26.0L * panel.height() / 432));
    const QRect above_map = t.GroupBoxMap3DIdleInjTimeCorr->geometry();
    EXPECT_EQ(above_map.right(), int((264.0L + 273) * page.width() / 540) - 1);

    // Switched without a new size, the idle group takes the place of this size at once.
    choose_kind(0);
    const QRect single = t.GroupBoxMapSingleEnrichment->geometry();
    const QRect beside = t.GroupBoxMap3DIdleInjTimeCorr->geometry();
    EXPECT_EQ(beside.top(), single.top());
    // The edges are rounded at their own places, so the height may differ by a pixel.
    EXPECT_EQ(beside.width(), above_map.width());
    EXPECT_NEAR(beside.height(), above_map.height(), 1);
    EXPECT_GT(beside.left(), single.right());
    EXPECT_GT(beside.top(), above_map.bottom());
    choose_kind(1);
    EXPECT_EQ(t.GroupBoxMap3DIdleInjTimeCorr->geometry(), above_map);
}

}  // namespace
