#include "elements/DgOverrules.h"
#include "elements/DgOverruleLookup.h"
#include "elements/DgExplodeDraw.h"
#include "elements/DgDefaultsDatabase.h"

#include "database/DgDatabase.h"
#include "elements/DgElementHooks.h"
#include "elements/DgElementUndo.h"
#include "elements/DgGraphicsElementPE.h"
#include "elements/DgGsPath.h"
#include "OdGsDevice.h"
#include "OdDoubleToInt.h"
#include "OdError.h"
#include "OdGeVector3d.h"
#include "OdGiBaseVectorizer.h"

#include <cmath>

RX_NO_CONS_DEFINE_MEMBERS(OdDgElementOverrule, OdRxOverrule)
RX_NO_CONS_DEFINE_MEMBERS(OdDgGeometryOverrule, OdRxOverrule)
RX_NO_CONS_DEFINE_MEMBERS(OdDgHighlightOverrule, OdRxOverrule)
RX_NO_CONS_DEFINE_MEMBERS(OdDgGripOverrule, OdRxOverrule)
RX_NO_CONS_DEFINE_MEMBERS(OdDgTransformOverrule, OdRxOverrule)
RX_NO_CONS_DEFINE_MEMBERS(OdDgOsnapOverrule, OdRxOverrule)
RX_NO_CONS_DEFINE_MEMBERS(OdDgGripPointsPE, OdRxObject)

namespace
{
// The grip-and-snap extension of the element's class, or null.
OdDgGripPointsPEPtr gripExtension(const OdDgElement* element)
{
  if (!OdDgGripPointsPE::desc())
    return OdDgGripPointsPEPtr();
  return OdDgGripPointsPE::cast(element);
}

OdResult moveWhole(OdDgElement* element, const OdDgIndexArray& indices, const OdGeVector3d& offset)
{
  if (indices.empty())
    return eInvalidInput;
  return element->transformBy(OdGeMatrix3d::translation(offset));
}
} // namespace

// ---------------------------------------------------------------------------
// Default operations: the next overrule, else the element's own code.

OdResult OdDgElementOverrule::open(OdDgElement* element, OdDgOpenMode mode)
{
  if (OdDgElementOverrule* next = odDgOverruleAfter(this, element))
    return next->open(element, mode);
  return element->subOpen(mode);
}

OdResult OdDgElementOverrule::close(OdDgElement* element)
{
  if (OdDgElementOverrule* next = odDgOverruleAfter(this, element))
    return next->close(element);
  // Closing goes on whatever the element's hook reports: a close cannot
  // be refused.
  element->subClose();
  return eOk;
}

OdResult OdDgElementOverrule::erase(OdDgElement* element, bool erasing)
{
  if (OdDgElementOverrule* next = odDgOverruleAfter(this, element))
    return next->erase(element, erasing);
  return element->subErase(erasing);
}

OdDgElementPtr OdDgElementOverrule::deepClone(const OdDgElement* element, OdDgCloneIdMap& map)
{
  if (OdDgElementOverrule* next = odDgOverruleAfter(this, element))
    return next->deepClone(element, map);
  return element->subDeepClone(map);
}

OdDgElementPtr OdDgElementOverrule::wblockClone(const OdDgElement* element, OdDgCloneIdMap& map)
{
  if (OdDgElementOverrule* next = odDgOverruleAfter(this, element))
    return next->wblockClone(element, map);
  return element->subWblockClone(map);
}

OdDgElementPtr OdDgElementOverrule::deepClone(const OdDgElement* element, OdDgIdMapping& mapping)
{
  if (OdDgElementOverrule* next = odDgOverruleAfter(this, element))
    return next->deepClone(element, mapping);
  return element->subDeepClone(mapping);
}

OdDgElementPtr OdDgElementOverrule::wblockClone(const OdDgElement* element, OdDgIdMapping& mapping)
{
  if (OdDgElementOverrule* next = odDgOverruleAfter(this, element))
    return next->wblockClone(element, mapping);
  return element->subWblockClone(mapping);
}

OdResult OdDgGeometryOverrule::intersectWith(const OdDgElement* element, const OdDgElement* other, OdUInt32 kind,
                                             OdGePoint3dArray& points)
{
  if (OdDgGeometryOverrule* next = odDgOverruleAfter(this, element))
    return next->intersectWith(element, other, kind, points);
  return element->subIntersectWith(other, kind, points);
}

OdResult OdDgGeometryOverrule::intersectWith(const OdDgElement* element, const OdDgElement* other, OdUInt32 kind,
                                             const OdGeMatrix3d& projection, OdGePoint3dArray& points)
{
  if (OdDgGeometryOverrule* next = odDgOverruleAfter(this, element))
    return next->intersectWith(element, other, kind, projection, points);
  return element->subIntersectWith(other, kind, projection, points);
}

OdResult OdDgGeometryOverrule::getGeomExtents(const OdDgElement* element, OdGeExtents3d& extents)
{
  if (OdDgGeometryOverrule* next = odDgOverruleAfter(this, element))
    return next->getGeomExtents(element, extents);
  return element->subGetGeomExtents(extents);
}

OdResult OdDgGeometryOverrule::getGeomExtentsForView(const OdDgElement* element, const OdDgElementId& view,
                                                     OdGeExtents3d& extents)
{
  if (OdDgGeometryOverrule* next = odDgOverruleAfter(this, element))
    return next->getGeomExtentsForView(element, view, extents);
  return element->subGetGeomExtentsForView(view, extents);
}

void OdDgHighlightOverrule::highlight(const OdDgElement* element, bool on, const OdDbBaseFullSubentPath* subentPath,
                                      bool all)
{
  if (OdDgHighlightOverrule* next = odDgOverruleAfter(this, element))
    next->highlight(element, on, subentPath, all);
  element->subHighlight(on, subentPath, all);
}

OdResult OdDgGripOverrule::getGripPoints(const OdDgElement* element, OdGePoint3dArray& points)
{
  if (OdDgGripOverrule* next = odDgOverruleAfter(this, element))
    return next->getGripPoints(element, points);
  return element->subGetGripPoints(points);
}

OdResult OdDgGripOverrule::getGripData(const OdDgElement* element, OdDgGripDataArray& grips,
                                       double viewUnitSize, int gripSize, const OdGeVector3d& viewDirection,
                                       OdUInt32 flags)
{
  if (OdDgGripOverrule* next = odDgOverruleAfter(this, element))
    return next->getGripData(element, grips, viewUnitSize, gripSize, viewDirection, flags);
  return element->subGetGripData(grips, viewUnitSize, gripSize, viewDirection, flags);
}

OdResult OdDgGripOverrule::moveGripDataAt(OdDgElement* element, const OdDgGripDataArray& grips,
                                          const OdGeVector3d& offset, OdUInt32 flags)
{
  if (OdDgGripOverrule* next = odDgOverruleAfter(this, element))
    return next->moveGripDataAt(element, grips, offset, flags);
  return element->subMoveGripDataAt(grips, offset, flags);
}

void OdDgGripOverrule::gripStatusChanged(OdDgElement* element, OdUInt32 status)
{
  if (OdDgGripOverrule* next = odDgOverruleAfter(this, element))
    return next->gripStatusChanged(element, status);
  element->subGripStatusChanged(status);
}

OdResult OdDgGripOverrule::moveGripPointsAt(OdDgElement* element, const OdDgIndexArray& indices,
                                            const OdGeVector3d& offset)
{
  if (OdDgGripOverrule* next = odDgOverruleAfter(this, element))
    return next->moveGripPointsAt(element, indices, offset);
  return element->subMoveGripPointsAt(indices, offset);
}

OdResult OdDgGripOverrule::getStretchPoints(const OdDgElement* element, OdGePoint3dArray& points)
{
  if (OdDgGripOverrule* next = odDgOverruleAfter(this, element))
    return next->getStretchPoints(element, points);
  return element->subGetStretchPoints(points);
}

OdResult OdDgGripOverrule::moveStretchPointsAt(OdDgElement* element, const OdDgIndexArray& indices,
                                               const OdGeVector3d& offset)
{
  if (OdDgGripOverrule* next = odDgOverruleAfter(this, element))
    return next->moveStretchPointsAt(element, indices, offset);
  return element->subMoveStretchPointsAt(indices, offset);
}

OdResult OdDgTransformOverrule::transformBy(OdDgElement* element, const OdGeMatrix3d& xform)
{
  if (OdDgTransformOverrule* next = odDgOverruleAfter(this, element))
    return next->transformBy(element, xform);
  return element->subTransformBy(xform);
}

OdResult OdDgTransformOverrule::getTransformedCopy(const OdDgElement* element, const OdGeMatrix3d& xform,
                                                   OdDgElementPtr& copy)
{
  if (OdDgTransformOverrule* next = odDgOverruleAfter(this, element))
    return next->getTransformedCopy(element, xform, copy);
  return element->subGetTransformedCopy(xform, copy);
}

OdResult OdDgTransformOverrule::explode(const OdDgElement* element, OdDgObjectArray& pieces)
{
  if (OdDgTransformOverrule* next = odDgOverruleAfter(this, element))
    return next->explode(element, pieces);
  return element->subExplode(pieces);
}

OdResult OdDgOsnapOverrule::getOsnapPoints(const OdDgElement* element, const OdDgSnapQuery& query,
                                           OdGePoint3dArray& points)
{
  if (OdDgOsnapOverrule* next = odDgOverruleAfter(this, element))
    return next->getOsnapPoints(element, query, points);
  return element->subGetOsnapPoints(query, points);
}

OdResult OdDgOsnapOverrule::getOsnapPointsWithTransform(const OdDgElement* element, const OdDgSnapQuery& query,
                                                        const OdGeMatrix3d& insertion, OdGePoint3dArray& points)
{
  if (OdDgOsnapOverrule* next = odDgOverruleAfter(this, element))
    return next->getOsnapPointsWithTransform(element, query, insertion, points);
  return element->subGetOsnapPointsWithTransform(query, insertion, points);
}

bool OdDgTransformOverrule::transformTestA(const OdDgElement* element)
{
  if (OdDgTransformOverrule* next = odDgOverruleAfter(this, element))
    return next->transformTestA(element);
  return element->subTransformTestA();
}

bool OdDgTransformOverrule::transformTestB(const OdDgElement* element)
{
  if (OdDgTransformOverrule* next = odDgOverruleAfter(this, element))
    return next->transformTestB(element);
  return element->subTransformTestB();
}

bool OdDgOsnapOverrule::isSnappable(const OdDgElement* element)
{
  if (OdDgOsnapOverrule* next = odDgOverruleAfter(this, element))
    return next->isSnappable(element);
  return element->subIsSnappable();
}

// ---------------------------------------------------------------------------

OdResult OdDgGripPointsPE::getGripPoints(const OdDgElement*, OdGePoint3dArray&) const
{
  return eNotImplementedYet;
}
OdResult OdDgGripPointsPE::moveGripPointsAt(OdDgElement*, const OdDgIndexArray&, const OdGeVector3d&)
{
  return eNotImplementedYet;
}
OdResult OdDgGripPointsPE::getGripData(const OdDgElement*, OdDgGripDataArray&, double, int,
                                       const OdGeVector3d&, OdUInt32) const
{
  return eNotImplementedYet;
}
OdResult OdDgGripPointsPE::moveGripDataAt(OdDgElement*, const OdDgGripDataArray&, const OdGeVector3d&,
                                          OdUInt32)
{
  return eNotImplementedYet;
}

void odDgRegisterElementExtensionBases(std::vector<std::function<void()>>& undo)
{
  // The intersection extension is registered with the graphic element
  // extensions (DgGraphicsElementPE.cpp).
  (void)undo;
}

OdResult OdDgGripPointsPE::getStretchPoints(const OdDgElement*, OdGePoint3dArray&) const
{
  return eNotImplementedYet;
}
OdResult OdDgGripPointsPE::moveStretchPointsAt(OdDgElement*, const OdDgIndexArray&, const OdGeVector3d&)
{
  return eNotImplementedYet;
}
OdResult OdDgGripPointsPE::getOsnapPoints(const OdDgElement*, const OdDgSnapQuery&, OdGePoint3dArray&) const
{
  return eNotImplementedYet;
}
OdResult OdDgGripPointsPE::getOsnapPointsWithInsertion(const OdDgElement*, const OdDgSnapQuery&,
                                                       const OdGeMatrix3d&, OdGePoint3dArray&) const
{
  return eNotImplementedYet;
}

// ---------------------------------------------------------------------------
// The element side: offer the call, else run the element's own code.

OdResult OdDgElement::getGeomExtents(OdGeExtents3d& extents) const
{
  if (OdDgGeometryOverrule* o = odDgOverruleFor<OdDgGeometryOverrule>(this))
    return o->getGeomExtents(this, extents);
  return subGetGeomExtents(extents);
}

OdResult OdDgElement::transformBy(const OdGeMatrix3d& xform)
{
  if (OdDgTransformOverrule* o = odDgOverruleFor<OdDgTransformOverrule>(this))
    return o->transformBy(this, xform);
  return subTransformBy(xform);
}

OdResult OdDgElement::getTransformedCopy(const OdGeMatrix3d& xform, OdDgElementPtr& copy) const
{
  if (OdDgTransformOverrule* o = odDgOverruleFor<OdDgTransformOverrule>(this))
    return o->getTransformedCopy(this, xform, copy);
  return subGetTransformedCopy(xform, copy);
}

OdResult OdDgElement::explode(OdDgObjectArray& pieces) const
{
  const std::size_t before = pieces.size();
  OdResult r;
  {
    // The database says it is exploding for the whole explosion, an
    // overrule's included, and stops saying so on every way out; an
    // explosion inside another leaves the outer one's mark alone.
    OdDgDatabase* const db = database() && !database()->isExploding() ? database() : nullptr;
    struct Mark
    {
      OdDgDatabase* db;
      ~Mark()
      {
        if (db)
          db->setExploding(false);
      }
    } mark{db};
    if (db)
      db->setExploding(true);
    if (OdDgTransformOverrule* o = odDgOverruleFor<OdDgTransformOverrule>(this))
      r = o->explode(this, pieces);
    else
      r = subExplode(pieces);
  }
  // Whichever class or overrule made them, the pieces are new elements:
  // one that a database holds already is a fault of its maker. Pieces
  // that know no database take this element's.
  if (r == eOk)
    for (std::size_t i = before; i < pieces.size(); ++i)
      if (OdDgElement* e = dynamic_cast<OdDgElement*>(pieces[i].get()))
      {
        if (e->elementId().database() && e->elementId().getHandle() != 0)
          throw OdError(eAlreadyInDb);
        if (database() && !e->database())
          e->setDatabase(database());
      }
  return r;
}

OdResult OdDgElement::erase(bool erasing, OdDgUndoRecorder* undo)
{
  if (m_id.isNull())
    return eNoDatabase;
  if (m_id.isErased() == erasing)
    return eOk;
  OdDgElementPtr self(this);
  OdResult r;
  {
    // The recorder reaches the sub-operation however many overrules lie
    // between; it is forgotten on every way out. Without one and without a
    // side part there is nothing to hand on: the side part is not made for
    // it (an erase refused by the write check must not allocate on an
    // element other threads read).
    OdDgUndoRecorder* none = nullptr;
    OdDgUndoRecorder*& slot = (undo || m_rare) ? rare().eraseUndo : none;
    struct Keep
    {
      OdDgUndoRecorder*& slot;
      OdDgUndoRecorder* old;
      ~Keep() { slot = old; }
    } keep{slot, slot};
    slot = undo;
    if (OdDgElementOverrule* o = odDgOverruleFor<OdDgElementOverrule>(this))
      r = o->erase(this, erasing);
    else
      r = subErase(erasing);
    if (r == eOk)
      r = applyErasedState(erasing);
  }
  // Nothing could ever bring the element back when its database has
  // recorded no change at all (so neither has the element) and neither the
  // caller nor a transaction keeps the erase: it leaves the database now,
  // after the hook has done its work on the erased state.
  OdDgDatabase* db = m_id.database();
  if (r == eOk && erasing && m_id.isErased() && db && !db->hasHadUndoFiler() && !undo &&
      db->activeTransactionCount() == 0)
    detachErased();
  return r;
}

OdResult OdDgElement::downgradeOpen()
{
  OdResult r = eOk;
  if (isDBRO())
  {
    if (OdDgElementOverrule* o = odDgOverruleFor<OdDgElementOverrule>(this))
      r = o->close(this);
    else
      r = subClose();
  }
  else if (needsPinListing())
    r = subClose();
  else
  {
    // A free element has nothing to close and nobody to tell: it keeps
    // its open mode.
    return eOk;
  }
  // The notice is the close's own, not the hook's: an overrule that closes
  // without its default still has the change announced. An element an id
  // handed out without an open mode may have changed (the write gate lets
  // it), so only one open for read alone has nothing to announce.
  const OdDgOpenMode mode = openMode();
  if (mode == kDgForWrite || mode == kDgNotOpen)
  {
    notifyOnClose();
    if (mode == kDgForWrite)
      setOpenMode(kDgForRead);
  }
  return r;
}

OdDgElementPtr OdDgElement::deepClone(OdDgCloneIdMap& map) const
{
  if (OdDgElementOverrule* o = odDgOverruleFor<OdDgElementOverrule>(this))
    return o->deepClone(this, map);
  return subDeepClone(map);
}

OdDgElementPtr OdDgElement::wblockClone(OdDgCloneIdMap& map) const
{
  if (OdDgElementOverrule* o = odDgOverruleFor<OdDgElementOverrule>(this))
    return o->wblockClone(this, map);
  return subWblockClone(map);
}

OdDgElementPtr OdDgElement::deepClone(OdDgIdMapping& mapping) const
{
  if (OdDgElementOverrule* o = odDgOverruleFor<OdDgElementOverrule>(this))
    return o->deepClone(this, mapping);
  return subDeepClone(mapping);
}

OdDgElementPtr OdDgElement::wblockClone(OdDgIdMapping& mapping) const
{
  if (OdDgElementOverrule* o = odDgOverruleFor<OdDgElementOverrule>(this))
    return o->wblockClone(this, mapping);
  return subWblockClone(mapping);
}

OdResult OdDgElement::getGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const
{
  if (OdDgGeometryOverrule* o = odDgOverruleFor<OdDgGeometryOverrule>(this))
    return o->getGeomExtentsForView(this, view, extents);
  return subGetGeomExtentsForView(view, extents);
}

OdResult OdDgElement::intersectWith(const OdDgElement* other, OdUInt32 kind, OdGePoint3dArray& points) const
{
  if (OdDgGeometryOverrule* o = odDgOverruleFor<OdDgGeometryOverrule>(this))
    return o->intersectWith(this, other, kind, points);
  return subIntersectWith(other, kind, points);
}

OdResult OdDgElement::intersectWith(const OdDgElement* other, OdUInt32 kind, const OdGeMatrix3d& projection,
                                    OdGePoint3dArray& points) const
{
  if (OdDgGeometryOverrule* o = odDgOverruleFor<OdDgGeometryOverrule>(this))
    return o->intersectWith(this, other, kind, projection, points);
  return subIntersectWith(other, kind, projection, points);
}

OdResult OdDgElement::getGripData(OdDgGripDataArray& grips, double viewUnitSize, int gripSize,
                                  const OdGeVector3d& viewDirection, OdUInt32 flags) const
{
  if (OdDgGripOverrule* o = odDgOverruleFor<OdDgGripOverrule>(this))
    return o->getGripData(this, grips, viewUnitSize, gripSize, viewDirection, flags);
  return subGetGripData(grips, viewUnitSize, gripSize, viewDirection, flags);
}

OdResult OdDgElement::moveGripDataAt(const OdDgGripDataArray& grips, const OdGeVector3d& offset,
                                     OdUInt32 flags)
{
  if (OdDgGripOverrule* o = odDgOverruleFor<OdDgGripOverrule>(this))
    return o->moveGripDataAt(this, grips, offset, flags);
  return subMoveGripDataAt(grips, offset, flags);
}

void OdDgElement::gripStatusChanged(OdUInt32 status)
{
  if (OdDgGripOverrule* o = odDgOverruleFor<OdDgGripOverrule>(this))
    return o->gripStatusChanged(this, status);
  subGripStatusChanged(status);
}

bool OdDgElement::transformTestA() const
{
  if (OdDgTransformOverrule* o = odDgOverruleFor<OdDgTransformOverrule>(this))
    return o->transformTestA(this);
  return subTransformTestA();
}

bool OdDgElement::transformTestB() const
{
  if (OdDgTransformOverrule* o = odDgOverruleFor<OdDgTransformOverrule>(this))
    return o->transformTestB(this);
  return subTransformTestB();
}

void OdDgElement::highlight(bool on, const OdDbBaseFullSubentPath* subentPath, bool all) const
{
  if (OdDgHighlightOverrule* o = odDgOverruleFor<OdDgHighlightOverrule>(this))
    return o->highlight(this, on, subentPath, all);
  subHighlight(on, subentPath, all);
}

OdResult OdDgElement::getGripPoints(OdGePoint3dArray& points) const
{
  if (OdDgGripOverrule* o = odDgOverruleFor<OdDgGripOverrule>(this))
    return o->getGripPoints(this, points);
  return subGetGripPoints(points);
}

OdResult OdDgElement::moveGripPointsAt(const OdDgIndexArray& indices, const OdGeVector3d& offset)
{
  if (OdDgGripOverrule* o = odDgOverruleFor<OdDgGripOverrule>(this))
    return o->moveGripPointsAt(this, indices, offset);
  return subMoveGripPointsAt(indices, offset);
}

OdResult OdDgElement::getStretchPoints(OdGePoint3dArray& points) const
{
  if (OdDgGripOverrule* o = odDgOverruleFor<OdDgGripOverrule>(this))
    return o->getStretchPoints(this, points);
  return subGetStretchPoints(points);
}

OdResult OdDgElement::moveStretchPointsAt(const OdDgIndexArray& indices, const OdGeVector3d& offset)
{
  if (OdDgGripOverrule* o = odDgOverruleFor<OdDgGripOverrule>(this))
    return o->moveStretchPointsAt(this, indices, offset);
  return subMoveStretchPointsAt(indices, offset);
}

OdResult OdDgElement::getOsnapPoints(const OdDgSnapQuery& query, OdGePoint3dArray& points) const
{
  if (OdDgOsnapOverrule* o = odDgOverruleFor<OdDgOsnapOverrule>(this))
    return o->getOsnapPoints(this, query, points);
  return subGetOsnapPoints(query, points);
}

OdResult OdDgElement::getOsnapPointsWithTransform(const OdDgSnapQuery& query, const OdGeMatrix3d& insertion,
                                                  OdGePoint3dArray& points) const
{
  if (OdDgOsnapOverrule* o = odDgOverruleFor<OdDgOsnapOverrule>(this))
    return o->getOsnapPointsWithTransform(this, query, insertion, points);
  return subGetOsnapPointsWithTransform(query, insertion, points);
}

bool OdDgElement::isSnappable() const
{
  if (OdDgOsnapOverrule* o = odDgOverruleFor<OdDgOsnapOverrule>(this))
    return o->isSnappable(this);
  return subIsSnappable();
}

// ---------------------------------------------------------------------------
// The element's own code.

OdResult OdDgElement::subGetGeomExtents(OdGeExtents3d& extents) const
{
  if (!m_disp.hasDisplayBlock())
  {
    // Nothing to measure: a caller that adds the answer to its own box
    // without looking at the result must not take a stale one.
    extents.set(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
    return eNotApplicable;
  }
  double r[6];
  m_disp.getRange(r);
  if (!m_disp.hasDefinedRange() || r[3] < r[0] || r[4] < r[1] || r[5] < r[2])
    return eInvalidExtents;
  extents.set(OdGePoint3d(r[0], r[1], r[2]), OdGePoint3d(r[3], r[4], r[5]));
  return eOk;
}

OdResult OdDgElement::subGetGeomExtentsForView(const OdDgElementId&, OdGeExtents3d& extents) const
{
  return subGetGeomExtents(extents);
}

// Intersections of graphic elements go through their class's intersection
// extension (OdDgGraphicsElement::intersectWith); other elements have none.
OdResult OdDgElement::subIntersectWith(const OdDgElement*, OdUInt32, OdGePoint3dArray&) const
{
  return eNotImplementedYet;
}

OdResult OdDgElement::subIntersectWith(const OdDgElement*, OdUInt32, const OdGeMatrix3d&, OdGePoint3dArray&) const
{
  return eNotImplementedYet;
}

OdResult OdDgElement::subGetGripData(OdDgGripDataArray& grips, double viewUnitSize, int gripSize,
                                     const OdGeVector3d& viewDirection, OdUInt32 flags) const
{
  if (OdDgGripPointsPEPtr pe = gripExtension(this))
    return pe->getGripData(this, grips, viewUnitSize, gripSize, viewDirection, flags);
  return eNotImplementedYet;
}

OdResult OdDgElement::subMoveGripDataAt(const OdDgGripDataArray& grips, const OdGeVector3d& offset,
                                        OdUInt32 flags)
{
  if (OdDgGripPointsPEPtr pe = gripExtension(this))
    return pe->moveGripDataAt(this, grips, offset, flags);
  return eNotImplementedYet;
}

namespace
{
// The transform of the running whole-model move, when there is one.
thread_local const OdGeMatrix3d* t_rangeFollows = nullptr;

// The stored range of `element` mapped by `xform` when that is the
// whole-model transform of the running scope and keeps the axes (a
// positive uniform scale and a shift): false otherwise, or for a range
// never computed or one the integers cannot hold.
bool mapStoredRange(OdDgElement& element, const OdGeMatrix3d& xform)
{
  if (!t_rangeFollows || !(*t_rangeFollows == xform))
    return false;
  const double s = xform(0, 0);
  if (!(s > 0.0) || xform(1, 1) != s || xform(2, 2) != s || xform(0, 1) != 0.0 || xform(0, 2) != 0.0 ||
      xform(1, 0) != 0.0 || xform(1, 2) != 0.0 || xform(2, 0) != 0.0 || xform(2, 1) != 0.0)
    return false;
  const CDGDispHeader* disp = element.getDisplayHeaderIfBlock();
  if (!disp)
    return false;
  if (!disp->hasDefinedRange())
    return false;
  OdInt64 raw[6];
  disp->getRawRange(raw);
  OdInt64 made[6];
  for (int i = 0; i < 3; ++i)
  {
    const double shift = xform(i, 3);
    const double low = std::floor(static_cast<double>(raw[i]) * s + shift);
    const double high = std::ceil(static_cast<double>(raw[i] + raw[3 + i]) * s + shift);
    if (!odDoubleToInt(low, made[i]) || !odDoubleToInt(high - low, made[3 + i]))
      return false;
  }
  return element.setRange(made, true) == eOk;
}
} // namespace

OdDgElement::RangeFollowsTransformScope::RangeFollowsTransformScope(const OdGeMatrix3d& xform)
{
  t_rangeFollows = &xform;
}

OdDgElement::RangeFollowsTransformScope::~RangeFollowsTransformScope() { t_rangeFollows = nullptr; }

bool OdDgElement::RangeFollowsTransformScope::covers(const OdGeMatrix3d& xform)
{
  return t_rangeFollows && *t_rangeFollows == xform;
}

OdResult OdDgElement::subTransformBy(const OdGeMatrix3d& xform)
{
  assertWriteEnabled();
  // The plane the element lay in before it moved decides which stretch its
  // size-dependent values follow.
  OdGeVector3d normal;
  const bool planar = getTransformPlaneNormal(normal);
  const OdResult r = transformRecord(xform);
  if (r == eOk)
  {
    adaptToTransform(xform, planar ? &normal : nullptr);
    if (refreshesGeometryCache())
      transformGeometryCacheCell(xform);
    afterTransformRecord(xform);
    afterTransformScale(xform, planar ? &normal : nullptr);
    followStoredRange(xform);
  }
  odDgNotifyTagsOfTransform(*this, xform);
  return r;
}

// The stored range is what readers cull by and what extents answer from,
// so moved geometry has to take its range along; a record that draws
// nothing, or lands beyond what the integer range can hold, keeps the one
// it had.
void OdDgElement::refreshStoredRange()
{
  OdInt64 stored[6];
  if (drawnStoredRange(stored))
    setRange(stored, true);
}

void OdDgElement::followStoredRange(const OdGeMatrix3d& xform)
{
  if (!mapStoredRange(*this, xform))
    refreshStoredRange();
}

OdResult OdDgElement::transformRecord(const OdGeMatrix3d&)
{
  return eNotApplicable;
}

void OdDgElement::afterTransformRecord(const OdGeMatrix3d&) {}

OdResult OdDgElement::subGetTransformedCopy(const OdGeMatrix3d& xform, OdDgElementPtr& copy) const
{
  // A complex element's copy moves copies of its components, never its own.
  OdDgElementPtr made = odDgFreeCopyOfElement(*this);
  if (!made.get())
    return eNotApplicable;
  // The copy moves with this element's line-style transform scale and
  // keeps none of its own afterwards.
  made->setScaleValue(getScaleValue());
  const OdResult r = made->transformBy(xform);
  made->setScaleValue(1.0);
  if (r != eOk)
    return r;
  copy = made;
  return eOk;
}

OdResult OdDgElement::subExplode(OdDgObjectArray& pieces) const
{
  return explodeGeometry(pieces);
}

OdResult OdDgElement::explodeGeometry(OdDgObjectArray& pieces) const
{
  // The pieces are checked before any joins the caller's set, so a bad
  // piece leaves the set as it was.
  OdDgObjectArray made;
  subExplodeGeometry(made);
  if (made.empty())
    return eCannotExplodeEntity;
  for (const OdRxObjectPtr& piece : made)
  {
    OdDgElement* e = dynamic_cast<OdDgElement*>(piece.get());
    if (!e)
      throw OdError(eNotThatKindOfClass);
    if (!e->elementId().isNull() && e->elementId().getHandle() != 0)
      throw OdError(eAlreadyInDb);
  }
  // The pieces stay outside any database but know this element's, so that
  // their symbology still resolves there.
  for (const OdRxObjectPtr& piece : made)
    static_cast<OdDgElement*>(piece.get())->setDatabase(database());
  pieces.insert(pieces.end(), made.begin(), made.end());
  return eOk;
}

namespace
{
OdResult explodeIntoOwner(const OdDgElement& self, OdDgElement* owner, std::vector<OdDgElementId>* ids,
                          OdResult (OdDgElement::*explodeBy)(OdDgObjectArray&) const)
{
  if (!owner)
    return eInvalidInput;
  const auto addPiece = odDgElementHooks().addExplodedPiece;
  if (!addPiece || !addPiece(*owner, nullptr))
    return eWrongObjectType;
  OdDgObjectArray pieces;
  const OdResult r = (self.*explodeBy)(pieces);
  if (r != eOk)
    return r;
  for (OdRxObjectPtr& piece : pieces)
  {
    OdDgElement* element = dynamic_cast<OdDgElement*>(piece.get());
    if (!element)
      throw OdError(eNotThatKindOfClass);
    addPiece(*owner, element);
    if (ids)
      ids->push_back(element->elementId());
    piece.release();
  }
  return eOk;
}
} // namespace

OdResult OdDgElement::explodeToOwner(OdDgElement* owner, std::vector<OdDgElementId>* ids) const
{
  return explodeIntoOwner(*this, owner, ids, &OdDgElement::explode);
}

OdResult OdDgElement::explodeGeometryToOwner(OdDgElement* owner, std::vector<OdDgElementId>* ids) const
{
  return explodeIntoOwner(*this, owner, ids, &OdDgElement::explodeGeometry);
}

OdResult OdDgElement::subOpen(OdDgOpenMode mode)
{
  // An open adds its mode to the one the record has: a holder that has
  // the element open for write keeps writing while another reads it.
  const OdUInt16 was = static_cast<OdUInt16>(
      recordFlags() & (OdDgRecordFlags::kOpenForRead | OdDgRecordFlags::kOpenForWrite | OdDgRecordFlags::kOpenForNotify));
  setOpenMode(mode);
  if (mode != kDgNotOpen)
    setRecordFlags(was, true);
  return eOk;
}

void OdDgElement::upgradeOpen()
{
  if (isWriteEnabled() || m_id.isNull())
    return;
  // The open for write puts a record open for read in that mode (one
  // nobody holds in a mode may change already); the reference it hands
  // out is not needed.
  m_id.openForCaller(kDgForWrite, true);
}

void OdDgElement::setOwnerId(const OdDgElementId& id)
{
  const bool graphicsChanged = isGraphicsChanged();
  assertWriteEnabled(true, true);
  if (m_id.isNull())
    throw OdError(eNotInDatabase);
  m_ownerId = id;
  m_id.stub()->owner = id.stub();
  setRecordFlags(OdDgRecordFlags::kGraphicsChanged, graphicsChanged);
}

void OdDgElement::setErasedFlag(bool erased)
{
  OdDgElementStub* stub = m_id.stub();
  if (!stub)
    return;
  if (erased)
    stub->setFlag(OdDgStubFlags::kErased);
  else
    stub->clearFlag(OdDgStubFlags::kErased);
}

OdDgElementId OdDgElement::containerAdd(OdDgElement*)
{
  return OdDgElementId();
}

void OdDgElement::clearIdContainer()
{
  assertWriteEnabled();
}

OdDgDatabase* odDgDefaultsDatabase(const OdDgElement& element, OdDgDatabase* given)
{
  OdDgDatabase* db = element.database();
  if (!db)
    db = given;
  else if (given && given != db)
    throw OdError(eWrongDatabase);
  if (!db)
    throw OdError(eNoDatabase);
  return db;
}

void OdDgElement::setDatabaseDefaults(OdDgDatabase* given, bool children)
{
  assertWriteEnabled();
  OdDgDatabase* db = odDgDefaultsDatabase(*this, given);
  // An element a database holds already has its database for good.
  setDatabase(db);
  setDatabaseDefaultsHook(db, children);
}

void OdDgElement::setDatabaseDefaultsHook(OdDgDatabase*, bool) {}

void OdDgElement::gripHook() {}

double OdDgElement::lastModifiedTimeNotKept() const
{
  throw OdError(eNotImplementedYet);
}

OdResult OdDgElement::subClose()
{
  return eOk;
}

OdResult OdDgElement::subErase(bool)
{
  return eOk;
}

OdResult OdDgElement::applyErasedState(bool erasing)
{
  // The hook may have carried it out already, or lost the id on the way.
  if (m_id.isNull())
    return eNoDatabase;
  if (m_id.isErased() == erasing)
    return eOk;
  // Replaying an erase record writes its inverse whatever was recorded
  // for the element before.
  OdDgDatabase* db = m_id.database();
  if (db && (db->undoFlags() & OdDgDatabase::kUndoReplaying))
    db->setUndoFlags(db->undoFlags() | OdDgDatabase::kUndoForce);
  assertWriteEnabled(false, true);
  const bool changes = m_id.stub() && m_id.isErased() != erasing;
  const OdResult r = odDgEraseElement(*this, erasing, m_rare ? m_rare->eraseUndo : nullptr);
  if (r == eOk && changes)
    odDgWriteEraseUndo(*this, erasing);
  return r;
}

void OdDgElement::detachErased()
{
  OdDgElementStub* stub = m_id.stub();
  OdDgElementPtr keep(this);
  // Watchers hear the erased state as they would at a close.
  downgradeOpen();
  m_undoDepth = -1;
  m_transactionDepth = -1;
  setUndoRecordSerial(0);
  m_recordFlags = static_cast<OdUInt16>((m_recordFlags & 0xE000) | OdDgRecordFlags::kNewRecord);
  // The id reads as erased from now on and opens nothing; the element is a
  // free one, as a new element is.
  odDgInvalidateStub(stub);
  stub->clearFlag(OdDgStubFlags::kLoaded);
}

OdDgElementPtr OdDgElement::subDeepClone(OdDgCloneIdMap& map) const
{
  return odDgWblockClone(*this, map);
}

OdDgElementPtr OdDgElement::subWblockClone(OdDgCloneIdMap& map) const
{
  return odDgWblockClone(*this, map);
}

OdDgElementPtr OdDgElement::subDeepClone(OdDgIdMapping& mapping) const
{
  return odDgCloneThroughMapping(*this, mapping);
}

OdDgElementPtr OdDgElement::subWblockClone(OdDgIdMapping& mapping) const
{
  return odDgCloneThroughMapping(*this, mapping);
}

void OdDgElement::subHighlight(bool on, const OdDbBaseFullSubentPath* subentPath, bool) const
{
  // Without a graphics-system node the element first ends write access,
  // which is where a node would be made; one opened for read has none to
  // end, and closing it would run its close as a side effect.
  OdGsCache* node = gsNode();
  if (!node && isWriteEnabled())
  {
    const_cast<OdDgElement*>(this)->downgradeOpen();
    node = gsNode();
  }
  // A part of the element is the graphics system's to pick out, not ours.
  if (subentPath || !node || !node->model())
    return;
  OdDgGsPath path;
  if (!storedOwnerId().isNull())
    path.addId(storedOwnerId(), 0);
  path.addElement(const_cast<OdDgElement*>(this), 0);
  node->model()->highlight(*path.leafNode(), on, 0, nullptr);
}

OdResult OdDgElement::subGetGripPoints(OdGePoint3dArray& points) const
{
  if (OdDgGripPointsPEPtr pe = gripExtension(this))
    return pe->getGripPoints(this, points);
  return eNotImplementedYet;
}

OdResult OdDgElement::subMoveGripPointsAt(const OdDgIndexArray& indices, const OdGeVector3d& offset)
{
  if (OdDgGripPointsPEPtr pe = gripExtension(this))
    return pe->moveGripPointsAt(this, indices, offset);
  return moveWhole(this, indices, offset);
}

OdResult OdDgElement::subGetStretchPoints(OdGePoint3dArray& points) const
{
  if (OdDgGripPointsPEPtr pe = gripExtension(this))
    return pe->getStretchPoints(this, points);
  return eNotImplementedYet;
}

OdResult OdDgElement::subMoveStretchPointsAt(const OdDgIndexArray& indices, const OdGeVector3d& offset)
{
  if (OdDgGripPointsPEPtr pe = gripExtension(this))
    return pe->moveStretchPointsAt(this, indices, offset);
  return moveWhole(this, indices, offset);
}

OdResult OdDgElement::subGetOsnapPoints(const OdDgSnapQuery& query, OdGePoint3dArray& points) const
{
  if (OdDgGripPointsPEPtr pe = gripExtension(this))
    return pe->getOsnapPoints(this, query, points);
  return eNotImplementedYet;
}

OdResult OdDgElement::subGetOsnapPointsWithTransform(const OdDgSnapQuery& query, const OdGeMatrix3d& insertion,
                                                     OdGePoint3dArray& points) const
{
  if (OdDgGripPointsPEPtr pe = gripExtension(this))
    return pe->getOsnapPointsWithInsertion(this, query, insertion, points);
  return eNotImplementedYet;
}

