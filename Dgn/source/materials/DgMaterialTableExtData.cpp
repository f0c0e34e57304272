/*
 * Keeps a database's material assignments, each tying a material to level names with their colour
 * indices and true colours, and finds the material a level has for a colour. The assignment list
 * is what gets stored; two lookups keyed by level id are derived from it by resolving handles and
 * level names. Edits of whole assignments withdraw the old entry from the lookups, change the list
 * and apply the new entry, in that order. Edits of a single level and colour change the list and
 * the lookup side by side. Reading the stored form refills both, and a reapply rebuilds the
 * lookups from the list alone.
 */
#include "materials/DgMaterialTableExtData.h"

#include <algorithm>
#include <functional>

#include "database/DgDatabase.h"
#include "database/DgMaterialAssignments.h"
#include "elements/DgOwnRecordElements.h"
#include "levels/DgLevelClasses.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"

namespace
{
typedef OdDgMaterialAssignment Assignment;
typedef OdDgLevelMaterialAssignmentData LevelData;

// A name with neither wildcard can match nothing but itself, which spares levelsNamed a walk
// through the whole level table.
bool hasPattern(const OdString& name)
{
  const std::wstring text = name.toStdWString();
  return text.find_first_of(L"*?") != std::wstring::npos;
}

// An id already listed keeps its place, so adding it again does not move it to the back, the end
// getMaterialByColorIndex answers from.
void appendUnlessPresent(std::vector<OdDgElementId>& list, const OdDgElementId& id)
{
  if (std::find(list.begin(), list.end(), id) == list.end())
    list.push_back(id);
}

// One erase is enough because appendUnlessPresent lets no id in twice; an absent id changes
// nothing.
void removeFirst(std::vector<OdDgElementId>& list, const OdDgElementId& id)
{
  auto it = std::find(list.begin(), list.end(), id);
  if (it != list.end())
    list.erase(it);
}
} // namespace

// A '?' takes exactly one character. Letters are compared as they are, case included, so a pattern
// without wildcards matches only the identical name.
bool odDgLevelNameMatches(const OdString& pattern, const OdString& name)
{
  const std::wstring p = pattern.toStdWString(), n = name.toStdWString();
  // Iterative matching with one back-track point: linear in practice and
  // never more than |p| x |n| steps.
  std::size_t i = 0, j = 0, star = std::wstring::npos, mark = 0;
  while (j < n.size())
  {
    if (i < p.size() && (p[i] == L'?' || p[i] == n[j]))
    {
      ++i;
      ++j;
    }
    else if (i < p.size() && p[i] == L'*')
    {
      // The star is first tried as standing for nothing, with `mark` as the place in the name
      // where its run begins. A later star replaces an earlier one as the point to return to.
      star = i++;
      mark = j;
    }
    else if (star != std::wstring::npos)
    {
      // On a mismatch the last star takes one character more and the rest of the pattern is tried
      // again. With "A*1" and "A-11" the star first takes "-"; the '1' then matches the third
      // character, but the name goes on, so the star takes "-1" and the final '1' fits.
      i = star + 1;
      j = ++mark;
    }
    else
      return false;
  }
  // The name is used up, so what is left of the pattern must be stars standing for nothing: "A*"
  // matches "A", while "A?" does not.
  while (i < p.size() && p[i] == L'*')
    ++i;
  return i == p.size();
}

// The first call for a database makes the store and puts it in the database's slot; later calls
// return that same object. The plain pointer adds no reference, so it is good only while the slot
// holds the object.
OdDgMaterialTableExtData* OdDgMaterialTableExtData::of(OdDgDatabase* db)
{
  if (!db)
    return nullptr;
  OdRxObjectPtr& slot = db->materialAssignments().store;
  if (slot.isNull())
  {
    OdSmartPtr<OdDgMaterialTableExtData> made(new OdRxObjectImpl<OdDgMaterialTableExtData>(), kOdRxAttach);
    made->setDatabase(db);
    slot = made;
  }
  return static_cast<OdDgMaterialTableExtData*>(slot.get());
}

// Unlike `of`, this creates nothing: null means that there is no database or that its slot is
// still empty.
OdDgMaterialTableExtData* OdDgMaterialTableExtData::find(const OdDgDatabase* db)
{
  return db ? static_cast<OdDgMaterialTableExtData*>(db->materialAssignments().store.get()) : nullptr;
}

bool OdDgMaterialTableExtData::ColorLists::empty() const
{
  for (const IdList& l : lists)
    if (!l.empty())
      return false;
  return true;
}

void OdDgMaterialTableExtData::setName(const OdString& name)
{
  m_name = name;
  m_changed = true;
}

void OdDgMaterialTableExtData::setDescription(const OdString& text)
{
  m_description = text;
  m_changed = true;
}

// The name and the description do not count: a store holding only these is empty, and
// writeToXAttribute then produces no attribute.
bool OdDgMaterialTableExtData::isEmpty() const
{
  return m_parameters.empty() && m_palettes.empty() && m_extraItems.empty() && m_assignments.empty();
}

// ---- resolving

OdDgElementId OdDgMaterialTableExtData::materialOfHandle(OdUInt64 handle) const
{
  if (!m_db || handle == 0)
    return OdDgElementId();
  const OdDgElementId id = m_db->getElementId(handle);
  // An erased material counts as not found, so its assignment stays in the list but adds nothing
  // to the lookups.
  return id.isNull() || id.isErased() ? OdDgElementId() : id;
}

OdDgElementId OdDgMaterialTableExtData::materialNamed(const OdString& name) const
{
  if (!m_db || name.isEmpty())
    return OdDgElementId();
  // With the material table's rules registered, getAt falls back on the palette table, so looking
  // up a name may read a palette file and bring new records in.
  OdSmartPtr<OdDgMaterialTable> table = m_db->getMaterialTable(kDgOpenForRead);
  return table.isNull() ? OdDgElementId() : table->getAt(name);
}

OdDgElementId OdDgMaterialTableExtData::levelExactly(const OdString& name) const
{
  if (!m_db)
    return OdDgElementId();
  OdSmartPtr<OdDgLevelTable> levels = m_db->getLevelTable(kDgOpenForRead);
  return levels.isNull() ? OdDgElementId() : levels->getAt(name);
}

std::vector<OdDgElementId> OdDgMaterialTableExtData::levelsNamed(const OdString& name) const
{
  std::vector<OdDgElementId> found;
  // The exact name goes first, even when it holds wildcard characters: if a level is really named
  // "A*", it alone is returned and the name is not used as a pattern.
  const OdDgElementId exact = levelExactly(name);
  if (!exact.isNull())
  {
    found.push_back(exact);
    return found;
  }
  if (!m_db || !hasPattern(name))
    return found;
  OdSmartPtr<OdDgLevelTable> levels = m_db->getLevelTable(kDgOpenForRead);
  if (levels.isNull())
    return found;
  for (OdDgElementIteratorPtr it = levels->createIterator(); !it->done(); it->step())
  {
    OdDgElementPtr e = it->item().openObject();
    const OdDgLevelTableRecord* level = e.isNull() ? nullptr : OdDgLevelTableRecord::cast(e.get()).get();
    if (level && odDgLevelNameMatches(name, level->getName()))
      found.push_back(it->item());
  }
  return found;
}

// Null, erased and other kinds of element all give an empty name, which markLevel and covers take
// as having no level to record.
OdString OdDgMaterialTableExtData::levelNameOf(const OdDgElementId& level) const
{
  OdDgElementPtr e = level.isNull() || level.isErased() ? OdDgElementPtr() : level.openObject();
  const OdDgLevelTableRecord* record = e.isNull() ? nullptr : OdDgLevelTableRecord::cast(e.get()).get();
  return record ? record->getName() : OdString();
}

OdString OdDgMaterialTableExtData::materialNameOf(const OdDgElementId& material) const
{
  OdDgElementPtr e = material.isNull() || material.isErased() ? OdDgElementPtr() : material.openObject();
  const OdDgMaterialTableRecord* record = e.isNull() ? nullptr : OdDgMaterialTableRecord::cast(e.get()).get();
  return record ? record->getName() : OdString();
}

// ---- applying

void OdDgMaterialTableExtData::tellLevels(const Assignment& a, bool takes, bool setFlagsOnly)
{
  forEachLevel(a, [&](const LevelData& d, const OdDgElementId& levelId) {
    // Run-time state of the level: nothing of the record changes.
    OdDgElementPtr e = levelId.openObject();
    OdDgLevelTableRecord* level = e.isNull() ? nullptr : OdDgLevelTableRecord::cast(e.get()).get();
    if (!level)
      return;
    for (OdUInt32 c = 0; c < 256; ++c)
    {
      if (d.isColorIndexAssigned(c))
        level->tellColorMaterial(static_cast<OdInt32>(c), a.getMaterialName(), takes);
      else if (!setFlagsOnly)
        level->tellColorMaterial(static_cast<OdInt32>(c), a.getMaterialName(), false);
    }
  });
}

// Names and patterns are resolved anew at each call, against the levels the table has at that
// moment. A level that fits several level data of one assignment is visited once for each, in
// their order.
void OdDgMaterialTableExtData::forEachLevel(
    const Assignment& a, const std::function<void(const LevelData&, const OdDgElementId&)>& run) const
{
  for (OdUInt32 k = 0; k < a.getLevelMaterialAssignmentCount(); ++k)
  {
    const LevelData d = a.getLevelMaterialAssignment(k);
    for (const OdDgElementId& level : levelsNamed(d.getLevelName()))
      run(d, level);
  }
}

void OdDgMaterialTableExtData::apply(std::size_t i)
{
  // An assignment whose material is not in the database tells no level:
  // the lookups and the level records stay as they were.
  if (i < m_assignments.size() && index(i))
    tellLevels(m_assignments[i], true, false);
}

// The caller must pass a valid position. False means the handle finds no material and the lookups
// were left untouched.
bool OdDgMaterialTableExtData::index(std::size_t i)
{
  const Assignment& a = m_assignments[i];
  const OdDgElementId material = materialOfHandle(a.getMaterialHandle());
  if (material.isNull())
    return false;
  // Unflagged indices are taken away as well, so the last level data to reach a level decides. If
  // "A*" flags index 5 and a following "A1" flags only 7, level A1 ends with the material at 7 and
  // not at 5.
  forEachLevel(a, [&](const LevelData& d, const OdDgElementId& level) {
    ColorLists& lists = m_byIndex[level];
    for (OdUInt32 c = 0; c < 256; ++c)
      if (d.isColorIndexAssigned(c))
        appendUnlessPresent(lists.lists[c], material);
      else
        removeFirst(lists.lists[c], material);
    // A true colour holds one material per level, so the assignment applied last replaces the one
    // before it, whereas an index keeps a list of candidates.
    std::map<OdUInt32, OdDgElementId>& rgb = m_byRgb[level];
    for (OdUInt32 t = 0; t < d.getTrueColorCount(); ++t)
      rgb[d.getTrueColor(t)] = material;
  });
  return true;
}

// Has to run while the entry still has its old content, because the levels and colours to withdraw
// are worked out from it.
void OdDgMaterialTableExtData::unapply(std::size_t i)
{
  if (i >= m_assignments.size())
    return;
  const Assignment a = m_assignments[i];
  // The levels are told by the material's name, before the handle is resolved, so they hear of the
  // withdrawal even when the handle no longer finds a material.
  tellLevels(a, false, true);
  const OdDgElementId material = materialOfHandle(a.getMaterialHandle());
  if (material.isNull())
    return;
  forEachLevel(a, [&](const LevelData& d, const OdDgElementId& level) {
    // Found with `find`, since the bracket operator would create an entry for a level that has
    // none.
    auto lists = m_byIndex.find(level);
    if (lists != m_byIndex.end())
      for (OdUInt32 c = 0; c < 256; ++c)
        if (d.isColorIndexAssigned(c))
          removeFirst(lists->second.lists[c], material);
    // Every colour the material holds goes, listed here or not.
    auto rgb = m_byRgb.find(level);
    if (rgb != m_byRgb.end())
      for (auto it = rgb->second.begin(); it != rgb->second.end();)
        it = it->second == material ? rgb->second.erase(it) : std::next(it);
  });
  purge();
}

// Drops the levels left without a material. `erase` returns the following position, which keeps
// the walk valid after a removal.
void OdDgMaterialTableExtData::purge()
{
  for (auto it = m_byIndex.begin(); it != m_byIndex.end();)
    it = it->second.empty() ? m_byIndex.erase(it) : std::next(it);
  for (auto it = m_byRgb.begin(); it != m_byRgb.end();)
    it = it->second.empty() ? m_byRgb.erase(it) : std::next(it);
}

// The lookups hold level ids as resolved when an assignment was applied, so a new level that fits
// a pattern is picked up by running this. Going through the list from the start gives later
// assignments precedence over earlier ones.
void OdDgMaterialTableExtData::reapply()
{
  m_byIndex.clear();
  m_byRgb.clear();
  for (std::size_t i = 0; i < m_assignments.size(); ++i)
  {
    index(i);
    // The levels hear of every colour index an assignment flags, by the
    // material's name, whether or not its handle finds the material (one
    // a palette brings, say); nothing is taken from them.
    tellLevels(m_assignments[i], true, true);
  }
}

// ---- the list

OdDgMaterialAssignment OdDgMaterialTableExtData::getMaterialAssignment(OdUInt32 index) const
{
  // A position past the end gives a default assignment instead of an error; the forms by id and by
  // name do the same when they find nothing.
  return index < m_assignments.size() ? m_assignments[index] : Assignment();
}

// Gives the first position with that handle, or -1. The position holds only until an earlier entry
// is removed, as those after it then move up.
long OdDgMaterialTableExtData::byHandle(OdUInt64 handle) const
{
  for (std::size_t i = 0; i < m_assignments.size(); ++i)
    if (m_assignments[i].getMaterialHandle() == handle)
      return static_cast<long>(i);
  return -1;
}

long OdDgMaterialTableExtData::byName(const OdString& name) const
{
  for (std::size_t i = 0; i < m_assignments.size(); ++i)
    if (m_assignments[i].getMaterialName() == name)
      return static_cast<long>(i);
  return -1;
}

OdDgMaterialAssignment OdDgMaterialTableExtData::getMaterialAssignment(const OdDgElementId& material) const
{
  const long at = byHandle(material.getHandle());
  return at < 0 ? Assignment() : m_assignments[static_cast<std::size_t>(at)];
}

OdDgMaterialAssignment OdDgMaterialTableExtData::getMaterialAssignment(const OdString& material) const
{
  const long at = byName(material);
  return at < 0 ? Assignment() : m_assignments[static_cast<std::size_t>(at)];
}

// Two assignments are for the same material when either their handles or their names agree. Zero
// handles and empty names do not count as agreement: handle 0 with "Brick" matches handle 42 with
// "Brick", but not handle 0 with "Glass". A `skip` of -1 leaves no entry out.
long OdDgMaterialTableExtData::matching(const Assignment& a, long skip) const
{
  for (std::size_t i = 0; i < m_assignments.size(); ++i)
  {
    if (static_cast<long>(i) == skip)
      continue;
    const Assignment& b = m_assignments[i];
    if ((a.getMaterialHandle() != 0 && a.getMaterialHandle() == b.getMaterialHandle()) ||
        (!a.getMaterialName().isEmpty() && a.getMaterialName() == b.getMaterialName()))
      return static_cast<long>(i);
  }
  return -1;
}

// The position must be valid. The old content is withdrawn before it is overwritten, as nothing
// could tell afterwards which colours it had. The entry keeps its place in the list, and its
// earlier content is replaced, not merged.
void OdDgMaterialTableExtData::take(std::size_t i, const Assignment& a)
{
  unapply(i);
  m_assignments[i] = a;
  apply(i);
  m_changed = true;
}

void OdDgMaterialTableExtData::removeAt(std::size_t i)
{
  if (i >= m_assignments.size())
    return;
  // Comes before the erase, since it reads the entry at this position. An index outside the list
  // has already returned without marking a change.
  unapply(i);
  m_assignments.erase(m_assignments.begin() + static_cast<std::ptrdiff_t>(i));
  m_changed = true;
}

// Keeps one entry per material: a match by handle or name is overwritten in place, and only a new
// material makes the list longer.
void OdDgMaterialTableExtData::addMaterialAssignment(const Assignment& a)
{
  const long at = matching(a, -1);
  if (at >= 0)
  {
    take(static_cast<std::size_t>(at), a);
    return;
  }
  m_assignments.push_back(a);
  apply(m_assignments.size() - 1);
  m_changed = true;
}

void OdDgMaterialTableExtData::setMaterialAssignment(OdUInt32 index, const Assignment& a)
{
  if (index >= m_assignments.size())
    return;
  // When another entry already stands for the same material, that one takes the new content and
  // the one at `index` goes, so the material is not listed twice.
  const long other = matching(a, static_cast<long>(index));
  if (other < 0)
  {
    take(index, a);
    return;
  }
  // The removal comes last because it shifts positions. With Brick, Glass and Wood, setting index
  // 0 to a Wood assignment fills position 2 and then removes Brick; removing first would have
  // moved Wood to position 1.
  take(static_cast<std::size_t>(other), a);
  removeAt(index);
}

// The id only chooses which entry to replace; what is stored is the material `a` itself carries.
// Without such an entry this becomes an addition, which may still overwrite an entry that matches
// `a`.
void OdDgMaterialTableExtData::setMaterialAssignment(const OdDgElementId& material, const Assignment& a)
{
  const long at = byHandle(material.getHandle());
  if (at < 0)
    addMaterialAssignment(a);
  else
    take(static_cast<std::size_t>(at), a);
}

void OdDgMaterialTableExtData::setMaterialAssignment(const OdString& material, const Assignment& a)
{
  const long at = byName(material);
  if (at < 0)
    addMaterialAssignment(a);
  else
    take(static_cast<std::size_t>(at), a);
}

void OdDgMaterialTableExtData::deleteMaterialAssignment(OdUInt32 index) { removeAt(index); }

void OdDgMaterialTableExtData::deleteMaterialAssignment(const OdDgElementId& material)
{
  const long at = byHandle(material.getHandle());
  if (at >= 0)
    removeAt(static_cast<std::size_t>(at));
}

void OdDgMaterialTableExtData::deleteMaterialAssignment(const OdString& material)
{
  const long at = byName(material);
  if (at >= 0)
    removeAt(static_cast<std::size_t>(at));
}

// ---- lookups

OdDgElementId OdDgMaterialTableExtData::getMaterialByColorIndex(const OdDgElementId& level, OdUInt32 index) const
{
  // The bound protects the 256 lists from a larger index. Here such an index finds nothing, while
  // adding and deleting reduce it to its low byte.
  if (level.isNull() || index > 255)
    return OdDgElementId();
  const auto it = m_byIndex.find(level);
  if (it == m_byIndex.end() || it->second.lists[index].empty())
    return OdDgElementId();
  // The material appended last wins; the ones before it show again once it is removed.
  return it->second.lists[index].back();
}

OdDgElementId OdDgMaterialTableExtData::getMaterialByTrueColor(const OdDgElementId& level, OdUInt32 rgb) const
{
  if (level.isNull())
    return OdDgElementId();
  const auto it = m_byRgb.find(level);
  if (it == m_byRgb.end())
    return OdDgElementId();
  // The value has to equal the one that was added in all its bits, as nothing is masked on either
  // side.
  const auto hit = it->second.find(rgb);
  return hit == it->second.end() ? OdDgElementId() : hit->second;
}

// ---- changes by level and colour

namespace
{
// The first level data named after the level is changed by `change`: -1
// when there is none, else whether it changed (it is stored back then).
int changeNamed(OdDgMaterialAssignment& a, const OdString& levelName,
                const std::function<bool(LevelData&)>& change)
{
  for (OdUInt32 k = 0; k < a.getLevelMaterialAssignmentCount(); ++k)
  {
    LevelData d = a.getLevelMaterialAssignment(k);
    // Names are compared literally: level data for the pattern "A*" is not the data of level "A1"
    // and is left alone.
    if (d.getLevelName() != levelName)
      continue;
    if (!change(d))
      return 0;
    a.setLevelMaterialAssignment(k, d);
    return 1;
  }
  return -1;
}
} // namespace

// Returns whether the list changed. Only the list is touched here; the lookups are left to the
// caller.
bool OdDgMaterialTableExtData::markLevel(long at, Assignment a, const OdString& levelName,
                                         const std::function<bool(LevelData&)>& mark)
{
  if (at < 0)
  {
    // A new assignment is added even when the level has no name, and then carries no level data.
    if (!levelName.isEmpty())
    {
      LevelData d;
      d.setLevelName(levelName);
      mark(d);
      a.addLevelMaterialAssignment(d);
    }
    m_assignments.push_back(a);
    return true;
  }
  Assignment& found = m_assignments[static_cast<std::size_t>(at)];
  // Zero and -1 must stay apart: at 0 the level's data exists and already holds the colour, so
  // adding a second one for the same name would duplicate it.
  const int named = changeNamed(found, levelName, mark);
  if (named >= 0)
    return named == 1;
  if (levelName.isEmpty())
    return false;
  LevelData d;
  d.setLevelName(levelName);
  mark(d);
  found.addLevelMaterialAssignment(d);
  return true;
}

// Here patterns do count: level data "A*" with index 5 covers index 5 of level "A1", so no
// separate data for "A1" is needed.
bool OdDgMaterialTableExtData::covers(long at, const OdString& levelName,
                                      const std::function<bool(const LevelData&)>& has) const
{
  if (at < 0 || levelName.isEmpty())
    return false;
  const Assignment& found = m_assignments[static_cast<std::size_t>(at)];
  for (OdUInt32 k = 0; k < found.getLevelMaterialAssignmentCount(); ++k)
  {
    const LevelData d = found.getLevelMaterialAssignment(k);
    if (odDgLevelNameMatches(d.getLevelName(), levelName) && has(d))
      return true;
  }
  return false;
}

// Works only on data carrying the level's exact name. A colour the level gets through a pattern
// stays, since taking it from the pattern would take it from other levels too.
bool OdDgMaterialTableExtData::unmarkLevel(long at, const OdString& levelName,
                                           const std::function<bool(LevelData&)>& unmark)
{
  return at >= 0 && changeNamed(m_assignments[static_cast<std::size_t>(at)], levelName, unmark) == 1;
}

namespace
{
// Sets (or clears) a colour index or true colour of a level data; true
// when that changed it. A report of what the list holds already changes
// nothing, so the stored form keeps its bytes.
std::function<bool(LevelData&)> colorIndex(OdUInt32 index, bool set)
{
  // The values are captured by copy because the returned function outlives this call's parameters.
  return [index, set](LevelData& d) {
    if (d.isColorIndexAssigned(index) == set)
      return false;
    d.setColorIndexAssigned(index, set);
    return true;
  };
}

std::function<bool(LevelData&)> trueColor(OdUInt32 rgb, bool set)
{
  return [rgb, set](LevelData& d) {
    if (d.isTrueColorAssigned(rgb) == set)
      return false;
    d.setTrueColorAssigned(rgb, set);
    return true;
  };
}
} // namespace

void OdDgMaterialTableExtData::addByIndex(const OdDgElementId& level, OdUInt32 index, Assignment a, long at,
                                          const OdDgElementId& material)
{
  // Keeps the index within the 256 lists: 261 becomes 5.
  index &= 0xFF;
  const OdString levelName = levelNameOf(level);
  // A level that hears of the colour through a pattern and reports it
  // back changes nothing.
  if (!covers(at, levelName, [index](const LevelData& d) { return d.isColorIndexAssigned(index); }) &&
      markLevel(at, a, levelName, colorIndex(index, true)))
    m_changed = true;
  // Done whether or not the list changed, so a level covered by a pattern that is not in the
  // lookup yet still gets its material. A name that finds no record is kept in the list only.
  if (!material.isNull() && !level.isNull())
    appendUnlessPresent(m_byIndex[level].lists[index], material);
}

void OdDgMaterialTableExtData::addColorIndexMaterial(const OdDgElementId& level, OdUInt32 index, const OdString& name)
{
  const OdDgElementId material = materialNamed(name);
  Assignment a;
  a.setMaterialName(name);
  a.setMaterialHandle(material.getHandle());
  addByIndex(level, index, a, byName(name), material);
}

void OdDgMaterialTableExtData::addColorIndexMaterial(const OdDgElementId& level, OdUInt32 index,
                                                     const OdDgElementId& material)
{
  // A null id adds nothing, whereas the name form also records a name for which no material
  // exists.
  if (material.isNull())
    return;
  Assignment a;
  a.setMaterialName(materialNameOf(material));
  a.setMaterialHandle(material.getHandle());
  addByIndex(level, index, a, byHandle(material.getHandle()), material);
}

void OdDgMaterialTableExtData::deleteByIndex(const OdDgElementId& level, OdUInt32 index, long at,
                                             const OdDgElementId& material)
{
  index &= 0xFF;
  // If the list did not change, the lookup stays as it is too, so a colour held through a pattern
  // can still be found.
  if (!unmarkLevel(at, levelNameOf(level), colorIndex(index, false)))
    return;
  m_changed = true;
  auto lists = m_byIndex.find(level);
  if (!material.isNull() && lists != m_byIndex.end())
    removeFirst(lists->second.lists[index], material);
}

void OdDgMaterialTableExtData::deleteColorIndexMaterial(const OdDgElementId& level, OdUInt32 index,
                                                        const OdString& name)
{
  deleteByIndex(level, index, byName(name), materialNamed(name));
}

void OdDgMaterialTableExtData::deleteColorIndexMaterial(const OdDgElementId& level, OdUInt32 index,
                                                        const OdDgElementId& material)
{
  if (!material.isNull())
    deleteByIndex(level, index, byHandle(material.getHandle()), material);
}

void OdDgMaterialTableExtData::addByRgb(const OdDgElementId& level, OdUInt32 rgb, const OdString& name)
{
  const OdDgElementId material = materialNamed(name);
  Assignment a;
  a.setMaterialName(name);
  a.setMaterialHandle(material.getHandle());
  const long at = byName(name);
  const OdString levelName = levelNameOf(level);
  if (!covers(at, levelName, [rgb](const LevelData& d) { return d.isTrueColorAssigned(rgb); }) &&
      markLevel(at, a, levelName, trueColor(rgb, true)))
    m_changed = true;
  // Replaces whichever material had this colour on the level, again even when the list already
  // covered it.
  if (!material.isNull() && !level.isNull())
    m_byRgb[level][rgb] = material;
}

void OdDgMaterialTableExtData::deleteByRgb(const OdDgElementId& level, OdUInt32 rgb, const OdString& name)
{
  if (!unmarkLevel(byName(name), levelNameOf(level), trueColor(rgb, false)))
    return;
  m_changed = true;
  const OdDgElementId material = materialNamed(name);
  auto entry = m_byRgb.find(level);
  if (material.isNull() || entry == m_byRgb.end())
    return;
  auto hit = entry->second.find(rgb);
  // Another material may have taken the colour over since; its entry must survive the removal of
  // this one.
  if (hit != entry->second.end() && hit->second == material)
    entry->second.erase(hit);
}

void OdDgMaterialTableExtData::addTrueColorMaterial(const OdDgElementId& level, OdUInt32 rgb, const OdString& name)
{
  addByRgb(level, rgb, name);
}

void OdDgMaterialTableExtData::deleteTrueColorMaterial(const OdDgElementId& level, OdUInt32 rgb,
                                                       const OdString& name)
{
  deleteByRgb(level, rgb, name);
}

// The id forms go by the material record's name; nothing for a null id
// or a record that does not open.
void OdDgMaterialTableExtData::addTrueColorMaterial(const OdDgElementId& level, OdUInt32 rgb,
                                                    const OdDgElementId& material)
{
  byRecordName(material, [&](const OdString& name) { addByRgb(level, rgb, name); });
}

void OdDgMaterialTableExtData::deleteTrueColorMaterial(const OdDgElementId& level, OdUInt32 rgb,
                                                       const OdDgElementId& material)
{
  byRecordName(material, [&](const OdString& name) { deleteByRgb(level, rgb, name); });
}

// An empty name stands for a null or erased id, another kind of element or a nameless record, and
// `run` is skipped for all of them.
void OdDgMaterialTableExtData::byRecordName(const OdDgElementId& material,
                                            const std::function<void(const OdString&)>& run) const
{
  const OdString name = materialNameOf(material);
  if (!material.isNull() && !name.isEmpty())
    run(name);
}

// ---- the stored form

void OdDgMaterialTableExtData::readFromXAttribute(const OdRxObject* object)
{
  // Null or an object of another class leaves the store exactly as it was.
  const OdDgMaterialTableExtXAttribute* x = dynamic_cast<const OdDgMaterialTableExtXAttribute*>(object);
  if (!x)
    return;
  // The lookups are emptied along with the lists, or materials of the previous content would still
  // be found for their levels.
  m_parameters.clear();
  m_palettes.clear();
  m_extraItems.clear();
  m_assignments.clear();
  m_byIndex.clear();
  m_byRgb.clear();
  m_name = x->getName();
  m_description = x->getDescription();
  for (OdUInt32 i = 0; i < x->getRenderingParameterCount(); ++i)
    m_parameters.push_back(x->getRenderingParameter(i));
  for (OdUInt32 i = 0; i < x->getPaletteCount(); ++i)
    m_palettes.push_back(x->getPalette(i));
  const OdDgProcessedXmlItemList& others = x->itemList();
  // These items are kept as they come so that writeToXAttribute can hand them back.
  for (unsigned i = 0; i < others.size(); ++i)
    m_extraItems.push_back(others.at(i));
  for (OdUInt32 i = 0; i < x->getMaterialAssignmentCount(); ++i)
  {
    // Goes straight into the list, so entries for the same material are not merged as
    // addMaterialAssignment would do. Each is applied in stored order, which lets later ones take
    // precedence.
    m_assignments.push_back(x->getMaterialAssignment(i));
    apply(m_assignments.size() - 1);
  }
  m_changed = false;
}

// `out` becomes null for an empty store. The change mark is left as it is, because this method is
// const and clears nothing.
void OdDgMaterialTableExtData::writeToXAttribute(OdDgMaterialTableExtXAttributePtr& out) const
{
  if (isEmpty())
  {
    out = nullptr;
    return;
  }
  OdRxObjectPtr made = OdDgMaterialTableExtXAttribute::desc() ? OdDgMaterialTableExtXAttribute::desc()->create()
                                                              : OdRxObjectPtr();
  OdDgMaterialTableExtXAttributePtr x = OdDgMaterialTableExtXAttribute::cast(made.get());
  // Without a registered class there is nothing to fill; the exception leaves `out` as the caller
  // passed it.
  if (x.isNull())
    throw OdError(eNotInitializedYet);
  x->setName(m_name);
  x->setDescription(m_description);
  for (const OdString& p : m_parameters)
    x->addRenderingParameter(p);
  for (const OdString& p : m_palettes)
    x->addPalette(p);                      // a repeated name is added once
  // Assignments whose handle finds no material are written too, so they are not lost by a read and
  // a write.
  for (const Assignment& a : m_assignments)
    x->addMaterialAssignment(a);
  x->appendItems(m_extraItems);
  out = x;
}
