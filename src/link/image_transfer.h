// Moving the whole parameter image between the program and the controller: the write after a
// parameter file or a factory template was loaded, and the read after every connection, which
// offers to set up a controller that never was.
#pragma once

#include <filesystem>
#include <functional>

// Progress of a whole-image transfer: the position reached and the bar's maximum.
using transfer_progress_t = std::function<void(int position, int maximum)>;

// Steps of the write (one per item, then the waits for the controller to store them).
constexpr int write_image_steps = 263;
// Steps of the read: it starts at position 1 and takes one step per item and the live record.
constexpr int read_image_steps = 269;
// A failed item read is repeated this many times in all before the read counts it as failed. A
// try can never store another request's reply, so tries are cheap: enough that a worn line
// (replies lost, spoilt or held back now and then) reads every item, while a line that fails
// for good is given up by its count of failed checks.
constexpr int item_read_tries = 5;
// Items a write was asked for while the image was read are read again once it is in, and so
// are those asked for meanwhile (between the tries of an item that failed once), for this many
// rounds at most; an item still noted after them counts as failed.
constexpr int noted_item_read_rounds = 3;

// Writes every item of the image to the controller, the image marker (word 0) last, then asks
// the engine to run on petrol. Writes are not answered: only a read-back shows what arrived.
// About 16 seconds of pauses the controller needs to store the items.
void write_image(const transfer_progress_t& progress = {});

// Holds the line while it runs (link/line_use.h) and lets the program take its events between
// items.
struct image_read_options_t {
    // The program folder, holding the factory templates.
    std::filesystem::path template_dir;
    // The controller has never been set up: true to set it up from the factory template. A
    // question to the installer; without it a blank controller is left alone.
    std::function<bool()> set_up_blank_controller;
    // Called right before the template is written, so the window can repaint.
    std::function<void()> before_template_write;
    transfer_progress_t progress;
};

enum class image_read_status_t {
    complete,  // every item came from the controller
    failed,    // some item could not be read (or the line went silent): the image is not valid
    declined,  // a blank controller the installer chose not to set up; nothing else was read
};

struct image_read_result_t {
    image_read_status_t status = image_read_status_t::failed;
    // Items that failed every try (0 when complete).
    int failed_items = 0;
    // Word 0 showed a controller never set up.
    bool blank_controller = false;
    // The factory template was loaded and written to the blank controller.
    bool template_written = false;
    // The factory template could not be loaded; the controller's own image was read instead.
    bool template_failed = false;
};

// How often another controller found on the line during a read starts it again, as itself.
constexpr int controllers_found_in_read = 2;

// Reads the whole image (and the car data and one live record) from the controller. Word 0
// comes first; a controller that reports it was never set up is offered the factory template.
// Each failed item is tried again; when one still fails, or the line goes silent, the read
// stops counting as the controller's image (is_image_valid() turns false) and reports failure.
// No item write but the template's goes out while it runs (see image_read_guard_t): the items
// one was asked for are read again at the end. Another controller that answers an identification
// during the read is taken as the one found (its type and version), and the read starts again.
image_read_result_t read_controller_parameters(const image_read_options_t& options);
