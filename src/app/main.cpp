// The program: the shell starts the resource form, the splash screen, the main window and its
// dialogs, runs the event loop and shuts down in order. The parts of the window built by the
// other subsystems join through the start-up plan: their view modules by module id and their
// dialogs by dialog id.
#include "app/program_plan.h"
#include "platform/regular_file.h"

int main(int argc, char** argv) {
    // Under a file-size limit a write past it fails and is reported, as on a full disk, instead
    // of ending the program.
    ignore_file_size_signal();
    lantera_application_t app(argc, argv);
    return run_program(program_plan());
}
