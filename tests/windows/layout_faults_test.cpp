// The layout-fault checker finds each kind of fault it is there for, and nothing on a sound
// window: without this, the window tests could pass by finding nothing.
#include "support/layout_faults.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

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
    const std::string all = joined(w.faults());
    for (const char* name : {"Caption", "Button", "Group", "Check"})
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

}  // namespace
