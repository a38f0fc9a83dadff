// The settings dialogs: loading on request, Enter storing only what the user changed, Cancel
// loading again, and the reserve indicator's lamp preview.
#include "link/live_data.h"
#include "link/units.h"
#include "parameters_fixture.h"

namespace {

// Every test starts with a controller identified as 0x83 and a window built after that
// identification.
class SettingsDialogs : public ParametersTest {
  protected:
    void SetUp() override {
        ParametersTest::SetUp();
        identify(0x83);
        make_window();
    }

    // Opens a dialog with its "..." button, runs `act` while it is shown and returns how it
    // ended.
    int open_with(QPushButton* button, QDialog* dialog, std::function<void()> act) {
        // The result stays -1 if the dialog never sends finished.
        int result = -1;
        // A single-shot connection drops itself after the first finished signal. Without it, a
        // later finished would write through a reference to this function's local after it
        // returned.
        QObject::connect(
            dialog, &QDialog::finished, dialog, [&result](int r) { result = r; },
            Qt::SingleShotConnection);
        // The action is armed before the click. The click returns only after the dialog has ended,
        // which is why result already holds the exit code when it is returned.
        when_shown(dialog, std::move(act));
        button->click();
        return result;
    }

    void set_reserve_volts_counts(std::uint32_t counts) {
        // The reserve sensor value is put straight into the live record in counts. For example,
        // 2083 counts is about 2.4996 V.
        live_data().words[live_word::reserve_sensor] = counts;
    }
};

TEST_F(SettingsDialogs, LoadTheirFieldsAtAReloadAndNotWhenOpened) {
    set_word(param_word::max_injection_time, ms_to_ticks(40.0));
    set_word(param_word::heating_time, 321);
    set_word(param_word::reserve_glass_refreshing, 300);
    reload();
    EXPECT_EQ(injector_dialog().NumEditMaxInjectionTime->text(), "40.0");
    EXPECT_EQ(heating_dialog().NumEditInjectorsHeatingTime->text(), "321");
    // The refreshing word is shown in hundreds: 300 shows as "3".
    EXPECT_EQ(glass_dialog().NumEditReserveGlassRefreshing->text(), "3");

    set_word(param_word::max_injection_time, ms_to_ticks(50.0));
    set_word(param_word::flags22, 1 << 4);  // the installer's own injector: the button shows
    // Only the tab is refreshed, not reloaded. The dialog still holds the 40 ms it loaded, while
    // the image now holds 50 ms.
    tab().Refresh();
    ASSERT_TRUE(tab().ButtonInjectorTypeConfig->isVisibleTo(tab().Page()));
    int shown_value = 0;
    const int result = open_with(tab().ButtonInjectorTypeConfig, &injector_dialog(), [&] {
        shown_value = injector_dialog().NumEditMaxInjectionTime->ValueAsInt();
        injector_dialog().ButtonCancel->click();
    });
    EXPECT_EQ(result, mrCancel);
    // After the dialog has ended, the panels state still records the injector dialog as its
    // current modal form.
    EXPECT_EQ(form->PanelsState.CurrentModalForm.data(), &injector_dialog());
    // Not reloaded on opening; Cancel loads the image.
    EXPECT_EQ(injector_dialog().NumEditMaxInjectionTime->text(), "50.0");
}

TEST_F(SettingsDialogs, EnterStoresTheEditedFieldsOnly) {
    set_word(param_word::reserve_glass_refreshing, 150);
    set_word(param_word::reserve_threshold1, 1001);
    set_word(param_word::reserve_threshold1 + 1, 2000);
    set_word(param_word::heating_impulse, ms_to_ticks(1.23));
    reload();
    TReserveGlassSettingsForm& glass = glass_dialog();
    // 150 shows truncated as "1". Storing that shown value would write 100, which is why an
    // unedited Enter must leave the word alone.
    EXPECT_EQ(glass.NumEditReserveGlassRefreshing->text(), "1");
    EXPECT_EQ(glass.NumEditReserveTreshold->text(), "1.20");
    glass.ButtonEnterClick();
    // An Enter with no edits leaves both 150 and 1001 exactly as stored, although the texts "1"
    // and "1.20" would convert back to other values.
    EXPECT_EQ(word(param_word::reserve_glass_refreshing), 150);
    EXPECT_EQ(word(param_word::reserve_threshold1), 1001);

    type_into(glass.NumEdit1Per4Treshold, "2.5");
    type_into(glass.NumEditReserveGlassRefreshing, "4");
    glass.ButtonEnterClick();
    EXPECT_EQ(word(param_word::reserve_threshold1), 1001);
    // Only the edited second threshold is written: 2.5 V converts to 2083 counts, and the first
    // threshold keeps its 1001.
    EXPECT_EQ(word(param_word::reserve_threshold1 + 1), 2083);  // 2.5 V
    EXPECT_EQ(word(param_word::reserve_glass_refreshing), 400);

    TInjectorsHeatingForm& heating = heating_dialog();
    heating.ButtonEnterClick();
    // The unedited impulse keeps its exact tick count rather than one converted from the shown
    // text.
    EXPECT_EQ(word(param_word::heating_impulse), ms_to_ticks(1.23));
    type_into(heating.NumEditInjectorsHeatingImpulse, "2.5");
    heating.ButtonEnterClick();
    EXPECT_NEAR(injectors_heating_impulse(), 2.5, 0.001);
}

TEST_F(SettingsDialogs, CancelForgetsTheTypedValues) {
    set_word(param_word::heating_time, 120);
    reload();
    for (settings_dialog_t* d : {static_cast<settings_dialog_t*>(&injector_dialog()),
                                 static_cast<settings_dialog_t*>(&heating_dialog()),
                                 static_cast<settings_dialog_t*>(&glass_dialog())}) {
        // The image is copied before any typing, to prove that Cancel wrote nothing into it.
        const ParameterImage before = parameter_image();
        QList<TNumEdit*> fields = d->findChildren<TNumEdit*>();
        QStringList shown;
        for (TNumEdit* f : fields) shown << f->text();
        for (TNumEdit* f : fields)
            if (!f->isReadOnly()) type_into(f, "3");
        d->ButtonCancelClick();
        QStringList after;
        for (TNumEdit* f : fields) after << f->text();
        EXPECT_EQ(after, shown) << d->objectName().toStdString();
        EXPECT_EQ(parameter_image().param_words, before.param_words)
            << d->objectName().toStdString();
    }
}

TEST_F(SettingsDialogs, TheInjectorDialogStoresAnEditThroughItsSetter) {
    set_word(param_word::flags22, 1 << 4);
    reload();
    TInjectorTypeConfigForm& d = injector_dialog();
    type_into(d.NumEditPercentageSustain, "45");
    // The comment's 120 ms is the most the field holds. It shows "120.0" at once, and Enter stores
    // that.
    type_into(d.NumEditMaxInjectionTime, "200");  // held at 120 ms
    EXPECT_EQ(d.NumEditMaxInjectionTime->text(), "120.0");
    d.ButtonEnterClick();
    // The percentage is stored scaled by 15: 45 becomes 675.
    EXPECT_EQ(word(param_word::percentage_sustain), 45 * 15);
    EXPECT_NEAR(max_injection_time(), 120, 0.01);
}

TEST_F(SettingsDialogs, TheLampsPreviewTheThresholdsBeingEdited) {
    identify(0x83, true);
    set_word(param_word::flags22, word22::reserve_rising);
    // The thresholds are stored as 834, 1667, 2500 and 3333 counts, that is 833 × (n + 1) + 1.
    for (int n = 0; n < 4; ++n) set_word(param_word::reserve_threshold1 + n, 833 * (n + 1) + 1);
    reload();
    TReserveGlassSettingsForm& d = glass_dialog();
    EXPECT_EQ(d.GlassDirection, 1);
    // The live 2083 counts lies between the second threshold (1667) and the third (2500).
    set_reserve_volts_counts(2083);  // 2.4996 V
    bool lamps[5] = {};
    int level = -1;
    QString shown;
    open_with(tab().ButtonReserveGlassSettings, &d, [&] {
        d.UpdateLive();
        level = d.Level;
        shown = d.NumEditReserveCurrentValue->text();
        int i = 0;
        for (TAbLED* lamp : {d.AbLEDReserve, d.AbLED1Per4, d.AbLED2Per4, d.AbLED3Per4, d.AbLEDFull})
            lamps[i++] = lamp->Checked();
        d.ButtonCancelClick();
        // Cancel is followed by EndModal, so the modal run ends and the click that opened the
        // dialog returns.
        d.EndModal(mrCancel);
    });
    EXPECT_EQ(level, 3);
    // 2.4996 V is shown rounded to two decimals, as "2.50".
    EXPECT_EQ(shown, "2.50");
    const bool expected[5] = {false, true, true, false, false};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lamps[i], expected[i]) << i;
}

TEST_F(SettingsDialogs, TheLevelCountsAVoltageOnAThresholdAsAboveIt) {
    identify(0x83, true);
    TReserveGlassSettingsForm& d = glass_dialog();
    set_reserve_volts_counts(1667);
    d.GlassDirection = 1;
    // The second threshold equals the live voltage from 1667 counts. On the rising glass, a
    // voltage on a threshold is counted as past it, which gives level 3.
    d.Thresholds = {1.0, reserve_voltage(), 3.0, 4.0};
    d.show();
    d.UpdateLive();
    EXPECT_EQ(d.Level, 3);
    // Falling: the same comparisons with above for below.
    d.GlassDirection = 0;
    // The falling glass uses descending thresholds, with the second again on the live voltage, and
    // expects the same level.
    d.Thresholds = {4.0, reserve_voltage(), 1.5, 1.0};
    d.UpdateLive();
    EXPECT_EQ(d.Level, 3);
    d.hide();
}

// Identified with no controller, UpdateLive changes neither the shown reading nor Level, even
// though a new value of 3000 counts sits in the live record.
TEST_F(SettingsDialogs, TheReserveDialogStaysAsItWasWithoutAController) {
    identify(0x83, false);
    TReserveGlassSettingsForm& d = glass_dialog();
    d.show();
    const QString before = d.NumEditReserveCurrentValue->text();
    set_reserve_volts_counts(3000);
    d.UpdateLive();
    EXPECT_EQ(d.NumEditReserveCurrentValue->text(), before);
    EXPECT_EQ(d.Level, 0);
    d.hide();
}

TEST_F(SettingsDialogs, TheReserveDialogFollowsOnlyTicksThatReadALiveRecord) {
    identify(0x83, true);
    TReserveGlassSettingsForm& d = glass_dialog();
    d.show();
    const QString before = d.NumEditReserveCurrentValue->text();
    set_reserve_volts_counts(3000);
    // With only the LiveObdPolled flag, a panels update is expected to leave the dialog's reading
    // untouched. Only the following live_tick changes it.
    form->PanelsState.LiveFlags = LiveObdPolled;
    form->UpdatePanelsLive();
    EXPECT_EQ(d.NumEditReserveCurrentValue->text(), before);
    live_tick();
    EXPECT_NE(d.NumEditReserveCurrentValue->text(), before);
    d.hide();
}

TEST_F(SettingsDialogs, TheDirectionAndThresholdFieldsDriveTheWorkingCopies) {
    reload();
    TReserveGlassSettingsForm& d = glass_dialog();
    // Entry 1 of the glass type box sets the working direction to 1 at once. The stored rising
    // flag changes only at Enter.
    choose(d.ComboBoxGlassType, 1);
    EXPECT_EQ(d.GlassDirection, 1);
    type_into(d.NumEdit3Per4Treshold, "4.4");
    // The typed threshold goes into the working copy, Thresholds[3], before anything is stored.
    EXPECT_DOUBLE_EQ(d.Thresholds[3], 4.4);
    EXPECT_FALSE(reserve_glass_rising());  // nothing stored before Enter
    d.ButtonEnterClick();
    EXPECT_TRUE(reserve_glass_rising());
}

TEST_F(SettingsDialogs, ANewGlassTypeOnDuroLoadsTheGlassDialog) {
    reload();
    // A new glass type chosen on the tab loads the glass dialog's working thresholds and direction
    // from the image.
    choose(tab().ComboBoxReserveGlassTypeDuro, 1);
    EXPECT_EQ(reserve_glass_type(), 1);
    TReserveGlassSettingsForm& d = glass_dialog();
    for (int n = 1; n <= 4; ++n) EXPECT_DOUBLE_EQ(d.Thresholds[n - 1], reserve_threshold(n)) << n;
    EXPECT_EQ(d.GlassDirection, reserve_glass_rising() ? 1 : 0);
}

TEST_F(SettingsDialogs, ANewInjectorTypeLoadsTheInjectorDialog) {
    reload();
    // A new injector type loads the injector dialog from the image, which shows a maximum
    // injection time of "35.0" for type 3.
    choose(tab().ComboBoxInjectorTypeDuro, 3);
    EXPECT_EQ(injector_dialog().NumEditMaxInjectionTime->text(), "35.0");
    EXPECT_NEAR(injector_dialog().NumEditMinInjectionOpen->Value(), min_injection_open(), 0.05);
}

}  // namespace
