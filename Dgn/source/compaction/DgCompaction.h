// What compaction would take out of a database, each element with the
// flag bits of the steps that found it. The caller owns the record and may
// filter it before erasing.
#pragma once

#include <functional>
#include <map>

#include "database/DgElementId.h"
#include "OdPlatformTypes.h"

// One bit per compaction step.
enum OdDgCompressDatabaseFlags : OdUInt32
{
  kRemoveEmptyCells = 0x1,
  kRemoveEmptyTexts = 0x2,
  kRemoveSpaceOnlyTexts = 0x4,
  kRemoveUnusedSharedCellDefinitions = 0x8,
  kRemoveUnusedLineStyles = 0x10,
  kRemoveUnusedTextStyles = 0x20,
  kRemoveUnusedLevels = 0x40,
  kRemoveUnusedDimensionStyles = 0x80,
  kRemoveReferenceLevelTables = 0x100,
  kRemoveUnusedMultilineStyles = 0x200,
  kRemoveUnusedElementTemplates = 0x400,
  kRemoveUnusedItemTypeLibraries = 0x800,
  kRemoveUnresolvedReferences = 0x1000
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
  OdDgElementIdMap<OdUInt16> m_elements;
};

class OdDgElement;
class OdDgTerrainGraphicsSettings;

// The terrain display options as the element keeps them: graphics settings
// X-attributes numbered 1 to 14 (1 triangles, 2 and 3 the minor and major
// contours, 4 to 8 the vertex kinds, 9 to 14 the source features), each
// with its number. Options whose settings do not decode are absent.
void forTerrainOptions(const OdDgElement& terrain,
                       const std::function<void(OdUInt32, const OdDgTerrainGraphicsSettings&)>& visit);

// The usage marks the compaction steps share. An entry id marks its
// candidate when it is one (0, 0x7FFFFFFE and 0x7FFFFFFF name none, nor do
// 1 to 6 with `lineCodes`); `stop` turns true once every candidate is
// marked, and nothing is marked while it is set.
void markEntryIdUsed(OdUInt32 entryId, bool lineCodes, std::map<OdUInt32, bool>& used, bool& stop);
// What one element (not its components) names: levels (a multiline's caps
// and profile lines, a terrain's display options, a dimension style's
// level, a reference attachment's level, a graphic element's own), text
// styles (texts, nodes, tags, dimensions and their text items, tables and
// their cells, terrain contour labels, dimension styles; false for a text
// whose fields cannot be read and for a table whose body is not read), dimension styles (by entry id) or
// multiline styles (by handle), element templates (false for a template id
// too short to read). Marks insert what they name but the text style marks.
void markLevelUse(const OdDgElement& e, std::map<OdUInt32, bool>& used);
bool markTextStyleUse(const OdDgElement& e, std::map<OdUInt32, bool>& used, bool& stop);
void markStyleUse(const OdDgElement& e, std::map<OdUInt64, bool>& used, bool dimensions);
bool markTemplateUse(const OdDgElement& e, OdDgElementIdMap<bool>& used);
// The removal the usage-map steps share: every unmarked id of `used`, in id
// order, reported into `result` with `flags` or, without a result, erased
// at once. Ids that are null or already erased are passed over.
void reportUnusedElements(const OdDgElementIdMap<bool>& used, OdDgCompressDatabaseResult* result,
                          const OdUInt32& flags);
