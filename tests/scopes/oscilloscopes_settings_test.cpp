// The Oscilloscopes tab's choices in the settings file: what is saved comes back at the next
// start, through the controls' own handlers.
#include "platform/ini_file.h"
#include "scopes_fixture.h"
#include "shell/app_settings.h"

namespace {

class OscilloscopesSettings : public ScopesTest {
  protected:
    void SetUp() override {
        ScopesTest::SetUp();
        identify(0x83);
        set_probe_types(1, 1);
    }

    // A start of the program: the window, its first showing and activation (which load the
    // settings and save them again).
    void start() {
        make_window();
        start_form();
    }
    // The end of the program and the next start.
    void restart() {
        ASSERT_TRUE(SaveSettings(*form, trash->GetSettings()));
        form.reset();
        trash = std::make_unique<TTrashForm>(folder.program());
        start();
    }
};

TEST_F(OscilloscopesSettings, TheChoicesComeBackAtTheNextStart) {
    start();
    EXPECT_EQ(tab().ButtonTabOscilloscopesParamHide->text(), "<<");
    check_boxes({"CheckBoxTabOscilloscopesRPM", "CheckBoxTabOscilloscopesL1",
                 "CheckBoxTabOscilloscopesPIT3", "CheckBoxTabOscilloscopesGIT8"});
    tab().CheckBoxTabOscilloscopesPlotSetMesh->setChecked(true);
    tab().CheckBoxTabOscilloscopesPlotSetMinMax->setChecked(true);
    tab().ButtonTabOscilloscopesParamHide->click();
    restart();

    oscilloscopes_tab_t& t = tab();
    // In the order of loading; the lambda boxes are not restored.
    EXPECT_EQ(checked(), (std::vector<std::string>{"CheckBoxTabOscilloscopesRPM",
                                                   "CheckBoxTabOscilloscopesPIT3",
                                                   "CheckBoxTabOscilloscopesGIT8"}));
    EXPECT_FALSE(box("CheckBoxTabOscilloscopesL1")->isChecked());
    EXPECT_TRUE(t.Channel(box("CheckBoxTabOscilloscopesGIT8")).visible());
    // Colours in axis order: the injection times first.
    EXPECT_EQ(t.Channel(box("CheckBoxTabOscilloscopesPIT3")).color(), clGreen);
    EXPECT_EQ(t.Channel(box("CheckBoxTabOscilloscopesRPM")).color(), clFuchsia);
    EXPECT_TRUE(box("CheckBoxTabOscilloscopesRPM")->font().bold());
    EXPECT_TRUE(t.mesh_on);
    EXPECT_TRUE(t.min_max_on);
    EXPECT_TRUE(t.Folded());
    EXPECT_TRUE(t.GroupBoxTabOscilloscopesParamMisc->isHidden());

    // Unfolded, nothing checked: the next start shows the same.
    t.ButtonTabOscilloscopesParamHide->click();
    for (QCheckBox* b : t.channel_boxes) b->setChecked(false);
    t.CheckBoxTabOscilloscopesPlotSetMesh->setChecked(false);
    restart();
    EXPECT_TRUE(checked().empty());
    EXPECT_FALSE(tab().Folded());
    EXPECT_FALSE(tab().mesh_on);
    EXPECT_TRUE(tab().min_max_on);
}

TEST_F(OscilloscopesSettings, AtMostFourStoredChannelsAreChecked) {
    start();
    ini_file& ini = trash->GetSettings();
    for (int i = 0; i < oscilloscopes_tab_t::channel_count; ++i)
        ini.write_bool("Duro.Oscilloscopes", oscilloscope_channel_keys[i], i % 2 == 0 || i == 5);
    ASSERT_TRUE(ini.save());
    form.reset();
    trash = std::make_unique<TTrashForm>(folder.program());
    start();
    // Every other key from pressure on (lambda 1 not restored): the first four in load order.
    EXPECT_EQ(checked(), (std::vector<std::string>{
                             "CheckBoxTabOscilloscopesPress", "CheckBoxTabOscilloscopesGasTemp",
                             "CheckBoxTabOscilloscopesPIT1", "CheckBoxTabOscilloscopesPIT3"}));
}

}  // namespace
