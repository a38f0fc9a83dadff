// The parameter report as the screens under root show it: the controls by their object names,
// the decisions from the parameter image and the OBD state.
#pragma once

#include <QWidget>

#include "localization/lang_data.h"
#include "printout/print_lines.h"

ReportTexts report_texts_from(const QWidget* root, const lang_data_t* lang);
ReportFacts report_facts_from(const QWidget* root);
// The whole report in the current language.
PrintLines gather_report(const QWidget* root);
