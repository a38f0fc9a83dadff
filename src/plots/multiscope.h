// The live-plot engine. A plot (multiscope_t) holds value axes by name; an axis
// (multiscope_group_t) maps values to heights and holds the traces that share it; a trace
// (scope_data_t) keeps the recent values of one live quantity in a sliding time window.
//
// The newest value of every trace is drawn at the left edge of the plot area, each older one a
// sample position further right. Values are normalised once, when they are added, so drawing
// only scales them by the plot's height. The plot draws onto an off-screen picture its user has
// prepared (background, mesh) and knows nothing of controls.
#pragma once

#include <QPoint>
#include <QString>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/colour.h"
#include "platform/points.h"

class TBitmap;
class TCanvas;
class multiscope_t;
class multiscope_group_t;

// What identifies a trace within its axis: the channel's check box (never dereferenced).
using scope_key_t = const void*;

// One trace.
class scope_data_t {
  public:
    // Room for this many values per array is reserved, so adding never allocates for sample
    // counts up to half of it.
    static constexpr int reserved_values = 20000;

    explicit scope_data_t(multiscope_group_t& group);
    scope_data_t(const scope_data_t&) = delete;
    scope_data_t& operator=(const scope_data_t&) = delete;

    // Drops what has left the time window, then appends the value and its normalised position.
    void add(long double value);
    // Empties the window; the reserved room stays.
    void clear();
    // Shows or hides the trace and empties it; a hidden trace also loses its colour, so the
    // next hand-out of colours starts afresh.
    void set_visible(bool visible);
    bool visible() const { return shown_; }

    TColor color() const { return colour_; }
    void set_color(TColor colour) { colour_ = colour; }
    const QString& name() const { return name_; }
    void set_name(const QString& name) { name_ = name; }

    // Values in the time window.
    int count() const { return count_; }
    // Index of the window's oldest value in the arrays.
    int start() const { return start_; }
    // Every stored value, dead ones before the window included (oldest first).
    const std::vector<long double>& values() const { return values_; }
    const std::vector<long double>& positions() const { return positions_; }
    // The k-th newest value of the window (k = 0 the newest).
    long double newest(int k) const {
        return values_[static_cast<std::size_t>(start_ + count_ - 1 - k)];
    }

    // Smallest and largest value of the window and where they are, counted from the newest
    // (0); of equal extremes the newest one. The window must hold a value.
    struct extremes_t {
        long double min = 0;
        long double max = 0;
        int min_position = 0;
        int max_position = 0;
    };
    extremes_t extremes() const;

    // Screen points of the window in the plot's buffer, point k carrying the k-th newest value.
    const std::vector<QPoint>& points() const;

    multiscope_group_t& group() const { return *group_; }

    // The window bookkeeping before an add.
    void trim();
    // Keeps only the newest n values in the window (a sample count lowered since the last add).
    void narrow(int n);

  private:
    multiscope_group_t* group_;
    std::vector<long double> positions_;
    std::vector<long double> values_;
    bool shown_ = false;
    int start_ = 0;
    int count_ = 0;
    TColor colour_;
    QString name_;
};

// One value axis and its traces.
class multiscope_group_t {
  public:
    // The format slots: scale labels (legends, axis ticks) and the minimum/maximum labels.
    static constexpr int scale_format_index = 0;
    static constexpr int value_format_index = 1;
    static constexpr int format_count = 3;

    multiscope_group_t(multiscope_t& owner, std::string name);
    multiscope_group_t(const multiscope_group_t&) = delete;
    multiscope_group_t& operator=(const multiscope_group_t&) = delete;

    // The trace of that key, created hidden and empty on first use. Traces keep the order in
    // which they were created, which is the order colours are handed out in.
    scope_data_t& channel(scope_key_t key);
    // The traces in creation order.
    const std::vector<std::pair<scope_key_t, std::unique_ptr<scope_data_t>>>& channels() const {
        return channels_;
    }

    // (value drawn at the bottom, value drawn at the top).
    void set_range(const rpoint2d_t& range);
    const rpoint2d_t& range() const { return range_; }
    // 0 for the top of the range, 1 for the bottom; values beyond either end are held there,
    // and so is a value that is not a number. An empty range puts everything at the top.
    long double normalize(long double value) const;

    int offset() const { return offset_; }
    void set_offset(int offset) { offset_ = offset; }
    multiscope_t& owner() const { return *owner_; }
    const std::string& name() const { return name_; }

    const QString& title() const { return title_; }
    void set_title(const QString& title) { title_ = title; }
    const QString& format(int index) const { return formats_[static_cast<std::size_t>(index)]; }
    void set_format(int index, const QString& format) {
        formats_[static_cast<std::size_t>(index)] = format;
    }

    bool has_visible() const;
    // The colour of the first shown trace; 0 when none is shown.
    TColor first_visible_color() const;

    // Screen y of a window's positions, with this axis's offset; see multiscope_t::points.
    const std::vector<QPoint>& points(const long double* first, int count) const;

    // A scale tick for a value at pixel column x: the point on the axis, that point moved by d1
    // (the tick's end) and by d2 (where the label's top-left corner goes).
    std::array<QPoint, 3> tick_points(long double value, int x, const spoint2d_t& d1,
                                      const spoint2d_t& d2) const;

  private:
    multiscope_t* owner_;
    std::string name_;
    std::vector<std::pair<scope_key_t, std::unique_ptr<scope_data_t>>> channels_;
    rpoint2d_t range_{0, 0};
    long double span_ = 0;
    int offset_ = 0;
    QString title_;
    std::array<QString, format_count> formats_;
};

// One plot area.
class multiscope_t {
  public:
    multiscope_t() = default;
    multiscope_t(const multiscope_t&) = delete;
    multiscope_t& operator=(const multiscope_t&) = delete;

    // The axis of that name, created empty on first use. Axes are kept in byte order of their
    // names.
    multiscope_group_t& group(std::string_view name);
    std::size_t group_count() const { return groups_.size(); }
    multiscope_group_t& group_at(std::size_t position) const { return *groups_[position]; }

    const spoint2d_t& size() const { return size_; }
    void set_size(const spoint2d_t& size) { size_ = size; }
    const spoint2d_t& origin() const { return origin_; }
    // With shift, every existing axis moves down by the change of the origin's y.
    void set_origin(const spoint2d_t& origin, bool shift);

    // Sample positions across the width, the longest time window of every trace. Never below
    // 1: a plot without width still keeps its newest value.
    int samples() const { return samples_; }
    void set_samples(int samples) { samples_ = samples < 1 ? 1 : samples; }

    // Sizes the point buffer to the sample count and spreads its x over the width: point 0 at
    // the left edge, the last one a step left of the right edge.
    void update_x();
    // Sets the y of the buffer's first points from a window's positions (oldest first) and a
    // vertical offset: point k gets the k-th newest. A window longer than the buffer gives
    // its newest values only.
    const std::vector<QPoint>& points(const long double* first, int count, int offset);
    const std::vector<QPoint>& buffer() const { return points_; }

    // Empties every trace; shown states and colours stay.
    void clear();
    // Hands the colours out in order to the shown traces, axis by axis and trace by trace, until
    // the list is used up.
    void set_colors(const std::vector<TColor>& colours);
    // Moves position forward to the first axis, from the one it points at, with a shown trace;
    // false (position at the end) when there is none.
    bool next_visible(std::size_t& position) const;

    // Draws every shown trace: with extremes, its minimum and maximum marked and labelled; else
    // its name at its newest point. Labels are placed apart and drawn over all traces, within
    // the picture's height.
    void draw(TCanvas& canvas, int picture_height, bool extremes);
    void draw(TBitmap& bitmap, bool extremes);

  private:
    std::vector<std::unique_ptr<multiscope_group_t>> groups_;
    std::vector<QPoint> points_;
    int samples_ = 1;
    spoint2d_t origin_{0, 0};
    spoint2d_t size_{0, 0};
};
