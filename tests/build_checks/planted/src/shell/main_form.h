/*
 * Declares form_width, which main_form.cpp defines as frame_size times 100.
 */
#pragma once

int form_width();
