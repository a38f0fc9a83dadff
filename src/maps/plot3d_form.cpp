/*
 * Shows the map as a 3D surface in a non-modal window, with a plot area above a settings box that
 * collapses to a distance slider and a toggle button. RefreshPass turns change flags into a load
 * request: LoadGrid reads the map into grid_, sets the colour and box z ranges, then Resample
 * builds and samples the mesh. Mouse drags only record pending rotation or projection work, which
 * UpdateView performs at the next paint. Saved settings hold outer window sizes, which are
 * converted to client sizes through the frame size; if the window is hidden, they wait in
 * stored_outer_ until it is shown.
 */
#include "maps/plot3d_form.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <algorithm>
#include <tuple>
#include <utility>

#include "link/parameter_accessors.h"
#include "platform/num_edit.h"
#include "platform/paint_box.h"
#include "shell/change_flags.h"
#include "shell/main_form.h"
#include "shell/page_controls.h"

namespace {

// FormResize gives the settings box one of these heights and places it 5 px above the bottom.
constexpr int expanded_settings_height = 185;
constexpr int collapsed_settings_height = 71;
// The groups' x positions (8 and 224) are laid out for this width; FormResize centres them by half
// of any extra width.
constexpr int design_settings_width = 473;
// The toggle's caption doubles as the saved collapse state: Settings stores it, and ApplySettings
// toggles when it differs.
const QString expanded_caption = QStringLiteral("<<");
const QString collapsed_caption = QStringLiteral(">>");

// Sets both limits of a field in an order that holds whatever the old limits were.
void set_limits(TNumEdit* edit, long double lo, long double hi) {
    // Example: old limits 0..10 and new limits 20..30. Setting the minimum to 20 first would pass
    // the old maximum, so the minimum stays at min(20, 0) = 0, the maximum becomes 30, and only
    // then does the minimum become 20.
    edit->setValueMin(std::min(lo, edit->ValueMin()));
    edit->setValueMax(hi);
    edit->setValueMin(lo);
}

// Builds a whole-number field with both limits switched on; the limits are set before the value.
TNumEdit* make_field(QWidget* parent, const char* name, long double value, long double min,
                     long double max, bool sign) {
    auto* edit = new TNumEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAllowSign(sign);
    edit->setValueFormat(QStringLiteral("#0"));
    edit->setValueMin(min);
    edit->setValueMax(max);
    edit->setLimitMin(true);
    edit->setLimitMax(true);
    edit->setValue(value);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// A glyph button without text that applies its group's fields.
QPushButton* make_apply_button(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(QStyle::SP_DialogApplyButton));
    button->setAutoDefault(false);
    return button;
}

// One setting group: a caption, two labelled fields and the glyph button that applies them, in
// a row; hidden until the settings are expanded.
struct field_desc_t {
    const char* label;
    const char* label_text;
    const char* edit;
    long double value;
};
// min, max and sign apply to both fields of the group; bounds are relative to the settings box.
struct group_desc_t {
    const char* name;
    const char* title;
    QRect bounds;
    field_desc_t first, second;
    const char* button;
    long double min, max;
    bool sign;
    int label_width, edit_width;
};
using group_parts_t = std::tuple<QGroupBox*, QLabel*, TNumEdit*, QLabel*, TNumEdit*, QPushButton*>;

// clang-format off
const group_desc_t angle_group{"GroupBoxAngle", "Kąt", {8, 16, 209, 53},
    {"LabelFi", "Fi", "NumEditFi", 45}, {"LabelTheta", "Theta", "NumEditTheta", 90},
    "ButtonAngle", no_lower_limit(), 360, false, 34, 40};
// Mesh density fields range from 50 to 200, starting at 50 each.
const group_desc_t mesh_group{"GroupBoxMeshDentisy", "Gęstość siatki", {8, 72, 209, 53},
    {"LabelMeshX", "X", "NumEditMeshX", 50}, {"LabelMeshY", "Y", "NumEditMeshY", 50},
    "ButtonMeshDentisy", 50, 200, false, 34, 40};
// Starting limits only: LoadGrid replaces the lower limit of Min and the upper limit of Max with
// the map's correction limits.
const group_desc_t box_z_group{"GroupBoxZs", "Skala osi Z tworząca szescian", {224, 16, 241, 53},
    {"LabelZsMin", "Min", "NumEditZsMin", -25}, {"LabelZsMax", "Max", "NumEditZsMax", 50},
    "ButtonZs", -25, 90, true, 38, 50};
const group_desc_t colour_z_group{"GroupBoxZ", "Skala osi Z", {224, 72, 241, 53},
    {"LabelZMin", "Min", "NumEditZMin", -25}, {"LabelZMax", "Max", "NumEditZMax", 50},
    "ButtonZ", -25, 90, true, 38, 50};
// clang-format on

group_parts_t make_field_group(QWidget* parent, const group_desc_t& d) {
    QGroupBox* g = make_group(parent, d.name, QString::fromUtf8(d.title));
    g->setGeometry(d.bounds);
    g->hide();
    QLabel* labels[2];
    TNumEdit* edits[2];
    // Example for the angle group: the first label is at 8, its field at 44 (40 wide), the second
    // label at 92 and its field at 128.
    int x = 8;
    for (int k = 0; k < 2; ++k) {
        const field_desc_t& f = k == 0 ? d.first : d.second;
        labels[k] = make_label(g, f.label, QString::fromUtf8(f.label_text));
        labels[k]->setGeometry(x, 23, d.label_width, 17);
        x += d.label_width + 2;
        edits[k] = make_field(g, f.edit, f.value, d.min, d.max, d.sign);
        edits[k]->setGeometry(x, 20, d.edit_width, 22);
        x += d.edit_width + 8;
    }
    QPushButton* button = make_apply_button(g, d.button);
    // Right-aligned 8 px inside the group: 209 - 33 = 176 for a 209-wide group.
    button->setGeometry(g->width() - 8 - 25, 19, 25, 25);
    return {g, labels[0], edits[0], labels[1], edits[1], button};
}

}  // namespace

TPlot3DForm::TPlot3DForm(QWidget* parent) : QDialog(parent) {
    setObjectName("Plot3DForm");
    setWindowTitle(QStringLiteral("Mapa 3D"));
    // A window of its own with the usual frame buttons; never modal.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setModal(false);

    PaintBoxPlot = new TPaintBox(this);
    PaintBoxPlot->setObjectName("PaintBoxPlot");
    // Placeholder geometry; FormResize recomputes it from the window size.
    PaintBoxPlot->setGeometry(5, 5, 476, 260);
    PaintBoxPlot->setMouseTracking(false);
    // Mouse presses and moves on the plot reach eventFilter.
    PaintBoxPlot->installEventFilter(this);

    GroupBoxSettings = new QGroupBox(QStringLiteral("Ustawienia wykresu"), this);
    GroupBoxSettings->setObjectName("GroupBoxSettings");
    GroupBoxSettings->setGeometry(8, 270, design_settings_width, expanded_settings_height);
    QWidget* s = GroupBoxSettings;

    std::tie(GroupBoxAngle, LabelFi, NumEditFi, LabelTheta, NumEditTheta, ButtonAngle) =
        make_field_group(s, angle_group);
    std::tie(GroupBoxMeshDentisy, LabelMeshX, NumEditMeshX, LabelMeshY, NumEditMeshY,
             ButtonMeshDentisy) = make_field_group(s, mesh_group);
    std::tie(GroupBoxZs, LabelZsMin, NumEditZsMin, LabelZsMax, NumEditZsMax, ButtonZs) =
        make_field_group(s, box_z_group);
    std::tie(GroupBoxZ, LabelZMin, NumEditZMin, LabelZMax, NumEditZMax, ButtonZ) =
        make_field_group(s, colour_z_group);

    GroupBoxUserDistance = new QGroupBox(
        QString::fromUtf8("Powiększenie (odległosc wykresu od użytkownika)"), GroupBoxSettings);
    GroupBoxUserDistance->setObjectName("GroupBoxUserDistance");
    GroupBoxUserDistance->setGeometry(8, 128, 417, 49);
    TrackBarUserDistance = new QSlider(Qt::Horizontal, GroupBoxUserDistance);
    TrackBarUserDistance->setObjectName("TrackBarUserDistance");
    // Slider units are hundredths of the viewer distance: 4000..20000 gives 40..200, and the
    // default 18000 gives 180. The value is set before the change handler is connected, so it does
    // not run here.
    TrackBarUserDistance->setRange(4000, 20000);
    TrackBarUserDistance->setSingleStep(100);
    TrackBarUserDistance->setPageStep(1000);
    TrackBarUserDistance->setTickInterval(1000);
    TrackBarUserDistance->setTickPosition(QSlider::TicksBelow);
    TrackBarUserDistance->setValue(18000);
    TrackBarUserDistance->setGeometry(8, 16, 401, 30);

    // Starts with the collapsed caption; the field groups are hidden until ButtonShowHideClick
    // shows them.
    ButtonShowHide = new QPushButton(collapsed_caption, GroupBoxSettings);
    ButtonShowHide->setObjectName("ButtonShowHide");
    ButtonShowHide->setGeometry(432, 144, 32, 25);
    ButtonShowHide->setAutoDefault(false);

    connect(ButtonAngle, &QPushButton::clicked, this, [this] { ButtonAngleClick(); });
    connect(ButtonMeshDentisy, &QPushButton::clicked, this, [this] { ButtonMeshDentisyClick(); });
    // Both Z buttons share one handler, which reads all four Z fields.
    connect(ButtonZs, &QPushButton::clicked, this, [this] { ButtonZClick(); });
    connect(ButtonZ, &QPushButton::clicked, this, [this] { ButtonZClick(); });
    // Every edit of a Z field re-limits the box range fields.
    for (TNumEdit* z : {NumEditZsMin, NumEditZsMax, NumEditZMin, NumEditZMax})
        connect(z, &TNumEdit::OnValueChange, this, [this] { NumEditZValueChange(); });
    connect(TrackBarUserDistance, &QSlider::valueChanged, this,
            [this] { TrackBarUserDistanceChange(); });
    connect(ButtonShowHide, &QPushButton::clicked, this, [this] { ButtonShowHideClick(); });
    connect(PaintBoxPlot, &TPaintBox::Paint, this, [this] { PaintBoxPlotPaint(); });
    connect(PaintBoxPlot, &TPaintBox::DblClick, this, [this] { PaintBoxPlotDblClick(); });

    // The projection needs the display's density; the view starts flat at 15 % in the default
    // box until the first load.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the density is computed from empty sizes.
    SurfaceRenderer.set_up_initial_view(
        screen ? display_pixels_per_metre(screen->size(), screen->physicalSize())
               : display_pixels_per_metre({}, {}));
    // FormResize is called directly, so the layout and the renderer's screen size are set without
    // waiting for a resize event.
    resize(MinWidth, MinHeight);
    FormResize();
}

// ---- window ----

QSize TPlot3DForm::FrameExtra() {
    // What the system's frame adds is known only while the window is shown; the last known
    // one stands in while it is hidden.
    if (isVisible()) frame_extra_ = frameGeometry().size() - size();
    // Until the first showing this holds frame_extra_'s initial value.
    return frame_extra_;
}

void TPlot3DForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TPlot3DForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The smallest size counts the frame, which is known once the window is shown.
    const QSize extra = FrameExtra();
    // MinWidth and MinHeight are outer sizes, so the frame is subtracted to get the client
    // minimum.
    setMinimumSize(MinWidth - extra.width(), MinHeight - extra.height());
    // A stored outer size read before the frame was known is applied now.
    if (stored_outer_.isValid()) resize(std::exchange(stored_outer_, QSize()) - extra);
    // Centred over the parent's window only on the first showing.
    if (!centred_ && parentWidget()) {
        centred_ = true;
        QRect r = frameGeometry();
        r.moveCenter(parentWidget()->window()->frameGeometry().center());
        move(r.topLeft());
    }
    PaintBoxPlot->update();
}

void TPlot3DForm::FormResize() {
    GroupBoxSettings->hide();
    PaintBoxPlot->hide();
    // The paint box fills whatever the settings box leaves, so collapsing it enlarges the plot.
    const int h = expanded_ ? expanded_settings_height : collapsed_settings_height;
    GroupBoxSettings->setGeometry(8, height() - h - 5, width() - 16, h);
    // Example: a 600-wide box gives g = (600 - 473) / 2 = 63, placing the left groups at 71 and
    // the right ones at 287.
    const int g = (GroupBoxSettings->width() - design_settings_width) / 2;
    for (QGroupBox* left : {GroupBoxAngle, GroupBoxMeshDentisy}) left->move(g + 8, left->y());
    for (QGroupBox* right : {GroupBoxZs, GroupBoxZ}) right->move(g + 224, right->y());
    const int cw = GroupBoxSettings->width();
    // Sits 57 px above the box's bottom and leaves 48 px on the right for the toggle button at cw
    // - 40.
    GroupBoxUserDistance->setGeometry(8, h - 57, cw - 56, GroupBoxUserDistance->height());
    TrackBarUserDistance->resize(GroupBoxUserDistance->width() - 16,
                                 TrackBarUserDistance->height());
    ButtonShowHide->move(cw - 40, h - 41);
    // At least 1 px each way, so a very small window still gives the renderer a nonzero screen.
    PaintBoxPlot->setGeometry(5, 5, std::max(1, width() - 10),
                              std::max(1, GroupBoxSettings->y() - 21));
    // The new plot size is passed to the renderer, and the points are projected again for it.
    SurfaceRenderer.screen_size = {static_cast<unsigned long>(PaintBoxPlot->width()),
                                   static_cast<unsigned long>(PaintBoxPlot->height())};
    SurfaceRenderer.update_view();
    SurfaceRenderer.project_points();
    GroupBoxSettings->show();
    PaintBoxPlot->show();
}

void TPlot3DForm::ShowOrRaise() {
    // A hidden window is just shown; otherwise it is restored if minimized and brought to the
    // front.
    if (!isVisible()) {
        show();
        return;
    }
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

// ---- sync ----

void TPlot3DForm::RefreshPass() {
    // A reload or image-read change becomes a load request, and those change bits are consumed.
    if (Changes & (ChangeReload | ChangeImageRead)) {
        Requests |= RequestLoad;
        Changes &= ~std::uint32_t(ChangeReload | ChangeImageRead);
    }
    if (Requests & RequestLoad) {
        LoadGrid();
        // Loading always implies a repaint, and both are handled in this same pass.
        Requests = (Requests | RequestRepaint) & ~std::uint32_t(RequestLoad);
    }
    if (Requests & RequestRepaint) {
        PaintBoxPlot->update();
        Requests &= ~std::uint32_t(RequestRepaint);
    }
}

void TPlot3DForm::LoadGrid() {
    axes_ = plot3d_axes_from_image();
    build_plot3d_grid(grid_, axes_, [](int c, int r) { return map3d_value(c, r); });
    grid_.min_max(zmin_, zmax_);

    // The colour range reaches one beyond the data, within the correction limits.
    const int lowest = map_correction_min(), highest = map_correction_max();
    // The colour range extends one below the data, unless the data already reaches the lowest
    // limit. Example: data minimum 3 with limit -25 gives zmin_ 2.
    if (zmin_ > lowest) zmin_ -= 1;
    NumEditZsMin->setValueMin(lowest);
    // ZMin may range from the lowest limit up to zmin_, and ZMax from zmax_ up to the highest. The
    // colour range can therefore widen but not cut into the data.
    set_limits(NumEditZMin, lowest, zmin_);
    NumEditZMin->setValue(zmin_);
    if (zmax_ < highest) zmax_ += 1;
    NumEditZsMax->setValueMax(highest);
    set_limits(NumEditZMax, zmax_, highest);
    NumEditZMax->setValue(zmax_);

    surf_3d_render_t& r = SurfaceRenderer;
    // The box spans from 0 to the last x and y grid points, and its z comes from the box range
    // fields.
    r.box_max = {grid_.x_points.back(), grid_.y_points.back(), NumEditZsMax->Value()};
    r.box_min = {0, 0, NumEditZsMin->Value()};
    Resample();
}

void TPlot3DForm::Resample() {
    surf_3d_render_t& r = SurfaceRenderer;
    // Each mesh count is at least 1, whatever the fields hold.
    r.mesh = {static_cast<unsigned long>(std::max(1, NumEditMeshX->ValueAsInt())),
              static_cast<unsigned long>(std::max(1, NumEditMeshY->ValueAsInt()))};
    r.update_view();
    r.build_mesh();
    r.sample_grid(grid_);
    // Any pending rotate or project work is dropped, so the next paint does not redo it.
    rotate_pending_ = project_pending_ = false;
}

// ---- settings box ----

void TPlot3DForm::ButtonAngleClick() {
    surf_3d_render_t& r = SurfaceRenderer;
    // Theta becomes the polar angle and Fi the azimuth, both converted to radians and wrapped.
    r.polar = wrap_angle(degrees_to_radians(NumEditTheta->Value()));
    r.azimuth = wrap_angle(degrees_to_radians(NumEditFi->Value()));
    r.update_view();
    r.rotate_points();
    rotate_pending_ = project_pending_ = false;
    PaintBoxPlot->update();
}

void TPlot3DForm::ButtonMeshDentisyClick() {
    Resample();
    PaintBoxPlot->update();
}

void TPlot3DForm::ButtonZClick() {
    // The colour range comes from the colour fields and the box z range from the box fields;
    // heights are then rescaled for the new box.
    zmin_ = NumEditZMin->ValueAsInt();
    zmax_ = NumEditZMax->ValueAsInt();
    surf_3d_render_t& r = SurfaceRenderer;
    r.box_min.z() = NumEditZsMin->ValueAsInt();
    r.box_max.z() = NumEditZsMax->ValueAsInt();
    r.update_view();
    r.rescale_heights();
    PaintBoxPlot->update();
}

void TPlot3DForm::NumEditZValueChange() {
    // The box's z range then holds the colour range.
    NumEditZsMax->setValueMin(NumEditZMax->Value());
    NumEditZsMin->setValueMax(NumEditZMin->Value());
}

void TPlot3DForm::TrackBarUserDistanceChange() {
    surf_3d_render_t& r = SurfaceRenderer;
    // Points are re-sorted if the eye is inside the box either before or after the move.
    bool resort = eye_inside_box(r);
    // Example: slider value 18000 gives a viewer distance of 180.
    r.viewer_distance = TrackBarUserDistance->value() * 0.01L;
    r.update_view();
    resort = resort || eye_inside_box(r);
    r.apply_distance(resort);
    PaintBoxPlot->update();
}

void TPlot3DForm::ButtonShowHideClick() {
    expanded_ = !expanded_;
    ButtonShowHide->setText(expanded_ ? expanded_caption : collapsed_caption);
    for (QGroupBox* g : {GroupBoxAngle, GroupBoxMeshDentisy, GroupBoxZs, GroupBoxZ})
        g->setVisible(expanded_);
    FormResize();
}

// ---- mouse ----

bool TPlot3DForm::eventFilter(QObject* watched, QEvent* event) {
    // Presses, double clicks and moves on the plot are forwarded; the event still goes to the base
    // filter.
    if (watched == PaintBoxPlot) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick: {
                auto* e = static_cast<QMouseEvent*>(event);
                const QPoint p = e->position().toPoint();
                PaintBoxPlotMouseDown(e->buttons(), p.x(), p.y());
                break;
            }
            case QEvent::MouseMove: {
                auto* e = static_cast<QMouseEvent*>(event);
                const QPoint p = e->position().toPoint();
                PaintBoxPlotMouseMove(e->buttons(), p.x(), p.y());
                break;
            }
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPlot3DForm::PaintBoxPlotMouseDown(Qt::MouseButtons buttons, int x, int y) {
    // Only a left or right press starts a drag from this point.
    if (buttons & (Qt::LeftButton | Qt::RightButton)) last_mouse_ = {x, y};
}

void TPlot3DForm::PaintBoxPlotMouseMove(Qt::MouseButtons buttons, int x, int y) {
    surf_3d_render_t& r = SurfaceRenderer;
    const QPoint now(x, y);
    // A right drag turns the view; the fields only show the new angles in whole degrees, and
    // rotation waits for the next paint.
    if (buttons & Qt::RightButton) {
        drag_rotation(r.azimuth, r.polar, last_mouse_, now);
        r.update_view();
        rotate_pending_ = true;
        NumEditFi->setValue(radians_to_whole_degrees(r.azimuth));
        NumEditTheta->setValue(radians_to_whole_degrees(r.polar));
        PaintBoxPlot->update();
        last_mouse_ = now;
    }
    // A left drag pans the screen origin by the mouse delta; projection waits for the next paint.
    if (buttons & Qt::LeftButton) {
        r.screen_origin.x() += now.x() - last_mouse_.x();
        r.screen_origin.y() += now.y() - last_mouse_.y();
        r.update_view();
        project_pending_ = true;
        PaintBoxPlot->update();
        last_mouse_ = now;
    }
}

void TPlot3DForm::PaintBoxPlotDblClick() {
    // Double-clicking the plot toggles between maximized and normal.
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

// ---- painting ----

void TPlot3DForm::UpdateView() {
    // When both kinds of work are pending, only rotate_points runs; both flags are then cleared.
    if (rotate_pending_)
        SurfaceRenderer.rotate_points();
    else if (project_pending_)
        SurfaceRenderer.project_points();
    rotate_pending_ = project_pending_ = false;
}

void TPlot3DForm::PaintBoxPlotPaint() {
    // Skipped while hidden; any pending rotation or projection is done here, once per paint,
    // however many mouse moves preceded it.
    if (!isVisible()) return;
    UpdateView();
    plot3d_paint_input_t in;
    in.zmin = zmin_;
    in.zmax = zmax_;
    in.distance_position = TrackBarUserDistance->value();
    in.axes = axes_;
    paint_plot3d(PaintBoxPlot->Picture(), in, SurfaceRenderer, SurfaceDrawList);
}

// ---- settings ----

plot3d_settings_t TPlot3DForm::Settings() const {
    plot3d_settings_t s;
    // A stored size not yet applied is saved as is; otherwise the client size plus the last known
    // frame is saved.
    const QSize outer = stored_outer_.isValid() ? stored_outer_ : size() + frame_extra_;
    s.width = outer.width();
    s.height = outer.height();
    s.distance = TrackBarUserDistance->value();
    s.fi = NumEditFi->ValueAsInt();
    s.theta = NumEditTheta->ValueAsInt();
    s.mesh_x = NumEditMeshX->ValueAsInt();
    s.mesh_y = NumEditMeshY->ValueAsInt();
    s.show_hide = ButtonShowHide->text();
    return s;
}

void TPlot3DForm::ApplySettings(const plot3d_settings_t& s) {
    const QSize outer(s.width, s.height);
    // A hidden window has no known frame, so showEvent applies the outer size later.
    if (isVisible())
        resize(outer - FrameExtra());
    else
        stored_outer_ = outer;  // until the frame is known at the showing
    {
        // The signal is blocked so the distance handler runs once, explicitly, below.
        const QSignalBlocker quiet(TrackBarUserDistance);
        TrackBarUserDistance->setValue(s.distance);
    }
    NumEditFi->setValue(s.fi);
    NumEditTheta->setValue(s.theta);
    NumEditMeshX->setValue(s.mesh_x);
    NumEditMeshY->setValue(s.mesh_y);
    // Toggles only when the saved caption differs from the current one.
    if (s.show_hide != ButtonShowHide->text()) ButtonShowHideClick();
    // Applies distance, then angle, then mesh from the restored fields; each step repaints.
    TrackBarUserDistanceChange();
    ButtonAngleClick();
    ButtonMeshDentisyClick();
}

// ---- start-up ----

QWidget* make_plot3d_form(TMainForm& form) {
    auto* d = new TPlot3DForm(&form);
    // Registration lets plot3d_of find the dialog later by its id.
    form.RegisterDialog(dialog_id::Plot3DForm, d, d);
    text_bindings_t& texts = form.Texts().window(dialog_id::Plot3DForm);
    const std::pair<QObject*, TextId> bound[] = {
        {d, 20042_tid},
        {d->GroupBoxSettings, 20043_tid},
        {d->GroupBoxAngle, 20044_tid},
        {d->LabelFi, 20045_tid},
        {d->LabelTheta, 20046_tid},
        {d->GroupBoxMeshDentisy, 20047_tid},
        {d->LabelMeshX, 20048_tid},
        {d->LabelMeshY, 20049_tid},
        {d->GroupBoxZs, 20050_tid},
        {d->LabelZsMin, 20051_tid},
        {d->LabelZsMax, 20052_tid},
        {d->GroupBoxZ, 20064_tid},
        {d->LabelZMin, 20065_tid},
        {d->LabelZMax, 20053_tid},
        {d->GroupBoxUserDistance, 20054_tid},
    };
    for (const auto& [control, id] : bound) texts.text(control, id);
    // A window gone before the settings are saved leaves its stored keys as they are.
    settings_links_t& links = form.SettingsLinks();
    // QPointer makes both links do nothing once the window is gone; saving then yields no
    // settings.
    links.LoadPlot3D = [view = QPointer<TPlot3DForm>(d)](const plot3d_settings_t& s) {
        if (view) view->ApplySettings(s);
    };
    links.SavePlot3D = [view = QPointer<TPlot3DForm>(d)]() -> std::optional<plot3d_settings_t> {
        if (!view) return std::nullopt;
        return view->Settings();
    };
    return d;
}

namespace {
TPlot3DForm* plot3d_of(TMainForm& form) {
    // Null when no dialog of this type is registered, so the functions below then do nothing.
    return qobject_cast<TPlot3DForm*>(form.Dialog(dialog_id::Plot3DForm));
}
}  // namespace

void plot3d_reload_map(TMainForm& form) {
    if (TPlot3DForm* d = plot3d_of(form)) d->ReloadMap();
}

void plot3d_show(TMainForm& form) {
    if (TPlot3DForm* d = plot3d_of(form)) d->ShowOrRaise();
}
