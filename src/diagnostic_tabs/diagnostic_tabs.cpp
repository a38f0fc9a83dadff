/*
 * Registers the Diagnostic tab with the startup plan. The plan's module slot for the Diagnostic id
 * gets a factory that builds the tab, and the two description-window slots get factories. Each of
 * those factories creates its window, registers it with the main form and binds its title and
 * close-button texts for the current language.
 */
#include "diagnostic_tabs/diagnostic_tabs.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "diagnostic_tabs/describe_forms.h"
#include "diagnostic_tabs/diagnostic_tab.h"

std::unique_ptr<view_module_t> make_diagnostic_tab(TMainForm& form, module_id id, QWidget* page) {
    // Only the Diagnostic id builds a tab; any other id gives no module.
    if (id != module_id::Diagnostic) return nullptr;
    return std::make_unique<diagnostic_tab_t>(form, page);
}

QWidget* make_describe_obd_error_codes_form(TMainForm& form) {
    auto* d = new TDescribeOBDErrorCodesForm(&form);
    form.RegisterDialog(dialog_id::DescribeOBDErrorCodesForm, d);
    text_bindings_t& texts = form.Texts().window(dialog_id::DescribeOBDErrorCodesForm);
    texts.text(d, 20211_tid);
    texts.text(d->ButtonClose, 20212_tid);
    return d;
}

QWidget* make_describe_ecu_error_codes_form(TMainForm& form) {
    auto* d = new TDescribeECUErrorCodesForm(&form);
    form.RegisterDialog(dialog_id::DescribeECUErrorCodesForm, d);
    text_bindings_t& texts = form.Texts().window(dialog_id::DescribeECUErrorCodesForm);
    texts.text(d, 20276_tid);
    texts.text(d->ButtonClose, 20277_tid);
    // The description memo follows the language's font only; its text is filled elsewhere.
    texts.font_only(d->MemoDescription);
    return d;
}

void add_diagnostic_tab(startup_plan_t& plan) {
    plan.modules[static_cast<int>(module_id::Diagnostic)] = make_diagnostic_tab;
    plan.dialogs[static_cast<int>(dialog_id::DescribeOBDErrorCodesForm)] =
        make_describe_obd_error_codes_form;
    plan.dialogs[static_cast<int>(dialog_id::DescribeECUErrorCodesForm)] =
        make_describe_ecu_error_codes_form;
}
