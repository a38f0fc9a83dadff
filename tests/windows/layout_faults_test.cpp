// The layout-fault checker finds each kind of fault it is there for, and nothing on a sound
// window: without this, the window tests could pass by finding nothing.
#include "support/layout_faults.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "platform/ab_col_bit_btn.h"
#include "platform/ab_slider.h"
#include "platform/font_height.h"

namespace {

std::string joined(const std::vector<std::string>& faults) {
    std::string out;
    for (const std::string& f : faults) out += f + "\n";
    return out;
}

struct sample_window_t {
    QWidget top;
    QGroupBox* group = new QGroupBox("Group", &top);
    QLabel* caption = new QLabel("Caption", group);
    QPushButton* button = new QPushButton("OK", group);

    sample_window_t() {
        top.setObjectName("Top");
        group->setObjectName("Group");
        caption->setObjectName("Caption");
        button->setObjectName("Button");
        top.resize(300, 200);
        group->setGeometry(10, 10, 280, 180);
        caption->setGeometry(10, 30, 120, 20);
        button->setGeometry(150, 30, 80, 24);
        top.show();
    }
    std::vector<std::string> faults() { return test_support::window_layout_faults(&top, "here"); }
};

TEST(LayoutFaults, FindNothingOnASoundWindow) {
    sample_window_t w;
    EXPECT_TRUE(w.faults().empty()) << joined(w.faults());
}

TEST(LayoutFaults, FindAControlThatLeavesItsParent) {
    sample_window_t w;
    w.button->move(250, 30);
    ASSERT_EQ(w.faults().size(), 1u) << joined(w.faults());
    EXPECT_NE(w.faults()[0].find("here Button: (250,30 80x24) leaves Group"), std::string::npos)
        << w.faults()[0];
}

TEST(LayoutFaults, FindControlsOnTopOfEachOther) {
    sample_window_t w;
    w.button->move(100, 30);
    ASSERT_EQ(w.faults().size(), 1u) << joined(w.faults());
    EXPECT_NE(w.faults()[0].find("Caption: overlaps Button"), std::string::npos) << w.faults()[0];
}

TEST(LayoutFaults, FindTextsThatDoNotFit) {
    sample_window_t w;
    w.caption->setText("A caption far too long for its hundred and twenty pixels");
    w.button->setText("A button text too long");
    w.group->setTitle("A group title much longer than its group box is wide, which is long");
    auto* check = new QCheckBox("A check box caption that does not fit", w.group);
    check->setObjectName("Check");
    check->setGeometry(10, 100, 120, 20);
    check->show();
    // A coloured button draws its caption inside its edge: a caption as high as the button is
    // cut there.
    auto* coloured = new TAbColBitBtn(w.group);
    coloured->setObjectName("Coloured");
    coloured->setTextOn("Auto");
    coloured->setGeometry(10, 130, 120, QFontMetrics(coloured->font()).ascent());
    coloured->show();
    const std::string all = joined(w.faults());
    for (const char* name : {"Caption", "Button", "Group", "Check", "Coloured"})
        EXPECT_NE(all.find(std::string("here ") + name + ": \""), std::string::npos) << name;
}

TEST(LayoutFaults, LetAnAllowedOverlapShortenTheLowerText) {
    sample_window_t w;
    w.caption->setText("Caption under a button");
    w.button->move(100, 30);
    const auto dots_over_caption = [](const test_support::layout_item_t& lower,
                                      const test_support::layout_item_t&) {
        return lower.name == "Caption" ? test_support::overlap_t::covers_text_end
                                       : test_support::overlap_t::allowed;
    };
    const auto faults = test_support::window_layout_faults(&w.top, "here", dots_over_caption);
    ASSERT_EQ(faults.size(), 1u) << joined(faults);
    EXPECT_NE(faults[0].find("Caption: \"Caption under a button\" needs"), std::string::npos)
        << faults[0];
}

// A line edit too narrow for its text and the cursor after it scrolls the text, and the text's
// first letter leaves its place: the checker finds a fault exactly where the edit draws so.
TEST(LayoutFaults, FindAnEditThatScrollsItsText) {
    sample_window_t w;
    auto* edit = new QLineEdit("65500", w.group);
    edit->setObjectName("Edit");
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, Qt::red);
    edit->setPalette(palette);
    edit->show();
    const auto first_ink_at = [edit](int width) {
        edit->setGeometry(10, 100, width, 23);
        edit->setCursorPosition(int(edit->text().size()));
        const QImage image = edit->grab().toImage();
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (const QColor c = image.pixelColor(x, y); c.red() > 160 && c.green() < 96)
                    return x;
        return -1;
    };
    const int in_place = first_ink_at(200);
    ASSERT_GE(in_place, 0);
    int scrolled = 0;
    for (int width = 30; width <= 60; ++width) {
        const bool moved = first_ink_at(width) != in_place;
        scrolled += moved;
        const std::string all = joined(w.faults());
        EXPECT_EQ(all.find("here Edit: \"") != std::string::npos, moved) << width << " px\n" << all;
    }
    EXPECT_GT(scrolled, 0);
    EXPECT_LT(scrolled, 31);
}

// A slider's scale labels are drawn on its face: a label cut by the face's edge, or running into
// the next, is found.
TEST(LayoutFaults, FindScaleLabelsCutByTheirSliderOrRunTogether) {
    const struct {
        QSize size;
        const char* fault;  // in the first label's line; null: none
    } cases[] = {
        {{257, 0}, nullptr},  // 0: the slider's own height
        {{257, 10}, "leaves Slider"},
        {{60, 0}, "overlaps Slider label -0.6"},
    };
    for (const auto& c : cases) {
        sample_window_t w;
        auto* slider = new TAbHSlider(w.group);
        slider->setObjectName("Slider");
        slider->setValueFrom(-1);
        slider->setScaleFormat("0.0");
        slider->setValueTo(3);
        slider->setScaleFontHeight(12);
        slider->setGeometry(10, 60, c.size.width(),
                            c.size.height() ? c.size.height() : slider->sizeHint().height());
        slider->show();
        const auto faults = w.faults();
        const auto first = std::find_if(faults.begin(), faults.end(), [](const std::string& f) {
            return f.rfind("here Slider label -1.0: ", 0) == 0;
        });
        if (!c.fault)
            EXPECT_TRUE(faults.empty()) << joined(faults);
        else
            EXPECT_TRUE(first != faults.end() && first->find(c.fault) != std::string::npos)
                << c.size.width() << "x" << c.size.height() << "\n"
                << joined(faults);
    }
}

// Text sizes are judged from the whole window on an 800 x 600 screen up, its frame included: the
// inside of that window is smaller than 800 x 600, and judged by it no text would be.
TEST(LayoutFaults, JudgeTextSizesFromAWhole800x600WindowUp) {
    QWidget window;
    window.resize(400, 300);
    window.show();
    const QSize frame = window.frameGeometry().size() - window.size();
    ASSERT_GT(frame.width(), 0) << "the platform frames no window";
    const struct {
        QSize whole;
        int pixels;
    } cases[] = {
        {{frame_design::min_width, frame_design::min_height}, test_support::min_text_pixels},
        {{frame_design::min_width - 1, frame_design::min_height}, 0},
        {{frame_design::min_width, frame_design::min_height - 1}, 0},
        {{1280, 1024}, test_support::min_text_pixels},
    };
    for (const auto& c : cases) {
        window.resize(c.whole - frame);
        EXPECT_EQ(test_support::min_text_pixels_for(window), c.pixels)
            << c.whole.width() << "x" << c.whole.height();
    }
}

// Every kind of control that shows a text is held to the smallest readable size.
TEST(LayoutFaults, FindTextsUnderTheSmallestSize) {
    for (const int pixels : {8, test_support::min_text_pixels}) {
        sample_window_t w;
        auto* list = new QComboBox(w.group);
        list->setObjectName("List");
        list->addItem("LPG");
        list->setGeometry(10, 60, 120, 24);
        list->show();
        QFont font("Liberation Sans");
        font.setPixelSize(pixels);
        for (QWidget* c : std::initializer_list<QWidget*>{w.caption, w.button, list})
            c->setFont(font);
        const std::string all = joined(w.faults());
        for (const char* name : {"Caption", "Button", "List"}) {
            const std::string fault = std::string("here ") + name + ": \"";
            const bool found = all.find(fault) != std::string::npos &&
                               all.find(" at 8 px, under 9") != std::string::npos;
            EXPECT_EQ(found, pixels < test_support::min_text_pixels) << name << "\n" << all;
        }
    }
}

// A label draws a text that wraps onto lines taller than the label clipped to its inside, and a
// framed label's text begins an indent in: a letter lost either way is found.
TEST(LayoutFaults, FindWrappedLinesClippedByTheirLabelAndTextsUnderAFramesIndent) {
    // Two lines whose last hangs below its baseline.
    const QString long_text = QString::fromUtf8(
        "Pętla zamknięta na co najmniej jednej sondzie lambda, z usterką w układzie sprzężenia "
        "zwrotnego");
    const QString short_text = "Closed";
    QFont font("Carlito");
    font.setBold(true);
    font.setPixelSize(9);
    const QFontMetrics fm(font);
    const int two_lines = 2 * fm.lineSpacing() + 2;  // and the frame's two pixels
    const int one_line = fm.horizontalAdvance(short_text) + 2;
    const struct {
        QString text;
        bool wrap;
        QSize size;
        bool cut;
    } cases[] = {
        {long_text, true, {fm.horizontalAdvance(long_text) * 3 / 5, two_lines + 2}, false},
        // Room for a line's pitch and the last line's ink, but Qt sets the lines lower.
        {long_text,
         true,
         {fm.horizontalAdvance(long_text) * 3 / 5,
          fm.lineSpacing() + centred_ink_height(font, long_text)},
         true},
        // As wide as the frame's inside, the indent cuts its end.
        {short_text, false, {one_line, fm.height() + 6}, true},
        {short_text, false, {one_line + fm.horizontalAdvance('x'), fm.height() + 6}, false},
    };
    for (const auto& c : cases) {
        sample_window_t w;
        w.caption->setFont(font);
        w.caption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        w.caption->setWordWrap(c.wrap);
        w.caption->setText(c.text);
        w.caption->setGeometry(10, 60, c.size.width(), c.size.height());
        const std::string all = joined(w.faults());
        EXPECT_EQ(all.find("here Caption: \"") != std::string::npos, c.cut)
            << c.text.toStdString() << " in " << c.size.width() << "x" << c.size.height() << "\n"
            << all;
    }
}

// The rows of a grab that hold the red ink of a text on white, at a quarter of full ink or more.
int red_ink_rows(const QImage& image) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).green() <= 191) {
                ++rows;
                break;
            }
    return rows;
}

// A label places its line by the font's line, not by the ink, and clips a line taller than the
// label to it: a glyph is found cut exactly where the label loses a row of its ink, marks stacked
// above and below the letters included, whichever way the label aligns it; a line taller than its
// ink (room a face keeps for marks the text does not use) cuts nothing.
TEST(LayoutFaults, FindGlyphsCutExactlyWhereTheLabelLosesInk) {
    const QString stacked = QString::fromUtf8("อุณหภูมิหม้อต้ม");
    const QString flat = QString::fromUtf8("ตาล");
    int cut_stacked_whole_flat = 0;
    for (const int pixels : {9, 12}) {
        QFont thai("Loma");
        thai.setPixelSize(pixels);
        const int line = font_cell_height(thai);
        for (const Qt::Alignment align :
             {Qt::Alignment(Qt::AlignCenter), Qt::AlignLeft | Qt::AlignBottom}) {
            for (int height = line - 6; height <= line; ++height) {
                bool flat_cut = false;
                for (const QString& text : {flat, stacked}) {
                    sample_window_t w;
                    w.caption->setFont(thai);
                    w.caption->setAlignment(align);
                    w.caption->setText(text);
                    w.caption->setAutoFillBackground(true);
                    QPalette palette = w.caption->palette();
                    palette.setColor(QPalette::Window, Qt::white);
                    palette.setColor(QPalette::WindowText, Qt::red);
                    w.caption->setPalette(palette);
                    w.caption->setGeometry(10, 30, 120, 3 * line);
                    const int whole = red_ink_rows(w.caption->grab().toImage());
                    w.caption->setGeometry(10, 30, 120, height);
                    const bool cut = red_ink_rows(w.caption->grab().toImage()) < whole;
                    const std::string all = joined(w.faults());
                    EXPECT_EQ(all.find("here Caption: \"") != std::string::npos, cut)
                        << text.toStdString() << " at " << pixels << " px in " << height << " px\n"
                        << all;
                    if (text == flat) flat_cut = cut;
                    if (text == stacked && cut && !flat_cut) ++cut_stacked_whole_flat;
                }
            }
        }
    }
    // The heights tried tell the ink from the line.
    EXPECT_GT(cut_stacked_whole_flat, 0);
}

// A text a pixel under the smallest size is the fit's last resort where it shows whole at the
// smallest size neither on one line nor on two; where it would either way, it is too small.
TEST(LayoutFaults, AllowAPixelUnderTheSmallestSizeOnlyWhereNoWayShowsTheTextWhole) {
    const QString text = QString::fromUtf8(
        "Pętla zamknięta na co najmniej jednej sondzie lambda, z usterką w układzie sprzężenia "
        "zwrotnego");
    QFont font("Carlito");
    font.setBold(true);
    font.setPixelSize(min_font_pixels);
    const QFontMetrics fm(font);  // at the smallest size
    const int one_line = fm.horizontalAdvance(text) + 4 * fm.horizontalAdvance('x');
    font.setPixelSize(last_resort_font_pixels);
    const QFontMetrics under(font);
    const struct {
        QSize size;
        bool wrap;
        bool too_small;
    } cases[] = {
        {{one_line, fm.height() + 4}, false, true},              // one line at 9 too
        {{one_line * 3 / 5, 3 * fm.lineSpacing()}, true, true},  // two lines at 9 too
        {{one_line * 3 / 5, under.lineSpacing() + under.height() + 2}, true, false},
        {{one_line / 2, fm.height() + 4}, false, false},  // neither way at 9 nor at 8
    };
    for (const auto& c : cases) {
        sample_window_t w;
        w.group->resize(one_line + 40, 180);
        w.caption->setFont(font);
        w.caption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        w.caption->setWordWrap(c.wrap);
        w.caption->setText(text);
        w.caption->setGeometry(10, 60, c.size.width(), c.size.height());
        const std::string all = joined(w.faults());
        EXPECT_EQ(all.find(" at 8 px, under 9") != std::string::npos, c.too_small)
            << c.size.width() << "x" << c.size.height() << "\n"
            << all;
    }
}

}  // namespace
