// What a dialog's fields showed when they were last loaded from the parameter image, so that
// confirming the dialog stores only what the user changed. A field shows its parameter rounded
// to its format; writing back a field nobody touched would replace the stored value by the
// rounded one (a refresh period of 150 shown as 1 s would become 100).
#pragma once

#include <QString>
#include <map>

class edited_fields_t {
  public:
    // The field numbered `field` now shows `shown`, which matches the image.
    void loaded(int field, const QString& shown) { baseline_[field] = shown; }
    // The field shows something else than at its last load; a field never loaded counts as
    // changed.
    bool changed(int field, const QString& shown) const {
        const auto it = baseline_.find(field);
        return it == baseline_.end() || it->second != shown;
    }
    void clear() { baseline_.clear(); }

  private:
    std::map<int, QString> baseline_;
};
