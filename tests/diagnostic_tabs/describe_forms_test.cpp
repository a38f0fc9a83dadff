// The two description windows: filled from the current language once per language, in memory,
// and laid out at any size.

#include <sys/stat.h>

#include <cctype>
#include <functional>

#include "diagnostic_fixture.h"
#include "diagnostics/error_descriptions.h"
#include "support/hang_watchdog.h"
#include "support/layout_faults.h"
#include "support/when_shown.h"

namespace {

// Builds the main window with both description forms before each test, so obd_form and ecu_form
// are ready.
class DescribeForms : public DiagnosticTest {
  protected:
    void SetUp() override {
        DiagnosticTest::SetUp();
        make_window();
    }

    // Shows a window modally as the tab's button does and closes it with its button.
    void show_and_close(describe_form_t* d) {
        // The click is queued to run once the form shows, since ShowModalForm returns only when
        // the form closes; closing with the button gives mrAbort.
        when_shown(d, [d] { d->ButtonClose->click(); });
        EXPECT_EQ(form->ShowModalForm(d), mrAbort);
    }

    // The text the form shows right now, read straight from its memo.
    QString memo(describe_form_t* d) { return d->MemoDescription->toPlainText(); }
};

TEST_F(DescribeForms, ObdDescriptionsComeOncePerLanguageWithoutTheCodeNumbers) {
    // In these tests Builds rises only at the first show after a change to a language that has
    // descriptions; a repeated show reuses the memo.
    language(form->MenuEnglish);
    show_and_close(obd_form);
    const QStringList lines = memo(obd_form).split('\n');
    ASSERT_GT(lines.size(), 400);
    EXPECT_TRUE(lines[0].startsWith("P0001 ")) << lines[0].toStdString();
    EXPECT_EQ(obd_form->Builds, 1);
    show_and_close(obd_form);
    EXPECT_EQ(obd_form->Builds, 1);
    // Nothing is written beside the settings.
    EXPECT_FALSE(QFile::exists(trash->GetDirs().user_dir() + "/obd.tmp.txt"));

    language(form->MenuPolish);
    show_and_close(obd_form);
    EXPECT_EQ(obd_form->Builds, 2);
    // A second language refills the memo with different text.
    EXPECT_NE(memo(obd_form).split('\n')[1], lines[1]);
}

TEST_F(DescribeForms, EveryLanguageThatShipsDescriptionsShowsItsOwn) {
    // The memo before any show holds the design lines, the first text each language must differ
    // from.
    const QStringList design_lines = memo(obd_form).split('\n');
    QStringList shown_before = design_lines;
    for (QAction* item : {form->MenuEnglish, form->MenuDeutsh, form->MenuRomanian,
                          form->MenuRussian, form->MenuThai, form->MenuPolish}) {
        language(item);
        const QByteArray name = trash->GetLocalization().current_language();
        SCOPED_TRACE(name.toStdString());
        show_and_close(obd_form);
        const QStringList lines = memo(obd_form).split('\n');
        // Its own first description (P0001, the code that tells descriptions are there), and
        // one line for every entry of its description file.
        EXPECT_EQ(lines[0], trash->GetLocalization().get(name).decoded(obd_descriptions_marker));
        // Entries are the non-empty lines of the language's .obd.txt that start with a digit, and
        // each must give exactly one memo line.
        QFile file(folder.program() + "/localization/" + name + ".obd.txt");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        qsizetype entries = 0;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty() && std::isdigit(static_cast<unsigned char>(line[0]))) ++entries;
        EXPECT_EQ(lines.size(), entries);
        // Each language must differ from the one shown just before it, so no show keeps the
        // previous text.
        EXPECT_NE(lines, shown_before);
        shown_before = lines;
    }
}

TEST_F(DescribeForms, ALanguageWithoutDescriptionsKeepsTheLinesShownBefore) {
    // A language file of its own without the OBD part.
    QFile main(folder.program() + "/localization/angielski.txt");
    ASSERT_TRUE(main.open(QIODevice::ReadOnly));
    // czeski.txt is a copy of the English main file, so Czech has a language file of its own but
    // no descriptions.
    write_language_file("czeski.txt", main.readAll());
    // First shown in it: the design lines stay.
    const QString design_lines = memo(obd_form);
    language(form->MenuCzech);
    show_and_close(obd_form);
    // With nothing to describe in Czech, the memo keeps what it showed, here the design lines.
    EXPECT_EQ(memo(obd_form), design_lines);

    language(form->MenuPolish);
    show_and_close(obd_form);
    const QString polish = memo(obd_form);
    ASSERT_NE(polish, design_lines);
    language(form->MenuCzech);
    show_and_close(obd_form);
    EXPECT_EQ(memo(obd_form), polish);
    // DescribedLanguage follows Czech while the memo keeps the Polish text, and only the Polish
    // fill was counted.
    EXPECT_EQ(obd_form->DescribedLanguage, QByteArray("czeski"));
    EXPECT_EQ(obd_form->Builds, 1);
}

TEST_F(DescribeForms, ADescriptionFileThatIsNoSaneFileDescribesNothingAtOnce) {
    // The language is read with its descriptions first; the description file is replaced
    // while the program runs.
    language(form->MenuEnglish);
    // English is read once here from its intact description file, before that file is replaced
    // below.
    show_and_close(obd_form);
    ASSERT_FALSE(memo(obd_form).isEmpty());
    const QString path = folder.program() + "/localization/angielski.obd.txt";
    const struct {
        const char* what;
        std::function<void()> replace;
    } cases[] = {
        {"a named pipe no program writes to",
         [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"a link to an endless device", [&] { ASSERT_TRUE(QFile::link("/dev/zero", path)); }},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(path)); }},
        {"a 100 MB file",
         [&] {
             QFile huge(path);
             ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
             ASSERT_TRUE(huge.resize(100 * 1024 * 1024));  // sparse: nothing to write
         }},
    };
    // Covers the whole loop, since the pipe and the endless device would stall a reader that waits
    // for an end of file.
    hang_watchdog_t watchdog("reading a description file that is no sane file",
                             std::chrono::seconds(30));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both removals are needed: the previous case may have left a file, a link or a folder at
        // the path.
        QFile::remove(path);
        QDir(path).removeRecursively();
        c.replace();
        // Switching to Polish and back makes the English show fill the memo again from the
        // replaced file.
        language(form->MenuPolish);
        show_and_close(obd_form);
        ASSERT_FALSE(memo(obd_form).isEmpty());
        language(form->MenuEnglish);
        show_and_close(obd_form);
        // The English memo comes out empty: no stale Polish text and no partial read.
        EXPECT_TRUE(memo(obd_form).isEmpty());
    }
}

TEST_F(DescribeForms, ControllerErrorWindowListsTheLanguagesErrorTexts) {
    language(form->MenuEnglish);
    show_and_close(ecu_form);
    const QStringList lines = memo(ecu_form).split('\n');
    ASSERT_EQ(lines.size(), 14);  // 12057 to 12071 without 12068
    // The lines follow ControllerErrorTexts in order, first entry to entry 12.
    EXPECT_EQ(lines.first(), ControllerErrorTexts[0]);
    EXPECT_EQ(lines.last(), ControllerErrorTexts[12]);
}

TEST_F(DescribeForms, MemoAndButtonFollowTheWindowSize) {
    for (QSize size : {QSize(200, 200), QSize(505, 520), QSize(900, 300)}) {
        obd_form->resize(size);
        // FormResize lays out the memo and the button for the size just set.
        obd_form->FormResize();
        const QSize client = obd_form->size();
        // At 505 x 520 this gives a 505 x 465 memo at the top left and a button at y 475, x (505 -
        // 177) / 2 = 164.
        EXPECT_EQ(obd_form->MemoDescription->geometry(),
                  QRect(0, 0, client.width(), client.height() - 55));
        EXPECT_EQ(obd_form->ButtonClose->y(), client.height() - 45);
        EXPECT_EQ(obd_form->ButtonClose->x(), (client.width() - 177) / 2);
    }
    // 200 x 200, the smallest size tried above, is also the form's minimum.
    EXPECT_EQ(obd_form->minimumSize(), QSize(200, 200));
}

TEST_F(DescribeForms, BothWindowsShowWithoutLayoutFaults) {
    language(form->MenuEnglish);
    for (describe_form_t* d :
         {static_cast<describe_form_t*>(obd_form), static_cast<describe_form_t*>(ecu_form)}) {
        bool shown = false;
        when_shown(d, [&shown, d] {
            // Pending events run first so the layout has settled; the callback then closes the
            // form itself so that ShowModalForm returns.
            QCoreApplication::processEvents();
            shown = true;
            test_support::report_layout_faults(
                test_support::window_layout_faults(d, d->objectName()));
            d->ButtonClose->click();
        });
        form->ShowModalForm(d);
        // shown proves the callback ran, so a form that never showed cannot pass with no layout
        // checked.
        EXPECT_TRUE(shown) << d->objectName().toStdString();
    }
}

}  // namespace
