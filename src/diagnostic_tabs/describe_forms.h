// The two description windows the Diagnostic tab opens: every OBD trouble code the current
// language describes, and the texts of the gas controller's own errors. Each refills its text
// only when the language changed since it was last shown.
#pragma once

#include <QByteArray>

#include "platform/modal_form.h"

class QPlainTextEdit;
class QPushButton;
class localization_t;

class describe_form_t : public TModalForm {
  public:
    describe_form_t(QWidget* parent, const char* name, const char* design_caption, int height);

    QPlainTextEdit* MemoDescription = nullptr;
    QPushButton* ButtonClose = nullptr;
    // The language whose texts the memo holds; empty until the first showing.
    QByteArray DescribedLanguage;
    // Where the languages come from; null: the resource form's store.
    localization_t* Localization = nullptr;

    void FormResize();
    // Refills the memo when the current language differs from the one it holds.
    void FormShow();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Fills the memo for DescribedLanguage, just taken from the store.
    virtual void Fill(localization_t& store) = 0;
};

class TDescribeOBDErrorCodesForm : public describe_form_t {
  public:
    explicit TDescribeOBDErrorCodesForm(QWidget* parent);
    // Puts the language's descriptions into the memo, built from its ".obd.txt" file.
    void BuildDescriptionFile(localization_t& store);
    // Times the memo was filled from a description file (for tests).
    int Builds = 0;

  protected:
    void Fill(localization_t& store) override;
};

class TDescribeECUErrorCodesForm : public describe_form_t {
  public:
    explicit TDescribeECUErrorCodesForm(QWidget* parent);

  protected:
    void Fill(localization_t& store) override;
};
