/*
 * Each tick holds the progress to 0-100 and restarts the count whenever it moves; after
 * patience_ticks still ticks, enough_progress decides between done and not_answering.
 */
#include "obd_windows/obd_data_patience.h"

#include <algorithm>

obd_data_patience_t::verdict_t obd_data_patience_t::tick(int progress) {
    progress = std::clamp(progress, 0, 100);
    if (progress != progress_) {
        progress_ = progress;
        ticks_ = 0;
    }
    if (progress_ == 100) return verdict_t::done;
    if (++ticks_ < patience_ticks) return verdict_t::waiting;
    return progress_ >= enough_progress ? verdict_t::done : verdict_t::not_answering;
}
