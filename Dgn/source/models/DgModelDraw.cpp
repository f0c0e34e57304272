// A model draws its elements in display order: from its display array when
// priorities reorder them (two-dimensional models), otherwise straight from
// its lists, rasters first, references after its own elements. One element
// that fails to draw is left out; the rest of the model is drawn.
#include <algorithm>
#include <mutex>

#include "DgDatabase.h"
#include "DgDisplayArray.h"
#include "DgDrawUtilities.h"
#include "DgModelRecord.h"
#include "DgModelSheet.h"
#include "DgModelCaches.h"
#include "DgReferenceRecord.h"
#include "DgGiContextForDgDatabase.h"
#include "OdError.h"

std::mutex g_odDgModelCacheMutex;

namespace
{
constexpr int kTypeRasterAttachment = 90;
constexpr int kTypeReferenceAttachment = 100;

std::uint64_t hashIds(const std::vector<OdDgElementId>& ids, std::uint64_t h)
{
  for (const OdDgElementId& id : ids)
  {
    h ^= reinterpret_cast<std::uintptr_t>(id.stub());
    h *= 1099511628211ull;
  }
  return h;
}


// Draws one element; an error drawing it leaves it out.
void drawOne(OdGiWorldDraw* wd, const OdDgElementId& id)
{
  try
  {
    OdDgElementPtr e = id.openObject();
    if (!e.isNull())
      wd->geometry().draw(e.get());
  }
  catch (const OdError&)
  {
  }
}

// Whether the model leaves an attachment that the layout set-up gave a view
// of its own to that view: while its exclusion switch is on (the drawing
// data's, else the model's own) and the drawing defers references, as a
// drawing without a DGN context always does.
bool leftToLayoutView(const OdDgElement& attachment, bool exclude, const OdGiContextForDgDatabase* dgn)
{
  return exclude && !attachment.recordBytes().empty() && (!dgn || dgn->isLayoutReferenceMode()) &&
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
  }
}

// A model's elements start from a line style scale of 1: each brings its
// own, and the model's scale reaches them through the drawing context.
OdUInt32 OdDgModel::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  const OdUInt32 flags = OdDgElement::subSetAttributes(traits);
  if (traits)
    traits->setLineTypeScale(1.0);
  return flags | 0x02;
}

bool OdDgModel::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  // A sheet model shows its paper first, beneath its elements, when a DGN
  // drawing shows it on screen; a plot has no paper outline, nor has a box
  // being measured. The paper is drawn by an element of its own, made once.
  if (getType() == 1 && wd->regenType() != kOdGiForExtents && database())
  {
    const OdGiContextForDgDatabase* dgn = OdGiContextForDgDatabase::fromContext(wd->context());
    if (dgn && !dgn->isPlotGeneration())
    {
      OdDgElementPtr sheet = sheetDrawElement().openObject();
      if (OdDgModelSheetDraw::cast(sheet.get()).isNull())
        throw OdError(eNotThatKindOfClass);
      wd->geometry().draw(sheet.get());
    }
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
      cache->dirty = true;
    if (cache->dirty)
    {
      OdDgElementIteratorPtr graphic = createGraphicElementsIterator(true, true);
      OdDgElementIteratorPtr control = createControlElementsIterator(true, true);
      std::vector<OdDgElementId> unresolved;
      buildDisplayArray(database(), graphic.get(), control.get(), cache->items, unresolved, cache->dirty,
                        cache->inFileOrder, false);
      cache->graphicSize = m_graphic.size();
      cache->controlSize = m_control.size();
      cache->hash = hash;
    }
    // Drawn from a copy: drawing an element may change the model.
    if (!cache->inFileOrder)
    {
      ordered = cache->items;
      useArray = true;
    }
  }
  if (useArray)
  {
    // The array holds no attachment that had a view of its own when it was
    // built; one that got its view since is left to it as well.
    for (const OdDgDisplayArrayItem& item : ordered)
    {
      if (item.elementId.isNull())
        continue;
      OdDgElementPtr e = item.elementId.openObject();
      if (!e.isNull() && !odDgReferenceGetLayoutSetupFlag(*e))
        drawOne(wd, item.elementId);
    }
    return true;
  }

  const OdGiContextForDgDatabase* dgn = OdGiContextForDgDatabase::fromContext(wd->context());
  OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&wd->subEntityTraits());
  if (aux.isNull())
    aux = OdGiAuxDataForDgDatabase::fromMasterDatabase(database());
  const bool exclude = aux.isNull() ? m_excludeLayoutReferences : aux->excludeLayoutReferences();

  // Straight from the lists: rasters (each on the back plane, until their
  // records tell their planes), the references the reference order puts
  // below, the model's elements, then the other references.
  std::vector<OdDgElementId> rasters, references;
  std::vector<OdUInt64> order;
  bool haveOrder = false;
  for (OdDgElementIteratorPtr it = createControlElementsIterator(true, true); !it->done(); it->step(true, true))
  {
    if (wd->regenAbort())
      break;
    try
    {
      OdDgElementPtr e = it->elementId().openObject();
      if (e.isNull())
        continue;
      if (e->getElementType() == kTypeRasterAttachment)
        rasters.push_back(it->elementId());
      else if (e->getElementType() == kTypeReferenceAttachment)
      {
        if (!leftToLayoutView(*e, exclude, dgn))
          references.push_back(it->elementId());
      }
      else if (odDgReadReferenceOrder(*e, order))
        haveOrder = true;
    }
    catch (const OdError&)
    {
    }
  }
  // The reference order: the references it names before its null handle
  // are drawn below the model's elements, the others above them in its
  // order, and the references it does not name last.
  std::vector<OdDgElementId> lower;
  if (haveOrder)
  {
    std::vector<OdDgElementId> upper;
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
      (below ? lower : upper).push_back(*at);
      references.erase(at);
    }
    upper.insert(upper.end(), references.begin(), references.end());
    references.swap(upper);
  }
  for (const OdDgElementId& id : rasters)
    drawOne(wd, id);
  for (const OdDgElementId& id : lower)
    drawOne(wd, id);
  for (OdDgElementIteratorPtr it = createGraphicElementsIterator(true, true); !it->done(); it->step(true, true))
  {
    if (wd->regenAbort())
      break;
    try
    {
      OdDgElementPtr e = it->elementId().openObject();
      if (e.isNull())
        continue;
      // A cell draws its children itself: no cell lets them be ordered
      // one by one among the model's elements.
      wd->geometry().draw(e.get());
    }
    catch (const OdError&)
    {
    }
  }
  for (const OdDgElementId& id : references)
    drawOne(wd, id);
  return true;
}
