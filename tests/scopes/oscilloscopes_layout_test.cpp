// The Oscilloscopes page in the window's layout: its rows at the design size for both families,
// the folded parameter panel, and every control inside its parent at every size.
#include "scopes_fixture.h"

namespace {

// Every test starts from the Duro window with PanelsState.Activated set, the English menu chosen
// and the tab shown at its design size, unfolded.
class OscilloscopesLayout : public ScopesTest {
  protected:
    void SetUp() override {
        ScopesTest::SetUp();
        make_duro_window();
        form->PanelsState.Activated = true;
        language(form->MenuEnglish);
        show_tab();
    }

    // The geometry is relative to the widget's parent; a name that is not found gives an empty
    // QRect, so the comparisons fail instead of crashing.
    QRect at(const char* name) {
        QWidget* w = form->findChild<QWidget*>(QString::fromLatin1(name));
        return w ? w->geometry() : QRect();
    }
    // isVisibleTo the tab counts the widget's own hidden state and that of its ancestors up to the
    // tab, whether or not the window is on screen.
    bool shown(const char* name) {
        QWidget* w = form->findChild<QWidget*>(QString::fromLatin1(name));
        return w && w->isVisibleTo(form->TabOscilloscopes);
    }
    // The button toggles, so two calls fold and unfold again.
    void fold() { tab().ButtonTabOscilloscopesParamHide->click(); }

    // Both legend columns share their rows.
    void expect_columns_alike() {
        // Each pair is a right-column widget and its left-column twin; 428 is one pixel past the
        // plot's end at 97 + 330 = 427.
        for (auto [right, left] :
             {std::pair{"LabelTabOscilloscopesLegend3", "LabelTabOscilloscopesLegend2"},
              std::pair{"PaintBoxTabOscilloscopesRightLegend",
                        "PaintBoxTabOscilloscopesLeftLegend"},
              std::pair{"LabelTabOscilloscopesLegend4", "LabelTabOscilloscopesLegend1"}}) {
            EXPECT_EQ(at(right).top(), at(left).top()) << right;
            EXPECT_EQ(at(right).height(), at(left).height()) << right;
            EXPECT_EQ(at(right).left(), 428) << right;
        }
    }
};

// Layout.Problems must be empty; the totals over the six parents (39 rows, 56 named geometries)
// change whenever a control is added to or removed from the registered rows.
TEST_F(OscilloscopesLayout, RegistersItsRowsWithoutFaults) {
    for (const std::string& p : form->PanelsState.Layout.Problems) ADD_FAILURE() << p;
    const auto& parents = form->PanelsState.Layout.Resizer.parents();
    int rows = 0, named = 0, with_parents = 0;
    for (QWidget* p : std::initializer_list<QWidget*>{
             form->TabOscilloscopes, tab().PanelTabOscilloscopesPlot,
             tab().GroupBoxTabOscilloscopesParam, tab().GroupBoxTabOscilloscopesParamMisc,
             tab().GroupBoxTabOscilloscopesParamIT, tab().GroupBoxTabOscilloscopesPlotSet}) {
        const auto r = parents.find(p);
        ASSERT_NE(r, parents.end()) << p->objectName().toStdString();
        ++with_parents;
        rows += int(r->second.children().size());
        named += int(r->second.named_geometries().all().size());
    }
    EXPECT_EQ(with_parents, 6);
    EXPECT_EQ(rows, 39);
    EXPECT_EQ(named, 56);
}

// The plot's height leaves room for the 20-pixel legend titles at top and bottom: 325 - 2 * 20 - 2
// = 283.
TEST_F(OscilloscopesLayout, PlacesTheDuroArrangementAtTheDesignSize) {
    EXPECT_EQ(form->TabOscilloscopes->geometry(), QRect(130, 0, 540, 520));
    EXPECT_EQ(at("PanelTabOscilloscopesPlot"), QRect(7, 0, 524, 325));
    EXPECT_EQ(at("GroupBoxTabOscilloscopesParam"), QRect(15, 328, 510, 185));
    EXPECT_EQ(at("PaintBoxTabOscilloscopesPlot"), QRect(97, 0, 330, 325));
    EXPECT_EQ(at("PaintBoxTabOscilloscopesLeftLegend"), QRect(0, 0, 96, 325));
    EXPECT_EQ(at("LabelTabOscilloscopesLegend2"), QRect(0, 0, 96, 20));
    EXPECT_EQ(at("LabelTabOscilloscopesLegend1"), QRect(0, 305, 96, 20));
    expect_columns_alike();
    EXPECT_EQ(at("GroupBoxTabOscilloscopesParamMisc"), QRect(8, 14, 494, 61));
    EXPECT_EQ(at("GroupBoxTabOscilloscopesParamIT"), QRect(8, 77, 494, 61));
    EXPECT_EQ(at("GroupBoxTabOscilloscopesPlotSet"), QRect(8, 140, 449, 41));
    EXPECT_EQ(at("ButtonTabOscilloscopesParamHide"), QRect(464, 150, 35, 25));
    EXPECT_EQ(at("CheckBoxTabOscilloscopesPress"), QRect(55, 16, 137, 17));
    EXPECT_EQ(at("CheckBoxTabOscilloscopesGIT1"), QRect(82, 36, 47, 17));
    EXPECT_EQ(at("CheckBoxTabOscilloscopesGIT8"), QRect(82 + 7 * 51, 36, 47, 17));
    // The plot area lies between the legend titles.
    EXPECT_EQ(tab().plot.origin(), spoint2d_t(0, 20));
    EXPECT_EQ(tab().plot.size(), spoint2d_t(330, 325 - 2 * 20 - 2));
}

// When folded, the plot panel grows from 325 to 450, and the parameter box keeps its bottom at 456
// + 57 = 513, the same as 328 + 185 unfolded.
TEST_F(OscilloscopesLayout, FoldsTheParameterPanelForBothFamilies) {
    fold();
    EXPECT_EQ(tab().ButtonTabOscilloscopesParamHide->text(), ">>");
    EXPECT_EQ(at("PanelTabOscilloscopesPlot"), QRect(7, 0, 524, 450));
    EXPECT_EQ(at("GroupBoxTabOscilloscopesParam"), QRect(15, 456, 510, 57));
    EXPECT_EQ(at("GroupBoxTabOscilloscopesPlotSet").top(), 12);
    EXPECT_EQ(at("ButtonTabOscilloscopesParamHide").top(), 22);
    EXPECT_FALSE(shown("GroupBoxTabOscilloscopesParamMisc"));
    EXPECT_FALSE(shown("GroupBoxTabOscilloscopesParamIT"));
    EXPECT_EQ(tab().plot.size(), spoint2d_t(330, 450 - 42));
    expect_columns_alike();

    // A Pikar controller while folded: still folded; unfolding gives the Pikar panel.
    identify(0x44);
    reload();
    EXPECT_EQ(at("PanelTabOscilloscopesPlot").height(), 450);
    fold();
    EXPECT_EQ(tab().ButtonTabOscilloscopesParamHide->text(), "<<");
    EXPECT_EQ(at("PanelTabOscilloscopesPlot"), QRect(7, 0, 524, 365));
    EXPECT_EQ(at("GroupBoxTabOscilloscopesParam"), QRect(15, 368, 510, 145));
    EXPECT_TRUE(shown("GroupBoxTabOscilloscopesParamMisc"));
    EXPECT_EQ(at("GroupBoxTabOscilloscopesParamMisc"), QRect(8, 14, 494, 41));
    EXPECT_EQ(at("CheckBoxTabOscilloscopesPress"), QRect(4, 16, 121, 17));
    EXPECT_EQ(at("CheckBoxTabOscilloscopesGIT1"), QRect(302, 16, 44, 17));
    EXPECT_FALSE(shown("CheckBoxTabOscilloscopesL1"));
    EXPECT_FALSE(shown("CheckBoxTabOscilloscopesPIT5"));
    expect_columns_alike();

    // Back to Duro, folded and unfolded again.
    identify(0x83);
    reload();
    fold();
    fold();
    EXPECT_EQ(at("PanelTabOscilloscopesPlot").height(), 325);
    EXPECT_EQ(at("CheckBoxTabOscilloscopesPress"), QRect(55, 16, 137, 17));
}

// While not activated, a fold changes no geometry until FormResize runs the layout pass.
TEST_F(OscilloscopesLayout, BeforeTheFirstActivationAFoldWaitsForTheNextPass) {
    form->PanelsState.Activated = false;
    fold();
    EXPECT_EQ(at("PanelTabOscilloscopesPlot").height(), 325);
    form->FormResize();
    EXPECT_EQ(at("PanelTabOscilloscopesPlot").height(), 450);
}

// Each controller type, fold state and window size is painted before it is checked, and the
// message names the combination that failed.
TEST_F(OscilloscopesLayout, HasNoLayoutFaultAtAnySize) {
    const QSize sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1920, 1080}};
    for (std::uint8_t type : {std::uint8_t(0x83), std::uint8_t(0x44)}) {
        identify(type);
        reload();
        for (bool folded : {false, true}) {
            // The check is needed because fold toggles and the fold state carries over between
            // passes.
            if (tab().Folded() != folded) fold();
            for (QSize s : sizes) {
                show_tab(s.width(), s.height());
                paint();
                expect_no_layout_faults(QString("%1 %2 %3x%4")
                                            .arg(type == 0x83 ? "duro" : "pikar")
                                            .arg(folded ? "folded" : "shown")
                                            .arg(s.width())
                                            .arg(s.height()));
            }
        }
    }
}

}  // namespace
