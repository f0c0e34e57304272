// The header words the member schemas of a table write: those of the
// table's prototype on both roads, so that a table saved afresh carries
// what the records of the drawings carry.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "texttables/DgElementSchemaXAttribute.h"
#include "texttables/DgPlacementSchemas.h"
#include "texttables/DgTableElement.h"
#include "texttables/DgTableElementGrid.h"
#include "texttables/DgTableSchemas.h"
#include "OdAnsiString.h"
#include "SchemaFileFixtures.h"

using namespace schematest;

namespace
{
std::vector<OdUInt8> headerOf(const std::vector<OdUInt8>& record)
{
  return std::vector<OdUInt8>(record.begin() + 4, record.begin() + 21);
}

OdUInt32 wordAt(const std::vector<OdUInt8>& record, std::size_t at)
{
  return record[at] | record[at + 1] << 8 | record[at + 2] << 16 | static_cast<OdUInt32>(record[at + 3]) << 24;
}

template <class T> bool fixedAs(const OdRxObject* s, bool& fixed)
{
  OdSmartPtr<T> t = T::cast(s);
  if (t.isNull())
    return false;
  fixed = t->isFixedLayout();
  return true;
}

// Whether a member schema of a table writes its fixed record.
bool isFixed(const OdRxObject* s)
{
  bool fixed = false;
  const bool member =
      fixedAs<OdDgTableDataTableElementSchema>(s, fixed) || fixedAs<OdDgCellTableElementSchema>(s, fixed) ||
      fixedAs<OdDgMergeDataTableElementSchema>(s, fixed) || fixedAs<OdDgRowTableElementSchema>(s, fixed) ||
      fixedAs<OdDgColumnTableElementSchema>(s, fixed) || fixedAs<OdDgFillTableElementSchema>(s, fixed) ||
      fixedAs<OdDgSymbologyTableElementSchema>(s, fixed) || fixedAs<OdDgEdgeRunTableElementSchema>(s, fixed);
  EXPECT_TRUE(member);
  return fixed;
}
} // namespace

TEST(MemberSchemaHeader, AFreshSchemaWritesThePrototypesHeaderWordsOnBothRoads)
{
  OdDgModuleScope module;
  struct Case
  {
    OdUInt32 kind;
    OdDgPrototypeSchema layout;
    bool fixed;
  };
  // Each class under a layout of its name that is not its standard one
  // (the generic road), and the two standard layouts the fixtures have.
  const wchar_t* const classes[] = {L"TableData", L"CellData", L"ColumnData", L"EdgeRun",
                                    L"Fill",      L"MergeData", L"RowData",   L"Symbology"};
  std::vector<Case> cases;
  for (OdUInt32 kind = 0; kind < 8; ++kind)
    cases.push_back({kind, schemaOf(static_cast<OdUInt16>(kind + 3), classes[kind], {{L"Other", 5}}), false});
  cases.push_back({0, standardTableData(4, true), true});
  cases.push_back({1, standardCellData(5), true});
  const std::pair<OdUInt32, OdUInt32> words[] = {{2, 7}, {9, 0x01020304}};
  for (const Case& c : cases)
    for (const auto& w : words)
    {
      SCOPED_TRACE(OdAnsiString(c.layout.getName()).c_str());
      SCOPED_TRACE(c.fixed ? "fixed" : "generic");
      OdDgTablePrototypeData prototype = prototypeWith(3, {c.layout});
      prototype.setHeaderWord1(w.first);
      prototype.setHeaderWord2(w.second);
      OdDgPrototypeBasedElementSchemaPtr s =
          OdDgPrototypeBasedElementSchema::cast(OdDgElementSchema::createByType(c.kind, OdBinaryData()));
      ASSERT_FALSE(s.isNull());
      ASSERT_EQ(c.kind, s->getType());
      ASSERT_TRUE(s->applyPrototype(schematest::prototypeElementOf(prototype)));
      EXPECT_EQ(c.fixed, isFixed(s.get()));
      EXPECT_EQ(w.first, s->getHeaderWord1());
      EXPECT_EQ(w.second, s->getHeaderWord2());
      const std::vector<OdUInt8> record = vec(s->getData());
      ASSERT_GE(record.size(), 21u);
      EXPECT_EQ(3u, record[0] | record[1] << 8);
      EXPECT_EQ(c.layout.getId(), record[2] | record[3] << 8);
      EXPECT_EQ(w.first, wordAt(record, 8));
      EXPECT_EQ(w.second, wordAt(record, 12));
      // Read back by the same prototype: the same words, written again in
      // the same head.
      const OdDgElementSchemaPtr back = odDgElementSchemaFor(bytes(record), c.layout.getId(), schematest::prototypeElementOf(prototype));
      ASSERT_EQ(c.kind, back->getType());
      EXPECT_EQ(w.first, back->getHeaderWord1());
      EXPECT_EQ(w.second, back->getHeaderWord2());
      const std::vector<OdUInt8> again = vec(back->getData());
      ASSERT_GE(again.size(), 21u);
      EXPECT_EQ(std::vector<OdUInt8>(record.begin(), record.begin() + 21),
                std::vector<OdUInt8>(again.begin(), again.begin() + 21));
    }
}

TEST_F(TableSchemaFiles, AnEditedRealTableSavesTheHeaderBytesItsRecordsCarry)
{
  // The header bytes the drawing's records carry, by schema id: one form
  // per class.
  OdDgElementPtr element = OdDgElementId(db->getElementId(0x45F)).openObject();
  ASSERT_FALSE(element.isNull());
  std::map<OdUInt16, std::set<std::vector<OdUInt8>>> stored;
  for (const OdDgXAttributeEntry& x : element->getXAttributes(kElementSchemaHandler))
  {
    ASSERT_GE(x.data.size(), 21u);
    stored[static_cast<OdUInt16>(x.data[2] | x.data[3] << 8)].insert(headerOf(x.data));
  }
  ASSERT_FALSE(stored.empty());
  for (const auto& kind : stored)
    ASSERT_EQ(1u, kind.second.size()) << kind.first;

  OdDgTableElementPtr table = OdDgTableElement::cast(element.get());
  ASSERT_FALSE(table.isNull());
  ASSERT_EQ(11u, table->getRowCount());
  table->setTextWeight(4, false);
  ASSERT_TRUE(table->record().isDataChanged());
  table->record().preWriteFields(nullptr);

  // Every instance written afresh, on either road, carries its class's
  // stored header bytes; the table data and row classes of this drawing
  // take the generic road.
  std::set<OdUInt32> kinds;
  std::set<bool> roads;
  for (const OdDgXAttributeEntry& x : table->getXAttributes(kElementSchemaHandler))
  {
    OdDgElementSchemaXAttributePtr a = OdDgElementSchemaXAttribute::createObject();
    a->readRawData(binary(x), db.get());
    const OdDgElementSchemaPtr schema = a->getSchema(db.get());
    ASSERT_FALSE(schema->isKindOf(OdDgProxyTableElementSchema::desc()));
    const auto found = stored.find(a->getSchemaId());
    ASSERT_NE(stored.end(), found) << a->getSchemaId();
    EXPECT_EQ(*found->second.begin(), headerOf(x.data)) << schema->getType();
    kinds.insert(schema->getType());
    roads.insert(isFixed(schema.get()));
  }
  EXPECT_TRUE(kinds.count(0));
  EXPECT_TRUE(kinds.count(6));
  EXPECT_TRUE(kinds.count(1));
  EXPECT_EQ(2u, roads.size());
}
