/*
 * Paints an LED lamp with an optional caption and handles mouse input on it. A 500 ms timer
 * toggles flash_dark_ while the lamp is both flashing and checked, and shows_lit combines that
 * phase with checked_ for painting. In switch mode a left press toggles the state before MouseDown
 * is raised. Click follows only a left release inside the control that comes after a left press.
 */
#include "platform/ab_led.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/instrument_paint.h"

TAbLED::TAbLED(QWidget* parent) : QWidget(parent) {
    flash_.setInterval(500);
    connect(&flash_, &QTimer::timeout, this, [this] {
        flash_dark_ = !flash_dark_;
        update();
    });
}

void TAbLED::update_timer() {
    // The timer runs only while both flags hold. Starting or stopping it resets the dark phase, so
    // the lamp always comes on lit and never stays dark when flashing ends.
    const bool run = flashing_ && checked_;
    if (run && !flash_.isActive()) {
        flash_dark_ = false;
        flash_.start();
    } else if (!run && flash_.isActive()) {
        flash_.stop();
        flash_dark_ = false;
    }
}

void TAbLED::setChecked(bool on) {
    // An unchanged state returns early, so it does not restart the flash timer.
    if (checked_ == on) return;
    checked_ = on;
    update_timer();
    update();
}

void TAbLED::setFlashing(bool on) {
    flashing_ = on;
    update_timer();
    update();
}

void TAbLED::setColorOn(TColor c) {
    color_on_ = c;
    update();
}

void TAbLED::setColorOff(TColor c) {
    color_off_ = c;
    update();
}

void TAbLED::setCaption(const QString& text) {
    caption_ = text;
    update();
}

void TAbLED::setFontColor(TColor c) {
    font_color_ = c;
    update();
}

void TAbLED::setLEDSize(int width, int height) {
    led_w_ = width < 1 ? 1 : width;
    led_h_ = height < 1 ? 1 : height;
    update();
}

QRect TAbLED::lamp_rect() const {
    // The lamp is kept inside the control less a one-pixel margin, and is never smaller than 1
    // pixel. Example: a 12-pixel-high lamp in a control 10 pixels high is drawn 8 high.
    const int w = std::min(led_w_, std::max(1, width() - 2));
    const int h = std::min(led_h_, std::max(1, height() - 2));
    // Without a caption the lamp stands in the middle.
    const int x = caption_.isEmpty() ? (width() - w) / 2 : 1;
    return QRect(x, (height() - h) / 2, w, h);
}

QSize TAbLED::sizeHint() const {
    const int text = caption_.isEmpty() ? 0 : fontMetrics().horizontalAdvance(caption_) + 6;
    return QSize(led_w_ + 2 + text, std::max(led_h_ + 2, fontMetrics().height()));
}

void TAbLED::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect lamp = lamp_rect();
    const QColor lit = to_qcolor(color_on_);
    const QColor body = shows_lit() ? lit : to_qcolor(color_off_);
    p.fillRect(lamp, QColor(64, 64, 64));
    const QRect glass = lamp.adjusted(1, 1, -1, -1);
    if (glass.isValid()) {
        p.fillRect(glass, body);
        // A soft highlight across the upper part of the glass.
        if (shows_lit() && glass.height() >= 4) {
            QColor shine = body.lighter(140);
            p.fillRect(QRect(glass.left() + 1, glass.top() + 1, glass.width() - 2,
                             std::max(1, glass.height() / 4)),
                       shine);
        }
    }
    if (!caption_.isEmpty()) {
        p.setPen(isEnabled() ? to_qcolor(font_color_) : disabled_text_colour());
        p.setFont(font());
        // The caption starts 5 pixels right of the lamp and takes the rest of the width.
        const QRect text(lamp.right() + 5, 0, width() - lamp.right() - 5, height());
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, caption_);
    }
}

void TAbLED::mousePressEvent(QMouseEvent* e) {
    // pressed_ records only a left press, so a release after any other button's press raises no
    // Click.
    pressed_ = e->button() == Qt::LeftButton;
    if (pressed_ && switch_mode_) setChecked(!checked_);
    const QPoint pt = e->position().toPoint();
    emit MouseDown(e->button(), e->modifiers(), pt.x(), pt.y());
}

void TAbLED::mouseReleaseEvent(QMouseEvent* e) {
    const bool click =
        pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click) emit Click();
}
