#pragma once

#include <concepts>
#include <cstddef>
#include <vector>

// A short numeric vector of n components, owned by value (copies are deep). Element access does
// no bounds test: indexes run from 0 to size() - 1.
template <class T>
class point_t {
  public:
    using value_type = T;

    explicit point_t(std::size_t n = 0) : v_(n, T()) {}
    virtual ~point_t() = default;
    point_t(const point_t&) = default;
    point_t& operator=(const point_t&) = default;

    std::size_t size() const { return v_.size(); }
    T& operator[](std::size_t i) { return v_[i]; }
    const T& operator[](std::size_t i) const { return v_[i]; }
    T& at(std::size_t i) { return v_[i]; }
    const T& at(std::size_t i) const { return v_[i]; }

    point_t& operator+=(const point_t& o) {
        for (std::size_t i = 0; i < v_.size(); ++i) v_[i] += o.v_[i];
        return *this;
    }
    point_t& operator-=(const point_t& o) {
        for (std::size_t i = 0; i < v_.size(); ++i) v_[i] -= o.v_[i];
        return *this;
    }
    point_t& operator*=(T s) {
        for (T& c : v_) c *= s;
        return *this;
    }
    // Multiplies by the reciprocal, as the plots expect of their world points.
    point_t& operator/=(T s) { return *this *= T(1) / s; }

  private:
    std::vector<T> v_;
};

// Two components: x (0) and y (1).
template <class T>
class point2d_t : public point_t<T> {
  public:
    point2d_t() : point_t<T>(2) {}
    point2d_t(T x, T y) : point_t<T>(2) {
        (*this)[0] = x;
        (*this)[1] = y;
    }
    point2d_t(const point_t<T>& p) : point_t<T>(p) {}  // NOLINT: arithmetic results convert back

    T& x() { return (*this)[0]; }
    const T& x() const { return (*this)[0]; }
    T& y() { return (*this)[1]; }
    const T& y() const { return (*this)[1]; }
};

// Three components: x (0), y (1) and z (2).
template <class T>
class point3d_t : public point_t<T> {
  public:
    point3d_t() : point_t<T>(3) {}
    point3d_t(T x, T y, T z) : point_t<T>(3) {
        (*this)[0] = x;
        (*this)[1] = y;
        (*this)[2] = z;
    }
    point3d_t(const point_t<T>& p) : point_t<T>(p) {}  // NOLINT: arithmetic results convert back

    T& x() { return (*this)[0]; }
    const T& x() const { return (*this)[0]; }
    T& y() { return (*this)[1]; }
    const T& y() const { return (*this)[1]; }
    T& z() { return (*this)[2]; }
    const T& z() const { return (*this)[2]; }
};

template <class P>
concept point_like = std::derived_from<P, point_t<typename P::value_type>>;

// Arithmetic keeps the operand's type, so a 2D point stays a 2D point.
template <point_like P>
P operator+(P a, const P& b) {
    a += b;
    return a;
}
template <point_like P>
P operator-(P a, const P& b) {
    a -= b;
    return a;
}
template <point_like P>
P operator-(P a) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = -a[i];
    return a;
}
template <point_like P>
P operator*(P a, typename P::value_type s) {
    a *= s;
    return a;
}
template <point_like P>
P operator/(P a, typename P::value_type s) {
    a /= s;
    return a;
}
template <point_like P>
bool operator==(const P& a, const P& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

using spoint2d_t = point2d_t<long>;
using upoint2d_t = point2d_t<unsigned long>;
using rpoint2d_t = point2d_t<long double>;
using rpoint3d_t = point3d_t<long double>;
