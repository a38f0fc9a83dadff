// A library on link/ that reaches it in every form, its own folder, Qt, the system and a package
// from outside the project: all allowed.
#pragma once

#include <QObject>

class Clean : public QObject {
    Q_OBJECT
  public:
    int size() const;
};
