#pragma once

#include <gtest/gtest.h>

#include "plots/plot2d.h"

// A plot mapping the world rectangle [world_min, world_max] onto a screen area.
inline plot2d_t plot_over(rpoint2d_t origin, rpoint2d_t size, rpoint2d_t world_min,
                          rpoint2d_t world_max) {
    plot2d_t plot;
    plot.set_screen_origin(origin);
    plot.set_screen_size(size);
    plot.set_world_min(world_min);
    plot.set_world_max(world_max);
    EXPECT_TRUE(plot.update_scale());
    return plot;
}
