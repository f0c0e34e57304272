// The editing operations of section, arrow and detail markers: taking new
// text nodes, moving the points of a leader and the bubble line of a detail
// marker, and moving or turning a marker whose leader points mark places
// in the drawing rather than on the marker. Every operation collects the
// marker's parts first and, when it changed something, marks the marker
// for an update and regenerates its children.
#pragma once

#include "detailing/DgDetailingSymbol.h"

#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"

class OdDgDetailingMarker
{
public:
  explicit OdDgDetailingMarker(OdDgDetailingSymbolImpl& part) : m_part(part) {}

  // New text nodes (each may be null: that role keeps its node). A given
  // node that differs from the role's replaces it (the old one is erased)
  // and becomes a child of the marker; the missing line, circles, leader
  // and shapes are made; text nodes are never made. The size factor and
  // the kind's other value are stored as given, then the marker is
  // regenerated. eNotThatKindOfClass on a marker of another kind, and for
  // a node that is no text node of the marker's dimension.
  OdResult setSectionTextNodes(OdDgElement* t1, OdDgElement* t2, OdDgElement* t3, OdDgElement* t4,
                               double sizeFactor);
  OdResult setArrowTextNodes(OdDgElement* t1, OdDgElement* t2, bool flipped, double sizeFactor);
  OdResult setDetailTextNodes(OdDgElement* t1, OdDgElement* t2, double sizeFactor, double detailRadius);

  // Leader points of arrow and detail markers: vertex 0 of the leader is
  // the marker's own point, leader point i is vertex i + 1 (the classes'
  // getters bring the marker up to date and count from these). An arrow
  // has n - 1 of them; a detail marker n - 2, its last vertex sitting on
  // the bubble (it can still be moved or removed by index). Reading
  // makes nothing; editing makes the missing parts first. Indexes out of range
  // read the zero point and change nothing. On a 3D marker a point is
  // placed on the marker's plane (through the origin, normal to the cell's
  // z direction) before it is stored. A leader that is no line string of
  // the marker's dimension gives OdError(eNotThatKindOfClass).
  OdUInt32 getLeaderPointCount() const;
  OdGePoint3d getLeaderPoint(OdUInt32 index) const;
  void setLeaderPoint(OdUInt32 index, const OdGePoint3d& point);
  // Arrow marker: an empty leader gets the point twice (the marker's point
  // and leader point 0), else it is appended. Detail marker: the leader
  // begins and ends at the origin and the point goes before its last
  // vertex.
  void addLeaderPoint(const OdGePoint3d& point);
  void removeLeaderPoint(OdUInt32 index);

  // Detail marker: the midpoint of the bubble line (the zero point
  // without one), and moving the line so that its midpoint lands on the
  // point, keeping its length and direction.
  OdGePoint3d getLineMidPoint() const;
  void setLineMidPoint(const OdGePoint3d& point);

  // Moves the cell with its children so that its origin lands on the
  // point, or gives it a new transformation. The leader's vertices and a
  // detail marker's line keep their places in the drawing (on a 3D marker
  // flattened onto its plane after the change); the marker is marked for
  // update. Other kinds move as every detailing symbol does.
  OdResult setOrigin(const OdGePoint3d& origin);
  OdResult setTransformation(const OdGeMatrix3d& transformation, bool rebuildAxes);

  // The plane a 3D marker's points are put on: through the cell's origin,
  // normal to the cell's transformation applied to z (z itself when that
  // has no length).
  static OdGePoint3d onMarkerPlane(const OdDgCellHeaderElement& cell, const OdGePoint3d& point);

private:
  bool hasLeader() const;
  OdDgDetailingSymbolImpl& m_part;
};

