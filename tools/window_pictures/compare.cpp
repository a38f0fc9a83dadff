// Compares two folders of window pictures pixel by pixel, to show that a change to the program
// left its windows as they were:
//   lantera-window-pictures-compare <folder> <other folder> [<difference folder>]
// Prints each picture whose pixels differ, with its size change or the box that holds every
// differing pixel and how many pixels differ, then each picture found in only one folder.
// With a difference folder, writes for each differing picture the box (with a margin) from the
// first folder above the same box from the second, enlarged, to look at.
// Exit status 0 when every picture is in both folders with the same pixels.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSet>
#include <cstdio>

namespace {

struct difference_t {
    QRect box;  // holds every differing pixel; empty when none
    qint64 pixels = 0;
};

difference_t compare_pixels(const QImage& a, const QImage& b) {
    difference_t d;
    int left = a.width(), top = a.height(), right = -1, bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto* row_a = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* row_b = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (row_a[x] == row_b[x]) continue;
            ++d.pixels;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (d.pixels) d.box = QRect(QPoint(left, top), QPoint(right, bottom));
    return d;
}

// The box with a margin, from both pictures, one above the other, enlarged.
QImage difference_picture(const QImage& a, const QImage& b, QRect box) {
    box = box.adjusted(-8, -8, 8, 8).intersected(a.rect());
    const int scale = std::max(1, std::min(4, 1600 / std::max(1, box.width())));
    QImage out(box.width() * scale, (2 * box.height() + 2) * scale, QImage::Format_ARGB32);
    out.fill(Qt::red);
    const QSize size = box.size() * scale;
    QPainter p(&out);
    p.drawImage(QPoint(0, 0), a.copy(box).scaled(size));
    p.drawImage(QPoint(0, (box.height() + 2) * scale), b.copy(box).scaled(size));
    return out;
}

QStringList pictures(const QString& folder) {
    return QDir(folder).entryList({"*.png"}, QDir::Files, QDir::Name);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <folder> <other folder> [<difference folder>]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir first(QString::fromLocal8Bit(argv[1]));
    const QDir second(QString::fromLocal8Bit(argv[2]));
    const QString differences = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    if (!differences.isEmpty() && !QDir().mkpath(differences)) {
        std::fprintf(stderr, "cannot make %s\n", argv[3]);
        return 2;
    }
    const QStringList names = pictures(first.path());
    const QStringList other_names = pictures(second.path());
    const QSet<QString> in_second(other_names.begin(), other_names.end());
    int same = 0;
    int differing = 0;
    QStringList only;
    for (const QString& name : names) {
        if (!in_second.contains(name)) {
            only.append(first.filePath(name));
            continue;
        }
        const QImage a = QImage(first.filePath(name)).convertToFormat(QImage::Format_ARGB32);
        const QImage b = QImage(second.filePath(name)).convertToFormat(QImage::Format_ARGB32);
        if (a.isNull() || b.isNull()) {
            ++differing;
            std::printf("%s: cannot be read\n", qPrintable(name));
            continue;
        }
        if (a.size() != b.size()) {
            ++differing;
            std::printf("%s: size %dx%d, other %dx%d\n", qPrintable(name), a.width(), a.height(),
                        b.width(), b.height());
            continue;
        }
        const difference_t d = compare_pixels(a, b);
        if (!d.pixels) {
            ++same;
            continue;
        }
        ++differing;
        std::printf("%s: %lld pixels in %dx%d at %d,%d\n", qPrintable(name),
                    static_cast<long long>(d.pixels), d.box.width(), d.box.height(), d.box.x(),
                    d.box.y());
        if (!differences.isEmpty() &&
            !difference_picture(a, b, d.box).save(QDir(differences).filePath(name)))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(QDir(differences).filePath(name)));
    }
    const QSet<QString> in_first(names.begin(), names.end());
    for (const QString& name : other_names)
        if (!in_first.contains(name)) only.append(second.filePath(name));
    for (const QString& path : only) std::printf("only %s\n", qPrintable(path));
    std::printf("%d same, %d differing, %lld in one folder only\n", same, differing,
                static_cast<long long>(only.size()));
    return differing == 0 && only.isEmpty() ? 0 : 1;
}
