/*
 * These tests cover the module protocol: which modules run, in what order, for init, reset, live
 * ticks and refresh passes. They check how the change mask reaches each module and is cleared, and
 * how registered dialogs are hooked into live ticks and refresh passes. They also check the Busy
 * counter of refreshable_t, which turns requests made during a running pass into extra passes
 * instead of nested ones.
 */
#include <gtest/gtest.h>

#include <QDialog>

#include "shell_fixture.h"

namespace {

using names_t = std::vector<std::string>;

// The order of the modules after the window frame, which is the main window's own and always
// comes first.
names_t without_frame(const auto& order) {
    // The main frame logs no module calls, so it is dropped before comparing with the log.
    names_t names;
    for (module_id id : order)
        if (id != module_id::MainFrame) names.push_back(module_name(id));
    return names;
}

TEST_F(ShellTest, InitRunsEveryModuleOnceInTheInitOrder) {
    make_form();
    EXPECT_EQ(calls("init"), without_frame(init_order));
    EXPECT_EQ(calls("init"),
              (names_t{"LeftPanel", "RightPanel", "DownPanel", "Parameters", "Advanced", "Map3D",
                       "Map2D", "Oscilloscopes", "Diagnostic", "Autoadaptation", "OBDReadings"}));
}

TEST_F(ShellTest, ResetRunsTheInitOrderThenOneRefreshPassInTheRefreshOrder) {
    make_form();
    log.clear();
    form->ResetPanels();
    EXPECT_EQ(calls("reset"), without_frame(init_order));
    EXPECT_EQ(calls("refresh"), (names_t{"LeftPanel", "RightPanel", "DownPanel", "Parameters",
                                         "Autoadaptation", "Map2D", "Map3D", "Oscilloscopes",
                                         "Diagnostic", "OBDReadings", "Advanced"}));
    // Every reset comes before the first refresh.
    EXPECT_EQ(log[10], "reset:OBDReadings");
    EXPECT_EQ(log[11], "refresh:LeftPanel");
}

TEST_F(ShellTest, LiveTicksRunInTheLiveOrderThenTheDialogHooksAndClearTheLiveFlags) {
    make_form();
    names_t hooks;
    QDialog autodetect_com, autodetect_obd, freeze_frames, reserve_glass;
    // Hooks are registered in reverse of the order in which they run, showing that the run order
    // does not follow registration.
    form->RegisterDialog(dialog_id::ReserveGlassSettingsForm, &reserve_glass, nullptr,
                         [&] { hooks.push_back("reserve glass"); });
    form->RegisterDialog(dialog_id::FreesFramesForm, &freeze_frames, nullptr,
                         [&] { hooks.push_back("freeze frames"); });
    form->RegisterDialog(dialog_id::AutodetectOBDForm, &autodetect_obd, nullptr,
                         [&] { hooks.push_back("obd autodetection"); });
    form->RegisterDialog(dialog_id::AutodetectCOMForm, &autodetect_com, nullptr, [&] {
        EXPECT_EQ(form->PanelsState.LiveFlags, LiveDataRead);  // the modules ran before
        hooks.push_back("com autodetection");
    });
    log.clear();
    // Set before the tick: hooks still see the flag, and it is cleared only after they run.
    form->PanelsState.LiveFlags = LiveDataRead;
    form->UpdatePanelsLive();
    EXPECT_EQ(calls("live"),
              (names_t{"LeftPanel", "RightPanel", "DownPanel", "Parameters", "Advanced", "Map3D",
                       "Map2D", "Oscilloscopes", "Diagnostic", "Autoadaptation", "OBDReadings"}));
    EXPECT_EQ(hooks, (names_t{"com autodetection", "obd autodetection", "freeze frames",
                              "reserve glass"}));
    EXPECT_EQ(form->PanelsState.LiveFlags, 0u);
}

// After the pass, each module has seen the mask, its own Changes and Busy are back to 0, and the
// form's ChangeFlags is cleared.
TEST_F(ShellTest, RefreshHandsEveryModuleTheChangeMaskThenClearsIt) {
    make_form();
    form->RaiseChanges(ChangeLanguage | ChangeTheme);
    form->RefreshPanels();
    for (module_id id : refresh_order) {
        if (id == module_id::MainFrame) continue;
        SCOPED_TRACE(module_name(id));
        EXPECT_EQ(recorder(id).pass_changes.back(), ChangeLanguage | ChangeTheme);
        EXPECT_EQ(recorder(id).Changes, 0u);
        EXPECT_EQ(recorder(id).Busy, 0);
    }
    EXPECT_EQ(form->PanelsState.ChangeFlags, 0u);
}

TEST_F(ShellTest, RefreshWithoutChangesStillCallsEveryModule) {
    make_form();
    log.clear();
    form->RefreshPanels();
    EXPECT_EQ(calls("refresh").size(), 11u);
}

// A mirroring dialog: its sync routine follows the refresh idiom.
struct mirror_t : refreshable_t {
    names_t* log = nullptr;
    std::string name;
    std::uint32_t seen = 0;
    void RefreshPass() override {
        log->push_back(name);
        seen = Changes;
    }
};

TEST_F(ShellTest, RefreshSyncsTheMirroringDialogsAfterTheModulesInTheirOrder) {
    make_form();
    names_t synced;
    std::array<QDialog, 6> dialogs;
    std::array<mirror_t, 6> mirrors;
    const std::array<dialog_id, 6> ids = {dialog_id::ReserveGlassSettingsForm,
                                          dialog_id::Plot3DForm,
                                          dialog_id::CarDataForm,
                                          dialog_id::InjectorTypeConfigForm,
                                          dialog_id::InjectorsHeatingForm,
                                          dialog_id::CharPointEditForm};
    for (int i = 0; i < 6; ++i) {
        mirrors[i].log = &synced;
        mirrors[i].name = dialog_name(ids[i]);
        form->RegisterDialog(ids[i], &dialogs[i], &mirrors[i]);
    }
    form->RaiseChanges(ChangeImageRead);
    form->RefreshPanels();
    // Dialogs are synced in the reverse of this test's registration order, and each one sees the
    // raised mask.
    EXPECT_EQ(synced,
              (names_t{"CharPointEditForm", "InjectorsHeatingForm", "InjectorTypeConfigForm",
                       "CarDataForm", "Plot3DForm", "ReserveGlassSettingsForm"}));
    for (const mirror_t& m : mirrors) EXPECT_EQ(m.seen, ChangeImageRead);
}

// Busy counts the running pass plus the two requests, giving 3. These become two further passes,
// three in all, and Busy then falls back to 0.
TEST_F(ShellTest, ARefreshAskedForDuringItsOwnPassBecomesOneMorePassEach) {
    make_form();
    recording_module_t& map2d = recorder(module_id::Map2D);
    map2d.during_pass = [&] {
        // Two requests from inside the running pass: neither runs nested.
        map2d.Refresh();
        map2d.Refresh();
        EXPECT_EQ(map2d.Busy, 3);
    };
    log.clear();
    map2d.Refresh();
    EXPECT_EQ(calls("refresh"), (names_t{"Map2D", "Map2D", "Map2D"}));
    EXPECT_EQ(map2d.Busy, 0);
}

// Parameters is busy when the nested refresh reaches it, so it gets one queued pass with the
// combined mask. Advanced comes after Parameters in the refresh order, so the nested pass gives it
// the full mask and the outer pass finds nothing left.
TEST_F(ShellTest, ANestedRefreshPassHandsItsNewerMaskToTheBusyModule) {
    make_form();
    recording_module_t& params = recorder(module_id::Parameters);
    params.during_pass = [&] {
        form->RaiseChanges(ChangeTab);
        form->RefreshPanels();  // a tab switch started from inside the pass
    };
    form->RaiseChanges(ChangeImageRead);
    form->RefreshPanels();
    // The extra pass works on the newer mask; the modules after it were refreshed by the
    // nested pass with the full mask and by the outer one with nothing left.
    EXPECT_EQ(params.pass_changes,
              (std::vector<std::uint32_t>{ChangeImageRead, ChangeImageRead | ChangeTab}));
    EXPECT_EQ(recorder(module_id::Advanced).pass_changes,
              (std::vector<std::uint32_t>{ChangeImageRead | ChangeTab, 0u}));
    EXPECT_EQ(form->PanelsState.ChangeFlags, 0u);
}

// 300 requests come during the first pass, but the count stops at 254 pending. That gives 1 + 254
// = 255 passes, all run one after another, ending idle.
TEST(RefreshIdiom, KeepsCountingNestedRequestsWithoutWrappingToIdle) {
    struct counting_t : refreshable_t {
        int passes = 0;
        void RefreshPass() override {
            if (++passes == 1)
                for (int i = 0; i < 300; ++i) Refresh();
        }
    } module;
    module.Refresh();
    // 254 further passes were waiting when the count stopped; no pass ever ran nested.
    EXPECT_EQ(module.passes, 255);
    EXPECT_EQ(module.Busy, 0);
}

}  // namespace
