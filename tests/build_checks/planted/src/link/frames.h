/*
 * Declares frame_size, which link/frames.cpp defines to return 8.
 */
#pragma once

int frame_size();
