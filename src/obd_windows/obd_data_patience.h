// How long the OBD protocol window waits for the first OBD data once a protocol has found the
// car (supported PIDs, oxygen sensors, trouble codes, VIN, freeze frames): as long as the data
// progress keeps moving, and then a while. A car that stops early is taken as found when most
// of the data came; otherwise its protocol counts as not answering.
#pragma once

class obd_data_patience_t {
  public:
    // Ticks without a move of the progress before the wait ends (about 14 s).
    static constexpr int patience_ticks = 142;
    // From this progress on, a car that stops sending counts as found.
    static constexpr int enough_progress = 60;

    enum class verdict_t { waiting, done, not_answering };

    // A protocol found the car: the wait starts from nothing.
    void restart() {
        ticks_ = 0;
        progress_ = 0;
    }
    // One tick with the first-data progress in percent (held to 0-100).
    verdict_t tick(int progress);
    int progress() const { return progress_; }

  private:
    int ticks_ = 0;
    int progress_ = 0;
};
