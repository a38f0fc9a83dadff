#pragma once

#include <QLocale>

// Runs a test in the C locale (decimal point '.') and puts the default locale back afterwards.
class c_locale_guard {
  public:
    c_locale_guard() : saved_(QLocale()) { QLocale::setDefault(QLocale::c()); }
    ~c_locale_guard() { QLocale::setDefault(saved_); }
    c_locale_guard(const c_locale_guard&) = delete;
    c_locale_guard& operator=(const c_locale_guard&) = delete;

  private:
    QLocale saved_;
};
