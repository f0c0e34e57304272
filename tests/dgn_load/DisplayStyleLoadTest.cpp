// Display styles as a file keeps them (X-attributes of the display style
// table element) become records of the table when the file is read, and
// go back into the table element when it is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <unistd.h>

#include "database/DgDatabase.h"
#include "storage/DgIdMapping.h"
#include "module/DgModule.h"
#include "extensions/DgNamedControls.h"
#include "xml/DgProcessedXml.h"
#include "record/DgXAttributes.h"
#include "DgnFixtures.h"
#include "OdError.h"
#include "extensions/DgExtensionClasses.h"
#include "elements/DgRecordOnlyElements.h"

using namespace dgtest;

namespace
{
constexpr OdUInt32 kStyle = 0x58660000;

// The number of a record: the id of its style document.
OdInt64 numberOf(const OdDgElement& record)
{
  const std::vector<OdDgXAttributeEntry> doc = record.getXAttributes(kStyle);
  return doc.empty() ? -1 : static_cast<OdInt64>(doc.front().xAttributeId);
}

// Number and name of every record of the database's table, in table order.
std::vector<std::pair<OdInt64, std::string>> styles(OdDgDatabase* db)
{
  std::vector<std::pair<OdInt64, std::string>> out;
  OdSmartPtr<OdDgDisplayStyleTable> table = db->getDisplayStyleTable();
  if (table.isNull())
    return out;
  for (const OdDgElementId& id : table->childIds())
  {
    OdDgElementPtr r = id.openObject();
    out.emplace_back(numberOf(*r), str(odDgDisplayStyleName(*r)));
  }
  return out;
}

std::vector<OdUInt8> styleDocument(const char* name)
{
  OdSmartPtr<OdDgProcessedXmlXAttribute> doc =
    OdDgProcessedXmlXAttribute::cast(OdDgDisplayStyleExtXAttribute::desc()->create().get());
  OdDgProcessedXmlItemList list = OdDgProcessedXmlItemList::constructNamed(OdString("DisplayStyle"));
  list.setItem(OdDgProcessedXmlItem::constructText(OdString("Name"), OdString(name)));
  doc->setItemList(list);
  return std::vector<OdUInt8>(doc->getData().begin(), doc->getData().end());
}

OdDgXAttributeEntry entry(OdUInt32 handler, OdUInt32 id, const std::vector<OdUInt8>& data)
{
  OdDgXAttributeEntry e;
  e.handlerId = handler;
  e.xAttributeId = id;
  e.flags = 0x80;
  e.data = data;
  return e;
}

std::vector<std::pair<OdUInt32, OdUInt32>> handlersAndIds(const std::vector<OdDgXAttributeEntry>& all)
{
  std::vector<std::pair<OdUInt32, OdUInt32>> out;
  for (const OdDgXAttributeEntry& e : all)
    out.emplace_back(e.handlerId, e.xAttributeId);
  return out;
}

const std::string kStylesFile = std::string(VT_TESTDATA) + "/dgn/v8/mspython/CellsCountSample.dgn";

bool exists(const std::string& path)
{
  return access(path.c_str(), R_OK) == 0;
}
} // namespace

TEST(DgDisplayStyleLoad, EachStyleOfTheTableElementBecomesARecordUnderItsNumber)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdSmartPtr<OdDgDisplayStyleTable> table = db->getDisplayStyleTable(kDgOpenForWrite);
  OdDgRawXAttributeSet set;
  set.setOwnerHandle(table->elementId().getHandle());
  set.append(entry(0x56EC0000, 1, {0, 0, 0x6F, 0, 0, 0, 0, 0}));
  set.append(entry(kStyle, 0, styleDocument("Wireframe")));
  set.append(entry(0x58EA1001, 0, {1, 2}));                 // legend of style 0
  set.append(entry(0x58EA1001, 0, {3, 4}));                 // a second one stays
  set.append(entry(0x58EA1003, 9, {5}));                    // of no style: stays
  set.append(entry(kStyle, 7, styleDocument("Smooth")));
  set.append(entry(0x58EA1000, 7, {6}));
  set.append(entry(0x12345678, 7, {7}));                    // no companion kind
  table->setXAttributeSet(set.toBytes());
  odDgLoadDisplayStyleRecords(*db, *table);

  EXPECT_EQ(styles(db.get()), (std::vector<std::pair<OdInt64, std::string>>{{0, "Wireframe"}, {7, "Smooth"}}));
  const std::vector<OdDgElementId> records = table->childIds();
  ASSERT_EQ(records.size(), 2u);
  const std::pair<OdUInt32, OdUInt32> expectedOwn[2][2] = {{{kStyle, 0}, {0x58EA1001, 0}}, {{kStyle, 7}, {0x58EA1000, 7}}};
  for (int i = 0; i < 2; ++i)
  {
    OdDgElementPtr r = records[static_cast<std::size_t>(i)].openObject();
    EXPECT_TRUE(r->isKindOf(OdDgDisplayStyleTableRecord::desc()));
    EXPECT_EQ(r->elementId().getHandle(), 0xF00000u + (i ? 7u : 0u));
    EXPECT_EQ(r->ownerId(), table->elementId());
    EXPECT_EQ(handlersAndIds(r->getAllXAttributes()),
              (std::vector<std::pair<OdUInt32, OdUInt32>>{expectedOwn[i][0], expectedOwn[i][1]}));
  }
  EXPECT_EQ(records[0].openObject()->getXAttributes(0x58EA1001).front().data, (OdDgXAttributeBytes{1, 2}));
  // The table's other X-attributes stay in stored order; the companions no
  // style took follow them, by kind: type filter, legend, azimuth-altitude.
  EXPECT_EQ(handlersAndIds(table->getAllXAttributes()),
            (std::vector<std::pair<OdUInt32, OdUInt32>>{{0x56EC0000, 1}, {0x12345678, 7}, {0x58EA1001, 0}, {0x58EA1003, 9}}));
  EXPECT_EQ(odDgDisplayStyleTableGetAt(table.get(), OdString("Smooth")), records[1]);
  // A change writes the record's document anew: the fresh one follows the
  // record's other X-attributes, the only one of its kind.
  {
    OdDgElementPtr r = records[0].openObject(kDgOpenForWrite);
    OdDgDisplayStyleTableRecord* record = dynamic_cast<OdDgDisplayStyleTableRecord*>(r.get());
    ASSERT_NE(record, nullptr);
    record->setName(OdString("Wire"));
    EXPECT_EQ(handlersAndIds(r->getAllXAttributes()),
              (std::vector<std::pair<OdUInt32, OdUInt32>>{{0x58EA1001, 0}, {kStyle, 0}}));
    EXPECT_EQ(r->getXAttributes(kStyle).front().flags, 0x80u) << "the flags the stored one carried";
    record->setName(OdString("Wireframe"));
  }
  // The records are the table's, not the file's: not visited, and the
  // next element gets the handle it would have got without them.
  std::size_t visited = 0;
  db->forEachStub([&](OdDgElementStub& s) { visited += s.handle >= 0xF00000 ? 1 : 0; });
  EXPECT_EQ(visited, 0u);
  EXPECT_LT(db->getNextHandle(), 0xF00000u);

  // Stored back: the documents under their numbers, companions beside them
  // (a second store adds no copy), one extended type; the records stay.
  // The second legend of number 0 goes after the style's own, so that a
  // load gives the style its own legend again.
  odDgStoreDisplayStyleRecords(*table);
  odDgStoreDisplayStyleRecords(*table);
  EXPECT_EQ(handlersAndIds(table->getAllXAttributes()),
            (std::vector<std::pair<OdUInt32, OdUInt32>>{{0x56EC0000, 1},
                                                         {0x12345678, 7},
                                                         {0x58EA1003, 9},
                                                         {kStyle, 0},
                                                         {0x58EA1001, 0},
                                                         {kStyle, 7},
                                                         {0x58EA1000, 7},
                                                         {0x58EA1001, 0}}));
  EXPECT_EQ(table->childIds().size(), 2u);
  OdDgDatabasePtr reread = services->createDatabase();
  OdSmartPtr<OdDgDisplayStyleTable> again = reread->getDisplayStyleTable(kDgOpenForWrite);
  again->setXAttributeSet(table->xAttributeSet());
  odDgLoadDisplayStyleRecords(*reread, *again);
  ASSERT_EQ(again->childIds().size(), 2u);
  EXPECT_EQ(again->childIds()[0].openObject()->getXAttributes(0x58EA1001).front().data, (OdDgXAttributeBytes{1, 2}));
  EXPECT_EQ(again->getXAttributes(0x58EA1001).front().data, (OdDgXAttributeBytes{3, 4}));
  // A table without records keeps nothing of them, but says what it is.
  OdDgDatabasePtr empty = services->createDatabase();
  OdSmartPtr<OdDgDisplayStyleTable> bare = empty->getDisplayStyleTable(kDgOpenForWrite);
  OdDgRawXAttributeSet stale;
  stale.append(entry(kStyle, 3, styleDocument("Old")));
  bare->setXAttributeSet(stale.toBytes());
  odDgStoreDisplayStyleRecords(*bare);
  EXPECT_EQ(handlersAndIds(bare->getAllXAttributes()), (std::vector<std::pair<OdUInt32, OdUInt32>>{{0x56EC0000, 1}}));
}

// A table loaded and stored, then loaded by another database's table and
// stored again, gives the same X-attributes in the same order, whatever
// the order the file kept them in: the companions no style took are
// grouped by kind after the table's other X-attributes on both stores.
TEST(DgDisplayStyleLoad, AStoredTableStoresAlikeAfterASecondLoad)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  typedef std::vector<OdDgXAttributeEntry> Entries;
  const std::vector<Entries> cases = {
      // A companion of no style in front of another X-attribute, and no
      // extended type yet: the new type goes with the table's own.
      {entry(0x58EA1000, 9, {1}), entry(0x12345678, 2, {2}), entry(kStyle, 0, styleDocument("A"))},
      // Kinds interleaved, a second legend of a style and a legend of no
      // style of the same kind.
      {entry(0x58EA1003, 4, {1}), entry(kStyle, 0, styleDocument("A")), entry(0x58EA1001, 0, {2}),
       entry(0x58EA1001, 0, {3}), entry(0x58EA1001, 8, {4}), entry(0x58EA1000, 5, {5}),
       entry(0x56EC0000, 1, {0, 0, 0x6F, 0, 0, 0, 0, 0}), entry(kStyle, 3, styleDocument("B")),
       entry(0x58EA1000, 3, {6}), entry(0x12345678, 1, {7})},
  };
  for (std::size_t c = 0; c < cases.size(); ++c)
  {
    SCOPED_TRACE(c);
    OdDgDatabasePtr db = services->createDatabase();
    OdSmartPtr<OdDgDisplayStyleTable> table = db->getDisplayStyleTable(kDgOpenForWrite);
    OdDgRawXAttributeSet set;
    set.setOwnerHandle(table->elementId().getHandle());
    for (const OdDgXAttributeEntry& e : cases[c])
      set.append(e);
    table->setXAttributeSet(set.toBytes());
    odDgLoadDisplayStyleRecords(*db, *table);
    odDgStoreDisplayStyleRecords(*table);
    const Entries first = table->getAllXAttributes();
    // Nothing of the file is lost on the way.
    EXPECT_GE(first.size(), cases[c].size());

    OdDgDatabasePtr other = services->createDatabase();
    OdSmartPtr<OdDgDisplayStyleTable> copy = other->getDisplayStyleTable(kDgOpenForWrite);
    copy->setXAttributeSet(table->xAttributeSet());
    odDgLoadDisplayStyleRecords(*other, *copy);
    odDgStoreDisplayStyleRecords(*copy);
    const Entries second = copy->getAllXAttributes();
    ASSERT_EQ(handlersAndIds(second), handlersAndIds(first));
    for (std::size_t i = 0; i < first.size(); ++i)
      EXPECT_EQ(second[i].data, first[i].data) << i;
  }
}

TEST(DgDisplayStyleLoad, AFileKeepsItsStylesThroughAReadAndAWrite)
{
  if (!exists(kStylesFile))
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(kStylesFile));
  // The table element holds nine style documents, numbered 0, 1, 3 and 8
  // to 13, and a type filter and a legend of number 10.
  const std::vector<std::pair<OdInt64, std::string>> read = styles(db.get());
  std::vector<OdInt64> numbers;
  for (const auto& s : read)
  {
    numbers.push_back(s.first);
    EXPECT_FALSE(s.second.empty()) << s.first;
  }
  EXPECT_EQ(numbers, (std::vector<OdInt64>{0, 1, 3, 8, 9, 10, 11, 12, 13}));
  OdSmartPtr<OdDgDisplayStyleTable> table = db->getDisplayStyleTable();
  EXPECT_TRUE(table->getXAttributes(kStyle).empty());
  for (const OdDgElementId& id : table->childIds())
  {
    OdDgElementPtr r = id.openObject();
    EXPECT_EQ(odDgDisplayStyleTableGetAt(table.get(), odDgDisplayStyleName(*r)), id);
    const bool tenth = numberOf(*r) == 10;
    EXPECT_EQ(r->getXAttributes(0x58EA1000).size(), tenth ? 1u : 0u);
    EXPECT_EQ(r->getXAttributes(0x58EA1001).size(), tenth ? 1u : 0u);
  }

  const std::string path = tempPath("display_styles.dgn");
  db->writeFile(OdString(path));
  OdDgDatabasePtr again = services->createDatabase();
  again->readFile(OdString(path));
  EXPECT_EQ(styles(again.get()), read);
  std::map<std::string, int> written;
  again->forEachStub([&](OdDgElementStub& s) {
    if (OdDgElementPtr e = OdDgElementId(&s).openObject())
      ++written[str(e->isA()->name())];
  });
  // No record went into the file as an element of its own.
  EXPECT_EQ(written["OdDgDisplayStyleTable"], 1);
  EXPECT_EQ(again->nonModelElementIds().size(), db->nonModelElementIds().size());
  // The first database still has its records.
  EXPECT_EQ(styles(db.get()), read);
  std::remove(path.c_str());
}

TEST(DgDisplayStyleLoad, ClonedStylesMeetTheStylesAFileHolds)
{
  if (!exists(kStylesFile))
    GTEST_SKIP() << "no DGN V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr source = services->createDatabase();
  source->readFile(OdString(kStylesFile));
  const OdDgElementId style = source->getDisplayStyleTable()->childIds().at(2);
  const std::string name = str(odDgDisplayStyleName(*style.openObject()));
  for (int mode : {1, 4})
  {
    SCOPED_TRACE(mode);
    OdDgDatabasePtr into = services->createDatabase();
    into->readFile(OdString(kStylesFile));
    const OdDgElementId held = odDgDisplayStyleTableGetAt(into->getDisplayStyleTable().get(), OdString(name.c_str()));
    ASSERT_FALSE(held.isNull());
    OdDgIdMappingPtr mapping = OdDgIdMapping::createObject(11);
    into->wblockCloneObjects(source.get(), {style}, into->getNonModelElementCollection().get(), mapping.get(), mode);
    OdDgIdPair pair(style);
    ASSERT_TRUE(mapping->lookup(pair));
    const std::vector<std::pair<OdInt64, std::string>> after = styles(into.get());
    if (mode == 1)
    {
      // The style of that name stays and the clone gives way.
      EXPECT_EQ(pair.value, held);
      EXPECT_EQ(after.size(), 9u);
    }
    else
    {
      EXPECT_NE(pair.value, held);
      ASSERT_EQ(after.size(), 10u);
      EXPECT_EQ(after.back().second, "$0$" + name);
    }
  }
}
