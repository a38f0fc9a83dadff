// The text labels of one drawing pass of a plot (trace names, minimum and maximum values): kept
// inside the bitmap's height, moved right where they would cover each other, and drawn over the
// finished traces. Labels are never dropped.
#pragma once

#include <QString>
#include <vector>

#include "platform/colour.h"

class TBitmap;
class TCanvas;

class string_adder_t {
  public:
    // A rectangle in bitmap pixels; its right edge is left + width, its bottom top + height.
    struct priv_rect_t {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;

        priv_rect_t() = default;
        priv_rect_t(int l, int t, int w, int h) : left(l), top(t), width(w), height(h) {}

        // Strictly: rectangles that only share an edge do not overlap.
        bool overlaps(const priv_rect_t& other) const;
        // Becomes the bounding box of both.
        void merge(const priv_rect_t& other);
        // When the two overlap, other moves to start at this one's right edge.
        void push_right(priv_rect_t& other) const;

        friend bool operator==(const priv_rect_t& a, const priv_rect_t& b) {
            return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
        }
    };

    struct priv_t {
        QString text;
        int cluster = -1;  // set by the separation
        TColor colour;
        priv_rect_t rect;  // left and top are where the text is drawn

        priv_t(QString t, const priv_rect_t& r, TColor c)
            : text(std::move(t)), colour(c), rect(r) {}
        bool operator<(const priv_t& other) const { return rect.left < other.rect.left; }
    };

    // A label at (x, y), measured with the canvas's font as it is now; add every label with the
    // font that will be in force when they are drawn.
    void add(TCanvas& canvas, const QString& text, int x, int y, TColor colour);
    // A label of a known extent.
    void add(const QString& text, const priv_rect_t& rect, TColor colour);

    // Sorts, fits, separates and paints every label.
    void draw(TCanvas& canvas, int picture_height);
    void draw(TBitmap& bitmap);

    // The steps of draw.
    void sort();
    void fit_vertically(int bitmap_height);
    void resolve_overlaps();
    void paint(TCanvas& canvas) const;

    const std::vector<priv_t>& labels() const { return labels_; }
    const std::vector<priv_rect_t>& clusters() const { return clusters_; }

  private:
    std::vector<priv_t> labels_;
    std::vector<priv_rect_t> clusters_;
};
