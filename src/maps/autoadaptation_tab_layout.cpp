// The Autoadaptation page's rows: the hints over the progress, the START button, and the nozzle
// group with its bar and status; the bar's height and bevel come from a named geometry.
#include "layout/layout_table.h"
#include "maps/autoadaptation_tab.h"

namespace autoadaptation_rows {

constexpr int progress_width = 521;
constexpr int progress_height = 41;
constexpr int nozzle_width = 420;
constexpr int nozzle_height = 73;

}  // namespace autoadaptation_rows

const size_stream_pair_t* layout_autoadaptation_tab(layout_table_t& t) {
    using namespace autoadaptation_rows;
    t.parent("TabAutoadaptation");
    t.row("MemoAutoadaptationHints")
        .h(tab_page_width, {8, 521, 30})
        .v(tab_page_height, {8, 241, 30});
    t.row("GroupBoxAutoadaptationProgress")
        .h(tab_page_width, {8, progress_width, 13})
        .v(tab_page_height, {256, progress_height, 13});
    t.row("ButtonAutoadaptationStart")
        .h(tab_page_width, {180, 180, 30})
        .v(tab_page_height, {328, 57, 30});
    t.row("GroupBoxAutoadaptationNozzle")
        .h(tab_page_width, {60, nozzle_width, 16})
        .v(tab_page_height, {416, nozzle_height, 16});

    t.parent("GroupBoxAutoadaptationProgress");
    t.row("ProgressBarAutoadaptationProgress")
        .h(progress_width, {8, 505, 0})
        .v(progress_height, {13, 20, 0});

    t.parent("GroupBoxAutoadaptationNozzle");
    t.row("AbHBarAutoadaptationNozzle").h(nozzle_width, {15, 217, 0}).v(nozzle_height, {21, 42, 0});
    t.row("LabelAutoadaptationNozzleStatus")
        .h(nozzle_width, {248, 161, 20})
        .v(nozzle_height, {16, 50, 20});
    return t.named("AbHBarAutoadaptationNozzleBevel", 2, true)
        .h(nozzle_width, {0, 0})
        .v(nozzle_height, {22, 4})
        .streams();
}
