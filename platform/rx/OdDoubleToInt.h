#pragma once
// Doubles that come from a file (coordinates, depths, indexes computed from
// them) become integers only through these. Converting a double whose
// truncated value lies outside the integer type (a NaN, an infinity, a
// coordinate of 1e300) is undefined behaviour, and the result is whatever
// the processor makes of it.
#include <cmath>
#include <limits>
#include <type_traits>

// Whether `v`, truncated toward zero, is a value of T.
template <class T> bool odDoubleFits(double v)
{
  static_assert(std::is_integral<T>::value, "an integer type");
  // Both ends are zero or powers of two, so they are exact as doubles; the
  // upper one is one past T's largest value, which itself may not be.
  const double lowest = static_cast<double>(std::numeric_limits<T>::min());
  const double pastHighest = std::ldexp(1.0, std::numeric_limits<T>::digits);
  const double t = std::trunc(v);
  return t >= lowest && t < pastHighest;
}

// `v` truncated toward zero into `out`, or false with `out` untouched when
// it is not a value of T.
template <class T> bool odDoubleToInt(double v, T& out)
{
  if (!odDoubleFits<T>(v))
    return false;
  out = static_cast<T>(v);
  return true;
}

// `v` truncated toward zero, held at T's ends when it lies beyond them; a
// NaN, which lies nowhere, gives `nanValue`.
template <class T> T odDoubleToIntClamped(double v, T nanValue = T(0))
{
  if (std::isnan(v))
    return nanValue;
  T out;
  if (odDoubleToInt(v, out))
    return out;
  return v < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
}
