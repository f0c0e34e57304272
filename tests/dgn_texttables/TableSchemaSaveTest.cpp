// A text table's data written into element schema instances before it is
// stored: which instances, in which order, with which keys and values; a
// save only of a changed table and only for the element being stored; the
// instances read back through the schema classes after a file round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "cloning/DgCloneFilers.h"
#include "elements/DgElementHooks.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "storage/DgIdMapping.h"
#include "module/DgModule.h"
#include "storage/DgFiler.h"
#include "storage/DgUndoFiler.h"
#include "texttables/DgElementSchemaXAttribute.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"
#include "tables/DgTables.h"
#include "texttables/DgTablePrivateSchema.h"
#include "texttables/DgTablePrototype.h"
#include "texttables/DgTableSchemas.h"
#include "OdMemoryStream.h"
#include "TableSaveFixtures.h"

using tablesave::binaryOf;

namespace
{
struct Instance
{
  OdUInt32 xAttrId;
  OdUInt16 prototypeId;
  OdDgElementSchemaPtr schema;
};

// The element's schema instances as the schema classes read them.
std::vector<Instance> instancesOf(const OdDgElement& e, OdDgDatabase* db)
{
  std::vector<Instance> out;
  for (const OdDgXAttributeEntry& x : e.getXAttributes(0xECDA0000))
  {
    OdDgElementSchemaXAttributePtr a = OdDgElementSchemaXAttribute::createObject();
    a->readRawData(binaryOf(x.data), db);
    out.push_back({x.xAttributeId, a->getPrototypeId(), a->getSchema(db)});
  }
  return out;
}

std::vector<OdUInt32> kindsOf(const std::vector<Instance>& list)
{
  std::vector<OdUInt32> out;
  for (const Instance& i : list)
    out.push_back(i.schema->getType());
  return out;
}

template <class T> std::vector<OdSmartPtr<T>> ofKind(const std::vector<Instance>& list)
{
  std::vector<OdSmartPtr<T>> out;
  for (const Instance& i : list)
    if (OdSmartPtr<T> s = T::cast(i.schema.get()))
      out.push_back(s);
  return out;
}

enum Kind : OdUInt32
{
  kTableData = 0,
  kCellData = 1,
  kColumnData = 2,
  kEdgeRun = 3,
  kFill = 4,
  kMergeData = 5,
  kRowData = 6,
  kSymbology = 7
};

OdDgTableCellSymbology invisible()
{
  OdDgTableCellSymbology s;
  s.setVisible(false);
  return s;
}

class TableSchemaSave : public tablesave::TableInDatabase
{
protected:
  // The save as the file writer runs it.
  void store(OdDgTableElement& t) { t.record().preWriteFields(nullptr); }
};
} // namespace

TEST_F(TableSchemaSave, AnEditedTableWritesItsKindsInOrderUnderThePrototype)
{
  OdDgTableElementPtr t = placedTable(1, 4);
  OdDgTableElementImpl& r = t->record();
  // One invisible top edge in column 2; a locked row; odd and even fills
  // of one colour; a cell fill of another; text weight set.
  r.getCell(0, 2)->setTopEdgeSymbologyInternal(invisible());
  r.getRow(0)->setHeightLock(true);
  t->setOddRowFillOn(true);
  t->setOddRowFillColor(3);
  t->setEvenRowFillOn(true);
  t->setEvenRowFillColor(3);
  r.getCell(0, 1)->setFillColor(9);
  t->setTextWeight(4, false);
  ASSERT_TRUE(r.isDataChanged());

  store(*t);
  EXPECT_FALSE(r.isDataChanged());
  EXPECT_TRUE(r.getPropagateChanges());
  const OdUInt16 index = getTablePrivateSchemaIndex(db.get());
  ASSERT_NE(0, index);
  EXPECT_EQ(index, r.prototypeId);

  const std::vector<Instance> list = instancesOf(*t, db.get());
  ASSERT_FALSE(list.empty());
  for (std::size_t k = 0; k < list.size(); ++k)
  {
    EXPECT_EQ(k, list[k].xAttrId);
    EXPECT_EQ(index, list[k].prototypeId);
  }
  // Table data, columns (none differ), the locked row, the cells that
  // store, edge runs, fills, symbology; no merges.
  const std::vector<OdUInt32> kinds = kindsOf(list);
  std::vector<OdUInt32> order = kinds;
  std::stable_sort(order.begin(), order.end(), [](OdUInt32 a, OdUInt32 b) {
    const OdUInt32 rank[] = {0, 3, 1, 4, 5, 7, 2, 6};
    return rank[a] < rank[b];
  });
  EXPECT_EQ(order, kinds) << "kinds in output order";
  EXPECT_EQ(1, std::count(kinds.begin(), kinds.end(), kTableData));
  EXPECT_EQ(0, std::count(kinds.begin(), kinds.end(), kColumnData));
  EXPECT_EQ(1, std::count(kinds.begin(), kinds.end(), kRowData));
  EXPECT_EQ(0, std::count(kinds.begin(), kinds.end(), kMergeData));

  const auto fills = ofKind<OdDgFillTableElementSchema>(list);
  ASSERT_EQ(2u, fills.size()) << "odd and even share key 1";
  EXPECT_EQ(1, fills[0]->getKey());
  EXPECT_EQ(3, fills[0]->getColor());
  EXPECT_EQ(2, fills[1]->getKey());
  EXPECT_EQ(9, fills[1]->getColor());

  const auto table = ofKind<OdDgTableDataTableElementSchema>(list);
  ASSERT_EQ(1u, table.size());
  EXPECT_EQ(1, table[0]->getRowCount());
  EXPECT_EQ(4, table[0]->getColumnCount());
  EXPECT_EQ(1, table[0]->getOddFillSymbKey());
  EXPECT_EQ(1, table[0]->getEvenFillSymbKey());
  EXPECT_EQ(1, table[0]->getTextSymbKey());

  // Key 0 the default edges with their values, key 1 the text with colour
  // not set, key 2 the invisible edge.
  const auto symbology = ofKind<OdDgSymbologyTableElementSchema>(list);
  ASSERT_EQ(3u, symbology.size());
  EXPECT_EQ(0, symbology[0]->getKey());
  EXPECT_FALSE(symbology[0]->getColorAbsent());
  EXPECT_EQ(static_cast<OdInt32>(r.defaultEdgeColor), symbology[0]->getColor());
  EXPECT_EQ(1, symbology[1]->getKey());
  EXPECT_TRUE(symbology[1]->getColorAbsent());
  EXPECT_FALSE(symbology[1]->getWeightAbsent());
  EXPECT_EQ(4, symbology[1]->getWeight());
  EXPECT_EQ(2, symbology[2]->getKey());
  EXPECT_FALSE(symbology[2]->getVisible());

  // Line 0 is cut in three runs: (0,2), (2,1), (0,1); every other line is
  // all default and writes nothing.
  const auto runs = ofKind<OdDgEdgeRunTableElementSchema>(list);
  ASSERT_EQ(3u, runs.size());
  const struct
  {
    OdInt32 start, span, key;
    bool keyAbsent;
  } want[] = {{0, 2, 0, true}, {2, 1, 2, false}, {3, 1, 0, true}};
  for (std::size_t i = 0; i < 3; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(OdDgEdgeRunTableElementSchema::kRowTop, runs[i]->getHostType());
    EXPECT_EQ(0, runs[i]->getRowIndex());
    EXPECT_TRUE(runs[i]->getHostAbsent());
    EXPECT_EQ(want[i].start, runs[i]->getColIndex());
    EXPECT_EQ(want[i].span, runs[i]->getSpan());
    EXPECT_EQ(want[i].keyAbsent, runs[i]->getSymbKeyAbsent());
    if (!want[i].keyAbsent)
      EXPECT_EQ(want[i].key, runs[i]->getSymbKey());
  }
  const auto cells = ofKind<OdDgCellTableElementSchema>(list);
  bool filledCell = false;
  for (const auto& c : cells)
    if (c->getRowIndex() == 0 && c->getColIndex() == 1)
      filledCell = c->getHasFill() && c->getFillKey() == 2;
  EXPECT_TRUE(filledCell);
}

TEST_F(TableSchemaSave, ATableWithoutGridWritesItsSettingsAndDefaultsOnly)
{
  OdDgTableElementPtr t = OdDgTableElement::createObject();
  db->models().front()->addElement(t.get());
  t->setOddRowFillOn(true);
  t->setOddRowFillColor(5);
  store(*t);
  const std::vector<OdUInt32> kinds = kindsOf(instancesOf(*t, db.get()));
  EXPECT_EQ((std::vector<OdUInt32>{kTableData, kFill, kSymbology}), kinds);
  // The extended type marker is there once.
  EXPECT_EQ(1u, t->getXAttributes(0x56EC0000).size());

  // Columns without rows give grid lines without cells: they write
  // nothing, and the save goes through.
  OdDgTableElementPtr columnsOnly = OdDgTableElement::createObject();
  db->models().front()->addElement(columnsOnly.get());
  columnsOnly->insertColumn(0);
  columnsOnly->insertColumn(1);
  ASSERT_EQ(0u, columnsOnly->getRowCount());
  ASSERT_EQ(2u, columnsOnly->getColumnCount());
  store(*columnsOnly);
  EXPECT_FALSE(columnsOnly->record().isDataChanged());
  EXPECT_EQ((std::vector<OdUInt32>{kTableData, kSymbology}), kindsOf(instancesOf(*columnsOnly, db.get())));
}

TEST_F(TableSchemaSave, OnlyTheStoredElementSavesAndOnlyWhenChanged)
{
  OdDgTableElementPtr t = placedTable(2, 2);
  OdDgTableElementImpl& r = t->record();
  ASSERT_TRUE(r.isDataChanged());
  const OdDgByteArray before = t->xAttributeSet();
  // Undo images and copies leave the table as it is, change flag kept.
  OdSmartPtr<OdDgUndoFiler> undo = OdDgUndoFiler::createForWriting(db.get());
  r.preWriteFields(undo.get());
  OdMemoryStreamPtr stream = OdMemoryStream::create(256);
  OdDgFilerPtr copy = OdDgCopyFiler::createObject(stream.get(), db.get());
  r.preWriteFields(copy.get());
  EXPECT_EQ(before, t->xAttributeSet());
  EXPECT_TRUE(r.isDataChanged());

  store(*t);
  const OdDgByteArray saved = t->xAttributeSet();
  EXPECT_NE(before, saved);
  // A second store with no change writes nothing new.
  store(*t);
  EXPECT_EQ(saved, t->xAttributeSet());
  // A row of the default height that is not locked writes no row data; a
  // change of one cell saves again.
  EXPECT_EQ(0u, ofKind<OdDgRowTableElementSchema>(instancesOf(*t, db.get())).size());
  t->getCell(1, 1)->setAlignment(2);
  ASSERT_TRUE(r.isDataChanged());
  store(*t);
  EXPECT_NE(saved, t->xAttributeSet());
}

TEST_F(TableSchemaSave, ACopyDropsTheSourcesInstancesAndLeavesTheSource)
{
  OdDgTableElementPtr t = placedTable(1, 2);
  store(*t);
  const OdDgByteArray saved = t->xAttributeSet();
  ASSERT_FALSE(t->getXAttributes(0xECDA0000).empty());
  OdDgTableElementPtr copy = OdDgTableElement::createObject();
  copy->copyFrom(t.get());
  EXPECT_TRUE(copy->getXAttributes(0xECDA0000).empty());
  EXPECT_TRUE(copy->record().isDataChanged());
  EXPECT_EQ(saved, t->xAttributeSet());
  EXPECT_FALSE(t->record().isDataChanged());
}

TEST_F(TableSchemaSave, AStoredDrawingKeepsTheInstancesItWasSavedWith)
{
  OdDgTableElementPtr t = placedTable(3, 2);
  t->getRow(1)->setHeightLock(true);
  t->getColumn(0)->setWidthLock(true);
  t->getCell(2, 1)->setFillColor(7);
  ASSERT_TRUE(t->addMerge(OdDgTableElementMerge(0, 0, 2, 1)));
  const OdDgElementId id = t->elementId();
  OdDgDatabasePtr back = reloaded(*db, "tablesave");
  OdDgElementPtr stored = back->getElementId(id.getHandle()).openObject();
  ASSERT_FALSE(stored.isNull());
  const OdUInt16 index = getTablePrivateSchemaIndex(back.get());
  ASSERT_NE(0, index) << "the prototype was saved with the drawing";
  const std::vector<Instance> list = instancesOf(*stored, back.get());
  ASSERT_FALSE(list.empty());
  for (const Instance& i : list)
    EXPECT_EQ(index, i.prototypeId);
  const auto table = ofKind<OdDgTableDataTableElementSchema>(list);
  ASSERT_EQ(1u, table.size());
  EXPECT_EQ(3, table[0]->getRowCount());
  EXPECT_EQ(2, table[0]->getColumnCount());
  const auto rows = ofKind<OdDgRowTableElementSchema>(list);
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(1, rows[0]->getIndex());
  EXPECT_TRUE(rows[0]->getHeightLock());
  const auto columns = ofKind<OdDgColumnTableElementSchema>(list);
  ASSERT_EQ(1u, columns.size());
  EXPECT_EQ(0, columns[0]->getIndex());
  EXPECT_TRUE(columns[0]->getWidthLock());
  const auto fills = ofKind<OdDgFillTableElementSchema>(list);
  ASSERT_EQ(1u, fills.size());
  EXPECT_EQ(7, fills[0]->getColor());
  const auto merges = ofKind<OdDgMergeDataTableElementSchema>(list);
  ASSERT_EQ(1u, merges.size());
  EXPECT_EQ(2, merges[0]->getRowCount());
  EXPECT_EQ(1, merges[0]->getColCount());
  // The merge hides the edge between its two cells: that grid line is cut
  // into runs, so edge runs were written.
  EXPECT_FALSE(ofKind<OdDgEdgeRunTableElementSchema>(list).empty());
}

TEST_F(TableSchemaSave, AnUnchangedTableIsStoredAsItStands)
{
  OdDgTableElementPtr t = placedTable(2, 2);
  t->getCell(0, 0)->setFillColor(4);
  store(*t);
  ASSERT_FALSE(t->record().isDataChanged());
  const std::vector<OdDgXAttributeEntry> before = t->getXAttributes(0xECDA0000);
  const OdDgElementId id = t->elementId();
  OdDgDatabasePtr back = reloaded(*db, "tableunchanged");
  OdDgElementPtr stored = back->getElementId(id.getHandle()).openObject();
  ASSERT_FALSE(stored.isNull());
  const std::vector<OdDgXAttributeEntry> after = stored->getXAttributes(0xECDA0000);
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i)
  {
    EXPECT_EQ(before[i].xAttributeId, after[i].xAttributeId);
    EXPECT_EQ(before[i].data, after[i].data);
  }
}

TEST(TableSchemaSaveFiles, TheDrawingsUneditedTableKeepsItsStoredInstances)
{
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/ReadTableDetails_Test.dgn";
  if (access(path.c_str(), R_OK) != 0)
    GTEST_SKIP() << "no table test drawing";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path.c_str()));
  OdDgElementPtr table = db->getElementId(0x45F).openObject();
  ASSERT_FALSE(table.isNull());
  const std::vector<OdDgXAttributeEntry> before = table->getXAttributes(0xECDA0000);
  ASSERT_EQ(54u, before.size());
  const std::string out = "/tmp/vt_dgn_tabledrawing_" + std::to_string(getpid()) + ".dgn";
  db->writeFile(OdString(out.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(out.c_str()));
  std::remove(out.c_str());
  OdDgElementPtr stored = back->getElementId(0x45F).openObject();
  ASSERT_FALSE(stored.isNull());
  const std::vector<OdDgXAttributeEntry> after = stored->getXAttributes(0xECDA0000);
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(before[i].data, after[i].data) << i;
  // No second private prototype was made.
  std::size_t named = 0;
  OdDgPrototypeElementTablePtr prototypes = back->getPrototypeElementTable();
  for (OdDgElementIteratorPtr it = prototypes->createIterator(); !it->done(); it->step())
  {
    OdDgElementPtr e = it->item().openObject();
    if (const OdDgPrototypeElement* p = dynamic_cast<const OdDgPrototypeElement*>(e.get()))
      named += p->getName() == OdString(L"TextTableElementPrivateSchema");
  }
  EXPECT_EQ(1u, named);
}

namespace
{
// The stored drawing of `e` as the cache reader takes it; null when it has
// none, or more than one.
OdDgGeometryCacheXAttributePtr storedCache(const OdDgElement& e, OdDgDatabase* db)
{
  const std::vector<OdDgXAttributeEntry> caches = e.getXAttributes(kOdDgGeometryCacheHandlerId);
  if (caches.size() != 1 || caches[0].xAttributeId != 0)
    return OdDgGeometryCacheXAttributePtr();
  OdDgGeometryCacheXAttributePtr cache =
      OdDgGeometryCacheXAttribute::cast(OdDgGeometryCacheXAttribute::desc()->create().get());
  cache->readRawData(binaryOf(caches[0].data), db);
  return cache;
}

// A table of `rows` x `columns` cells 1 high and 2 wide: a grid with
// something to draw.
void giveSizes(OdDgTableElement& t)
{
  for (OdUInt32 r = 0; r < t.getRowCount(); ++r)
    t.getRow(r)->setHeight(1.0);
  for (OdUInt32 c = 0; c < t.getColumnCount(); ++c)
    t.getColumn(c)->setWidth(2.0);
}

// The cache recorder switched off for a scope, as when the services that
// record caches are not there; put back on every way out.
class NoCacheRecorder
{
public:
  NoCacheRecorder() : m_saved(odDgElementHooks().createGraphicsCache)
  {
    odDgElementHooks().createGraphicsCache = nullptr;
  }
  ~NoCacheRecorder() { odDgElementHooks().createGraphicsCache = m_saved; }
  NoCacheRecorder(const NoCacheRecorder&) = delete;
  NoCacheRecorder& operator=(const NoCacheRecorder&) = delete;

private:
  decltype(OdDgElementHooks::createGraphicsCache) m_saved;
};
} // namespace

// The drawing is recorded as the file writer stores the table, once the
// element's range is settled.
TEST_F(TableSchemaSave, AStoredTableCarriesADrawingOfItsDataTheReaderTakes)
{
  OdDgTableElementPtr t = placedTable(2, 3);
  giveSizes(*t);
  t->getCell(0, 1)->setFillColor(4);
  ASSERT_TRUE(t->getXAttributes(kOdDgGeometryCacheHandlerId).empty());
  const OdUInt64 handle = t->elementId().getHandle();
  t.release();
  OdDgDatabasePtr back = reloaded(*db, "tablecache");
  OdDgTableElementPtr read = OdDgTableElement::cast(back->getElementId(handle).openObject(kDgOpenForWrite).get());
  ASSERT_FALSE(read.isNull());
  OdDgGeometryCacheXAttributePtr cache = storedCache(*read, back.get());
  ASSERT_FALSE(cache.isNull()) << "one cache, X-attribute id 0";
  EXPECT_EQ(0xD02, cache->getHeaderWord());
  EXPECT_GT(cache->getActionCount(), 0u) << "the grid and the fill are drawn";
  EXPECT_TRUE(read->hasGeometryCache());
  EXPECT_FALSE(read->getGeometryCacheActions().empty());
  const OdDgXAttributeEntry first = read->getXAttributes(kOdDgGeometryCacheHandlerId).front();
  EXPECT_EQ(2u, read->getRowCount()) << "the data read back beside the drawing";

  // An edit stores a new drawing in the old one's place.
  read->getCell(1, 2)->setFillColor(6);
  read.release();
  OdDgDatabasePtr again = reloaded(*back, "tablecacheagain");
  OdDgElementPtr stored = again->getElementId(handle).openObject();
  ASSERT_FALSE(stored.isNull());
  ASSERT_FALSE(storedCache(*stored, again.get()).isNull());
  EXPECT_NE(first.data, stored->getXAttributes(kOdDgGeometryCacheHandlerId).front().data);
}

TEST_F(TableSchemaSave, WithoutTheCacheRecorderATableIsStoredWithoutADrawing)
{
  OdDgTableElementPtr t = placedTable(2, 2);
  giveSizes(*t);
  const OdUInt64 handle = t->elementId().getHandle();
  t.release();
  OdDgDatabasePtr back = reloaded(*db, "tablewithcache");
  OdDgTableElementPtr read = OdDgTableElement::cast(back->getElementId(handle).openObject(kDgOpenForWrite).get());
  ASSERT_FALSE(read.isNull());
  ASSERT_FALSE(storedCache(*read, back.get()).isNull());

  NoCacheRecorder off;
  read->getCell(1, 0)->setFillColor(9);
  store(*read);
  // The old drawing showed the table as it was: it goes, and the data is
  // stored all the same.
  EXPECT_TRUE(read->getXAttributes(kOdDgGeometryCacheHandlerId).empty());
  EXPECT_FALSE(read->record().isDataChanged());
  const auto fills = ofKind<OdDgFillTableElementSchema>(instancesOf(*read, back.get()));
  ASSERT_EQ(1u, fills.size());
  EXPECT_EQ(9, fills[0]->getColor());

  // A whole drawing is written and read back the same way.
  read->getCell(0, 1)->setFillColor(11);
  read.release();
  OdDgDatabasePtr again = reloaded(*back, "tablenocache");
  OdDgTableElementPtr last = OdDgTableElement::cast(again->getElementId(handle).openObject().get());
  ASSERT_FALSE(last.isNull());
  EXPECT_TRUE(last->getXAttributes(kOdDgGeometryCacheHandlerId).empty());
  ASSERT_EQ(2u, last->getRowCount());
  EXPECT_TRUE(last->getCell(0, 1)->hasFill());
  EXPECT_EQ(11u, last->getCell(0, 1)->getFillColor());
  EXPECT_EQ(9u, last->getCell(1, 0)->getFillColor());
}

// Whatever a filer is for, it is no save of the element: the file writer,
// which gives none, is the only store. A state block of the element (as an
// undo hand-over writes it through a plain file filer) leaves it too.
TEST_F(TableSchemaSave, NoFilerOfAnyKindRebuildsTheTable)
{
  OdDgTableElementPtr t = placedTable(2, 2);
  OdDgTableElementImpl& r = t->record();
  ASSERT_TRUE(r.isDataChanged());
  const OdDgByteArray before = t->xAttributeSet();
  OdMemoryStreamPtr stream = OdMemoryStream::create(256);
  OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
  const struct
  {
    const char* name;
    OdDgFilerPtr filer;
  } filers[] = {
      {"file filer", OdDgFileFiler::createObject(stream.get(), db.get())},
      {"wblock clone filer", OdDgWblockCloneFilerImpl::createObject(mapping.get())},
      {"deep clone filer", OdDgDeepCloneFilerImpl::createObject(mapping.get())},
      {"undo filer", OdDgUndoFiler::createForWriting(db.get())},
  };
  for (const auto& f : filers)
  {
    SCOPED_TRACE(f.name);
    ASSERT_FALSE(f.filer.isNull());
    r.preWriteFields(f.filer.get());
    EXPECT_EQ(before, t->xAttributeSet());
    EXPECT_TRUE(r.isDataChanged());
  }
  OdMemoryStreamPtr block = OdMemoryStream::create(1024);
  OdDgFileFilerPtr state = OdDgFileFiler::createObject(block.get(), db.get());
  t->writeAllFields(state.get());
  EXPECT_EQ(before, t->xAttributeSet());
  EXPECT_TRUE(r.isDataChanged());
  EXPECT_GT(state->length(), 0u);

  store(*t);
  EXPECT_NE(before, t->xAttributeSet());
  EXPECT_FALSE(r.isDataChanged());
}
