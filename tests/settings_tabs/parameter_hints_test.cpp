// The hint under the Parameters tab explains the setting whose control last took the focus, in
// the current language.
#include "localization/lang_data.h"
#include "parameters_fixture.h"

namespace {

class ParameterHints : public ParametersTest {
  protected:
    // Looks up the decoded text for an id in the named language. english passes the key
    // "angielski", and the Polish check below passes "polski".
    QString text_of(const char* language, TextId id) {
        return trash->GetLocalization().get(language).decoded(id);
    }
    QString english(TextId id) { return text_of("angielski", id); }
    QString hint() { return tab().MemoAdvancedHint->text(); }
};

// Until a language is chosen and the data reloaded, the hint is empty. After that, a window with
// identify(0x44) and the "pikar" argument shows text 11001 without any focus change.
TEST_F(ParameterHints, StartWithTheIgnitionHintOnEveryFamily) {
    identify(0x44);
    make_window({"lantera", "pikar"});
    EXPECT_EQ(hint(), "");
    language(form->MenuEnglish);
    reload();
    // Without this, an empty text would let the next equality pass on an empty hint.
    EXPECT_FALSE(english(11001_tid).isEmpty());
    EXPECT_EQ(hint(), english(11001_tid));
}

TEST_F(ParameterHints, FollowTheFocus) {
    identify(0x83);
    make_window();
    language(form->MenuEnglish);
    reload();
    struct case_t {
        QWidget* control;
        TextId id;
    };
    parameters_tab_t& t = tab();
    const case_t cases[] = {
        {t.ComboBoxInjectorTypeDuro, 11000_tid},
        {t.ComboBoxInjectorTypePikar, 11000_tid},
        {t.ComboBoxRPMSignal, 11002_tid},
        {t.ComboBoxGasKind, 11003_tid},
        {t.NumEditSwitchToGasTemperature, 11004_tid},
        {t.NumEditSwitchToGasRPM, 11005_tid},
        {t.ComboBoxBuzzer, 11006_tid},
        {t.ComboBoxRedTempSensor, 11007_tid},
        {t.NumEditSwitchToGasDelay, 11008_tid},
        {t.NumEditSwitchToPetrolMaxRPM, 11009_tid},
        {t.ComboBoxSwitchToPetrolMaxRPMOn, 11010_tid},
        {t.ComboBoxReserveGlassTypeDuro, 11011_tid},
        {t.ComboBoxCylinderSwitchTime, 11012_tid},
        {t.ComboBoxLambdaProbe1, 11013_tid},
        {t.ComboBoxLambdaProbe2, 11014_tid},
        {t.ComboBoxReserveGlassTypePikar, 11015_tid},
        {t.ComboBoxTurbo, 11016_tid},
        {t.ComboBoxRedUnderpressure, 11020_tid},
        {t.NumEditSwitchToPetrolAutoadaptPress, 11021_tid},
        {t.NumEditSwitchToPetrolPressure, 11022_tid},
        {t.NumEditSwitchToPetrolDelay, 11023_tid},
        {t.ComboBoxInjectorsHeating, 11025_tid},
        {t.ComboBoxSwitchToPetrolGasMinTemperature, 11037_tid},
        {t.ComboBoxIgnitionSystemTypePikar, 11001_tid},
    };
    EXPECT_EQ(t.ParameterControls().size(), 25u);
    for (const case_t& c : cases) {
        focus(c.control);
        EXPECT_EQ(t.FocusedControl, c.control);
        // The object name goes into the failure message so a failing row names its control.
        // Checking for emptiness first tells a missing hint apart from a wrong one.
        EXPECT_FALSE(hint().isEmpty()) << c.control->objectName().toStdString();
        EXPECT_EQ(hint(), english(c.id)) << c.control->objectName().toStdString();
    }
    EXPECT_NE(english(11011_tid), english(11015_tid));
}

TEST_F(ParameterHints, IgnoreTheFocusThatComesBackWithTheWindow) {
    identify(0x83);
    make_window();
    language(form->MenuEnglish);
    reload();
    focus(tab().ComboBoxTurbo);
    // Qt gives this reason when the window becomes active again, which is not the installer moving
    // to another control. So FocusedControl and the hint must stay on Turbo rather than switch to
    // Buzzer.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(tab().ComboBoxBuzzer, &back);
    EXPECT_EQ(tab().FocusedControl, tab().ComboBoxTurbo);
    EXPECT_EQ(hint(), english(11016_tid));
}

TEST_F(ParameterHints, SwitchLanguageWithoutAFocusChange) {
    identify(0x83);
    make_window();
    language(form->MenuEnglish);
    reload();
    focus(tab().NumEditSwitchToPetrolPressure);
    EXPECT_EQ(hint(), english(11022_tid));
    // Changing the language alone must retranslate the current hint, with no new focus event.
    language(form->MenuPolish);
    EXPECT_EQ(hint(), text_of("polski", 11022_tid));
    // Makes sure the two languages really differ for this id, so the Polish check above cannot
    // pass on identical texts.
    EXPECT_NE(hint(), english(11022_tid));
}

}  // namespace
