#include "models/DgDisplayArray.h"

#include <algorithm>
#include <limits>

#include "cells/DgCellHeaderNesting.h"
#include "database/DgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "elements/DgRecordFields.h"
#include "references/DgReferenceRecord.h"
#include "OdByteReader.h"
#include "elements/DgTextRecord.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "references/DgRasterComponentElements.h"

namespace
{
constexpr int kTypeReferenceOrder = 66;
constexpr OdUInt32 kReferenceOrderLevel = 33;

constexpr int kTypeCell = 2;
constexpr int kTypeTextNode = 7;
constexpr int kTypeText = 17;
constexpr int kTypeTag = 37;
constexpr OdUInt32 kDesignPlane = 2;
constexpr OdUInt32 kFrontPlane = 3;
constexpr int kTypeRasterFrame = 94;
constexpr int kTypeReferenceAttachment = 100;

bool isTextLike(int type) { return type == kTypeText || type == kTypeTextNode || type == kTypeTag; }

// The priority a plot orders the element by: its print style's override
// when the style has one switched on, else `own`.
OdInt32 plotStylePriority(const OdDgElement& element, OdInt32 own)
{
  const OdDgSymbologyCacheEntry* cached = element.getSymbologyCache();
  return cached && cached->plotStyle.hasPriorityOverride() ? cached->plotStyle.getPriority() : own;
}

void appendAll(OdDgDisplayArray& to, const OdDgDisplayArray& from)
{
  to.insert(to.end(), from.begin(), from.end());
}
} // namespace

// Nothing in a cell record says that its children may be drawn one by one,
// and drawn outside their cell they would escape what the cell decides for
// them as a whole (its level's display, its class, its view flags): a cell
// is one item, drawn whole with its own priority.
bool odDgCellOrdersChildren(const OdDgElement& cell)
{
  (void)cell;
  return false;
}

bool odDgReadReferenceOrder(const OdDgElement& e, std::vector<OdUInt64>& handles)
{
  if (e.getElementType() != kTypeReferenceOrder || e.header().levelOrSubtype != kReferenceOrderLevel)
    return false;
  const std::size_t end = OdDgRecordFields::fieldsEnd(e);
  if (end < OdDgRecord::kHeaderSize + 8)
    return false;
  OdByteReader r(e.recordBytes().data() + OdDgRecord::kHeaderSize, end - OdDgRecord::kHeaderSize);
  r.readU32();
  const OdUInt32 count = r.readU32();
  if (count > r.remaining() / 8)
    return false;
  std::vector<OdUInt64> out(count);
  for (OdUInt64& h : out)
    h = r.readU64();
  handles = std::move(out);
  return true;
}

OdDgLevelPriorityMap odDgLevelPriorities(OdDgDatabase* db)
{
  OdDgLevelPriorityMap levels;
  if (!db)
    return levels;
  OdDgElementPtr table = db->getLevelTableId().openObject();
  if (table.isNull())
    return levels;
  for (const OdDgElementId& id : table->childIds())
  {
    if (id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (e.isNull() || !e->isKindOf(OdDgLevelTableRecord::desc()))
      continue;
    const OdDgLevelTableRecord* level = static_cast<const OdDgLevelTableRecord*>(e.get());
    levels[level->getEntryId()] = level->getPriority();
  }
  return levels;
}

OdInt32 odDgEffectivePriority(const OdDgElement& element, const OdDgLevelPriorityMap& levels, bool plotStyle)
{
  OdInt32 priority = element.displayHeader().getPriority();
  if (priority < -10000000 || priority > 10000000)
    priority = 0;
  if (plotStyle)
    priority = plotStylePriority(element, priority);
  const auto it = levels.find(element.getLevelEntryId());
  const OdInt64 value = static_cast<OdInt64>(priority) + 1000 * static_cast<OdInt64>(it == levels.end() ? 0 : it->second);
  // A level's priority is its 32-bit field divided by 1000, so its part
  // alone nearly fills 32 bits: an extreme element priority on an extreme
  // level sorts at the end rather than wrapping to the other one.
  return static_cast<OdInt32>(std::clamp<OdInt64>(value, std::numeric_limits<OdInt32>::min(),
                                                  std::numeric_limits<OdInt32>::max()));
}

bool getTextOnTopFlag(const OdDgElement& element, bool flag)
{
  switch (element.getElementType())
  {
  case kTypeText:
    // The text record's byte flag would keep `flag`; no stored text sets it.
    return true;
  case kTypeTextNode:
    for (const OdDgElementId& id : element.childIds())
    {
      if (id.isErased())
        continue;
      OdDgElementPtr child = id.openObject();
      if (!child.isNull() && !getTextOnTopFlag(*child, false))
        return false;
    }
    return element.is3d() ? flag : true;
  case kTypeTag:
    return true;
  default:
    return flag;
  }
}

void OdDgDisplayArrayItem::expandCell(OdDgDisplayArray& items, std::vector<OdDgElementId>& unresolved,
                                      const OdDgLevelPriorityMap& levels, bool plotStyle) const
{
  const OdDgDisplayArrayItem& cellItem = *this;
  OdDgElementPtr cell = cellItem.elementId.openObject();
  if (cellItem.elementId.isNull() || cell.isNull() || !cell->isKindOf(OdDgGraphicsElement::desc()))
  {
    items.push_back(cellItem);
    return;
  }
  // A file whose cells hold each other would open them up without end:
  // past the nesting limit a cell stays one item.
  OdDgCellNesting nesting;
  if (!nesting.ok() || !odDgCellOrdersChildren(*cell))
  {
    OdDgDisplayArrayItem own = cellItem;
    OdInt32 priority = cell->displayHeader().getPriority();
    own.displayValue = priority < -10000000 || priority > 10000000 ? 0 : priority;
    items.push_back(own);
    return;
  }
  OdDgDisplayArray local;
  std::vector<OdDgElementId> localIds;
  for (const OdDgElementId& id : cell->childIds())
  {
    if (id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull() || !child->isKindOf(OdDgGraphicsElement::desc()))
    {
      localIds.push_back(id);
      continue;
    }
    OdDgDisplayArrayItem item = cellItem;
    item.elementId = id;
    item.displayValue = odDgEffectivePriority(*child, levels, plotStyle);
    if (child->getElementType() == kTypeCell)
    {
      item.expandCell(local, localIds, levels, false);
      continue;
    }
    if (isTextLike(child->getElementType()))
      item.displayFlag = getTextOnTopFlag(*child, cellItem.displayFlag);
    local.push_back(item);
  }
  appendAll(items, local);
  unresolved.insert(unresolved.end(), localIds.begin(), localIds.end());
}

void sortDisplayArray(OdDgDisplayArray& items, bool& inOrder)
{
  if (items.empty())
  {
    inOrder = true;
    return;
  }
  struct Group
  {
    OdInt32 value;
    OdDgDisplayArray items;
    std::size_t unmarked = 0;
    bool hasMarked = false;
  };
  std::vector<Group> groups;
  // The last group used: runs of equal values need no search.
  std::size_t last = 0;
  bool reorder = false;
  OdInt32 previous = std::numeric_limits<OdInt32>::min();
  for (const OdDgDisplayArrayItem& item : items)
  {
    if (item.displayValue < previous)
      reorder = true;
    previous = item.displayValue;
    std::size_t g = groups.size();
    if (last < groups.size() && groups[last].value == item.displayValue)
      g = last;
    else
      for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].value == item.displayValue)
        {
          g = i;
          break;
        }
    if (g == groups.size())
    {
      groups.push_back(Group{item.displayValue, {item}, item.displayFlag ? 0u : 1u, item.displayFlag});
      last = g;
      continue;
    }
    last = g;
    Group& group = groups[g];
    if (item.displayFlag)
    {
      group.items.push_back(item);
      if (group.unmarked > 0)
        reorder = true;
      group.hasMarked = true;
    }
    else
    {
      group.items.insert(group.items.begin() + static_cast<std::ptrdiff_t>(group.unmarked), item);
      ++group.unmarked;
      if (group.hasMarked)
        reorder = true;
    }
  }
  if (reorder)
  {
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.value < b.value; });
    items.clear();
    for (const Group& group : groups)
      appendAll(items, group.items);
  }
  inOrder = !reorder;
}

void buildDisplayArray(OdDgDatabase* db, OdDgElementIterator* graphic, OdDgElementIterator* control,
                       OdDgDisplayArray& items, std::vector<OdDgElementId>& unresolved, bool& dirty,
                       bool& inFileOrder, bool plotStyle)
{
  if (!dirty)
    return;
  const OdDgLevelPriorityMap levels = odDgLevelPriorities(db);
  items.clear();
  OdDgDisplayArray backRasters, designRasters, frontRasters, references;
  std::vector<OdUInt64> order;
  bool haveOrder = false;
  if (control)
    for (control->start(true, true); !control->done(); control->step(true, true))
    {
      const OdDgElementId id = control->item();
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        continue;
      // A reference sorts by the display priority of its record (0 when the
      // record cannot be read).
      OdDgDisplayArrayItem item;
      item.elementId = id;
      item.displayValue = 0;
      if (const OdDgRasterAttachmentHeader* raster = dynamic_cast<const OdDgRasterAttachmentHeader*>(e.get()))
      {
        item.displayValue = raster->getRasterPriority();
        const OdUInt32 plane = raster->getDisplayPlane();
        (plane == kFrontPlane ? frontRasters : plane == kDesignPlane ? designRasters : backRasters).push_back(item);
      }
      else if (e->getElementType() == kTypeReferenceAttachment)
      {
        // Shown in a view of its own by the layout set-up.
        if (odDgReferenceGetLayoutSetupFlag(*e))
          continue;
        OdDgReferenceFields fields;
        if (fields.read(*e))
          item.displayValue = fields.displayPriority;
        // No level part for an attachment, in a plot either.
        if (plotStyle)
          item.displayValue = plotStylePriority(*e, item.displayValue);
        references.push_back(item);
      }
      else if (odDgReadReferenceOrder(*e, order))
        haveOrder = true;
    }
  // The reference order element places the references it names first, in
  // its order; a null handle marks where the model's own elements come.
  std::size_t master = 0;
  if (haveOrder && order.size() >= references.size())
  {
    std::size_t placed = 0, unmatched = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
    {
      if (order[i] == 0)
      {
        master = i - unmatched;
        continue;
      }
      std::size_t at = 0;
      while (at < references.size() && references[at].elementId.getHandle() != order[i])
        ++at;
      if (at < references.size() && placed < references.size())
        std::swap(references[at], references[placed++]);
      else
        ++unmatched;
    }
  }
  if (graphic)
    for (graphic->start(true, true); !graphic->done(); graphic->step(true, true))
    {
      const OdDgElementId id = graphic->item();
      OdDgElementPtr e = id.openObject();
      if (e.isNull() || !e->isKindOf(OdDgGraphicsElement::desc()))
      {
        unresolved.push_back(id);
        continue;
      }
      OdDgDisplayArrayItem item;
      item.elementId = id;
      item.displayValue = odDgEffectivePriority(*e, levels, plotStyle);
      const int type = e->getElementType();
      if (type == kTypeCell && !plotStyle)
        item.expandCell(items, unresolved, levels, false);
      else if (type == kTypeRasterFrame)
      {
        // The frame of a back- or front-plane raster is drawn in its
        // attachment's place, with the attachment's priority.
        const OdDgRasterFrame* frame = dynamic_cast<const OdDgRasterFrame*>(e.get());
        const OdDgElementId attachment = frame ? frame->getRasterReferenceId() : OdDgElementId();
        const auto takes = [&](OdDgDisplayArray& rasters) {
          for (OdDgDisplayArrayItem& r : rasters)
            if (!attachment.isNull() && r.elementId == attachment)
            {
              r.elementId = id;
              return true;
            }
          return false;
        };
        if (!takes(backRasters) && !takes(frontRasters))
          items.push_back(item);
      }
      else
      {
        if (isTextLike(type))
          item.displayFlag = getTextOnTopFlag(*e, false);
        items.push_back(item);
      }
    }
  // References before the master position go below the model's elements,
  // the rest above them (all of them without a reference order).
  if (master != 0 && master <= references.size())
    items.insert(items.begin(), references.begin(), references.begin() + static_cast<std::ptrdiff_t>(master));
  else
    master = 0;
  items.insert(items.end(), references.begin() + static_cast<std::ptrdiff_t>(master), references.end());
  items.insert(items.begin(), designRasters.begin(), designRasters.end());
  bool ignored = true;
  sortDisplayArray(backRasters, ignored);
  sortDisplayArray(items, inFileOrder);
  sortDisplayArray(frontRasters, ignored);
  items.insert(items.begin(), backRasters.begin(), backRasters.end());
  appendAll(items, frontRasters);
  dirty = false;
}
