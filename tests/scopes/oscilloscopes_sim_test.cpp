// The Oscilloscopes tab on the real serial code, fed by the controller simulator's running
// engine, and its page as an installer sees it.
#include <QImage>

#include "controller_sim/controller_sim.h"
#include "link/live_data.h"
#include "scopes_fixture.h"
#include "support/line_timing.h"
#include "support/sim_port.h"

namespace {

class SimulatedOscilloscopes : public ScopesTest {
  protected:
    static constexpr int port = 7;

    void SetUp() override {
        ScopesTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(test_support::start_sim_on_port(sim, port));
    }
    void TearDown() override {
        form.reset();
        test_support::stop_sim_on_port(sim, port);
        ScopesTest::TearDown();
    }

    // A window connected by the first tick, as at start-up.
    void connect_window(std::uint8_t type, const char* family) {
        sim.set_identity(type, 18);
        sim.set_param(param_word::lambda_probe1_type, 1);
        sim.set_param(param_word::lambda_probe2_type, 1);
        make_window({"lantera", family}, true);
        language(form->MenuEnglish);
        form->PanelsState.Activated = true;
        form->PanelsState.StartupActions = with_startup_port(StartupConnect, port);
        tick();
        ASSERT_TRUE(is_connected());
    }

    void tick() {
        form->TimerVisualizationTimer();
        form->TimerVisualization->stop();
    }

    sim::controller_sim_t sim;
};

TEST_F(SimulatedOscilloscopes, FourTracesFollowTheEngineTickByTick) {
    connect_window(sim::type_duro, "duro");
    oscilloscopes_tab_t& t = tab();
    check_boxes({"CheckBoxTabOscilloscopesPress", "CheckBoxTabOscilloscopesRPM",
                 "CheckBoxTabOscilloscopesL1", "CheckBoxTabOscilloscopesPIT1"});
    // A poll the loaded machine answers too late adds nothing; every record read adds one
    // sample to each trace.
    const int before = live_records;
    for (int i = 0; i < 12; ++i) {
        tick();
        EXPECT_EQ(t.Channel(box("CheckBoxTabOscilloscopesPress")).newest(0), gas_pressure());
        EXPECT_EQ(t.Channel(box("CheckBoxTabOscilloscopesRPM")).newest(0), rpm());
        EXPECT_EQ(t.Channel(box("CheckBoxTabOscilloscopesL1")).newest(0), lambda_voltage(1));
        EXPECT_EQ(t.Channel(box("CheckBoxTabOscilloscopesPIT1")).newest(0),
                  static_cast<long double>(injection_time(1, true)));
    }
    const int records = live_records - before;
    ASSERT_GT(records, 0);
    for (QCheckBox* b : t.checked_channels) EXPECT_EQ(t.Channel(b).count(), records);
    EXPECT_GT(rpm(), 700);

    // A poll that gets no reply adds nothing.
    sim.inject({sim::fault_kind_t::no_reply, 1, 0, 'V'});
    tick();
    EXPECT_EQ(t.Channel(box("CheckBoxTabOscilloscopesRPM")).count(), records);
    tick();
    EXPECT_EQ(t.Channel(box("CheckBoxTabOscilloscopesRPM")).count(), live_records - before);
}

TEST_F(SimulatedOscilloscopes, ShowsFourRunningTracesInEveryLanguageAndSize) {
    connect_window(sim::type_duro, "duro");
    oscilloscopes_tab_t& t = tab();
    check_boxes({"CheckBoxTabOscilloscopesRPM", "CheckBoxTabOscilloscopesGasTemp",
                 "CheckBoxTabOscilloscopesL1", "CheckBoxTabOscilloscopesPIT1"});
    t.CheckBoxTabOscilloscopesPlotSetMesh->setChecked(true);
    show_tab(800, 600);
    paint();
    // Samples at the simulated engine's pace (the lambda probe swings within a few seconds),
    // until every trace runs a good way across the plot; a loaded machine misses some polls.
    QCheckBox* rpm_box = box("CheckBoxTabOscilloscopesRPM");
    for (int i = 0; i < 1000 && t.Channel(rpm_box).count() < 120; ++i) {
        tick();
        if (i % 10 == 0) paint();
    }
    ASSERT_GE(t.Channel(rpm_box).count(), 120);
    for (QAction* lang : offered_languages()) {
        language(lang);
        const QString suffix = lang->objectName().mid(4).toLower();
        for (bool extremes : {false, true}) {
            t.CheckBoxTabOscilloscopesPlotSetMinMax->setChecked(extremes);
            for (QSize size : {QSize(800, 600), QSize(1280, 1024)}) {
                show_tab(size.width(), size.height());
                tick();
                paint();
                // Every trace shows in its colour, and every shown axis has its title.
                const QImage plot = t.PaintBoxTabOscilloscopesPlot->picture();
                for (TColor c : oscilloscopes_tab_t::legend_colors) {
                    int n = 0;
                    for (int y = 0; y < plot.height(); ++y)
                        for (int x = 0; x < plot.width(); ++x)
                            n += plot.pixelColor(x, y) == to_qcolor(c);
                    EXPECT_GT(n, 20) << suffix.toStdString() << " " << c.value;
                }
                for (QLabel* l : t.legend_labels) {
                    EXPECT_FALSE(l->text().isEmpty()) << l->objectName().toStdString();
                    EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()),
                              l->contentsRect().width())
                        << l->text().toStdString();
                }
            }
        }
    }
    // The installer folds the panel for a taller plot.
    form->PanelsState.Activated = true;
    t.ButtonTabOscilloscopesParamHide->click();
    show_tab(800, 600);
    tick();
    paint();
    expect_no_layout_faults("folded 800x600");
}

}  // namespace
