#pragma once

#include <QAbstractButton>

#include "platform/colour.h"

// A push button with a coloured face: ColorOff normally, ColorOn while held down, with a 3-D
// edge of BevelWidth pixels. TextOn is its caption. It raises clicked() like any button.
class TAbColBitBtn : public QAbstractButton {
    Q_OBJECT
  public:
    explicit TAbColBitBtn(QWidget* parent = nullptr);

    QString TextOn() const { return text(); }
    void setTextOn(const QString& text) { setText(text); }
    TColor ColorOn() const { return color_on_; }
    void setColorOn(TColor c);
    TColor ColorOff() const { return color_off_; }
    void setColorOff(TColor c);
    int BevelWidth() const { return bevel_; }
    void setBevelWidth(int width);
    TColor FontColor() const { return font_color_; }
    void setFontColor(TColor c);

    // The room the caption is centred in; nothing of it is drawn outside.
    QRect caption_rect() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TColor color_on_ = clWhite;
    TColor color_off_ = clBtnFace;
    TColor font_color_ = clBtnText;
    int bevel_ = 2;
};
