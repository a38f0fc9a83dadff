// The smallest Qt window, the yardstick of the start-up benchmark: it starts, shows one label and
// ends once that has been painted, as the program does under LANTERA_QUIT_AT_FIRST_PAINT.
#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace {

class quit_at_paint_t : public QObject {
  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label("Hello");
    quit_at_paint_t quitter;
    label.installEventFilter(&quitter);
    label.show();
    return QApplication::exec();
}
