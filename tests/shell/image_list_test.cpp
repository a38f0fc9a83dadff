/*
 * Checks image_list_t. Added pictures get indexes in order and are scaled to the list's size. An
 * index outside the list gives a null pixmap. Clearing the list and setting a new size makes later
 * pictures come out at that size.
 */
#include "shell/image_list.h"

#include <gtest/gtest.h>

#include <QPixmap>

namespace {

QPixmap filled(int w, int h, Qt::GlobalColor colour) {
    QPixmap p(w, h);
    p.fill(colour);
    return p;
}

TEST(ImageList, KeepsPicturesByIndexAtTheListSize) {
    image_list_t list(46, 46);
    EXPECT_EQ(list.add(filled(46, 46, Qt::red)), 0);
    // 92x23 is scaled to 46x46, so the pixel at (40,40) is still blue.
    EXPECT_EQ(list.add(filled(92, 23, Qt::blue)), 1);  // stretched to fit
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.pixmap(1).size(), QSize(46, 46));
    EXPECT_EQ(list.pixmap(1).toImage().pixelColor(40, 40), QColor(Qt::blue));
    EXPECT_EQ(list.icon(0).availableSizes().value(0), QSize(46, 46));
}

TEST(ImageList, IndexItDoesNotHoldGivesNoPicture) {
    image_list_t list(8, 8);
    list.add(filled(8, 8, Qt::red));
    // Both an index below zero and one past the only entry are checked.
    EXPECT_TRUE(list.pixmap(-1).isNull());
    EXPECT_TRUE(list.pixmap(1).isNull());
}

TEST(ImageList, RebuildsAtANewSize) {
    image_list_t list(46, 46);
    list.add(filled(46, 46, Qt::red));
    list.clear();
    list.set_size(30, 30);
    list.add(filled(46, 46, Qt::red));
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.pixmap(0).size(), QSize(30, 30));
}

}  // namespace
