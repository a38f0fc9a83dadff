/*
 * Collects the text labels of a plot, each with its pixel rectangle and colour. draw runs four
 * steps in order. Sorting by left edge comes first, then clamping into the bitmap height, so that
 * separation sees final vertical positions and meets labels from left to right. Separation groups
 * overlapping labels into clusters and pushes each later member right of its cluster's box.
 * Painting uses a clear brush.
 */
#include "plots/string_adder.h"

#include <algorithm>

#include "platform/canvas.h"

bool string_adder_t::priv_rect_t::overlaps(const priv_rect_t& o) const {
    const int span_x = std::max(left + width, o.left + o.width) - std::min(left, o.left);
    const int span_y = std::max(top + height, o.top + o.height) - std::min(top, o.top);
    // Example: (0, 0, 10, 10) and (10, 0, 5, 10) span 15 in x, which is not less than the width
    // sum of 15, so they do not overlap. With the second starting at 9 the span is 14, and they
    // do.
    return span_x < width + o.width && span_y < height + o.height;
}

void string_adder_t::priv_rect_t::merge(const priv_rect_t& o) {
    const int right = std::max(left + width, o.left + o.width);
    const int bottom = std::max(top + height, o.top + o.height);
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    width = right - left;
    height = bottom - top;
}

void string_adder_t::priv_rect_t::push_right(priv_rect_t& other) const {
    // Only the left edge moves; the vertical position is kept.
    if (overlaps(other)) other.left = left + width;
}

void string_adder_t::add(TCanvas& canvas, const QString& text, int x, int y, TColor colour) {
    const QSize extent = canvas.TextExtent(text);
    add(text, priv_rect_t(x, y, extent.width(), extent.height()), colour);
}

void string_adder_t::add(const QString& text, const priv_rect_t& rect, TColor colour) {
    labels_.emplace_back(text, rect, colour);
}

void string_adder_t::sort() {
    // Labels with equal left edges keep the order they were added in (the plot's walk order).
    std::stable_sort(labels_.begin(), labels_.end());
}

void string_adder_t::fit_vertically(int bitmap_height) {
    for (priv_t& l : labels_) {
        if (l.rect.top < 0) l.rect.top = 0;
        // This runs last, so a label taller than the bitmap ends with a negative top.
        if (l.rect.top + l.rect.height > bitmap_height) l.rect.top = bitmap_height - l.rect.height;
    }
}

void string_adder_t::resolve_overlaps() {
    // A label's cluster field is an index into clusters_.
    clusters_.clear();
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        priv_t& label = labels_[i];
        // The loop stops at the first cluster that takes the label.
        for (std::size_t k = 0; k < clusters_.size() && label.cluster < 0; ++k) {
            priv_rect_t& cluster = clusters_[k];
            if (!cluster.overlaps(label.rect)) continue;
            // The box alone is not enough: a label of the cluster must really be in the way.
            const bool covered = std::any_of(
                labels_.begin(), labels_.begin() + static_cast<std::ptrdiff_t>(i),
                [&](const priv_t& m) {
                    return m.cluster == static_cast<int>(k) && m.rect.overlaps(label.rect);
                });
            if (!covered) continue;
            // The label moves first and the box then grows to include it, so later labels are
            // tested against the grown box. A moved label is not checked again against other
            // clusters.
            cluster.push_right(label.rect);
            cluster.merge(label.rect);
            label.cluster = static_cast<int>(k);
        }
        if (label.cluster < 0) {
            label.cluster = static_cast<int>(clusters_.size());
            clusters_.push_back(label.rect);
        }
    }
}

void string_adder_t::paint(TCanvas& canvas) const {
    const TBrushStyle style = canvas.Brush.Style;
    // A clear brush keeps the text from painting its background over the traces. The old style is
    // restored afterwards, but the font colour stays at the last label's colour.
    canvas.Brush.Style = bsClear;
    for (const priv_t& l : labels_) {
        canvas.Font.Color = l.colour;
        canvas.TextOut(l.rect.left, l.rect.top, l.text);
    }
    canvas.Brush.Style = style;
}

void string_adder_t::draw(TCanvas& canvas, int picture_height) {
    sort();
    fit_vertically(picture_height);
    resolve_overlaps();
    paint(canvas);
}

void string_adder_t::draw(TBitmap& bitmap) {
    // The bitmap's own height is the limit for fit_vertically.
    draw(bitmap.Canvas, bitmap.Height());
}
