// Display order of a shared cell definition's children: the listed
// children's priorities move by one common amount so that they end up
// beyond (or below) the children they are compared with.
#include "elements/DgElement.h"

#include <algorithm>
#include <limits>

#include "database/DgDatabase.h"
#include "models/DgDisplayArray.h"
#include "cells/DgSharedCellElements.h"

namespace
{
constexpr int kTypeCell = 2;
constexpr OdInt64 kLowest = -10000000;
constexpr OdInt64 kHighest = 10000000;

struct Range
{
  OdInt64 low = 0;
  OdInt64 high = 0;
  bool any = false;
  void add(OdInt64 v)
  {
    low = any ? std::min(low, v) : v;
    high = any ? std::max(high, v) : v;
    any = true;
  }
};

// The graphic elements whose priorities stand for `id`: the element
// itself, or for a cell the elements below it (cells nest only as deep as
// real drawings do; a cycle ends there).
void collectLeaves(const OdDgElementId& id, std::vector<OdDgElementPtr>& leaves, int depth)
{
  if (id.isNull() || id.isErased())
    return;
  OdDgElementPtr e = id.openObject();
  if (e.isNull() || !e->isKindOf(OdDgGraphicsElement::desc()))
    return;
  if (e->getElementType() == kTypeCell)
  {
    if (depth < 64)
      for (const OdDgElementId& c : e->childIds())
        collectLeaves(c, leaves, depth + 1);
    return;
  }
  leaves.push_back(e);
}

Range rangeOf(const std::vector<OdDgElementPtr>& leaves, const OdDgLevelPriorityMap& levels)
{
  Range r;
  for (const OdDgElementPtr& e : leaves)
    r.add(odDgEffectivePriority(*e, levels));
  return r;
}

void shift(const std::vector<OdDgElementPtr>& leaves, OdInt64 delta, const OdDgLevelPriorityMap& levels)
{
  for (const OdDgElementPtr& e : leaves)
  {
    const auto level = levels.find(e->getLevelEntryId());
    const OdInt64 levelPart = 1000 * static_cast<OdInt64>(level == levels.end() ? 0 : level->second);
    const OdInt64 value = static_cast<OdInt64>(odDgEffectivePriority(*e, levels)) + delta - levelPart;
    // Priorities beyond the stored range would read back as 0.
    const OdInt64 clamped = std::max(kLowest, std::min(kHighest, value));
    OdDgDatabase* db = e->database();
    OdDgElementPtr w = db ? db->openForWrite(e->elementId()) : e;
    if (OdDgGraphicsElement* g = OdDgGraphicsElement::cast(w.get()).get())
      g->setDisplayHeaderValue(static_cast<OdInt32>(clamped));
  }
}
// The child list as it stands, after the definition's own undo record, so
// that undoing the change of order finds every child the definition had.
void writeChildListUndo(const OdDgSharedCellDefinition& definition)
{
  OdDgDatabase* db = definition.elementId().database();
  if (!db || definition.elementId().isNull() || db->isUndoRecordingSuspended() ||
      definition.undoSuppressionCount() != 0)
    return;
  OdDgUndoFiler* undo = db->undoFiler(false);
  if (!undo || !undo->hasData())
    return;
  const std::vector<OdDgElementId>& list = definition.childIds();
  if (list.size() > static_cast<std::size_t>(std::numeric_limits<OdInt32>::max()))
    return;
  undo->writeObjectRecord(&definition, false);
  undo->writeClass(definition.isA());
  undo->writeInt16(OdDgSharedCellDefinition::kUndoChildList);
  undo->writeInt32(static_cast<OdInt32>(list.size()));
  for (const OdDgElementId& id : list)
    undo->writeId(id);
}
} // namespace

OdResult OdDgSharedCellDefinition::applyPartialUndo(OdDgFiler* filer, OdInt16 opcode)
{
  if (!filer || opcode != kUndoChildList)
    return OdDgGraphicsElement::applyPartialUndo(filer, opcode);
  const OdInt32 count = filer->readInt32();
  // Every id takes eight bytes: a count the rest of the record cannot hold
  // is damage, and nothing changes.
  const OdUInt64 left = filer->length() - filer->tell();
  if (count < 0 || static_cast<OdUInt64>(count) * 8u > left)
    return eInvalidInput;
  std::vector<OdDgElementId> list;
  list.reserve(static_cast<std::size_t>(count));
  for (OdInt32 i = 0; i < count; ++i)
  {
    // Handles that name no element any more are passed over.
    const OdDgElementId id = filer->readId();
    if (!id.isNull())
      list.push_back(id);
  }
  for (const OdDgElementId& c : std::vector<OdDgElementId>(childIds()))
    removeChildId(c);
  for (const OdDgElementId& c : list)
    appendChildId(c);
  m_displayArrayStale = true;
  setModified(true);
  return eOk;
}

bool OdDgSharedCellDefinition::changeDisplayOrder(const std::vector<OdDgElementId>& ids, const OdDgElementId& child,
                                                  OdUInt32 mode)
{
  if (ids.empty())
    return false;
  assertWriteEnabled();
  writeChildListUndo(*this);
  if (mode > 3)
    return false;
  const std::vector<OdDgElementId> children = childIds();
  auto isLiveChild = [&children](const OdDgElementId& id) {
    return !id.isNull() && !id.isErased() && std::find(children.begin(), children.end(), id) != children.end();
  };
  // The listed children once each, in child order.
  std::vector<OdDgElementId> listed;
  for (const OdDgElementId& id : children)
    if (isLiveChild(id) && std::find(ids.begin(), ids.end(), id) != ids.end() &&
        std::find(listed.begin(), listed.end(), id) == listed.end())
      listed.push_back(id);
  if (listed.empty())
    return false;
  if ((mode == 1 || mode == 2) && !isLiveChild(child))
    return false;

  const OdDgLevelPriorityMap levels = odDgLevelPriorities(database());
  std::vector<OdDgElementPtr> moved;
  for (const OdDgElementId& id : listed)
    collectLeaves(id, moved, 0);
  const Range movedRange = rangeOf(moved, levels);
  if (!movedRange.any)
    return false;

  // What the listed children are compared with: the other children, or
  // the given one.
  std::vector<OdDgElementPtr> compared;
  if (mode == 0 || mode == 3)
  {
    for (const OdDgElementId& id : children)
      if (isLiveChild(id) && std::find(listed.begin(), listed.end(), id) == listed.end())
        collectLeaves(id, compared, 0);
  }
  else
    collectLeaves(child, compared, 0);
  const Range other = rangeOf(compared, levels);

  // One step past the others, so that equal priorities leave no tie for
  // the list order to decide.
  OdInt64 delta = 0;
  if (other.any)
  {
    if (mode == 3 || mode == 1)
      delta = std::max<OdInt64>(0, other.high + 1 - movedRange.low);
    else
      delta = std::min<OdInt64>(0, other.low - 1 - movedRange.high);
  }
  if (delta != 0)
    shift(moved, delta, levels);
  m_displayArrayStale = true;
  setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  setModified(true);
  return true;
}
