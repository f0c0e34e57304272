/*
 * Keeps the children of a section, arrow, detail or title symbol in step with its settings, its
 * texts and the placement of its cell. Setters, placement changes and the text reactors mark an
 * update as due; refresh() or rebuild() then finds the children by role, measures the texts and
 * sets every other part out from their size. A busy flag keeps the symbol's own edits from coming
 * back through the reactors as new changes. The settings are read from X-attributes of the cell
 * and written back to them when they differ from what was loaded.
 */
#include "elements/DgElement.h"

#include <algorithm>
#include <cmath>

#include "geometry/DgArcElements.h"
#include "geometry/DgComplexElements.h"
#include "extensions/DgExtensionClasses.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgPoolLock.h"
#include "text/DgTextEnvironmentCache.h"
#include "text/DgTextNodeLayout.h"
#include "extensions/DgXAttributesClip.h"
#include "OdError.h"
#include "OdGeQuaternion.h"
#include "OdRxObjectImpl.h"
#include "cells/DgCellHeaderElements.h"
#include "detailing/DgDetailingSymbol.h"
#include "detailing/DgDetailingMarker.h"
#include "detailing/DgDetailingParts.h"
#include "storage/DgFiler.h"
#include "database/DgDatabase.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgTextRecord.h"

using namespace OdDgDetailingParts;

namespace
{
// Ends the write access a child was opened with. A resident child is
// closed (its close hook, the close-time notice); a child of a symbol
// outside any database has nothing to close or tell, but it is looked at
// and changed the same way, so it goes back to read access all the same.
void endWriteAccess(OdDgElement& child)
{
  if (child.isDBRO())
    child.downgradeOpen();
  else if (child.openMode() == kDgForWrite)
    child.setOpenMode(kDgForRead);
}

constexpr double kPi = 3.14159265358979323846;
// An absolute tolerance, used alike for lengths, factors and scales; it does not grow with the
// size of the drawing.
constexpr double kTol = 1e-10;
constexpr OdUInt32 kSettingsHandler = 0x57000000;
constexpr OdUInt32 kMarkerHandler = 0x56EC0000;

bool isZero(double v) { return std::fabs(v) <= kTol; }

// Opens an element for write and ends that access when asked; the mode it
// had comes back when the run is over unless the write access was ended.
// With `noUndo` nothing is recorded for the element while it is held: the
// regeneration of a symbol's graphics is no change of its own.
class OpenChild
{
public:
  // An empty holder, whose get() is null. rebuild() makes one for each role up front and uses that
  // null to tell which children are still to be opened.
  OpenChild() = default;
  explicit OpenChild(const OdDgElementPtr& e, bool noUndo = false) : m_e(e)
  {
    if (!m_e.isNull())
    {
      m_mode = m_e->openMode();
      if (m_mode != kDgForWrite && m_mode != kDgForNotify)
        m_e->setOpenMode(kDgForWrite);
      if (noUndo)
      {
        m_e->adjustUndoSuppression(true);
        m_noUndo = true;
      }
    }
  }
  // The source gives up both the element and the undo mark; otherwise its destructor would lower
  // the suppression a second time and end the write access the new holder relies on.
  OpenChild(OpenChild&& o) noexcept : m_e(o.m_e), m_mode(o.m_mode), m_closed(o.m_closed), m_noUndo(o.m_noUndo)
  {
    o.m_e = OdDgElementPtr();
    o.m_noUndo = false;
  }
  OpenChild& operator=(OpenChild&& o) noexcept
  {
    // What this holder had is let go first, so assigning to a filled slot cannot leave an element
    // suppressed or open.
    release();
    m_e = o.m_e;
    m_mode = o.m_mode;
    m_closed = o.m_closed;
    m_noUndo = o.m_noUndo;
    o.m_e = OdDgElementPtr();
    o.m_noUndo = false;
    return *this;
  }
  ~OpenChild() { release(); }
  OdDgElement* get() const { return m_e.get(); }
  // Unlike release(), this ends write access even when the element was already open for write
  // before the holder took it. Notify mode is left alone in both.
  void close()
  {
    lowerUndo();
    if (!m_e.isNull() && !m_closed && m_e->openMode() == kDgForWrite)
      endWriteAccess(*m_e);
    m_closed = true;
  }

private:
  // Clearing the mark makes this harmless to repeat: close() followed by the destructor lowers the
  // count once.
  void lowerUndo()
  {
    if (m_noUndo && !m_e.isNull())
      m_e->adjustUndoSuppression(false);
    m_noUndo = false;
  }
  // Gives back only access this holder took itself: an element that came in open for write or
  // notify stays as it was.
  void release()
  {
    lowerUndo();
    if (m_e.isNull() || m_closed)
      return;
    if (m_mode != kDgForWrite && m_mode != kDgForNotify && m_e->openMode() == kDgForWrite)
      endWriteAccess(*m_e);
    m_closed = true;
  }
  OdDgElementPtr m_e;
  OdDgOpenMode m_mode = kDgForRead;
  bool m_closed = false;
  bool m_noUndo = false;
};

// Sizes both m_childIds and the vector collectParts returns, so the role numbers of a kind can
// index either. A kind that is none of the three markers counts as a title text.
int roleCount(OdUInt32 kind)
{
  switch (kind)
  {
  case OdDgDetailingSymbolImpl::kSectionMarker: return OdDgDetailingSymbolImpl::kSecRoles;
  case OdDgDetailingSymbolImpl::kArrowMarker: return OdDgDetailingSymbolImpl::kArrRoles;
  case OdDgDetailingSymbolImpl::kDetailMarker: return OdDgDetailingSymbolImpl::kDetRoles;
  default: return OdDgDetailingSymbolImpl::kTtlRoles;
  }
}

// A full circle, its calls in the order the kind asks for: the 2D order
// (origin, start, sweep, axes) or the 3D order (origin, axes, start, sweep,
// then the rotation when one is given).
void setCircle(OdDgElement* e, const OdGePoint3d& centre, double radius, const OdGeQuaternion* rotation)
{
  if (auto* a = dynamic_cast<OdDgArc2d*>(e))
  {
    a->setOrigin(flat(centre));
    a->setStartAngle(0.0);
    a->setSweepAngle(2.0 * kPi);
    a->setPrimaryAxis(radius);
    a->setSecondaryAxis(radius);
  }
  else if (auto* a3 = dynamic_cast<OdDgArc3d*>(e))
  {
    a3->setOrigin(centre);
    if (rotation)
    {
      a3->setPrimaryAxis(radius);
      a3->setSecondaryAxis(radius);
      a3->setStartAngle(0.0);
      a3->setSweepAngle(2.0 * kPi);
      a3->setRotation(*rotation);
    }
    else
    {
      a3->setStartAngle(0.0);
      a3->setSweepAngle(2.0 * kPi);
      a3->setPrimaryAxis(radius);
      a3->setSecondaryAxis(radius);
    }
  }
}

// The old vertices go first, so the element ends up with exactly these points. An element that has
// no vertices is left as it is.
void setVertices(OdDgElement* e, const std::vector<OdGePoint3d>& points)
{
  if (auto* m = dynamic_cast<OdDgMultiVertex2d*>(e))
    m->removeAllVertices();
  else if (auto* m3 = dynamic_cast<OdDgMultiVertex3d*>(e))
    m3->removeAllVertices();
  for (const OdGePoint3d& p : points)
    addVertex(e, p);
}

// The unit direction from a to b, `fallback` when they (nearly) coincide.
OdGeVector3d direction(const OdGePoint3d& a, const OdGePoint3d& b, const OdGeVector3d& fallback)
{
  const OdGeVector3d d = b - a;
  const double len = d.length();
  if (len <= kTol)
    return fallback;
  return d / len;
}

// The counter-clockwise angle of v about z from `from`, in [0, 2 pi).
double ccwAngle(const OdGeVector3d& from, const OdGeVector3d& v, const OdGeVector3d& z)
{
  // The cross product along z gives the sine part and the dot product the cosine part, so the
  // lengths of the vectors cancel out. For from = (1, 0, 0), v = (0, -1, 0) and z = (0, 0, 1),
  // atan2(-1, 0) is -pi/2, which comes back as 3 pi/2.
  const double a = std::atan2(from.crossProduct(v).dotProduct(z), from.dotProduct(v));
  return a < 0.0 ? a + 2.0 * kPi : a;
}

// The frame the placement works in.
struct Frame
{
  bool threeD = false;
  OdGePoint3d O;
  OdGeVector3d X, Y, Z;
  double angle = 0.0;
  OdGeQuaternion q;
};

// A vector too short to divide by comes back unchanged, so a collapsed axis stays (nearly) zero
// instead of turning into infinities.
OdGeVector3d normalised(OdGeVector3d v)
{
  const double len = v.length();
  return len > kTol ? v / len : v;
}

// `unitForShortAxes`: a 3D axis of (nearly) no length becomes the unit
// axis of its place instead of staying as it is (title texts; the markers
// work with the axes as the cell holds them).
Frame frameOf(const OdDgCellHeaderElement& cell, bool unitForShortAxes = false)
{
  Frame f;
  // The class decides, as for the parts the frame places: a record read
  // with a head of the other dimension keeps the parts of its class.
  f.threeD = cell.isKindOf(OdDgCellHeader3d::desc());
  f.O = cell.getOrigin();
  if (!f.threeD)
    f.O.z = 0.0;
  // The columns of the cell's matrix are its axes. Their lengths carry the cell's scale, which
  // normalising takes out: the symbol's size comes from its texts and settings, not from this
  // frame.
  const OdGeMatrix3d M = cell.getTransformation();
  OdGeVector3d mx(M(0, 0), M(1, 0), M(2, 0));
  OdGeVector3d my(M(0, 1), M(1, 1), M(2, 1));
  OdGeVector3d mz(M(0, 2), M(1, 2), M(2, 2));
  if (f.threeD && unitForShortAxes)
  {
    if (mx.length() <= kTol)
      mx = OdGeVector3d::kXAxis;
    if (my.length() <= kTol)
      my = OdGeVector3d::kYAxis;
    if (mz.length() <= kTol)
      mz = OdGeVector3d::kZAxis;
  }
  f.X = normalised(mx);
  f.Y = normalised(my);
  f.Z = f.threeD ? normalised(mz) : OdGeVector3d(0.0, 0.0, 1.0);
  if (!f.threeD)
  {
    f.X.z = 0.0;
    f.Y.z = 0.0;
    // A collapsed x axis has no direction, so the angle is zero. Otherwise it lands in [0, 2 pi):
    // an x axis along (0, -1) gives -pi/2 and then 3 pi/2.
    f.angle = mx.length() <= kTol ? 0.0 : std::atan2(f.X.y, f.X.x);
    if (f.angle < 0.0)
      f.angle += 2.0 * kPi;
  }
  else
  {
    // The rotation of the transposed, normalised frame.
    OdGeMatrix3d R;
    // Taken from mx, my and mz so that unit axes put in above for short ones reach the rotation
    // too.
    const OdGeVector3d axes[3] = {mx, my, mz};
    for (int c = 0; c < 3; ++c)
    {
      const OdGeVector3d a = normalised(axes[c]);
      R(0, c) = a.x;
      R(1, c) = a.y;
      R(2, c) = a.z;
    }
    f.q.set(R.transpose());
  }
  return f;
}

// The nodes' texts are measured with the fonts of the node's database.
OdDgTextEnvironment environmentOf(const OdDgElement& e, std::shared_ptr<const OdDgTextTables>& tables)
{
  // The caller's shared pointer keeps the tables alive while it works with the environment made
  // from them. Without tables a default environment is returned.
  tables = odDgTextTablesOf(e.database());
  return tables ? tables->environment(nullptr) : OdDgTextEnvironment{};
}

// Title texts space themselves by the height of the block, markers by the tallest single text, so
// both are measured.
struct Measure
{
  double width = 0.0;
  double height = 0.0;  // of the whole block, all its lines
  double maxTextHeight = 0.0;
};

// With relayout the node is first turned to the frame, justified and laid out, and the size is
// taken after that; without it the node is measured as it stands, its rotation and justification
// untouched. The caller must hold the node open for write when relayout is set.
Measure layOutNode(OdDgTextNodeElement& node, bool relayout, OdUInt16 justification, const Frame& f)
{
  std::shared_ptr<const OdDgTextTables> tables;
  const OdDgTextEnvironment env = environmentOf(node, tables);
  if (relayout)
  {
    if (auto* n2 = dynamic_cast<OdDgTextNode2d*>(&node))
      n2->setRotation(f.angle);
    else if (auto* n3 = dynamic_cast<OdDgTextNode3d*>(&node))
      n3->setOrientation(f.q);
    node.setJustification(justification);
    node.relayout(env);
  }
  // This vector holds the text elements while the raw record pointers below are in use, so it has
  // to outlive the measuring call.
  const std::vector<OdSmartPtr<OdDgTextElement>> texts = node.getTexts();
  std::vector<const OdDgTextRecord*> records;
  for (const OdSmartPtr<OdDgTextElement>& t : texts)
    records.push_back(&t->textRecord());
  Measure m;
  computeNodeSize(node.textNodeRecord(), records, env, m.width, m.height, m.maxTextHeight);
  return m;
}

// Moves the node by the difference between its origin and the target, through a transform, so that
// its texts go along. A null or foreign element is skipped, which lets callers pass the roles that
// have no child.
void moveNodeTo(OdDgElement* e, const OdGePoint3d& target, bool threeD)
{
  auto* node = dynamic_cast<OdDgTextNodeElement*>(e);
  if (!node)
    return;
  OdGeVector3d d = target - node->getOrigin();
  if (!threeD)
    d.z = 0.0;
  node->transformBy(OdGeMatrix3d::translation(d));
}

// A child expected in a role must be of the element class of that role.
template <class T2, class T3>
void checkClass(const OdDgElementPtr& e, bool threeD)
{
  if (e.isNull())
    return;
  if (threeD ? !dynamic_cast<T3*>(e.get()) : !dynamic_cast<T2*>(e.get()))
    throw OdError(eNotThatKindOfClass);
}
} // namespace

// ---------------------------------------------------------------------------

OdDgDetailingSymbolImpl::OdDgDetailingSymbolImpl(OdDgCellHeaderElement* owner, OdUInt32 kind)
  : m_owner(owner), m_kind(kind), m_childIds(static_cast<std::size_t>(roleCount(kind)))
{
}

// Scales the stored lengths with the cell. The bubble size factor stays out of this: it multiplies
// the text height and is no length of its own.
void OdDgDetailingSymbolImpl::scaleLengths(double factor)
{
  m_detailAreaRadius *= factor;
  m_auxiliaryLength *= factor;
}

namespace
{
// For the setters whose value changes the graphics. A title text is just marked and waits for the
// next refresh(); a marker is rebuilt at once. If the symbol is busy, rebuild() returns without
// clearing the mark, so the update stays due.
OdResult regenerateAfter(OdDgDetailingSymbolImpl& part)
{
  // The texts are laid out again only when an update was already due
  // (a placement change); a new setting alone keeps them as they stand.
  const bool before = part.needsUpdate();
  part.setNeedsUpdate(true);
  if (part.getDetailingSymbolKind() == OdDgDetailingSymbolImpl::kTitleText)
    return eOk;
  part.rebuild(false, before);
  return eOk;
}
} // namespace

OdResult OdDgDetailingSymbolImpl::setBubbleSizeFactor(double factor)
{
  if (!std::isfinite(factor))
    return eInvalidInput;
  // The section marker takes every value; the others skip an equal one.
  if (m_kind != kSectionMarker && std::fabs(factor - m_bubbleSizeFactor) <= kTol)
    return eOk;
  m_bubbleSizeFactor = factor;
  return regenerateAfter(*this);
}

// The value has no part in the layout, so no update is asked for; refresh() merely runs one that
// was due already.
OdResult OdDgDetailingSymbolImpl::setStoredValue(double value)
{
  if (!std::isfinite(value))
    return eInvalidInput;
  m_storedValue = value;
  refresh(false);
  return eOk;
}

// The flag is kept for every kind, but just the arrow marker draws with it, so the others need no
// new graphics.
OdResult OdDgDetailingSymbolImpl::setFlipSide(bool on)
{
  if (on == m_flipSide)
    return eOk;
  m_flipSide = on;
  if (m_kind != kArrowMarker)
    return eOk;
  return regenerateAfter(*this);
}

// Kept for every kind like the flip flag; just the detail marker has an area circle to redraw.
OdResult OdDgDetailingSymbolImpl::setDetailAreaRadius(double radius)
{
  if (!std::isfinite(radius))
    return eInvalidInput;
  if (std::fabs(radius - m_detailAreaRadius) <= kTol)
    return eOk;
  m_detailAreaRadius = radius;
  if (m_kind != kDetailMarker)
    return eOk;
  return regenerateAfter(*this);
}

// Sorts the cell's children into the roles of the kind and refreshes m_childIds to match. With
// `create` it also changes the cell: children that fit no free role are erased and missing
// graphics are made, though missing text nodes are not. With `downgrade` the children end without
// write access. Empty slots in the result mean the role has no child, so callers have to test for
// null.
std::vector<OdDgElementPtr> OdDgDetailingSymbolImpl::collectParts(bool create, bool downgrade)
{
  const int roles = roleCount(m_kind);
  std::vector<OdDgElementPtr> found(static_cast<std::size_t>(roles));
  m_childIds.assign(static_cast<std::size_t>(roles), OdDgElementId());
  if (!m_owner)
    return found;
  // From here on moves and symbology changes no longer ask for an update just because the parts
  // were not made yet.
  if (create)
    m_childrenInitialized = true;
  // Held to the end of the method, since the erasing and appending below would otherwise reach the
  // reactors as changes from outside.
  OdDgDetailingBusyScope busy(*this);
  OdDgCellHeaderElement& cell = *m_owner;
  // The class decides: a new 3D kind has a 2D head until it takes its first
  // field or child.
  const bool threeD = cell.isKindOf(OdDgCellHeader3d::desc());

  // Which role a child of a type takes, first come first served.
  auto roleFor = [&](int type, int textsSeen, int arcsSeen) -> int {
    // The types are 3 line, 4 line string, 6 shape, 7 text node, 14 complex shape and 16 arc.
    // Texts are told apart by child order alone: the third text node of a section marker arrives
    // with textsSeen = 2 and gets kSecText1 + 2. The text roles of a kind must therefore stay
    // consecutive, and the order of the children carries meaning.
    switch (m_kind)
    {
    case kSectionMarker:
      if (type == 3) return kSecLine;
      if (type == 16) return kSecCircle;
      if (type == 7 && textsSeen < 4) return kSecText1 + textsSeen;
      return -1;
    case kArrowMarker:
      if (type == 3) return kArrLine;
      if (type == 16) return kArrCircle;
      if (type == 4) return kArrLeader;
      if (type == 6) return kArrHead;
      if (type == 14) return kArrPointer;
      if (type == 7 && textsSeen < 2) return kArrText1 + textsSeen;
      return -1;
    case kDetailMarker:
      if (type == 3) return kDetLine;
      if (type == 4) return kDetLeader;
      if (type == 16 && arcsSeen < 2) return arcsSeen == 0 ? kDetArea : kDetBubble;
      if (type == 7 && textsSeen < 2) return kDetText1 + textsSeen;
      return -1;
    default:
      if (type == 3) return kTtlLine;
      if (type == 7 && textsSeen < 2) return kTtlText1 + textsSeen;
      return -1;
    }
  };

  int texts = 0, arcs = 0;
  std::vector<OdDgElementPtr> surplus;
  for (const OdDgElementPtr& child : cell.members(true))
  {
    const int type = child->getElementType();
    const int role = roleFor(type, texts, arcs);
    if (type == 7)
      ++texts;
    if (type == 16)
      ++arcs;
    // The first child of a role wins. A second line, for instance, gets the same role, finds it
    // taken and becomes surplus.
    if (role >= 0 && found[static_cast<std::size_t>(role)].isNull())
      found[static_cast<std::size_t>(role)] = child;
    else
      surplus.push_back(child);
  }
  // A plain lookup leaves surplus children alone; just an update that makes parts may remove them.
  if (create)
    for (const OdDgElementPtr& e : surplus)
    {
      OpenChild open(e);
      e->erase(true);
    }
  // Closing ends the write access of every child looked at, kept or not;
  // the kept ones are closed with the parts below.
  if (downgrade)
    for (const OdDgElementPtr& child : cell.members(false))
    {
      const bool kept = std::find(found.begin(), found.end(), child) != found.end();
      if (!kept && child->openMode() == kDgForWrite)
        endWriteAccess(*child);
    }

  // The part has its symbology before it joins the cell, and it goes to the end of the children.
  auto make = [&](int role, OdDgElementPtr e) {
    giveSymbology(*e, cell);
    cell.appendMember(e.get());
    found[static_cast<std::size_t>(role)] = e;
  };
  if (create)
  {
    switch (m_kind)
    {
    case kSectionMarker:
      if (found[kSecLine].isNull())
        make(kSecLine, newLine(threeD));
      if (found[kSecCircle].isNull())
        make(kSecCircle, newArc(threeD));
      break;
    case kArrowMarker:
    {
      if (found[kArrLine].isNull())
        make(kArrLine, newLine(threeD));
      if (found[kArrCircle].isNull())
        make(kArrCircle, newArc(threeD));
      if (found[kArrLeader].isNull())
        make(kArrLeader, newLineString(threeD));
      OdDgElementPtr head = found[kArrPointer];
      if (head.isNull())
      {
        OdSmartPtr<OdDgComplexShape> shape = OdDgComplexShape::createObject();
        // The dimension is set before fillPointer adds members of that dimension.
        shape->set3dFlag(threeD);
        make(kArrPointer, OdDgElementPtr(shape));
        fillPointer(*shape, cell, threeD);
      }
      else if (auto* shape = dynamic_cast<OdDgComplexShape*>(head.get()))
      {
        // An existing pointer is repaired in place: its first line string and first arc of the
        // right dimension stay, every other member is erased, and what is then lacking is added.
        // The layout in rebuild() counts on finding one of each.
        OpenChild open(head);
        bool haveString = false, haveArc = false;
        for (const OdDgElementPtr& m : shape->getMembers(true))
        {
          const bool isString = threeD ? dynamic_cast<OdDgLineString3d*>(m.get()) != nullptr
                                       : dynamic_cast<OdDgLineString2d*>(m.get()) != nullptr;
          const bool isArc = threeD ? dynamic_cast<OdDgArc3d*>(m.get()) != nullptr
                                    : dynamic_cast<OdDgArc2d*>(m.get()) != nullptr;
          if (isString && !haveString)
            haveString = true;
          else if (isArc && !haveArc)
            haveArc = true;
          else
          {
            OpenChild member(m);
            m->erase(true);
          }
        }
        if (!haveString)
        {
          OdDgElementPtr ls = newLineString(threeD);
          giveSymbology(*ls, cell);
          shape->add(static_cast<OdDgGraphicsElement*>(ls.get()));
        }
        if (!haveArc)
        {
          OdDgElementPtr arc = newArc(threeD);
          giveSymbology(*arc, cell);
          shape->add(static_cast<OdDgGraphicsElement*>(arc.get()));
        }
      }
      if (found[kArrHead].isNull())
      {
        OdDgElementPtr s = newShape(threeD);
        // The head is a filled shape, and giveSymbology does not set a fill, so it is given here.
        s->setFillColor(cell.getColorIndex());
        make(kArrHead, s);
      }
      break;
    }
    case kTitleText:
      if (found[kTtlLine].isNull())
        make(kTtlLine, newLine(threeD));
      break;
    case kDetailMarker:
      if (found[kDetLine].isNull())
      {
        // Along the cell's x axis from (R - s) / 2 to (R + s) / 2.
        const Frame f = frameOf(cell);
        // What lasts of this line is its midpoint: rebuild() takes it as the bubble's centre and
        // redraws the line to the bubble's size. With R = 10 and a factor of 2.5 the line runs
        // from 3.75 to 6.25, so its midpoint lies 5 from the origin.
        const double R = m_detailAreaRadius, sf = m_bubbleSizeFactor;
        OdDgElementPtr line = newLine(threeD);
        setLine(line.get(), f.O + f.X * ((R - sf) / 2.0), f.O + f.X * ((R + sf) / 2.0));
        make(kDetLine, line);
      }
      // The area circle goes first: the first arc among the children is
      // taken for it when they are collected again, so a bubble made
      // before it would trade places with it at the next update.
      if (found[kDetArea].isNull())
        make(kDetArea, newArc(threeD));
      if (found[kDetBubble].isNull())
        make(kDetBubble, newArc(threeD));
      if (found[kDetLeader].isNull())
        make(kDetLeader, newLineString(threeD));
      break;
    default:
      break;
    }
  }
  for (int i = 0; i < roles; ++i)
  {
    const OdDgElementPtr& e = found[static_cast<std::size_t>(i)];
    // A child outside any database has a null id here although its slot in `found` is filled, so a
    // null in m_childIds does not prove that the part is missing.
    m_childIds[static_cast<std::size_t>(i)] = e.isNull() ? OdDgElementId() : e->elementId();
    if (downgrade && !e.isNull() && e->openMode() == kDgForWrite)
      endWriteAccess(*e);
  }
  return found;
}

// Brings the children up to date if an update is due. It finds or makes the parts, checks their
// classes, measures the texts, derives the sizes, writes the graphics and moves the texts last.
// m_needsUpdate is cleared at the very end, so an exception on the way leaves the update due.
// kNotNeeded and kBusy mean that nothing was touched. The cell is expected to be open for write,
// as refresh() arranges.
OdDgDetailingSymbolImpl::UpdateResult OdDgDetailingSymbolImpl::rebuild(bool closeChildren, bool relayout)
{
  if (!m_owner)
    return kNotNeeded;
  OdDgCellHeaderElement& cell = *m_owner;
  // The lock comes before the flag is read: a caller held up here by a running update then finds
  // the flag cleared and has nothing left to do.
  OdDgElementPoolLock lock(cell.elementId(), cell.database());
  if (!m_needsUpdate)
    return kNotNeeded;
  // Moving the children below tells those who watch them; a watcher that
  // asks for another update meanwhile must not start one inside this one.
  if (m_busy)
    return kBusy;
  // The restoring struct is needed because the class checks below can throw; the suppression has
  // to be lowered on that way out too.
  cell.adjustUndoSuppression(true);
  struct UndoRestore
  {
    OdDgElement& e;
    ~UndoRestore() { e.adjustUndoSuppression(false); }
  } undo{cell};
  OdDgDetailingBusyScope busy(*this);
  if (m_kind == kTitleText)
  {
    updateTitleText(closeChildren, relayout);
    return kUpdated;
  }

  const std::vector<OdDgElementPtr> found = collectParts(true, closeChildren);
  const bool threeD = cell.isKindOf(OdDgCellHeader3d::desc());
  const Frame f = frameOf(cell);

  // Every child of a role must be of that role's class; one that is not
  // stops the update before anything moved.
  const int roles = roleCount(m_kind);
  std::vector<int> textRoles, lineRoles, arcRoles, stringRoles;
  switch (m_kind)
  {
  case kSectionMarker:
    textRoles = {kSecText1, kSecText2, kSecText3, kSecText4};
    lineRoles = {kSecLine};
    arcRoles = {kSecCircle};
    break;
  case kArrowMarker:
    textRoles = {kArrText1, kArrText2};
    lineRoles = {kArrLine};
    arcRoles = {kArrCircle};
    stringRoles = {kArrLeader};
    break;
  default:
    textRoles = {kDetText1, kDetText2};
    lineRoles = {kDetLine};
    arcRoles = {kDetBubble, kDetArea};
    stringRoles = {kDetLeader};
    break;
  }
  for (int r : textRoles)
    checkClass<OdDgTextNode2d, OdDgTextNode3d>(found[static_cast<std::size_t>(r)], threeD);
  for (int r : lineRoles)
    checkClass<OdDgLine2d, OdDgLine3d>(found[static_cast<std::size_t>(r)], threeD);
  for (int r : arcRoles)
    checkClass<OdDgArc2d, OdDgArc3d>(found[static_cast<std::size_t>(r)], threeD);
  for (int r : stringRoles)
    checkClass<OdDgLineString2d, OdDgLineString3d>(found[static_cast<std::size_t>(r)], threeD);
  if (m_kind == kArrowMarker)
  {
    checkClass<OdDgShape2d, OdDgShape3d>(found[kArrHead], threeD);
    if (!found[kArrPointer].isNull() && !dynamic_cast<OdDgComplexShape*>(found[kArrPointer].get()))
      throw OdError(eNotThatKindOfClass);
  }

  // Declared after `busy`, so the holders are destroyed before it: the notices sent when the
  // children close still meet a set busy flag and do not mark the symbol again.
  std::vector<OpenChild> open(static_cast<std::size_t>(roles));
  // The parts were made above where they lacked, so for the markers the roles noted here are those
  // of text nodes.
  m_absent.clear();
  for (int i = 0; i < roles; ++i)
  {
    if (found[static_cast<std::size_t>(i)].isNull())
      m_absent.push_back(i);
  }

  // The texts first: their size decides the marker's.
  double widths[4] = {0, 0, 0, 0};
  double t = 0.0;
  for (std::size_t k = 0; k < textRoles.size(); ++k)
  {
    const int r = textRoles[k];
    if (found[static_cast<std::size_t>(r)].isNull())
      continue;
    open[static_cast<std::size_t>(r)] = OpenChild(found[static_cast<std::size_t>(r)], true);
    auto* node = dynamic_cast<OdDgTextNodeElement*>(found[static_cast<std::size_t>(r)].get());
    // Even positions are the texts set above the line or the centre, odd ones those below, and
    // each row has its own justification. This must agree with the targets further down, where the
    // even texts go to +Y and the odd ones to -Y.
    const Measure m = layOutNode(*node, relayout, k % 2 == 0 ? 8 : 6, f);
    widths[k] = m.width;
    t = std::max(t, m.maxTextHeight);
  }
  // r is half the tallest text and the unit the rest is built from. Without a measurable height
  // the default text size stands in, doubled when neither of the first two nodes exists, so that a
  // marker without texts still gets a visible size.
  double r = t / 2.0;
  if (isZero(t))
    r = found[static_cast<std::size_t>(textRoles[0])].isNull() && found[static_cast<std::size_t>(textRoles[1])].isNull()
            ? 2.0 * defaultTextSize()
            : defaultTextSize();
  // The texts are open already and must be skipped. A second holder would note write as the mode
  // the text came in with, and assigning it would release the first holder and take the write
  // access away before the text is moved.
  for (int i = 0; i < roles; ++i)
    if (!found[static_cast<std::size_t>(i)].isNull() && !open[static_cast<std::size_t>(i)].get())
      open[static_cast<std::size_t>(i)] = OpenChild(found[static_cast<std::size_t>(i)], true);
  const double s = isZero(m_bubbleSizeFactor) ? 2.5 : m_bubbleSizeFactor;
  // D is the bubble's diameter. A tallest text of 2 gives r = 1, and with a factor of 2.5 D
  // becomes 10; a zero factor is drawn as 2.5 while the stored setting stays zero.
  const double D = 4.0 * r * s;
  const OdGePoint3d& O = f.O;
  const OdGeVector3d& X = f.X;
  const OdGeVector3d& Y = f.Y;
  std::vector<std::pair<int, OdGePoint3d>> targets;
  std::vector<int> closing;

  if (m_kind == kSectionMarker)
  {
    // The line passes under the first text and through the bubble to its far side. With widths 6
    // and 4, r = 1 and D = 10, W is 8, the centre lies at 1 + 8 + 5 = 14 and the line ends at 19,
    // which is 14 + D / 2. The two bubble texts do not widen anything.
    const double W = std::max(widths[0] + 2.0 * r, widths[1] + 2.0 * r);
    const OdGePoint3d C = O + X * (r + W + D / 2.0);
    if (OdDgElement* line = open[kSecLine].get())
      setLine(line, O, O + X * (r + W + D));
    if (OdDgElement* circle = open[kSecCircle].get())
      setCircle(circle, C, D / 2.0, threeD ? &f.q : nullptr);
    targets = {{kSecText1, O + X * (W / 2.0) + Y * r},
               {kSecText2, O + X * (W / 2.0) - Y * r},
               {kSecText3, C + Y * r},
               {kSecText4, C - Y * r}};
    closing = {kSecText1, kSecText2, kSecText3, kSecText4, kSecLine};
  }
  else if (m_kind == kArrowMarker)
  {
    const double E = 0.215 * D;
    if (OdDgElement* line = open[kArrLine].get())
      setLine(line, O - X * (D / 2.0), O + X * (D / 2.0));
    if (OdDgElement* circle = open[kArrCircle].get())
      setCircle(circle, O, D / 2.0, nullptr);
    OdGeVector3d dir = X, dir2 = X;
    // Used while the leader has fewer than two vertices: the head then sits D away from the origin
    // along x.
    OdGePoint3d P = O + X * D;
    if (OdDgElement* leader = open[kArrLeader].get())
    {
      const OdUInt32 n = vertexCount(leader);
      if (n == 0)
        addVertex(leader, O + X * (D / 2.0));
      else if (n == 1)
        setVertexAt(leader, 0, O + X * (D / 2.0));
      else
      {
        dir = direction(O, vertexAt(leader, 1), X);
        // Vertex 0 is put back on the circle, facing the next vertex, before dir2 is taken: with
        // two vertices, vertex n - 2 is this very one. For O = (0, 0), D = 10 and vertex 1 at (20,
        // 0), vertex 0 becomes (5, 0), P is (20, 0) and dir2 points back along (-1, 0).
        setVertexAt(leader, 0, O + dir * (D / 2.0));
        P = vertexAt(leader, n - 1);
        dir2 = direction(P, vertexAt(leader, n - 2), dir);
      }
    }
    OdGeVector3d perp1 = dir, perp2 = dir2;
    // The quarter turns are opposite because dir leads away from the circle and dir2 back towards
    // it. On a straight leader with dir = (1, 0) and dir2 = (-1, 0) both give (0, -1), so pointer
    // and head show to the same side; the flip flag turns both over.
    perp1.rotateBy(-kPi / 2.0, f.Z);
    perp2.rotateBy(kPi / 2.0, f.Z);
    if (m_flipSide)
    {
      perp1 = -perp1;
      perp2 = -perp2;
    }
    if (auto* pointer = dynamic_cast<OdDgComplexShape*>(open[kArrPointer].get()))
    {
      OdDgElementPtr lastString, lastArc;
      for (const OdDgElementPtr& m : pointer->getMembers(true))
      {
        if (threeD ? dynamic_cast<OdDgLineString3d*>(m.get()) != nullptr
                   : dynamic_cast<OdDgLineString2d*>(m.get()) != nullptr)
          lastString = m;
        else if (threeD ? dynamic_cast<OdDgArc3d*>(m.get()) != nullptr : dynamic_cast<OdDgArc2d*>(m.get()) != nullptr)
          lastArc = m;
      }
      if (!lastString.isNull())
      {
        OpenChild member(lastString, true);
        // The outline around the circle without its round side. With O at zero, dir = (1, 0),
        // perp1 = (0, -1), D = 10 and E = 2.15 the points are (-5, 0), (-7.15, 0), (0, -7.15),
        // (7.15, 0) and (5, 0); the arc below closes it.
        setVertices(lastString.get(), {O - dir * (D / 2.0), O - dir * (D / 2.0 + E), O + perp1 * (D / 2.0 + E),
                                       O + dir * (D / 2.0 + E), O + dir * (D / 2.0)});
      }
      if (!lastArc.isNull())
      {
        OpenChild member(lastArc, true);
        // The arc starts where the line string ends, at dir, and runs half a turn through the side
        // of perp1 to the string's first point. Flipping moves perp1 to the other side, so the
        // sweep must change sign with it.
        const double sweep = m_flipSide ? kPi : -kPi;
        if (auto* a = dynamic_cast<OdDgArc2d*>(lastArc.get()))
        {
          a->setOrigin(flat(O));
          a->setPrimaryAxis(D / 2.0);
          a->setSecondaryAxis(D / 2.0);
          // The rotation is set to zero, so the start angle is measured from the x axis of the
          // drawing and not from the cell's.
          a->setStartAngle(ccwAngle(OdGeVector3d(1, 0, 0), dir, OdGeVector3d(0, 0, 1)));
          a->setRotationAngle(0.0);
          a->setSweepAngle(sweep);
        }
        else if (auto* a3 = dynamic_cast<OdDgArc3d*>(lastArc.get()))
        {
          a3->setOrigin(O);
          a3->setPrimaryAxis(D / 2.0);
          a3->setSecondaryAxis(D / 2.0);
          // The arc is turned by the cell's frame, so its start angle counts from X. The negated
          // angle from dir to X is the angle from X to dir, apart from a full turn: a dir 90
          // degrees from X gives -270, the same direction as 90.
          a3->setStartAngle(-ccwAngle(dir, X, f.Z));
          a3->setRotation(f.q);
          a3->setSweepAngle(sweep);
        }
      }
    }
    if (OdDgElement* head = open[kArrHead].get())
      setVertices(head, {P, P + dir2 * (0.18 * D), P + dir2 * (0.09 * D) + perp2 * (D / 2.0 + E), P});
    targets = {{kArrText1, O + Y * r}, {kArrText2, O - Y * r}};
    closing = {kArrText1, kArrText2};
  }
  else
  {
    const double R = m_detailAreaRadius;
    if (OdDgElement* area = open[kDetArea].get())
      setCircle(area, O, R, nullptr);
    // The centre used if no line ends can be read.
    OdGePoint3d C = O + X * R;
    if (OdDgElement* line = open[kDetLine].get())
    {
      OdGePoint3d a, b;
      if (lineEnds(line, a, b))
      {
        // The line's midpoint is where the user's placement of the bubble is kept. The line is
        // redrawn around the same midpoint, D long and along X, so repeated updates do not make
        // the bubble drift.
        C = a + (b - a) * 0.5;
        if (!threeD)
          C.z = 0.0;
      }
      setLine(line, C - X * (D / 2.0), C + X * (D / 2.0));
    }
    if (OdDgElement* bubble = open[kDetBubble].get())
      setCircle(bubble, C, D / 2.0, nullptr);
    if (OdDgElement* leader = open[kDetLeader].get())
    {
      const OdUInt32 n = vertexCount(leader);
      // Up to two vertices means no inner points, so both ends follow from the circles. With O =
      // (0, 0), R = 5, C = (20, 0) and D = 10 the leader runs from (5, 0) on the area circle to
      // (15, 0) on the bubble.
      if (n <= 2)
      {
        const OdGeVector3d u = direction(O, C, X);
        const OdGePoint3d A = O + u * R, B = C - u * (D / 2.0);
        if (n == 0)
        {
          addVertex(leader, A);
          addVertex(leader, B);
        }
        else if (n == 1)
        {
          setVertexAt(leader, 0, A);
          addVertex(leader, B);
        }
        else
        {
          setVertexAt(leader, 0, A);
          setVertexAt(leader, 1, B);
        }
      }
      else
      {
        // Inner vertices stay where they are; just the two ends move, each on its own circle and
        // facing the inner vertex next to it.
        const OdGeVector3d u1 = direction(O, vertexAt(leader, 1), X);
        setVertexAt(leader, 0, O + u1 * R);
        const OdGeVector3d u2 = direction(C, vertexAt(leader, n - 2), X);
        setVertexAt(leader, n - 1, C + u2 * (D / 2.0));
      }
    }
    targets = {{kDetText1, C + Y * r}, {kDetText2, C - Y * r}};
    closing = {kDetText1, kDetText2};
  }

  // A role without a text has an empty holder, and moveNodeTo passes over the null it gives.
  for (const auto& target : targets)
    moveNodeTo(open[static_cast<std::size_t>(target.first)].get(), target.second, threeD);
  if (m_reactorsPending)
    attachTextReactors();
  if (closeChildren)
    for (int role : closing)
      open[static_cast<std::size_t>(role)].close();
  m_childrenInitialized = true;
  m_needsUpdate = false;
  // Marks the settings as waiting to be stored; storing them is left to a later call.
  m_storeDue = true;
  return kUpdated;
}

// ---------------------------------------------------------------------------
// Title texts: the separator line from the cell's origin along its x axis,
// as long as the wider text plus a gap on each side; the first text above
// its middle, the second below, a gap away. The gap is half the taller
// block of the two nodes, all their lines (the default text size when they
// have none, doubled without any node).

void OdDgDetailingSymbolImpl::updateTitleText(bool closeChildren, bool relayout)
{
  (void)relayout; // a title text always lays its texts out anew
  // Reached through rebuild(), which has checked the owner, holds the lock, suppresses undo for
  // the cell and has set the busy flag.
  OdDgCellHeaderElement& cell = *m_owner;
  // The class decides, as for the markers: a new 3D kind has a 2D head until
  // it takes its first field, and a record read with a head of the other
  // dimension still holds the parts of its class.
  const bool threeD = cell.isKindOf(OdDgCellHeader3d::desc());
  const std::vector<OdDgElementPtr> found = collectParts(true, closeChildren);
  checkClass<OdDgLine2d, OdDgLine3d>(found[kTtlLine], threeD);
  checkClass<OdDgTextNode2d, OdDgTextNode3d>(found[kTtlText1], threeD);
  checkClass<OdDgTextNode2d, OdDgTextNode3d>(found[kTtlText2], threeD);
  // Short 3D axes are replaced by unit axes here, so a 3D separator line still gets a direction.
  const Frame f = frameOf(cell, true);
  std::vector<OpenChild> open(static_cast<std::size_t>(kTtlRoles));
  double widths[2] = {0.0, 0.0};
  double blockHeight = 0.0;
  for (int k = 0; k < 2; ++k)
  {
    const std::size_t role = static_cast<std::size_t>(kTtlText1 + k);
    if (found[role].isNull())
      continue;
    open[role] = OpenChild(found[role], true);
    auto* node = dynamic_cast<OdDgTextNodeElement*>(found[role].get());
    const Measure m = layOutNode(*node, true, k == 0 ? 8 : 6, f);
    widths[k] = m.width;
    blockHeight = std::max(blockHeight, m.height);
  }
  // With text widths 6 and 4 and a tallest block of 2, the gap is 1 and the line is 8 long; both
  // texts go to 4 along it, one up by 1 and the other down by 1.
  double gap = 0.5 * blockHeight;
  if (isZero(blockHeight))
    gap = found[kTtlText1].isNull() && found[kTtlText2].isNull() ? 2.0 * defaultTextSize() : defaultTextSize();
  const double L = std::max(widths[0], widths[1]) + 2.0 * gap;
  if (!found[kTtlLine].isNull())
  {
    open[kTtlLine] = OpenChild(found[kTtlLine], true);
    setLine(found[kTtlLine].get(), f.O, f.O + f.X * L);
  }
  moveNodeTo(found[kTtlText1].get(), f.O + f.X * (L / 2.0) + f.Y * gap, threeD);
  moveNodeTo(found[kTtlText2].get(), f.O + f.X * (L / 2.0) - f.Y * gap, threeD);
  m_absent.clear();
  for (int i = 0; i < kTtlRoles; ++i)
    if (found[static_cast<std::size_t>(i)].isNull())
      m_absent.push_back(i);
  if (m_reactorsPending)
    attachTextReactors();
  if (closeChildren)
    for (OpenChild& o : open)
      o.close();
  m_childrenInitialized = true;
  m_needsUpdate = false;
  m_storeDue = true;
}

// Replaces the text nodes of a title text; a null argument keeps the node in that place. The
// replaced node is erased, the line is added if it is missing, and the symbol is laid out again
// before the method returns, unless it was already busy when called.
void OdDgDetailingSymbolImpl::setTitleTextNodes(OdDgElement* first, OdDgElement* second)
{
  if (!m_owner || m_kind != kTitleText)
    return;
  OdDgCellHeaderElement& cell = *m_owner;
  {
    OdDgDetailingBusyScope busy(*this);
    // Called without `create`, since collecting must not erase surplus children or make parts
    // while nodes are being exchanged.
    std::vector<OdDgElementPtr> found = collectParts(false, false);
    auto isMember = [&](const OdDgElement* e) {
      for (const OdDgElementPtr& m : cell.members(true))
        if (m.get() == e)
          return true;
      return false;
    };
    auto take = [&](int role, OdDgElement* given) {
      if (!given)
        return;
      OdDgElementPtr& old = found[static_cast<std::size_t>(role)];
      // Two pointers can stand for one element, so ids are compared as well. Null ids do not count
      // as equal: two different nodes outside any database both have one.
      const bool same = !old.isNull() && (old.get() == given ||
                                          (!old->elementId().isNull() && old->elementId() == given->elementId()));
      if (same)
        return;
      // The new node joins first: a node the cell refuses (another cell's,
      // another database's) leaves the old one in place.
      if (!isMember(given))
        cell.appendMember(given);
      // The old node has to go, as a child earlier in the order would be taken for the role again
      // at the next update.
      if (!old.isNull())
      {
        OpenChild o(old);
        old->erase(true);
      }
      old = OdDgElementPtr(given);
    };
    take(kTtlText1, first);
    take(kTtlText2, second);
    // The first text must stay before the second among the children: the
    // parts are found again in child order.
    const OdDgElementPtr& a = found[kTtlText1];
    const OdDgElementPtr& b = found[kTtlText2];
    // An appended first node lands behind an existing second one, whereas a new second node is at
    // the end anyway, so a call without `first` needs no reordering.
    if (first && !a.isNull() && !b.isNull() && !a->elementId().isNull() && !b->elementId().isNull())
    {
      std::vector<OdDgElementId> ids{a->elementId()};
      cell.reorderChildren(ids, {b->elementId()}, 2);
    }
    if (found[kTtlLine].isNull())
    {
      OdDgElementPtr line = newLine(cell.isKindOf(OdDgCellHeader3d::desc()));
      giveSymbology(*line, cell);
      cell.appendMember(line.get());
    }
    m_needsUpdate = true;
    m_reactorsPending = true;
  }
  // Called after the block has ended the busy scope, because refresh() starts no update while the
  // flag is set.
  refresh(false);
}

// Turns a text number counted from 0 into a role. Number 3 is kSecText4 in a section marker and -1
// in the other kinds, which have two texts.
int OdDgDetailingSymbolImpl::textRole(int n) const
{
  int first = kTtlText1, count = 2;
  switch (m_kind)
  {
  case kSectionMarker: first = kSecText1; count = 4; break;
  case kArrowMarker: first = kArrText1; break;
  case kDetailMarker: first = kDetText1; break;
  default: break;
  }
  return n >= 0 && n < count ? first + n : -1;
}

// An update may make or erase children, so it runs before the ids are collected. The answer is a
// null id for a role out of range, a part that is missing or a part outside any database.
OdDgElementId OdDgDetailingSymbolImpl::partId(int role)
{
  refresh(false);
  collectParts(false, false);
  if (role < 0 || static_cast<std::size_t>(role) >= m_childIds.size())
    return OdDgElementId();
  return m_childIds[static_cast<std::size_t>(role)];
}

// The leader points as the classes answer them: the marker brought up to
// date first, then its kind's own count (an arrow's vertices after the
// first, a detail marker's inner vertices).
OdUInt32 OdDgDetailingSymbolImpl::leaderPointCount()
{
  if (m_kind != kArrowMarker && m_kind != kDetailMarker)
    return 0;
  refresh(false);
  return OdDgDetailingMarker(*this).getLeaderPointCount();
}

OdGePoint3d OdDgDetailingSymbolImpl::leaderPoint(OdUInt32 index)
{
  // Asking for the count also brings the marker up to date, so the point read next belongs to the
  // current graphics. An index past the last point gives the zero point.
  if (index >= leaderPointCount())
    return OdGePoint3d();
  return OdDgDetailingMarker(*this).getLeaderPoint(index);
}

OdGePoint3d OdDgDetailingSymbolImpl::lineMidPoint()
{
  if (m_kind != kDetailMarker)
    return OdGePoint3d();
  refresh(false);
  return OdDgDetailingMarker(*this).getLineMidPoint();
}

// The common way to a current symbol: runs a due update and, when asked, stores the settings after
// it. While the symbol is busy the update is put off but the settings are still stored. The write
// scope lets callers that hold the cell for read use this.
void OdDgDetailingSymbolImpl::refresh(bool storeSettings)
{
  if (!m_owner)
    return;
  const bool due = m_needsUpdate && !m_busy;
  if (!due && !storeSettings)
    return;
  OdDgDetailingWriteScope open(*m_owner);
  if (due)
    rebuild(false, true);
  if (storeSettings)
    saveToXAttributes();
}

// ---------------------------------------------------------------------------
// Placement.

OdResult OdDgDetailingSymbolImpl::moveOrigin(const OdGePoint3d& point)
{
  if (!m_owner)
    return eOk;
  // A coordinate that is not finite would spread to the children through the translation, so it is
  // refused before anything changes.
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
    return eInvalidInput;
  OdDgCellHeaderElement& cell = *m_owner;
  OdResult r = eOk;
  {
    OdDgDetailingBusyScope busy(*this);
    OdGeVector3d d = point - cell.getOrigin();
    if (!cell.is3d())
      d.z = 0.0;
    // The caller's own write check recorded the cell already: the move
    // of its children that follows is part of that one change.
    cell.adjustUndoSuppression(true);
    struct UndoRestore
    {
      OdDgElement& e;
      ~UndoRestore() { e.adjustUndoSuppression(false); }
    } undo{cell};
    r = cell.transformBy(OdGeMatrix3d::translation(d));
    if (r == eOk && !m_childrenInitialized)
      m_needsUpdate = true;
  }
  return r;
}

OdResult OdDgDetailingSymbolImpl::placeTransformation(const OdGeMatrix3d& m, bool moveMembers)
{
  if (!m_owner)
    return eOk;
  OdDgDetailingBusyScope busy(*this);
  // The qualified name calls the cell's own version directly, past any override in the symbol's
  // class. A matrix whose scale is not 1 leaves the texts at another size, so the parts have to be
  // derived again.
  const OdResult r = m_owner->OdDgCellHeaderElement::setTransformation(m, moveMembers);
  if (r == eOk && !(m.scale() == 1.0))
    m_needsUpdate = true;
  return r;
}

// Follows a transform of the cell. With a scale of 2 a detail radius of 5 becomes 10, and the
// update marked here draws the area circle with it.
void OdDgDetailingSymbolImpl::afterTransformBy(const OdGeMatrix3d& xform)
{
  const double scale = xform.scale();
  // A move or a turn keeps the children valid: they move with the cell.
  // (A symbol read from a file stays as read when its model is moved.)
  if (!(scale == 1.0))
  {
    scaleLengths(scale);
    m_needsUpdate = true;
  }
}

OdResult OdDgDetailingSymbolImpl::setScale(double scale)
{
  if (!std::isfinite(scale) || isZero(scale))
    return eInvalidInput;
  // The old value is kept for the ratio, since the member is overwritten before the cell is
  // rescaled. Going from 50 to 100, an axis component of 0.5 becomes 0.5 / 50 * 100 = 1.
  const double old = m_scale;
  m_scale = scale;
  m_storeDue = true;
  // A zero kept from a file gives no ratio: the value is only stored.
  if (!m_owner || !std::isfinite(old) || isZero(old))
    return eOk;
  // The class decides, as for the other placement operations.
  if (m_owner->isKindOf(OdDgCellHeader3d::desc()))
    rescaleCell3d(scale, old);
  else
    rescaleCell2d(scale, old);
  return eOk;
}

// ---------------------------------------------------------------------------
// Text styles and symbology.

void OdDgDetailingSymbolImpl::applyTextStyle(const OdDgElementId& textStyleId)
{
  if (!m_owner)
    return;
  // A node holding anything but texts of its own dimension is refused
  // before any text takes the style, so a refused call changes nothing.
  const std::vector<OdDgElementPtr> children = m_owner->members(true);
  for (const OdDgElementPtr& child : children)
  {
    auto* node = dynamic_cast<OdDgTextNodeElement*>(child.get());
    if (!node)
      continue;
    const bool flat = dynamic_cast<OdDgTextNode2d*>(node) != nullptr;
    for (const OdDgElementPtr& member : node->getChildren())
      if (flat ? !dynamic_cast<OdDgText2d*>(member.get()) : !dynamic_cast<OdDgText3d*>(member.get()))
        throw OdError(eNotThatKindOfClass);
  }
  {
    // Changing the texts reports nothing while the flag is set, so the update is marked by hand,
    // once for the whole change. The refresh has to wait until the scope is left.
    OdDgDetailingBusyScope busy(*this);
    for (const OdDgElementPtr& child : children)
    {
      auto* node = dynamic_cast<OdDgTextNodeElement*>(child.get());
      if (!node)
        continue;
      OpenChild open(child);
      node->applyTextStyle(textStyleId);
      for (const OdSmartPtr<OdDgTextElement>& text : node->getTexts())
      {
        OpenChild t{OdDgElementPtr(text.get())};
        text->applyTextStyle(textStyleId);
      }
    }
    m_needsUpdate = true;
  }
  refresh(false);
}

// Hands one symbology change to the children, and to the members of complex shapes as well. With
// `byType` just lines, line strings, shapes, complex shapes and arcs take it, so text nodes keep
// their own. With `marks` an update is asked for if the parts were not made yet. `set` receives
// the element, open for write, and its type; a complex shape inside another is passed as type 0.
template <class F>
void OdDgDetailingSymbolImpl::propagate(bool byType, bool marks, F set)
{
  if (!m_owner)
    return;
  for (const OdDgElementPtr& child : m_owner->members(true))
  {
    auto* g = dynamic_cast<OdDgGraphicsElement*>(child.get());
    if (!g)
      continue;
    const int type = child->getElementType();
    if (byType && !(type == 3 || type == 16 || type == 4 || type == 6 || type == 14))
      continue;
    OpenChild open(child);
    set(*g, type);
    if (auto* shape = dynamic_cast<OdDgComplexShape*>(g))
      for (const OdDgElementPtr& m : shape->getMembers(true))
        if (auto* mg = dynamic_cast<OdDgGraphicsElement*>(m.get()))
        {
          OpenChild member(m);
          set(*mg, m->getElementType() == 14 ? 0 : m->getElementType());
        }
  }
  if (marks && !m_childrenInitialized)
    m_needsUpdate = true;
}

void OdDgDetailingSymbolImpl::fillPart(OdDgElement& part, OdUInt32 color)
{
  if (auto* g = dynamic_cast<OdDgGraphicsElement*>(&part))
    g->setFillColor(color, true);
}

// The arrow head and the pointer are filled, so their fill has to follow the line colour. Type 0
// keeps a nested complex shape from being filled.
void OdDgDetailingSymbolImpl::propagateColorIndex(OdUInt32 color)
{
  propagate(true, true, [&](OdDgGraphicsElement& g, int type) {
    g.setColorIndex(color, false);
    if (type == 6 || type == 14)
      fillPart(g, color);
  });
}
// Without the type filter, so the text nodes take the class too.
void OdDgDetailingSymbolImpl::propagateElementClass(OdUInt32 cls)
{
  propagate(false, true, [&](OdDgGraphicsElement& g, int) { g.setElementClass(cls, false); });
}
void OdDgDetailingSymbolImpl::propagateLineWeight(OdInt32 weight)
{
  propagate(true, true, [&](OdDgGraphicsElement& g, int) { g.setLineWeight(weight, false); });
}
// Goes to the text nodes as well, and asks for no update.
void OdDgDetailingSymbolImpl::propagateLevelId(const OdDgElementId& levelId, bool flag)
{
  propagate(false, false, [&](OdDgGraphicsElement& g, int) { g.setLevelId(levelId, flag); });
}
void OdDgDetailingSymbolImpl::propagateLevelEntryId(OdUInt32 entryId, bool flag)
{
  (void)flag;
  propagate(false, false, [&](OdDgGraphicsElement& g, int) { g.setLevelEntryId(entryId, false); });
}
void OdDgDetailingSymbolImpl::propagateLineStyle(OdInt32 style)
{
  propagate(true, true, [&](OdDgGraphicsElement& g, int) { g.setLineStyleEntryId(style, false); });
}

// ---------------------------------------------------------------------------
// Text reactors.

void OdDgDetailingSymbolImpl::attachTextReactors()
{
  // Puts a reactor on each text node and on each of its texts, so that an edit of either marks the
  // symbol. Repeating it adds no second reactor. The pending flag falls at the end, so an
  // exception leaves the work to be done again.
  if (!m_owner)
    return;
  for (const OdDgElementPtr& child : m_owner->members(true))
  {
    if (child->getElementType() != 7)
      continue;
    auto* node = dynamic_cast<OdDgTextNodeElement*>(child.get());
    if (!node)
      throw OdError(eNotThatKindOfClass);
    OdDgDetailingSymbolReactor::getOrAttach(child.get());
    for (const OdSmartPtr<OdDgTextElement>& text : node->getTexts())
      OdDgDetailingSymbolReactor::getOrAttach(text.get());
  }
  m_reactorsPending = false;
}

// Returns the reactor already on the element or adds a new one, which keeps it to one per element.
// The smart pointer `made` ends with the call, so the raw pointer returned depends on the
// element's reactor list to stay valid.
OdDgDetailingSymbolReactor* OdDgDetailingSymbolReactor::getOrAttach(OdDgElement* element)
{
  if (!element)
    return nullptr;
  for (const OdDgElementReactorPtr& r : element->getReactors())
    if (auto* mine = dynamic_cast<OdDgDetailingSymbolReactor*>(r.get()))
      return mine;
  OdSmartPtr<OdDgDetailingSymbolReactor> made =
      OdRxObjectImpl<OdDgDetailingSymbolReactor, OdDgDetailingSymbolReactor>::createObject();
  made->m_host = element->elementId();
  element->addReactor(made.get());
  return made.get();
}

OdDgDetailingSymbolReactor* OdDgDetailingSymbolReactor::getOrAttach(const OdDgElementId& id)
{
  if (id.isNull())
    return nullptr;
  // An id whose element cannot be opened gives null, the same as a null id.
  OdDgElementPtr e = id.openObject();
  return e.isNull() ? nullptr : getOrAttach(e.get());
}

std::size_t OdDgDetailingSymbolReactor::countOn(const OdDgElement* element)
{
  std::size_t n = 0;
  if (element)
    for (const OdDgElementReactorPtr& r : element->getReactors())
      if (dynamic_cast<OdDgDetailingSymbolReactor*>(r.get()))
        ++n;
  return n;
}

OdDgDetailingSymbolImpl* OdDgDetailingSymbolReactor::owningSymbol(const OdDgElement* element)
{
  if (!element)
    return nullptr;
  // Owner chains from a file may loop: each owner is visited once, and no
  // chain is followed deeper than any file nests.
  std::vector<OdDgElementId> seen;
  OdDgElementId id = element->storedOwnerId();
  while (!id.isNull() && seen.size() < 64)
  {
    if (std::find(seen.begin(), seen.end(), id) != seen.end())
      return nullptr;
    seen.push_back(id);
    OdDgElementPtr owner = id.openObject();
    if (owner.isNull())
      return nullptr;
    // The nearest cell decides. If it is no detailing symbol the answer is null, even when a
    // symbol lies further up the chain.
    if (owner->getElementType() == 2)
      return odDgDetailingSymbolOf(owner.get());
    id = owner->storedOwnerId();
  }
  return nullptr;
}

// Notes at opening time whether the change comes from outside. An element opened while its symbol
// is busy leaves the reactor unarmed, so modified() ignores that change even if it is told after
// the busy flag has fallen.
void OdDgDetailingSymbolReactor::openedForModify(const OdDgElement* element)
{
  m_armed = false;
  if (OdDgDetailingSymbolImpl* symbol = owningSymbol(element))
    m_armed = !symbol->isBusy();
}

void OdDgDetailingSymbolReactor::modified(const OdDgElement* element)
{
  if (!m_armed)
    return;
  OdDgDetailingSymbolImpl* symbol = owningSymbol(element);
  if (!symbol)
    return;
  // A changed node may hold new texts that have no reactor yet, so attaching is asked for again;
  // texts that have one keep it.
  if (element && element->getElementType() == 7)
    symbol->setReactorsPending(true);
  // Just a mark: the graphics are made again at the next refresh() or rebuild(), not inside the
  // notification.
  symbol->setNeedsUpdate(true);
}

// ---------------------------------------------------------------------------
// Settings in the detailing X-attributes: the first form holds the size
// factor, the second the kind, the annotative and flipped flags, the scale,
// the stored value, the detail radius and the symbol code.

void OdDgDetailingSymbolImpl::readXAttributes()
{
  if (!m_owner)
    return;
  std::vector<OdDgXAttributePtr> found;
  // X-attributes that cannot be read leave the settings at the values they had instead of failing
  // the load.
  try
  {
    m_links.load(*m_owner);
    found = m_owner->getXAttributeObjects(kSettingsHandler);
  }
  catch (const OdError&)
  {
    return;
  }
  for (const OdDgXAttributePtr& x : found)
  {
    auto* d = dynamic_cast<OdDgDetailingSymbolXAttribute*>(x.get());
    if (!d)
      continue;
    if (!d->isSecondForm())
    {
      m_sizeLoaded = true;
      // A form without a value counts as zero, which rebuild() draws with a factor of 2.5.
      m_bubbleSizeFactor = d->hasSymbolValue() ? d->getKind1Double() : 0.0;
      m_loadedSizeFactor = m_bubbleSizeFactor;
    }
    else
    {
      m_settingsLoaded = true;
      m_annotative = d->getSymbolFlag7();
      m_flipSide = d->getSymbolFlag6();
      m_scale = d->getKind2Double1();
      m_storedValue = d->getKind2Double2();
      m_detailAreaRadius = d->getKind2Double3();
      // These copies are what saveToXAttributes() compares with to see whether a setting was
      // changed after loading.
      m_loadedFlipSide = m_flipSide;
      m_loadedDetailRadius = m_detailAreaRadius;
    }
  }
}

// A symbol read from a file keeps its graphics as stored until something asks for an update, but
// its texts still need their reactors.
void OdDgDetailingSymbolImpl::loadFromXAttributes()
{
  readXAttributes();
  m_needsUpdate = false;
  m_reactorsPending = true;
}

// Copies the settings into one X-attribute of either form. The first form gets a size factor for
// markers and is left untouched for a title text; the radius goes into the second form just for a
// detail marker.
void OdDgDetailingSymbolImpl::fillSettings(OdDgDetailingSymbolXAttribute& x, bool settingsForm) const
{
  const bool marker = m_kind == kSectionMarker || m_kind == kArrowMarker || m_kind == kDetailMarker;
  if (!settingsForm)
  {
    if (marker)
      x.setKind1Double(m_bubbleSizeFactor);
    return;
  }
  x.setSymbolNumber(static_cast<OdInt32>(m_kind));
  if (m_kind == kDetailMarker)
    x.setKind2Double3(m_detailAreaRadius);
  x.setSymbolFlag6(m_flipSide);
  x.setSymbolFlag7(m_annotative);
  x.setKind2Double1(m_scale);
  x.setKind2Short(static_cast<OdUInt16>(m_kind == kSectionMarker ? 15 : (m_kind == kArrowMarker || m_kind == kDetailMarker) ? 12 : 3));
}

namespace
{
// Adds the marker attribute once; the result tells whether the cell was changed.
bool addMarkerXAttribute(OdDgCellHeaderElement& cell)
{
  if (cell.hasXAttribute(kMarkerHandler))
    return false;
  cell.addXAttribute(kMarkerHandler, 1, OdDgByteArray{0x01, 0x00, 0x00, 0x57, 0xFF, 0xFF, 0xFF, 0xFF});
  return true;
}
} // namespace

// Writes the settings when they are new or differ from the loaded ones, and returns true if the
// cell's X-attributes changed. An exception from adding one is passed on after the previous set
// has been put back.
bool OdDgDetailingSymbolImpl::saveToXAttributes()
{
  if (!m_owner)
    return false;
  m_storeDue = false;
  OdDgCellHeaderElement& cell = *m_owner;
  bool changed = m_links.save(cell);
  // Settings that were not loaded have no stored form to compare with, so they are written in any
  // case.
  bool write = !m_settingsLoaded || m_annotative != m_keptFlag;
  if (!write)
  {
    // When a size form was loaded, the scale counts just for an annotative symbol: 100 against a
    // kept value of 50 asks for writing there and is passed over otherwise. Without a size form,
    // writing is due.
    const bool c = m_sizeLoaded && m_annotative ? std::fabs(m_scale - m_keptValue) > kTol : !m_sizeLoaded;
    const bool sizeChanged = std::fabs(m_bubbleSizeFactor - m_loadedSizeFactor) > kTol;
    switch (m_kind)
    {
    case kSectionMarker: write = c || sizeChanged; break;
    case kArrowMarker: write = c || sizeChanged || m_flipSide != m_loadedFlipSide; break;
    case kDetailMarker: write = c || sizeChanged || std::fabs(m_detailAreaRadius - m_loadedDetailRadius) > kTol; break;
    default: write = c; break;
    }
  }
  if (write)
  {
    const std::vector<OdDgXAttributePtr> taken = cell.getXAttributeObjects(kSettingsHandler);
    bool haveSettings = false, haveSize = false;
    for (const OdDgXAttributePtr& x : taken)
      if (auto* d = dynamic_cast<OdDgDetailingSymbolXAttribute*>(x.get()))
      {
        // Attributes the cell already has are filled again and reused, so fields that fillSettings
        // does not set keep their values.
        fillSettings(*d, d->isSecondForm());
        (d->isSecondForm() ? haveSettings : haveSize) = true;
      }
    // The whole set of the handler is rebuilt in its order, so that a
    // refused addition leaves the set it had.
    const OdDgByteArray before = cell.xAttributeSet();
    try
    {
      cell.removeXAttributes(kSettingsHandler);
      for (const OdDgXAttributePtr& x : taken)
        cell.addXAttribute(*x);
      if (!haveSettings)
      {
        OdDgDetailingSymbolXAttributePtr x = OdDgDetailingSymbolXAttribute::createObject();
        x->setDetailingKind(2);
        fillSettings(*x, true);
        cell.addXAttribute(*x);
      }
      if (!haveSize)
      {
        OdDgDetailingSymbolXAttributePtr x = OdDgDetailingSymbolXAttribute::createObject();
        x->setDetailingKind(1);
        fillSettings(*x, false);
        cell.addXAttribute(*x);
      }
    }
    catch (const OdError&)
    {
      cell.setXAttributeSet(before);
      throw;
    }
    changed = true;
  }
  return addMarkerXAttribute(cell) || changed;
}

namespace
{
bool holdsSize(const OdDgCellHeaderElement& cell)
{
  for (const OdDgXAttributePtr& x : cell.getXAttributeObjects(kSettingsHandler))
    if (auto* d = dynamic_cast<OdDgDetailingSymbolXAttribute*>(x.get()))
      if (!d->isSecondForm())
        return true;
  return false;
}
} // namespace

// Says whether addLackingXAttributes() would have something to add. A symbol without an owner
// lacks nothing.
bool OdDgDetailingSymbolImpl::lacksXAttributes() const
{
  return m_owner && (!m_owner->hasXAttribute(kMarkerHandler) || !holdsSize(*m_owner));
}

// Adds just the size form and the marker attribute where they are missing. Unlike
// saveToXAttributes(), it leaves the attributes already there as they are and does not add the
// second form.
bool OdDgDetailingSymbolImpl::addLackingXAttributes()
{
  if (!m_owner)
    return false;
  OdDgCellHeaderElement& cell = *m_owner;
  bool changed = false;
  if (!holdsSize(cell))
  {
    OdDgDetailingSymbolXAttributePtr x = OdDgDetailingSymbolXAttribute::createObject();
    x->setDetailingKind(1);
    fillSettings(*x, false);
    cell.addXAttribute(*x);
    changed = true;
  }
  return addMarkerXAttribute(cell) || changed;
}

// Gives null for a null element and for one of any other class, so callers can use it as the test
// for a detailing symbol. The state returned can be changed even though the element is passed as
// const.
OdDgDetailingSymbolImpl* odDgDetailingSymbolOf(const OdDgElement* element)
{
  if (auto* c2 = dynamic_cast<const OdDgDetailingSymbolCellHeader2d*>(element))
    return &c2->detailingSymbol();
  if (auto* c3 = dynamic_cast<const OdDgDetailingSymbolCellHeader3d*>(element))
    return &c3->detailingSymbol();
  return nullptr;
}
