/*
 * Keeps a plot's axes sorted by name and a shared buffer of screen points: x is laid out by
 * update_x whenever the width or sample count changes, and y is filled per trace just before it is
 * drawn. draw narrows each shown trace to the buffer, strokes it in its colour and collects labels
 * that are spread apart and drawn last, over every trace.
 */
#include "plots/multiscope.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"
#include "platform/format_float.h"
#include "plots/string_adder.h"

multiscope_group_t& multiscope_t::group(std::string_view name) {
    // A binary search keeps groups_ sorted by name; since axes are held through unique_ptr,
    // references to them stay valid when another is inserted.
    auto at = std::lower_bound(groups_.begin(), groups_.end(), name,
                               [](const auto& g, std::string_view n) { return g->name() < n; });
    if (at != groups_.end() && (*at)->name() == name) return **at;
    at = groups_.insert(at, std::make_unique<multiscope_group_t>(*this, std::string(name)));
    return **at;
}

void multiscope_t::set_origin(const spoint2d_t& origin, bool shift) {
    if (shift) {
        // Moving the origin's y from 10 to 30 adds 20 to each axis's offset.
        const long dy = origin.y() - origin_.y();
        for (auto& g : groups_) g->set_offset(g->offset() + static_cast<int>(dy));
    }
    origin_ = origin;
}

void multiscope_t::update_x() {
    // Width 100 and 4 samples give a step of 25 and x at 75, 50, 25 and 0 from the origin.
    const long double step = static_cast<long double>(size_.x()) / samples_;
    points_.resize(static_cast<std::size_t>(samples_));
    // From the right, by repeated subtraction, so the last point lies a step left of the edge.
    long double x = static_cast<long double>(origin_.x() + size_.x()) - step;
    for (int i = samples_ - 1; i >= 0; --i) {
        points_[static_cast<std::size_t>(i)].setX(static_cast<int>(std::trunc(x)));
        x -= step;
    }
}

const std::vector<QPoint>& multiscope_t::points(const long double* first, int count, int offset) {
    // Points past n keep the y of an earlier window.
    const int n = std::min(count, static_cast<int>(points_.size()));
    const long double height = static_cast<long double>(size_.y());
    // The newest position is the window's last.
    const long double* newest = first + count - 1;
    for (int k = 0; k < n; ++k)
        points_[static_cast<std::size_t>(k)].setY(
            static_cast<int>(std::trunc(height * newest[-k] + offset)));
    return points_;
}

void multiscope_t::clear() {
    for (auto& g : groups_)
        for (auto& c : g->channels()) c.second->clear();
}

void multiscope_t::set_colors(const std::vector<TColor>& colours) {
    std::size_t next = 0;
    for (auto& g : groups_) {
        for (auto& c : g->channels()) {
            // Hidden traces are skipped and keep their colour; the loop ends when the list runs
            // out.
            if (next == colours.size()) return;
            if (c.second->visible()) c.second->set_color(colours[next++]);
        }
    }
}

bool multiscope_t::next_visible(std::size_t& position) const {
    while (position < groups_.size() && !groups_[position]->has_visible()) ++position;
    return position < groups_.size();
}

void multiscope_t::draw(TBitmap& bitmap, bool extremes) {
    draw(bitmap.Canvas, bitmap.Height(), extremes);
}

void multiscope_t::draw(TCanvas& canvas, int picture_height, bool extremes) {
    string_adder_t labels;
    // A buffer shorter than the sample count (no update_x since the count changed) narrows
    // the windows too, so every position indexes a point.
    const int room = std::min(samples_, static_cast<int>(points_.size()));
    for (auto& g : groups_) {
        const QString& format = g->format(multiscope_group_t::value_format_index);
        for (auto& c : g->channels()) {
            scope_data_t& trace = *c.second;
            if (!trace.visible() || trace.count() == 0) continue;
            // A buffer never laid out gives room 0, emptying the trace, hence the second check.
            trace.narrow(room);
            if (trace.count() == 0) continue;
            canvas.Pen.Color = trace.color();
            const std::vector<QPoint>& p = trace.points();
            canvas.Polyline(p.data(), trace.count());
            if (extremes) {
                const scope_data_t::extremes_t e = trace.extremes();
                // Extreme positions count from the newest value, as point indices do.
                const QPoint lo = p[static_cast<std::size_t>(e.min_position)];
                const QPoint hi = p[static_cast<std::size_t>(e.max_position)];
                canvas.Brush.Color = clRed;
                canvas.Brush.Style = bsSolid;
                // A red box just below the minimum and a green one just above the maximum; the
                // maximum's label sits a font height higher.
                canvas.FillRect(lo.x() - 2, lo.y() - 1, lo.x() + 2, lo.y() + 3);
                canvas.Brush.Style = bsClear;
                labels.add(canvas, format_float(format, e.min), lo.x(), lo.y(), trace.color());
                canvas.Brush.Color = clGreen;
                canvas.Brush.Style = bsSolid;
                canvas.FillRect(hi.x() - 2, hi.y() - 3, hi.x() + 2, hi.y() + 1);
                canvas.Brush.Style = bsClear;
                labels.add(canvas, trace.name() + ' ' + format_float(format, e.max), hi.x(),
                           hi.y() - canvas.Font.Height, trace.color());
            } else {
                // Point 0 holds the newest value, at the left edge.
                const QPoint newest = p[0];
                labels.add(canvas, trace.name(), newest.x(), newest.y() - canvas.Font.Height,
                           trace.color());
            }
        }
    }
    // Drawn after every trace, so labels lie over them, kept within the picture's height.
    labels.draw(canvas, picture_height);
}
