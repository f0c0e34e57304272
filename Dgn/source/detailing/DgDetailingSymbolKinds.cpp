// The detailing symbol classes: the gate that hides a symbol's children
// from ordinary cell calls, the drawing, extents, explode and clone that
// regenerate the symbol first and open its children for their run, the
// placement and symbology that reach the symbol's part, and the kinds'
// own operations.
#include "detailing/DgDetailingSymbol.h"
#include "detailing/DgDetailingMarker.h"

#include <cmath>

#include "database/DgDatabase.h"
#include "OdError.h"

namespace
{
template <class Cell>
bool accessibleChildren(const Cell& cell)
{
  OdDgDatabase* db = cell.database();
  return (db && db->getMultithreadingMode() == 2) || cell.childrenAccess();
}

// Copies of the live children of `source` appended to `target`'s child
// list itself (a target that hides its children still gets them, and the
// count stays true); nested cells come with their own children.
OdUInt32 copyChildren(const OdDgCellHeaderElement& source, OdDgCellHeaderElement& target)
{
  OdUInt32 count = 0;
  for (const OdDgElementPtr& m : source.members(true))
  {
    OdDgElementPtr copy;
    if (const auto* inner = dynamic_cast<const OdDgCellHeaderElement*>(m.get()))
      copy = inner->clone();
    else
    {
      copy = OdDgElement::cast(m->isA()->create().get());
      if (copy.isNull())
        throw OdError(eNotThatKindOfClass);
      copy->copyRecordFrom(*m);
      copy->setElementId(OdDgElementId());
      copy->setOwnerId(OdDgElementId());
      copy->setOpenMode(kDgForWrite);
    }
    target.appendMember(copy.get());
    ++count;
  }
  return count;
}

// Step one of a clone: the source regenerated and its settings and link
// tree in its X-attributes, so that the copied record carries them. Then
// the cell's clone (record and copies of the children) with the source's
// children open; the copy's part reads its settings and links from the
// copied X-attributes when first asked, so it holds links of its own.
template <class Cell>
OdDgElementPtr cloneSymbol(const Cell& source)
{
  source.detailingSymbol().refresh(true);
  OdDgDetailingSymbolChildrenAccess open(&source);
  OdDgElementPtr made = source.OdDgCellHeaderElement::clone();
  if (!dynamic_cast<const Cell*>(made.get()))
    throw OdError(eNotThatKindOfClass);
  return made;
}

// The symbology setters: the cell first, then its parts. Class and level
// changes of the parts are the symbol's own (its reactors ignore them).
class Busy
{
public:
  explicit Busy(OdDgDetailingSymbolImpl& part) : m_part(part), m_was(part.isBusy()) { m_part.setBusy(true); }
  ~Busy() { m_part.setBusy(m_was); }

private:
  OdDgDetailingSymbolImpl& m_part;
  bool m_was;
};
} // namespace

OdDgDetailingSymbolChildrenAccess::OdDgDetailingSymbolChildrenAccess(const OdDgElement* element)
{
  m_2d = dynamic_cast<const OdDgDetailingSymbolCellHeader2d*>(element);
  if (!m_2d)
    m_3d = dynamic_cast<const OdDgDetailingSymbolCellHeader3d*>(element);
  if (m_2d)
  {
    m_was = m_2d->childrenAccess();
    m_2d->setChildrenAccess(true);
  }
  else if (m_3d)
  {
    m_was = m_3d->childrenAccess();
    m_3d->setChildrenAccess(true);
  }
}

OdDgDetailingSymbolChildrenAccess::~OdDgDetailingSymbolChildrenAccess()
{
  if (m_2d)
    m_2d->setChildrenAccess(m_was);
  else if (m_3d)
    m_3d->setChildrenAccess(m_was);
}

OdDgDetailingSymbol* odDgDetailingSymbolInterfaceOf(OdDgElement* element)
{
  return dynamic_cast<OdDgDetailingSymbol*>(element);
}

// The members the 2D and the 3D base share, written once for each.
#define DG_DETAILING_BASE_MEMBERS(Cell, Base)                                                      \
  bool Cell::childrenAccessible() const { return accessibleChildren(*this); }                     \
  OdString Cell::getName() const { return childrenAccessible() ? Base::getName() : OdString(); }   \
  OdResult Cell::setName(const OdString& name)                                                   \
  {                                                                                              \
    return childrenAccessible() ? Base::setName(name) : eOk;                                     \
  }                                                                                              \
  void Cell::add(OdDgElement* element)                                                           \
  {                                                                                              \
    if (childrenAccessible())                                                                    \
      Base::add(element);                                                                        \
  }                                                                                              \
  OdSmartPtr<OdDgElementIterator> Cell::createIterator(bool atBeginning, bool skipErased) const  \
  {                                                                                              \
    return childrenAccessible() ? Base::createIterator(atBeginning, skipErased)                  \
                                : OdSmartPtr<OdDgElementIterator>();                             \
  }                                                                                              \
  OdUInt32 Cell::copySymbolChildrenTo(OdDgCellHeaderElement* target) const                       \
  {                                                                                              \
    if (!childrenAccessible() || !target)                                                        \
      return 0;                                                                                  \
    return copyChildren(*this, *target);                                                         \
  }                                                                                              \
  OdDgElementPtr Cell::clone() const { return cloneSymbol(*this); }                              \
  OdResult Cell::getGeomExtentsInView(const OdDgElementId& viewId, OdGeExtents3d& extents) const \
  {                                                                                              \
    detailingSymbol().refresh(false);                                                            \
    OdDgDetailingSymbolChildrenAccess open(this);                                                \
    return Base::getGeomExtentsInView(viewId, extents);                                          \
  }                                                                                              \
  OdResult Cell::getGeomExtents(OdGeExtents3d& extents) const                                    \
  {                                                                                              \
    detailingSymbol().refresh(false);                                                            \
    OdDgDetailingSymbolChildrenAccess open(this);                                                \
    return Base::getGeomExtents(extents);                                                        \
  }                                                                                              \
  bool Cell::subWorldDraw(OdGiWorldDraw* wd) const                                               \
  {                                                                                              \
    detailingSymbol().refresh(false);                                                            \
    OdDgDatabase* db = database();                                                               \
    if (db && db->getMultithreadingMode() == 2)                                                  \
      return Base::subWorldDraw(wd);                                                             \
    OdDgDetailingSymbolChildrenAccess open(this);                                                \
    return Base::subWorldDraw(wd);                                                               \
  }                                                                                              \
  OdResult Cell::subGetGeomExtents(OdGeExtents3d& extents) const                                 \
  {                                                                                              \
    detailingSymbol().refresh(false);                                                            \
    OdDgDetailingSymbolChildrenAccess open(this);                                                \
    return Base::subGetGeomExtents(extents);                                                     \
  }                                                                                              \
  OdResult Cell::subExplode(OdDgObjectArray& pieces) const                                       \
  {                                                                                              \
    detailingSymbol().refresh(false);                                                            \
    OdDgDetailingSymbolChildrenAccess open(this);                                                \
    return Base::subExplode(pieces);                                                             \
  }                                                                                              \
  OdResult Cell::setOrigin(const OdGePoint3d& origin)                                            \
  {                                                                                              \
    assertWriteEnabled();                                                                        \
    return OdDgDetailingMarker(detailingSymbol()).setOrigin(origin);                             \
  }                                                                                              \
  OdResult Cell::setTransformation(const OdGeMatrix3d& m) { return setTransformation(m, true); }   \
  OdResult Cell::setTransformation(const OdGeMatrix3d& m, bool moveMembers)                      \
  {                                                                                              \
    assertWriteEnabled();                                                                        \
    return OdDgDetailingMarker(detailingSymbol()).setTransformation(m, moveMembers);             \
  }                                                                                              \
  OdResult Cell::setColorIndex(OdUInt32 color)                                                   \
  {                                                                                              \
    const OdResult r = Base::setColorIndex(color);                                               \
    if (r == eOk)                                                                                \
      detailingSymbol().propagateColorIndex(color);                                              \
    return r;                                                                                    \
  }                                                                                              \
  OdResult Cell::setLineWeight(OdInt32 weight)                                                   \
  {                                                                                              \
    const OdResult r = Base::setLineWeight(weight);                                              \
    if (r == eOk)                                                                                \
      detailingSymbol().propagateLineWeight(weight);                                             \
    return r;                                                                                    \
  }                                                                                              \
  OdResult Cell::setLineStyleEntryId(OdInt32 style)                                              \
  {                                                                                              \
    const OdResult r = Base::setLineStyleEntryId(style);                                         \
    if (r == eOk)                                                                                \
      detailingSymbol().propagateLineStyle(style);                                               \
    return r;                                                                                    \
  }                                                                                              \
  OdResult Cell::setElementClass(OdUInt32 cls)                                                   \
  {                                                                                              \
    Busy busy(detailingSymbol());                                                                \
    const OdResult r = Base::setElementClass(cls);                                               \
    if (r == eOk)                                                                                \
      detailingSymbol().propagateElementClass(cls);                                              \
    return r;                                                                                    \
  }                                                                                              \
  OdResult Cell::setLevelEntryId(OdUInt32 level)                                                 \
  {                                                                                              \
    Busy busy(detailingSymbol());                                                                \
    const OdResult r = Base::setLevelEntryId(level);                                             \
    if (r == eOk)                                                                                \
      detailingSymbol().propagateLevelEntryId(level, false);                                     \
    return r;                                                                                    \
  }                                                                                              \
  void Cell::setLevelId(const OdDgElementId& id, bool applyToParts)                              \
  {                                                                                              \
    Busy busy(detailingSymbol());                                                                \
    Base::setLevelId(id, false);                                                                 \
    if (applyToParts)                                                                            \
      detailingSymbol().propagateLevelId(id, true);                                              \
  }                                                                                              \
  void Cell::afterLoad()                                                                         \
  {                                                                                              \
    Base::afterLoad();                                                                           \
    detailingSymbol().attachTextReactors();                                                      \
  }                                                                                              \
  void Cell::setLevelFromModel(bool attach, bool children, const OdDgElementId* modelId)         \
  {                                                                                              \
    Base::setLevelFromModel(attach, children, modelId);                                          \
    if (!attach)                                                                                 \
      detailingSymbol().attachTextReactors();                                                    \
  }

DG_DETAILING_BASE_MEMBERS(OdDgDetailingSymbolCellHeader2d, OdDgCellHeader2d)
DG_DETAILING_BASE_MEMBERS(OdDgDetailingSymbolCellHeader3d, OdDgCellHeader3d)
#undef DG_DETAILING_BASE_MEMBERS

// The 3D base operations that look at the children (B-rep and smart-solid
// data) see them too.
OdUInt32 OdDgDetailingSymbolCellHeader3d::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  OdDgDatabase* db = database();
  if (db && db->getMultithreadingMode() == 2)
    return OdDgCellHeader3d::subSetAttributes(traits);
  OdDgDetailingSymbolChildrenAccess open(this);
  return OdDgCellHeader3d::subSetAttributes(traits);
}

void OdDgDetailingSymbolCellHeader3d::subExplodeGeometry(OdDgObjectArray& pieces) const
{
  detailingSymbol().refresh(false);
  OdDgDetailingSymbolChildrenAccess open(this);
  OdDgCellHeader3d::subExplodeGeometry(pieces);
}

// ---------------------------------------------------------------------------
// The kinds.

#define DG_DETAILING_KIND_START(Name, Column)                                                     \
  Name::Name() { initNewRecord(2, Column, true); }

DG_DETAILING_KIND_START(OdDgTitleText2d, 12)
DG_DETAILING_KIND_START(OdDgTitleText3d, 13)
DG_DETAILING_KIND_START(OdDgSectionMarker2d, 14)
DG_DETAILING_KIND_START(OdDgSectionMarker3d, 15)
DG_DETAILING_KIND_START(OdDgArrowMarker2d, 16)
DG_DETAILING_KIND_START(OdDgArrowMarker3d, 17)
DG_DETAILING_KIND_START(OdDgDetailMarker2d, 18)
DG_DETAILING_KIND_START(OdDgDetailMarker3d, 19)
#undef DG_DETAILING_KIND_START

#define DG_DETAILING_TITLE_DEFINITIONS(Name, TextNode)                                           \
  void Name::setTextNodes(const OdSmartPtr<TextNode>& first, const OdSmartPtr<TextNode>& second) \
  {                                                                                              \
    assertWriteEnabled();                                                                        \
    detailingSymbol().setTitleTextNodes(first.get(), second.get());                              \
  }                                                                                              \
  OdSmartPtr<TextNode> Name::getFirstTextNode(OdDgOpenMode mode) const                           \
  {                                                                                              \
    return textPart(OdDgDetailingSymbolImpl::kTtlText1, mode);                                   \
  }                                                                                              \
  OdSmartPtr<TextNode> Name::getSecondTextNode(OdDgOpenMode mode) const                          \
  {                                                                                              \
    return textPart(OdDgDetailingSymbolImpl::kTtlText2, mode);                                   \
  }
DG_DETAILING_TITLE_DEFINITIONS(OdDgTitleText2d, OdDgTextNode2d)
DG_DETAILING_TITLE_DEFINITIONS(OdDgTitleText3d, OdDgTextNode3d)
#undef DG_DETAILING_TITLE_DEFINITIONS

#define DG_DETAILING_MARKER_DEFINITIONS(Name, TextNode, First)                                   \
  OdSmartPtr<TextNode> Name::getFirstTextNode(OdDgOpenMode mode) const                           \
  {                                                                                              \
    return textPart(OdDgDetailingSymbolImpl::First, mode);                                       \
  }                                                                                              \
  OdSmartPtr<TextNode> Name::getSecondTextNode(OdDgOpenMode mode) const                          \
  {                                                                                              \
    return textPart(OdDgDetailingSymbolImpl::First + 1, mode);                                   \
  }                                                                                              \
  double Name::getSizeFactor() const { return detailingSymbol().getBubbleSizeFactor(); }         \
  OdResult Name::setSizeFactor(double factor)                                                    \
  {                                                                                              \
    assertWriteEnabled();                                                                        \
    return detailingSymbol().setBubbleSizeFactor(factor);                                        \
  }
DG_DETAILING_MARKER_DEFINITIONS(OdDgSectionMarker2d, OdDgTextNode2d, kSecText1)
DG_DETAILING_MARKER_DEFINITIONS(OdDgSectionMarker3d, OdDgTextNode3d, kSecText1)
DG_DETAILING_MARKER_DEFINITIONS(OdDgArrowMarker2d, OdDgTextNode2d, kArrText1)
DG_DETAILING_MARKER_DEFINITIONS(OdDgArrowMarker3d, OdDgTextNode3d, kArrText1)
DG_DETAILING_MARKER_DEFINITIONS(OdDgDetailMarker2d, OdDgTextNode2d, kDetText1)
DG_DETAILING_MARKER_DEFINITIONS(OdDgDetailMarker3d, OdDgTextNode3d, kDetText1)
#undef DG_DETAILING_MARKER_DEFINITIONS

#define DG_DETAILING_SECTION_DEFINITIONS(Name, TextNode)                                         \
  OdSmartPtr<TextNode> Name::getThirdTextNode(OdDgOpenMode mode) const                           \
  {                                                                                              \
    return textPart(OdDgDetailingSymbolImpl::kSecText3, mode);                                   \
  }                                                                                              \
  OdSmartPtr<TextNode> Name::getFourthTextNode(OdDgOpenMode mode) const                          \
  {                                                                                              \
    return textPart(OdDgDetailingSymbolImpl::kSecText4, mode);                                   \
  }
DG_DETAILING_SECTION_DEFINITIONS(OdDgSectionMarker2d, OdDgTextNode2d)
DG_DETAILING_SECTION_DEFINITIONS(OdDgSectionMarker3d, OdDgTextNode3d)
#undef DG_DETAILING_SECTION_DEFINITIONS

#define DG_DETAILING_ARROW_DEFINITIONS(Name)                                                     \
  bool Name::isFlipped() const { return detailingSymbol().getFlipSide(); }                       \
  OdResult Name::setFlipped(bool on)                                                             \
  {                                                                                              \
    assertWriteEnabled();                                                                        \
    return detailingSymbol().setFlipSide(on);                                                    \
  }
DG_DETAILING_ARROW_DEFINITIONS(OdDgArrowMarker2d)
DG_DETAILING_ARROW_DEFINITIONS(OdDgArrowMarker3d)
#undef DG_DETAILING_ARROW_DEFINITIONS

#define DG_DETAILING_DETAIL_DEFINITIONS(Name)                                                    \
  double Name::getDetailRadius() const { return detailingSymbol().getDetailAreaRadius(); }       \
  OdResult Name::setDetailRadius(double radius)                                                  \
  {                                                                                              \
    assertWriteEnabled();                                                                        \
    return detailingSymbol().setDetailAreaRadius(radius);                                        \
  }
DG_DETAILING_DETAIL_DEFINITIONS(OdDgDetailMarker2d)
DG_DETAILING_DETAIL_DEFINITIONS(OdDgDetailMarker3d)
#undef DG_DETAILING_DETAIL_DEFINITIONS

namespace
{
OdGePoint2d flat(const OdGePoint3d& p) { return OdGePoint2d(p.x, p.y); }
const OdGePoint3d& same(const OdGePoint3d& p) { return p; }
} // namespace

#define DG_DETAILING_LEADER_DEFINITIONS(Name, Point, Convert)                                    \
  OdUInt32 Name::getLeaderPointCount() const { return detailingSymbol().leaderPointCount(); }    \
  Point Name::getLeaderPoint(OdUInt32 index) const { return Convert(detailingSymbol().leaderPoint(index)); }
DG_DETAILING_LEADER_DEFINITIONS(OdDgArrowMarker2d, OdGePoint2d, flat)
DG_DETAILING_LEADER_DEFINITIONS(OdDgArrowMarker3d, OdGePoint3d, same)
DG_DETAILING_LEADER_DEFINITIONS(OdDgDetailMarker2d, OdGePoint2d, flat)
DG_DETAILING_LEADER_DEFINITIONS(OdDgDetailMarker3d, OdGePoint3d, same)
#undef DG_DETAILING_LEADER_DEFINITIONS

OdGePoint2d OdDgDetailMarker2d::getLineMidPoint() const { return flat(detailingSymbol().lineMidPoint()); }
OdGePoint3d OdDgDetailMarker3d::getLineMidPoint() const { return detailingSymbol().lineMidPoint(); }
