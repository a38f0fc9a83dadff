// A control's font after a language switch is the one the language gives it, whatever languages
// the window went through before: the same as in a window that went straight to that language.
#include <gtest/gtest.h>

#include <QMap>
#include <QWidget>
#include <ostream>

#include "shell/program_folder.h"
#include "window_pictures/window_tour.h"

namespace {

// Each control of the window by its place among its parent's controls, with its face and size.
using fonts_t = QMap<QString, QString>;

// A shown control's entry begins with "shown ".
void collect_fonts(const QWidget* w, const QString& path, fonts_t& out) {
    out.insert(path, QString("%1%2 %3px")
                         .arg(w->isVisible() ? "shown " : "")
                         .arg(w->font().family())
                         .arg(w->font().pixelSize()));
    int index = 0;
    for (const QObject* child : w->children()) {
        const auto* c = qobject_cast<const QWidget*>(child);
        if (!c) continue;
        const QString name = c->objectName().isEmpty()
                                 ? QString("%1#%2").arg(c->metaObject()->className()).arg(index)
                                 : c->objectName();
        collect_fonts(c, path + "/" + name, out);
        ++index;
    }
}

// The fonts of every control at every stop of the main window in one language.
QMap<QString, fonts_t> fonts_after(const char* family, const QString& language,
                                   const QStringList& through) {
    program_folder_t scratch;  // the window saves its settings there
    window_tour_t tour;
    tour.program_folder = LANTERA_DATA_DIR;
    tour.families = {family};
    tour.languages = {language};
    tour.main_sizes = {{800, 600}};
    tour.through = through;
    QMap<QString, fonts_t> out;
    QStringList errors;
    EXPECT_TRUE(tour_windows(
        tour,
        [&](const window_stop_t& stop) {
            if (!stop.window.startsWith("MainForm 800x600")) return;
            collect_fonts(stop.widget, stop.widget->objectName(), out[stop.window]);
        },
        &errors))
        << errors.join('\n').toStdString();
    return out;
}

struct history_t {
    const char* family;
    const char* language;
    QStringList through;
    // The face of a language gone through that no shown control may keep.
    const char* earlier_face;
};

void PrintTo(const history_t& h, std::ostream* out) {
    *out << h.family << " " << h.language << " after " << h.through.join(", ").toStdString();
}

class LanguageHistory : public ::testing::TestWithParam<history_t> {};

TEST_P(LanguageHistory, LeavesEveryControlTheFontOfAWindowThatWentStraightThere) {
    const history_t& h = GetParam();
    const QMap<QString, fonts_t> straight = fonts_after(h.family, h.language, {});
    const QMap<QString, fonts_t> toured = fonts_after(h.family, h.language, h.through);
    ASSERT_FALSE(straight.isEmpty());
    EXPECT_EQ(toured.keys(), straight.keys());
    for (auto stop = toured.begin(); stop != toured.end(); ++stop) {
        QStringList kept;
        for (auto c = stop->begin(); c != stop->end(); ++c)
            if (c.value().startsWith(QString("shown ") + h.earlier_face + " ")) kept << c.key();
        EXPECT_TRUE(kept.isEmpty())
            << stop.key().toStdString() << " keeps " << h.earlier_face << ":\n"
            << kept.mid(0, 20).join('\n').toStdString();
    }
    for (auto stop = straight.begin(); stop != straight.end(); ++stop) {
        const fonts_t& other = toured.value(stop.key());
        QStringList differences;
        for (auto c = stop->begin(); c != stop->end(); ++c)
            if (other.value(c.key()) != c.value())
                differences << c.key() + ": " + other.value(c.key()) + " instead of " + c.value();
        EXPECT_TRUE(differences.isEmpty())
            << stop.key().toStdString() << " after " << h.through.join(", ").toStdString() << ":\n"
            << differences.mid(0, 20).join('\n').toStdString();
    }
}

const QStringList six_languages = {"MenuEnglish", "MenuPolish",   "MenuRussian",
                                   "MenuDeutsh",  "MenuRomanian", "MenuThai"};

INSTANTIATE_TEST_SUITE_P(
    Tours, LanguageHistory,
    ::testing::Values(history_t{"duro", "MenuThai", six_languages.mid(0, 5), "Calibri"},
                      history_t{"duro",
                                "MenuThai",
                                {"MenuRomanian", "MenuThai", "MenuRussian", "MenuEnglish",
                                 "MenuDeutsh", "MenuPolish"},
                                "Calibri"},
                      history_t{"pikar", "MenuThai", six_languages.mid(0, 5), "Calibri"},
                      history_t{
                          "duro",
                          "MenuRussian",
                          {"MenuThai", "MenuPolish", "MenuEnglish", "MenuRomanian", "MenuDeutsh"},
                          "Loma"},
                      history_t{"pikar",
                                "MenuRussian",
                                {"MenuPolish", "MenuThai", "MenuEnglish", "MenuDeutsh",
                                 "MenuRomanian", "MenuThai"},
                                "Loma"}));

}  // namespace
