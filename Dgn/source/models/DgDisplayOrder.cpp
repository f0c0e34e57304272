// Bringing elements to the front or sending them back: the ids move in the
// model's graphic list and the priorities of the moved elements shift by
// one amount, so that they end up beyond (or below) every element they are
// compared with. A cell moves as one id; its children's priorities shift.
#include <algorithm>
#include <limits>

#include "database/DgDatabase.h"
#include "models/DgDisplayOrder.h"
#include "references/DgReferenceRecord.h"
#include "cells/DgSharedCellElements.h"
#include "cells/DgSharedCellWalk.h"
#include "OdError.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "references/DgRasterComponentElements.h"

namespace
{
constexpr int kTypeCell = 2;
constexpr int kTypeReferenceAttachment = 100;
constexpr OdUInt32 kBackPlane = 1;
constexpr OdUInt32 kDesignPlane = 2;
constexpr OdUInt32 kFrontPlane = 3;

bool isExcluded(const OdDgElementId& id, const std::vector<OdDgDisplayArrayItem>& excluded)
{
  return displayArrayContains(excluded, id);
}

void collectListOrderItems(const std::vector<OdDgElementId>& ids, std::vector<OdDgDisplayArrayItem>& items,
                           OdDgPriorityRange& range, const std::vector<OdDgDisplayArrayItem>& excluded,
                           const OdDgLevelPriorityMap& levels, bool child, bool takeHighest, int depth);

// The lowest or highest effective priority over the elements of the
// reference's definition; 0 when it has none or cannot be found.
OdInt32 getSharedCellPriority(const OdDgSharedCellReference& reference, const OdDgLevelPriorityMap& levels,
                              bool takeHighest, int depth)
{
  OdDgSharedCellDefinitionPtr definition = reference.findDefinition();
  if (definition.isNull() || depth >= 64)
    return 0;
  // Definitions that name the next many times over would be walked once
  // per path: the walk's budget ends that.
  OdDgSharedCellWalk walk(definition.get());
  if (!walk.entered())
    return 0;
  std::vector<OdDgElementId> children;
  for (const OdDgElementId& c : definition->childIds())
    if (!c.isNull() && !c.isErased())
    {
      if (!walk.spend())
        break;
      children.push_back(c);
    }
  std::vector<OdDgDisplayArrayItem> ignored;
  OdDgPriorityRange range;
  collectListOrderItems(children, ignored, range, {}, levels, false, takeHighest, depth + 1);
  return !range.any ? 0 : takeHighest ? range.high : range.low;
}

// The id's item: its effective priority; 0 for what is not a graphic
// element (or does not open). An erased element given to move has its own
// priority too: the shift moves it on from there.
OdDgDisplayArrayItem makeOrderItem(const OdDgElementId& id, const OdDgLevelPriorityMap& levels, bool child,
                                   bool takeHighest, int depth)
{
  OdDgDisplayArrayItem item;
  item.elementId = id;
  item.displayFlag = child;
  item.displayValue = 0;
  OdDgElementPtr e = id.openObject(true);
  if (e.isNull())
    return item;
  OdDgReferenceFields fields;
  if (e->getElementType() == kTypeReferenceAttachment)
    item.displayValue = fields.read(*e) ? fields.displayPriority : 0;
  else if (const OdDgSharedCellReference* shared = dynamic_cast<const OdDgSharedCellReference*>(e.get()))
    item.displayValue = getSharedCellPriority(*shared, levels, takeHighest, depth);
  else if (e->isKindOf(OdDgGraphicsElement::desc()))
    item.displayValue = odDgEffectivePriority(*e, levels);
  return item;
}

// Items for the ids (a cell's children first, then the cell); the range
// over every item that is not a cell.
void collectListOrderItems(const std::vector<OdDgElementId>& ids, std::vector<OdDgDisplayArrayItem>& items,
                           OdDgPriorityRange& range, const std::vector<OdDgDisplayArrayItem>& excluded,
                           const OdDgLevelPriorityMap& levels, bool child, bool takeHighest, int depth)
{
  for (const OdDgElementId& id : ids)
  {
    if (id.isNull() || isExcluded(id, excluded))
      continue;
    OdDgElementPtr e = id.openObject(true);
    const bool cell = !e.isNull() && e->getElementType() == kTypeCell;
    // Cells nest only as deep as real drawings do; a cycle ends here.
    if (cell && depth < 64)
    {
      std::vector<OdDgElementId> children;
      for (const OdDgElementId& c : e->childIds())
        if (!c.isErased())
          children.push_back(c);
      collectListOrderItems(children, items, range, excluded, levels, true, takeHighest, depth + 1);
    }
    OdDgDisplayArrayItem item = makeOrderItem(id, levels, child, takeHighest, depth);
    if (!cell)
      range.add(item.displayValue);
    items.push_back(item);
  }
}

std::vector<OdDgElementId> movedIds(const std::vector<OdDgDisplayArrayItem>& items)
{
  std::vector<OdDgElementId> ids;
  for (const OdDgDisplayArrayItem& item : items)
    if (!item.displayFlag)
      ids.push_back(item.elementId);
  return ids;
}

void removeFirst(std::vector<OdDgElementId>& list, const OdDgElementId& id)
{
  const auto it = std::find(list.begin(), list.end(), id);
  if (it != list.end())
    list.erase(it);
}

// The rest of the list in order, the moved ids right after the last
// reference (`after`) or right before the first; at the end or the start
// when no reference is in the list.
void moveBesideReferences(std::vector<OdDgElementId>& list, const std::vector<OdDgDisplayArrayItem>& items,
                          const std::vector<OdDgElementId>& referenceIds, bool after)
{
  const std::vector<OdDgElementId> moved = movedIds(items);
  std::size_t first = 0, last = 0;
  const bool found = findIdRange(list, referenceIds, first, last);
  const OdDgElementId anchor = found ? list[after ? last : first] : OdDgElementId();
  std::vector<OdDgElementId> rebuilt;
  bool placed = false;
  for (const OdDgElementId& id : list)
  {
    if (std::find(moved.begin(), moved.end(), id) != moved.end())
      continue;
    if (!after && id == anchor && !placed)
    {
      rebuilt.insert(rebuilt.end(), moved.begin(), moved.end());
      placed = true;
    }
    rebuilt.push_back(id);
    if (after && id == anchor && !placed)
    {
      rebuilt.insert(rebuilt.end(), moved.begin(), moved.end());
      placed = true;
    }
  }
  if (!placed)
    rebuilt.insert(after ? rebuilt.end() : rebuilt.begin(), moved.begin(), moved.end());
  list.swap(rebuilt);
}

// The reordering of the kind (3 to the front, 0 to the back, 1 in front
// of the reference ids, 2 behind them) of the model's graphic list.
bool reorder(OdDgModel& model, const std::vector<OdDgElementId>& givenIds,
             const std::vector<OdDgElementId>& referenceIds, int kind)
{
  std::vector<OdDgElementId>& list = model.graphicElementIds();
  std::vector<OdDgElementId> ids = givenIds;
  orderIdsByList(list, ids);
  if (ids.empty() || ((kind == 1 || kind == 2) && referenceIds.empty()))
    return false;

  const OdDgLevelPriorityMap levels = odDgLevelPriorities(model.database());
  if (kind == 1 || kind == 2)
    prepareRasterFramesForOrder(ids, referenceIds, list, levels);
  // What moves up is measured from its lowest shared cell element, what
  // it is compared with from the highest; the other way round going down.
  const bool up = kind == 3 || kind == 1;
  std::vector<OdDgDisplayArrayItem> items;
  OdDgPriorityRange moved;
  collectOrderItems(ids, items, moved, {}, levels, !up);

  switch (kind)
  {
  case 3:
  {
    const OdDgPriorityRange other = getPriorityRange(list, items, levels, true);
    moveToEndAndShift(list, items, static_cast<OdInt64>(other.high) - moved.low, levels);
    normalizeListRasterFrames(list, other, true, false);
    break;
  }
  case 0:
  {
    const OdDgPriorityRange other = getPriorityRange(list, items, levels, false);
    moveToStartAndShift(list, items, static_cast<OdInt64>(other.low) - moved.high, levels);
    normalizeListRasterFrames(list, other, false, true);
    break;
  }
  case 1:
  {
    const OdDgPriorityRange reference = getIdsPriorityRange(referenceIds, items, levels, true);
    moveAfterAndShift(list, items, referenceIds, static_cast<OdInt64>(reference.high) - moved.low, levels);
    break;
  }
  default:
  {
    const OdDgPriorityRange reference = getIdsPriorityRange(referenceIds, items, levels, false);
    moveBeforeAndShift(list, items, referenceIds, static_cast<OdInt64>(reference.low) - moved.high, levels);
    break;
  }
  }
  model.setDisplayArrayDirty();
  return true;
}
} // namespace

void OdDgPriorityRange::add(OdInt32 value)
{
  if (!any)
  {
    low = high = value;
    any = true;
    return;
  }
  low = std::min(low, value);
  high = std::max(high, value);
}

void collectOrderItems(const std::vector<OdDgElementId>& ids, std::vector<OdDgDisplayArrayItem>& items,
                       OdDgPriorityRange& range, const std::vector<OdDgDisplayArrayItem>& excluded,
                       const OdDgLevelPriorityMap& levels, bool takeHighest)
{
  collectListOrderItems(ids, items, range, excluded, levels, false, takeHighest, 0);
}

OdDgPriorityRange getIdsPriorityRange(const std::vector<OdDgElementId>& ids,
                                      const std::vector<OdDgDisplayArrayItem>& excluded,
                                      const OdDgLevelPriorityMap& levels, bool takeHighest)
{
  std::vector<OdDgDisplayArrayItem> ignored;
  OdDgPriorityRange range;
  std::vector<OdDgElementId> live;
  for (const OdDgElementId& id : ids)
    if (!id.isNull() && !id.isErased())
      live.push_back(id);
  collectOrderItems(live, ignored, range, excluded, levels, takeHighest);
  return range;
}

OdDgPriorityRange getPriorityRange(const std::vector<OdDgElementId>& list,
                                   const std::vector<OdDgDisplayArrayItem>& excluded,
                                   const OdDgLevelPriorityMap& levels, bool takeHighest)
{
  return getIdsPriorityRange(list, excluded, levels, takeHighest);
}

void moveRasterToDesignPlane(const OdDgElement& element)
{
  const OdDgRasterFrame* frame = dynamic_cast<const OdDgRasterFrame*>(&element);
  if (!frame)
    return;
  const OdDgElementId attachmentId = frame->getRasterReferenceId();
  if (attachmentId.isNull() || attachmentId.isErased())
    return;
  OdDgElementPtr attachment = attachmentId.database()->openForWrite(attachmentId);
  if (OdDgRasterAttachmentHeader* raster = dynamic_cast<OdDgRasterAttachmentHeader*>(attachment.get()))
    raster->setDisplayPlane(kDesignPlane);
}

void normalizeRasterFrames(const std::vector<OdDgElementId>& ids, const OdDgPriorityRange& range, bool keepBack,
                           bool keepFront)
{
  for (const OdDgElementId& id : ids)
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    const OdDgRasterFrame* frame = dynamic_cast<const OdDgRasterFrame*>(e.get());
    if (!frame)
      continue;
    const OdUInt32 plane = frame->getDisplayPlane();
    const bool back = plane == kBackPlane && !keepBack;
    const bool front = plane == kFrontPlane && !keepFront;
    if (!back && !front)
      continue;
    moveRasterToDesignPlane(*frame);
    OdDgElementPtr writable = id.database()->openForWrite(id);
    OdDgGraphicsElement::cast(writable.get())->setDisplayHeaderValue(back ? range.low : range.high);
  }
}

void normalizeListRasterFrames(const std::vector<OdDgElementId>& list, const OdDgPriorityRange& range,
                               bool keepBack, bool keepFront)
{
  normalizeRasterFrames(list, range, keepBack, keepFront);
}

void prepareRasterFramesForOrder(const std::vector<OdDgElementId>& ids,
                                 const std::vector<OdDgElementId>& referenceIds,
                                 const std::vector<OdDgElementId>& list, const OdDgLevelPriorityMap& levels)
{
  if (!containsRasterFrame(ids) && !containsRasterFrame(referenceIds))
    return;
  const OdDgPriorityRange whole = getPriorityRange(list, {}, levels, true);
  normalizeRasterFrames(ids, whole, false, false);
  normalizeRasterFrames(referenceIds, whole, false, false);
}

void orderIdsByList(const std::vector<OdDgElementId>& list, std::vector<OdDgElementId>& ids)
{
  std::vector<OdDgElementId> ordered;
  for (const OdDgElementId& id : list)
    if (std::find(ids.begin(), ids.end(), id) != ids.end() &&
        std::find(ordered.begin(), ordered.end(), id) == ordered.end())
      ordered.push_back(id);
  ids.swap(ordered);
}

void shiftOrderItems(const std::vector<OdDgDisplayArrayItem>& items, OdInt64 delta,
                     const OdDgLevelPriorityMap& levels)
{
  for (const OdDgDisplayArrayItem& item : items)
  {
    // An erased item moves in the list as well: its priority follows, so
    // that it comes back where the list puts it.
    OdDgElementPtr e = item.elementId.openObject(true);
    if (e.isNull() || !e->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    moveRasterToDesignPlane(*e);
    if (e->getElementType() == kTypeCell)
      continue;
    const auto level = levels.find(e->getLevelEntryId());
    const OdInt64 value =
        static_cast<OdInt64>(item.displayValue) + delta - 1000 * static_cast<OdInt64>(level == levels.end() ? 0 : level->second);
    // Priorities beyond the stored range would read back as 0.
    const OdInt64 clamped = std::max<OdInt64>(-10000000, std::min<OdInt64>(10000000, value));
    // Recorded for undo, where the element is in a database.
    OdDgDatabase* db = e->database();
    OdDgElementPtr w = db ? db->openForWrite(item.elementId, true) : e;
    if (OdDgGraphicsElement* g = OdDgGraphicsElement::cast(w.get()).get())
      g->setDisplayHeaderValue(static_cast<OdInt32>(clamped));
  }
}

void moveToEndAndShift(std::vector<OdDgElementId>& list, const std::vector<OdDgDisplayArrayItem>& items,
                       OdInt64 delta, const OdDgLevelPriorityMap& levels)
{
  for (const OdDgElementId& id : movedIds(items))
  {
    removeFirst(list, id);
    list.push_back(id);
  }
  shiftOrderItems(items, delta, levels);
}

void moveToStartAndShift(std::vector<OdDgElementId>& list, const std::vector<OdDgDisplayArrayItem>& items,
                         OdInt64 delta, const OdDgLevelPriorityMap& levels)
{
  // Backwards, so that the moved ids keep their order at the start.
  const std::vector<OdDgElementId> moved = movedIds(items);
  for (auto it = moved.rbegin(); it != moved.rend(); ++it)
  {
    removeFirst(list, *it);
    list.insert(list.begin(), *it);
  }
  shiftOrderItems(items, delta, levels);
}

void moveAfterAndShift(std::vector<OdDgElementId>& list, const std::vector<OdDgDisplayArrayItem>& items,
                       const std::vector<OdDgElementId>& referenceIds, OdInt64 delta,
                       const OdDgLevelPriorityMap& levels)
{
  moveBesideReferences(list, items, referenceIds, true);
  shiftOrderItems(items, delta, levels);
}

void moveBeforeAndShift(std::vector<OdDgElementId>& list, const std::vector<OdDgDisplayArrayItem>& items,
                        const std::vector<OdDgElementId>& referenceIds, OdInt64 delta,
                        const OdDgLevelPriorityMap& levels)
{
  moveBesideReferences(list, items, referenceIds, false);
  shiftOrderItems(items, delta, levels);
}

bool OdDgModel::changeDisplayOrder(const std::vector<OdDgElementId>& ids,
                                   const std::vector<OdDgElementId>& referenceIds, int kind)
{
  if (ids.empty() || kind < 0 || kind > 3)
    return false;
  // The undo record of the change carries the element lists.
  assertWriteEnabled();
  switch (kind)
  {
  case 3: return bringToFront(ids);
  case 0: return sendToBack(ids);
  case 1: return bringInFrontOf(ids, referenceIds);
  default: return sendBehind(ids, referenceIds);
  }
}

bool OdDgModel::bringToFront(const std::vector<OdDgElementId>& ids) { return reorder(*this, ids, {}, 3); }

bool OdDgModel::sendToBack(const std::vector<OdDgElementId>& ids) { return reorder(*this, ids, {}, 0); }

bool OdDgModel::bringInFrontOf(const std::vector<OdDgElementId>& ids, const std::vector<OdDgElementId>& referenceIds)
{
  return reorder(*this, ids, referenceIds, 1);
}

bool OdDgModel::sendBehind(const std::vector<OdDgElementId>& ids, const std::vector<OdDgElementId>& referenceIds)
{
  return reorder(*this, ids, referenceIds, 2);
}
