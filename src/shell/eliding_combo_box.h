// A drop-down list for a narrow column: the closed box shows the chosen entry cut short with
// "..." when the column cannot hold it, and the open list is as wide as its longest entry, so
// long names (injector types in some languages) stay readable where they are chosen.
#pragma once

#include <QComboBox>

class TElidingComboBox : public QComboBox {
    Q_OBJECT
  public:
    using QComboBox::QComboBox;

    // The text the closed box shows for the chosen entry.
    QString ShownText() const;
    // Whether the closed box shows entry `index` whole.
    bool ShowsWhole(int index) const;
    void showPopup() override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect TextRect() const;
};
