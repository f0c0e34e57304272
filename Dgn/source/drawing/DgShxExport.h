// The shape bytes of one line style symbol in the compiled SHX shape form:
// pen up (2), pen down (1), displacements (8, dx, dy as signed bytes) and
// the end of the shape (0), after an empty name (one zero byte). The
// symbol is scaled so that its larger side spans 127 shape units.
//
// An element draws itself through a vectorizer whose geometry is reduced to
// polylines; polygons are written as open polylines (no closing edge), and
// clip boundaries are ignored. The polyline form serves callers that have
// the geometry at hand.
#pragma once

#include <vector>

#include "OdGeExtents3d.h"
#include "OdGePoint3d.h"
#include "OdStreamBuf.h"

class OdDgElement;

class OdDgShxExport
{
public:
  // Writes the shape of an element: scaled by its geometric extents, then
  // whatever it draws. Geometry that cannot be drawn gives fewer bytes.
  void exportShape(const OdDgElement& element, OdStreamBuf* output);
  // Writes the name byte, every polyline, then pen up and the end mark.
  void exportShape(const OdGeExtents3d& extents, const std::vector<std::vector<OdGePoint3d>>& polylines,
                   OdStreamBuf* output);
  // Starts a shape: position (0, 0), scale from the extents, name byte.
  void beginShape(const OdGeExtents3d& extents, OdStreamBuf* output);
  // Pen up, to the first point, pen down, to each further point; nothing
  // for fewer than two points.
  void emitPolyline(OdUInt32 count, const OdGePoint3d* points);
  void endShape();
  double scale() const { return m_scale; }

private:
  void put(OdUInt8 b);
  void moveTo(double x, double y);
  OdStreamBuf* m_output = nullptr;
  double m_x = 0.0;
  double m_y = 0.0;
  double m_scale = 1.0;
};
