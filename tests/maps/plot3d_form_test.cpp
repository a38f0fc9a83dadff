// The 3D view window made as start-up makes it: it follows the parameter image through the
// refresh pass and the Map 3D tab's reload, turns and pans with the mouse, lays out its settings
// box, keeps its settings, and paints the surface back to front.
#include "maps/plot3d_form.h"

#include <QGroupBox>
#include <QImage>
#include <QMouseEvent>
#include <QPolygon>
#include <QPushButton>
#include <QSlider>
#include <numbers>

#include "link/parameter_accessors.h"
#include "link/parameter_image.h"
#include "platform/num_edit.h"
#include "platform/paint_box.h"
#include "shell_panels/panels_fixture.h"
#include "support/layout_faults.h"

namespace {

constexpr long double view_degree = std::numbers::pi_v<long double> / 180;

int whole_degrees(long double radians) {
    return int(std::lround(double(radians / view_degree)));
}

void send_mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
                Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, {});
    QCoreApplication::sendEvent(w, &e);
}

bool in_table(QRgb pixel) {
    for (int k = 0; k < plot3d_colour_count; ++k)
        if (to_qcolor(plot3d_colour(k)).rgb() == pixel) return true;
    return false;
}

void set_all_cells(int percent) {
    for (int c = 1; c <= 7; ++c)
        for (int r = 1; r <= 12; ++r) set_map3d_value(c, r, percent);
}

class Plot3DForm : public PanelsTest {
  protected:
    void SetUp() override {
        PanelsTest::SetUp();
        reset_controller_model();
        make_panels_form();
        view = qobject_cast<TPlot3DForm*>(make_plot3d_form(*form));
        ASSERT_NE(view, nullptr);
    }

    void show_view(QSize size = {600, 640}) {
        view->show();
        view->resize(size);
        QCoreApplication::processEvents();
    }

    QImage picture() {
        view->PaintBoxPlot->repaint();
        return view->PaintBoxPlot->picture().copy();
    }

    TPlot3DForm* view = nullptr;
};

}  // namespace

TEST_F(Plot3DForm, LoadsTheMapOnAReloadAndWidensTheColourRangeByOne) {
    const struct {
        const char* name;
        bool turbo;
        int low_cell, high_cell;  // two cells; the rest hold 15
        int zmin, zmax;
    } cases[] = {
        {"all at 15", false, 15, 15, 14, 16},
        {"lowest at the limit", false, -25, 15, -25, 16},
        {"highest at the limit", false, 15, 50, 14, 50},
        {"turbo", true, 0, 50, -1, 51},
    };
    for (const auto& c : cases) {
        set_turbo(c.turbo);
        set_all_cells(15);
        set_map3d_value(2, 3, c.low_cell);
        set_map3d_value(6, 11, c.high_cell);
        reload();
        EXPECT_EQ(double(view->ZMin()), c.zmin) << c.name;
        EXPECT_EQ(double(view->ZMax()), c.zmax) << c.name;
        EXPECT_EQ(view->NumEditZMin->ValueAsInt(), c.zmin) << c.name;
        EXPECT_EQ(view->NumEditZMax->ValueAsInt(), c.zmax) << c.name;
        EXPECT_EQ(double(view->NumEditZMin->ValueMax()), c.zmin) << c.name;
        EXPECT_EQ(double(view->NumEditZMax->ValueMin()), c.zmax) << c.name;
        EXPECT_EQ(double(view->NumEditZsMax->ValueMax()), map_correction_max()) << c.name;
    }
    // The box spans the grid in x and y and the box fields in z, on the mesh of the fields.
    const aprox_funct_t& grid = view->Grid();
    EXPECT_DOUBLE_EQ(double(SurfaceRenderer.box_max.x()), double(inj_time_point(13)));
    EXPECT_DOUBLE_EQ(double(SurfaceRenderer.box_max.y()), double(grid.y_points.back()));
    EXPECT_DOUBLE_EQ(double(SurfaceRenderer.box_max.z()), double(view->NumEditZsMax->Value()));
    EXPECT_DOUBLE_EQ(double(SurfaceRenderer.box_min.z()), -25);
    EXPECT_EQ(SurfaceRenderer.nx(), 50u);
    EXPECT_EQ(SurfaceRenderer.world_points().size(), 51u * 51u);
}

TEST_F(Plot3DForm, FollowsTheMap3DTabsRewritesWhileHidden) {
    set_all_cells(15);
    reload();
    set_map3d_value(4, 6, 40);
    plot3d_reload_map(*form);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(double(view->ZMax()), 41);
    const aprox_funct_t& grid = view->Grid();
    // Cell (4, 6) stands on x line 6 and y line 4.
    EXPECT_EQ(double(grid.value_at(grid.x_points[6], grid.y_points[4])), 40);
    long double highest = -100;
    for (const auto& w : SurfaceRenderer.world_points()) highest = std::max(highest, w.z);
    EXPECT_GT(double(highest), 15);

    plot3d_show(*form);
    EXPECT_TRUE(view->isVisible());
    view->showMinimized();
    plot3d_show(*form);
    EXPECT_FALSE(view->isMinimized());
}

TEST_F(Plot3DForm, TurnsWithTheRightButtonAndMovesWithTheLeft) {
    reload();
    show_view();
    view->NumEditFi->setValue(45);
    view->NumEditTheta->setValue(45);
    view->ButtonAngleClick();
    const QPoint origin(SurfaceRenderer.screen_origin.x(), SurfaceRenderer.screen_origin.y());

    // Ten pixels right and four down with the right button: azimuth and polar angle drop.
    QWidget* box = view->PaintBoxPlot;
    send_mouse(box, QEvent::MouseButtonPress, {100, 100}, Qt::RightButton, Qt::RightButton);
    for (int step = 1; step <= 5; ++step)
        send_mouse(box, QEvent::MouseMove, {100 + 2 * step, 100 + std::min(step, 4)}, Qt::NoButton,
                   Qt::RightButton);
    send_mouse(box, QEvent::MouseButtonRelease, {110, 104}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(whole_degrees(SurfaceRenderer.azimuth), 35);
    EXPECT_EQ(whole_degrees(SurfaceRenderer.polar), 41);
    EXPECT_EQ(view->NumEditFi->ValueAsInt(), 35);
    EXPECT_EQ(view->NumEditTheta->ValueAsInt(), 41);
    // The moves were gathered: the picture equals the one of the typed angles.
    const QImage dragged = picture();
    view->ButtonAngleClick();
    EXPECT_TRUE(picture() == dragged);

    // The left button moves the picture by the dragged pixels.
    view->PaintBoxPlotMouseDown(Qt::LeftButton, 50, 50);
    view->PaintBoxPlotMouseMove(Qt::LeftButton, 57, 44);
    view->PaintBoxPlotMouseMove(Qt::LeftButton, 60, 40);
    EXPECT_EQ(SurfaceRenderer.screen_origin.x(), origin.x() + 10);
    EXPECT_EQ(SurfaceRenderer.screen_origin.y(), origin.y() - 10);
    // Both buttons turn; the pan then moves by nothing.
    view->PaintBoxPlotMouseMove(Qt::LeftButton | Qt::RightButton, 65, 40);
    EXPECT_EQ(whole_degrees(SurfaceRenderer.azimuth), 30);
    EXPECT_EQ(SurfaceRenderer.screen_origin.x(), origin.x() + 10);
    // No button held: nothing.
    view->PaintBoxPlotMouseMove(Qt::NoButton, 90, 90);
    EXPECT_EQ(whole_degrees(SurfaceRenderer.azimuth), 30);
}

TEST_F(Plot3DForm, LaysOutItsSettingsBoxCollapsedAndExpanded) {
    show_view({497, 580});
    EXPECT_GE(view->width(),
              TPlot3DForm::MinWidth - (view->frameGeometry().width() - view->width()));
    view->resize(300, 300);  // refused below the smallest size
    QCoreApplication::processEvents();
    EXPECT_EQ(view->frameGeometry().width(), TPlot3DForm::MinWidth);
    EXPECT_EQ(view->frameGeometry().height(), TPlot3DForm::MinHeight);

    const struct {
        bool expanded;
        int height, distance_top, button_top;
    } cases[] = {{false, 71, 14, 30}, {true, 185, 128, 144}};
    for (const auto& c : cases) {
        if (view->Expanded() != c.expanded) view->ButtonShowHide->click();
        EXPECT_EQ(view->ButtonShowHide->text(), c.expanded ? "<<" : ">>");
        EXPECT_EQ(view->GroupBoxSettings->height(), c.height);
        EXPECT_EQ(view->GroupBoxSettings->y() + c.height + 5, view->height());
        EXPECT_EQ(view->GroupBoxUserDistance->y(), c.distance_top);
        EXPECT_EQ(view->ButtonShowHide->y(), c.button_top);
        EXPECT_EQ(view->GroupBoxAngle->isVisible(), c.expanded);
        EXPECT_EQ(view->PaintBoxPlot->height(), view->GroupBoxSettings->y() - 21);
        EXPECT_EQ(SurfaceRenderer.screen_size.y(), unsigned(view->PaintBoxPlot->height()));
    }
    // The groups keep their design places in a settings box 473 wide and are centred in a
    // wider one.
    for (int width : {TPlot3DForm::MinWidth, 689, 700}) {
        view->resize(width, view->height());
        const int g = (view->width() - 16 - 473) / 2;
        EXPECT_EQ(view->GroupBoxSettings->width(), view->width() - 16);
        EXPECT_EQ(view->GroupBoxAngle->x(), g + 8) << width;
        EXPECT_EQ(view->GroupBoxMeshDentisy->x(), g + 8) << width;
        EXPECT_EQ(view->GroupBoxZs->x(), g + 224) << width;
        EXPECT_EQ(view->GroupBoxZ->x(), g + 224) << width;
    }
    view->resize(689, view->height());
    EXPECT_EQ(view->GroupBoxAngle->x(), 108);
}

TEST_F(Plot3DForm, AppliesAndKeepsItsStoredSettings) {
    reload();
    plot3d_settings_t stored;
    stored.width = 700;
    stored.height = 650;
    stored.distance = 4000;
    stored.fi = -90;
    stored.theta = 400;  // held to 360, the direction of 0
    stored.mesh_x = 60;
    stored.mesh_y = 80;
    stored.show_hide = "<<";
    form->SettingsLinks().LoadPlot3D(stored);
    EXPECT_EQ(whole_degrees(SurfaceRenderer.azimuth), 270);
    EXPECT_EQ(whole_degrees(SurfaceRenderer.polar), 0);
    EXPECT_DOUBLE_EQ(double(SurfaceRenderer.viewer_distance), 40);
    EXPECT_EQ(SurfaceRenderer.nx(), 60u);
    EXPECT_EQ(SurfaceRenderer.ny(), 80u);
    EXPECT_TRUE(view->Expanded());

    const auto saved = form->SettingsLinks().SavePlot3D();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->width, 700);
    EXPECT_EQ(saved->height, 650);
    EXPECT_EQ(saved->distance, 4000);
    EXPECT_EQ(saved->fi, -90);
    EXPECT_EQ(saved->theta, 360);
    EXPECT_EQ(saved->mesh_y, 80);
    EXPECT_EQ(saved->show_hide, "<<");

    // The stored size is the outer one, frame included, applied when the window is shown.
    view->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->frameGeometry().size(), QSize(700, 650));
    EXPECT_EQ(form->SettingsLinks().SavePlot3D()->width, 700);

    view->TrackBarUserDistance->setValue(20000);
    EXPECT_DOUBLE_EQ(double(SurfaceRenderer.viewer_distance), 200);

    // Once the window is gone its keys are left as stored.
    delete view;
    EXPECT_FALSE(form->SettingsLinks().SavePlot3D().has_value());
}

TEST_F(Plot3DForm, ShowsABlankControllersMapWithoutFaults) {
    // Every axis point 0: the grid has no width.
    parameter_image() = ParameterImage{};
    reload();
    show_view();
    const QImage image = picture();
    EXPECT_EQ(double(view->ZMin()), 14);
    EXPECT_EQ(double(view->ZMax()), 16);
    for (const auto& w : SurfaceRenderer.world_points()) ASSERT_NEAR(double(w.z), 15, 1e-9);
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
}

TEST_F(Plot3DForm, NarrowsTheBoxFieldsToHoldTheColourRange) {
    set_all_cells(15);
    reload();
    view->NumEditZMax->setText("30");
    view->NumEditZMax->OnExitEvent();
    view->NumEditZMin->setText("0");
    view->NumEditZMin->OnExitEvent();
    EXPECT_EQ(double(view->NumEditZsMax->ValueMin()), 30);
    EXPECT_EQ(double(view->NumEditZsMin->ValueMax()), 0);
    view->NumEditZsMax->setValue(20);  // held to the colour range's top
    EXPECT_EQ(view->NumEditZsMax->ValueAsInt(), 30);
    view->ButtonZClick();
    EXPECT_EQ(double(view->ZMin()), 0);
    EXPECT_EQ(double(view->ZMax()), 30);
    EXPECT_DOUBLE_EQ(double(SurfaceRenderer.box_max.z()), 30);
}

// Pictures of the default map and of a turned view. At sample pixels the face painted last must
// be the nearest of the faces covering that pixel (within the depth span of the two faces).
TEST_F(Plot3DForm, PaintsTheDefaultMapAndATurnedViewBackToFront) {
    struct view_t {
        const char* name;
        int fi, theta, mesh;
    } views[] = {{"default", 45, 45, 50}, {"turned", 200, 70, 50}, {"low", 300, 80, 50}};
    show_view({640, 700});
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) {
            reset_controller_model();  // the maps at +15 %
        } else {
            // A saddle with ridges, so the surface lies in front of itself from the side.
            for (int c = 1; c <= 7; ++c)
                for (int r = 1; r <= 12; ++r)
                    set_map3d_value(c, r, (c - 4) * (r - 6) - 10 + 5 * (c % 3));
        }
        reload();
        for (const view_t& v : views) {
            // The flat default map is pictured from the default view alone: from the side a
            // plane shows little.
            if (pass == 0 && v.fi != 45) continue;
            view->NumEditFi->setValue(v.fi);
            view->NumEditTheta->setValue(v.theta);
            view->NumEditMeshX->setValue(v.mesh);
            view->NumEditMeshY->setValue(v.mesh);
            view->ButtonAngleClick();
            view->ButtonMeshDentisyClick();
            const QImage image = picture();
            const auto& list = SurfaceDrawList;
            const auto& quads = SurfaceRenderer.quads();
            const auto& eye = SurfaceRenderer.eye_points();
            const std::size_t row = SurfaceRenderer.nx() + 1;
            std::vector<QPolygon> faces;
            std::vector<QRect> bounds;
            std::vector<long double> depth, span;
            for (std::size_t b = 0; b < list.size(); ++b) {
                faces.emplace_back(QList<QPoint>(list[b].points.begin(), list[b].points.end()));
                bounds.push_back(faces.back().boundingRect());
                const std::size_t v0 = SurfaceRenderer.first_corner(quads[b].index);
                long double lo = 1e9, hi = -1e9, sum = 0;
                for (std::size_t k : {v0, v0 + 1, v0 + row, v0 + row + 1}) {
                    lo = std::min(lo, eye[k].z);
                    hi = std::max(hi, eye[k].z);
                    sum += eye[k].z;
                }
                depth.push_back(sum / 4);
                span.push_back(hi - lo);
            }
            int checked = 0, mismatched = 0;
            for (int y = 2; y < image.height(); y += 8)
                for (int x = 2; x < image.width(); x += 8) {
                    const QPoint p(x, y);
                    // The painted face is the one painted last: the first in the list.
                    std::size_t painted = list.size();
                    for (std::size_t b = 0; b < list.size(); ++b) {
                        if (!bounds[b].contains(p) || !faces[b].containsPoint(p, Qt::OddEvenFill))
                            continue;
                        if (painted == list.size()) {
                            painted = b;
                            // Inside the face by a pixel each way, the fill and this test agree;
                            // lines and labels are drawn over the faces.
                            bool inside = true;
                            for (QPoint d :
                                 {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
                                inside = inside && faces[b].containsPoint(p + d, Qt::OddEvenFill);
                            if (!inside || !in_table(image.pixel(p))) continue;
                            ++checked;
                            const TColor c = plot3d_colour(
                                plot3d_colour_index(list[b].height, view->ZMin(), view->ZMax()));
                            mismatched += image.pixel(p) != to_qcolor(c).rgb();
                            continue;
                        }
                        ASSERT_LE(double(depth[painted]),
                                  double(depth[b] + span[painted] + span[b] + 1e-9))
                            << v.name << " at " << x << "," << y;
                    }
                }
            EXPECT_GT(checked, 50) << v.name;
            // The picture shows that face's colour.
            EXPECT_LE(mismatched, checked / 100) << v.name;
        }
    }
}

// The whole window in English and Polish, collapsed and expanded, to look at.
TEST_F(Plot3DForm, ShowsItsSettingsInTheLanguageChosen) {
    reload();
    show_view({497, 580});
    for (QAction* item : {form->MenuEnglish, form->MenuPolish}) {
        language(item);
        const bool english = item == form->MenuEnglish;
        EXPECT_EQ(view->windowTitle(), english ? "3D map" : "Mapa 3D");
        EXPECT_EQ(view->GroupBoxUserDistance->title(),
                  english ? "Zoom (distance of the plot from the viewer)"
                          : QString::fromUtf8("Powiększenie (odległość wykresu od użytkownika)"));
        for (bool expanded : {false, true}) {
            if (view->Expanded() != expanded) view->ButtonShowHideClick();
            QCoreApplication::processEvents();
            test_support::report_layout_faults(test_support::window_layout_faults(
                view, QStringLiteral("%1 %2").arg(english ? "en" : "pl",
                                                  expanded ? "expanded" : "collapsed")));
        }
    }
}
