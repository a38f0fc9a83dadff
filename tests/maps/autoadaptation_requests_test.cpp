// What the Parameters tab asks of the Autoadaptation tab: a new injector type moves the nozzle
// bar's reference window, a new cylinder switch time is the one a run puts back at its end.
#include "maps/autoadaptation_tab.h"
#include "platform/ab_bar.h"
#include "platform/message_box.h"
#include "settings_tabs/parameters_fixture.h"

namespace {

class AutoadaptationAskedByParameters : public ParametersTest {
  protected:
    void make_both(QStringList arguments) {
        add_module(module_id::Autoadaptation, make_autoadaptation_tab);
        make_window(std::move(arguments));
        reload();
    }
    autoadaptation_tab_t& autoadapt() {
        return dynamic_cast<autoadaptation_tab_t&>(form->Module(module_id::Autoadaptation));
    }
};

TEST_F(AutoadaptationAskedByParameters, AnInjectorTypeSetsTheNozzleBarsWindow) {
    identify(0x83);
    make_both({"lantera", "duro"});
    autoadaptation_tab_t& a = autoadapt();
    choose(tab().ComboBoxInjectorTypeDuro, 1);  // the installer's own: no reference times
    EXPECT_TRUE(a.GroupBoxAutoadaptationNozzle->isHidden());
    choose(tab().ComboBoxInjectorTypeDuro, 2);
    ASSERT_FALSE(a.GroupBoxAutoadaptationNozzle->isHidden());
    const double lower = nozzle_window_base(0) + nozzle_window_offset(0);
    const double upper = nozzle_window_base(1) + nozzle_window_offset(1);
    ASSERT_LT(lower, upper);
    // The references sit at a quarter and three quarters of the bar.
    const double half = (upper - lower) / 2;
    EXPECT_DOUBLE_EQ(a.AbHBarAutoadaptationNozzle->ValueFrom(), lower - half);
    EXPECT_DOUBLE_EQ(a.AbHBarAutoadaptationNozzle->ValueTo(), upper + half);
    EXPECT_EQ(a.NozzleStatus(), 1);
}

TEST_F(AutoadaptationAskedByParameters, ARunEndsOnTheSwitchTimeLastChosenInParameters) {
    identify(0x44);
    make_both({"lantera", "pikar"});
    choose(tab().ComboBoxCylinderSwitchTime, 3);
    ASSERT_EQ(cylinder_switch_time(), 3);
    autoadapt().ButtonAutoadaptationStartClick();
    ASSERT_TRUE(autoadapt().Run().running());
    // The run moves the cylinders 5 s apart while it measures them one by one.
    set_cylinder_switch_time(autoadaptation_run_t::cylinder_switch_five_seconds);
    message_box_script_t boxes;
    boxes.answer(IDYES);
    autoadapt().ButtonAutoadaptationStartClick();
    EXPECT_EQ(autoadapt().Run().state(), autoadapt_aborted);
    EXPECT_EQ(cylinder_switch_time(), 3);
}

}  // namespace
