// The layout helper of a DGN model and the set-up of its graphics views.
#include "drawing/DgGsLayoutHelper.h"
#include "references/DgReferenceViews.h"
#include "references/DgReferenceRecord.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "levels/DgLevelMask.h"
#include "models/DgViewExtensions.h"
#include "database/DgSunLight.h"
#include "models/DgViewRecord.h"
#include "extensions/DgXAttributesClip.h"
#include "OdError.h"
#include "OdGsLayoutHelper.h"
#include "OdRxObjectImpl.h"
#include "detailing/DgDetailingSymbolSectionClip.h"
#include "levels/DgLevelClasses.h"
#include "lights/DgLightElements.h"
#include "models/DgViewClasses.h"

// Builds the graphics views that show one DGN model on a device and keeps them in step with the
// database. odDgSetupModelViews hands the device its context, adds the view and creates the layout
// helper; the helper finds the database through that context, so the context has to be set first.
// Database events then reach the graphics model through the helper, while link reactors carry
// edits of the view element to the device views. Each update takes camera, clip and light from the
// active view before the device draws. Graphics models are counted in a cache on the database's
// graphics node and must be given back before the helper drops the database.
RX_NO_CONS_DEFINE_MEMBERS(OdGsDeviceForDgModel, OdGsDevice)

namespace
{
// DGN ids reach the graphics system as the address of their stub.
OdGiDrawablePtr openDgDrawable(OdDbStub* id)
{
  // An id that is null, or that opens to nothing, yields an empty pointer. The cast is the reverse
  // of the one made where stubs are handed out as OdDbStub, so ids passed to the graphics system
  // must be stub addresses and nothing else.
  if (!id)
    return OdGiDrawablePtr();
  OdDgElementPtr e = OdDgElementId(reinterpret_cast<OdDgElementStub*>(id)).openObject();
  if (e.isNull())
    return OdGiDrawablePtr();
  return OdGiDrawablePtr(e.get());
}

OdGiDrawablePtr openDrawable(const OdDgElementId& id)
{
  // Erased elements count as absent here, so a parent that has been erased is reported to the
  // graphics model as no parent.
  if (id.isNull() || id.isErased())
    return OdGiDrawablePtr();
  return OdGiDrawablePtr(id.openObject().get());
}

// The parent a modified element is reported under: the nearest element up
// its owner chain that has a graphics-system node, else its owner.
OdDgElementId modifiedParent(const OdDgElement* element)
{
  const OdDgElementId owner = element->storedOwnerId();
  if (owner.isNull())
    return OdDgElementId();
  // With an element in a cell in a model, where only the model has a node, the walk passes the
  // cell and returns the model. When no owner has a node, the direct owner, here the cell, is
  // returned. The result is null only when the element has no owner.
  OdDgElementId walk = owner;
  // Owner chains are short; the bound only stops a corrupt cycle.
  for (int depth = 0; depth < 64 && !walk.isNull(); ++depth)
  {
    OdDgElementPtr e = walk.openObject();
    if (e.isNull())
      break;
    if (e->gsNode())
      return walk;
    walk = e->storedOwnerId();
  }
  return owner;
}

void copyViewing(OdGsView* from, OdGsView* to)
{
  // The view keeps how it is rendered.
  const OdGsView::RenderMode mode = to->mode();
  // The parameters flow from the object called on into the argument, so `from` is the source. The
  // mode is read before this call and set again after it because the call may overwrite it.
  from->viewParameters(to);
  to->setMode(mode);
}

// Turns the stored parameters of a DGN view into a camera on a device view. Stored values may be
// degenerate, so each gets a fallback: direction becomes the Z axis, up becomes some perpendicular
// of the direction, and field sizes become 1.
void applyDgView(OdDgView& dgView, OdGsView* view)
{
  OdAbstractViewPE* pe = odgsViewAbstractViewPE(view);
  if (!pe)
    throw OdError(eNotThatKindOfClass);
  CDGView fields = dgView.fields();
  const OdDgViewParameters& p = fields.getViewParameters();
  const OdGePoint3d target(p.target[0], p.target[1], p.target[2]);
  OdGeVector3d direction(p.direction[0], p.direction[1], p.direction[2]);
  if (direction.isZeroLength())
    direction = OdGeVector3d::kZAxis;
  OdGeVector3d up(p.upVector[0], p.upVector[1], p.upVector[2]);
  // The direction must already be repaired when this test runs, since up is judged against it. For
  // direction (0, 0, 1) an up of (0, 0, 2) is parallel and gives no roll angle, so a perpendicular
  // replaces it.
  if (up.isZeroLength() || up.isParallelTo(direction))
    up = direction.perpVector();
  // A NaN fails the comparison with zero and an infinity fails isfinite, so both end as 1, as do
  // zero and negative sizes.
  const double w = p.fieldWidth > 0 && std::isfinite(p.fieldWidth) ? p.fieldWidth : 1.0;
  const double h = p.fieldHeight > 0 && std::isfinite(p.fieldHeight) ? p.fieldHeight : 1.0;
  pe->setView(view, target, direction, up, w, h, p.perspective);
}
} // namespace

// Graphics models shared by a database.

OdGsModelPtr OdGsLayoutHelperIntCache::acquireModel(OdDgDatabase* database, OdGsDevice* device, OdUInt32 switchValue)
{
  if (!database || !device)
    return OdGsModelPtr();
  OdSmartPtr<OdGsLayoutHelperIntCache> cache;
  if (auto* node = dynamic_cast<OdGsLayoutHelperIntCache*>(database->gsNode()))
    cache = node;
  const std::thread::id me = std::this_thread::get_id();
  // A model is shared only when the switch value, the calling thread and the device all match. Two
  // helpers on one thread with the same switch and a compatible device get one model with a use
  // count of 2; a helper on another thread gets an entry of its own.
  if (cache.get())
    for (Entry& e : cache->entries)
      if (e.switchValue == switchValue && e.thread == me && device->isModelCompatible(e.model.get()))
      {
        ++e.useCount;
        return e.model;
      }
  OdGsModelPtr model = device->createModel();
  if (model.isNull())
    return model;
  // The graphics model knows elements by stub address only, so it needs this function to open them
  // again. It is set once, when the model is made; a shared model already has it.
  model->setOpenDrawableFn(&openDgDrawable);
  if (cache.isNull())
  {
    cache = OdSmartPtr<OdGsLayoutHelperIntCache>(new OdRxObjectImpl<OdGsLayoutHelperIntCache>(), kOdRxAttach);
    database->setGsNode(cache.get());
  }
  Entry entry;
  entry.model = model;
  entry.switchValue = switchValue;
  entry.thread = me;
  entry.useCount = 1;
  cache->entries.push_back(entry);
  return model;
}

// Gives back one use taken by acquireModel. The model is found by address and its entry goes when
// the count reaches zero; a model that is not in the list changes nothing. Calling this when the
// database carries no cache throws, so every acquire needs exactly one release.
void OdGsLayoutHelperIntCache::releaseModel(OdDgDatabase* database, OdGsModel* model)
{
  if (!database)
    return;
  auto* cache = dynamic_cast<OdGsLayoutHelperIntCache*>(database->gsNode());
  if (!cache)
    throw OdError(eNullPtr);
  for (auto it = cache->entries.begin(); it != cache->entries.end(); ++it)
    if (it->model.get() == model)
    {
      // Erasing makes the iterator invalid, so the loop has to be left right after it. A count of
      // 2 drops to 1 and the entry stays; the next release removes it.
      if (--it->useCount <= 0)
        cache->entries.erase(it);
      break;
    }
  // The cache leaves the database with its last entry, and the next acquireModel then makes a new
  // one.
  if (cache->entries.empty())
    database->setGsNode(nullptr);
}

// The database-facing half.

void OdDgGsLayoutHelperInt::onElementAppended(const OdDgElement* element)
{
  if (!element)
    return;
  // Without a graphics model there is nothing that tracks single elements, so the whole device is
  // invalidated and the next update redraws it. The modified and erased handlers do the same.
  if (m_gsModel.isNull())
  {
    if (m_device.get())
      m_device->invalidate();
    return;
  }
  OdGiDrawablePtr parent = openDrawable(element->storedOwnerId());
  m_gsModel->onAdded(const_cast<OdDgElement*>(element), parent.get());
}

void OdDgGsLayoutHelperInt::onElementModified(const OdDgElement* element)
{
  if (!element)
    return;
  if (m_gsModel.isNull())
  {
    if (m_device.get())
      m_device->invalidate();
    return;
  }
  // Attachments that show the element's model in this very file change
  // with it.
  if (m_database && m_database->referenceLinks().hasReferenceLinks())
  {
    OdDgElementId walk = element->storedOwnerId();
    for (int depth = 0; depth < 64 && !walk.isNull(); ++depth)
    {
      OdDgElementPtr owner = walk.openObject();
      if (owner.isNull())
        break;
      if (OdDgModel::cast(owner.get()).get())
      {
        m_database->notifyReferenceLinks(walk);
        break;
      }
      walk = owner->storedOwnerId();
    }
  }
  // An element may have a parent given by the reference layout, and that one comes first. Only
  // without it does the owner chain decide, through the nearest owner that has a graphics node.
  OdGiDrawablePtr parent(odDgReferenceLayoutParent(*element).get());
  if (parent.isNull())
    parent = openDrawable(modifiedParent(element));
  m_gsModel->onModified(const_cast<OdDgElement*>(element), parent.get());
}

void OdDgGsLayoutHelperInt::onElementErased(const OdDgElement* element, bool erasing)
{
  if (!element)
    return;
  if (m_gsModel.isNull())
  {
    if (m_device.get())
      m_device->invalidate();
    return;
  }
  OdGiDrawablePtr parent(odDgReferenceLayoutParent(*element).get());
  if (parent.isNull())
    parent = openDrawable(element->storedOwnerId());
  // One event serves both directions: undoing an erase arrives here with `erasing` false and
  // brings the element back under the same kind of parent.
  if (erasing)
    m_gsModel->onErased(const_cast<OdDgElement*>(element), parent.get());
  else
    m_gsModel->onUnerased(const_cast<OdDgElement*>(element), parent.get());
}

// Lets go of the device and returns the shared model to the cache. It leaves m_gsModel set, so a
// caller must clear that pointer afterwards; a second call with it still set would give back a use
// that is no longer held. m_database must still be valid here.
void OdDgGsLayoutHelperInt::releaseDatabaseResources()
{
  m_device.release();
  m_activeIndex = 0;
  m_modelId = OdDgElementId();
  if (m_gsModel.get())
    OdGsLayoutHelperIntCache::releaseModel(m_database, m_gsModel.get());
}

void OdDgGsLayoutHelperInt::onDatabaseBeingDeleted()
{
  // The device is dropped with the database; a helper still held keeps
  // answering but draws nothing more.
  releaseDatabaseResources();
  m_gsModel.release();
  // The destructor looks at this pointer: once it is null, it neither removes the reactor nor
  // returns the model a second time.
  m_database = nullptr;
}

// Link reactors.

OdDgGsLinkReactorPtr OdDgGsLinkReactor::create(OdGsView* view, OdDgElement* element)
{
  if (!view || !element)
    throw OdError(eInvalidInput);
  // The reactor keeps the element's id and not a pointer to it, so it can outlive the element.
  // Adding it to the element is the last step, when view and id are already filled in.
  OdDgGsLinkReactorPtr r(new OdRxObjectImpl<OdDgGsLinkReactor>(), kOdRxAttach);
  r->m_view = view;
  r->m_elementId = element->elementId();
  element->addReactor(r.get());
  return r;
}

void OdDgGsLinkReactor::beingDeleted(const OdDgElement*)
{
  // With the id cleared, a later detach returns at once and does not reach for an element that is
  // gone.
  m_elementId = OdDgElementId();
}

void OdDgGsLinkReactor::modified(const OdDgElement* element)
{
  if (!element || element->isErased() || !m_view)
    return;
  const OdDgView* dgView = dynamic_cast<const OdDgView*>(element);
  if (!dgView)
    return;
  // An edit of the DGN view moves the camera of the device view but leaves its render mode as it
  // was. A changed render mode in the element therefore does not show until the views are set up
  // again.
  const OdGsView::RenderMode mode = m_view->mode();
  applyDgView(*const_cast<OdDgView*>(dgView), m_view);
  m_view->setMode(mode);
}

void OdDgGsLinkReactor::detach()
{
  if (m_elementId.isNull() || !m_elementId.stub())
    return;
  // Erased elements keep their reactors until told otherwise.
  OdDgElementStub* stub = m_elementId.stub();
  // The object is taken straight from the stub, not opened through the id, so that an erased
  // element is found too. If the stub holds no object there is no reactor list to leave and only
  // the id is cleared.
  if (OdDgElement* e = dynamic_cast<OdDgElement*>(stub->object.get()))
    e->removeReactor(this);
  m_elementId = OdDgElementId();
}

// The model helper.

OdDgGsModelLayoutHelperImpl::OdDgGsModelLayoutHelperImpl() : m_reactor(this) {}

OdDgGsModelLayoutHelperImpl::~OdDgGsModelLayoutHelperImpl()
{
  // The link reactors go first, while the view element can still be reached through the database.
  // The database part is skipped when onDatabaseBeingDeleted has run before.
  removeLinkReactors();
  if (m_database)
  {
    m_database->removeReactor(&m_reactor);
    releaseDatabaseResources();
  }
  m_gsModel.release();
  m_device.release();
}

void OdDgGsModelLayoutHelperImpl::removeLinkReactors()
{
  while (!m_links.empty())
  {
    m_links.back()->detach();
    m_links.pop_back();
  }
}

OdGsDeviceForDgModelPtr OdDgGsModelLayoutHelperImpl::create(OdGsDevice* device, const OdDgElementId& modelId)
{
  if (!device)
    throw OdError(eNullPtr);
  OdSmartPtr<OdDgGsModelLayoutHelperImpl> helper(new OdRxObjectImpl<OdDgGsModelLayoutHelperImpl>(),
                                                 kOdRxAttach);
  helper->init(device, modelId);
  return OdGsDeviceForDgModelPtr(helper.get());
}

// Ties the helper to the device and to the database behind its context. The context must be on the
// device already and be one for DGN databases, else this throws. When the context wants no
// graphics model, m_gsModel stays null and changes invalidate the whole device instead.
void OdDgGsModelLayoutHelperImpl::init(OdGsDevice* device, const OdDgElementId& modelId)
{
  m_device = device;
  m_modelId = modelId;
  OdGiContextForDgDatabase* context = OdGiContextForDgDatabase::fromContext(device->userGiContext());
  if (!context)
    throw OdError(eNotThatKindOfClass);
  m_database = context->getDatabase();
  if (context->useGsModel())
    m_gsModel = OdGsLayoutHelperIntCache::acquireModel(m_database, device, context->getCacheSwitch());
  if (m_database)
    m_database->addReactor(&m_reactor);
}

OdGsViewPtr OdDgGsModelLayoutHelperImpl::activeView() const
{
  // The index can outlast the view it named, when views are removed or the device is released, so
  // it is checked on each call and gives an empty pointer past the end.
  if (m_device.isNull() || static_cast<int>(m_activeIndex) >= m_device->numViews())
    return OdGsViewPtr();
  return OdGsViewPtr(m_device->viewAt(static_cast<int>(m_activeIndex)));
}

void OdDgGsModelLayoutHelperImpl::makeViewActive(OdGsView* view)
{
  const int n = m_device.get() ? m_device->numViews() : 0;
  for (int i = 0; i < n; ++i)
    if (m_device->viewAt(i) == view)
    {
      m_activeIndex = static_cast<OdUInt32>(i);
      return;
    }
  throw OdError(eInvalidInput);
}

bool OdDgGsModelLayoutHelperImpl::activateViewByPoint(const OdGePoint2d& point)
{
  const int n = m_device.get() ? m_device->numViews() : 0;
  // Views are tried from the last to the first, so where two overlap at the point the one added
  // later becomes active. With no hit the active view stays as it was.
  for (int i = n - 1; i >= 0; --i)
  {
    OdGsView* v = m_device->viewAt(i);
    if (v && v->isVisible() && v->pointInView(point))
    {
      m_activeIndex = static_cast<OdUInt32>(i);
      return true;
    }
  }
  return false;
}

void OdDgGsModelLayoutHelperImpl::addLinkReactor(OdDgElement* viewElement, OdGsView* view)
{
  m_links.push_back(OdDgGsLinkReactor::create(view, viewElement));
}

void OdDgGsModelLayoutHelperImpl::update(OdGsDCRect* updatedRect)
{
  if (m_device.isNull())
    return;
  const int n = m_device->numViews();
  // A stale active index falls back to view 0 for this update only; the member is not changed.
  int active = static_cast<int>(m_activeIndex) < n ? static_cast<int>(m_activeIndex) : 0;
  OdGsView* activeView = n > 0 ? m_device->viewAt(active) : nullptr;
  OdGiContextForDgDatabase* context = nullptr;
  OdDgViewClipContours clip;
  if (activeView)
  {
    context = OdGiContextForDgDatabase::fromContext(m_device->userGiContext());
    if (context)
    {
      OdDgViewPtr dgView = context->openView();
      if (auto* styled = dynamic_cast<OdGiContextForDgDatabaseToDisplayStyleSupport*>(context))
        if (dgView.get())
        {
          OdDgDisplayStyleViewPEPtr pe =
            OdDgDisplayStyleViewPE::cast(dgView->isA()->getX(OdDgDisplayStyleViewPE::desc()).get());
          if (pe.isNull())
            throw OdError(eNotThatKindOfClass);
          // The display style is passed on at every update, so a style changed on the view since
          // the last one takes effect in this drawing.
          styled->applyDisplayStyle(pe->getDisplayStyleId(dgView.get()));
        }
      if (dgView.get())
      {
        // The clip is worked out once, in device coordinates of the active view, and then given to
        // every view in the loop below, which first copies the active view's camera to the others.
        clip = odDgComputeViewClipContours(*dgView, activeView->worldToDeviceMatrix());
        // The default light shines the way the active view looks.
        if (OdDgLightDistant* light = dgView->getOrCreateDistantLight(true))
          if (light->getOnFlag())
            odDgAimViewDistantLight(dgView.get(), activeView->target() - activeView->position());
      }
    }
  }
  for (int i = 0; i < n && activeView; ++i)
  {
    OdGsView* view = m_device->viewAt(i);
    if (!view)
      continue;
    if (i != active)
      copyViewing(activeView, view);
    // Line types are scaled to the view's zoom: model units per unit of
    // the view's normalised width.
    OdGePoint2d ll, ur;
    view->getViewport(ll, ur);
    // A view with a field width of 100 on a viewport from 0 to 0.5 gives 100 / 0.5 = 200, and a
    // context scale factor of 2 makes it 400. The field width is read after copyViewing, so the
    // other views use the active view's zoom. An empty viewport gives 0 instead of a division by
    // zero.
    const double width = ur.x - ll.x;
    double scale = width != 0.0 ? view->fieldWidth() / width : 0.0;
    if (!std::isfinite(scale))
      scale = 0.0;
    view->setLinetypeScaleMultiplier(context ? scale * context->getScaleFactor() : scale / 7.2);
    view->setAlternateLinetypeScaleMultiplier(1.0);
    // Every update sets the clip anew, so that a clip taken off the DGN
    // view goes from the drawing.
    if (clip.kind == 1)
      view->setViewportClipRegion(static_cast<int>(clip.counts.size()), clip.counts.data(),
                                  clip.points.empty() ? nullptr : clip.points.data());
    else
      view->setViewportClipRegion(0, nullptr, nullptr);
    // A null pointer takes the section box off again, just as the empty region does for the
    // outline, so at most one of the two clips is in force.
    view->setViewport3dClipping(clip.kind == 2 ? &clip.section : nullptr);
  }
  m_device->update(updatedRect);
}

// Finds what clips a view. Kind 1 carries outlines in device pixels, the volume's first and then
// the mask's; kind 2 carries a section box in three dimensions. When the flag is set, no live clip
// element exists or no boundary results, the value is returned as it was constructed.
OdDgViewClipContours odDgComputeViewClipContours(const OdDgView& dgView, const OdGeMatrix3d& worldToDevice)
{
  OdDgViewClipContours out;
  // Bit 20 of the second flags word switches the view's clip elements off.
  if (dgView.getViewFlagB(20))
    return out;
  auto live = [](const OdDgElementId& id) { return id.isNull() || id.isErased() ? OdDgElementId() : id; };
  const OdDgElementId volume = live(dgView.getDependentElementAId());
  const OdDgElementId mask = live(dgView.getDependentElementBId());
  if (volume.isNull() && mask.isNull())
    return out;
  const OdDgElementId modelId = dgView.getModelId();
  OdDgModelPtr model = OdDgModel::cast(modelId.isNull() ? nullptr : modelId.openObject().get());
  if (model.isNull())
    throw OdError(eNotThatKindOfClass);
  std::vector<OdGePoint3d> volumePoints, maskPoints;
  int kind = 0;
  if (!model->getViewClipBoundaries(worldToDevice, volume, mask, volumePoints, maskPoints, 0.0, kind) || kind != 1)
  {
    if (kind != 2)
      return out;
    // A section clip cuts in three dimensions: the views get its box.
    OdDgElementPtr clip;
    // The volume is looked at before the mask, and the first one that is a section clip gives the
    // box.
    for (const OdDgElementId& id : {volume, mask})
      if (!id.isNull() && clip.isNull())
      {
        OdDgElementPtr e = id.openObject();
        if (e.get() && OdDgSectionClip::cast(e.get()).get())
          clip = e;
      }
    if (clip.isNull())
      throw OdError(eNotThatKindOfClass);
    if (odDgSectionClipBoundary(*clip, model.get(), out.section))
      out.kind = 2;
    return out;
  }
  out.kind = 1;
  // The outline grows to whole pixels, the hole shrinks.
  const std::vector<OdGePoint3d>* outlines[2] = {&volumePoints, &maskPoints};
  // Counts and points run side by side: a volume of 4 corners and a mask of 5 give counts 4 and 5
  // and 9 points in one list. An empty outline is left out of both, so no count of zero appears.
  for (int k = 0; k < 2; ++k)
  {
    std::vector<OdGePoint2d> contour;
    contour.reserve(outlines[k]->size());
    for (const OdGePoint3d& p : *outlines[k])
    {
      const OdGePoint3d d = worldToDevice * p;
      contour.emplace_back(d.x, d.y);
    }
    if (contour.empty())
      continue;
    odDgSnapClipContour(contour, k == 0);
    out.counts.push_back(static_cast<int>(contour.size()));
    out.points.insert(out.points.end(), contour.begin(), contour.end());
  }
  return out;
}

// Section clips.

OdDgSectionClipValues odDgSectionClipValues(const OdDgElement& clip)
{
  OdDgSectionClipValues v;
  for (const OdDgXAttributePtr& x : clip.getXAttributeObjects(OdDgSectionClipDataXAttribute::kHandlerId))
  {
    OdDgSectionClipDataXAttributePtr data = OdDgSectionClipDataXAttribute::cast(x.get());
    if (data.isNull())
      throw OdError(eNotThatKindOfClass);
    const OdUInt32 f = data->getFlagWord();
    v.clipStart = (f & 0x01) != 0;
    v.clipEnd = (f & 0x02) != 0;
    v.clipFront = (f & 0x04) != 0;
    v.clipBack = (f & 0x08) != 0;
    v.clipUpper = (f & 0x10) != 0;
    v.clipLower = (f & 0x20) != 0;
    v.upperOffset = data->getClipDistance1();
    v.lowerOffset = data->getClipDistance2();
    v.frontDepth = data->getClipDistance3();
    v.backDepth = data->getClipDistance4();
    v.rotation = data->getClipRotation();
    break;  // the first one counts
  }
  // This loop needs the rotation read by the loop above, because the sign of the length is judged
  // against the clip's turned X axis.
  for (const OdDgXAttributePtr& x : clip.getXAttributeObjects(OdDgSectionClipDataExtXAttribute::kHandlerId))
  {
    OdDgSectionClipDataExtXAttributePtr ext = OdDgSectionClipDataExtXAttribute::cast(x.get());
    if (ext.isNull())
      throw OdError(eNotThatKindOfClass);
    const OdGeVector3d o = ext->getExtVector1();
    v.origin = OdGePoint3d(o.x, o.y, o.z);
    // The second point ends the section line; the line runs backwards when
    // it leaves the origin away from the clip's X axis.
    OdGeVector3d along = ext->getExtVector2() - o;
    v.length = along.length();
    if (v.length > 1e-10)
    {
      along /= v.length;
      // With no rotation, a line from (0, 0, 0) to (-5, 0, 0) has length 5 and lies at an angle of
      // pi to the X axis, so the length becomes -5. Angles up to 0.1 radian count as forward.
      if (along.angleTo(v.rotation * OdGeVector3d::kXAxis) > 0.1)
        v.length = -v.length;
    }
    break;
  }
  return v;
}

// Turns a section clip into a boundary for the graphics system: a rectangle in the clip's own
// frame, a transform into that frame and two depth planes. It returns false, leaving `boundary`
// untouched, when none of the six sides clips.
bool odDgSectionClipBoundary(const OdDgElement& clip, const OdDgModel* model, OdGiClipBoundary& boundary)
{
  const OdDgSectionClipValues v = odDgSectionClipValues(clip);
  bool frontOn = v.clipFront, backOn = v.clipBack;
  if (!(v.clipStart || v.clipEnd || v.clipUpper || v.clipLower || frontOn || backOn))
    return false;
  // A clip of a model is in that model's units; one of a view (or of
  // nothing) in UORs.
  double k = model ? model->convertUORsToWorkingUnits(1.0) : 1.0;
  OdDgElementId walk = clip.storedOwnerId();
  for (int depth = 0; depth < 64 && !walk.isNull(); ++depth)
  {
    OdDgElementPtr owner = walk.openObject();
    if (owner.isNull() || OdDgView::cast(owner.get()).get())
      break;
    // Whichever comes first up the owner chain decides. If one UOR is 0.001 working units, a depth
    // of 2000 becomes 2 for a clip under a view, but stays 2000 for a clip under a model.
    if (OdDgModel::cast(owner.get()).get())
    {
      k = 1.0;
      break;
    }
    walk = owner->storedOwnerId();
  }
  if (!std::isfinite(k))
    k = 1.0;
  // Planes left open reach past everything the model holds.
  double reach = 0.0;
  // The extents are fetched only if a side of the rectangle is open, since they can be costly to
  // compute. A model box of 3 by 4 by 0 has a diagonal of 5 and gives a reach of 10, so an open
  // start and end run from -10 to 10.
  if (!(v.clipStart && v.clipEnd && v.clipUpper && v.clipLower) && model)
  {
    // What the graphics system keeps of the model first, else the model's
    // own extents.
    OdGeExtents3d extents;
    OdGsCache* node = model->gsNode();
    if (!(node && node->extents(extents) && extents.isValidExtents()) &&
        !(model->getGeomExtents(extents) == eOk && extents.isValidExtents()))
      extents = OdGeExtents3d();
    if (extents.isValidExtents())
      reach = 2.0 * extents.diagonal().length();
  }
  const double front = v.frontDepth * k, back = v.backDepth * k;
  // Front and back at the same depth would leave a slab of no thickness and cut everything away,
  // so both planes are switched off.
  if (std::fabs(back - front) <= 1e-10)
    frontOn = backOn = false;
  const double xmin = v.clipStart ? 0.0 : -reach;
  const double xmax = v.clipEnd ? v.length * k : reach;
  const double ymin = v.clipLower ? v.lowerOffset * k : -reach;
  const double ymax = v.clipUpper ? v.upperOffset * k : reach;
  boundary = OdGiClipBoundary();
  boundary.m_Points.clear();
  boundary.m_Points.push_back(OdGePoint2d(xmin, ymax));
  boundary.m_Points.push_back(OdGePoint2d(xmin, ymin));
  boundary.m_Points.push_back(OdGePoint2d(xmax, ymin));
  boundary.m_Points.push_back(OdGePoint2d(xmax, ymax));
  const OdGePoint3d origin(v.origin.x * k, v.origin.y * k, v.origin.z * k);
  boundary.m_vNormal = v.rotation * OdGeVector3d::kZAxis;
  boundary.m_ptPoint = origin;
  OdGeMatrix3d toClip;
  if (!v.rotation.inverse(toClip, 1e-12))
    toClip = OdGeMatrix3d();
  // The translation acts first and brings the clip's origin to zero, then the inverse rotation
  // turns the axes. The other order would turn the offset as well. A rotation that cannot be
  // inverted leaves the translation alone.
  boundary.m_xToClipSpace = toClip * OdGeMatrix3d::translation(OdGePoint3d::kOrigin - origin);
  boundary.m_xInverseBlockRefXForm = OdGeMatrix3d();
  // The depth planes lie at z = -depth in the clip's frame.
  boundary.m_bClippingFront = frontOn;
  boundary.m_bClippingBack = backOn;
  boundary.m_dFrontClipZ = -front;
  boundary.m_dBackClipZ = -back;
  boundary.m_bDrawBoundary = false;
  return true;
}

// Clip outlines in whole pixels.

void odDgSnapClipContour(std::vector<OdGePoint2d>& contour, bool grow)
{
  if (contour.empty())
    return;
  OdGePoint2d lo = contour[0], hi = contour[0];
  for (const OdGePoint2d& p : contour)
  {
    // Points are changed only in the second loop, so a NaN or infinite coordinate found here
    // leaves the whole contour as it came.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return;
    lo.x = std::min(lo.x, p.x);
    lo.y = std::min(lo.y, p.y);
    hi.x = std::max(hi.x, p.x);
    hi.y = std::max(hi.y, p.y);
  }
  const OdGePoint2d centre((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
  const double kExact = 4503599627370496.0;  // 2^52: no fraction left to round
  auto up = [&](double v) { return std::fabs(v) >= kExact ? v : std::ceil(v); };
  auto down = [&](double v) { return std::fabs(v) >= kExact ? v : std::floor(v); };
  for (OdGePoint2d& p : contour)
  {
    // Each point moves to one of the four pixel corners around it. For a square from (10.3, 10.3)
    // to (20.6, 20.6) the centre is (15.45, 15.45); growing picks the farthest corners, (10, 10)
    // and (21, 21), and shrinking the nearest, (11, 11) and (20, 20). A point already on whole
    // pixels stays put.
    const OdGePoint2d corners[4] = {OdGePoint2d(up(p.x), up(p.y)), OdGePoint2d(up(p.x), down(p.y)),
                                    OdGePoint2d(down(p.x), down(p.y)), OdGePoint2d(down(p.x), up(p.y))};
    int best = 0;
    double bestDist = corners[0].distanceTo(centre);
    for (int i = 1; i < 4; ++i)
    {
      const double d = corners[i].distanceTo(centre);
      if (grow ? d > bestDist : d < bestDist)
      {
        best = i;
        bestDist = d;
      }
    }
    p = corners[best];
  }
}

double odDgModelScaleFactor(const OdDgElementId& modelId)
{
  if (modelId.isNull() || modelId.isErased())
    return 1.0;
  OdDgModelPtr model = OdDgModel::cast(modelId.openObject().get());
  if (model.isNull())
    return 1.0;
  double scale = 1.0;
  // Flag bit 13 takes precedence over bit 5. With an annotation scale of 50 and a line style scale
  // of 2, bit 13 gives 100, bit 5 alone gives 2 and neither gives 1. A product near zero or not
  // finite also ends as 1, so line styles do not collapse.
  if (model->getFlagBit13())
    scale = model->getAnnotationScale() * model->getLineStyleScale();
  else if (model->getFlagBit5())
    scale = model->getLineStyleScale();
  if (!std::isfinite(scale) || std::fabs(scale) <= 1e-10)
    scale = 1.0;
  return scale;
}

// Default lights of views.

namespace
{
// A distant light shines along its frame's X axis; one that already does
// keeps its frame (false). A direction of zero length shines down.
bool aimLight(OdDgLightDistant& light, const OdGeVector3d& direction)
{
  OdGeVector3d d = direction;
  if (d.isZeroLength())
    d = -OdGeVector3d::kZAxis;
  d.normalize();
  // The false return lets odDgAimViewDistantLight skip the redraw; the direction is normalised
  // first because it is compared with a unit axis.
  if (light.getTransformation() * OdGeVector3d::kXAxis == d)
    return false;
  OdGeVector3d x, y, z;
  odDgDistantLightAxes(d, x, y, z);
  OdGeMatrix3d frame;
  frame.setCoordSystem(OdGePoint3d::kOrigin, x, y, z);
  light.setLightTransformation(frame);
  return true;
}
} // namespace

void odDgAimViewDistantLight(OdDgView* view, const OdGeVector3d& direction)
{
  OdDgLightDistant* light = view ? view->getOrCreateDistantLight(false) : nullptr;
  if (!light || !light->getOnFlag())
    return;
  if (!aimLight(*light, direction))
    return;
  // A graphics system that keeps the light draws it anew.
  OdGsCache* node = light->gsNode();
  // This point is reached only when the light really turned. The helper aims the light on every
  // update, so without that check the graphics model would be told of a change each time. The
  // light is reported under its topmost owner, or under none if that is erased.
  if (OdGsModel* model = node ? node->model() : nullptr)
  {
    const OdDgElementId top = OdDgGraphicsElement::getTopOwnerId(light);
    OdDgElementPtr parent = top.isNull() || top.isErased() ? OdDgElementPtr() : top.openObject();
    model->onModified(light, parent.get());
  }
}

void odDgSetupViewDistantLight(OdDgView* view)
{
  if (!view)
    throw OdError(eNullObjectPointer);
  OdDgLightDistant* light = view->getOrCreateDistantLight(true);
  OdDgDatabase* db = view->database();
  if (!light || !db)
    return;
  const OdDgHeaderColor color = db->getViewLightColor();
  light->setOnFlag(db->getViewLightOn());
  light->setRed(color.red);
  light->setGreen(color.green);
  light->setBlue(color.blue);
  // A database intensity of 0.5 gives the light 0.4.
  light->setIntensity(0.8 * color.intensity);
  // The view's direction comes from its camera when that is on, else from
  // its rotation; it points from the target toward the eye.
  CDGView fields = view->fields();
  const OdDgViewParameters& p = fields.getViewParameters();
  // The sign turns the stored direction into the way the view looks: a view from above with
  // direction (0, 0, 1) lights along (0, 0, -1). This matches target minus position in update. The
  // graphics model is not told here, unlike in odDgAimViewDistantLight.
  aimLight(*light, OdGeVector3d(-p.direction[0], -p.direction[1], -p.direction[2]));
}

OdGsView::RenderMode odDgGsRenderMode(OdUInt32 mode)
{
  // Stored modes beyond the last known one are drawn as 2D optimized, so the cast yields no value
  // past the end of the enumeration.
  return mode <= OdGsView::kGouraudShadedWithWireframe ? static_cast<OdGsView::RenderMode>(mode)
                                                       : OdGsView::k2DOptimized;
}

// View set-up.

void odDgPrepareViewDrawing(const OdDgView& dgView, OdGsView* view)
{
  // The list is cleared before any early return, so levels hidden for an earlier view do not carry
  // over to a view that has no mask.
  odDgHiddenLevelListClear();
  OdDgDatabase* db = dgView.database();
  if (!db)
    return;
  OdDgLevelMaskPtr mask;
  for (const OdDgElementId& id : dgView.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgLevelMaskPtr candidate = OdDgLevelMask::cast(id.openObject().get());
    // A view can own several level masks; one with a reference attachment id belongs to that
    // reference, and the first without one is the mask of the view's own model.
    if (!candidate.isNull() && candidate->getReferenceAttachId().isNull())
    {
      mask = candidate;
      break;
    }
  }
  if (mask.isNull())
    return;
  OdDgLevelTablePtr levels = db->getLevelTable();
  if (levels.isNull())
    return;
  std::function<void(const OdDgElementId&)> freeze;
  if (view)
    freeze = [view](const OdDgElementId& level) { view->freezeLayer(reinterpret_cast<OdDbStub*>(level.stub())); };
  mask->hideMaskedLevels(freeze, *levels, nullptr, false);
}

OdGsDeviceForDgModelPtr odDgSetupModelViews(const OdDgElementId& modelId, const OdDgElementId& viewId,
                                           OdGsDevice* device, OdGiContextForDgDatabase* context, bool drawReferences)
{
  if (!device || !context)
    throw OdError(eNullPtr);
  OdDgModelPtr model = OdDgModel::cast(modelId.isNull() ? nullptr : modelId.openObject().get());
  if (model.isNull())
    throw OdError(eNotThatKindOfClass);
  const bool sheet = model->getType() == 1;
  // The helper's init reads the context back from the device, so this has to come before the
  // helper is created.
  device->setUserGiContext(context);
  OdGsClientViewInfo info;
  info.viewportId = -1;
  info.viewportFlags = (sheet || !model->getFlagBit0()) ? 2 : 0;
  // Page set-up finds the DGN view (and through it the model) of a device
  // view by this id.
  info.viewportObjectId = reinterpret_cast<OdDbStub*>(viewId.stub());
  context->setView(viewId);
  context->prepareCurrentView();
  OdGsViewPtr view = device->createView(&info);
  if (view.isNull())
    throw OdError(eNullPtr);
  device->addView(view.get());

  OdGsDeviceForDgModelPtr helper = OdDgGsModelLayoutHelperImpl::create(device, modelId);
  // The graphics model comes from the helper and may be null when the context does not use one;
  // the view then gets the model without a cache.
  view->add(model.get(), helper->gsModel());
  view->setLineweightToDcScale(1.0);

  OdDgViewPtr dgView = OdDgView::cast(viewId.isNull() ? nullptr : viewId.openObject().get());
  if (dgView.isNull())
    throw OdError(eNotThatKindOfClass);
  applyDgView(*dgView, view.get());
  odDgPrepareViewDrawing(*dgView, view.get());
  view->setMode(odDgGsRenderMode(dgView->fields().getViewParameters().renderMode));

  context->setCommonLineStyleScale(odDgModelScaleFactor(modelId));
  context->attachLineStyleScaleReactors();
  odDgSetupViewDistantLight(dgView.get());
  if (auto* styled = dynamic_cast<OdGiContextForDgDatabaseToDisplayStyleSupport*>(context))
  {
    // Styled drawings work in 500 units per inch and weigh points, with
    // flat caps and round joins.
    styled->setScaleValue(500.0 / 25.4);
    styled->setLineWeightConfiguration(0, 1);
    styled->setLineWeightConfiguration(1, 0);
    styled->setLineWeightConfiguration(2, 3);
  }
  if (auto* exporting = dynamic_cast<OdGiContextForDgDatabaseToExport*>(context))
    exporting->setExportScale(500.0 / 25.4);
  // The context's display factor scales every weight drawn; at its default
  // the views draw weights as they always did.
  const double displayFactor = context->getLineWeightDisplayFactor() / kDefaultLineWeightDisplayFactor;
  if (dynamic_cast<OdGiContextForDgDatabaseToPlotStyleSupport*>(context))
  {
    // Plot styles give the weights.
    view->setLineweightEnum(0, nullptr);
    view->setLineweightToDcScale(displayFactor / 14.1);
  }
  else
  {
    // DGN weight n is drawn n pixels wide.
    OdUInt8 weights[32];
    for (int i = 0; i < 32; ++i)
      weights[i] = static_cast<OdUInt8>(i);
    view->setLineweightEnum(32, weights);
    view->setLineweightToDcScale(displayFactor);
  }
  context->setDrawReferences(drawReferences);
  // References of a sheet or a 2D model draw in views of their own, in the
  // reference order.
  // A section-clipped view cuts its references with the model: they stay
  // in its view.
  bool sectionClipped = false;
  // The flag is the same one that odDgComputeViewClipContours tests, so a clip that is switched
  // off does not hold the references in the model's view.
  if (!dgView->getViewFlagB(20))
  {
    const OdDgElementId clipId = dgView->getDependentElementAId();
    OdDgElementPtr clip = clipId.isNull() || clipId.isErased() ? OdDgElementPtr() : clipId.openObject();
    sectionClipped = clip.get() && OdDgSectionClip::cast(clip.get()).get();
  }
  // A host object that draws references takes them over: they get no
  // views of their own and the model draws them again.
  const bool hostDrawsReferences = context->getFirstModeSwitch() && !context->overridableObject().isNull();
  // Reference views need all four conditions. If a host object draws the references instead, the
  // layout set-up kept for the model is cleared; in the remaining cases nothing is touched.
  if (drawReferences && (sheet || !model->getFlagBit0()) && !sectionClipped && !hostDrawsReferences)
    odDgAddReferenceViews(*device, *model, *view, helper->gsModel(), info);
  else if (hostDrawsReferences)
    odDgClearReferenceLayoutSetup(*model);
  // This runs last because the reference views have joined the device by now. Each device view
  // gets its own reactor on the one DGN view, so an edit of that element reaches them all.
  for (int i = 0; i < device->numViews(); ++i)
    helper->addLinkReactor(dgView.get(), device->viewAt(i));
  return helper;
}
