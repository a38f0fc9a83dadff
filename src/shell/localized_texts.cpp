/*
 * Fills the program's localized text tables from a loaded language. Each fill_ function decodes a
 * fixed set of text ids into a LocalizedTexts_t member or into the program-wide globals defined
 * here. Three helpers decide which slot each decoded text lands in: by list order, by an offset
 * into a range, or by a family's offered types. Slots a pass does not reach keep the text they
 * held, so a table is only overwritten, never cleared. fill_obd_readings does not write a table
 * itself; it hands a lookup to the diagnostics code instead.
 */
#include "shell/localized_texts.h"

#include <initializer_list>
#include <optional>
#include <utility>

#include "diagnostics/obd_texts.h"
#include "localization/lang_data.h"

// Defined here and filled by fill_parameters (the type tables) and fill_diagnostics (the
// messages); between language passes each holds the last language's text.
std::array<QString, 8> InjectorTypeNamesDuro;
std::array<QString, 9> InjectorTypeNamesPikar;
std::array<QString, 8> GlassTypeNamesDuro;
std::array<QString, 4> GlassTypeNamesPikar;
QString PortOpenFailedText;
QString NoControllerText;
QString BlankControllerQuestion;
QString LinkLostQuestion;
QString NoErrorsText;

namespace {

// Writes the ids' texts to slots 0, 1, 2 and on, in list order. Ids beyond N are dropped, and
// slots past the list's end keep their earlier text. WorkTimeTexts, for one, takes exactly its ten
// ids.
template <std::size_t N>
void fill(std::array<QString, N>& out, const lang_data_t& lang, std::initializer_list<TextId> ids) {
    std::size_t i = 0;
    for (TextId id : ids)
        if (i < N) out[i++] = lang.decoded(id);
}

// Writes the range's i-th text to slot from + i and stops at whichever ends first, the range or
// the array. fill_oscilloscopes uses the offset to lay three sources one after another in
// ScopeChannelTexts, at 0, 6 and 14.
template <std::size_t N>
void fill(std::array<QString, N>& out, std::size_t from, const lang_data_t& lang, TextIdRange ids) {
    for (std::size_t i = 0; i < ids.size() && from + i < N; ++i)
        out[from + i] = lang.decoded(ids.at(i));
}

// Every text of a block goes to its position in the family's list, or to the spare last slot
// when the family does not offer that type.
template <std::size_t N>
void fill_type_table(std::array<QString, N>& out, const lang_data_t& lang, TextIdRange block,
                     std::initializer_list<TextId> offered) {
    // Position is the id's index in offered, with the last match winning; an id that is not
    // offered stays at N - 1. Every call here offers exactly N - 1 ids, so the offered ones take
    // slots 0 to N - 2. For GlassTypeNamesPikar (N = 4), 10373, 10374 and 10379 land in 0, 1 and
    // 2. Every other text of the block overwrites slot 3 in turn, so it ends holding the last
    // non-offered text the block yields.
    for (std::size_t i = 0; i < block.size(); ++i) {
        const TextId id = block.at(i);
        std::size_t position = N - 1;
        std::size_t k = 0;
        for (TextId o : offered) {
            if (o == id) position = k;
            ++k;
        }
        out[position] = lang.decoded(id);
    }
}

}  // namespace

namespace localized_texts {

void fill_main(LocalizedTexts_t& texts, const lang_data_t& lang) {
    // Only the middle part comes from the language; the title and the date around it stay fixed.
    texts.MainCaption =
        QString::fromLatin1(program_title) + lang.decoded(20227_tid) + " " + program_date;
    texts.ObdLostCaption = lang.decoded(20014_tid);
    texts.ObdLostText = lang.decoded(20113_tid);
    fill(texts.CaptionMenuTexts, 0, lang, text_id_range(20283_tid, 20285_tid));
}

void fill_file_menu(LocalizedTexts_t& texts, const lang_data_t& lang) {
    texts.OperationFailedCaption = lang.decoded(12007_tid);
    texts.OperationFailedText = lang.decoded(12000_tid);
    texts.ParameterFileKind = lang.decoded(20233_tid);
    texts.FactoryResetCaption = lang.decoded(12002_tid);
    texts.FactoryResetQuestion = lang.decoded(12001_tid);
    // The order here is the report's line order, not id order: slot 0 is the caption, and slot 5,
    // the read error, takes 12092.
    fill(texts.WorkTimeTexts, lang,
         {12087_tid, 12090_tid, 12091_tid, 12089_tid, 12080_tid, 12092_tid, 12081_tid, 12083_tid,
          12084_tid, 12082_tid});
    texts.ErrorListCaption = lang.decoded(10114_tid);
    texts.PrintErrorCaption = lang.decoded(20231_tid);
    texts.PrintErrorText = lang.decoded(20232_tid);
}

void fill_down_panel(LocalizedTexts_t& texts, const lang_data_t& lang) {
    fill(texts.ErrorLampTexts, lang, {12050_tid, 12051_tid});
    fill(texts.PortStatusTexts, lang, {20003_tid, 20004_tid});
}

void fill_parameters(LocalizedTexts_t& texts, const lang_data_t& lang) {
    // Both families read the same injector block. Pikar offers the same seven types in the same
    // slots plus 15301 at slot 7, which leaves slot 8 as its spare.
    fill_type_table(InjectorTypeNamesDuro, lang, text_id_range(15300_tid, 15329_tid),
                    {15318_tid, 15313_tid, 15326_tid, 15306_tid, 15309_tid, 15327_tid, 15328_tid});
    fill_type_table(
        InjectorTypeNamesPikar, lang, text_id_range(15300_tid, 15329_tid),
        {15318_tid, 15313_tid, 15326_tid, 15306_tid, 15309_tid, 15327_tid, 15328_tid, 15301_tid});
    fill_type_table(GlassTypeNamesDuro, lang, text_id_range(10372_tid, 10379_tid),
                    {10373_tid, 10374_tid, 10379_tid, 10376_tid, 10377_tid, 10378_tid, 10375_tid});
    fill_type_table(GlassTypeNamesPikar, lang, text_id_range(10372_tid, 10379_tid),
                    {10373_tid, 10374_tid, 10379_tid});

    // Entries are added or overwritten, never removed.
    const std::pair<const char*, TextId> hints[] = {
        {"ComboBoxInjectorTypeDuro", 11000_tid},
        {"ComboBoxInjectorTypePikar", 11000_tid},
        {"ComboBoxIgnitionSystemTypeDuro", 11001_tid},
        {"ComboBoxIgnitionSystemTypePikar", 11001_tid},
        {"ComboBoxRPMSignal", 11002_tid},
        {"ComboBoxGasKind", 11003_tid},
        {"NumEditSwitchToGasTemperature", 11004_tid},
        {"NumEditSwitchToGasRPM", 11005_tid},
        {"ComboBoxBuzzer", 11006_tid},
        {"ComboBoxRedTempSensor", 11007_tid},
        {"NumEditSwitchToGasDelay", 11008_tid},
        {"NumEditSwitchToPetrolMaxRPM", 11009_tid},
        {"ComboBoxSwitchToPetrolMaxRPMOn", 11010_tid},
        {"ComboBoxReserveGlassTypeDuro", 11011_tid},
        {"ComboBoxCylinderSwitchTime", 11012_tid},
        {"ComboBoxLambdaProbe1", 11013_tid},
        {"ComboBoxLambdaProbe2", 11014_tid},
        {"ComboBoxReserveGlassTypePikar", 11015_tid},
        {"ComboBoxTurbo", 11016_tid},
        {"ComboBoxRedUnderpressure", 11020_tid},
        {"NumEditSwitchToPetrolAutoadaptPress", 11021_tid},
        {"NumEditSwitchToPetrolPressure", 11022_tid},
        {"NumEditSwitchToPetrolDelay", 11023_tid},
        {"ComboBoxInjectorsHeating", 11025_tid},
        {"ComboBoxSwitchToPetrolGasMinTemperature", 11037_tid},
    };
    // Several controls share one text, e.g. both injector type boxes get 11000, so each family's
    // box has its hint.
    for (const auto& [control, id] : hints)
        texts.ParameterHints[QString::fromLatin1(control)] = lang.decoded(id);
}

void fill_autoadaptation(LocalizedTexts_t& texts, const lang_data_t& lang) {
    fill(texts.AutoadaptationSteps, lang,
         {10501_tid, 10504_tid, 10525_tid, 10505_tid, 10506_tid, 10503_tid, 10530_tid, 20250_tid});
    fill(texts.AutoadaptationButtonTexts, lang, {10512_tid, 10513_tid});
    texts.AutoadaptationQuestionCaption = lang.decoded(17018_tid);
    texts.AutoadaptationQuestion = lang.decoded(13013_tid);
    texts.AutoadaptationAbortCaption = lang.decoded(20248_tid);
    texts.AutoadaptationAbortText = lang.decoded(20249_tid);
    fill(texts.NozzleStatusTexts, lang, {20270_tid, 20269_tid, 20268_tid});
}

void fill_maps(LocalizedTexts_t& texts, const lang_data_t& lang) {
    texts.MapValueDialogCaption = lang.decoded(20055_tid);
    texts.GradientDialogCaption = lang.decoded(20056_tid);
    texts.CorrKindChangeCaption = lang.decoded(20090_tid);
    fill(texts.CorrKindChangeQuestions, lang, {20091_tid, 20092_tid, 20096_tid});
    // Both refusals share caption 20140 and differ only in their text.
    texts.ObdCorrectionRefusal = {lang.decoded(20140_tid), lang.decoded(20112_tid)};
    texts.ObdTrimPidRefusal = {lang.decoded(20140_tid), lang.decoded(20116_tid)};
    fill(texts.MappingButtonTexts, lang, {20097_tid, 20098_tid});
    texts.MappingStartQuestion = {lang.decoded(20104_tid), lang.decoded(20105_tid)};
    texts.InterfaceMissingRefusal = {lang.decoded(20229_tid), lang.decoded(20230_tid)};
}

void fill_oscilloscopes(LocalizedTexts_t& texts, const lang_data_t& lang) {
    fill(texts.ScopeChannelTexts, lang,
         {20207_tid, 20205_tid, 20206_tid, 20208_tid, 20203_tid, 20204_tid});
    fill(texts.ScopeChannelTexts, 6, lang, text_id_range(20195_tid, 20202_tid));
    fill(texts.ScopeChannelTexts, 14, lang, text_id_range(20187_tid, 20194_tid));
    fill(texts.ScopeGroupTexts, lang,
         {10234_tid, 10236_tid, 10208_tid, 10203_tid, 10237_tid, 10204_tid, 10205_tid});
    fill(texts.ScopeUnitTexts, 0, lang, text_id_range(20278_tid, 20281_tid));
}

void fill_diagnostics(LocalizedTexts_t& texts, const lang_data_t& lang) {
    texts.ObdErrorCaption = lang.decoded(20117_tid);
    texts.ObdErrorText = lang.decoded(20118_tid);
    texts.ObdEraseCaption = lang.decoded(18005_tid);
    texts.ObdEraseQuestion = lang.decoded(20315_tid);
    // Slots 11 to 13 are written after the range, so they win over anything the range put there.
    // Their ids are not in order (12069, 12071, 12070).
    fill(ControllerErrorTexts, 0, lang, text_id_range(12057_tid, 12067_tid));
    ControllerErrorTexts[11] = lang.decoded(12069_tid);
    ControllerErrorTexts[12] = lang.decoded(12071_tid);
    ControllerErrorTexts[13] = lang.decoded(12070_tid);
    ControllerErrorFallbackText = lang.decoded(20282_tid);
    NoErrorsText = lang.decoded(12056_tid);
    PortOpenFailedText = lang.decoded(20060_tid);
    NoControllerText = lang.decoded(20061_tid);
    BlankControllerQuestion = lang.decoded(20062_tid);
    LinkLostQuestion = lang.decoded(20063_tid);
}

void fill_obd_readings(const lang_data_t& lang) {
    // A language that lacks one of these keeps the English text.
    fill_fuel_system_status_texts([&lang](std::uint16_t id) -> std::optional<QString> {
        // Id 0 gets no text, and the language is not even asked about it.
        if (id == 0 || !lang.has_text(TextId(id))) return std::nullopt;
        return lang.decoded(TextId(id));
    });
}

void fill_advanced(LocalizedTexts_t& texts, const lang_data_t& lang) {
    // Each lamp's pair is active then inactive, matching the layout of AdvancedLampTexts.
    fill(texts.AdvancedLampTexts[0], lang, {20256_tid, 20242_tid});
    fill(texts.AdvancedLampTexts[1], lang, {20257_tid, 20258_tid});
    fill(texts.AdvancedLampTexts[2], lang, {20223_tid, 20259_tid});
    fill(texts.AdvancedLampTexts[3], lang, {20219_tid, 20260_tid});
}

}  // namespace localized_texts
