// The importers of DGN shapes (closed polygons). By the shape import mode
// of the element's dimension, its fill and whether a cell's content is
// being converted, a shape becomes a closed lightweight polyline (with a
// SOLID hatch for a solid fill), a 3D face or a line (small shapes drawn
// continuous), or a region; its gradient and pattern fills follow as
// hatches. What none of that can hold goes to the generic conversion.
#pragma once

#include "OdDbEntities.h"
#include "OdGePoint3dArray.h"
#include "protocol/OdDgnImportPE.h"

class OdDgShape2d;
class OdDgShape3d;

namespace TD_DGN_IMPORT
{
// One template for both: they differ in how a vertex is read (2D vertices
// lie at z = 0).
template <class Shape>
class OdDgShapeImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// The closed lightweight polyline through points in one plane, with the
// thickness; null for points in no plane (or fewer than three).
OdDbPolylinePtr createPlanarPolyline(const OdGePoint3dArray& points, double thickness);

OdDgnImportPE* shape2dImporter();
OdDgnImportPE* shape3dImporter();
} // namespace TD_DGN_IMPORT
