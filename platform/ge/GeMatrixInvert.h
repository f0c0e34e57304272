// Gauss-Jordan inversion with partial pivoting for the square matrices of
// the library, and the other entry-wise work the planar (3 x 3) and spatial
// (4 x 4) matrices share. Internal to the geometry library.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

#include "OdError.h"
#include "OdGeTol.h"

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

  template <int N>
  void setIdentity(double (&e)[N][N])
  {
    for (int r = 0; r < N; ++r)
      for (int c = 0; c < N; ++c)
        e[r][c] = r == c ? 1.0 : 0.0;
  }

  template <int N>
  bool entriesEqual(const double (&a)[N][N], const double (&b)[N][N], double tol)
  {
    for (int r = 0; r < N; ++r)
      for (int c = 0; c < N; ++c)
        if (!(std::fabs(a[r][c] - b[r][c]) <= tol))
          return false;
    return true;
  }

  template <int N>
  void transposeInPlace(double (&e)[N][N])
  {
    for (int r = 0; r < N; ++r)
      for (int c = r + 1; c < N; ++c)
        std::swap(e[r][c], e[c][r]);
  }

  // Through a temporary, so that out may be a; out is untouched on failure.
  template <int N>
  bool invertInto(const double (&a)[N][N], double (&out)[N][N], double tol)
  {
    double inv[N][N];
    if (!invert<N>(a, inv, tol))
      return false;
    std::copy(&inv[0][0], &inv[0][0] + N * N, &out[0][0]);
    return true;
  }

  template <class Matrix>
  Matrix inverseOrThrow(const Matrix& m, const OdGeTol& tol)
  {
    Matrix r;
    if (!m.inverse(r, tol.equalPoint()))
      throw OdError(eInvalidInput, OdString(L"singular matrix cannot be inverted"));
    return r;
  }

  template <class Matrix>
  bool singular(const Matrix& m, const OdGeTol& tol)
  {
    Matrix r;
    return !m.inverse(r, tol.equalPoint());
  }
}
