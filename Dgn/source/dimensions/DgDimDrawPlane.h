// The plane workings shared by the note, label-line and ordinate drawings:
// when a text reading along a direction would read backwards in the view,
// and the making of their text layouts.
#pragma once

#include "dimensions/DgDimDraw.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"

class OdGiWorldDraw;

namespace dgdim
{
// `v` made unit length, or `fallback` when it is zero (within 1e-10).
OdGeVector3d unitOrFallback(const OdGeVector3d& v, const OdGeVector3d& fallback);
// `v` turned by `angle` about `axis`.
OdGeVector3d turnedAbout(const OdGeVector3d& v, double angle, const OdGeVector3d& axis);
// Whether a text along `e` reads backwards in the view: it turns more than
// a quarter turn away from vx, or exactly a quarter turn and points down
// the view.
bool readsBackwards(const OdGeVector3d& e, const OdGeVector3d& vx, const OdGeVector3d& normal);
// One polyline of two points, with no normal and the default marker.
void drawTwoPointLine(OdGiWorldDraw* wd, const OdGePoint3d& a, const OdGePoint3d& b);
// A text layout of the dimension under `key`: the cached one for the
// drawing's text scale, else one made with the text factory for point
// `index` and the given switches, its text computed for `index` and `value`. Null when
// the factory makes none or its text cannot be laid out, and, with
// `ownKindOnly`, when the factory stood in for the layout the switches ask
// with another one (a text that holds no value must not show one).
OdDgDimTextDrawHolder kindTextLayout(const OdDgDimension& dim, const EDimension& record, OdGiWorldDraw* wd,
                                     OdUInt32 key, OdUInt32 index, double value, bool angular, bool labelLine,
                                     bool note, bool ownKindOnly = false);
} // namespace dgdim
