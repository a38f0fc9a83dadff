#include "link/work_time.h"

#include <array>

#include "link/frames.h"
#include "link/parameter_image.h"
#include "link/pause.h"

namespace {

// The controller parameters that hold the counters, high and low word of each, read into the
// image's work-time words 35-38 in this order.
constexpr std::array<std::uint8_t, 4> counter_params = {45, 46, 47, 48};
// Further counters the controller answers with "t"; they must be readable, nothing shows them.
constexpr std::array<std::uint8_t, 4> extra_counters = {69, 70, 71, 72};

}  // namespace

WorkTimeCounters split_work_time(std::uint32_t total) {
    WorkTimeCounters c;
    c.total = total;
    c.days = total / 86400;
    c.hours = total % 86400 / 3600;
    c.minutes = total % 3600 / 60;
    c.seconds = total % 60;
    return c;
}

bool read_work_time(WorkTimeCounters& first, WorkTimeCounters& second) {
    link_sleep(10);
    ParameterImage& image = parameter_image();
    for (std::size_t i = 0; i < counter_params.size(); ++i) {
        send_param_read(counter_params[i]);
        const std::optional<item_reply_t> item = read_item_reply('d');
        if (!item) return false;
        image.param_words[param_word::work_time_first + i] = item->word();
    }
    for (std::uint8_t index : extra_counters) {
        send_work_time_read(index);
        if (!read_item_reply('t')) return false;
    }
    auto word = [&image](int i) {
        return static_cast<std::uint32_t>(image.param_words[i] & 0xFFFF);
    };
    first = split_work_time(word(37) << 16 | word(38));
    second = split_work_time(word(35) << 16 | word(36));
    return true;
}

double work_time_share(std::uint32_t total, std::uint32_t other) {
    const double sum = static_cast<double>(total) + static_cast<double>(other);
    if (sum == 0) return 50.0;
    return static_cast<double>(total) * 100.0 / sum;
}
