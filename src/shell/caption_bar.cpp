#include "shell/caption_bar.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include "platform/rounded_shape.h"
#include "shell/main_form.h"
#include "shell/trash_form.h"

namespace {

QLabel* picture_label(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setScaledContents(true);
    label->setMouseTracking(true);
    return label;
}

}  // namespace

bool windows_cannot_be_placed() {
    return QGuiApplication::platformName().startsWith("wayland");
}

TMiniRestoreCloseForm::TMiniRestoreCloseForm(TMainForm* owner, bool child_overlay)
    : QDialog(owner), owner_(owner), child_overlay_(child_overlay) {
    setObjectName("MiniRestoreCloseForm");
    if (child_overlay)
        setWindowFlags(Qt::Widget);
    else
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAutoFillBackground(true);  // the menu bar's colour around the rounded left end
    resize(465, 50);
    // The bar's visible body: a black rounded rectangle whose right end lies outside the window.
    ShapeBar = new rounded_shape_t(this, Qt::NoPen, Qt::black,
                                   [](QSize size) { return size.height() / 4.0; });
    ShapeBar->setObjectName("ShapeBar");
    ImageIcon = picture_label(ShapeBar, "ImageIcon");
    if (TrashForm) ImageIcon->setPixmap(TrashForm->ImageListIcons.pixmap(0));
    LabelTitle = new QLabel("Ombrex OBD", ShapeBar);
    LabelTitle->setObjectName("LabelTitle");
    LabelTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont design("Arial");
    design.setBold(true);
    LabelTitle->setFont(design);
    QPalette p = LabelTitle->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    LabelTitle->setPalette(p);
    PanelMiniMaxiClose = new QFrame(ShapeBar);
    PanelMiniMaxiClose->setObjectName("PanelMiniMaxiClose");
    PanelMiniMaxiClose->setAutoFillBackground(true);
    QPalette black = PanelMiniMaxiClose->palette();
    black.setColor(QPalette::Window, Qt::black);
    PanelMiniMaxiClose->setPalette(black);
    PanelMiniMaxiClose->setMouseTracking(true);
    ImageMini = picture_label(PanelMiniMaxiClose, "ImageMini");
    ImageRestore = picture_label(PanelMiniMaxiClose, "ImageRestore");
    ImageClose = picture_label(PanelMiniMaxiClose, "ImageClose");
    for (QWidget* w : {static_cast<QWidget*>(ImageIcon), static_cast<QWidget*>(LabelTitle),
                       static_cast<QWidget*>(PanelMiniMaxiClose), static_cast<QWidget*>(ImageMini),
                       static_cast<QWidget*>(ImageRestore), static_cast<QWidget*>(ImageClose)})
        w->installEventFilter(this);
    owner->installEventFilter(this);  // follows the main window's size and place
    hide();
}

void TMiniRestoreCloseForm::PlaceCaptionBar(int height) {
    const int a = height < min_height ? fallback_height : height;
    const int s = a - 2;
    ImageIcon->setGeometry(6, 0, a, a);
    // The language's face, bold, a - 8 pixels high; smaller where that face needs more line
    // room than the bar has below the title's top.
    QFont font = LabelTitle->font();
    font.setBold(true);
    int pixels = std::max(1, a - 8);
    font.setPixelSize(pixels);
    while (pixels > 1 && QFontMetrics(font).height() > a - 4) font.setPixelSize(--pixels);
    LabelTitle->setFont(font);
    const int title_left = ImageIcon->geometry().right() + 1 + 4;
    LabelTitle->setGeometry(title_left, 4, LabelTitle->sizeHint().width(), a - 4);
    PanelMiniMaxiClose->setGeometry(LabelTitle->geometry().right() + 1 + 4, 0, 3 * a - 2, a);
    ImageMini->setGeometry(1, 1, s, s);
    ImageRestore->setGeometry(s + 2, 1, s, s);
    ImageClose->setGeometry(2 * s + 3, 1, s, s);
    const int shape_width = PanelMiniMaxiClose->geometry().right() + 1 + 4;
    ShapeBar->setGeometry(0, 0, shape_width, a);
    const QRect main = child_overlay_ ? QRect(QPoint(0, 0), owner_->size()) : owner_->geometry();
    setGeometry(main.right() + 1 - shape_width + 4, main.top(), shape_width - 4, a);
    // The bar follows every move of the window: the pictures are stretched again only for a
    // new button size.
    if (TrashForm && (TrashForm->ImageListMiniRestoreCloseCurr.size() != QSize(s, s) ||
                      TrashForm->ImageListMiniRestoreCloseCurr.count() != 6)) {
        image_list_t& curr = TrashForm->ImageListMiniRestoreCloseCurr;
        curr.clear();
        curr.set_size(s, s);
        for (int i = 0; i < 6; ++i) curr.add(TrashForm->ImageListMiniRestoreCloseBig.pixmap(i));
    }
    LoadButtonPictures();
    if (child_overlay_) raise();
}

void TMiniRestoreCloseForm::SetCaptionTitle(const QString& text) {
    LabelTitle->setText(text);
    if (!isVisible()) return;
    hide();
    PlaceCaptionBar(height());
    show();
}

void TMiniRestoreCloseForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    HoverButton = 0;
    LoadButtonPictures();
    if (child_overlay_) raise();
}

void TMiniRestoreCloseForm::LoadButtonPictures() {
    if (!TrashForm) return;
    const image_list_t& curr = TrashForm->ImageListMiniRestoreCloseCurr;
    ImageMini->setPixmap(curr.pixmap(HoverButton == 1 ? 3 : 0));
    ImageRestore->setPixmap(curr.pixmap(HoverButton == 2 ? 4 : 1));
    ImageClose->setPixmap(curr.pixmap(HoverButton == 3 ? 5 : 2));
    for (QWidget* w : {ImageMini, ImageRestore, ImageClose}) w->repaint();
}

void TMiniRestoreCloseForm::SetHover(int button) {
    if (HoverButton == button) return;
    HoverButton = button;
    LoadButtonPictures();
}

void TMiniRestoreCloseForm::FillSystemMenu(QMenu& menu) {
    // A popup is a window of its own and takes no font from the bar: it is given the face the
    // language gave the main window, at its own size.
    QFont font = menu.font();
    font.setFamily(owner_->font().family());
    menu.setFont(font);
    const auto& texts = owner_->LocalizedTexts.CaptionMenuTexts;
    menu.addAction(texts[0], owner_, &QWidget::showMinimized);
    menu.addAction(texts[1], owner_, [this] { owner_->MenuFullScreenModeClick(); });
    menu.addAction(texts[2], owner_, &QWidget::close);
}

void TMiniRestoreCloseForm::OpenSystemMenu() {
    QMenu menu(this);
    FillSystemMenu(menu);
    menu.exec(ImageIcon->mapToGlobal(ImageIcon->rect().center()));
}

bool TMiniRestoreCloseForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_) {
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible())
            PlaceCaptionBar(height());
        // The bar lives and dies with the main window: a bar left on screen would keep the
        // program from ending when the main window closes.
        if (event->type() == QEvent::Close) hide();
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseMove:
            if (watched == PanelMiniMaxiClose) SetHover(0);
            if (watched == ImageMini) SetHover(1);
            if (watched == ImageRestore) SetHover(2);
            if (watched == ImageClose) SetHover(3);
            // A picture does not take the move, which would then reach the panel beneath and
            // clear the hover look at once.
            return watched == ImageMini || watched == ImageRestore || watched == ImageClose;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
            if (watched == ImageMini) owner_->showMinimized();
            if (watched == ImageRestore) owner_->MenuFullScreenModeClick();
            if (watched == ImageClose) owner_->close();
            if (watched == ImageIcon) OpenSystemMenu();
            return watched != LabelTitle && watched != PanelMiniMaxiClose;
        case QEvent::MouseButtonDblClick:
            if (watched == LabelTitle) {
                owner_->MenuFullScreenModeClick();
                return true;
            }
            break;
        default:
            break;
    }
    return false;
}

// ---- the main window's side ----

namespace {

TMiniRestoreCloseForm* caption_bar(const TMainForm& form) {
    return qobject_cast<TMiniRestoreCloseForm*>(form.Dialog(dialog_id::MiniRestoreCloseForm));
}

}  // namespace

QWidget* make_caption_bar(TMainForm& form) {
    auto* bar = new TMiniRestoreCloseForm(&form, windows_cannot_be_placed());
    form.RegisterDialog(dialog_id::MiniRestoreCloseForm, bar);
    form.Texts().window(dialog_id::MiniRestoreCloseForm).font_only(bar->LabelTitle);
    return bar;
}

void TMainForm::MenuFullScreenModeClick() {
    // The state and border changes below run no resize pass of their own: one runs at the end.
    PanelsState.ResizeSuppressed = true;
    TMiniRestoreCloseForm* bar = caption_bar(*this);
    if (full_screen_) {
        if (bar) bar->hide();
        showNormal();
        SetOuterBounds(PanelsState.BoundsBeforeFullScreen);
    } else {
        PanelsState.FrameBeforeFullScreen = OuterFrame();
        PanelsState.BoundsBeforeFullScreen = bounds_of(OuterGeometry());
        showFullScreen();
        if (bar) {
            bar->PlaceCaptionBar(menuBar()->height());
            bar->show();
        }
    }
    full_screen_ = !full_screen_;
    PanelsState.ResizeSuppressed = false;
    EvaluateLayout();
    FormResize();
    MenuFullScreenMode->setChecked(full_screen_);
}

void TMainForm::SetCaptionBarTitle(const QString& caption) {
    if (TMiniRestoreCloseForm* bar = caption_bar(*this)) bar->SetCaptionTitle(caption);
}
