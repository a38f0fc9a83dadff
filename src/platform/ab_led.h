#pragma once

#include <QTimer>
#include <QWidget>

#include "platform/colour.h"

// A lamp with a caption to its right. As an indicator it shows Checked; in switch mode a left
// button press also flips Checked, before MouseDown is raised, so the handler reads the new
// state. A flashing lamp blinks while it is lit. Writing Checked from code raises nothing.
class TAbLED : public QWidget {
    Q_OBJECT
  public:
    explicit TAbLED(QWidget* parent = nullptr);

    bool Checked() const { return checked_; }
    void setChecked(bool on);
    bool SwitchMode() const { return switch_mode_; }
    void setSwitchMode(bool on) { switch_mode_ = on; }
    bool Flashing() const { return flashing_; }
    void setFlashing(bool on);
    TColor ColorOn() const { return color_on_; }
    void setColorOn(TColor c);
    TColor ColorOff() const { return color_off_; }
    void setColorOff(TColor c);
    QString Caption() const { return caption_; }
    void setCaption(const QString& text);
    TColor FontColor() const { return font_color_; }
    void setFontColor(TColor c);
    int LEDWidth() const { return led_w_; }
    int LEDHeight() const { return led_h_; }
    void setLEDSize(int width, int height);

    // True while the lamp is drawn lit (false in the dark half of a flash).
    bool shows_lit() const { return checked_ && !(flashing_ && flash_dark_); }
    // The lamp's rectangle in the control.
    QRect lamp_rect() const;

    QSize sizeHint() const override;

  signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void Click();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void update_timer();

    bool checked_ = false;
    bool switch_mode_ = false;
    bool flashing_ = false;
    bool flash_dark_ = false;
    bool pressed_ = false;
    TColor color_on_ = clLime;
    TColor color_off_ = TColor(0x004000);
    TColor font_color_ = clWindowText;
    QString caption_;
    int led_w_ = 12;
    int led_h_ = 12;
    QTimer flash_;
};
