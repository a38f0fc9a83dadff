/*
 * Checks the lines built for the description lists: OBD entries keep only the text after the code,
 * decoded in the language's charset, and controller errors list only the language's texts in the
 * error id range, in id order.
 */
#include "diagnostics/error_descriptions.h"

#include <gtest/gtest.h>

#include "localization/lang_data.h"

namespace {

// A space or '=' parts the code from the text; an empty entry keeps an empty line, while blank,
// '#' and codeless lines give none.
TEST(ObdDescriptionLines, DropTheCodeNumberAndSkipWhatIsNoEntry) {
    const QByteArray lf =
        "60001 Fuel volume regulator\n"
        "\n"
        "# P1xxx codes follow\n"
        "61000=\n"
        "abc\n"
        "60300=Random misfire";
    const QStringList expected = {"Fuel volume regulator", "", "Random misfire"};
    EXPECT_EQ(obd_description_lines(lf, default_charset), expected);
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    EXPECT_EQ(obd_description_lines(crlf, default_charset), expected);
    EXPECT_TRUE(obd_description_lines({}, default_charset).isEmpty());
}

TEST(ObdDescriptionLines, DecodeTheLanguagesCodePage) {
    // 0xB3 is "ł" in code page 1250 (charset 238).
    EXPECT_EQ(obd_description_lines("60001=B\xb3\xb9"
                                    "d",
                                    238),
              QStringList{QString::fromUtf8("Błąd")});
}

TEST(ControllerErrorDescriptionLines, ListOnlyTheTextsTheLanguageHolds) {
    lang_data_t lang;
    lang.texts[12071] = "short circuit";
    lang.texts[12057] = "pressure low";
    lang.texts[12068] = "";
    lang.texts[12056] = "no errors";  // not a description
    EXPECT_EQ(controller_error_description_lines(lang),
              (QStringList{"pressure low", "", "short circuit"}));
}

}  // namespace
