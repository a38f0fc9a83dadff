// Parts of the program above the link keep state that belongs to the controller model (the OBD
// side, for one). They register a hook here, and resetting the controller model runs them all,
// so the link can reset them without depending on them.
#pragma once

#include <functional>

// Adds a hook; hooks run in the order they were added. Safe during static initialisation.
void add_model_reset_hook(std::function<void()> hook);
// Runs every registered hook.
void run_model_reset_hooks();
