#include "platform/modal_form.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>

TModalForm::TModalForm(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setResult(mrNone);
}

int TModalForm::ShowModal() {
    setResult(mrNone);
    return exec();
}

void TModalForm::EndModal(int result) {
    if (isVisible()) done(result);
}

void TModalForm::set_modal_result(QAbstractButton* button, int result) {
    connect(button, &QAbstractButton::clicked, this, [this, result] { EndModal(result); });
}

void TModalForm::done(int result) {
    ending_ = true;
    QDialog::done(result);
    ending_ = false;
}

void TModalForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (!cancel_button_) {
            reject();
        } else if (cancel_button_->isEnabled() && cancel_button_->isVisible()) {
            cancel_button_->click();
        }
        return;
    }
    QDialog::keyPressEvent(e);
}

void TModalForm::closeEvent(QCloseEvent* e) {
    // Only the dialog's own ending closes it; the window manager's close request is refused.
    if (ending_)
        e->accept();
    else
        e->ignore();
}

void end_modal_if_visible(QDialog* dialog, int result) {
    if (!dialog || !dialog->isVisible()) return;
    if (auto* form = qobject_cast<TModalForm*>(dialog))
        form->EndModal(result);
    else
        dialog->done(result);
}
