// The main window with its side panels as an installer sees it: at small, design and large sizes,
// in both shipped languages and for both families, every control lies inside its parent, the
// shown controls do not overlap and their texts fit.
#include <QResizeEvent>

#include "layout/frame_layout.h"
#include "panels_fixture.h"
#include "support/layout_faults.h"

namespace {

// The faults of the shown widgets the layout places.
std::vector<std::string> faults(TMainForm& form, const QString& where) {
    std::vector<test_support::layout_item_t> items;
    for (const simple_assoc_t& e : form.PanelsState.Layout.Resizer.assoc_list())
        if (auto* w = qobject_cast<QWidget*>(e.control); w && w->isVisibleTo(&form))
            items.push_back(test_support::widget_item(w));
    return test_support::layout_faults(items, where, {}, test_support::min_text_pixels_for(form));
}

struct case_t {
    std::uint8_t type;
    int width, height;
};

// English and Polish at every size; the other offered languages at the smallest common screen
// and at full HD, where their longer or taller texts would show first.
TEST_F(PanelsTest, FitsEveryControlAndTextAtEverySizeInEveryLanguage) {
    const case_t cases[] = {{0x83, 640, 480},   {0x83, 800, 600},   {0x83, 1024, 700},
                            {0x83, 1280, 1024}, {0x83, 1920, 1080}, {0x83, 1920, 1200},
                            {0x44, 640, 480},   {0x44, 800, 600},   {0x44, 1920, 1080},
                            {0x44, 1920, 1200}};
    identify(0x83);
    make_panels_form();
    set_lambda_probe1_type(1);
    set_lambda_probe2_type(1);
    form->ResetPanels();
    // The OBD group shows whenever the car's link is up; check it as shown.
    left().GroupBoxLeftPanelOBD->show();
    for (QAction* lang : offered_languages()) {
        language(lang);
        const bool every_size = lang == form->MenuEnglish || lang == form->MenuPolish;
        for (const case_t& c : cases) {
            if (!every_size && c.width != 800 && c.height != 1080) continue;
            identify(c.type);
            reload();
            left().GroupBoxLeftPanelOBD->show();
            show_at(c.width, c.height);
            ASSERT_EQ(form->ClientArea->size(), QSize(c.width, c.height));
            const QString where = QString("%1 %2 %3x%4")
                                      .arg(lang->objectName())
                                      .arg(c.type)
                                      .arg(c.width)
                                      .arg(c.height);
            test_support::report_layout_faults(faults(*form, where), 15);
        }
    }
}

// Live values and the OBD group filled in, as on a running car: every value still fits.
TEST_F(PanelsTest, FitsTheLiveValuesOfARunningEngineAtThreeSizes) {
    make_panels_form();
    show_at(800, 600);  // the first showing resets the views
    language(form->MenuPolish);
    identify(0x83, true);
    set_lambda_probe1_type(1);
    set_lambda_probe2_type(4);
    reload();
    left().GroupBoxLeftPanelOBD->show();
    left().LabelLeftPanelOBDKind->setText("CAN 500 11");
    set_live_word(live_word::ignition_period, 4000);
    set_live_word(live_word::gas_pressure, 900);
    set_live_word(live_word::gas_temperature, 35);
    set_live_word(live_word::reducer_temperature, 62);
    set_live_word(live_word::lambda1, 600);
    set_live_word(live_word::lambda2, 3000);
    set_live_word(live_word::on_gas, 1);
    set_live_word(live_word::current_errors, 2);
    for (int n = 1; n <= 6; ++n) {
        set_live_word(32 - n, 1200 + 37 * n);
        set_live_word(26 - n, 1100 + 41 * n);
    }
    live_tick();
    for (QSize size : {QSize(800, 600), QSize(1920, 1080), QSize(640, 480)}) {
        show_at(size.width(), size.height());
        test_support::report_layout_faults(
            faults(*form, QString("%1x%2").arg(size.width()).arg(size.height())));
    }
}

TEST_F(PanelsTest, KeepsTheWindowAtLeast640x480FrameIncluded) {
    make_panels_form();
    form->show();
    const QSize frame = form->frameGeometry().size() - form->size();
    auto outer_after = [&](QSize asked) {
        form->resize(asked - frame);
        return form->frameGeometry().size();
    };
    EXPECT_EQ(outer_after({600, 400}),
              QSize(frame_design::min_outer_width, frame_design::min_outer_height));
    EXPECT_EQ(outer_after({1024, 300}), QSize(1024, 480));
}

TEST_F(PanelsTest, RunsOnePassForADragOfTheFrame) {
    make_panels_form();
    show_at(800, 600);
    resize_coalescer_t& coalescer = *form->PanelsState.Layout.Coalescer;
    coalescer.settle();
    const int before = form->PanelsState.Layout.Passes;
    for (int i = 1; i <= 40; ++i) {
        QResizeEvent step(QSize(800 + i, 600 + i), QSize(800 + i - 1, 600 + i - 1));
        QCoreApplication::sendEvent(form->ClientArea, &step);
    }
    EXPECT_EQ(form->PanelsState.Layout.Passes, before);
    EXPECT_TRUE(form->PanelsState.ResizePending);
    coalescer.settle();
    EXPECT_EQ(form->PanelsState.Layout.Passes, before + 1);
}

TEST_F(PanelsTest, RunsNoPassOnceDestructionHasBegun) {
    make_panels_form();
    show_at(800, 600);
    const int before = form->PanelsState.Layout.Passes;
    form->FormDestroy();
    form->resize(1000, 800);
    QCoreApplication::processEvents();
    form->PanelsState.Layout.Coalescer->settle();
    form->FormResize();
    EXPECT_EQ(form->PanelsState.Layout.Passes, before);
}

TEST_F(PanelsTest, GivesTheDialsTheirShapeInsideTheirPanels) {
    make_panels_form();
    for (QSize size : {QSize(640, 480), QSize(800, 600), QSize(1920, 1200)}) {
        show_at(size.width(), size.height());
        for (TAb180Meter* meter :
             {right().Ab180MeterRightPanelRPM, right().Ab180MeterRightPanelPressure}) {
            const QRect r = meter->geometry();
            EXPECT_TRUE(meter->parentWidget()->rect().contains(r)) << size.width();
            EXPECT_NEAR(double(r.width()) / r.height(), 1.6538, 0.05) << size.width();
        }
    }
}

}  // namespace
