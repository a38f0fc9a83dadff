// Which fuel the engine runs on, as the program asks the controller: petrol, gas, or the
// controller's own automatic switching. The commands are not answered; the live record tells
// whether the engine really runs on gas.
#pragma once

// Sends "G" unless the engine already runs on gas. Returns flag.
bool switch_to_lpg(bool flag);
// Asks for (or forgets) automatic switching while a controller is connected; only asking sends
// "A". Returns flag.
bool switch_to_auto(bool flag);
// Sends "B" unless the engine already runs on petrol. Returns flag.
bool switch_to_petrol(bool flag);

// Not on gas, and automatic switching not asked for.
bool on_petrol();
// Automatic switching was asked for (and not cancelled by a petrol or gas command since).
bool auto_mode();
// Forgets the request for automatic switching (the controller model's reset).
void clear_auto_mode();
