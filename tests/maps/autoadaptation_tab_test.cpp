// The Autoadaptation tab in the main window with a scripted car: a run from START to the tab of
// the shifted correction, the stop question when the installer leaves the tab, and a controller
// error that ends the run on the Diagnostic tab.
#include "maps/autoadaptation_tab.h"

#include <QImage>
#include <QProgressBar>
#include <QPushButton>

#include "link/live_data.h"
#include "platform/message_box.h"
#include "scripted_car.h"
#include "shell_panels/panels_fixture.h"
#include "support/layout_faults.h"

namespace {

// Builds the form with only the Autoadaptation module and puts a scripted car in as its io, so
// every run here is driven by that car.
class AutoadaptationTab : public PanelsTest {
  protected:
    void SetUp() override {
        PanelsTest::SetUp();
        make_form_with(module_id::Autoadaptation, make_autoadaptation_tab);
        // Ownership moves to the tab; the raw pointer lets tests steer and inspect the car
        // afterwards.
        auto owned = std::make_unique<scripted_car_t>();
        car = owned.get();
        tab().set_io(std::move(owned));
        reload();
        form->ShowTab(QStringLiteral("TabAutoadaptation"));
    }

    autoadaptation_tab_t& tab() {
        return dynamic_cast<autoadaptation_tab_t&>(form->Module(module_id::Autoadaptation));
    }
    QString shown_tab() const {
        return form->PanelsState.ShownTabPanel ? form->PanelsState.ShownTabPanel->objectName()
                                               : QString();
    }
    // n is only an upper bound, because the loop stops as soon as the run ends. Each live tick
    // moves the scripted clock forward one step.
    void ticks(int n) {
        for (int k = 0; k < n && tab().Run().running(); ++k) {
            live_tick();
            car->clock += 1'000'000;
        }
    }

    scripted_car_t* car = nullptr;
};

TEST_F(AutoadaptationTab, ARunGoesFromStartToTheShiftedCorrectionsTab) {
    show_at(800, 600);  // the first showing reloads every view: before the run
    form->ShowTab(QStringLiteral("TabAutoadaptation"));
    const LocalizedTexts_t& texts = form->LocalizedTexts;
    EXPECT_EQ(tab().ButtonAutoadaptationStart->text(), texts.AutoadaptationButtonTexts[0]);
    tab().ButtonAutoadaptationStartClick();
    // The run starts in state 4, where it waits for the reducer to warm up.
    EXPECT_EQ(tab().Run().state(), 4u);
    EXPECT_EQ(tab().ButtonAutoadaptationStart->text(), texts.AutoadaptationButtonTexts[1]);
    // 420 is the bar's maximum, and the bar is full again at the end of the run.
    EXPECT_EQ(tab().ProgressBarAutoadaptationProgress->maximum(), 420);

    ticks(150);
    ASSERT_TRUE(tab().Run().running());
    EXPECT_EQ(tab().MemoAutoadaptationHints->text(), texts.AutoadaptationSteps[hint_idle]);
    // The progress bar follows the run's own progress value.
    EXPECT_EQ(tab().ProgressBarAutoadaptationProgress->value(), int(tab().Run().progress()));
    // The page mid-run, as the installer sees it.
    EXPECT_FALSE(tab().Page()->grab().toImage().isNull());
    test_support::report_layout_faults(test_support::window_layout_faults(tab().Page(), "mid-run"));

    ticks(1000);
    EXPECT_EQ(tab().Run().state(), autoadapt_done);
    // The scripted car yields exactly one shift of 7, applied at the end of the run.
    EXPECT_EQ(car->shifts, std::vector<int>{7});
    EXPECT_EQ(tab().MemoAutoadaptationHints->text(), texts.AutoadaptationSteps[hint_done]);
    EXPECT_EQ(tab().ProgressBarAutoadaptationProgress->value(), 420);
    EXPECT_EQ(tab().ButtonAutoadaptationStart->text(), texts.AutoadaptationButtonTexts[0]);
    // A finished run moves the window away from its own tab.
    EXPECT_NE(shown_tab(), QStringLiteral("TabAutoadaptation"));
}

TEST_F(AutoadaptationTab, LeavingTheTabMidRunAsksAndEndsTheRunLikeTheStopButton) {
    tab().ButtonAutoadaptationStartClick();
    ticks(30);
    ASSERT_TRUE(tab().Run().running());
    message_box_script_t boxes;

    // The answer has to be queued before ShowTab, because the question is asked during that call.
    boxes.answer(IDNO);
    form->ShowTab(QStringLiteral("TabParameters"));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, form->LocalizedTexts.AutoadaptationQuestion);
    // Answering no keeps both the tab and the running run.
    EXPECT_EQ(shown_tab(), QStringLiteral("TabAutoadaptation"));
    EXPECT_TRUE(tab().Run().running());

    boxes.answer(IDYES);
    // Clearing first means only the commands sent by the abort remain: a single switch to petrol
    // and no shift.
    car->commands.clear();
    form->ShowTab(QStringLiteral("TabParameters"));
    EXPECT_EQ(shown_tab(), QStringLiteral("TabParameters"));
    EXPECT_EQ(tab().Run().state(), autoadapt_aborted);
    EXPECT_EQ(car->commands, std::vector<std::string>{"petrol"});
    EXPECT_TRUE(car->shifts.empty());
}

TEST_F(AutoadaptationTab, AControllerErrorMidRunAbortsItOnTheDiagnosticTab) {
    tab().ButtonAutoadaptationStartClick();
    ticks(30);
    ASSERT_TRUE(tab().Run().running());
    // A nonzero current_errors word in the next live record ends the run.
    set_live_word(live_word::current_errors, 1);
    live_tick();
    EXPECT_EQ(tab().Run().state(), autoadapt_aborted);
    EXPECT_EQ(shown_tab(), QStringLiteral("TabDiagnostic"));
    EXPECT_TRUE(car->shifts.empty());
    // An ended run no longer looks at errors.
    form->ShowTab(QStringLiteral("TabAutoadaptation"));
    live_tick();
    EXPECT_EQ(shown_tab(), QStringLiteral("TabAutoadaptation"));
}

}  // namespace
