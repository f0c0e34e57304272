// The filled area of closed loops in a surface's (u, v) parameter plane, as
// a shell of 2D points and a face list: a rectangle that covers all loops is
// clipped against the loops as one complex boundary (a loop inside a loop is
// a hole), and the collector keeps what survives.
#pragma once

#include <vector>

#include "cells/DgClippedShell.h"
#include "OdGePoint2d.h"

// Loops hold (u, v, z) points with z expected flat; empty loops are passed
// over and a last point that repeats the first is dropped. points2d and
// faceList are cleared first; faceList takes the shell form (count, negated
// for a hole, then indices into points2d). True when the face list is not
// empty. Loops whose z spread exceeds the tolerance or whose coordinates are
// not finite give false with an empty face list, and points2d then holds the
// loops' points as gathered; loops that enclose no area the clipper can keep
// give false with both lists empty.
bool odDgDrawSurfaceWithComplexClipBoundary(OdGiCreateClippedShellContours& collector,
                                            const std::vector<std::vector<OdGePoint3d>>& loops,
                                            std::vector<OdGePoint2d>& points2d, std::vector<OdInt32>& faceList,
                                            double tolerance);
