// The three small dialogs of the Parameters tab (injector type, injector heating, reserve
// indicator). Each keeps its values in its own fields: a sync routine loads them from the
// parameter image on request and stores them through the setters only when the user confirms
// with Enter; Cancel loads them again. Opening a dialog does not reload it.
#pragma once

#include <QAbstractButton>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/modal_form.h"
#include "settings_tabs/edited_fields.h"
#include "shell/page_controls.h"
#include "shell/view_module.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TMainForm;
class TNumEdit;

class settings_dialog_t : public TModalForm, public refreshable_t {
    Q_OBJECT
  public:
    enum : std::uint32_t {
        RequestLoad = 0x01,   // fields from the image
        RequestStore = 0x02,  // fields into the image (and the controller)
    };

    settings_dialog_t(QWidget* parent, const QString& name, const QString& design_caption);

    QPushButton* ButtonEnter;
    QPushButton* ButtonCancel;

    // The sync routine: one refresh with the requests and changes set so far.
    void SyncWithParameters() { Refresh(); }
    // Asks for a load and syncs, as the Parameters tab does after a related setting changed.
    void LoadFromImage() {
        Requests |= RequestLoad;
        SyncWithParameters();
    }

    void ButtonEnterClick();
    void ButtonCancelClick();

  protected:
    void RefreshPass() override;
    // The change bits that reload the fields.
    virtual std::uint32_t LoadingChanges() const;
    virtual void LoadFields() = 0;
    virtual void StoreFields() = 0;
    // Requests of the dialog's own, served after load and store.
    virtual void ServeOwnRequests() {}

    // The fields' grid: a caption at the left, the field at the right.
    QGridLayout* Grid() const { return grid_; }
    QVBoxLayout* Body() const { return body_; }
    QLabel* AddLabel(QWidget* parent, const char* name, const char* design_text);
    // A field of make_num_edit, right-aligned and wide enough for any value of the window.
    TNumEdit* AddNumEdit(QWidget* parent, const char* name, const char* format, long double min,
                         long double max);
    // Adds a caption and its field as the next row of the grid; a tracked field is one Enter
    // stores.
    TNumEdit* AddRow(QLabel*& label, const char* label_name, const char* design_text,
                     const char* field_name, const char* format, long double min, long double max,
                     bool tracked = true);

    // The fields whose edits Enter stores, in the order they were tracked.
    void Track(QWidget* field) { tracked_.push_back(field); }
    // After a load: every tracked field shows the image.
    void NoteLoaded();
    // Whether the user changed this tracked field since the last load or store; a store marks
    // the field as matching the image again.
    bool Edited(QWidget* field) const;
    void NoteStored(QWidget* field);

  private:
    static QString Shown(const QWidget* field);
    int IndexOf(const QWidget* field) const;

    QVBoxLayout* body_;
    QGridLayout* grid_;
    std::vector<QWidget*> tracked_;
    edited_fields_t edited_;
};
