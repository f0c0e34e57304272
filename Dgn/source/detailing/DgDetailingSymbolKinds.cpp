// The detailing symbol classes: the part each base makes on first use and
// keeps through saves, reads, copies and undo; the gate that hides a
// symbol's children from ordinary cell calls; the drawing, extents,
// explode and clone that regenerate the symbol first and open its
// children for their run; the placement and symbology that reach the
// symbol's part; and the kinds' own operations.
#include "detailing/DgDetailingSymbol.h"
#include "detailing/DgDetailingMarker.h"
#include "detailing/DgDetailingParts.h"

#include <cmath>

#include "database/DgDatabase.h"
#include "storage/DgFiler.h"
#include "OdError.h"

namespace
{
constexpr OdUInt32 kSettingsHandler = 0x57000000;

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
      copy->storeOwnerId(OdDgElementId());
      copy->setOpenMode(kDgForWrite);
    }
    target.appendMember(copy.get());
    ++count;
  }
  return count;
}

OdUInt32 kindOfClass(const OdDgElement& e)
{
  if (e.isKindOf(OdDgSectionMarker2d::desc()) || e.isKindOf(OdDgSectionMarker3d::desc()))
    return OdDgDetailingSymbolImpl::kSectionMarker;
  if (e.isKindOf(OdDgTitleText2d::desc()) || e.isKindOf(OdDgTitleText3d::desc()))
    return OdDgDetailingSymbolImpl::kTitleText;
  if (e.isKindOf(OdDgArrowMarker2d::desc()) || e.isKindOf(OdDgArrowMarker3d::desc()))
    return OdDgDetailingSymbolImpl::kArrowMarker;
  return OdDgDetailingSymbolImpl::kDetailMarker;
}

template <class Cell>
OdDgDetailingSymbolImpl& partOf(const Cell& cell, std::unique_ptr<OdDgDetailingSymbolImpl>& part)
{
  if (!part)
  {
    part.reset(new OdDgDetailingSymbolImpl(const_cast<Cell*>(&cell), kindOfClass(cell)));
    part->loadFromXAttributes();
  }
  return *part;
}

// Before the record is written: a symbol marked for update (and resident,
// so that its children can be reached) regenerates its children and
// stores its settings. A symbol that was only read stays as read.
template <class Cell>
void prepareWrite(const Cell& cell, std::unique_ptr<OdDgDetailingSymbolImpl>& part)
{
  // Edited links are written back even when the children stand as they
  // were.
  if (!part || part->isBusy() || !cell.database() ||
      !(part->needsUpdate() || part->storeDue() || part->linkTree().changed()))
    return;
  OdDgDetailingWriteScope open(const_cast<Cell&>(cell));
  part->rebuild(true, true);
  part->saveToXAttributes();
}

// Before a save, ahead of any record being written: the regeneration and
// the settings of prepareWrite happen here, so that the file is written
// from symbols that stand still. A symbol made here and never edited has
// neither the fields of its dimension (a new cell kind has its head only
// until it is changed) nor the settings that name its kind; every symbol
// read has both. It gets them, so that the file reads back as what it is.
template <class Cell, class MakeFields>
void prepareSymbolForSave(Cell& cell, std::unique_ptr<OdDgDetailingSymbolImpl>& part, MakeFields makeFields)
{
  if (!cell.database())
    return;
  const bool lacksSettings = !cell.hasXAttribute(kSettingsHandler);
  if (lacksSettings)
    partOf(cell, part);
  if (!part)
    partOf(cell, part);
  if (part->isBusy())
    return;
  if (!(lacksSettings || part->needsUpdate() || part->storeDue() || part->linkTree().changed()))
  {
    // A symbol that stands as read keeps the X-attributes it holds (a
    // rewrite from what was read would drop what this library does not
    // read) and gains only those it lacks.
    if (part->lacksXAttributes())
    {
      OdDgDetailingWriteScope open(cell);
      part->addLackingXAttributes();
    }
    return;
  }
  OdDgDetailingWriteScope open(cell);
  if (lacksSettings)
    makeFields();
  part->rebuild(true, true);
  part->saveToXAttributes();
}

// A scaling placement invalidates the lengths and the children's sizes.
template <class Cell, class Base>
OdResult transformSymbol(Cell& cell, std::unique_ptr<OdDgDetailingSymbolImpl>& part, const OdGeMatrix3d& xform,
                         Base base)
{
  OdDgDetailingSymbolImpl& p = partOf(cell, part);
  OdDgDetailingBusyScope busy(p);
  const OdResult res = base();
  if (res == eOk)
    p.afterTransformBy(xform);
  return res;
}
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

// ---------------------------------------------------------------------------
// The 2D and 3D bases.

template <class CellBase>
OdDgDetailingSymbolImpl& OdDgDetailingSymbolCellHeaderT<CellBase>::detailingSymbol() const
{
  OdDgDetailingSymbolImpl& part = partOf(*this, m_part);
  if (m_updateAfterUndo)
  {
    m_updateAfterUndo = false;
    part.setNeedsUpdate(true);
  }
  return part;
}

template <class CellBase>
void OdDgDetailingSymbolCellHeaderT<CellBase>::postReadFields(OdDgFiler* filer)
{
  CellBase::postReadFields(filer);
  // The X-attributes come back after this hook: the part is made from
  // them when next asked for.
  if (filer && filer->filerType() == OdDgFiler::kUndoFiler)
  {
    m_part.reset();
    m_updateAfterUndo = true;
  }
}

template <class CellBase>
OdUInt32 OdDgDetailingSymbolCellHeaderT<CellBase>::getDetailingSymbolKind() const
{
  return kindOfClass(*this);
}

template <class CellBase>
OdDgDetailingSymbolImpl::UpdateResult OdDgDetailingSymbolCellHeaderT<CellBase>::rebuild(bool closeChildren,
                                                                                             bool relayout)
{
  return detailingSymbol().rebuild(closeChildren, relayout);
}

template <class CellBase>
void OdDgDetailingSymbolCellHeaderT<CellBase>::prepareForSave()
{
  prepareSymbolForSave(*this, m_part, [this] { this->changeCell([](OdDgCellRecord&) { return eOk; }); });
}

template <class CellBase>
void OdDgDetailingSymbolCellHeaderT<CellBase>::writeRecord(OdDgByteArray& record) const
{
  prepareWrite(*this, m_part);
  CellBase::writeRecord(record);
}

template <class CellBase>
void OdDgDetailingSymbolCellHeaderT<CellBase>::readRecord(const OdDgRecordKey& key, const OdUInt8* record,
                                                          OdUInt32 size)
{
  CellBase::readRecord(key, record, size);
  m_part.reset();
}

template <class CellBase>
void OdDgDetailingSymbolCellHeaderT<CellBase>::copyRecordFrom(const OdDgElement& other)
{
  CellBase::copyRecordFrom(other);
  m_part.reset();
  // Undo puts a state back by a copy: the symbol is then regenerated.
  OdDgDatabase* db = this->database();
  if (db && (db->undoFlags() & OdDgDatabase::kUndoReplaying))
    m_updateAfterUndo = true;
}

template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::transformRecord(const OdGeMatrix3d& xform)
{
  return transformSymbol(*this, m_part, xform, [&] { return CellBase::transformRecord(xform); });
}

// The gate.
template <class CellBase>
bool OdDgDetailingSymbolCellHeaderT<CellBase>::childrenAccessible() const
{
  OdDgDatabase* db = this->database();
  return (db && db->getMultithreadingMode() == 2) || m_childrenAccess;
}

template <class CellBase>
OdString OdDgDetailingSymbolCellHeaderT<CellBase>::getName() const
{
  return childrenAccessible() ? CellBase::getName() : OdString();
}

template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::setName(const OdString& name)
{
  return childrenAccessible() ? CellBase::setName(name) : eOk;
}

template <class CellBase>
void OdDgDetailingSymbolCellHeaderT<CellBase>::add(OdDgElement* element)
{
  if (childrenAccessible())
    CellBase::add(element);
}

template <class CellBase>
OdSmartPtr<OdDgElementIterator> OdDgDetailingSymbolCellHeaderT<CellBase>::createIterator(bool atBeginning,
                                                                                         bool skipErased) const
{
  return childrenAccessible() ? CellBase::createIterator(atBeginning, skipErased) : OdSmartPtr<OdDgElementIterator>();
}

template <class CellBase>
OdUInt32 OdDgDetailingSymbolCellHeaderT<CellBase>::copySymbolChildrenTo(OdDgCellHeaderElement* target) const
{
  if (!childrenAccessible() || !target)
    return 0;
  return copyChildren(*this, *target);
}

// Step one of a clone: the source regenerated and its settings and link
// tree in its X-attributes, so that the copied record carries them. Then
// the cell's clone (record and copies of the children, appended to the
// copy's child list itself) with the source's children open; the copy's
// part reads its settings and links from the copied X-attributes when
// first asked, so it holds links of its own.
template <class CellBase>
OdDgElementPtr OdDgDetailingSymbolCellHeaderT<CellBase>::clone() const
{
  detailingSymbol().refresh(true);
  OdDgDetailingSymbolChildrenAccess open(this);
  OdDgElementPtr made = this->OdDgCellHeaderElement::clone();
  if (!dynamic_cast<const CellBase*>(made.get()))
    throw OdError(eNotThatKindOfClass);
  return made;
}

// Drawing, extents and explode regenerate a symbol marked for update,
// then run with the children open; drawing in a database of multi-threaded
// access mode leaves the flag alone (the children are open there anyway).
template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::getGeomExtentsInView(const OdDgElementId& viewId,
                                                                        OdGeExtents3d& extents) const
{
  detailingSymbol().refresh(false);
  OdDgDetailingSymbolChildrenAccess open(this);
  return CellBase::getGeomExtentsInView(viewId, extents);
}

template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::getGeomExtents(OdGeExtents3d& extents) const
{
  detailingSymbol().refresh(false);
  OdDgDetailingSymbolChildrenAccess open(this);
  return CellBase::getGeomExtents(extents);
}

template <class CellBase>
bool OdDgDetailingSymbolCellHeaderT<CellBase>::subWorldDraw(OdGiWorldDraw* wd) const
{
  detailingSymbol().refresh(false);
  OdDgDatabase* db = this->database();
  if (db && db->getMultithreadingMode() == 2)
    return CellBase::subWorldDraw(wd);
  OdDgDetailingSymbolChildrenAccess open(this);
  return CellBase::subWorldDraw(wd);
}

template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::subGetGeomExtents(OdGeExtents3d& extents) const
{
  detailingSymbol().refresh(false);
  OdDgDetailingSymbolChildrenAccess open(this);
  return CellBase::subGetGeomExtents(extents);
}

template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::subGetGeomExtentsForView(const OdDgElementId& view,
                                                                            OdGeExtents3d& extents) const
{
  detailingSymbol().refresh(false);
  OdDgDetailingSymbolChildrenAccess open(this);
  return CellBase::subGetGeomExtentsForView(view, extents);
}

template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::subExplode(OdDgObjectArray& pieces) const
{
  detailingSymbol().refresh(false);
  OdDgDetailingSymbolChildrenAccess open(this);
  return CellBase::subExplode(pieces);
}

// Placement reaches the part.
template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::setOrigin(const OdGePoint3d& origin)
{
  this->assertWriteEnabled();
  return OdDgDetailingMarker(detailingSymbol()).setOrigin(origin);
}

template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::setTransformation(const OdGeMatrix3d& m)
{
  return setTransformation(m, true);
}

template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::setTransformation(const OdGeMatrix3d& m, bool moveMembers)
{
  this->assertWriteEnabled();
  return OdDgDetailingMarker(detailingSymbol()).setTransformation(m, moveMembers);
}

// The symbology setters: the cell first, then its parts. Class and level
// changes of the parts are the symbol's own (its reactors ignore them).
template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::setColorIndex(OdUInt32 color)
{
  const OdResult r = CellBase::setColorIndex(color);
  if (r == eOk)
    detailingSymbol().propagateColorIndex(color);
  return r;
}

template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::setLineWeight(OdInt32 weight)
{
  const OdResult r = CellBase::setLineWeight(weight);
  if (r == eOk)
    detailingSymbol().propagateLineWeight(weight);
  return r;
}

template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::setLineStyleEntryId(OdInt32 style)
{
  const OdResult r = CellBase::setLineStyleEntryId(style);
  if (r == eOk)
    detailingSymbol().propagateLineStyle(style);
  return r;
}

template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::setElementClass(OdUInt32 cls)
{
  OdDgDetailingBusyScope busy(detailingSymbol());
  const OdResult r = CellBase::setElementClass(cls);
  if (r == eOk)
    detailingSymbol().propagateElementClass(cls);
  return r;
}

template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::setLevelEntryId(OdUInt32 level)
{
  OdDgDetailingBusyScope busy(detailingSymbol());
  const OdResult r = CellBase::setLevelEntryId(level);
  if (r == eOk)
    detailingSymbol().propagateLevelEntryId(level, false);
  return r;
}

// The graphic element's forms. The cell alone takes the value from the
// element's setter (its children are the parts, and the text nodes keep
// their own symbology); the parts then take it by the symbol's rules.
template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::setColorIndex(OdUInt32 color, bool)
{
  const OdResult r = CellBase::setColorIndex(color, false);
  if (r == eOk)
    detailingSymbol().propagateColorIndex(color);
  return r;
}

template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::setColor(OdUInt32 rgb, bool)
{
  const OdResult r = CellBase::setColor(rgb, false);
  if (r == eOk)
    detailingSymbol().propagateColorIndex(this->getColorIndex());
  return r;
}

template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::setColor(const OdDgCmColor& color, bool)
{
  const OdResult r = CellBase::setColor(color, false);
  if (r == eOk)
    detailingSymbol().propagateColorIndex(this->getColorIndex());
  return r;
}

template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::setLineWeight(OdInt32 weight, bool)
{
  const OdResult r = CellBase::setLineWeight(weight, false);
  if (r == eOk)
    detailingSymbol().propagateLineWeight(weight);
  return r;
}

template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::setLineStyleEntryId(OdInt32 style, bool)
{
  const OdResult r = CellBase::setLineStyleEntryId(style, false);
  if (r == eOk)
    detailingSymbol().propagateLineStyle(style);
  return r;
}

template <class CellBase>
OdResult OdDgDetailingSymbolCellHeaderT<CellBase>::setElementClass(OdUInt32 cls, bool)
{
  OdDgDetailingBusyScope busy(detailingSymbol());
  const OdResult r = CellBase::setElementClass(cls, false);
  if (r == eOk)
    detailingSymbol().propagateElementClass(cls);
  return r;
}

template <class CellBase>
void OdDgDetailingSymbolCellHeaderT<CellBase>::setLevelEntryId(OdUInt32 entryId, bool notify)
{
  OdDgDetailingBusyScope busy(detailingSymbol());
  CellBase::setLevelEntryId(entryId, notify);
  // A level the database does not know changes nothing, here as well.
  if (this->getLevelEntryId() == entryId)
    detailingSymbol().propagateLevelEntryId(entryId, notify);
}

template <class CellBase>
void OdDgDetailingSymbolCellHeaderT<CellBase>::setLevelId(const OdDgElementId& id, bool applyToParts)
{
  OdDgDetailingBusyScope busy(detailingSymbol());
  // Its parts take the level only when asked.
  CellBase::setOwnLevelId(id);
  if (applyToParts)
    detailingSymbol().propagateLevelId(id, true);
}

template <class CellBase>
void OdDgDetailingSymbolCellHeaderT<CellBase>::afterLoad()
{
  CellBase::afterLoad();
  detailingSymbol().attachTextReactors();
}

template <class CellBase>
void OdDgDetailingSymbolCellHeaderT<CellBase>::setLevelFromModel(bool attach, bool children,
                                                                 const OdDgElementId* modelId)
{
  CellBase::setLevelFromModel(attach, children, modelId);
  if (!attach)
    detailingSymbol().attachTextReactors();
}

template class OdDgDetailingSymbolCellHeaderT<OdDgCellHeader2d>;
template class OdDgDetailingSymbolCellHeaderT<OdDgCellHeader3d>;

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
    return textPart(detailingSymbol().getFirstTextNodeId(), mode);                               \
  }                                                                                              \
  OdSmartPtr<TextNode> Name::getSecondTextNode(OdDgOpenMode mode) const                          \
  {                                                                                              \
    return textPart(detailingSymbol().getSecondTextNodeId(), mode);                              \
  }
DG_DETAILING_TITLE_DEFINITIONS(OdDgTitleText2d, OdDgTextNode2d)
DG_DETAILING_TITLE_DEFINITIONS(OdDgTitleText3d, OdDgTextNode3d)
#undef DG_DETAILING_TITLE_DEFINITIONS

#define DG_DETAILING_MARKER_DEFINITIONS(Name, TextNode)                                   \
  OdSmartPtr<TextNode> Name::getFirstTextNode(OdDgOpenMode mode) const                           \
  {                                                                                              \
    return textPart(detailingSymbol().getFirstTextNodeId(), mode);                               \
  }                                                                                              \
  OdSmartPtr<TextNode> Name::getSecondTextNode(OdDgOpenMode mode) const                          \
  {                                                                                              \
    return textPart(detailingSymbol().getSecondTextNodeId(), mode);                              \
  }                                                                                              \
  double Name::getSizeFactor() const { return detailingSymbol().getBubbleSizeFactor(); }         \
  OdResult Name::setSizeFactor(double factor)                                                    \
  {                                                                                              \
    assertWriteEnabled();                                                                        \
    return detailingSymbol().setBubbleSizeFactor(factor);                                        \
  }
DG_DETAILING_MARKER_DEFINITIONS(OdDgSectionMarker2d, OdDgTextNode2d)
DG_DETAILING_MARKER_DEFINITIONS(OdDgSectionMarker3d, OdDgTextNode3d)
DG_DETAILING_MARKER_DEFINITIONS(OdDgArrowMarker2d, OdDgTextNode2d)
DG_DETAILING_MARKER_DEFINITIONS(OdDgArrowMarker3d, OdDgTextNode3d)
DG_DETAILING_MARKER_DEFINITIONS(OdDgDetailMarker2d, OdDgTextNode2d)
DG_DETAILING_MARKER_DEFINITIONS(OdDgDetailMarker3d, OdDgTextNode3d)
#undef DG_DETAILING_MARKER_DEFINITIONS

#define DG_DETAILING_SECTION_DEFINITIONS(Name, TextNode)                                         \
  OdSmartPtr<TextNode> Name::getThirdTextNode(OdDgOpenMode mode) const                           \
  {                                                                                              \
    return textPart(detailingSymbol().getThirdTextNodeId(), mode);                               \
  }                                                                                              \
  OdSmartPtr<TextNode> Name::getFourthTextNode(OdDgOpenMode mode) const                          \
  {                                                                                              \
    return textPart(detailingSymbol().getFourthTextNodeId(), mode);                              \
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
