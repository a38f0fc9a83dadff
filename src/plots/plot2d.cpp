/*
 * Maps world coordinates to pixels with one scale and offset per axis, the y scale negated so that
 * world y grows upward on the screen. update_scale derives the four numbers from the screen size,
 * the screen origin and the world rectangle. to_screen and from_screen apply them and their
 * inverse. update_screen_points caches the pixel point of every world point, so it has to run
 * again after update_scale or after points change. point hands out one shared current_, which the
 * next call overwrites.
 */
#include "plots/plot2d.h"

#include <cmath>

#include "platform/truncate.h"

bool plot2d_t::update_scale() {
    // Example: screen 200 by 100 at origin (10, 20), world x 0..4 and y -1..1 give xs 50, ys -50,
    // xo 10 and yo 20 + 50 = 70. World y 1 then lands on pixel 20 (top) and y -1 on pixel 120
    // (bottom).
    const long double xs = screen_size_.x() / (world_max_.x() - world_min_.x());
    const long double ys = -screen_size_.y() / (world_max_.y() - world_min_.y());
    const long double xo = screen_origin_.x() - world_min_.x() * xs;
    const long double yo = screen_origin_.y() - world_max_.y() * ys;
    // A zero scale could not be turned back by from_screen; an infinite one maps nothing.
    for (long double v : {xs, ys, xo, yo})
        if (!std::isfinite(v)) return false;
    if (xs == 0 || ys == 0) return false;
    x_scale_ = xs;
    y_scale_ = ys;
    x_offset_ = xo;
    y_offset_ = yo;
    return true;
}

std::size_t plot2d_t::resize(std::size_t n) {
    // Both vectors keep the same length, since update_screen_points writes screen_ at every index
    // of world_.
    world_.resize(n);
    screen_.resize(n);
    return n;
}

const rpoint2d_t& plot2d_t::set_point(std::size_t i, const rpoint2d_t& p) {
    // The result is point(i), so it is the shared current_ and not a copy.
    world_[i] = {p.x(), p.y()};
    return point(i);
}

const rpoint2d_t& plot2d_t::point(std::size_t i) {
    current_.x() = world_[i].x;
    current_.y() = world_[i].y;
    return current_;
}

QPoint plot2d_t::to_screen(long double x, long double y) const {
    return {trunc_to_pixel(x * x_scale_ + x_offset_), trunc_to_pixel(y * y_scale_ + y_offset_)};
}

rpoint2d_t& plot2d_t::from_screen(rpoint2d_t& out, long double x, long double y) const {
    // The division cannot be by zero, because update_scale never stores a zero scale. The
    // truncation done by to_screen is not undone.
    out.x() = (x - x_offset_) / x_scale_;
    out.y() = (y - y_offset_) / y_scale_;
    return out;
}

void plot2d_t::update_screen_points() {
    for (std::size_t i = 0; i < world_.size(); ++i)
        screen_[i] = to_screen(world_[i].x, world_[i].y);
}

std::array<QPoint, 4> plot2d_t::axis_lines(const rpoint2d_t& a, const rpoint2d_t& p,
                                           const rpoint2d_t& b) const {
    return {to_screen(p.x(), a.y()), to_screen(p.x(), b.y()), to_screen(a.x(), p.y()),
            to_screen(b.x(), p.y())};
}

std::array<QPoint, 3> plot2d_t::tick_points(const rpoint2d_t& p, QPoint offset1,
                                            QPoint offset2) const {
    const QPoint s = to_screen(p);
    return {s, s + offset1, s + offset2};
}
