// The Parameters page and its dialogs as an installer sees them: at small, design and large
// sizes, in every offered language and for both families, every control lies inside its group,
// the shown controls do not overlap and their texts fit.
#include "layout/frame_layout.h"
#include "link/live_data.h"
#include "parameters_fixture.h"
#include "platform/font_height.h"
#include "shell/eliding_combo_box.h"
#include "support/layout_faults.h"

namespace {

class ParametersLayout : public ParametersTest {
  protected:
    // A varied image: own injector and glass (the "..." buttons show), own heating level.
    void installers_image() {
        set_word(param_word::flags22, (1 << 4) | (3 << 8) | word22::heating_on);
        set_word(param_word::heating_level, 5);
        set_word(param_word::lambda_probe1_type, 1);
        set_word(param_word::lambda_probe2_type, 4);
        set_word(param_word::switch_to_gas_temperature, 35);
    }

    static int w22() { return word(param_word::flags22); }

    // A "..." button lies over the end of its caption's column by design.
    static test_support::overlap_t dots_over_caption(const test_support::layout_item_t& lower,
                                                     const test_support::layout_item_t& upper) {
        auto label = [](const test_support::layout_item_t& i) {
            return qobject_cast<QLabel*>(i.widget) != nullptr;
        };
        auto button = [](const test_support::layout_item_t& i) {
            return qobject_cast<QPushButton*>(i.widget) != nullptr;
        };
        if (label(lower) && button(upper)) return test_support::overlap_t::covers_text_end;
        if (button(lower) && label(upper)) return test_support::overlap_t::allowed;
        return test_support::overlap_t::fault;
    }

    std::vector<std::string> faults(const QString& where) {
        QWidget* page = tab().Page();
        std::vector<std::string> out;
        auto note = [&](QWidget* w, const QString& what) {
            out.push_back((where + " " + w->objectName() + ": " + what).toStdString());
        };
        std::vector<test_support::layout_item_t> items;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (w->objectName().isEmpty() || !w->isVisibleTo(page) ||
                w->parentWidget()->objectName().isEmpty() ||
                form->PanelsState.Layout.Resizer.entry(w) == nullptr)
                continue;
            items.push_back(test_support::widget_item(w));
            // A long entry is shown cut short; the open list holds it whole. From the design
            // size up every entry fits its closed list.
            if (auto* c = qobject_cast<QComboBox*>(w)) {
                auto* eliding = qobject_cast<TElidingComboBox*>(c);
                if (eliding == nullptr) note(w, "does not elide");
                for (int i = 0; eliding && i < c->count(); ++i)
                    if (form->ClientArea->width() >= frame_design::min_width &&
                        !eliding->ShowsWhole(i))
                        note(w, QString("entry \"%1\" is cut short").arg(c->itemText(i)));
            }
            // Made smaller to fit, but not unreadably so from the design size up (below it,
            // at the smallest window, every text is smaller anyway).
            if (qobject_cast<QLabel*>(w) && form->ClientArea->width() >= frame_design::min_width &&
                font_cell_height(w->font()) < 8)
                note(w, QString("shrunk to %1 pixels").arg(font_cell_height(w->font())));
        }
        for (std::string& f : test_support::layout_faults(items, where, dots_over_caption,
                                                          test_support::min_text_pixels_for(*form)))
            out.push_back(std::move(f));
        // Every hint of the language, word-wrapped, inside the hint label.
        QLabel* hint = tab().MemoAdvancedHint;
        for (const auto& [control, text] : form->LocalizedTexts.ParameterHints) {
            const QRect need = hint->fontMetrics().boundingRect(
                hint->contentsRect(), Qt::TextWordWrap | Qt::AlignCenter, text);
            if (need.height() > hint->height() || need.width() > hint->width())
                note(hint, QString("the hint of %1 needs %2 pixels' height, has %3")
                               .arg(control)
                               .arg(need.height())
                               .arg(hint->height()));
        }
        return out;
    }
};

// English and Polish at every size; the other offered languages at the smallest common screen
// and at full HD, where their longer or taller texts would show first.
TEST_F(ParametersLayout, FitEveryControlAndTextAtEverySizeInEveryLanguage) {
    struct case_t {
        std::uint8_t type;
        int width, height;
    };
    const case_t cases[] = {{0x83, 640, 480},   {0x83, 800, 600},   {0x83, 1024, 768},
                            {0x83, 1280, 1024}, {0x83, 1920, 1080}, {0x44, 800, 600},
                            {0x44, 1920, 1080}};
    identify(0x83);
    make_window();
    installers_image();
    for (QAction* lang : offered_languages()) {
        language(lang);
        const bool every_size = lang == form->MenuEnglish || lang == form->MenuPolish;
        for (const case_t& c : cases) {
            if (!every_size && c.width != 800 && c.height != 1080) continue;
            identify(c.type);
            reload();
            show_at(c.width, c.height);
            const QString where = QString("%1 %2 %3x%4")
                                      .arg(lang->objectName())
                                      .arg(c.type)
                                      .arg(c.width)
                                      .arg(c.height);
            test_support::report_layout_faults(faults(where));
        }
    }
}

TEST_F(ParametersLayout, PlacesThePageOnItsDesignGridAt800x600) {
    identify(0x83);
    make_window();
    language(form->MenuEnglish);
    reload();
    show_at(800, 600);
    for (const std::string& problem : form->PanelsState.Layout.Problems) ADD_FAILURE() << problem;
    const hierarhic_control_resizer_t& engine = form->PanelsState.Layout.Resizer;
    const auto& parents = engine.parents();
    const auto page = parents.find(form->TabParameters);
    ASSERT_NE(page, parents.end());
    EXPECT_EQ(page->second.children().size(), 24u);
    EXPECT_TRUE(page->second.named_geometries().all().empty());
    int placed = 0;
    for (const simple_assoc_t& e : engine.assoc_list())
        if (e.layout_parent == form->TabParameters) ++placed;
    EXPECT_EQ(placed, 24 + 31);

    EXPECT_EQ(form->TabParameters->geometry(), QRect(130, 0, 540, 520));
    EXPECT_EQ(tab().GroupBoxSwitchToPetrol->geometry(), QRect(8, 298, 521, 89));
    EXPECT_EQ(tab().MemoAdvancedHint->geometry(), QRect(8, 392, 521, 89));
    // The second line's field column A in every group box.
    EXPECT_EQ(tab().NumEditSwitchToGasRPM->geometry(), QRect(164, 40, 95, 21));
    EXPECT_EQ(tab().NumEditSwitchToPetrolMaxRPM->geometry(), QRect(164, 40, 95, 21));
    for (QComboBox* box : {tab().ComboBoxRPMSignal, tab().ComboBoxInjectorTypeDuro}) {
        EXPECT_EQ(box->x(), 164);
        EXPECT_EQ(box->width(), 95);
        EXPECT_NEAR(box->geometry().center().y(), 40 + 21 / 2, 1);
    }
    // The family twins share one cell.
    EXPECT_EQ(tab().ComboBoxInjectorTypePikar->geometry(),
              tab().ComboBoxInjectorTypeDuro->geometry());
    EXPECT_EQ(tab().ButtonInjectorsHeating->geometry(), QRect(386, 16, 33, 21));
}

// An installer's varied settings, with the dialogs open on them: the page and every dialog
// still fit, in every offered language and for both families.
TEST_F(ParametersLayout, FitThePageAndTheDialogsWithAnInstallersSettings) {
    identify(0x83);
    make_window();
    show_at(800, 600);
    installers_image();
    // The installer's own glass, rising, with thresholds 1 to 4 V; the sensor at 2.5 V.
    set_word(param_word::flags22, w22() | word22::reserve_rising);
    for (int n = 0; n < 4; ++n) set_word(param_word::reserve_threshold1 + n, 834 * (n + 1));
    live_data().words[live_word::reserve_sensor] = 2084;
    identify(0x83, true);
    for (QAction* lang : offered_languages()) {
        language(lang);
        reload();
        focus(tab().ComboBoxInjectorsHeating);
        for (QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            show_at(size.width(), size.height());
            test_support::report_layout_faults(faults(
                QString("%1 %2x%3").arg(lang->objectName()).arg(size.width()).arg(size.height())));
        }
        for (settings_dialog_t* d : {static_cast<settings_dialog_t*>(&injector_dialog()),
                                     static_cast<settings_dialog_t*>(&heating_dialog()),
                                     static_cast<settings_dialog_t*>(&glass_dialog())}) {
            d->show();
            glass_dialog().UpdateLive();
            QCoreApplication::processEvents();
            test_support::report_layout_faults(
                test_support::window_layout_faults(d, lang->objectName() + " " + d->objectName()));
            d->hide();
        }
    }
    // A Pikar controller with a long injector type name, in Polish.
    language(form->MenuPolish);
    identify(0x44, true);
    set_word(param_word::flags22, 0);
    set_word(param_word::flags54, word54::injector_type_high & 0);
    reload();
    show_at(800, 600);
    test_support::report_layout_faults(faults("Pikar MenuPolish 800x600"));
}

}  // namespace
