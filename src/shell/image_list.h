#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <vector>

// A list of equally sized pictures addressed by index.
class image_list_t {
  public:
    image_list_t(int width, int height) : size_(width, height) {}

    QSize size() const { return size_; }
    int width() const { return size_.width(); }
    int height() const { return size_.height(); }
    // Pictures added afterwards take the new size; the ones held stay as they are.
    void set_size(int width, int height) { size_ = QSize(width, height); }

    int count() const { return static_cast<int>(images_.size()); }
    // Adds a picture, stretched to the list's size when it differs; returns its index.
    int add(const QPixmap& picture);
    void clear() { images_.clear(); }

    // The picture at index; a null pixmap for an index the list does not hold.
    QPixmap pixmap(int index) const;
    QIcon icon(int index) const { return QIcon(pixmap(index)); }

  private:
    QSize size_;
    std::vector<QPixmap> images_;
};
