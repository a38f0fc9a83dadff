// Writes a picture of the main window and of every dialog, for each controller family and each
// shipped language, into the folder given, for a person to look at:
//   lantera-window-pictures <folder> [<program folder>]
// The program folder (languages and factory templates) defaults to the sources' data folder.
// The windows are drawn off screen unless QT_QPA_PLATFORM says otherwise; the program's own
// settings are left alone.
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

#include "shell/startup.h"
#include "window_pictures/window_tour.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <folder> [<program folder>]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A scratch settings folder: the window saves its settings as at start-up.
    QTemporaryDir settings;
    qputenv("APPDATA", settings.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("HOME");
    lantera_application_t app(argc, argv);

    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    window_tour_t tour;
    tour.program_folder = argc == 3 ? QString::fromLocal8Bit(argv[2]) : LANTERA_DATA_DIR;
    int written = 0;
    int failed = 0;
    QStringList errors;
    const bool ok = tour_windows(
        tour,
        [&](const window_stop_t& stop) {
            QString name = stop.family + "_" + stop.language + "_" + stop.window + ".png";
            name.replace(' ', '_');
            const QString path = QDir(folder).filePath(name);
            if (stop.widget->grab().save(path)) {
                ++written;
            } else {
                ++failed;
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            }
        },
        &errors);
    for (const QString& e : errors) std::fprintf(stderr, "%s\n", qPrintable(e));
    std::printf("%d pictures in %s\n", written, qPrintable(folder));
    return ok && failed == 0 && written > 0 ? 0 : 1;
}
