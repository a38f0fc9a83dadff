// The Parameters page and its dialogs as an installer sees them: at small, design and large
// sizes, in both shipped languages and for both families, every control lies inside its group,
// the shown controls do not overlap and their texts fit. Pictures go to the temporary folder.
#include <QDir>
#include <QImage>

#include "layout/frame_layout.h"
#include "link/live_data.h"
#include "parameters_fixture.h"
#include "platform/font_height.h"
#include "shell/eliding_combo_box.h"

namespace {

class ParametersPictures : public ParametersTest {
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

    std::vector<std::string> faults(const QString& where) {
        std::vector<std::string> out;
        QWidget* page = tab().Page();
        auto note = [&](QWidget* w, const QString& what) {
            out.push_back((where + " " + w->objectName() + ": " + what).toStdString());
        };
        std::vector<QWidget*> widgets;
        for (QWidget* w : page->findChildren<QWidget*>())
            if (!w->objectName().isEmpty() && w->isVisibleTo(page) &&
                w->parentWidget()->objectName() != "" &&
                form->PanelsState.Layout.Resizer.entry(w) != nullptr)
                widgets.push_back(w);
        for (QWidget* w : widgets) {
            if (!w->parentWidget()->rect().contains(w->geometry()))
                note(w, "leaves " + w->parentWidget()->objectName());
            // The room its text has: up to a "..." button that covers the end of a caption.
            int room = w->contentsRect().width();
            for (QWidget* other : widgets) {
                if (other == w || other->parentWidget() != w->parentWidget()) continue;
                if (!w->geometry().intersects(other->geometry())) continue;
                // A "..." button lies over the end of its caption's column by design.
                const bool caption = qobject_cast<QLabel*>(w) != nullptr;
                const bool dots_over_caption =
                    (caption && qobject_cast<QPushButton*>(other) != nullptr) ||
                    (qobject_cast<QPushButton*>(w) != nullptr &&
                     qobject_cast<QLabel*>(other) != nullptr);
                if (caption && dots_over_caption)
                    room = std::min(room, other->x() - w->x() - 2);
                else if (!dots_over_caption && w < other)
                    note(w, "overlaps " + other->objectName());
            }
            QString text;
            int need = 0;
            const QFontMetrics fm = w->fontMetrics();
            if (auto* l = qobject_cast<QLabel*>(w)) {
                text = l->text();
                const QRect r = fm.boundingRect(QRect(0, 0, room, 4 * l->height()),
                                                l->wordWrap() ? Qt::TextWordWrap : 0, text);
                need = r.width();
                if (r.height() > l->height() + 1) note(w, "too low for its text");
                // Made smaller to fit, but not unreadably so from the design size up (below it,
                // at the smallest window, every text is smaller anyway).
                if (form->ClientArea->width() >= frame_design::min_width &&
                    font_cell_height(l->font()) < 8)
                    note(w, QString("shrunk to %1 pixels").arg(font_cell_height(l->font())));
            } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
                text = g->title();
                need = fm.horizontalAdvance(text);
                room = g->width() - 16;
            } else if (auto* c = qobject_cast<QComboBox*>(w)) {
                // A long entry is shown cut short; the open list holds it whole. From the design
                // size up every entry fits its closed list.
                auto* eliding = qobject_cast<TElidingComboBox*>(c);
                if (eliding == nullptr) note(w, "does not elide");
                for (int i = 0; eliding && i < c->count(); ++i)
                    if (form->ClientArea->width() >= frame_design::min_width &&
                        !eliding->ShowsWhole(i))
                        note(w, QString("entry \"%1\" is cut short").arg(c->itemText(i)));
            } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
                text = e->text();
                need = fm.horizontalAdvance(text);
                room = e->width() - 6;
            }
            if (!text.isEmpty() && need > room)
                note(w, QString("\"%1\" needs %2, has %3").arg(text).arg(need).arg(room));
        }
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

    void save(QWidget* w, const QString& name) {
        const QImage picture = w->grab().toImage();
        EXPECT_FALSE(picture.isNull());
        picture.save(QDir::temp().filePath(name));
    }
};

// English and Polish at every size; the other offered languages at the smallest common screen
// and at full HD, where their longer or taller texts would show first.
TEST_F(ParametersPictures, FitEveryControlAndTextAtEverySizeInEveryLanguage) {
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
            int n = 0;
            for (const std::string& f : faults(where))
                if (++n <= 20) ADD_FAILURE() << f;
        }
    }
}

TEST_F(ParametersPictures, PlacesThePageOnItsDesignGridAt800x600) {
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

TEST_F(ParametersPictures, SavesPicturesOfThePageAndTheDialogs) {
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
        const QString suffix = lang->objectName().mid(4).toLower();
        for (QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            show_at(size.width(), size.height());
            save(form.get(), QString("lantera_parameters_%1x%2_%3.png")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(suffix));
        }
        for (settings_dialog_t* d : {static_cast<settings_dialog_t*>(&injector_dialog()),
                                     static_cast<settings_dialog_t*>(&heating_dialog()),
                                     static_cast<settings_dialog_t*>(&glass_dialog())}) {
            d->show();
            glass_dialog().UpdateLive();
            QCoreApplication::processEvents();
            save(d, QString("lantera_%1_%2.png").arg(d->objectName()).arg(suffix));
            // Every caption of the dialog fits.
            for (QLabel* l : d->findChildren<QLabel*>())
                EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
                    << l->objectName().toStdString();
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
    save(form.get(), "lantera_parameters_pikar_800x600_pl.png");
}

}  // namespace
