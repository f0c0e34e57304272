/*
 * Works out once, when a mask is pushed, which levels it shows, so that later questions are plain
 * map lookups. The maps are stacked in the current import context and only the last one answers.
 * Without a context, pushing and popping do nothing and a level takes the caller's default.
 */
#include "levels/DgnLevelMasks.h"

#include "OdError.h"
#include "context/DgnImportContext.h"
#include "levels/DgLevelClasses.h"

namespace TD_DGN_IMPORT
{
void pushLevelMask(const OdDgLevelMask* mask, const OdDgLevelTable* table, bool showNewLevels)
{
  DgnImportContext* c = currentImportContext();
  if (!c)
    return;
  DgnLevelVisibilityMap visible;
  if (mask && table)
  {
    for (const OdDgElementId& id : table->childIds())
    {
      // An erased level gets no entry, so isLevelVisible gives the caller's default for it.
      if (id.isErased())
        continue;
      OdDgElementPtr record = id.openObject();
      const OdDgLevelTableRecord* level = dynamic_cast<const OdDgLevelTableRecord*>(record.get());
      if (!level)
        throw OdError(eNotThatKindOfClass);
      // The mask answers 1 for shown; with `!showNewLevels` it hides what
      // it does not cover.
      visible[level->getEntryId()] = mask->getLevelIsVisible(id, !showNewLevels) == 1;
    }
  }
  // Pushed even when empty, so that each push that returns can be matched by one pop.
  c->levelMasks.push_back(visible);
}

void popLevelMask()
{
  DgnImportContext* c = currentImportContext();
  if (c && !c->levelMasks.empty())
    c->levelMasks.removeLast();
}

bool hasLevelMask()
{
  const DgnImportContext* c = currentImportContext();
  return c && !c->levelMasks.empty();
}

bool isLevelVisible(OdUInt32 levelEntryId, bool byDefault)
{
  const DgnImportContext* c = currentImportContext();
  if (!c || c->levelMasks.empty())
    return byDefault;
  const DgnLevelVisibilityMap& top = c->levelMasks.last();
  auto it = top.find(levelEntryId);
  // Maps further down the stack are not consulted for a level missing here.
  return it == top.end() ? byDefault : it->second;
}

OdString getLevelMaskSignature()
{
  const DgnImportContext* c = currentImportContext();
  OdString signature;
  if (!c || c->levelMasks.empty())
    return signature;
  // Levels 1 shown, 2 hidden and 5 shown give "101": the ids themselves are not in the text.
  for (const auto& entry : c->levelMasks.last())
    signature += entry.second ? L'1' : L'0';
  return signature;
}
} // namespace TD_DGN_IMPORT
