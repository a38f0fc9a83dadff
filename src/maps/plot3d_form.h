// The 3D view of the map: a non-modal window showing the 3D enrichment map as a coloured surface
// over injection time and engine speed, turned with the right mouse button or typed angles,
// moved with the left, zoomed with a track bar, with its mesh density and z scales to choose.
// It follows the parameter image through its sync routine, visible or not, and paints only
// while shown. Closing it only hides it.
#pragma once

#include <QDialog>
#include <QPoint>
#include <cstdint>

#include "maps/plot3d_paint.h"
#include "platform/aprox_funct.h"
#include "shell/app_settings.h"
#include "shell/view_module.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class TMainForm;
class TNumEdit;
class TPaintBox;

class TPlot3DForm : public QDialog, public refreshable_t {
    Q_OBJECT
  public:
    enum : std::uint32_t {
        RequestLoad = 0x01,     // the grid from the map and its axes
        RequestRepaint = 0x02,  // the picture
    };
    // The smallest outer size the window takes.
    static constexpr int MinWidth = 497;
    static constexpr int MinHeight = 580;

    explicit TPlot3DForm(QWidget* parent = nullptr);

    TPaintBox* PaintBoxPlot;
    QGroupBox* GroupBoxSettings;
    QGroupBox* GroupBoxAngle;
    QLabel* LabelFi;
    TNumEdit* NumEditFi;
    QLabel* LabelTheta;
    TNumEdit* NumEditTheta;
    QPushButton* ButtonAngle;
    QGroupBox* GroupBoxMeshDentisy;
    QLabel* LabelMeshX;
    TNumEdit* NumEditMeshX;
    QLabel* LabelMeshY;
    TNumEdit* NumEditMeshY;
    QPushButton* ButtonMeshDentisy;
    QGroupBox* GroupBoxZs;
    QLabel* LabelZsMin;
    TNumEdit* NumEditZsMin;
    QLabel* LabelZsMax;
    TNumEdit* NumEditZsMax;
    QPushButton* ButtonZs;
    QGroupBox* GroupBoxZ;
    QLabel* LabelZMin;
    TNumEdit* NumEditZMin;
    QLabel* LabelZMax;
    TNumEdit* NumEditZMax;
    QPushButton* ButtonZ;
    QGroupBox* GroupBoxUserDistance;
    QSlider* TrackBarUserDistance;
    QPushButton* ButtonShowHide;

    // The sync routine: one refresh with the changes and requests set so far.
    void SyncWithParameters() { Refresh(); }
    // The map or its axes were rewritten: reload the grid and redraw.
    void ReloadMap() {
        Requests |= RequestLoad;
        SyncWithParameters();
    }
    // Shows the window; when it is shown already, restores it from minimised and brings it to
    // the front.
    void ShowOrRaise();

    void ButtonAngleClick();
    void ButtonMeshDentisyClick();
    void ButtonZClick();
    void NumEditZValueChange();
    void TrackBarUserDistanceChange();
    void ButtonShowHideClick();
    void PaintBoxPlotMouseDown(Qt::MouseButtons buttons, int x, int y);
    void PaintBoxPlotMouseMove(Qt::MouseButtons buttons, int x, int y);
    void PaintBoxPlotDblClick();
    void PaintBoxPlotPaint();
    void FormResize();

    // The stored state (app.ini) and applying it as the first activation does.
    plot3d_settings_t Settings() const;
    void ApplySettings(const plot3d_settings_t& s);

    bool Expanded() const { return expanded_; }
    long double ZMin() const { return zmin_; }
    long double ZMax() const { return zmax_; }
    const aprox_funct_t& Grid() const { return grid_; }
    // Brings the renderer up to the last mouse moves (they are applied once per picture).
    void UpdateView();

  protected:
    void RefreshPass() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void LoadGrid();
    // The mesh of the density fields over the box, sampled from the grid.
    void Resample();
    QSize FrameExtra();

    QSize frame_extra_;
    QSize stored_outer_;
    bool expanded_ = false;
    bool centred_ = false;
    QPoint last_mouse_;
    // Mouse moves only change the angles or the pan; the renderer catches up at the next paint,
    // so a burst of moves costs one projection and one picture.
    bool rotate_pending_ = false;
    bool project_pending_ = false;
    aprox_funct_t grid_;
    plot3d_axes_t axes_;
    long double zmin_ = -25, zmax_ = 50;
};

// The window made at start-up in its place among the dialogs: joins the main window's refresh
// pass, its texts and its settings keys.
QWidget* make_plot3d_form(TMainForm& form);

// What the Map 3D tab uses: after it rewrote its cells or its axis headers, and its 3D plot
// button. Both do nothing when the window was not made.
void plot3d_reload_map(TMainForm& form);
void plot3d_show(TMainForm& form);
