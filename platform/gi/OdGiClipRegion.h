// A clip region in output coordinates (the XY plane; z passes through): a
// rectangle, or polygons filled by the even-odd rule. Viewport borders,
// clip boundaries of block references and hatch boundaries are all clipped
// through it. Polygonal clipping is done by Clipper on integer coordinates
// scaled to the region; subjects are first cut to the region's box in
// floating point, so that far-away points cannot overflow the integers.
// What Clipper needs of a polygonal region (its integer paths) and what the
// quick box tests need (its edges) are made once per region and shared by
// its copies: a region clips many thousands of polylines in a drawing.
#pragma once

#include <memory>
#include <vector>

#include "OdGeExtents2d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"

class OdGiClipRegion
{
public:
  typedef std::vector<OdGePoint2d> Contour;
  typedef std::vector<OdGePoint3d> Piece;

  // Unbounded: clips nothing.
  OdGiClipRegion() = default;
  static OdGiClipRegion rectangle(const OdGePoint2d& corner1, const OdGePoint2d& corner2);
  // Contours with fewer than three points are dropped; no contour left
  // gives an empty region (everything clipped away). One contour that is an
  // axis-aligned rectangle gives a rectangle region.
  static OdGiClipRegion polygons(const std::vector<Contour>& contours);

  bool isUnbounded() const { return m_kind == kUnbounded; }
  bool isEmpty() const { return m_kind == kEmpty; }
  bool isRectangle() const { return m_kind == kRect; }
  const OdGeExtents2d& bounds() const { return m_bounds; }
  const std::vector<Contour>& contours() const { return m_contours; }

  // The common part of two regions.
  OdGiClipRegion intersectWith(const OdGiClipRegion& other) const;

  // The parts of an open polyline inside the region.
  void clipPolyline(const OdGePoint3d* points, int count, std::vector<Piece>& pieces) const;
  // The part of a closed area (contours filled even-odd: an outline and its
  // holes) inside the region, as contours to fill even-odd. Contours that
  // cross one another more than a drawn area ever does give nothing: their
  // clipped form would grow with the square of their length.
  void clipArea(const std::vector<Piece>& contours, std::vector<Piece>& result) const;
  // An area's contours (filled even-odd, crossing none of the others) as a
  // shell: a vertex list and a face list of counts and indexes. A contour
  // inside an even number of the others is an outline and starts a face;
  // one inside an odd number is a hole (a negative count) of the outline
  // nearest round it, so separate outlines stay separate faces and an
  // island inside a hole is a face of its own. Contours with fewer than
  // three points are passed over.
  static void shellOfArea(const std::vector<Piece>& contours, std::vector<OdGePoint3d>& vertices,
                          std::vector<OdInt32>& faces);

  // Whether a box lies wholly inside or wholly outside the region (false
  // when unsure: a box that touches the region's border is neither).
  bool containsBox(const OdGeExtents2d& box) const;
  bool missesBox(const OdGeExtents2d& box) const;

  // The even-odd rule for one point (borders count as inside for
  // rectangles only).
  bool containsPoint(const OdGePoint2d& point) const;

  struct Prepared;

private:
  enum Kind
  {
    kUnbounded,
    kEmpty,
    kRect,
    kPolygons
  };
  Kind m_kind = kUnbounded;
  OdGeExtents2d m_bounds;
  std::vector<Contour> m_contours;
  std::shared_ptr<const Prepared> m_prepared;  // polygons only
};
