// Display order of a shared cell definition's children: the listed
// children's priorities move by one common amount so that they end up
// beyond (or below) the children they are compared with.
#include "elements/DgElement.h"

#include <algorithm>
#include <limits>

#include "database/DgDatabase.h"
#include "models/DgDisplayOrder.h"
#include "cells/DgSharedCellElements.h"

namespace
{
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
  // What moves up is measured from its lowest shared cell element, what
  // it is compared with from the highest; the other way round going down.
  const bool up = mode == 3 || mode == 1;
  std::vector<OdDgDisplayArrayItem> items;
  OdDgPriorityRange movedRange;
  collectOrderItems(listed, items, movedRange, {}, levels, !up);
  if (!movedRange.any)
    return false;

  // What the listed children are compared with: the other children, or
  // the given one.
  const OdDgPriorityRange other = mode == 0 || mode == 3 ? getPriorityRange(children, items, levels, up)
                                                         : getIdsPriorityRange({child}, {}, levels, up);

  // One step past the others, so that equal priorities leave no tie for
  // the list order to decide.
  OdInt64 delta = 0;
  if (other.any)
  {
    if (up)
      delta = std::max<OdInt64>(0, static_cast<OdInt64>(other.high) + 1 - movedRange.low);
    else
      delta = std::min<OdInt64>(0, static_cast<OdInt64>(other.low) - 1 - movedRange.high);
  }
  if (delta != 0)
    shiftOrderItems(items, delta, levels);
  m_displayArrayStale = true;
  setRecordFlags(OdDgRecordFlags::kGraphicsChanged, true);
  setModified(true);
  return true;
}
