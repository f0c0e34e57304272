// What compaction would take out of a database, each element with the
// flag bits of the steps that found it. The caller owns the record and may
// filter it before erasing.
#pragma once

#include <map>

#include "database/DgElementId.h"
#include "OdPlatformTypes.h"

// One bit per compaction step.
enum OdDgCompressDatabaseFlags : OdUInt32
{
  kDgRemoveEmptyCells = 0x1,
  kDgRemoveEmptyTexts = 0x2,
  kDgRemoveSpaceOnlyTexts = 0x4,
  kDgRemoveUnusedSharedCellDefinitions = 0x8,
  kDgRemoveUnusedLineStyles = 0x10,
  kDgRemoveUnusedTextStyles = 0x20,
  kDgRemoveUnusedLevels = 0x40,
  kDgRemoveUnusedDimensionStyles = 0x80,
  kDgRemoveReferenceLevelTables = 0x100,
  kDgRemoveUnusedMultilineStyles = 0x200,
  kDgRemoveUnusedElementTemplates = 0x400,
  kDgRemoveUnusedItemTypeLibraries = 0x800,
  kDgRemoveUnresolvedReferences = 0x1000
};

class OdDgCompressDatabaseResult
{
public:
  virtual ~OdDgCompressDatabaseResult() { clear(); }
  // Stores the id (the low 16 bits of the reasons ORed into what it has)
  // unless acceptElement refuses it.
  virtual void addElement(const OdDgElementId& id, OdUInt32 reasons);
  // The hook of a derived record that filters what is stored.
  virtual bool acceptElement(const OdDgElementId&, OdUInt32) { return true; }
  // Erases every recorded element (in one transaction of the first one's
  // database), then empties the record.
  virtual void eraseElements();
  virtual void clear() { m_elements.clear(); }
  virtual bool hasElement(const OdDgElementId& id) const { return m_elements.count(id) != 0; }
  virtual OdUInt16 getElementFlags(const OdDgElementId& id) const;
  virtual OdUInt32 numElements() const { return static_cast<OdUInt32>(m_elements.size()); }
  // In id order; false (outputs untouched) outside 0 to numElements() - 1.
  virtual bool getElementAt(int position, OdDgElementId& id, OdUInt16& reasons) const;
  virtual bool removeElement(const OdDgElementId& id) { return m_elements.erase(id) != 0; }
  // Entries sharing a bit with the mask: removed, or with resetOnly only
  // those bits cleared. True when something was removed.
  virtual bool removeElementsByFlags(OdUInt32 mask, bool resetOnly);

private:
  std::map<OdDgElementId, OdUInt16> m_elements;
};
