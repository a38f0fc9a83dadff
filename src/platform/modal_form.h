#pragma once

#include <QDialog>
#include <QPointer>

class QAbstractButton;

// Modal results. Ok, Cancel, Yes and No carry the numbers of the message box's answers
// (IDOK, IDCANCEL, IDYES, IDNO), so a dialog's result and a message box's answer compare alike.
enum : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrYes = 6, mrNo = 7 };

// A dialog that ends only through its buttons: it has no Close button in its title bar and
// refuses to be closed by the window manager; Esc runs the Cancel button's handler (or cancels
// when there is none). Enter presses the button that has the focus, or else only a button the
// dialog made its default (setDefault): Qt would otherwise make the first button after the
// focus the default, and Enter in a field would press it. The main window can end it from outside,
// for example with mrCancel when the link is lost; only a visible dialog is ended, so a stray call
// does not raise its signals.
class TModalForm : public QDialog {
    Q_OBJECT
  public:
    explicit TModalForm(QWidget* parent = nullptr);

    // Shows the dialog modally and returns its modal result (mrCancel when cancelled).
    int ShowModal();
    int ModalResult() const { return result(); }

    // Ends the dialog with `result` if it is showing.
    void EndModal(int result);

    // The button that Esc presses.
    void set_cancel_button(QAbstractButton* button) { cancel_button_ = button; }
    // A click of `button` ends the dialog with `result` (after the button's other handlers).
    void set_modal_result(QAbstractButton* button, int result);

    void accept() override { done(mrOk); }
    void reject() override { done(mrCancel); }
    void done(int result) override;
    void setVisible(bool visible) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QPointer<QAbstractButton> cancel_button_;
    bool ending_ = false;
};

// Ends any dialog with `result` if it is showing (a TModalForm through EndModal).
void end_modal_if_visible(QDialog* dialog, int result);
