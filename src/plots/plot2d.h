// The coordinate engine behind every 2D chart: a series of world points, a rectangle on the
// screen and one in world units, and the linear mapping between them with the y axis pointing
// up. It draws nothing; its users paint with the pixel points it returns.
#pragma once

#include <QPoint>
#include <array>
#include <cstddef>
#include <vector>

#include "platform/points.h"

class plot2d_t {
  public:
    struct ipt_t {
        long double x = 0;
        long double y = 0;
    };

    void set_screen_size(const rpoint2d_t& size) { screen_size_ = size; }
    void set_screen_origin(const rpoint2d_t& origin) { screen_origin_ = origin; }
    const rpoint2d_t& screen_size() const { return screen_size_; }
    const rpoint2d_t& screen_origin() const { return screen_origin_; }
    const rpoint2d_t& world_min() const { return world_min_; }
    const rpoint2d_t& world_max() const { return world_max_; }
    void set_world_min(const rpoint2d_t& p) { world_min_ = p; }
    void set_world_max(const rpoint2d_t& p) { world_max_ = p; }

    // Derives the mapping from the four rectangles; no setter does it. A world rectangle
    // without width or height (or anything not finite) has no mapping: the previous one stays
    // in force and the result is false. A fresh plot maps world units to pixels one to one.
    bool update_scale();

    std::size_t resize(std::size_t n);
    std::size_t size() const { return world_.size(); }
    long double set_x(std::size_t i, long double x) { return world_[i].x = x; }
    long double set_y(std::size_t i, long double y) { return world_[i].y = y; }
    const rpoint2d_t& set_point(std::size_t i, const rpoint2d_t& p);
    // World point i, copied into the plot's current point.
    const rpoint2d_t& point(std::size_t i);

    // Pixel point of a world point, each coordinate truncated toward zero.
    QPoint to_screen(long double x, long double y) const;
    QPoint to_screen(const rpoint2d_t& p) const { return to_screen(p.x(), p.y()); }
    // World point of a pixel point, into out; returns out.
    rpoint2d_t& from_screen(rpoint2d_t& out, long double x, long double y) const;

    void update_screen_points();
    std::vector<QPoint> screen_points() const { return screen_; }
    QPoint& screen_point(std::size_t i) { return screen_[i]; }

    // The vertical line through p from a's y to b's y and the horizontal one from a's x to b's
    // x, as pixel end points: {top or bottom end, other end, left or right end, other end}.
    std::array<QPoint, 4> axis_lines(const rpoint2d_t& a, const rpoint2d_t& p,
                                     const rpoint2d_t& b) const;
    // An axis tick at p: {pixel point s, s + offset1 (tick end), s + offset2 (label)}.
    std::array<QPoint, 3> tick_points(const rpoint2d_t& p, QPoint offset1, QPoint offset2) const;

    long double x_scale() const { return x_scale_; }
    long double x_offset() const { return x_offset_; }
    long double y_scale() const { return y_scale_; }
    long double y_offset() const { return y_offset_; }

  private:
    rpoint2d_t current_;
    rpoint2d_t screen_size_;
    rpoint2d_t screen_origin_;
    rpoint2d_t world_min_;
    rpoint2d_t world_max_;
    long double x_scale_ = 1, x_offset_ = 0, y_scale_ = 1, y_offset_ = 0;
    std::vector<ipt_t> world_;
    std::vector<QPoint> screen_;
};
