// The material assignments of a database: which material the elements of
// a level and a colour take when they carry none of their own. The store
// keeps the assignments as a list and, from it, two lookups by level: one
// by colour index (0 to 255; the material added last wins) and one by true
// colour. It keeps the level records' own material-by-colour tables in
// step, and is saved on the design file header (the material table
// X-attribute, 0x570A0000).
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "database/DgElementId.h"
#include "extensions/DgXAttributesMaterialTable.h"
#include "OdRxObject.h"

class OdDgDatabase;

class OdDgMaterialTableExtData : public OdRxObject
{
public:
  OdDgMaterialTableExtData() = default;
  // The store of a database, made on first use; null without a database.
  static OdDgMaterialTableExtData* of(OdDgDatabase* database);
  // The store when the database has one; never makes one, so drawing on
  // several threads only reads.
  static OdDgMaterialTableExtData* find(const OdDgDatabase* database);

  void setDatabase(OdDgDatabase* database) { m_db = database; }
  OdDgDatabase* database() const { return m_db; }

  OdString getName() const { return m_name; }
  void setName(const OdString& name);
  OdString getDescription() const { return m_description; }
  void setDescription(const OdString& text);
  const std::vector<OdString>& renderingParameters() const { return m_parameters; }
  const std::vector<OdString>& paletteNames() const { return m_palettes; }

  // No rendering parameter, palette, other item nor assignment.
  bool isEmpty() const;
  OdUInt32 getMaterialAssignmentCount() const { return static_cast<OdUInt32>(m_assignments.size()); }
  // Copies; an empty assignment when none matches.
  OdDgMaterialAssignment getMaterialAssignment(OdUInt32 index) const;
  OdDgMaterialAssignment getMaterialAssignment(const OdDgElementId& material) const;
  OdDgMaterialAssignment getMaterialAssignment(const OdString& material) const;
  // The assignment that matches (the same non-zero handle, else the same
  // non-empty name) takes the new one's place, else it is appended; either
  // way it is applied.
  void addMaterialAssignment(const OdDgMaterialAssignment& assignment);
  void setMaterialAssignment(OdUInt32 index, const OdDgMaterialAssignment& assignment);
  void setMaterialAssignment(const OdDgElementId& material, const OdDgMaterialAssignment& assignment);
  void setMaterialAssignment(const OdString& material, const OdDgMaterialAssignment& assignment);
  // Taken out of the lookups and the level records, then removed.
  void deleteMaterialAssignment(OdUInt32 index);
  void deleteMaterialAssignment(const OdDgElementId& material);
  void deleteMaterialAssignment(const OdString& material);

  // The material in force for a level and a colour index (none for a null
  // level or an index above 255) or a true colour (red in the low byte).
  OdDgElementId getMaterialByColorIndex(const OdDgElementId& level, OdUInt32 index) const;
  OdDgElementId getMaterialByTrueColor(const OdDgElementId& level, OdUInt32 rgb) const;

  // One level and one colour at a time, as level records report their own
  // changes: the assignment list and the lookup change, no level record.
  void addColorIndexMaterial(const OdDgElementId& level, OdUInt32 index, const OdString& material);
  void addColorIndexMaterial(const OdDgElementId& level, OdUInt32 index, const OdDgElementId& material);
  void deleteColorIndexMaterial(const OdDgElementId& level, OdUInt32 index, const OdString& material);
  void deleteColorIndexMaterial(const OdDgElementId& level, OdUInt32 index, const OdDgElementId& material);
  void addTrueColorMaterial(const OdDgElementId& level, OdUInt32 rgb, const OdString& material);
  void addTrueColorMaterial(const OdDgElementId& level, OdUInt32 rgb, const OdDgElementId& material);
  void deleteTrueColorMaterial(const OdDgElementId& level, OdUInt32 rgb, const OdString& material);
  void deleteTrueColorMaterial(const OdDgElementId& level, OdUInt32 rgb, const OdDgElementId& material);

  // Refills the store from a material table X-attribute, applying each
  // assignment as it comes; anything else leaves the store as it is.
  void readFromXAttribute(const OdRxObject* xattribute);
  // The stored form: null for an empty store.
  void writeToXAttribute(OdDgMaterialTableExtXAttributePtr& xattribute) const;
  // After a read, once the levels are all there: the lookups are rebuilt
  // from every assignment, and the level records are told of each colour
  // index an assignment flags, whatever its material handle finds.
  void reapply();

  // Set by every change since the store was read or saved: a save writes
  // the stored form anew only then, so an unchanged one keeps its bytes.
  bool isChanged() const { return m_changed; }
  void setChanged(bool changed) { m_changed = changed; }

private:
  typedef std::vector<OdDgElementId> IdList;
  struct ColorLists
  {
    IdList lists[256];
    bool empty() const;
  };
  OdDgElementId materialOfHandle(OdUInt64 handle) const;
  OdDgElementId materialNamed(const OdString& name) const;
  // The live levels a level data names: its level, or every level whose
  // name its pattern matches.
  std::vector<OdDgElementId> levelsNamed(const OdString& name) const;
  OdDgElementId levelExactly(const OdString& name) const;
  OdString levelNameOf(const OdDgElementId& level) const;
  OdString materialNameOf(const OdDgElementId& material) const;
  // Each level data with each live level it names.
  void forEachLevel(const OdDgMaterialAssignment& a,
                    const std::function<void(const OdDgLevelMaterialAssignmentData&, const OdDgElementId&)>& run) const;
  void apply(std::size_t i);
  // The lookups of assignment i; false (nothing changed) when its handle
  // finds no material.
  bool index(std::size_t i);
  void unapply(std::size_t i);
  void purge();
  void tellLevels(const OdDgMaterialAssignment& a, bool takes, bool setFlagsOnly);
  // The position the new assignment matches, or -1.
  long matching(const OdDgMaterialAssignment& a, long skip) const;
  void take(std::size_t i, const OdDgMaterialAssignment& a);
  void removeAt(std::size_t i);
  long byHandle(OdUInt64 handle) const;
  long byName(const OdString& name) const;
  // The level data of the level in the assignment at `at` (a new
  // assignment `a` appended when at < 0) changed by `mark`; true when the
  // list changed. `unmarkLevel` changes an existing one only.
  bool markLevel(long at, OdDgMaterialAssignment a, const OdString& levelName,
                 const std::function<bool(OdDgLevelMaterialAssignmentData&)>& mark);
  // Whether a level data of the assignment at `at` that names the level
  // (or matches it by its pattern) passes `has`.
  bool covers(long at, const OdString& levelName,
              const std::function<bool(const OdDgLevelMaterialAssignmentData&)>& has) const;
  bool unmarkLevel(long at, const OdString& levelName,
                   const std::function<bool(OdDgLevelMaterialAssignmentData&)>& unmark);
  void addByIndex(const OdDgElementId& level, OdUInt32 index, OdDgMaterialAssignment a, long at,
                  const OdDgElementId& material);
  void deleteByIndex(const OdDgElementId& level, OdUInt32 index, long at, const OdDgElementId& material);
  void byRecordName(const OdDgElementId& material, const std::function<void(const OdString&)>& run) const;
  void addByRgb(const OdDgElementId& level, OdUInt32 rgb, const OdString& name);
  void deleteByRgb(const OdDgElementId& level, OdUInt32 rgb, const OdString& name);

  OdDgDatabase* m_db = nullptr;
  OdString m_name;
  OdString m_description;
  std::vector<OdString> m_parameters;
  std::vector<OdString> m_palettes;
  std::vector<OdDgProcessedXmlItem> m_extraItems;
  OdDgElementIdMap<ColorLists> m_byIndex;
  std::vector<OdDgMaterialAssignment> m_assignments;
  OdDgElementIdMap<std::map<OdUInt32, OdDgElementId>> m_byRgb;
  bool m_changed = false;
};
typedef OdSmartPtr<OdDgMaterialTableExtData> OdDgMaterialTableExtDataPtr;

// Whether a level name matches a level data's name: exactly, or by its
// pattern ('*' any run of characters, '?' any one), letter case counting.
bool odDgLevelNameMatches(const OdString& pattern, const OdString& name);
