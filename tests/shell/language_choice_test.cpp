#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QActionGroup>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <map>

#include "localization/lang_data.h"
#include "platform/ab_col_bit_btn.h"
#include "platform/message_box.h"
#include "platform/modify_value_form.h"
#include "shell/caption_bar.h"
#include "shell/main_frame_module.h"
#include "shell/startup.h"
#include "shell_fixture.h"
#include "support/hang_watchdog.h"

namespace {

class Language : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        make_form();
        // The value dialog, as start-up makes it, registers its texts as a window.
        startup_plan_t::default_dialog_factories()[static_cast<int>(dialog_id::ModifyValueForm)](
            *form);
    }
    const lang_data_t& table(const char* name) {
        return trash->GetLocalization().get(QByteArray(name));
    }
    QAction* checked_language() const { return form->LanguageItems->checkedAction(); }
};

TEST_F(Language, OffersSixLanguagesAndKeepsTheOthersHidden) {
    QStringList shown;
    for (QAction* a : form->LanguageItems->actions())
        if (a->isVisible()) shown << a->objectName();
    EXPECT_EQ(shown, (QStringList{"MenuEnglish", "MenuDeutsh", "MenuPolish", "MenuRussian",
                                  "MenuRomanian", "MenuThai"}));
    EXPECT_STREQ(DefaultLanguageName, "angielski");
}

TEST_F(Language, ASwitchReappliesEveryText) {
    ASSERT_GE(form->Texts().text_count(), 60);
    form->MenuEnglish->trigger();
    EXPECT_EQ(trash->GetLocalization().current_language(), "angielski");
    EXPECT_TRUE(form->Texts().mismatches(table("angielski")).isEmpty())
        << form->Texts().mismatches(table("angielski")).join("\n").toStdString();
    EXPECT_EQ(form->MenuFile->title(), "File");

    form->MenuPolish->trigger();
    EXPECT_TRUE(form->Texts().mismatches(table("polski")).isEmpty())
        << form->Texts().mismatches(table("polski")).join("\n").toStdString();
    // Nothing shows the English text any more where Polish differs.
    EXPECT_EQ(form->MenuFile->title(), table("polski").decoded(10000_tid));
    EXPECT_EQ(checked_language(), form->MenuPolish);
    auto* dialog = static_cast<TModifyValueForm*>(form->Dialog(dialog_id::ModifyValueForm));
    EXPECT_EQ(dialog->ButtonSave->text(), table("polski").decoded(20058_tid));
}

TEST_F(Language, FillsTheTextsCodeReadsLaterAndRebuildsTheCaption) {
    form->MenuPolish->trigger();
    const lang_data_t& pl = table("polski");
    EXPECT_EQ(form->LocalizedTexts.MainCaption,
              "Lantera 2008 OBD " + pl.decoded(20227_tid) + " 16.09.2009");
    EXPECT_EQ(form->windowTitle(), form->LocalizedTexts.MainCaption);
    EXPECT_EQ(form->LocalizedTexts.ObdLostText, pl.decoded(20113_tid));
    EXPECT_EQ(LinkLostQuestion, pl.decoded(20063_tid));
    EXPECT_EQ(ControllerErrorTexts[11], pl.decoded(12069_tid));
    EXPECT_EQ(ControllerErrorTexts[13], pl.decoded(12070_tid));
    EXPECT_EQ(InjectorTypeNamesPikar[7], pl.decoded(15301_tid));
    EXPECT_EQ(GlassTypeNamesDuro[2], pl.decoded(10379_tid));
    EXPECT_EQ(form->LocalizedTexts.ScopeChannelTexts[6], pl.decoded(20195_tid));
    EXPECT_EQ(form->LocalizedTexts.ScopeChannelTexts[21], pl.decoded(20194_tid));
    EXPECT_EQ(form->LocalizedTexts.ParameterHints.at("ComboBoxTurbo"), pl.decoded(11016_tid));
    EXPECT_EQ(form->LocalizedTexts.AdvancedLampTexts[2][1], pl.decoded(20259_tid));
    // Every module refreshed with ChangeLanguage.
    EXPECT_EQ(recorder(module_id::Advanced).pass_changes.back(), ChangeLanguage);
}

TEST_F(Language, ChoosingTheCurrentLanguageAgainOnlyRefreshes) {
    form->MenuEnglish->trigger();
    form->MenuFile->setTitle("changed by hand");
    log.clear();
    form->MenuEnglish->trigger();  // the menu unchecks an item clicked while checked
    EXPECT_EQ(form->MenuFile->title(), "changed by hand");
    EXPECT_EQ(checked_language(), form->MenuEnglish);
    EXPECT_EQ(calls("refresh").size(), 11u);
}

TEST_F(Language, AMissingLanguageFileKeepsTheCurrentLanguage) {
    form->MenuPolish->trigger();
    message_box_script_t boxes;
    log.clear();
    form->MenuUkrainian->trigger();  // no file for it is shipped
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains("ukrainski.txt"));
    EXPECT_EQ(trash->GetLocalization().current_language(), "polski");
    EXPECT_EQ(trash->GetLocalization().find("ukrainski"), nullptr);
    EXPECT_EQ(checked_language(), form->MenuPolish);
    EXPECT_TRUE(form->Texts().mismatches(table("polski")).isEmpty());
    EXPECT_TRUE(calls("refresh").empty());
}

// Each language the menu offers has its files in the program folder: choosing it shows no
// message, and every text the windows take from the table is set.
TEST_F(Language, EveryOfferedLanguageAppliesFromItsShippedFiles) {
    message_box_script_t boxes;
    for (QAction* item : offered_languages()) {
        SCOPED_TRACE(item->objectName().toStdString());
        item->trigger();
        EXPECT_TRUE(boxes.calls().empty())
            << (boxes.calls().empty() ? "" : boxes.calls()[0].text.toStdString());
        EXPECT_EQ(checked_language(), item);
        const lang_data_t& lang = table(trash->GetLocalization().current_language().constData());
        EXPECT_TRUE(form->Texts().mismatches(lang).isEmpty())
            << form->Texts().mismatches(lang).join("\n").toStdString();
        EXPECT_FALSE(form->MenuFile->title().isEmpty());
        EXPECT_EQ(form->font().family(), lang.decoded_font_name());
        for (QAction* other : offered_languages())
            EXPECT_FALSE(other->text().isEmpty()) << other->objectName().toStdString();
        // The language's face itself draws every letter of its texts (Thai needs a Thai font
        // installed; a fallback face would give the window mixed and badly measured text).
        const QFontMetrics metrics(form->font());
        QString missing;
        for (const auto& [id, bytes] : lang.texts)
            for (const QChar c : lang.decoded(TextId(id)))
                if (!c.isSpace() && !metrics.inFont(c) && !missing.contains(c)) missing += c;
        EXPECT_TRUE(missing.isEmpty()) << QFontInfo(form->font()).family().toStdString()
                                       << " lacks \"" << missing.toStdString() << "\"";
    }
}

// Texts that code puts together when it needs them, the caption bar's menu and the message of
// a controller error without a text of its own, come from the language too: each language
// has its own words, taken from its table, and the menu its face.
TEST_F(Language, CodeBuiltTextsSpeakEachLanguage) {
    auto* bar = static_cast<TMiniRestoreCloseForm*>(make_caption_bar(*form));
    std::map<QString, QStringList> words;
    for (QAction* item : offered_languages()) {
        SCOPED_TRACE(item->objectName().toStdString());
        item->trigger();
        const lang_data_t& lang = table(trash->GetLocalization().current_language().constData());
        QMenu menu;
        bar->FillSystemMenu(menu);
        // The menu is a window of its own, which takes no font from the bar: it is given the
        // language's face, or Thai would be drawn in whatever face the system falls back to.
        EXPECT_EQ(menu.font().family().toStdString(), lang.decoded_font_name().toStdString());
        QStringList shown;
        for (QAction* a : menu.actions()) shown << a->text();
        shown << fallback_error_text(12);
        const QStringList expected{lang.decoded(20283_tid), lang.decoded(20284_tid),
                                   lang.decoded(20285_tid), lang.decoded(20282_tid).arg(13)};
        EXPECT_EQ(shown, expected);
        EXPECT_TRUE(shown.last().contains(QLatin1String("13")));
        for (const QString& text : shown) EXPECT_FALSE(text.trimmed().isEmpty());
        for (const auto& [other, their] : words)
            EXPECT_NE(shown, their) << "the same words as " << other.toStdString();
        words[item->objectName()] = shown;
    }
    EXPECT_EQ(words.size(), 6u);
}

TEST_F(Language, NeverOpensALanguageFileThatIsNoRegularFile) {
    const QString obd = folder.program() + "/localization/angielski.obd.txt";
    QFile::remove(obd);
    ASSERT_EQ(::mkfifo(QFile::encodeName(obd).constData(), 0600), 0);
    hang_watchdog_t watchdog("reading a named pipe as a language file");
    form->MenuEnglish->trigger();
    // Taken as a missing file: the language's own texts are there, its OBD texts empty.
    EXPECT_EQ(trash->GetLocalization().current_language(), "angielski");
    EXPECT_EQ(form->MenuFile->title(), "File");
}

TEST_F(Language, AStoredHiddenLanguageIsAppliedAndChecked) {
    write_language_file("czeski.txt", "238\nCalibri\n10000=Soubor\n");
    form->MenuCzech->trigger();  // what the settings load does for "czeski"
    EXPECT_EQ(form->MenuFile->title(), "Soubor");
    EXPECT_EQ(checked_language(), form->MenuCzech);
    EXPECT_FALSE(form->MenuCzech->isVisible());
    // Ids the file lacks become empty texts.
    EXPECT_EQ(form->MenuExit->text(), "");
}

TEST_F(Language, GivesTheWindowAndTheTextControlsTheLanguagesFace) {
    write_language_file("czeski.txt", "238\nLiberation Serif\n10000=Soubor\n");
    form->MenuCzech->trigger();
    EXPECT_EQ(form->font().family(), "Liberation Serif");
    EXPECT_EQ(form->ButtonLeftPanelAdvanced->font().family(), "Liberation Serif");
}

TEST(TextBindings, ReplaceOnlyTheListItemsTheListHolds) {
    lang_data_t lang;
    lang.texts[10392] = "LPG";
    lang.texts[10393] = "CNG";
    QComboBox box;
    box.addItems({"first"});
    text_bindings_t bindings;
    bindings.items(&box, {{0, 10392_tid}, {1, 10393_tid}}, false);
    bindings.apply(lang);
    EXPECT_EQ(box.count(), 1);
    EXPECT_EQ(box.itemText(0), "LPG");
}

// The language gives a control its face and nothing else: the size and the rest it keeps taking
// from its parent, which the layout pass may size after the switch.
TEST(TextBindings, GiveAControlOnlyTheLanguagesFace) {
    lang_data_t lang;
    lang.font_name = "Liberation Serif";
    QWidget parent;
    QFont design(QStringLiteral("Liberation Sans"));
    design.setPixelSize(10);
    design.setBold(true);
    parent.setFont(design);
    auto* label = new QLabel(&parent);
    apply_language_font(label, lang);
    EXPECT_EQ(label->font().family(), "Liberation Serif");
    design.setPixelSize(20);
    design.setBold(false);
    design.setFamily(QStringLiteral("Liberation Mono"));
    parent.setFont(design);
    EXPECT_EQ(label->font().family(), "Liberation Serif");
    EXPECT_EQ(label->font().pixelSize(), 20);
    EXPECT_FALSE(label->font().bold());
}

TEST(TextBindings, SkipControlsThatAreGone) {
    lang_data_t lang;
    lang.texts[10018] = "Parameters";
    text_bindings_t bindings;
    auto* label = new QLabel;
    QPointer<QLabel> kept = label;
    bindings.text(label, 10018_tid);
    delete label;
    bindings.apply(lang);  // nothing to do, nothing crashes
    EXPECT_TRUE(kept.isNull());
}

TEST(TextBindings, SetTheTextPropertyOfEachControlKind) {
    lang_data_t lang;
    lang.texts[10018] = "Parameters";
    TAbColBitBtn button;
    QLabel label;
    QDialog window;
    text_bindings_t bindings;
    bindings.text(&button, 10018_tid);
    bindings.text(&label, 10018_tid);
    bindings.text(&window, 10018_tid);
    bindings.hint(&label, 10018_tid);
    bindings.apply(lang);
    EXPECT_EQ(button.TextOn(), "Parameters");
    EXPECT_EQ(label.text(), "Parameters");
    EXPECT_EQ(window.windowTitle(), "Parameters");
    EXPECT_EQ(label.toolTip(), "Parameters");
    EXPECT_TRUE(bindings.mismatches(lang).isEmpty());
}

}  // namespace
