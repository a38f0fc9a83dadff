// The Diagnostic tab on a scripted line: the error grids follow the live record's counts, the
// lamps follow the injector mask and the controller family.
#include "diagnostic_fixture.h"

namespace {

class DiagnosticTab : public DiagnosticTest {
  protected:
    void SetUp() override {
        DiagnosticTest::SetUp();
        identify(0x83, true);
        make_window();
        language(form->MenuEnglish);
        reload();
    }

    void errors(std::uint16_t current, std::uint16_t history) {
        set_live_word(live_word::current_errors, current);
        set_live_word(live_word::history_errors, history);
        live_tick();
    }
};

TEST_F(DiagnosticTab, ErrorGridsFollowTheCountsOfEachLiveRecord) {
    TStringGrid* current = tab().StringGridCurrentError;
    TStringGrid* history = tab().StringGridErrorHistory;
    const QString none = NoErrorsText;
    ASSERT_FALSE(none.isEmpty());
    EXPECT_EQ(rows(current), (QStringList{"", none, "", ""}));

    // Seven current errors, highest priority first; three stored ones beside them.
    errors(0x03F1, 0x0103);
    const QStringList seven = rows(current);
    ASSERT_EQ(seven.size(), 7);
    EXPECT_EQ(seven[0], ControllerErrorTexts[0]);
    EXPECT_EQ(seven[5], ControllerErrorTexts[8]);  // bit 9 before bit 8
    EXPECT_EQ(seven[6], ControllerErrorTexts[9]);
    EXPECT_EQ(current_error_word(), 0x03F1);
    EXPECT_EQ(rows(history), (QStringList{ControllerErrorTexts[0], ControllerErrorTexts[1],
                                          ControllerErrorTexts[9], ""}));

    // Fewer errors: four rows again, the old texts gone.
    errors(0x0003, 0x0000);
    EXPECT_EQ(rows(current),
              (QStringList{ControllerErrorTexts[0], ControllerErrorTexts[1], "", ""}));
    EXPECT_EQ(rows(history), (QStringList{"", none, "", ""}));

    // Bits without a text of their own still fill their rows.
    errors(0xF001, 0x0000);
    EXPECT_EQ(rows(current), (QStringList{ControllerErrorTexts[0], fallback_error_text(12),
                                          fallback_error_text(13), fallback_error_text(14),
                                          fallback_error_text(15)}));
}

TEST_F(DiagnosticTab, LampsFollowTheMaskAndClicksNeedTheController) {
    set_live_word(live_word::injector_test_mask, 0x0005);
    live_tick();
    std::vector<bool> lit;
    for (TAbLED* lamp : tab().InjectorLamps) lit.push_back(lamp->Checked());
    EXPECT_EQ(lit, (std::vector<bool>{false, true, false, true, true, true, true, true}));

    form->ResetPanels();
    for (TAbLED* lamp : tab().InjectorLamps) EXPECT_FALSE(lamp->Checked());

    controller_link().connected = false;
    set_injector_mask_changed(false);
    tab().CheckBoxLPGInjectorOnClick(3);
    EXPECT_EQ(injector_test_mask(), 0x0005);
    EXPECT_FALSE(injector_mask_changed());
}

TEST_F(DiagnosticTab, InjectorCountAndFamilyPlaceTheLamps) {
    show_tab();
    const auto lamp = [this](int n) {
        return tab().InjectorLamps[static_cast<std::size_t>(n - 1)];
    };
    struct case_t {
        std::uint8_t type;
        int shown;  // lamps 5 to 8 shown up to this one
    } cases[] = {{0x43, 4}, {0x63, 6}, {0x83, 8}};
    for (const case_t& c : cases) {
        identify(c.type, true);
        reload();
        for (int n = 5; n <= 8; ++n) EXPECT_EQ(lamp(n)->isVisibleTo(form.get()), n <= c.shown);
    }
    // Family Duro: narrow lamps 64 apart; family Pikar: four wide ones.
    const int duro_step = lamp(2)->x() - lamp(1)->x();
    identify(0x44, true);
    reload();
    const int pikar_step = lamp(2)->x() - lamp(1)->x();
    EXPECT_GT(pikar_step, duro_step * 3 / 2);
    EXPECT_GT(lamp(1)->width(), 2 * lamp(5)->width());
    // A controller of neither family keeps the last placement.
    identify(0x45, true);
    reload();
    EXPECT_EQ(lamp(2)->x() - lamp(1)->x(), pikar_step);
    // The lamps' size and the grids' cells come from the layout.
    EXPECT_GT(lamp(1)->LEDWidth(), 8);
    EXPECT_GT(tab().StringGridCurrentError->DefaultRowHeight(), 10);
    EXPECT_GT(tab().StringGridCurrentError->DefaultColWidth(),
              tab().StringGridCurrentError->width() / 2);
}

TEST_F(DiagnosticTab, CellsAreRedOnWhiteAndCentred) {
    show_tab();
    errors(0x0001, 0x0000);
    TStringGrid* grid = tab().StringGridCurrentError;
    const QImage image = paint(grid);
    const QRect cell = grid->CellRect(0, 0);
    bool red = false;
    int leftmost = cell.right(), rightmost = cell.left();
    for (int y = cell.top(); y < cell.bottom(); ++y)
        for (int x = cell.left(); x < cell.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) {
                red = true;
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
        }
    EXPECT_TRUE(red);
    EXPECT_EQ(image.pixelColor(cell.left() + 1, cell.top() + 1), QColor(Qt::white));
    // The text's margins on both sides differ by little.
    EXPECT_NEAR(leftmost - cell.left(), cell.right() - rightmost, 4);
}

}  // namespace
