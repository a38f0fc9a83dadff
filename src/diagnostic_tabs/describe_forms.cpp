/*
 * Builds the two description dialogs on one base. The base constructor lays out a read-only memo
 * and a close button, and FormResize keeps them fitted on every resize. Each showing runs
 * FormShow, which calls the subclass's Fill only when the store's current language differs from
 * DescribedLanguage. The OBD form refills from the language's description file, and only when that
 * language carries the OBD marker. The ECU form refills from the controller error texts on every
 * language change.
 */
#include "diagnostic_tabs/describe_forms.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "diagnostics/error_descriptions.h"
#include "localization/localization.h"
#include "platform/colour.h"
#include "platform/font_height.h"
#include "platform/regular_file_qt.h"
#include "shell/trash_form.h"

namespace {

// The start width and the smallest size, in pixels; the start height comes from each subclass.
constexpr int design_width = 505;
constexpr int minimum_size = 200;
// Room under the memo, and the button's top above the bottom edge.
constexpr int memo_bottom_room = 55;
constexpr int button_bottom_offset = 45;

}  // namespace

// The close button ends the dialog with mrAbort and is also registered as its cancel button. The
// object name comes from name and the window title from design_caption.
describe_form_t::describe_form_t(QWidget* parent, const char* name, const char* design_caption,
                                 int height)
    : TModalForm(parent) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QString::fromUtf8(design_caption));
    setSizeGripEnabled(true);
    setMinimumSize(minimum_size, minimum_size);
    resize(design_width, height);
    setFont(font_with_cell_height(QFont(QStringLiteral("Arial")), 16));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, to_qcolor(TColor(14999516)));
    setPalette(p);

    MemoDescription = new QPlainTextEdit(this);
    MemoDescription->setObjectName(QStringLiteral("MemoDescription"));
    MemoDescription->setReadOnly(true);
    MemoDescription->setFocusPolicy(Qt::NoFocus);
    MemoDescription->setFrameShape(QFrame::NoFrame);
    MemoDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    ButtonClose = new QPushButton(this);
    ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
    ButtonClose->setText(QStringLiteral("Zamknij"));
    QFont bold = font_with_cell_height(QFont(QStringLiteral("Arial")), 19);
    bold.setBold(true);
    ButtonClose->setFont(bold);
    ButtonClose->resize(177, 41);
    set_modal_result(ButtonClose, mrAbort);
    set_cancel_button(ButtonClose);
    // Runs once here so that the memo and the button have their places before any resize event
    // arrives.
    FormResize();
}

// At the start width of 505 and the OBD form's height of 520, the memo is 505 x 465, and the
// 177-pixel button sits at x 164, y 475. In a window shorter than 55 the memo's height clamps to
// 0.
void describe_form_t::FormResize() {
    const int w = width();
    const int h = height();
    MemoDescription->hide();
    MemoDescription->setGeometry(0, 0, w, std::max(0, h - memo_bottom_room));
    MemoDescription->show();
    ButtonClose->move((w - ButtonClose->width()) / 2, h - button_bottom_offset);
}

// Uses the form's own store when one is set, and the resource form's store otherwise; with
// neither, nothing is filled. DescribedLanguage is updated before Fill because Fill reads it.
// Repeated showings in one language leave the memo as it is.
void describe_form_t::FormShow() {
    localization_t* store = Localization;
    if (store == nullptr && TrashForm != nullptr) store = &TrashForm->GetLocalization();
    if (store == nullptr) return;
    const QByteArray name = store->current_language();
    if (name == DescribedLanguage) return;
    DescribedLanguage = name;
    Fill(*store);
}

// The base class handles the event first; then the memo is refilled if the language changed.
void describe_form_t::showEvent(QShowEvent* event) {
    TModalForm::showEvent(event);
    FormShow();
}

void describe_form_t::resizeEvent(QResizeEvent* event) {
    TModalForm::resizeEvent(event);
    FormResize();
}

// ---- OBD trouble codes ----

TDescribeOBDErrorCodesForm::TDescribeOBDErrorCodesForm(QWidget* parent)
    : describe_form_t(parent, "DescribeOBDErrorCodesForm", "Opis kodów OBD", 520) {
    MemoDescription->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MemoDescription->setPlainText(QStringLiteral("Opisy\nKodów\nBłędów\nOBD"));
}

void TDescribeOBDErrorCodesForm::Fill(localization_t& store) {
    // A language without descriptions keeps the lines shown before: better the descriptions of
    // another language than an empty window.
    if (store.get(DescribedLanguage).has_text(obd_descriptions_marker)) BuildDescriptionFile(store);
}

// Builds counts every call, including one whose file could not be read. Updates are off while the
// text is set, so the memo repaints once with the whole text in place.
void TDescribeOBDErrorCodesForm::BuildDescriptionFile(localization_t& store) {
    ++Builds;
    QByteArray bytes;
    // A file that cannot be read describes nothing; a pipe, a device or an absurdly large file
    // is never read, so the window cannot stall on it.
    if (read_regular_file(store.obd_file_path(DescribedLanguage), bytes) !=
        regular_file_status_t::ok)
        bytes.clear();
    // The charset of the language's record is used to decode the file's bytes into lines.
    const int charset = store.get(DescribedLanguage).charset;
    MemoDescription->setUpdatesEnabled(false);
    MemoDescription->setPlainText(obd_description_lines(bytes, charset).join(QLatin1Char('\n')));
    MemoDescription->setUpdatesEnabled(true);
}

// ---- controller errors ----

TDescribeECUErrorCodesForm::TDescribeECUErrorCodesForm(QWidget* parent)
    : describe_form_t(parent, "DescribeECUErrorCodesForm", "Opis błędów ECU", 317) {}

// Refills on every language change the base class reports, taking the error lines straight from
// the language's record.
void TDescribeECUErrorCodesForm::Fill(localization_t& store) {
    const QStringList lines = controller_error_description_lines(store.get(DescribedLanguage));
    MemoDescription->setPlainText(lines.join(QLatin1Char('\n')));
}
