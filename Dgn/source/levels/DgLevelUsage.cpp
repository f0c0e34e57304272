#include "levels/DgLevelUsage.h"

#include "database/DgDatabase.h"
#include "OdError.h"

namespace
{
constexpr OdUInt32 kNoLevelEntry = 0xFFFFFFFFu;

OdDgLevelTableRecordPtr openLevel(const OdDgElementId& id)
{
  OdDgElementPtr e = id.openObject();
  if (e.isNull())
    throw OdError(eWasErased);
  OdDgLevelTableRecord* level = dynamic_cast<OdDgLevelTableRecord*>(e.get());
  if (!level)
    throw OdError(eNotThatKindOfClass);
  return OdDgLevelTableRecordPtr(level);
}

// Types whose header field holds something other than a level: colour
// tables, table records, tables and view groups.
} // namespace

OdUInt32 OdDgLevelTableRecord::incrementElementUsage() const
{
  return m_usage.fetch_add(1) + 1;
}

OdUInt32 OdDgLevelTableRecord::decrementElementUsage() const
{
  // Compare-and-swap so that two elements leaving at once never wrap the
  // count below zero.
  OdUInt32 count = m_usage.load();
  while (count != 0 && !m_usage.compare_exchange_weak(count, count - 1))
  {
  }
  return count == 0 ? 0 : count - 1;
}

bool odDgTransferLevelUsage(const OdDgElementId& oldLevel, const OdDgElementId& newLevel,
                            OdDgLevelTableRecordPtr& newRecord)
{
  newRecord = OdDgLevelTableRecordPtr();
  if (oldLevel == newLevel)
    return false;
  // Both ends are opened before either count moves: a bad id leaves both
  // levels as they were.
  OdDgLevelTableRecordPtr from = oldLevel.isNull() ? OdDgLevelTableRecordPtr() : openLevel(oldLevel);
  OdDgLevelTableRecordPtr to = newLevel.isNull() ? OdDgLevelTableRecordPtr() : openLevel(newLevel);
  if (from.get() && from->getElementUsageCount() != 0 && from->decrementElementUsage() == 0)
    from->setFlagBit9(false);
  if (to.get())
  {
    to->incrementElementUsage();
    if (!to->getFlagBit9())
      to->setFlagBit9(true);
    newRecord = to;
  }
  return true;
}

void OdDgGraphicsElement::setLevelByName(const OdString& name, bool notify)
{
  OdDgDatabase* db = database();
  if (!db)
    throw OdError(eNoDatabase);
  OdSmartPtr<OdDgLevelTable> table = OdDgLevelTable::cast(db->getLevelTableId().openObject().get());
  const OdDgElementId id = table.get() ? table->getAt(name, false) : OdDgElementId();
  if (id.isNull())
    throw OdError(eKeyNotFound);
  setLevelId(id, notify);
}

// Beside the level setter it uses: the level usage counts live on this floor.
void OdDgGraphicsElement::setPropertiesFrom(const OdDgGraphicsElement& other, bool copyFlag)
{
  assertWriteEnabled();
  OdDgDatabase* source = other.database();
  if (source && database() != source)
    setDatabaseFrom(other, false);
  if (!getDisplayHeaderIfBlock() || !other.getDisplayHeaderIfBlock())
    return;
  setColorIndex(other.getColorIndex(), false);
  setLevelEntryId(other.getLevelEntryId(), true);
  setLineStyleEntryId(other.getLineStyleEntryId(), false);
  setLineWeight(other.getLineWeight(), false);
  // A complex element's children take theirs from the other's children,
  // pair by pair, as far as the other has children; those beyond keep
  // their own.
  const std::vector<OdDgElementId> mine = childIds(), theirs = other.childIds();
  for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i)
  {
    OdDgElementPtr child = mine[i].openObject(kDgForWrite);
    OdDgElementPtr pattern = theirs[i].openObject(kDgForRead);
    auto* c = dynamic_cast<OdDgGraphicsElement*>(child.get());
    const auto* p = dynamic_cast<const OdDgGraphicsElement*>(pattern.get());
    if (c && p && c != this && p != &other)
      c->setPropertiesFrom(*p, copyFlag);
  }
}

bool odDgMoveLevelUsage(const OdDgElement& element, const OdDgElementId& newLevel, OdUInt32& newEntryId)
{
  OdDgLevelTableRecordPtr record;
  if (!odDgTransferLevelUsage(element.getLevelId(), newLevel, record))
    return false;
  newEntryId = record.get() ? record->getEntryId() : kNoLevelEntry;
  return true;
}
