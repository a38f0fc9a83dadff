/*
 * Keeps pictures by index and scales each one added to the current size.
 */
#include "shell/image_list.h"

int image_list_t::add(const QPixmap& picture) {
    // A null picture is stored unscaled, so the index still advances.
    if (picture.size() == size_ || picture.isNull())
        images_.push_back(picture);
    else
        images_.push_back(picture.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return count() - 1;
}

QPixmap image_list_t::pixmap(int index) const {
    if (index < 0 || index >= count()) return {};
    return images_[static_cast<std::size_t>(index)];
}
