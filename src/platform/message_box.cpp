/*
 * Sends every message box through one replaceable service pointer. message_box uses
 * current_service when one is set, or else a QMessageBox-based service created on first use.
 * set_message_box_service swaps the pointer and returns the one it replaced. message_box_script_t
 * installs itself in its constructor and puts the previous service back in its destructor, so
 * nested scripts work when destroyed in reverse order. The low four bits of the flags choose the
 * buttons, and the next four bits choose the icon.
 */
#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

class qt_message_box_t : public message_box_service_t {
  public:
    int show(const QString& text, const QString& caption, unsigned flags) override {
        // The box is parented to the active window, and there may be none.
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(caption);
        box.setText(text);
        // Only the icon bits are compared, so an unknown value such as 0x50 shows no icon.
        switch (flags & 0xF0) {
            case MB_ICONERROR:
                box.setIcon(QMessageBox::Critical);
                break;
            case MB_ICONQUESTION:
                box.setIcon(QMessageBox::Question);
                break;
            case MB_ICONWARNING:
                box.setIcon(QMessageBox::Warning);
                break;
            case MB_ICONINFORMATION:
                box.setIcon(QMessageBox::Information);
                break;
            default:
                box.setIcon(QMessageBox::NoIcon);
                break;
        }
        // Any button value other than 0x04 gives a box with only OK.
        if ((flags & 0x0F) == MB_YESNO) {
            QPushButton* yes = box.addButton(QMessageBox::Yes);
            QPushButton* no = box.addButton(QMessageBox::No);
            box.setDefaultButton((flags & MB_DEFBUTTON2) ? no : yes);
            // A Yes/No box has no Cancel; should it be closed some other way, the answer is No.
            box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
            box.exec();
            // clickedButton is null when the box closes without a click, so anything but Yes
            // counts as IDNO.
            return box.clickedButton() == yes ? IDYES : IDNO;
        }
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        box.exec();
        return IDOK;
    }
};

qt_message_box_t& qt_box() {
    // Built on first use, and only when no other service has been installed.
    static qt_message_box_t box;
    return box;
}

message_box_service_t* current_service = nullptr;

}  // namespace

int default_answer(unsigned flags) {
    // Mirrors the default button that show picks: 0x104 gives IDNO, 0x04 gives IDYES and 0x30
    // gives IDOK.
    if ((flags & 0x0F) == MB_YESNO) return (flags & MB_DEFBUTTON2) ? IDNO : IDYES;
    return IDOK;
}

int message_box(const QString& text, const QString& caption, unsigned flags) {
    message_box_service_t* s = current_service ? current_service : &qt_box();
    return s->show(text, caption, flags);
}

message_box_service_t* set_message_box_service(message_box_service_t* service) {
    message_box_service_t* previous = current_service;
    current_service = service;
    return previous;
}

// previous_ is set from the same call that installs this script.
message_box_script_t::message_box_script_t() : previous_(set_message_box_service(this)) {}

message_box_script_t::~message_box_script_t() {
    set_message_box_service(previous_);
}

message_box_script_t& message_box_script_t::answer(int id) {
    answers_.push_back(id);
    return *this;
}

int message_box_script_t::show(const QString& text, const QString& caption, unsigned flags) {
    // next_ moves along answers_ without removing anything, so pending_answers is the size minus
    // next_. After answer(IDNO), the first box gets IDNO and the second its default answer.
    const int a = next_ < answers_.size() ? answers_[next_++] : default_answer(flags);
    calls_.push_back(call_t{text, caption, flags, a});
    return a;
}
