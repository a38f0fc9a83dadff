/*
 * Provides the frame shared by the settings dialogs: a vertical body holding a two-column grid of
 * captioned fields, followed by an Enter/Cancel button row. Enter and Cancel only set RequestStore
 * or RequestLoad and sync. RefreshPass then turns pending change bits into a load request and runs
 * load, store and the subclass's own requests in that order. For each tracked field, edit tracking
 * keeps the text it showed after the last load or store, so StoreFields can write only what the
 * user changed.
 */
#include "settings_tabs/settings_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/num_edit.h"
#include "shell/change_flags.h"

settings_dialog_t::settings_dialog_t(QWidget* parent, const QString& name,
                                     const QString& design_caption)
    : TModalForm(parent) {
    setObjectName(name);
    setWindowTitle(design_caption);

    body_ = new QVBoxLayout(this);
    // The window takes the size its texts need, in every language.
    body_->setSizeConstraint(QLayout::SetFixedSize);
    // Column 0 takes the extra width, which keeps the captions at the left and the fields at the
    // right.
    grid_ = new QGridLayout();
    grid_->setHorizontalSpacing(12);
    grid_->setColumnStretch(0, 1);
    body_->addLayout(grid_);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    // As the default button, Enter is pressed by the Return key inside the dialog.
    ButtonEnter = new QPushButton(QString::fromUtf8("Wprowadź"), this);
    ButtonEnter->setObjectName("ButtonEnter");
    ButtonEnter->setDefault(true);
    ButtonCancel = new QPushButton(QString::fromUtf8("Anuluj"), this);
    ButtonCancel->setObjectName("ButtonCancel");
    buttons->addWidget(ButtonEnter);
    buttons->addWidget(ButtonCancel);
    body_->addSpacing(6);
    body_->addLayout(buttons);

    // The handlers first, then the button ends the dialog with its result.
    connect(ButtonEnter, &QPushButton::clicked, this, [this] { ButtonEnterClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
    set_modal_result(ButtonEnter, mrOk);
    set_modal_result(ButtonCancel, mrCancel);
    set_cancel_button(ButtonCancel);
}

// The store itself runs inside the refresh pass that SyncWithParameters starts.
void settings_dialog_t::ButtonEnterClick() {
    Requests |= RequestStore;
    SyncWithParameters();
}

// Reloading from the image discards the user's unconfirmed edits.
void settings_dialog_t::ButtonCancelClick() {
    Requests |= RequestLoad;
    SyncWithParameters();
}

// An image read or a reload marks the fields stale; subclasses can add more bits.
std::uint32_t settings_dialog_t::LoadingChanges() const {
    return ChangeImageRead | ChangeReload;
}

// A pending loading change becomes a load request, and only this dialog's loading bits are cleared
// from Changes. Load runs before store, and ServeOwnRequests runs last whatever was requested.
void settings_dialog_t::RefreshPass() {
    const std::uint32_t loading = LoadingChanges();
    if (Changes & loading) {
        Requests |= RequestLoad;
        Changes &= ~loading;
    }
    if (Requests & RequestLoad) {
        LoadFields();
        // Rebases every tracked field on what LoadFields left showing, so only later user edits
        // count as edited.
        NoteLoaded();
        Requests &= ~RequestLoad;
    }
    if (Requests & RequestStore) {
        StoreFields();
        Requests &= ~RequestStore;
    }
    ServeOwnRequests();
}

// The object name is read as Latin-1 and the shown text as UTF-8; the parent is whatever the
// caller passes.
QLabel* settings_dialog_t::AddLabel(QWidget* parent, const char* name, const char* design_text) {
    auto* label = new QLabel(QString::fromUtf8(design_text), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

TNumEdit* settings_dialog_t::AddNumEdit(QWidget* parent, const char* name, const char* format,
                                        long double min, long double max) {
    TNumEdit* edit = make_num_edit(parent, name, format, min, max);
    edit->setAlignment(Qt::AlignRight);
    // The fixed width fits the sample "00000.00" in the field's own font, so fields of any format
    // line up in one dialog.
    edit->setFixedWidth(TNumEdit::WidthFor(edit->fontMetrics(), QStringLiteral("00000.00")));
    return edit;
}

TNumEdit* settings_dialog_t::AddRow(QLabel*& label, const char* label_name, const char* design_text,
                                    const char* field_name, const char* format, long double min,
                                    long double max, bool tracked) {
    // rowCount gives the next row to fill, so rows stack in the order of the calls.
    const int row = grid_->rowCount();
    // The caption is written through the reference into the caller's member; both widgets are
    // parented to the dialog itself.
    label = AddLabel(this, label_name, design_text);
    TNumEdit* edit = AddNumEdit(this, field_name, format, min, max);
    // The buddy link sends focus from the caption to its field.
    label->setBuddy(edit);
    grid_->addWidget(label, row, 0);
    grid_->addWidget(edit, row, 1);
    // A field that is not tracked gets no index in the edit record.
    if (tracked) Track(edit);
    return edit;
}

// Gives the text compared for edits: a combo box's index as a number, a line edit's text, or an
// empty string for any other widget.
QString settings_dialog_t::Shown(const QWidget* field) {
    if (const auto* combo = qobject_cast<const QComboBox*>(field))
        return QString::number(combo->currentIndex());
    if (const auto* edit = qobject_cast<const QLineEdit*>(field)) return edit->text();
    return {};
}

// Returns a field's position in tracking order, or -1 if it was never tracked.
int settings_dialog_t::IndexOf(const QWidget* field) const {
    for (std::size_t i = 0; i < tracked_.size(); ++i)
        if (tracked_[i] == field) return static_cast<int>(i);
    return -1;
}

void settings_dialog_t::NoteLoaded() {
    for (std::size_t i = 0; i < tracked_.size(); ++i)
        edited_.loaded(static_cast<int>(i), Shown(tracked_[i]));
}

// Compares what the field shows now with what edited_ recorded under its index.
bool settings_dialog_t::Edited(QWidget* field) const {
    return edited_.changed(IndexOf(field), Shown(field));
}

// Rebases only this field; other fields the user changed still count as edited.
void settings_dialog_t::NoteStored(QWidget* field) {
    edited_.loaded(IndexOf(field), Shown(field));
}
