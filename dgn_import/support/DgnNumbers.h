// The tolerance every importer compares sizes, scales and divisors read
// from a DGN file against, and the finiteness tests of the values it
// hands to the drawing: a damaged file may hold any 64-bit pattern.
#pragma once

#include <cmath>

#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

namespace TD_DGN_IMPORT
{
constexpr double kDgnZeroTolerance = 1e-10;

// A value within the tolerance of 0 is no size; a value that is not a
// number is none either, so that callers fall back instead of spreading it.
inline bool isNearZero(double v) { return !(std::fabs(v) > kDgnZeroTolerance); }

// A divisor from the file: one too close to 0 counts as 1.
inline double divisorOr1(double v) { return isNearZero(v) ? 1.0 : v; }

inline bool isFinitePoint(const OdGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
inline bool isFiniteVector(const OdGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace TD_DGN_IMPORT
