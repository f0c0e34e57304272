// A raster frame's clip loops: closed curve elements that belong to no
// database, each given an id stub the frame owns (handle 0), kept in
// order in two lists (boundaries keep the image inside them, masks cut it
// away) and stored in the frame's clip X-attribute. A reactor on each loop
// tells the frame, and through it the attachment, when the loop changes.
#include "references/DgRasterFrameClips.h"

#include "OdError.h"
#include "OdGsDevice.h"
#include "cells/DgPolygonLoops.h"
#include "database/DgDatabase.h"
#include "elements/DgOwnRecordElements.h"
#include "extensions/DgXAttributesRaster.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"
#include "references/DgRasterComponentElements.h"
#include "storage/DgElementIterator.h"

namespace
{
// Curves of the 2D and 3D families are asked directly; an element of neither family counts as
// open, so addClipElement refuses it.
bool isClosedCurve(const OdDgElement& element)
{
  if (const OdDgCurveElement2d* c = dynamic_cast<const OdDgCurveElement2d*>(&element))
    return c->isClosed();
  if (const OdDgCurveElement3d* c = dynamic_cast<const OdDgCurveElement3d*>(&element))
    return c->isClosed();
  return false;
}

// A shape through the points in the frame's dimension, with the frame's
// database defaults; null while the shape classes are not registered.
OdDgElementPtr shapeThrough(const OdDgRasterFrame& frame, const OdGePoint2dArray& points)
{
  OdDgDatabase* db = odDgRasterFrameDatabase(frame);
  // Bit 11 of the frame's display header picks the 3D shape, whose vertices all lie at z = 0;
  // otherwise the 2D one is built. The class descriptor is tested before createObject, so an
  // unregistered class ends in eNotInitializedYet.
  if (frame.displayHeader().getPropertyBit(11))
  {
    if (!OdDgShape3d::desc())
      throw OdError(eNotInitializedYet);
    OdSmartPtr<OdDgShape3d> shape = OdDgShape3d::createObject();
    if (db)
      shape->setDatabaseDefaults(db, false);
    for (const OdGePoint2d& p : points)
      shape->addVertex(OdGePoint3d(p.x, p.y, 0.0));
    return OdDgElementPtr(shape.get());
  }
  if (!OdDgShape2d::desc())
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgShape2d> shape = OdDgShape2d::createObject();
  if (db)
    shape->setDatabaseDefaults(db, false);
  for (const OdGePoint2d& p : points)
    shape->addVertex(p);
  return OdDgElementPtr(shape.get());
}
} // namespace

// ---------------------------------------------------------------------------
// The clip item reactor

void OdDgResterFrameClipItemReactor::modified(const OdDgElement*)
{
  // A reactor attached while its frame had no id yet carries a null one and has no frame to tell.
  if (m_frameId.isNull())
    return;
  OdDgElementPtr e = m_frameId.openObject();
  OdDgRasterFrame* frame = dynamic_cast<OdDgRasterFrame*>(e.get());
  // Also reached when the id opens to nothing, since the cast of a null pointer is null too.
  if (!frame)
    throw OdError(eNotThatKindOfClass);
  frame->assertWriteEnabled();
  // The loop changed in place: the save writes the clips anew.
  frame->setClipDataChanged();
  frame->markAttachmentClipsChanged();
  // Only a frame that already has a graphics node needs its model told. The parent passed along is
  // the frame's topmost owner, or null when it has none.
  if (OdGsCache* node = frame->gsNode())
    if (OdGsModel* model = node->model())
    {
      const OdDgElementId parentId = OdDgGraphicsElement::getTopOwnerId(frame);
      const OdDgElementPtr parent = parentId.isNull() ? OdDgElementPtr() : parentId.openObject();
      model->onModified(frame, parent.get());
    }
}

// Gives back the reactor that already ties this loop to this frame, if there is one, so attaching
// twice does not make one change count twice. Reactors for other frames on the same loop are
// passed over. The result is null when the id is null or opens to nothing.
OdSmartPtr<OdDgResterFrameClipItemReactor> odDgAttachClipItemReactor(const OdDgElementId& elementId,
                                                                    const OdDgElementId& frameId)
{
  if (elementId.isNull())
    return OdSmartPtr<OdDgResterFrameClipItemReactor>();
  OdDgElementPtr element = elementId.openObject();
  if (element.isNull())
    return OdSmartPtr<OdDgResterFrameClipItemReactor>();
  for (const OdDgElementReactorPtr& r : element->getReactors())
    if (OdDgResterFrameClipItemReactor* clip = dynamic_cast<OdDgResterFrameClipItemReactor*>(r.get()))
      if (clip->getFrameId() == frameId)
        return OdSmartPtr<OdDgResterFrameClipItemReactor>(clip);
  OdSmartPtr<OdDgResterFrameClipItemReactor> made(new OdRxObjectImpl<OdDgResterFrameClipItemReactor>(),
                                                  kOdRxAttach);
  made->setFrameId(frameId);
  element->addReactor(made.get());
  return made;
}

// ---------------------------------------------------------------------------
// The lists

void OdDgRasterFrame::freeClipStubs(bool boundary)
{
  // Empties one list. The stubs own the memory the loop ids point to, so each loop is detached
  // first and the stubs and ids are dropped together. An id taken from the list earlier must not
  // be used afterwards.
  auto& stubs = boundary ? m_clipBoundaryStubs : m_clipMaskStubs;
  for (std::unique_ptr<OdDgElementStub>& stub : stubs)
  {
    // This pointer keeps the loop alive until the end of the pass, even when the stub held the
    // last reference to it.
    OdDgElementPtr element(dynamic_cast<OdDgElement*>(stub->object.get()));
    if (!element.isNull())
    {
      // The loop leaves with its reactors of this frame.
      for (const OdDgElementReactorPtr& r : std::vector<OdDgElementReactorPtr>(element->getReactors()))
        if (dynamic_cast<OdDgResterFrameClipItemReactor*>(r.get()))
          element->removeReactor(r.get());
      // A loop someone else still holds must not keep an id into a stub about to be deleted. With
      // a null id it can also be added to a frame again.
      element->setElementId(OdDgElementId());
    }
    stub->object = OdRxObjectPtr();
  }
  stubs.clear();
  (boundary ? m_clipBoundaryIds : m_clipMaskIds).clear();
}

void OdDgRasterFrame::clearClipElements()
{
  freeClipStubs(true);
  freeClipStubs(false);
}

// The lists come from the clip X-attribute on first use after a read.
void OdDgRasterFrame::readClipElements() const
{
  if (m_clipsRead)
    return;
  // Set before any loop is added: addClipElement calls back into this method and would otherwise
  // recurse without end.
  m_clipsRead = true;
  if (!hasXAttribute(OdDgRasterClipXAttribute::kHandlerId))
    return;
  OdDgRasterFrame& self = const_cast<OdDgRasterFrame&>(*this);
  // addClipElement raises the changed flag for every loop it takes, but loading stored loops is no
  // edit, so the earlier value is put back at the end.
  const bool changed = m_clipDataChanged;
  for (const OdDgXAttributePtr& x : getXAttributeObjects(OdDgRasterClipXAttribute::kHandlerId))
  {
    const OdDgRasterClipXAttribute* clips = dynamic_cast<const OdDgRasterClipXAttribute*>(x.get());
    if (!clips)
      continue;
    for (OdUInt32 i = 0; i < clips->getClipCount(); ++i)
    {
      const OdDgRasterClipEntry entry = clips->getClip(i);
      // The entry's flag selects the list, true for boundaries. An entry that addClipElement
      // refuses, such as an open curve, is left out.
      self.addClipElement(entry.element.get(), entry.flag);
    }
    // Further clip X-attributes are not the frame's lists.
    break;
  }
  self.m_clipDataChanged = changed;
}

bool OdDgRasterFrame::addClipElement(OdDgElement* element, bool boundary)
{
  // Stored loops come in first, so a new one lands after them.
  readClipElements();
  // Only a loop without an id is taken. One that has an id belongs to a database or is already in
  // a list, so the same loop cannot be added twice.
  if (!element || !element->elementId().isNull() || !isClosedCurve(*element))
    return false;
  // Each stub is allocated on its own because the loop's id holds its address, which must stay the
  // same when the vector of stubs grows.
  std::unique_ptr<OdDgElementStub> stub(new OdDgElementStub);
  stub->database = odDgRasterFrameDatabase(*this);
  stub->object = element;
  element->setElementId(OdDgElementId(stub.get()));
  (boundary ? m_clipBoundaryIds : m_clipMaskIds).push_back(element->elementId());
  (boundary ? m_clipBoundaryStubs : m_clipMaskStubs).push_back(std::move(stub));
  m_clipDataChanged = true;
  // Comes last, as the reactor is attached by opening the loop through its id, which works only
  // once the stub holds the object.
  odDgAttachClipItemReactor(element->elementId(), elementId());
  return true;
}

// Added from outside, a loop is news for the attachment; those the
// attachment passes on, or the read brings, are not.
bool OdDgRasterFrame::addClipBoundaryElement(OdDgElement* element)
{
  assertWriteEnabled();
  if (!addClipElement(element, true))
    return false;
  markAttachmentClipsChanged();
  return true;
}

bool OdDgRasterFrame::addClipMaskElement(OdDgElement* element)
{
  assertWriteEnabled();
  if (!addClipElement(element, false))
    return false;
  markAttachmentClipsChanged();
  return true;
}

void OdDgRasterFrame::setClipElements(const std::vector<OdDgElementId>& componentIds, bool boundary)
{
  // The stored loops must be read before the list is emptied; otherwise the first addClipElement
  // below would read them and bring the old ones back.
  readClipElements();
  freeClipStubs(boundary);
  // Set even if no component passes the tests below, so that a list left empty is saved as well.
  m_clipDataChanged = true;
  for (const OdDgElementId& id : componentIds)
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    const OdDgRasterAttachmentComponentClip* clip = dynamic_cast<const OdDgRasterAttachmentComponentClip*>(e.get());
    // Components of the other kind are skipped, so one mixed id list can serve both setters.
    if (!clip || clip->getClipFlag() != boundary)
      continue;
    OdGePoint2dArray points;
    clip->getClipPoints(points);
    // Two points or fewer enclose no area.
    if (points.size() <= 2)
      continue;
    // The frame gets a new shape of its own; the component is only read.
    OdDgElementPtr shape = shapeThrough(*this, points);
    addClipElement(shape.get(), boundary);
  }
}

void OdDgRasterFrame::setClipBoundaryElements(const std::vector<OdDgElementId>& componentIds)
{
  setClipElements(componentIds, true);
}

void OdDgRasterFrame::setClipMaskElements(const std::vector<OdDgElementId>& componentIds)
{
  setClipElements(componentIds, false);
}

bool OdDgRasterFrame::addClipFromPoints(const OdGePoint2dArray& points, bool boundary)
{
  // The number of points is not tested here, unlike in setClipElements, so the caller has to pass
  // a usable loop.
  OdDgElementPtr shape = shapeThrough(*this, points);
  return addClipElement(shape.get(), boundary);
}

bool OdDgRasterFrame::addClipBoundaryFromPoints(const OdGePoint2dArray& points)
{
  return addClipFromPoints(points, true);
}

bool OdDgRasterFrame::addClipMaskFromPoints(const OdGePoint2dArray& points)
{
  return addClipFromPoints(points, false);
}

OdSmartPtr<OdDgElementIterator> OdDgRasterFrame::newClipBoundaryIterator(bool atBeginning, bool skipErased) const
{
  // Without this, an iterator asked for before any other use of the clips would walk an empty
  // list.
  readClipElements();
  return odDgCreateElementIterator(&m_clipBoundaryIds, atBeginning, skipErased);
}

OdSmartPtr<OdDgElementIterator> OdDgRasterFrame::newClipMaskIterator(bool atBeginning, bool skipErased) const
{
  readClipElements();
  return odDgCreateElementIterator(&m_clipMaskIds, atBeginning, skipErased);
}

// Strokes each loop with the given deviation, drops z, then moves by the origin before scaling.
// With origin (10, 20) and factors 2 and -2, the point (13, 25) becomes (6, -10).
std::vector<OdGePoint2dArray> OdDgRasterFrame::collectClipLoops(bool masks, const OdGePoint2d& origin,
                                                                double deviation, double xFactor,
                                                                double yFactor) const
{
  readClipElements();
  std::vector<OdGePoint2dArray> loops;
  for (const OdDgElementId& id : masks ? m_clipMaskIds : m_clipBoundaryIds)
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    OdGePoint3dArray stroked;
    // Loops that give no points are left out, so a position in the result need not match the
    // position in the id list.
    if (e.isNull() || !strokeOutline(*e, deviation, stroked) || stroked.empty())
      continue;
    OdGePoint2dArray loop;
    loop.reserve(stroked.size());
    for (const OdGePoint3d& p : stroked)
      loop.push_back(OdGePoint2d((p.x - origin.x) * xFactor, (p.y - origin.y) * yFactor));
    loops.push_back(loop);
  }
  return loops;
}

// The clip X-attribute anew: the masks first, then the boundaries, the
// index running on; none when both lists are empty.
void OdDgRasterFrame::writeClipElements()
{
  // Has to precede the removal below: loops not yet read exist only in the X-attribute and would
  // be lost with it.
  readClipElements();
  assertWriteEnabled();
  removeXAttributes(OdDgRasterClipXAttribute::kHandlerId);
  if (!m_clipMaskIds.empty() || !m_clipBoundaryIds.empty())
  {
    if (!OdDgRasterClipXAttribute::desc())
      throw OdError(eNotInitializedYet);
    OdDgRasterClipXAttributePtr x = OdDgRasterClipXAttribute::createObject();
    // Two masks and one boundary get the ids 0 and 1 with flag false, then 2 with flag true. The
    // reader sorts by flag, so each list keeps its own order.
    OdUInt32 index = 0;
    for (bool boundary : {false, true})
      for (const OdDgElementId& id : boundary ? m_clipBoundaryIds : m_clipMaskIds)
      {
        OdDgElementPtr e = id.openObject();
        if (e.isNull())
          continue;
        OdDgRasterClipEntry entry;
        entry.id = index++;
        entry.element = e;
        entry.flag = boundary;
        x->addClip(entry);
      }
    addXAttribute(*x);
  }
  setModified(true);
  // Cleared at the very end, so an exception on the way leaves the clips marked as changed.
  m_clipDataChanged = false;
}
