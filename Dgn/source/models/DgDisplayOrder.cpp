// Bringing elements to the front or sending them back: the ids move in the
// model's graphic list and the priorities of the moved elements shift by
// one amount, so that they end up beyond (or below) every element they are
// compared with. A cell moves as one id; its children's priorities shift.
#include <algorithm>
#include <limits>

#include "database/DgDatabase.h"
#include "models/DgDisplayArray.h"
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

struct Range
{
  OdInt32 low = 0;
  OdInt32 high = 0;
  bool any = false;
  void add(OdInt32 v)
  {
    if (!any)
    {
      low = high = v;
      any = true;
      return;
    }
    low = std::min(low, v);
    high = std::max(high, v);
  }
};

bool isExcluded(const OdDgElementId& id, const std::vector<OdDgDisplayArrayItem>& excluded)
{
  return displayArrayContains(excluded, id);
}

// Which end of a shared cell's priorities stands for the reference: the
// lowest when its elements move up, the highest when others are compared
// with them from above.
enum class SharedCellEnd
{
  kLowest,
  kHighest
};

void collectOrderItems(const std::vector<OdDgElementId>& ids, std::vector<OdDgDisplayArrayItem>& items, Range& range,
                       const std::vector<OdDgDisplayArrayItem>& excluded, const OdDgLevelPriorityMap& levels,
                       bool child, SharedCellEnd end, int depth = 0);

// The lowest or highest effective priority over the elements of the
// reference's definition; 0 when it has none or cannot be found.
OdInt32 getSharedCellPriority(const OdDgSharedCellReference& reference, const OdDgLevelPriorityMap& levels,
                              SharedCellEnd end, int depth)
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
  Range range;
  collectOrderItems(children, ignored, range, {}, levels, false, end, depth + 1);
  return !range.any ? 0 : end == SharedCellEnd::kHighest ? range.high : range.low;
}

// The id's item: its effective priority; 0 for what is not a graphic
// element (or does not open).
OdDgDisplayArrayItem makeOrderItem(const OdDgElementId& id, const OdDgLevelPriorityMap& levels, bool child,
                                   SharedCellEnd end, int depth)
{
  OdDgDisplayArrayItem item;
  item.elementId = id;
  item.displayFlag = child;
  item.displayValue = 0;
  OdDgElementPtr e = id.openObject();
  if (e.isNull())
    return item;
  OdDgReferenceFields fields;
  if (e->getElementType() == kTypeReferenceAttachment)
    item.displayValue = fields.read(*e) ? fields.displayPriority : 0;
  else if (const OdDgSharedCellReference* shared = dynamic_cast<const OdDgSharedCellReference*>(e.get()))
    item.displayValue = getSharedCellPriority(*shared, levels, end, depth);
  else if (e->isKindOf(OdDgGraphicsElement::desc()))
    item.displayValue = odDgEffectivePriority(*e, levels);
  return item;
}

// Items for the ids (a cell's children first, then the cell); the range
// over every item that is not a cell.
void collectOrderItems(const std::vector<OdDgElementId>& ids, std::vector<OdDgDisplayArrayItem>& items, Range& range,
                       const std::vector<OdDgDisplayArrayItem>& excluded, const OdDgLevelPriorityMap& levels,
                       bool child, SharedCellEnd end, int depth)
{
  for (const OdDgElementId& id : ids)
  {
    if (id.isNull() || isExcluded(id, excluded))
      continue;
    OdDgElementPtr e = id.openObject();
    const bool cell = !e.isNull() && e->getElementType() == kTypeCell;
    // Cells nest only as deep as real drawings do; a cycle ends here.
    if (cell && depth < 64)
    {
      std::vector<OdDgElementId> children;
      for (const OdDgElementId& c : e->childIds())
        if (!c.isErased())
          children.push_back(c);
      collectOrderItems(children, items, range, excluded, levels, true, end, depth + 1);
    }
    OdDgDisplayArrayItem item = makeOrderItem(id, levels, child, end, depth);
    if (!cell)
      range.add(item.displayValue);
    items.push_back(item);
  }
}

Range getPriorityRange(const std::vector<OdDgElementId>& ids, const std::vector<OdDgDisplayArrayItem>& excluded,
                       const OdDgLevelPriorityMap& levels, SharedCellEnd end)
{
  std::vector<OdDgDisplayArrayItem> ignored;
  Range range;
  std::vector<OdDgElementId> live;
  for (const OdDgElementId& id : ids)
    if (!id.isNull() && !id.isErased())
      live.push_back(id);
  collectOrderItems(live, ignored, range, excluded, levels, false, end);
  return range;
}

// Priorities order elements only on the design plane: a raster frame that
// takes part in an order change brings its attachment there.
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

// Frames of back-plane rasters come to the design plane beneath the range,
// frames of front-plane ones above it, unless told to stay.
void normalizeRasterFrames(const std::vector<OdDgElementId>& ids, const Range& range, bool keepBack, bool keepFront)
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

void prepareRasterFramesForOrder(const std::vector<OdDgElementId>& ids, const std::vector<OdDgElementId>& referenceIds,
                                 const std::vector<OdDgElementId>& list, const OdDgLevelPriorityMap& levels)
{
  if (!containsRasterFrame(ids) && !containsRasterFrame(referenceIds))
    return;
  const Range whole = getPriorityRange(list, {}, levels, SharedCellEnd::kHighest);
  normalizeRasterFrames(ids, whole, false, false);
  normalizeRasterFrames(referenceIds, whole, false, false);
}

// Keeps the ids that are in the list, once each, in list order.
void orderIdsByList(const std::vector<OdDgElementId>& list, std::vector<OdDgElementId>& ids)
{
  std::vector<OdDgElementId> ordered;
  for (const OdDgElementId& id : list)
    if (std::find(ids.begin(), ids.end(), id) != ids.end() &&
        std::find(ordered.begin(), ordered.end(), id) == ordered.end())
      ordered.push_back(id);
  ids.swap(ordered);
}

// Every item's element priority shifted by delta; cell headers keep theirs.
void shiftPriorities(const std::vector<OdDgDisplayArrayItem>& items, OdInt64 delta, const OdDgLevelPriorityMap& levels)
{
  for (const OdDgDisplayArrayItem& item : items)
  {
    OdDgElementPtr e = item.elementId.openObject();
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
    OdDgGraphicsElement::cast(e.get())->setDisplayHeaderValue(static_cast<OdInt32>(clamped));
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
  const bool up = kind == 3 || kind == 1;
  // What moves up is measured from its lowest shared cell element, what
  // it is compared with from the highest; the other way round going down.
  const SharedCellEnd movedEnd = up ? SharedCellEnd::kLowest : SharedCellEnd::kHighest;
  const SharedCellEnd otherEnd = up ? SharedCellEnd::kHighest : SharedCellEnd::kLowest;
  if (kind == 1 || kind == 2)
    prepareRasterFramesForOrder(ids, referenceIds, list, levels);
  std::vector<OdDgDisplayArrayItem> items;
  Range moved;
  collectOrderItems(ids, items, moved, {}, levels, false, movedEnd);
  const std::vector<OdDgElementId> movedList = movedIds(items);

  if (kind == 3 || kind == 0)
  {
    const Range other = getPriorityRange(list, items, levels, otherEnd);
    if (kind == 3)
    {
      for (const OdDgElementId& id : movedList)
      {
        removeFirst(list, id);
        list.push_back(id);
      }
      shiftPriorities(items, static_cast<OdInt64>(other.high) - moved.low, levels);
      normalizeRasterFrames(list, other, true, false);
    }
    else
    {
      for (auto it = movedList.rbegin(); it != movedList.rend(); ++it)
      {
        removeFirst(list, *it);
        list.insert(list.begin(), *it);
      }
      shiftPriorities(items, static_cast<OdInt64>(other.low) - moved.high, levels);
      normalizeRasterFrames(list, other, false, true);
    }
  }
  else
  {
    const Range reference = getPriorityRange(referenceIds, items, levels, otherEnd);
    std::size_t first = 0, last = 0;
    const bool found = findIdRange(list, referenceIds, first, last);
    // The rest of the list in order, the moved ids after the last (or
    // before the first) reference.
    const OdDgElementId anchor = found ? list[kind == 1 ? last : first] : OdDgElementId();
    std::vector<OdDgElementId> rebuilt;
    bool placed = false;
    for (const OdDgElementId& id : list)
    {
      if (std::find(movedList.begin(), movedList.end(), id) != movedList.end())
        continue;
      if (kind == 2 && id == anchor && !placed)
      {
        rebuilt.insert(rebuilt.end(), movedList.begin(), movedList.end());
        placed = true;
      }
      rebuilt.push_back(id);
      if (kind == 1 && id == anchor && !placed)
      {
        rebuilt.insert(rebuilt.end(), movedList.begin(), movedList.end());
        placed = true;
      }
    }
    if (!placed)
      rebuilt.insert(kind == 1 ? rebuilt.end() : rebuilt.begin(), movedList.begin(), movedList.end());
    list.swap(rebuilt);
    shiftPriorities(items,
                    kind == 1 ? static_cast<OdInt64>(reference.high) - moved.low
                              : static_cast<OdInt64>(reference.low) - moved.high,
                    levels);
  }
  model.setDisplayArrayDirty();
  return true;
}
} // namespace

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
