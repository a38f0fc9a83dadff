#include "link/model_hooks.h"

#include <vector>

namespace {

// A function-local list, so hooks may be added from any unit's static initialisation.
std::vector<std::function<void()>>& hooks() {
    static std::vector<std::function<void()>> list;
    return list;
}

}  // namespace

void add_model_reset_hook(std::function<void()> hook) {
    if (hook) hooks().push_back(std::move(hook));
}

void run_model_reset_hooks() {
    for (const auto& hook : hooks()) hook();
}
