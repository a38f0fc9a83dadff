// Texts of the current language that code reads when it builds a message or a caption, as
// opposed to texts a control shows permanently (those are set on the control when a language is
// applied). Empty until the first language is applied.
#pragma once

#include <QString>
#include <array>
#include <map>

#include "diagnostics/controller_errors.h"

class lang_data_t;

struct caption_text_t {
    QString Caption;
    QString Text;
};

struct LocalizedTexts_t {
    // The window caption before the controller's and the interface's versions.
    QString MainCaption;

    // File menu.
    QString OperationFailedCaption, OperationFailedText;
    QString ParameterFileKind;  // put before "|*.ecu;*.eep" in the file dialogs' filters
    QString FactoryResetCaption, FactoryResetQuestion;
    // Work-time report: caption, then its lines, the read error at index 5.
    std::array<QString, 10> WorkTimeTexts;
    QString ErrorListCaption;
    QString PrintErrorCaption, PrintErrorText;

    // The caption bar's menu: minimise, restore, close.
    std::array<QString, 3> CaptionMenuTexts;

    // Main loop.
    QString ObdLostCaption, ObdLostText;

    // Down panel: the error lamp with errors / without, the port status connected / not.
    std::array<QString, 2> ErrorLampTexts;
    std::array<QString, 2> PortStatusTexts;

    // Parameters tab: hint text by control name.
    std::map<QString, QString> ParameterHints;

    // Autoadaptation tab.
    std::array<QString, 8> AutoadaptationSteps;
    std::array<QString, 2> AutoadaptationButtonTexts;  // idle, running
    QString AutoadaptationQuestionCaption, AutoadaptationQuestion;
    QString AutoadaptationAbortCaption, AutoadaptationAbortText;
    std::array<QString, 3> NozzleStatusTexts;

    // Map tabs.
    QString MapValueDialogCaption;
    QString GradientDialogCaption;
    QString CorrKindChangeCaption;
    std::array<QString, 3> CorrKindChangeQuestions;
    caption_text_t ObdCorrectionRefusal;
    caption_text_t ObdTrimPidRefusal;
    std::array<QString, 2> MappingButtonTexts;  // idle, mapping
    caption_text_t MappingStartQuestion;
    caption_text_t InterfaceMissingRefusal;

    // Oscilloscopes.
    std::array<QString, 22> ScopeChannelTexts;
    std::array<QString, 7> ScopeGroupTexts;
    std::array<QString, 4> ScopeUnitTexts;

    // Diagnostics.
    QString ObdErrorCaption, ObdErrorText;
    // The question before the car's trouble codes are cleared.
    QString ObdEraseCaption, ObdEraseQuestion;

    // Advanced tab: the four function lamps (COI, ISP, MF, MapGas), active and inactive.
    std::array<std::array<QString, 2>, 4> AdvancedLampTexts;
};

// Program-wide texts filled whenever a language is applied, read where lists and messages are
// built. The injector and glass type tables hold the family's offered types at fixed positions;
// their last slot is a spare that no list shows.
extern std::array<QString, 8> InjectorTypeNamesDuro;
extern std::array<QString, 9> InjectorTypeNamesPikar;
extern std::array<QString, 8> GlassTypeNamesDuro;
extern std::array<QString, 4> GlassTypeNamesPikar;
extern QString PortOpenFailedText;
extern QString NoControllerText;
extern QString BlankControllerQuestion;
extern QString LinkLostQuestion;
extern QString NoErrorsText;

// The fillers, one per area of the main window, run in their place of the language pass.
namespace localized_texts {
void fill_main(LocalizedTexts_t& texts, const lang_data_t& lang);  // caption and main loop
void fill_file_menu(LocalizedTexts_t& texts, const lang_data_t& lang);
void fill_down_panel(LocalizedTexts_t& texts, const lang_data_t& lang);
void fill_parameters(LocalizedTexts_t& texts, const lang_data_t& lang);
void fill_autoadaptation(LocalizedTexts_t& texts, const lang_data_t& lang);
void fill_maps(LocalizedTexts_t& texts, const lang_data_t& lang);
void fill_oscilloscopes(LocalizedTexts_t& texts, const lang_data_t& lang);
void fill_diagnostics(LocalizedTexts_t& texts, const lang_data_t& lang);
void fill_obd_readings(const lang_data_t& lang);
void fill_advanced(LocalizedTexts_t& texts, const lang_data_t& lang);
}  // namespace localized_texts

// The fixed parts of the base caption.
inline constexpr const char* program_title = "Lantera 2008 OBD ";
inline constexpr const char* program_date = "16.09.2009";
