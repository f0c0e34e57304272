// Gauss-Jordan inversion with partial pivoting for the square matrices of
// the library. Internal to the geometry library.
#pragma once

#include <cmath>
#include <utility>

namespace GeMatrixInvert
{
  // Inverts a (N x N) into inv. False when a pivot is no larger than tol in
  // magnitude (or not a number); inv is then unspecified.
  template <int N>
  bool invert(const double (&a)[N][N], double (&inv)[N][N], double tol)
  {
    double m[N][N];
    for (int r = 0; r < N; ++r)
      for (int c = 0; c < N; ++c)
      {
        m[r][c] = a[r][c];
        inv[r][c] = r == c ? 1.0 : 0.0;
      }
    for (int col = 0; col < N; ++col)
    {
      int pivot = col;
      for (int r = col + 1; r < N; ++r)
        if (std::fabs(m[r][col]) > std::fabs(m[pivot][col]))
          pivot = r;
      if (!(std::fabs(m[pivot][col]) > tol))
        return false;
      if (pivot != col)
        for (int c = 0; c < N; ++c)
        {
          std::swap(m[pivot][c], m[col][c]);
          std::swap(inv[pivot][c], inv[col][c]);
        }
      const double p = m[col][col];
      for (int c = 0; c < N; ++c)
      {
        m[col][c] /= p;
        inv[col][c] /= p;
      }
      for (int r = 0; r < N; ++r)
      {
        if (r == col)
          continue;
        const double f = m[r][col];
        if (f == 0.0)
          continue;
        for (int c = 0; c < N; ++c)
        {
          m[r][c] -= f * m[col][c];
          inv[r][c] -= f * inv[col][c];
        }
      }
    }
    return true;
  }
}
