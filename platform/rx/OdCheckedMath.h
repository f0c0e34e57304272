// Sums and differences of numbers read from a file, checked.
//
// A file can hold any number. A sum of two of them that does not fit its
// type is undefined for signed types and wraps for unsigned ones, and a
// wrapped offset, size or handle names a place the file never meant (a
// small one, that passes every later bounds check). Readers combine file
// values only through these: each answers false, and leaves `result` as it
// was, when the exact value does not fit T.
#pragma once

#include <type_traits>

template <typename T>
[[nodiscard]] inline bool odCheckedAdd(T a, T b, T& result)
{
  static_assert(std::is_integral<T>::value, "integers only");
  T r;
  if (__builtin_add_overflow(a, b, &r))
    return false;
  result = r;
  return true;
}

template <typename T>
[[nodiscard]] inline bool odCheckedSub(T a, T b, T& result)
{
  static_assert(std::is_integral<T>::value, "integers only");
  T r;
  if (__builtin_sub_overflow(a, b, &r))
    return false;
  result = r;
  return true;
}
