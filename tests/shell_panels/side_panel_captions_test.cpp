// The side panels' captions on the smallest windows the program is made for: from the whole window
// on an 800 x 600 screen, its frame included, up to a client area of 800 x 600, at every height in
// between, every caption shows whole by its ink, in every offered language (Thai stacks marks above
// and below its letters), at 9 px or more but where no size from 9 px shows it whole.
#include "layout/frame_layout.h"
#include "panels_fixture.h"
#include "support/layout_faults.h"

namespace {

// A whole window of 800 x 600 has a client area lower than the design by the window's frame and
// its menu bar: up to this much, under a caption bar of the usual heights.
constexpr int frame_and_menu = 40;

TEST_F(PanelsTest, ShowTheirCaptionsWholeByInkAtEverySizeFromTheWholeSmallestWindowUp) {
    identify(0x83);
    make_panels_form();
    for (QAction* lang : offered_languages()) {
        language(lang);
        for (std::uint8_t type : {0x83, 0x44}) {  // both families' left panels
            identify(type);
            reload();
            left().GroupBoxLeftPanelOBD->show();
            for (int height = frame_design::min_height - frame_and_menu;
                 height <= frame_design::min_height; ++height) {
                // The frame's sides take a few pixels of the width.
                const int width = frame_design::min_width - (frame_design::min_height - height) / 8;
                show_at(width, height);
                const QString where =
                    QString("%1 %2 %3x%4").arg(lang->objectName()).arg(type).arg(width).arg(height);
                for (QFrame* panel : {form->LeftPanel, form->RightPanel})
                    test_support::report_layout_faults(
                        test_support::window_layout_faults(panel, where), 10);
            }
        }
    }
}

}  // namespace
