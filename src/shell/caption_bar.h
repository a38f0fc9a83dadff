// The caption bar of full-screen mode: a small borderless bar that stays on top at the main
// window's top right corner, over the right end of the menu bar, with the application icon,
// the window title and buttons to minimise, leave full screen and close the program.
#pragma once

#include <QDialog>

class QLabel;
class QMenu;
class QFrame;
class TMainForm;

class TMiniRestoreCloseForm : public QDialog {
    Q_OBJECT
  public:
    // child_overlay: the bar is a child of the main window laid over it, for window systems
    // that do not let a program place its own top-level windows (Wayland).
    TMiniRestoreCloseForm(TMainForm* owner, bool child_overlay);

    // Sizes every part of the bar for a bar height and places it at the main window's top
    // right corner. Heights of 2 or less leave no room for the buttons and give the usual
    // menu-bar height instead.
    void PlaceCaptionBar(int height);
    void SetCaptionTitle(const QString& text);
    bool IsChildOverlay() const { return child_overlay_; }
    // The items of the menu the bar's icon opens, in the current language and its face.
    void FillSystemMenu(QMenu& menu);

    QWidget* ShapeBar;
    QLabel* ImageIcon;
    QLabel* LabelTitle;
    QFrame* PanelMiniMaxiClose;
    QLabel *ImageMini, *ImageRestore, *ImageClose;
    int HoverButton = 0;  // 0 none, 1 minimise, 2 restore, 3 close

    // The picture for a bar that the menu-bar height would give: at least this high.
    static constexpr int min_height = 3;
    static constexpr int fallback_height = 20;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SetHover(int button);
    void LoadButtonPictures();
    void OpenSystemMenu();

    TMainForm* owner_;
    bool child_overlay_;
};

// Whether top-level windows cannot be placed by the program on this window system.
bool windows_cannot_be_placed();

// Builds the caption bar in its place of the start-up order and registers it with the main
// window.
QWidget* make_caption_bar(TMainForm& form);
