// The elements of a file that belong to no model: where a read files the
// reference level tables and the header's own data, and the order a save
// writes them in.
#include <algorithm>
#include <set>

#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "record/DgBlock.h"
#include "storage/Dgn8FileController.h"
#include "record/DgXAttributes.h"
#include "tables/DgTableRecord.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "elements/DgRecordOnlyElements.h"

namespace
{
// X-attributes the environment map table keeps its entries in.
constexpr OdUInt32 kEnvironmentMapEntryHandler = 0x58750001;

bool hasXAttributes(const OdDgElement& element)
{
  const OdDgByteArray& bytes = element.xAttributeSet();
  if (bytes.empty())
    return false;
  OdDgRawXAttributeSet set;
  // A set that does not read is written back as it is: it counts.
  return !set.parse(bytes.data(), bytes.size()) || !set.entries().empty();
}

bool hasLiveChild(const OdDgElement& element)
{
  for (const OdDgElementId& child : element.childIds())
    if (!child.isNull() && !child.isErased())
      return true;
  return false;
}

OdDgElementPtr openLive(const OdDgElementId& id)
{
  if (id.isNull() || id.isErased())
    return OdDgElementPtr();
  return id.openObject();
}

// The elements of the non-model storage in the order the save writes
// them: each element once, where it was first given.
struct NonModelBlock
{
  std::vector<OdDgElementId> ids;
  OdDgElementIdSet listed;
  // Dropped on purpose (empty tables): not taken up with the rest.
  OdDgElementIdSet dropped;

  void writeElementToBlock(const OdDgElementId& id)
  {
    if (!id.isNull() && !id.isErased() && listed.insert(id).second)
      ids.push_back(id);
  }
  void writeAllElements(const std::vector<OdDgElementId>& list)
  {
    for (const OdDgElementId& id : list)
      writeElementToBlock(id);
  }
  void writeTable(const OdDgElementPtr& table)
  {
    if (table.isNull() || table->elementId().isNull())
      return;
    if (OdDgDatabase::isTableWritten(*table))
      writeElementToBlock(table->elementId());
    else
      dropped.insert(table->elementId());
  }
  // A template, then its children: groups among them with their own
  // children, the others one by one.
  void writeElementTemplateTree(const OdDgElementId& id, int depth)
  {
    writeElementToBlock(id);
    auto children = odDgDatabaseHooks().elementTemplateChildren;
    OdDgElementPtr group = openLive(id);
    // A parent chain of a damaged file may loop: a tree deeper than any
    // file holds is cut there.
    if (!children || group.isNull() || depth > 256)
      return;
    std::vector<OdDgElementId> list;
    children(*group, list);
    for (const OdDgElementId& child : list)
    {
      if (listed.count(child))
        continue;
      OdDgElementPtr e = openLive(child);
      std::vector<OdDgElementId> grandChildren;
      if (e.get())
        children(*e, grandChildren);
      if (grandChildren.empty())
        writeElementToBlock(child);
      else
        writeElementTemplateTree(child, depth + 1);
    }
  }
};
} // namespace

bool OdDgDatabase::isTableWritten(const OdDgElement& table)
{
  if (const OdDgTable* t = dynamic_cast<const OdDgTable*>(&table))
    if (t->isMadeByDatabaseUnchanged() && !hasLiveChild(table))
      return false;
  return hasLiveChild(table) || !table.linkages().empty() || hasXAttributes(table);
}

void OdDgDatabase::fileModelLevelTables()
{
  m_unplacedReferenceLevelTables.clear();
  const auto& hooks = odDgDatabaseHooks();
  // A copy: entering tables changes the collections, not this list.
  const std::vector<OdDgElementId> ids = m_nonModel;
  for (const OdDgElementId& id : ids)
  {
    // What a partial read left waiting is found through its names when
    // its attachment asks for it.
    if (id.isNull() || id.isErased() || !id.isLoaded())
      continue;
    OdDgElementPtr table = id.openObject();
    if (table.isNull() || !hooks.isReferenceLevelTable || !hooks.isReferenceLevelTable(*table))
      continue;
    OdDgElementId attachment;
    if (hooks.referenceLevelTableOwner)
      if (const OdUInt64 handle = hooks.referenceLevelTableOwner(*table))
        attachment = getElementId(handle);
    if (attachment.isNull() && hooks.referenceLevelTableAttachment)
      if (const OdUInt64 handle = hooks.referenceLevelTableAttachment(*this, *table))
        attachment = getElementId(handle);
    if (!attachment.isNull())
    {
      // A second table for one attachment leaves the first in the map.
      m_referenceLevelTables.emplace(attachment, table);
      continue;
    }
    std::vector<OdDgElementId>& general = m_collections[kDgOtherNonModelElements];
    if (std::find(general.begin(), general.end(), id) == general.end())
    {
      general.push_back(id);
      if (OdDgNonDBROCollection* c = m_collectionObjects[kDgOtherNonModelElements].get())
        c->add(id);
    }
    m_unplacedReferenceLevelTables.push_back(id);
  }
}

void OdDgDatabase::loadHeaderColorsAndMaterials()
{
  OdDgElementPtr header = ensureDesignFileHeader();
  if (header.isNull())
    return;
  if (auto load = odDgDatabaseHooks().loadTrueColors)
    load(*this, *header);
  if (!multiThreadedLoad())
    loadMaterialTableData();
}

void OdDgDatabase::loadMaterialTableData()
{
  OdDgElementPtr header = ensureDesignFileHeader();
  if (header.get())
    if (auto load = odDgDatabaseHooks().loadMaterialTableData)
      load(*this, *header);
}

std::vector<OdDgElementId> OdDgDatabase::nonModelElementsForSave()
{
  NonModelBlock block;
  block.writeElementToBlock(getDesignFileHeaderId());
  if (openLive(m_colorTableId).get())
    block.writeElementToBlock(m_colorTableId);
  if (OdDgElementPtr maps = openLive(m_environmentMapTableId))
  {
    if (!maps->getXAttributes(kEnvironmentMapEntryHandler).empty())
      block.writeElementToBlock(m_environmentMapTableId);
    else
      block.dropped.insert(m_environmentMapTableId);
  }
  if (OdDgElementPtr styles = openLive(m_displayStyleTableId))
  {
    if (hasXAttributes(*styles) || hasLiveChild(*styles))
      block.writeElementToBlock(m_displayStyleTableId);
    else
      block.dropped.insert(m_displayStyleTableId);
  }
  for (const OdDgElementId& id : m_collections[kDgElementTemplates])
    block.writeElementTemplateTree(id, 0);
  block.writeAllElements(m_collections[kDgLinkSets]);
  block.writeAllElements(m_collections[kDgPrintStyles]);
  block.writeAllElements(m_collections[kDgColorBooks]);
  block.writeAllElements(m_collections[kDgPrototypeElements]);
  block.writeAllElements(m_collections[kDgDictionaries]);
  block.writeAllElements(m_collections[kDgOtherNonModelElements]);
  for (const auto& entry : m_referenceLevelTables)
    block.writeTable(entry.second);
  auto table = [this](OdDgBuiltinTable which) {
    OdDgElementPtr t = m_tables[which];
    return t.get() && !t->elementId().isNull() ? openLive(t->elementId()) : OdDgElementPtr();
  };
  for (OdDgBuiltinTable which : {kDgLevelTable, kDgLevelFilterTable, kDgLineStyleDefTable, kDgLineStyleTable,
                                 kDgDimStyleTable, kDgMaterialTable, kDgLevelMaskIndexTable})
    block.writeTable(table(which));
  block.writeAllElements(m_collections[kDgSharedCellDefinitions]);
  block.writeAllElements(m_collections[kDgViewGroups]);
  block.writeAllElements(m_collections[kDgNamedViews]);
  for (OdDgBuiltinTable which : {kDgTextStyleTable, kDgFontTable, kDgMultilineStyleTable, kDgRegAppTable})
    block.writeTable(table(which));
  block.writeAllElements(m_collections[kDgTagDefinitionSets]);
  // Listed elements no step takes (a second table of a kind, one the
  // database does not keep as its own) are not lost by a save.
  for (const OdDgElementId& id : m_nonModel)
    if (!block.dropped.count(id))
      block.writeElementToBlock(id);
  return block.ids;
}

void OdDgDatabase::loadNonModelElements(OdDgFile* file)
{
  if (!file)
    throw OdError(eNullObjectPointer);
  OdDgBaseBlock* nm = file->findBlock(OdString("Dgn^Nm"));
  if (!nm)
  {
    // The models are kept rather than the whole file refused: the database
    // makes the tables a file without its non-model storage lacks.
    warning(OdString("The DGN file has no non-model storage (Dgn^Nm): it is loaded without its tables"));
    return;
  }
  OdDgn8FileController* controller = fileController();
  if (!controller)
    throw OdError(eNotInitializedYet, OdString("No DGN file is being loaded"));
  controller->loadNonModelSection(nm, file->findBlock(OdString("Dgn^NmA")));
}

void OdDgDatabase::saveNonModelElements(OdDgBaseBlock* file)
{
  if (!file)
    throw OdError(eNullObjectPointer);
  OdDgn8FileController::writeSection(file, "Dgn^Nm", "Dgn^NmA", nonModelElementsForSave());
}
