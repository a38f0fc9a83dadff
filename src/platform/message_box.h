#pragma once

#include <QString>
#include <vector>

// Flags and answers of the message box, with the values of the system's message box.
enum : unsigned {
    MB_OK = 0x00,
    MB_YESNO = 0x04,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Whatever shows message boxes: the application's own dialog, or a script in tests.
class message_box_service_t {
  public:
    virtual ~message_box_service_t() = default;
    virtual int show(const QString& text, const QString& caption, unsigned flags) = 0;
};

// Shows text with caption (an empty caption gives an empty title) and returns the button
// pressed: IDOK for an OK box, IDYES or IDNO for a Yes/No box (0x04; with 0x100 No is the
// default button). Icons: 0x10 error, 0x20 question, 0x30 warning, 0x40 information.
int message_box(const QString& text, const QString& caption, unsigned flags);

// The answer a box gives when the user just presses Enter: its default button.
int default_answer(unsigned flags);

// Replaces the service that message_box uses; nullptr restores the application's dialog.
// Returns the service it replaced.
message_box_service_t* set_message_box_service(message_box_service_t* service);

// A scripted stand-in for tests: installs itself for its lifetime, records every box asked for,
// and answers from a queue; with the queue empty each box gets its default answer.
class message_box_script_t : public message_box_service_t {
  public:
    struct call_t {
        QString text;
        QString caption;
        unsigned flags;
        int answer;
    };

    message_box_script_t();
    ~message_box_script_t() override;
    message_box_script_t(const message_box_script_t&) = delete;
    message_box_script_t& operator=(const message_box_script_t&) = delete;

    // Queue the answer for the next box.
    message_box_script_t& answer(int id);
    const std::vector<call_t>& calls() const { return calls_; }
    size_t pending_answers() const { return answers_.size() - next_; }

    int show(const QString& text, const QString& caption, unsigned flags) override;

  private:
    message_box_service_t* previous_;
    std::vector<int> answers_;
    size_t next_ = 0;
    std::vector<call_t> calls_;
};
