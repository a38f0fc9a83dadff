/*
 * Puts the OBD readings tab factory and the two OBD dialog factories into a start-up plan, and
 * gives other code access to the freeze-frame window. Each dialog factory creates its window and
 * registers it with the main form together with a live-update hook. It then binds the window's
 * captions to text ids in that window's text table. Step callbacks take the language data to fill
 * run-time strings or to refit texts. The freeze-frame helpers find the window by its dialog id
 * and treat a window that was never made as nothing to do.
 */
#include "obd_windows/obd_windows.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "diagnostics/freeze_frame_hook.h"
#include "localization/lang_data.h"
#include "obd_windows/autodetect_obd_form.h"
#include "obd_windows/frees_frames_form.h"
#include "obd_windows/obd_readings_tab.h"
#include "platform/gauge.h"

std::unique_ptr<view_module_t> make_obd_readings_tab(TMainForm& form, module_id id, QWidget* page) {
    // The factory is called with a module id, and any id other than the readings tab yields no
    // module.
    if (id != module_id::OBDReadings) return nullptr;
    return std::make_unique<obd_readings_tab_t>(form, page);
}

QWidget* make_autodetect_obd_form(TMainForm& form) {
    auto* d = new TAutodetectOBDForm(&form);
    form.RegisterDialog(dialog_id::AutodetectOBDForm, d, nullptr, [d] { d->UpdateLive(); });
    text_bindings_t& texts = form.Texts().window(dialog_id::AutodetectOBDForm);
    texts.text(d, 20131_tid);
    texts.text(d->LabelProtocole, 20132_tid);
    const TextIdRange names(20122_tid, 20130_tid);
    // Protocol labels are indexed from 1, so protocol p takes entry p - 1 of the id range.
    for (unsigned p = 1; p <= obd_protocol_count; ++p)
        texts.text(d->ProtocolLabels[p], names.at(p - 1));
    texts.text(d->LabelReadData, 20133_tid);
    texts.text(d->GroupBoxInformation, 20134_tid);
    texts.font_only(d->LabelInformation);
    texts.font_only(d->ButtonClose);
    // These strings are not bound to widgets; the window builds messages from them, so they are
    // reread from the language data each time this step runs.
    texts.step([d](const lang_data_t& lang) {
        d->TextReadingData = lang.decoded(20136_tid);
        d->TextFailed = lang.decoded(20137_tid);
        d->TextSearching = lang.decoded(20135_tid);
        d->TextDone = lang.decoded(20138_tid);
        d->TextAbort = lang.decoded(20244_tid);
        d->TextOk = lang.decoded(20139_tid);
    });
    return d;
}

QWidget* make_frees_frames_form(TMainForm& form) {
    auto* d = new TFreesFramesForm(&form);
    form.RegisterDialog(dialog_id::FreesFramesForm, d, nullptr, [d] { d->UpdateLive(); });
    // The Diagnostic tab chooses a trouble code's frame here before it shows the window.
    show_freeze_frame_for() = [window = QPointer<TFreesFramesForm>(d)](int row) {
        return window.isNull() || window->ShowFreezeFrameFor(row);
    };
    text_bindings_t& texts = form.Texts().window(dialog_id::FreesFramesForm);
    texts.text(d, 20175_tid);
    for (QPushButton* b :
         {d->ButtonPanelReadsClose, d->ButtonPanelNoReadsClose, d->ButtonPanelWaitForClose})
        texts.text(b, 20142_tid);
    texts.text(d->LabelPleaseWait, 20143_tid);
    texts.text(d->LabelWhileRead, 20144_tid);
    texts.text(d->LabelProgressString, 20145_tid);
    texts.text(d->LabelNoReads, 20146_tid);
    // Each pair in CaptionTexts binds one caption label to its text.
    for (const auto& [label, text] : d->CaptionTexts) texts.text(label, text);
    texts.font_only(d->ComboBoxDTC);
    for (QLabel* panel : d->TextPanels) texts.font_only(panel);
    // FitTexts reruns with each language so the panels are resized for the new wording.
    texts.step([d](const lang_data_t&) { d->FitTexts(); });
    return d;
}

void add_obd_windows(startup_plan_t& plan) {
    plan.modules[static_cast<int>(module_id::OBDReadings)] = make_obd_readings_tab;
    plan.dialogs[static_cast<int>(dialog_id::AutodetectOBDForm)] = make_autodetect_obd_form;
    plan.dialogs[static_cast<int>(dialog_id::FreesFramesForm)] = make_frees_frames_form;
}

TFreesFramesForm* freeze_frame_window(TMainForm& form) {
    return qobject_cast<TFreesFramesForm*>(form.Dialog(dialog_id::FreesFramesForm));
}

bool choose_freeze_frame(TMainForm& form, int row) {
    TFreesFramesForm* window = freeze_frame_window(form);
    // A missing window counts as success, as in the hook above, so callers report no missing
    // frame.
    return window == nullptr || window->ShowFreezeFrameFor(row);
}

void show_freeze_frame_window(TMainForm& form) {
    if (TFreesFramesForm* window = freeze_frame_window(form)) form.ShowModalForm(window);
}
