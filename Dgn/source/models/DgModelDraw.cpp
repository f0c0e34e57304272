// A model draws its elements in display order: from its display array when
// priorities reorder them (two-dimensional models), otherwise straight from
// its lists: back-plane rasters, the references its reference order puts
// below, its own elements, the other references, front-plane rasters.
// One element that fails to draw is left out; the rest of the model is
// drawn. A cancel from the user ends the drawing at once.
#include <algorithm>
#include <mutex>

#include "cells/DgCellHeaderNesting.h"
#include "database/DgDatabase.h"
#include "models/DgDisplayArray.h"
#include "symbology/DgDrawUtilities.h"
#include "record/DgElementRecord.h"
#include "models/DgModelCaches.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "models/DgModelSheet.h"
#include "models/DgPenTable.h"
#include "references/DgReferenceRecord.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "registry/DgRegistryClasses.h"
#include "database/DgSunLight.h"
#include "storage/Dgn8FileController.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "lights/DgLightElements.h"
#include "models/DgModelSheetDrawElement.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "references/DgRasterComponentElements.h"

std::mutex g_odDgModelCacheMutex;

namespace
{
constexpr int kTypeCell = 2;
constexpr int kTypeRasterFrame = 94;
constexpr int kTypeReferenceAttachment = 100;
constexpr int kTypeReferenceOrder = 66;
constexpr int kTypeRasterAttachment = 90;
constexpr OdUInt32 kDesignPlane = 2;
constexpr OdUInt32 kFrontPlane = 3;
// A sun below the horizon casts no light; the tolerance lets a sun lying
// on it through.
constexpr double kSunBelowHorizon = -1e-10;

std::uint64_t hashIds(const std::vector<OdDgElementId>& ids, std::uint64_t h)
{
  for (const OdDgElementId& id : ids)
  {
    h ^= reinterpret_cast<std::uintptr_t>(id.stub());
    h *= 1099511628211ull;
  }
  return h;
}

// Runs one step of the drawing. False when the user cancelled: the model's
// drawing ends there. Any other failure leaves the one item out.
template <class F> bool guarded(F&& step)
{
  try
  {
    step();
  }
  catch (const OdEdCancel&)
  {
    return false;
  }
  catch (const OdError&)
  {
  }
  return true;
}

OdDgDisplayArrayItem itemOf(const OdDgElementId& id, OdInt32 value)
{
  OdDgDisplayArrayItem item;
  item.elementId = id;
  item.displayValue = value;
  return item;
}

const OdDgRasterAttachmentHeader* asRaster(const OdDgElementPtr& e)
{
  return dynamic_cast<const OdDgRasterAttachmentHeader*>(e.get());
}

void drawElement(OdGiWorldDraw* wd, const OdDgElementId& id)
{
  OdDgElementPtr e = id.openObject();
  if (e.isNull())
    throw OdError(eNotThatKindOfClass);
  wd->geometry().draw(e.get());
}

// A raster with a frame shows through its frame.
void drawRaster(OdGiWorldDraw* wd, const OdDgElementId& id)
{
  OdDgElementPtr e = id.openObject();
  const OdDgRasterAttachmentHeader* raster = asRaster(e);
  if (!raster)
    throw OdError(eNotThatKindOfClass);
  const OdDgElementId frameId = raster->getRasterFrameId();
  if (frameId.isNull())
  {
    wd->geometry().draw(e.get());
    return;
  }
  OdDgElementPtr frame = frameId.openObject();
  if (!frame.isNull())
    wd->geometry().draw(frame.get());
}

void drawReference(OdGiWorldDraw* wd, const OdDgElementId& id)
{
  OdDgElementPtr e = id.openObject();
  if (e.isNull() || e->getElementType() != kTypeReferenceAttachment)
    throw OdError(eNotThatKindOfClass);
  wd->geometry().draw(e.get());
}

// A frame is drawn among the model's elements only for a design-plane
// raster; the other planes draw theirs with the attachment.
bool isDesignPlaneFrame(const OdDgElement& frame)
{
  const OdDgRasterFrame* f = dynamic_cast<const OdDgRasterFrame*>(&frame);
  if (!f)
    return false;
  const OdDgElementId attachmentId = f->getRasterReferenceId();
  if (attachmentId.isNull() || attachmentId.isErased())
    return false;
  const OdDgRasterAttachmentHeader* raster = asRaster(attachmentId.openObject());
  return raster && raster->getDisplayPlane() == kDesignPlane;
}

// A cell whose children are ordered one by one draws each child the same
// way; anything else draws itself.
void drawInDisplayOrder(const OdDgElement& element, OdGiWorldDraw* wd)
{
  // Cells holding each other end as whole cells, which stop on their own.
  OdDgCellNesting nesting;
  if (element.getElementType() != kTypeCell || !nesting.ok() || !odDgCellOrdersChildren(element))
  {
    wd->geometry().draw(&element);
    return;
  }
  for (const OdDgElementId& id : element.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (!child.isNull())
      drawInDisplayOrder(*child, wd);
  }
}

// Each element gets one entry per pass, which the end of the plot takes
// off again.
void evaluatePenTable(const OdDgPsPlotStyle& table, const OdDgElement& element, const OdGiContextForDgDatabase* dgn,
                      const OdGiAuxDataForDgDatabase* auxData, bool& applied)
{
  applyPenTable(table, element, element.database(), dgn, auxData, applied);
}

void evaluateTree(const OdDgPsPlotStyle& table, const OdDgElement& element, const OdGiContextForDgDatabase* dgn,
                  const OdGiAuxDataForDgDatabase* auxData, bool& applied, int depth)
{
  evaluatePenTable(table, element, dgn, auxData, applied);
  if (depth > 64 || !element.isKindOf(OdDgGraphicsElement::desc()))
    return;
  for (const OdDgElementId& id : element.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull())
      continue;
    // The children's answers do not reach the caller.
    bool own = false;
    evaluateTree(table, *child, dgn, auxData, own, depth + 1);
  }
}

// Whether a control entry not loaded yet may stay so: only reference
// order elements, raster attachments and reference attachments take part
// in drawing from the lists, and the loader's record says which one an
// unloaded entry is. An entry whose record says nothing is loaded.
bool skipUnloaded(const OdDgElementId& id)
{
  const OdDgElementMTResolverPtr resolver = odDgWaitingResolver(id.stub());
  if (resolver.isNull())
    return false;
  OdInt32 type = 0;
  if (const OdDgElementResolver* waiting = dynamic_cast<const OdDgElementResolver*>(resolver.get()))
    type = waiting->elementType;
  else
  {
    const OdDgElementChunk* chunk = odDgResolverChunk(*resolver, id.stub()->database);
    if (!chunk || resolver->recordOffset() > chunk->getDataSize() ||
        chunk->getDataSize() - resolver->recordOffset() < OdDgRecord::kHeaderSize)
      return false;
    OdByteReader reader(chunk->data() + resolver->recordOffset(), OdDgRecord::kHeaderSize);
    OdDgElementHeader header;
    header.read(reader);
    type = header.type;
  }
  return type != kTypeReferenceOrder && type != kTypeRasterAttachment && type != kTypeReferenceAttachment;
}

// Whether the model leaves an attachment that the layout set-up gave a view
// of its own to that view: while its exclusion switch is on (the drawing
// data's, else the model's own) and the drawing is in layout reference
// mode, as a drawing without a DGN context always is.
bool leftToLayoutView(const OdDgElement& attachment, bool exclude, const OdGiContextForDgDatabase* dgn)
{
  return exclude && !attachment.recordBytes().empty() && (!dgn || dgn->getDeferReferences()) &&
         odDgReferenceGetLayoutSetupFlag(attachment);
}
} // namespace

OdDgElementId OdDgModel::sheetDrawElement() const
{
  std::lock_guard<std::mutex> lock(g_odDgModelCacheMutex);
  // A copy of a model may carry the id of its source's drawable, and a
  // database that dropped its contents has let the drawable go.
  if (!m_sheetDrawId.isNull() && !m_sheetDrawId.isErased())
  {
    OdSmartPtr<OdDgModelSheetDraw> kept = OdDgModelSheetDraw::cast(m_sheetDrawId.openObject().get());
    if (!kept.isNull() && kept->getSheetModelId() == elementId())
      return m_sheetDrawId;
  }
  OdRxClass* cls = OdDgModelSheetDraw::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgModelSheetDraw> sheet = OdDgModelSheetDraw::cast(cls->create().get());
  if (sheet.isNull())
    throw OdError(eNotThatKindOfClass);
  sheet->setSheetModelId(elementId());
  // Outside the handle tree: a drawing that is saved afterwards saves the
  // records it read, and nothing more.
  m_sheetDrawId = database()->addDetachedElement(sheet.get(), elementId());
  return m_sheetDrawId;
}

void OdDgModel::setDisplayArrayDirty()
{
  std::lock_guard<std::mutex> lock(g_odDgModelCacheMutex);
  if (m_display)
  {
    std::lock_guard<std::mutex> inner(m_display->mutex);
    m_display->dirty = true;
    m_display->plotStyleDirty = true;
  }
}

// A model's elements start from a line style scale of 1: each brings its
// own, and the model's scale reaches them through the drawing context.
OdUInt32 OdDgModel::kindSetAttributes(OdGiSubEntityTraits* traits) const
{
  const OdUInt32 flags = OdDgElement::subSetAttributes(traits);
  if (traits)
    traits->setLineTypeScale(1.0);
  return flags | 0x02;
}

void OdDgModel::applyPlotStyle(const OdGiCommonDraw* draw, const OdGiAuxDataForDgDatabase* auxData, bool& applied) const
{
  const OdGiContextForDgDatabase* dgn = draw ? OdGiContextForDgDatabase::fromContext(draw->context()) : nullptr;
  if (!dgn)
    return;
  OdRxObjectPtr table = dgn->getPenTable();
  if (table.isNull())
    return;
  const OdDgPsPlotStyle* penTable = dynamic_cast<const OdDgPsPlotStyle*>(table.get());
  if (!penTable)
    throw OdError(eNotThatKindOfClass);
  for (OdDgElementIteratorPtr it = createGraphicElementsIterator(true, true); !it->done(); it->step(true, true))
  {
    OdDgElementPtr e = it->item().openObject();
    if (!e.isNull())
      evaluateTree(*penTable, *e, dgn, auxData, applied, 0);
  }
  for (OdDgElementIteratorPtr it = createControlElementsIterator(true, true); !it->done(); it->step(true, true))
  {
    OdDgElementPtr e = it->item().openObject();
    if (!e.isNull())
      evaluatePenTable(*penTable, *e, dgn, auxData, applied);
  }
}

bool OdDgModel::kindWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  OdDgDatabase* db = database();
  const OdGiContextForDgDatabase* dgn = OdGiContextForDgDatabase::fromContext(wd->context());
  const OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&wd->subEntityTraits());
  // Drawn as part of another element (through a reference, say), the model
  // is no page of its own: no sun, no sheet.
  const bool topLevel = aux.isNull() || aux->isElementStackEmpty();
  const bool excludeLayout = aux.isNull() ? m_excludeLayoutReferences : aux->excludeLayoutReferences();
  const OdGiRegenType regen = wd->regenType();

  bool plotStyle = false;
  if (dgn && dgn->isPlotGeneration() && (regen == kOdGiStandardDisplay || regen == kOdGiHideOrShadeCommand))
  {
    odDgModelInvalidateSymbologyCaches(*this);
    applyPlotStyle(wd, aux.get(), plotStyle);
  }

  if (topLevel && db)
  {
    const OdDgHeaderSettings header = odDgLoadedHeaderSettings(db);
    if (header.getSolarLightOn() && header.getSolarDirection().z >= kSunBelowHorizon && regen != kOdGiForExtents)
    {
      const OdDgElementId sunId = db->getDefaultLightId();
      const bool drawn = guarded([&] {
        OdDgElementPtr sun = sunId.openObject();
        const OdDgLightDistant* light = dynamic_cast<const OdDgLightDistant*>(sun.get());
        if (light && light->getSunFlag())
          wd->geometry().draw(light);
      });
      if (!drawn)
        return true;
    }
  }

  // A sheet model shows its paper first, beneath its elements, when a DGN
  // drawing shows it on screen; a plot has no paper outline, nor has a box
  // being measured. The paper is drawn by an element of its own, made once.
  if (getType() == 1 && topLevel && regen != kOdGiForExtents && db && dgn && !dgn->isPlotGeneration())
  {
    OdDgElementPtr sheet = sheetDrawElement().openObject();
    if (OdDgModelSheetDraw::cast(sheet.get()).isNull())
      throw OdError(eNotThatKindOfClass);
    wd->geometry().draw(sheet.get());
  }

  std::shared_ptr<DisplayCache> cache;
  {
    std::lock_guard<std::mutex> lock(g_odDgModelCacheMutex);
    if (!m_display)
      m_display = std::make_shared<DisplayCache>();
    cache = m_display;
  }

  // Three-dimensional models are drawn in list order, whatever the
  // priorities.
  OdDgDisplayArray ordered;
  bool useArray = false;
  if (!getFlagBit0())
  {
    std::lock_guard<std::mutex> lock(cache->mutex);
    const std::uint64_t hash = hashIds(m_control, hashIds(m_graphic, 1469598103934665603ull));
    if (cache->graphicSize != m_graphic.size() || cache->controlSize != m_control.size() || cache->hash != hash)
    {
      cache->dirty = true;
      cache->plotStyleDirty = true;
      cache->graphicSize = m_graphic.size();
      cache->controlSize = m_control.size();
      cache->hash = hash;
    }
    OdDgDisplayArray& items = plotStyle ? cache->plotStyleItems : cache->items;
    bool& dirty = plotStyle ? cache->plotStyleDirty : cache->dirty;
    bool& inFileOrder = plotStyle ? cache->plotStyleInFileOrder : cache->inFileOrder;
    if (dirty)
    {
      OdDgElementIteratorPtr graphic = createGraphicElementsIterator(true, true);
      OdDgElementIteratorPtr control = createControlElementsIterator(true, true);
      std::vector<OdDgElementId> unresolved;
      buildDisplayArray(db, graphic.get(), control.get(), items, unresolved, dirty, inFileOrder, plotStyle);
    }
    // Drawn from a copy: drawing an element may change the model.
    if (!inFileOrder)
    {
      ordered = items;
      useArray = true;
    }
  }
  if (useArray)
  {
    // The array holds no attachment that had a view of its own when it was
    // built; one that got its view since is left to it as well.
    for (const OdDgDisplayArrayItem& item : ordered)
      if (!item.elementId.isNull() && !guarded([&] { drawElement(wd, item.elementId); }))
        return true;
    return true;
  }

  // Straight from the lists.
  OdDgDisplayArray backRasters, frontRasters, lower, upper;
  std::vector<OdDgElementId> references;
  std::vector<OdUInt64> order;
  bool haveOrder = false;
  for (OdDgElementIteratorPtr it = createControlElementsIterator(true, true); !it->done(); it->step(true, true))
  {
    if (wd->regenAbort())
      break;
    const OdDgElementId id = it->item();
    try
    {
      if (skipUnloaded(id))
        continue;
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        continue;
      if (const OdDgRasterAttachmentHeader* raster = asRaster(e))
      {
        const OdUInt32 plane = raster->getDisplayPlane();
        if (plane == kFrontPlane)
          frontRasters.push_back(itemOf(id, raster->getRasterPriority()));
        else if (plane != kDesignPlane || raster->getRasterFrameId().isNull())
          backRasters.push_back(itemOf(id, raster->getRasterPriority()));
        // A design-plane raster with a frame is drawn as its frame, among
        // the elements.
      }
      else if (e->getElementType() == kTypeReferenceAttachment)
      {
        // An attachment that the layout set-up shows in a view of its own
        // is drawn there only.
        if (!leftToLayoutView(*e, excludeLayout, dgn))
          references.push_back(id);
      }
      else
      {
        std::vector<OdUInt64> handles;
        if (odDgReadReferenceOrder(*e, handles))
        {
          order.swap(handles);
          haveOrder = true;
        }
      }
    }
    catch (const OdError&)
    {
    }
  }
  // The reference order: the references it names before its null handle
  // go below the model's elements, the others above them in its order, and
  // the references it does not name last.
  OdInt32 index = 0;
  if (haveOrder)
  {
    bool below = true;
    for (OdUInt64 h : order)
    {
      if (h == 0)
      {
        below = false;
        continue;
      }
      const auto at = std::find_if(references.begin(), references.end(),
                                   [h](const OdDgElementId& id) { return id.getHandle() == h; });
      if (at == references.end())
        continue;
      (below ? lower : upper).push_back(itemOf(*at, index++));
      references.erase(at);
    }
  }
  for (const OdDgElementId& id : references)
    upper.push_back(itemOf(id, index++));
  bool ignored = true;
  sortDisplayArray(lower, ignored);
  sortDisplayArray(upper, ignored);
  sortDisplayArray(backRasters, ignored);
  sortDisplayArray(frontRasters, ignored);

  for (const OdDgDisplayArrayItem& item : backRasters)
    if (!guarded([&] { drawRaster(wd, item.elementId); }))
      return true;
  for (const OdDgDisplayArrayItem& item : lower)
    if (!guarded([&] { drawReference(wd, item.elementId); }))
      return true;
  for (OdDgElementIteratorPtr it = createGraphicElementsIterator(true, true); !it->done(); it->step(true, true))
  {
    if (wd->regenAbort())
      break;
    const OdDgElementId id = it->item();
    // A cell that fails to draw is left out like any other element.
    const bool go = guarded([&] {
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        return;
      if (e->getElementType() == kTypeRasterFrame)
      {
        if (isDesignPlaneFrame(*e))
          wd->geometry().draw(e.get());
      }
      else
        drawInDisplayOrder(*e, wd);
    });
    if (!go)
      return true;
  }
  for (const OdDgDisplayArrayItem& item : upper)
    if (!guarded([&] { drawReference(wd, item.elementId); }))
      return true;
  for (const OdDgDisplayArrayItem& item : frontRasters)
    if (!guarded([&] { drawRaster(wd, item.elementId); }))
      return true;
  return true;
}
