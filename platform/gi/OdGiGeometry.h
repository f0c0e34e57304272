// The drawing interface as far as glyphs are drawn into it: a geometry sink
// taking polylines, circular arcs and circles, and the drawing context that
// hands out its sink and says why it draws.
#pragma once

#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdPlatformTypes.h"

// Marker of a sub-entity; -1 marks none.
typedef OdIntPtr OdGiSelectionMarker;

// Why a drawable is being drawn. Only extents collection changes what a
// glyph produces: then a box stands in for the outline.
enum OdGiRegenType
{
  kOdGiStandardDisplay = 2,
  kOdGiForExtents = 7
};

// How a circular arc through three points is closed.
enum OdGiArcType
{
  kOdGiArcSimple = 0,   // just the arc
  kOdGiArcSector = 1,   // closed through the centre
  kOdGiArcChord = 2     // closed by the chord
};

class OdGiGeometry
{
public:
  virtual ~OdGiGeometry() = default;

  // A connected run of numVertices points.
  virtual void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList,
                        const OdGeVector3d* pNormal = nullptr,
                        const OdGeVector3d* pExtrusion = nullptr,
                        OdGiSelectionMarker baseSubEntMarker = -1) = 0;
  // The circular arc that starts at firstPoint, passes secondPoint and ends
  // at thirdPoint.
  virtual void circularArc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                           const OdGePoint3d& thirdPoint, OdGiArcType arcType = kOdGiArcSimple,
                           const OdGeVector3d* pExtrusion = nullptr) = 0;
  virtual void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                      const OdGeVector3d* pExtrusion = nullptr) = 0;
};

// What a drawable is drawn through.
class OdGiCommonDraw
{
public:
  virtual ~OdGiCommonDraw() = default;

  virtual OdGiGeometry& rawGeometry() const = 0;
  virtual OdGiRegenType regenType() const = 0;
};
