#include "platform/modal_form.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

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

void TModalForm::setVisible(bool visible) {
    // Before Qt chooses a default among the buttons that may become one: none but the
    // dialog's own default may.
    if (visible)
        for (QPushButton* b : findChildren<QPushButton*>())
            if (!b->isDefault()) b->setAutoDefault(false);
    QDialog::setVisible(visible);
}

void TModalForm::keyPressEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // A button with the focus answers Enter itself, as it answers Space.
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        if (focused && focused->isEnabled() && focused->isVisible() && !focused->isDefault()) {
            focused->click();
            return;
        }
    }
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
