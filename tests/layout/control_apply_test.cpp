#include <gtest/gtest.h>

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <utility>

#include "layout_fixture.h"
#include "platform/font_height.h"

using layout_test::sized_engine_t;

namespace {

class combo_21_t : public QComboBox {
  public:
    using QComboBox::QComboBox;
    QSize sizeHint() const override { return QSize(80, 21); }
};

// A window-less top parent with the given children, each placed by one breakpoint at 100 x 100.
struct applied_t : sized_engine_t {
    QWidget top;
    void place(QWidget* w, std::initializer_list<int> h, std::initializer_list<int> v) {
        engine.parent(&top).set_use_client_size(true);
        size_stream_pair_t& p = engine.parent(&top).control(w).streams();
        p.horizontal().add(100, h);
        p.vertical().add(100, v);
    }
    void run() {
        engine.finish();
        evaluate_at(100, 100);
        engine.apply();
    }
};

}  // namespace

TEST(ControlApply, PlacesAControlByItsTruncatedValues) {
    applied_t a;
    auto* w = new QWidget(&a.top);
    a.place(w, {5, 40, 0}, {7, 20, 0});
    a.engine.finish();
    a.evaluate_at(110, 150);  // 5.5, 44 / 10.5, 30
    a.engine.apply();
    EXPECT_EQ(w->geometry(), QRect(5, 10, 44, 30));
}

TEST(ControlApply, CentresAComboBoxOfItsOwnHeightInItsBand) {
    applied_t a;
    auto* combo = new combo_21_t(&a.top);
    a.place(combo, {0, 60, 0}, {10, 30, 0});
    a.run();
    EXPECT_EQ(combo->geometry(), QRect(0, 14, 60, 21));  // 10 + 4.5, truncated
}

// The height a list keeps is remembered per font between passes; every change that moves the
// list's own height must still reach it.
TEST(ControlApply, AComboBoxFollowsItsOwnHeightThroughFontsItemsAndFrame) {
    applied_t a;
    auto* combo = new QComboBox(&a.top);
    combo->addItems({"one", "two"});
    a.engine.parent(&a.top).set_use_client_size(true);
    size_stream_pair_t& p = a.engine.parent(&a.top).control(combo).streams();
    p.horizontal().add(1000, {0, 600, 100});  // font cell 10 at 100, 20 at 200
    p.vertical().add(1000, {0, 1000, 100});
    a.engine.finish();
    // A pass at the other size and back, so the font changes each time; the list must end with
    // the height it asks for.
    auto passes_keep_own_height = [&] {
        for (long double size : {200.0L, 100.0L}) {
            a.evaluate_at(size, size);
            a.engine.apply();
            EXPECT_EQ(combo->height(), combo->sizeHint().height()) << double(size);
        }
        return combo->height();
    };
    const int small = passes_keep_own_height();
    EXPECT_EQ(passes_keep_own_height(), small);  // with fonts remembered
    combo->setIconSize(QSize(40, 40));
    QPixmap icon(40, 40);
    icon.fill(Qt::red);
    combo->addItem(QIcon(icon), "three");
    EXPECT_GT(passes_keep_own_height(), small);
    combo->removeItem(2);
    EXPECT_LT(passes_keep_own_height(), 40);
    combo->setFrame(false);
    passes_keep_own_height();
    combo->setEditable(true);
    passes_keep_own_height();
}

TEST(ControlApply, SetsTheFontCellHeightOnlyFromOneWholePixel) {
    applied_t a;
    auto* unchanged = new QLabel("x", &a.top);
    auto* resized = new QLabel("x", &a.top);
    const QFont before = unchanged->font();
    // Font values carry tenths through the horizontal stream (flag 2 takes the smaller axis).
    a.engine.parent(&a.top).set_use_client_size(true);
    size_stream_pair_t& p1 = a.engine.parent(&a.top).control(unchanged).streams();
    p1.horizontal().add(1000, {0, 10, 7});  // 0.7 at 100
    p1.vertical().add(1000, {0, 10, 7});
    size_stream_pair_t& p2 = a.engine.parent(&a.top).control(resized).streams();
    p2.horizontal().add(1000, {0, 10, 139});  // 13.9 at 100
    p2.vertical().add(1000, {0, 10, 200});
    a.run();
    EXPECT_EQ(unchanged->font(), before);
    EXPECT_EQ(resized->font().pixelSize(), font_pixel_size(resized->font(), 13));
}

TEST(ControlApply, SkipsControlsDestroyedSinceRegistration) {
    applied_t a;
    auto* gone = new QWidget(&a.top);
    auto* kept = new QWidget(&a.top);
    a.place(gone, {0, 10, 0}, {0, 10, 0});
    a.place(kept, {20, 10, 0}, {0, 10, 0});
    delete gone;
    a.run();
    EXPECT_EQ(kept->geometry(), QRect(20, 0, 10, 10));
}

TEST(ControlApply, BeforeAnyEvaluationPutsControlsAtTheOriginWithNoSize) {
    applied_t a;
    auto* w = new QWidget(&a.top);
    w->setGeometry(30, 30, 30, 30);
    a.place(w, {5, 40, 0}, {7, 20, 0});
    a.engine.finish();
    a.engine.apply();
    EXPECT_EQ(w->geometry(), QRect(0, 0, 0, 0));
}

// The pass gives a control its font size and nothing else: the face stays its parent's, so a face
// the window takes later (another language) still reaches it; and the size it is given holds even
// where it matched the parent's and the parent changes afterwards (later in the same pass, when
// the parent comes after the control in the engine's order).
TEST(ControlApply, GivesAControlOnlyItsFontSize) {
    applied_t a;
    QFont design(QStringLiteral("Liberation Sans"));
    design.setPixelSize(10);
    a.top.setFont(design);
    int cell_of_parents_size = 1;
    while (font_pixel_size(design, cell_of_parents_size) < 10) ++cell_of_parents_size;
    ASSERT_EQ(font_pixel_size(design, cell_of_parents_size), 10);
    auto* resized = new QLabel("x", &a.top);
    auto* as_parent = new QLabel("y", &a.top);
    // The font cell is the smaller of the two axes' values.
    a.place(resized, {0, 50, 30}, {0, 20, 30});
    a.place(as_parent, {0, 50, cell_of_parents_size}, {20, 20, cell_of_parents_size});
    a.run();
    const int resized_pixels = resized->font().pixelSize();
    ASSERT_NE(resized_pixels, 10);
    ASSERT_EQ(as_parent->font().pixelSize(), 10);

    QFont language(QStringLiteral("Liberation Serif"));
    language.setPixelSize(14);
    a.top.setFont(language);
    for (QLabel* label : {resized, as_parent})
        EXPECT_EQ(label->font().family(), "Liberation Serif") << label->text().toStdString();
    EXPECT_EQ(resized->font().pixelSize(), resized_pixels);
    EXPECT_EQ(as_parent->font().pixelSize(), 10);
}
