#include "detailing/DgDetailingMarker.h"
#include "detailing/DgDetailingParts.h"

#include <cmath>
#include <vector>

#include "OdError.h"
#include "cells/DgCellHeaderElements.h"
#include "elements/DgElement.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "text/DgTextElements.h"

using namespace OdDgDetailingParts;

namespace
{
constexpr double kTol = 1e-10;
typedef OdDgDetailingSymbolImpl Part;

// Write access for the length of an edit; the mode the element had comes
// back afterwards.
class WriteAccess
{
public:
  explicit WriteAccess(OdDgElement* e) : m_e(e)
  {
    if (m_e)
    {
      m_mode = m_e->openMode();
      if (m_mode != kDgForWrite && m_mode != kDgForNotify)
        m_e->setOpenMode(kDgForWrite);
    }
  }
  WriteAccess(const WriteAccess&) = delete;
  WriteAccess& operator=(const WriteAccess&) = delete;
  ~WriteAccess()
  {
    if (m_e && m_mode != kDgForWrite && m_mode != kDgForNotify && m_e->openMode() == kDgForWrite)
      m_e->downgradeOpen();
  }

private:
  OdDgElement* m_e;
  OdDgOpenMode m_mode = kDgForRead;
};

// The dimension of the marker's class: a new 3D kind has a 2D head until
// its cell takes its first field or child.
bool threeDOf(const OdDgCellHeaderElement& cell) { return cell.isKindOf(OdDgCellHeader3d::desc()); }

bool isLeaderKind(OdUInt32 kind) { return kind == Part::kArrowMarker || kind == Part::kDetailMarker; }

// Marks the marker for an update and regenerates it; the texts are laid
// out again only when an update was already due.
void markAndRebuild(Part& part)
{
  const bool before = part.needsUpdate();
  part.setNeedsUpdate(true);
  part.rebuild(false, before);
}

// A part of the marker's dimension: class T2 on a 2D marker, T3 on a 3D
// one; an element of another class is refused.
template <class T2, class T3>
OdDgElement* asPartOf(const OdDgElementPtr& e, bool threeD)
{
  if (e.isNull())
    return nullptr;
  if (threeD ? !dynamic_cast<T3*>(e.get()) : !dynamic_cast<T2*>(e.get()))
    throw OdError(eNotThatKindOfClass);
  return e.get();
}
OdDgElement* asLeader(const OdDgElementPtr& e, bool threeD)
{
  return asPartOf<OdDgLineString2d, OdDgLineString3d>(e, threeD);
}
OdDgElement* asLine(const OdDgElementPtr& e, bool threeD) { return asPartOf<OdDgLine2d, OdDgLine3d>(e, threeD); }

void dropVertex(OdDgElement* e, OdUInt32 i)
{
  if (auto* m = dynamic_cast<OdDgMultiVertex2d*>(e))
    m->removeVertexAt(i);
  else if (auto* m3 = dynamic_cast<OdDgMultiVertex3d*>(e))
    m3->removeVertexAt(i);
}

OdDgElementPtr addPart(OdDgCellHeaderElement& cell, OdDgElementPtr e)
{
  giveSymbology(*e, cell);
  cell.appendMember(e.get());
  return e;
}
// The filled pointer of an arrow marker: a line string and an arc.
OdDgElementPtr addPointer(OdDgCellHeaderElement& cell, bool threeD)
{
  OdSmartPtr<OdDgComplexShape> shape = OdDgComplexShape::createObject();
  shape->set3dFlag(threeD);
  addPart(cell, OdDgElementPtr(shape));
  fillPointer(*shape, cell, threeD);
  return OdDgElementPtr(shape);
}

// A detail marker's new bubble line: along the cell's x axis from
// ((R - s) / 2) to ((R + s) / 2) past the origin.
OdDgElementPtr addDetailLine(OdDgCellHeaderElement& cell, bool threeD, double radius, double size)
{
  const OdGeMatrix3d M = cell.getTransformation();
  OdGeVector3d x(M(0, 0), M(1, 0), threeD ? M(2, 0) : 0.0);
  const double len = x.length();
  x = len > kTol ? x / len : OdGeVector3d(1.0, 0.0, 0.0);
  OdGePoint3d o = cell.getOrigin();
  if (!threeD)
    o.z = 0.0;
  OdDgElementPtr line = newLine(threeD);
  setLine(line.get(), o + x * ((radius - size) / 2.0), o + x * ((radius + size) / 2.0));
  return addPart(cell, line);
}

// The text nodes of a kind, by role.
std::vector<int> textRoles(OdUInt32 kind)
{
  switch (kind)
  {
  case Part::kSectionMarker: return {Part::kSecText1, Part::kSecText2, Part::kSecText3, Part::kSecText4};
  case Part::kArrowMarker: return {Part::kArrText1, Part::kArrText2};
  case Part::kDetailMarker: return {Part::kDetText1, Part::kDetText2};
  default: return {};
  }
}

bool isTextNodeOf(const OdDgElement* e, bool threeD)
{
  return threeD ? dynamic_cast<const OdDgTextNode3d*>(e) != nullptr : dynamic_cast<const OdDgTextNode2d*>(e) != nullptr;
}

// Steps 1 to 4 of taking new text nodes: the roles' old nodes that are
// replaced go, the new ones take their places in the child order (so that
// the next collection finds each in its role), the others are appended.
// `found` holds the parts collected without creation.
void takeTextNodes(Part& part, std::vector<OdDgElementPtr>& found, const std::vector<OdDgElement*>& given)
{
  OdDgCellHeaderElement& cell = *part.owner();
  const std::vector<int> roles = textRoles(part.getDetailingSymbolKind());
  for (std::size_t k = 0; k < roles.size() && k < given.size(); ++k)
  {
    OdDgElement* t = given[k];
    OdDgElementPtr& old = found[static_cast<std::size_t>(roles[k])];
    if (!t || (!old.isNull() && old.get() == t))
      continue;
    cell.appendMember(t);
    if (!old.isNull())
    {
      std::vector<OdDgElementId> moved{t->elementId()};
      if (!t->elementId().isNull() && !old->elementId().isNull())
        cell.reorderChildren(moved, {old->elementId()}, 2);
      WriteAccess w(old.get());
      old->erase(true);
    }
    old = OdDgElementPtr(t);
  }
}

OdGeVector3d planeNormal(const OdDgCellHeaderElement& cell)
{
  const OdGeMatrix3d M = cell.getTransformation();
  OdGeVector3d n(M(0, 2), M(1, 2), M(2, 2));
  const double len = n.length();
  return len > kTol ? n / len : OdGeVector3d(0.0, 0.0, 1.0);
}

// The leader a point edit works on (arrow and detail markers keep it in
// the same role), the marker's missing parts made first; null, nothing
// made, for a kind without a leader.
OdDgElementPtr leaderToEdit(Part& part)
{
  static_assert(static_cast<int>(Part::kArrLeader) == static_cast<int>(Part::kDetLeader), "one leader role");
  if (!part.owner() || !isLeaderKind(part.getDetailingSymbolKind()))
    return OdDgElementPtr();
  const std::vector<OdDgElementPtr> found = part.collectParts(true, false);
  return OdDgElementPtr(asLeader(found[Part::kArrLeader], threeDOf(*part.owner())));
}

// What the text node setters share: the kind, the values (`finite`) and
// the given nodes are checked (a node must be a text node of the marker's
// dimension), then `take` makes the parts the kind lacks and takes the
// nodes, the parts found without creation at hand; the marker is then
// marked for update and regenerated.
template <class Take>
OdResult takeTextNodesOf(Part& part, OdUInt32 kind, bool finite, const std::vector<OdDgElement*>& given, Take take)
{
  if (part.getDetailingSymbolKind() != kind || !part.owner())
    return eNotThatKindOfClass;
  if (!finite)
    return eInvalidInput;
  OdDgCellHeaderElement& cell = *part.owner();
  const bool threeD = threeDOf(cell);
  for (OdDgElement* t : given)
    if (t && !isTextNodeOf(t, threeD))
      return eNotThatKindOfClass;
  {
    OdDgDetailingBusyScope guard(part);
    std::vector<OdDgElementPtr> found = part.collectParts(false, false);
    take(cell, threeD, found);
    part.setNeedsUpdate(true);
    part.setReactorsPending(true);
  }
  part.rebuild(false, true);
  return eOk;
}

// Where a point of the marker goes: flat on a 2D marker, on its plane on a
// 3D one.
OdGePoint3d placed(const OdDgCellHeaderElement& cell, const OdGePoint3d& p)
{
  if (!threeDOf(cell))
    return OdGePoint3d(p.x, p.y, 0.0);
  return OdDgDetailingMarker::onMarkerPlane(cell, p);
}
} // namespace

// ---------------------------------------------------------------------------

OdGePoint3d OdDgDetailingMarker::onMarkerPlane(const OdDgCellHeaderElement& cell, const OdGePoint3d& point)
{
  const OdGeVector3d n = planeNormal(cell);
  const OdGePoint3d o = cell.getOrigin();
  return point - n * (point - o).dotProduct(n);
}

OdResult OdDgDetailingMarker::setSectionTextNodes(OdDgElement* t1, OdDgElement* t2, OdDgElement* t3,
                                                  OdDgElement* t4, double sizeFactor)
{
  const std::vector<OdDgElement*> given{t1, t2, t3, t4};
  return takeTextNodesOf(m_part, Part::kSectionMarker, std::isfinite(sizeFactor), given,
                         [&](OdDgCellHeaderElement& cell, bool threeD, std::vector<OdDgElementPtr>& found) {
                           takeTextNodes(m_part, found, given);
                           if (found[Part::kSecLine].isNull())
                             addPart(cell, newLine(threeD));
                           if (found[Part::kSecCircle].isNull())
                             addPart(cell, newArc(threeD));
                           m_part.storeSizeFactor(sizeFactor);
                         });
}

OdResult OdDgDetailingMarker::setArrowTextNodes(OdDgElement* t1, OdDgElement* t2, bool flipped, double sizeFactor)
{
  const std::vector<OdDgElement*> given{t1, t2};
  return takeTextNodesOf(m_part, Part::kArrowMarker, std::isfinite(sizeFactor), given,
                         [&](OdDgCellHeaderElement& cell, bool threeD, std::vector<OdDgElementPtr>& found) {
                           // The missing parts come first here, the text nodes after them.
                           if (found[Part::kArrCircle].isNull())
                             addPart(cell, newArc(threeD));
                           if (found[Part::kArrLine].isNull())
                             addPart(cell, newLine(threeD));
                           if (found[Part::kArrPointer].isNull())
                             addPointer(cell, threeD);
                           if (found[Part::kArrLeader].isNull())
                             addPart(cell, newLineString(threeD));
                           if (found[Part::kArrHead].isNull())
                             addPart(cell, newShape(threeD));
                           takeTextNodes(m_part, found, given);
                           m_part.storeSizeFactor(sizeFactor);
                           m_part.storeFlipSide(flipped);
                         });
}

OdResult OdDgDetailingMarker::setDetailTextNodes(OdDgElement* t1, OdDgElement* t2, double sizeFactor,
                                                 double detailRadius)
{
  const std::vector<OdDgElement*> given{t1, t2};
  const bool finite = std::isfinite(sizeFactor) && std::isfinite(detailRadius);
  return takeTextNodesOf(m_part, Part::kDetailMarker, finite, given,
                         [&](OdDgCellHeaderElement& cell, bool threeD, std::vector<OdDgElementPtr>& found) {
                           // The area circle before the bubble: the first arc among the
                           // children is taken for the area when they are collected again.
                           const bool noArea = found[Part::kDetArea].isNull();
                           const bool noBubble = found[Part::kDetBubble].isNull();
                           if (noArea)
                             addPart(cell, newArc(threeD));
                           if (noBubble)
                             addPart(cell, newArc(threeD));
                           if (found[Part::kDetLine].isNull())
                             addDetailLine(cell, threeD, detailRadius, sizeFactor);
                           if (found[Part::kDetLeader].isNull())
                             addPart(cell, newLineString(threeD));
                           takeTextNodes(m_part, found, given);
                           m_part.storeSizeFactor(sizeFactor);
                           m_part.storeDetailAreaRadius(detailRadius);
                         });
}

// ---------------------------------------------------------------------------

bool OdDgDetailingMarker::hasLeader() const
{
  return m_part.owner() && isLeaderKind(m_part.getDetailingSymbolKind());
}

OdUInt32 OdDgDetailingMarker::getLeaderPointCount() const
{
  if (!hasLeader())
    return 0;
  const std::vector<OdDgElementPtr> found = m_part.collectParts(false, false);
  const OdDgElement* leader = asLeader(found[Part::kArrLeader], threeDOf(*m_part.owner()));
  if (!leader)
    return 0;
  const OdUInt32 n = vertexCount(leader);
  // A detail leader's last vertex sits on the bubble: like its first, it
  // is the marker's, not a leader point.
  if (m_part.getDetailingSymbolKind() == Part::kDetailMarker)
    return n < 2 ? 0 : n - 2;
  return n == 0 ? 0 : n - 1;
}

OdGePoint3d OdDgDetailingMarker::getLeaderPoint(OdUInt32 index) const
{
  if (!hasLeader())
    return OdGePoint3d();
  const std::vector<OdDgElementPtr> found = m_part.collectParts(false, false);
  const OdDgElement* leader = asLeader(found[Part::kArrLeader], threeDOf(*m_part.owner()));
  if (!leader)
    return OdGePoint3d();
  const OdUInt32 n = vertexCount(leader);
  const OdUInt32 points =
      m_part.getDetailingSymbolKind() == Part::kDetailMarker ? (n < 2 ? 0 : n - 2) : (n == 0 ? 0 : n - 1);
  if (index >= points)
    return OdGePoint3d();
  return vertexAt(leader, index + 1);
}

void OdDgDetailingMarker::setLeaderPoint(OdUInt32 index, const OdGePoint3d& point)
{
  const OdDgElementPtr held = leaderToEdit(m_part);
  OdDgElement* leader = held.get();
  if (!leader)
    return;
  OdDgCellHeaderElement& cell = *m_part.owner();
  const OdUInt32 n = vertexCount(leader);
  if (index >= n || index + 1 >= n)
    return;
  {
    WriteAccess w(leader);
    setVertexAt(leader, index + 1, placed(cell, point));
  }
  markAndRebuild(m_part);
}

void OdDgDetailingMarker::addLeaderPoint(const OdGePoint3d& point)
{
  const OdDgElementPtr held = leaderToEdit(m_part);
  OdDgElement* leader = held.get();
  if (!leader)
    return;
  OdDgCellHeaderElement& cell = *m_part.owner();
  const OdGePoint3d p = placed(cell, point);
  {
    WriteAccess w(leader);
    const OdUInt32 n = vertexCount(leader);
    if (m_part.getDetailingSymbolKind() == Part::kArrowMarker)
    {
      // The first point also stands for the marker's own point.
      if (n == 0)
        addVertex(leader, p);
      addVertex(leader, p);
    }
    else
    {
      // A detail leader begins and ends at the origin; points go before
      // its last vertex.
      const OdGePoint3d o = placed(cell, cell.getOrigin());
      if (n == 0)
      {
        addVertex(leader, o);
        addVertex(leader, p);
        addVertex(leader, o);
      }
      else if (n == 1)
      {
        addVertex(leader, p);
        addVertex(leader, o);
      }
      else
      {
        const OdGePoint3d last = vertexAt(leader, n - 1);
        setVertexAt(leader, n - 1, p);
        addVertex(leader, last);
      }
    }
  }
  markAndRebuild(m_part);
}

void OdDgDetailingMarker::removeLeaderPoint(OdUInt32 index)
{
  const OdDgElementPtr held = leaderToEdit(m_part);
  OdDgElement* leader = held.get();
  if (!leader)
    return;
  const OdUInt32 n = vertexCount(leader);
  if (index >= n || index + 1 >= n)
    return;
  {
    WriteAccess w(leader);
    dropVertex(leader, index + 1);
  }
  markAndRebuild(m_part);
}

OdGePoint3d OdDgDetailingMarker::getLineMidPoint() const
{
  if (!m_part.owner() || m_part.getDetailingSymbolKind() != Part::kDetailMarker)
    return OdGePoint3d();
  const std::vector<OdDgElementPtr> found = m_part.collectParts(false, false);
  const OdDgElement* line = asLine(found[Part::kDetLine], threeDOf(*m_part.owner()));
  if (!line)
    return OdGePoint3d();
  OdGePoint3d a, b;
  lineEnds(line, a, b);
  return a + (b - a) * 0.5;
}

void OdDgDetailingMarker::setLineMidPoint(const OdGePoint3d& point)
{
  if (!m_part.owner() || m_part.getDetailingSymbolKind() != Part::kDetailMarker)
    return;
  const std::vector<OdDgElementPtr> found = m_part.collectParts(true, false);
  OdDgCellHeaderElement& cell = *m_part.owner();
  OdDgElement* line = asLine(found[Part::kDetLine], threeDOf(cell));
  if (!line)
    return;
  {
    WriteAccess w(line);
    OdGePoint3d a, b;
    lineEnds(line, a, b);
    const OdGeVector3d shift = placed(cell, point) - (a + (b - a) * 0.5);
    setLine(line, a + shift, b + shift);
  }
  markAndRebuild(m_part);
}

// ---------------------------------------------------------------------------

namespace
{
// What an arrow or detail marker keeps in the drawing while its cell
// moves: the leader's vertices and a detail marker's line ends.
struct Kept
{
  OdDgElementPtr leader, line;
  std::vector<OdGePoint3d> vertices;
  OdGePoint3d start, end;
};

Kept keep(Part& part)
{
  Kept k;
  const bool threeD = threeDOf(*part.owner());
  const std::vector<OdDgElementPtr> found = part.collectParts(false, false);
  if (asLeader(found[Part::kArrLeader], threeD))
  {
    k.leader = found[Part::kArrLeader];
    const OdUInt32 n = vertexCount(k.leader.get());
    for (OdUInt32 i = 0; i < n; ++i)
      k.vertices.push_back(vertexAt(k.leader.get(), i));
  }
  if (part.getDetailingSymbolKind() == Part::kDetailMarker && asLine(found[Part::kDetLine], threeD))
  {
    k.line = found[Part::kDetLine];
    lineEnds(k.line.get(), k.start, k.end);
  }
  return k;
}

void putBack(Part& part, const Kept& k)
{
  const OdDgCellHeaderElement& cell = *part.owner();
  if (!k.leader.isNull())
  {
    WriteAccess w(k.leader.get());
    const OdUInt32 n = std::min<OdUInt32>(vertexCount(k.leader.get()), static_cast<OdUInt32>(k.vertices.size()));
    for (OdUInt32 i = 0; i < n; ++i)
      setVertexAt(k.leader.get(), i, placed(cell, k.vertices[i]));
  }
  if (!k.line.isNull())
  {
    WriteAccess w(k.line.get());
    setLine(k.line.get(), placed(cell, k.start), placed(cell, k.end));
  }
}
} // namespace

OdResult OdDgDetailingMarker::setOrigin(const OdGePoint3d& origin)
{
  if (!m_part.owner())
    return eOk;
  const bool threeD = threeDOf(*m_part.owner());
  if (!hasLeader())
    return threeD ? m_part.setOrigin3d(origin) : m_part.setOrigin2d(origin);
  const Kept k = keep(m_part);
  const OdResult res = threeD ? m_part.setOrigin3d(origin) : m_part.setOrigin2d(origin);
  if (res != eOk)
    return res;
  putBack(m_part, k);
  m_part.setNeedsUpdate(true);
  return eOk;
}

OdResult OdDgDetailingMarker::setTransformation(const OdGeMatrix3d& transformation, bool rebuildAxes)
{
  if (!m_part.owner())
    return eOk;
  const bool threeD = threeDOf(*m_part.owner());
  if (!hasLeader())
    return threeD ? m_part.setTransformation3d(transformation, rebuildAxes)
                  : m_part.setTransformation2d(transformation, rebuildAxes);
  const Kept k = keep(m_part);
  const OdResult res = threeD ? m_part.setTransformation3d(transformation, rebuildAxes)
                              : m_part.setTransformation2d(transformation, rebuildAxes);
  if (res != eOk)
    return res;
  putBack(m_part, k);
  m_part.setNeedsUpdate(true);
  return eOk;
}
