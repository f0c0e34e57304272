// The stored layout of a variables list's parameters: the fixed prototype
// schemas and names, value texts both ways, the list element's
// descriptions and value blocks read into records and written back, and
// the stored figures of the sample drawings, which must come back byte for
// byte.

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <map>

#include "VariablesTestSupport.h"
#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "elements/DgElement.h"
#include "variables/DgParameterStorage.h"
#include "variables/DgVariableUnits.h"
#include "variables/DgVariablesList.h"
#include "OdAnsiString.h"

using namespace OdDgParameterStorage;

using dgntest::narrow;

namespace
{
// Flattens a schema to "name:type" pairs parted by spaces, so a whole layout compares as one
// string. An item without a name shows as ":100", the way each component schema begins. Parent
// index and flag are checked on the way, so callers get those checks without asking.
std::string itemsOf(const OdDgPrototypeSchema& schema)
{
  std::string out;
  for (OdUInt32 i = 0; i < schema.getItemCount(); ++i)
  {
    const OdDgPrototypeSchemaItem item = schema.getItem(i);
    out += (i ? " " : "") + narrow(item.getName()) + ":" + std::to_string(item.getType());
    EXPECT_EQ(0, item.getParentIndex());
    EXPECT_FALSE(item.getFlag());
  }
  return out;
}
} // namespace

TEST(ParameterStorageLayout, ComponentSchemasInIdOrder)
{
  const std::vector<OdDgPrototypeSchema> schemas = componentSchemas();
  ASSERT_EQ(5u, schemas.size());
  // The row number is the schema id. Both the order of the rows and the order of the items within
  // a row are part of the layout.
  const char* expected[][2] = {
    {"DgnActiveParameters", ":100 ParameterValuesContainer:0 PresentationFilterOverrides:9 "
                            "CellPresentationFilterOverrides:9 DomainParamMetadata:9 ExpressionTable:1"},
    {"DgnCellParameters", ":100 ParameterValuesContainer:0 CellPresentationFilterOverrides:9"},
    {"DgnParameterSet", ":100 ParameterSetSortOrder:5 ParameterValuesContainer:0 PresentationFilterOverrides:9 "
                        "ParameterSetName:9 ParameterSetDescription:9"},
    {"DgnParameterValues", ":100 ParameterValuesContainer:0"},
    {"DgnParameterValuesContainer", ":100 Adhoc_Type:5 Adhoc_IsReadOnly:2 Adhoc_IsHidden:2 Meta_DefinitionScope:2 "
                                    "Meta_Hidden:2 Adhoc_Name:9 Adhoc_Value:9 Adhoc_Label:9 Adhoc_ExtendType:9 "
                                    "Adhoc_Unit:9"},
  };
  for (OdUInt16 id = 0; id < 5; ++id)
  {
    EXPECT_EQ(id, schemas[id].getId());
    EXPECT_EQ(expected[id][0], narrow(schemas[id].getName()));
    EXPECT_EQ(expected[id][0], narrow(componentSchemaName(id)));
    EXPECT_EQ(expected[id][1], itemsOf(schemas[id]));
  }
  // Ids run from 0 to 4; the first one past the end gives an empty name.
  EXPECT_TRUE(componentSchemaName(5).isEmpty());
  EXPECT_EQ("DgnComponentSchema", narrow(componentPrototypeName()));
}

TEST(ParameterStorageLayout, PrototypeAndSchemaNames)
{
  // "DgnComponent" (12), three underscores (3) and "DgnCustomItemTypes_" (19) make 34.
  EXPECT_EQ(34, itemTypePrototypePrefix().getLength());
  EXPECT_EQ("DgnComponent___DgnCustomItemTypes_Doors", narrow(itemTypePrototypeName(OdString(L"Doors"))));
  // The prefix is matched with its case and cut off. The prefix alone leaves an empty library
  // name, the same answer as for a name that has no such prefix, so an empty result doesn't tell
  // the two apart.
  struct Case
  {
    const wchar_t* prototype;
    const char* library;
  } cases[] = {
    {L"DgnComponent___DgnCustomItemTypes_Doors", "Doors"},
    {L"DgnComponent___DgnCustomItemTypes_", ""},
    {L"DgnComponentSchema", ""},
    {L"dgncomponent___dgncustomitemtypes_Doors", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.library, narrow(libraryNameOfPrototype(OdString(c.prototype)))) << narrow(OdString(c.prototype));
  EXPECT_EQ("Door_DgnActiveParameters", narrow(activeParametersSchemaName(OdString(L"Door"))));
  EXPECT_EQ("Door_DgnParameterSet", narrow(parameterSetSchemaName(OdString(L"Door"))));
}

TEST(ParameterStorageLayout, BlockKindOfSchemaName)
{
  // A name is either one of the two schema names by itself or an item type, an underscore and that
  // schema name. "Door_DgnParameterSet" gives "Door", while "_DgnParameterSet" has nothing before
  // the underscore and counts as kOther. Case matters here too.
  struct Case
  {
    const wchar_t* name;
    ValueBlock::Kind kind;
    const char* itemType;
  } cases[] = {
    {L"DgnActiveParameters", ValueBlock::kActive, ""},
    {L"DgnParameterSet", ValueBlock::kParameterSet, ""},
    {L"Door_DgnActiveParameters", ValueBlock::kActive, "Door"},
    {L"Door_DgnParameterSet", ValueBlock::kParameterSet, "Door"},
    {L"_DgnParameterSet", ValueBlock::kOther, ""},
    {L"DgnCellParameters", ValueBlock::kOther, ""},
    {L"Door_DgnCellParameters", ValueBlock::kOther, ""},
    {L"dgnactiveparameters", ValueBlock::kOther, ""},
    {L"", ValueBlock::kOther, ""},
  };
  for (const Case& c : cases)
  {
    // Starts with a text so that the plain names, which have no item type, are seen to overwrite
    // it with an empty one. For kOther the content is left unchecked.
    OdString itemType(L"stale");
    EXPECT_EQ(c.kind, blockKindOfSchema(OdString(c.name), &itemType)) << narrow(OdString(c.name));
    if (c.kind != ValueBlock::kOther)
    {
      EXPECT_EQ(c.itemType, narrow(itemType)) << narrow(OdString(c.name));
    }
  }
}

TEST(ParameterStorageValues, TextsOfValues)
{
  // Reals are written with up to 17 significant digits and without trailing zeros, enough for a
  // double to read back as the same value. 1.2 stays "1.2", but the double nearest 0.8 needs
  // "0.80000000000000004". Shorter output would lose the exact value.
  struct Case
  {
    OdDgVariableValueVariant value;
    const char* text;
  } cases[] = {
    {OdDgVariableValueVariant(OdDgVariableType::kDistance, 2.0), "2"},
    {OdDgVariableValueVariant(OdDgVariableType::kDistance, 1.2), "1.2"},
    {OdDgVariableValueVariant(OdDgVariableType::kDistance, 0.8), "0.80000000000000004"},
    {OdDgVariableValueVariant(OdDgVariableType::kArea, 0.6), "0.59999999999999998"},
    {OdDgVariableValueVariant(OdDgVariableType::kScalar, -0.5), "-0.5"},
    {OdDgVariableValueVariant(OdDgVariableType::kAngle, 1e300), "1.0000000000000001e+300"},
    {OdDgVariableValueVariant(OdInt32(-7)), "-7"},
    {OdDgVariableValueVariant(true), "true"},
    {OdDgVariableValueVariant(false), "false"},
    {OdDgVariableValueVariant(), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text, narrow(storedValueText(c.value))) << c.text;
}

TEST(ParameterStorageValues, ParsedTextsWithRangeChecks)
{
  // `whole`: the text is wholly the number; the value is what loading
  // takes either way (the leading number, else 0).
  struct Case
  {
    // Holds its own length, so the row with a zero unit in the middle keeps the digits behind it.
    std::wstring text;
    OdInt32 type;
    // Not the same as a useful value: "1" as a boolean is accepted whole yet reads as false, while
    // "2.5" as an integer is not whole but still loads as 2. Numbers out of range, such as
    // 2147483648 for an integer or 1e999 for a real, load as 0.
    bool whole;
    double real;
    OdInt32 integer;
    bool flag;
  } cases[] = {
    {L"2", OdDgVariableType::kDistance, true, 2.0, 0, false},
    {L"0.80000000000000004", OdDgVariableType::kDistance, true, 0.8, 0, false},
    // A slot's stale digits behind the zero unit are not part of the value.
    {std::wstring(L"2") + L'\0' + L"80000000000000004", OdDgVariableType::kDistance, true, 2.0, 0, false},
    {L"-1.5e3", OdDgVariableType::kArea, true, -1500.0, 0, false},
    {L" +2", OdDgVariableType::kDistance, false, 2.0, 0, false},
    {L"", OdDgVariableType::kDistance, false, 0, 0, false},
    {L"2m", OdDgVariableType::kDistance, false, 2.0, 0, false},
    {L"1e999", OdDgVariableType::kScalar, false, 0, 0, false},
    {L"inf", OdDgVariableType::kScalar, false, 0, 0, false},
    {L"nan", OdDgVariableType::kAngle, false, 0, 0, false},
    {L"\x0662", OdDgVariableType::kScalar, false, 0, 0, false},
    {L"4", OdDgVariableType::kInteger, true, 0, 4, false},
    {L"-2147483648", OdDgVariableType::kInteger, true, 0, -2147483647 - 1, false},
    {L"2147483648", OdDgVariableType::kInteger, false, 0, 0, false},
    {L"2.5", OdDgVariableType::kInteger, false, 0, 2, false},
    {L"TrUe", OdDgVariableType::kBoolean, true, 0, 0, true},
    {L"1", OdDgVariableType::kBoolean, true, 0, 0, false},
    {L"false", OdDgVariableType::kBoolean, true, 0, 0, false},
    {L"true ", OdDgVariableType::kBoolean, true, 0, 0, false},
    {L"2", OdDgVariableType::kNone, false, 0, 0, false},
    {L"2", 9, false, 0, 0, false},
  };
  for (const Case& c : cases)
  {
    // The length is passed explicitly; going by the terminator would cut the text at its zero unit
    // before storedValueOfText sees the stale digits.
    const OdString text(c.text.c_str(), static_cast<int>(c.text.size()));
    SCOPED_TRACE(narrow(text) + " type " + std::to_string(c.type));
    // Starts as the opposite of what is expected, so a call that leaves the flag untouched fails.
    bool whole = !c.whole;
    const OdDgVariableValueVariant out = storedValueOfText(text, c.type, &whole);
    EXPECT_EQ(c.whole, whole);
    // A type without a value form, be it kNone or a number that is no type, gives a value of type
    // kNone; there is nothing further to compare.
    if (c.type == OdDgVariableType::kNone || c.type == 9)
    {
      EXPECT_EQ(OdDgVariableType::kNone, out.getType());
      continue;
    }
    EXPECT_EQ(c.type, out.getType());
    if (c.type == OdDgVariableType::kInteger)
      EXPECT_EQ(c.integer, out.getIntegerValue());
    else if (c.type == OdDgVariableType::kBoolean)
    {
      EXPECT_EQ(c.flag, out.getBooleanValue());
      // The list class has its own reading of boolean texts, and the two have to agree on each of
      // these rows.
      EXPECT_EQ(c.flag, OdDgVariablesList::parseBooleanText(text));
    }
    else
      EXPECT_EQ(c.real, out.getRealValue());
  }
}

TEST(ParameterStorageValues, ValueKindsOfTypes)
{
  // Indexed by the variable type's number: type 0 gives 0, type 4 gives 1, type 5 gives 5 and the
  // others give 3. A type added behind 6 needs an entry here and a higher loop bound.
  const OdInt32 kinds[] = {0, 3, 3, 3, 1, 5, 3};
  for (OdInt32 type = 0; type <= 6; ++type)
    EXPECT_EQ(kinds[type], valueKindOfType(type)) << type;
}

// ---------------------------------------------------------------------------

namespace
{
// A copy of the raw X-attributes of both handlers, each as its id and its bytes. Being a copy, it
// stays as it was when the element is written afterwards. The vectors compare in order, so swapped
// entries count as a difference as well as changed bytes.
struct StoredBytes
{
  std::vector<std::pair<OdUInt32, std::vector<OdUInt8>>> descriptions, blocks;
  bool operator==(const StoredBytes& o) const { return descriptions == o.descriptions && blocks == o.blocks; }
};

StoredBytes bytesOf(const OdDgElement& e)
{
  StoredBytes out;
  // The two handlers are kept apart, so a test can compare the value blocks alone.
  for (const OdDgXAttributeEntry& x : e.getXAttributes(kDescriptionHandlerId))
    out.descriptions.emplace_back(x.xAttributeId, std::vector<OdUInt8>(x.data.begin(), x.data.end()));
  for (const OdDgXAttributeEntry& x : e.getXAttributes(kValueBlockHandlerId))
    out.blocks.emplace_back(x.xAttributeId, std::vector<OdUInt8>(x.data.begin(), x.data.end()));
  return out;
}

class ParameterStorageFiles : public DgnV8FilesFixture
{
protected:
  static std::string pathOf(const char* file) { return std::string(VT_TESTDATA) + "/dgn/v8/mspython/" + file; }
  // Opens each file once to see whether it is there. Tests call this before they read anything and
  // skip when a sample is absent, so a checkout without the sample data doesn't fail.
  static bool have(std::initializer_list<const char*> files)
  {
    for (const char* file : files)
    {
      FILE* f = fopen(pathOf(file).c_str(), "rb");
      if (!f)
        return false;
      fclose(f);
    }
    return true;
  }

  // The variables lists of one sample drawing, in stub order.
  template <class Visit>
  void forEachList(const char* file, Visit visit)
  {
    const std::string path = pathOf(file);
    // Replaces the database of the file read before, but adds to `lists` without emptying it. A
    // test that reads several files has to clear `lists` between them.
    db = services->createDatabase();
    db->readFile(OdString(path.c_str()));
    db->forEachStub([&](OdDgElementStub& stub) {
      // Each element is opened, but only variables lists are kept; for the others the cast gives
      // null.
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (!OdDgVariablesList::cast(e.get()).isNull())
        lists.push_back(e);
    });
    // The visits start once the walk over the stubs is finished, so a visitor that writes to its
    // element doesn't do so in the middle of that walk.
    for (const OdDgElementPtr& e : lists)
      visit(*e);
  }

  OdDgDatabasePtr db;
  // Declared after `db`, so it is destroyed first and the elements are let go before the fixture's
  // database pointer.
  std::vector<OdDgElementPtr> lists;
};

// Value texts by variable label, one per block in block order.
std::map<std::string, std::vector<std::string>> textsByBlock(const Storage& s)
{
  // Points into `s`, which has to stay unchanged while the map is in use. Should two descriptions
  // share a key, the later one would win.
  std::map<OdUInt32, const Description*> byKey;
  for (const Description& d : s.descriptions)
    byKey[d.key] = &d;
  std::map<std::string, std::vector<std::string>> out;
  for (const ValueBlock& b : s.blocks)
    for (OdUInt32 key : b.valueKeys)
    {
      auto it = byKey.find(key);
      // A key without a description fails the test but is then passed over, so the end iterator is
      // never dereferenced.
      EXPECT_NE(byKey.end(), it) << key;
      if (it != byKey.end())
        out[narrow(it->second->label)].push_back(narrow(it->second->valueText));
    }
  return out;
}
} // namespace

TEST_F(ParameterStorageFiles, SmallAndLargeListsOfTheCountSample)
{
  // One row for each list, in stub order. The figures hang together: 18 and 6 of the two kind
  // codes make the 24 descriptions, which is also 6 labels in 4 blocks; 88 and 22 make 110, or 22
  // labels in 5 blocks.
  struct Figures
  {
    std::size_t descriptions;
    OdUInt32 firstKey, lastKey;
    int kind508, kind512;
    std::vector<std::string> setNames;
    // In block order like the names. The second list's {1, 0, 2, 3} shows that blocks are not
    // stored sorted by this number.
    std::vector<OdInt32> sortOrders;
  } figures[] = {
    {24, 64, 91, 18, 6, {"High Railing", "Standard Height", "Low Railing"}, {0, 1, 2}},
    {110, 251, 404, 88, 22, {"Std Open", "Std Closed", "Narrow Closed", "Narrow Open"}, {1, 0, 2, 3}},
  };
  if (!have({"CellsCountSample.dgn"}))
    GTEST_SKIP() << "no CellsCountSample.dgn";
  std::vector<Storage> stored;
  forEachList("CellsCountSample.dgn", [&](OdDgElement& e) {
    // The record is added first and filled in place, so readStorage writes straight into the
    // vector's element.
    stored.emplace_back();
    readStorage(e, stored.back());
  });
  // Must stop the test on failure: both entries are indexed from here on.
  ASSERT_EQ(2u, stored.size());
  for (std::size_t i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    const Storage& s = stored[i];
    const Figures& f = figures[i];
    ASSERT_EQ(f.descriptions, s.descriptions.size());
    EXPECT_EQ(f.firstKey, s.descriptions.front().key);
    EXPECT_EQ(f.lastKey, s.descriptions.back().key);
    int k508 = 0, k512 = 0;
    for (const Description& d : s.descriptions)
    {
      EXPECT_TRUE(d.readable);
      EXPECT_FALSE(d.isStructure);
      k508 += d.kindCode == -508;
      k512 += d.kindCode == -512;
      // Every stored text reads as its type, and the text written for
      // that value reads as the same value again.
      const OdInt32 type = OdDgVariableUnits::variableTypeFromName(d.typeName);
      bool whole = false, wholeAgain = false;
      // Text to value, value to text and back to a value. The values are compared and not the
      // texts, so a different spelling of the same number would pass while a lost digit would not.
      const OdDgVariableValueVariant v = storedValueOfText(d.valueText, type, &whole);
      ASSERT_TRUE(whole) << narrow(d.valueText);
      const OdDgVariableValueVariant back = storedValueOfText(storedValueText(v), type, &wholeAgain);
      ASSERT_TRUE(wholeAgain) << narrow(d.valueText);
      EXPECT_EQ(v.getType(), back.getType());
      EXPECT_EQ(v.getRealValue(), back.getRealValue()) << narrow(d.valueText);
      EXPECT_EQ(v.getIntegerValue(), back.getIntegerValue()) << narrow(d.valueText);
      EXPECT_EQ(valueKindOfType(type), d.valueKind) << narrow(d.label);
    }
    EXPECT_EQ(f.kind508, k508);
    EXPECT_EQ(f.kind512, k512);
    // One more block than there are set names, because block 0 holds the active values. That is
    // also why the loop below starts at 1 and looks up `b - 1`.
    ASSERT_EQ(f.setNames.size() + 1, s.blocks.size());
    EXPECT_EQ(ValueBlock::kActive, s.blocks[0].kind);
    EXPECT_EQ("DgnActiveParameters", narrow(s.blocks[0].schemaName));
    for (std::size_t b = 1; b < s.blocks.size(); ++b)
    {
      EXPECT_EQ(ValueBlock::kParameterSet, s.blocks[b].kind);
      EXPECT_EQ(f.setNames[b - 1], narrow(s.blocks[b].setName));
      EXPECT_EQ(f.sortOrders[b - 1], s.blocks[b].sortOrder);
    }
    // Every description belongs to exactly one block.
    std::size_t keys = 0;
    for (const ValueBlock& b : s.blocks)
      keys += b.valueKeys.size();
    EXPECT_EQ(f.descriptions, keys);
  }

  const auto small = textsByBlock(stored[0]);
  EXPECT_EQ(6u, small.size());
  // Texts in block order: the active values, then High Railing, Standard Height and Low Railing.
  // Post_H is 2 when active and 2, 1.2 and 0.8 in the sets, so the active values shown here are
  // those of High Railing. Only four of the six labels are listed.
  const std::map<std::string, std::vector<std::string>> expected = {
    {"Post_H", {"2", "2", "1.2", "0.80000000000000004"}},
    {"Post_V_Dist", {"0.5", "0.5", "0.59999999999999998", "0.40000000000000002"}},
    {"Array_C", {"4", "4", "2", "2"}},
    {"Post_H_Dist", {"1", "1", "1", "1"}},
  };
  // A label that is absent makes at() throw, which gtest reports as a failure; operator[] is not
  // available on a const map.
  for (const auto& row : expected)
    EXPECT_EQ(row.second, small.at(row.first)) << row.first;
  for (const Description& d : stored[0].descriptions)
  {
    if (d.label == OdString(L"Array_C"))
    {
      EXPECT_EQ("BindableInteger", narrow(d.typeName));
    }
  }
  // Post_H_Dist is Railing_L / 2 and read-only; two rows of expressions,
  // each an expression variable in its stored form.
  ASSERT_EQ(2u, stored[0].blocks[0].expressions.size());
  for (const Storage& s : stored)
    for (const ExpressionRow& row : s.blocks[0].expressions)
    {
      SCOPED_TRACE(narrow(row.name));
      EXPECT_FALSE(row.expression.isEmpty());
      // The row is turned into an expression variable and back. The root item is checked in
      // between, so a conversion that carried over just the name would not pass.
      const OdDgExpressionVariablePtr expression = expressionOfRow(row);
      EXPECT_EQ(row.name, expression->getName());
      ASSERT_FALSE(expression->getRootItem().isNull());
      const ExpressionRow back = rowOfExpression(*expression);
      EXPECT_EQ(row.name, back.name);
      EXPECT_TRUE(row.expression == back.expression);
    }
  EXPECT_EQ("_LOCAL_Variable_3", narrow(stored[0].blocks[0].expressions[0].name));

  const auto large = textsByBlock(stored[1]);
  EXPECT_EQ(22u, large.size());
  bool whole[3] = {};
  // Index 0 is the active block, and type 1 reads the text as a real.
  const OdDgVariableValueVariant h = storedValueOfText(OdString(large.at("Door_H")[0].c_str()), 1, &whole[0]);
  const OdDgVariableValueVariant base = storedValueOfText(OdString(large.at("Panel_Base_H")[0].c_str()), 1, &whole[1]);
  const OdDgVariableValueVariant panel = storedValueOfText(OdString(large.at("Panel_H")[0].c_str()), 1, &whole[2]);
  ASSERT_TRUE(whole[0] && whole[1] && whole[2]);
  EXPECT_EQ("2.34", large.at("Door_H")[0]);
  EXPECT_EQ("0.10000000000000001", large.at("Panel_Base_H")[0]);
  EXPECT_EQ("2.2399999999999998", large.at("Panel_H")[0]);
  // Exact equality is intended: 2.34 less 0.10000000000000001 gives 2.2399999999999998 in doubles,
  // the very text stored for Panel_H. It holds only if all three texts are read without losing a
  // digit.
  EXPECT_EQ(panel.getRealValue(), h.getRealValue() - base.getRealValue());
}

TEST_F(ParameterStorageFiles, OneDescriptionListsOfTheCellLibraries)
{
  if (!have({"Barrier.cel", "exampleCells.cel", "ParametricCellOnCurveSample.dgn"}))
    GTEST_SKIP() << "no sample cell libraries";
  for (const char* file : {"Barrier.cel", "exampleCells.cel", "ParametricCellOnCurveSample.dgn"})
  {
    SCOPED_TRACE(file);
    // Without this the lists of the file before would be visited again, and the count of one would
    // fail from the second file on. It also drops those elements before forEachList replaces their
    // database.
    lists.clear();
    std::vector<Storage> stored;
    forEachList(file, [&](OdDgElement& e) {
      stored.emplace_back();
      readStorage(e, stored.back());
    });
    ASSERT_EQ(1u, stored.size());
    ASSERT_EQ(1u, stored[0].descriptions.size());
    ASSERT_EQ(1u, stored[0].blocks.size());
    const Description& d = stored[0].descriptions[0];
    EXPECT_EQ("_LOCAL_Dim", narrow(d.name));
    EXPECT_EQ("Blength", narrow(d.label));
    EXPECT_EQ("Distance", narrow(d.typeName));
    EXPECT_EQ(ValueBlock::kActive, stored[0].blocks[0].kind);
    ASSERT_EQ(1u, stored[0].blocks[0].valueKeys.size());
    // The key is the link between the two kinds of record: a block names its values by the keys of
    // their descriptions.
    EXPECT_EQ(d.key, stored[0].blocks[0].valueKeys[0]);
  }
}

TEST_F(ParameterStorageFiles, BlockWithoutDescriptions)
{
  if (!have({"Complex Element Sample dataset.dgn"}))
    GTEST_SKIP() << "no complex element sample";
  std::vector<Storage> stored;
  forEachList("Complex Element Sample dataset.dgn", [&](OdDgElement& e) {
    stored.emplace_back();
    readStorage(e, stored.back());
  });
  ASSERT_EQ(1u, stored.size());
  EXPECT_TRUE(stored[0].descriptions.empty());
  ASSERT_EQ(1u, stored[0].blocks.size());
  // A block with no values is still a readable one; empty and unreadable are different states.
  EXPECT_TRUE(stored[0].blocks[0].readable);
  EXPECT_TRUE(stored[0].blocks[0].valueKeys.isEmpty());
}

TEST_F(ParameterStorageFiles, RecordsWrittenBackGiveTheStoredBytes)
{
  if (!have({"CellsCountSample.dgn", "Barrier.cel", "Complex Element Sample dataset.dgn"}))
    GTEST_SKIP() << "no sample drawings";
  // Counts the lists visited, so the test can't pass by visiting none. The expected 4 are the two
  // lists of the count sample and one from each of the other files.
  int written = 0;
  for (const char* file : {"CellsCountSample.dgn", "Barrier.cel", "Complex Element Sample dataset.dgn"})
  {
    SCOPED_TRACE(file);
    lists.clear();
    forEachList(file, [&](OdDgElement& e) {
      const StoredBytes before = bytesOf(e);
      Storage s;
      readStorage(e, s);
      // The first write has the stored X-attributes still attached to the records and must
      // reproduce descriptions and blocks alike.
      writeStorage(e, s);
      EXPECT_TRUE(before == bytesOf(e));
      // Records that were copied field by field into new ones (nothing
      // kept from the X-attributes read) give the same blocks too.
      for (ValueBlock& b : s.blocks)
        b.stored.release();
      writeStorage(e, s);
      // Only the blocks are compared, since only they had their stored data released before this
      // write.
      EXPECT_EQ(before.blocks, bytesOf(e).blocks);
      ++written;
    });
  }
  EXPECT_EQ(4, written);
}

TEST_F(ParameterStorageFiles, ChangedRecordsChangeOnlyTheirXAttributes)
{
  if (!have({"CellsCountSample.dgn"}))
    GTEST_SKIP() << "no CellsCountSample.dgn";
  // Limits the work to the first list, the small one with three sets. The return in the visitor
  // leaves that one visit and not the loop, and the check after the loop shows that a list was
  // visited at all.
  bool done = false;
  forEachList("CellsCountSample.dgn", [&](OdDgElement& e) {
    if (done)
      return;
    done = true;
    const StoredBytes before = bytesOf(e);
    Storage s;
    readStorage(e, s);
    // Block 2 is the second set, "Standard Height", as block 0 holds the active values.
    s.blocks[2].setName = OdString(L"Medium Railing");
    s.blocks[2].sortOrder = 7;
    s.descriptions[5].valueText = storedValueText(OdDgVariableValueVariant(OdDgVariableType::kDistance, 1.25));
    s.descriptions[5].hidden = true;
    writeStorage(e, s);
    const StoredBytes after = bytesOf(e);
    ASSERT_EQ(before.descriptions.size(), after.descriptions.size());
    ASSERT_EQ(before.blocks.size(), after.blocks.size());
    for (std::size_t i = 0; i < before.descriptions.size(); ++i)
    {
      EXPECT_EQ(before.descriptions[i].first, after.descriptions[i].first);
      // Works in both directions: entry 5 has to differ and each other entry has to be the same.
      // The loop over the blocks does this for entry 2.
      EXPECT_EQ(i != 5, before.descriptions[i].second == after.descriptions[i].second) << i;
    }
    for (std::size_t i = 0; i < before.blocks.size(); ++i)
      EXPECT_EQ(i != 2, before.blocks[i] == after.blocks[i]) << i;

    // Read into a fresh record, so what is checked comes from the element's bytes and not from the
    // records just edited.
    Storage again;
    readStorage(e, again);
    EXPECT_EQ("Medium Railing", narrow(again.blocks[2].setName));
    EXPECT_EQ(7, again.blocks[2].sortOrder);
    // Fields next to the changed ones have to survive the rewrite of their X-attribute, here the
    // value keys and below the label, kind code and key.
    EXPECT_EQ(s.blocks[2].valueKeys, again.blocks[2].valueKeys);
    EXPECT_EQ("1.25", narrow(again.descriptions[5].valueText));
    EXPECT_TRUE(again.descriptions[5].hidden);
    EXPECT_EQ(s.descriptions[5].label, again.descriptions[5].label);
    EXPECT_EQ(s.descriptions[5].kindCode, again.descriptions[5].kindCode);
    EXPECT_EQ(s.descriptions[5].key, again.descriptions[5].key);
  });
  EXPECT_TRUE(done);
}

TEST_F(ParameterStorageFiles, NewRecordsReadBackAsWritten)
{
  if (!have({"CellsCountSample.dgn"}))
    GTEST_SKIP() << "no CellsCountSample.dgn";
  bool done = false;
  forEachList("CellsCountSample.dgn", [&](OdDgElement& e) {
    if (done)
      return;
    done = true;
    Storage s;
    readStorage(e, s);
    const std::size_t descriptions = s.descriptions.size(), blocks = s.blocks.size();
    // Laid out as the stored ones are: the same prototype and schemas.
    Description d;
    // Must not be in use yet; the highest key in this list is 91.
    d.key = 500;
    // Prototype and schema ids are taken over from a stored description, so the new record refers
    // to a layout the drawing already has.
    d.prototypeId = s.descriptions[0].prototypeId;
    d.schemaId = s.descriptions[0].schemaId;
    d.headerWord2 = 3;
    d.kindCode = -508;
    d.readOnly = true;
    d.definitionScope = true;
    d.name = OdString(L"_LOCAL_Count");
    d.valueText = storedValueText(OdDgVariableValueVariant(OdInt32(12)));
    d.label = OdString(L"Count");
    d.typeName = OdDgVariableUnits::variableTypeName(OdDgVariableType::kInteger);
    d.valueKind = valueKindOfType(OdDgVariableType::kInteger);
    s.descriptions.push_back(d);
    ValueBlock b;
    b.key = 9;
    // Taken from block 1, which is a parameter set like the new block. Block 0 holds the active
    // values and has another layout.
    b.prototypeId = s.blocks[1].prototypeId;
    b.schemaId = s.blocks[1].schemaId;
    b.kind = ValueBlock::kParameterSet;
    // Ties the block to the description added above by its key.
    b.valueKeys.push_back(500);
    b.setName = OdString(L"Counted");
    b.setDescription = OdString(L"twelve");
    b.sortOrder = 3;
    s.blocks.push_back(b);
    writeStorage(e, s);

    Storage again;
    readStorage(e, again);
    ASSERT_EQ(descriptions + 1, again.descriptions.size());
    ASSERT_EQ(blocks + 1, again.blocks.size());
    // The new records were appended, and they are expected to come last again after reading.
    const Description& r = again.descriptions.back();
    EXPECT_EQ(500u, r.key);
    // Never set on the new description, as with the hidden flag and the expression flag below:
    // their defaults have to read back as false.
    EXPECT_FALSE(r.isStructure);
    EXPECT_EQ(-508, r.kindCode);
    EXPECT_TRUE(r.readOnly);
    EXPECT_FALSE(r.hidden);
    EXPECT_TRUE(r.definitionScope);
    EXPECT_FALSE(r.hasExpression);
    EXPECT_EQ("_LOCAL_Count", narrow(r.name));
    EXPECT_EQ("12", narrow(r.valueText));
    EXPECT_EQ("Count", narrow(r.label));
    EXPECT_EQ("BindableInteger", narrow(r.typeName));
    EXPECT_TRUE(r.unitsName.isEmpty());
    // The kind for integers, as valueKindOfType gave it.
    EXPECT_EQ(1, r.valueKind);
    const ValueBlock& v = again.blocks.back();
    EXPECT_EQ(9u, v.key);
    EXPECT_EQ(ValueBlock::kParameterSet, v.kind);
    EXPECT_EQ("Counted", narrow(v.setName));
    EXPECT_EQ("twelve", narrow(v.setDescription));
    EXPECT_EQ(3, v.sortOrder);
    ASSERT_EQ(1u, v.valueKeys.size());
    EXPECT_EQ(500u, v.valueKeys[0]);
    // The values follow the parameter set layout.
    ASSERT_FALSE(v.values.isNull());
    // The named items of the DgnParameterSet schema in their order, without the unnamed one in
    // front. PresentationFilterOverrides was not set here but still has its place.
    const char* order[] = {"ParameterSetSortOrder", "ParameterValuesContainer", "PresentationFilterOverrides",
                           "ParameterSetName", "ParameterSetDescription"};
    ASSERT_EQ(5u, v.values->getPropertyCount());
    for (OdUInt32 i = 0; i < 5; ++i)
      EXPECT_EQ(order[i], narrow(v.values->getPropertyAt(i).getName()));
  });
  EXPECT_TRUE(done);
}

TEST(ParameterStorageLayout, ParameterClassesContainer)
{
  EXPECT_EQ("Doors (Parametric Modeling)", narrow(parameterClassesDescription(OdString(L"Doors"))));
  EXPECT_EQ("ECXDProvider", narrow(parameterClassesProvider()));
  EXPECT_EQ("01.00", narrow(parameterClassesVersion()));
  const std::vector<OdDgECSchemaReference> refs = parameterClassesSchemaReferences(OdString(L"Doors"));
  // Schema name, version and prefix. The first three references are fixed, while the fourth is
  // built from the library name passed in.
  const char* expected[][3] = {{"EditorCustomAttributes", "01.03", "beca"},
                               {"Bentley_Standard_CustomAttributes", "01.13", "bsca"},
                               {"DgnComponentSchema", "01.01", "dgncomp"},
                               {"DgnCustomItemTypes_Doors", "01.00", "domain"}};
  ASSERT_EQ(4u, refs.size());
  for (std::size_t i = 0; i < 4; ++i)
  {
    EXPECT_EQ(expected[i][0], narrow(refs[i].getSchemaName()));
    EXPECT_EQ(expected[i][1], narrow(refs[i].getVersion()));
    EXPECT_EQ(expected[i][2], narrow(refs[i].getPrefix()));
  }
  const std::vector<ParameterClass> classes = parameterClassesOf(OdString(L"Door"));
  // Name, label and the two base classes. The bases use the prefixes declared by the references
  // above, "domain" for the library and "dgncomp" for the component schema, so a changed prefix
  // has to change in both places. The parameter set is labelled "Variations" and not with the item
  // type's name.
  const char* rows[][4] = {
    {"Door_DgnActiveParameters", "Door", "domain:Door", "dgncomp:DgnActiveParameters"},
    {"Door_DgnCellParameters", "Door", "domain:Door", "dgncomp:DgnCellParameters"},
    {"Door_DgnParameterSet", "Variations", "domain:Door", "dgncomp:DgnParameterSet"},
  };
  ASSERT_EQ(3u, classes.size());
  for (std::size_t i = 0; i < 3; ++i)
  {
    EXPECT_EQ(rows[i][0], narrow(classes[i].name));
    EXPECT_EQ(rows[i][1], narrow(classes[i].label));
    EXPECT_EQ(rows[i][2], narrow(classes[i].bases[0]));
    EXPECT_EQ(rows[i][3], narrow(classes[i].bases[1]));
  }
}

TEST_F(ParameterStorageFiles, DamagedDescriptionIsKeptAsStored)
{
  if (!have({"Barrier.cel"}))
    GTEST_SKIP() << "no Barrier.cel";
  forEachList("Barrier.cel", [&](OdDgElement& e) {
    // The description cut inside its item: unreadable, kept byte for byte.
    std::vector<OdDgXAttributeEntry> entries = e.getXAttributes(kDescriptionHandlerId);
    ASSERT_EQ(1u, entries.size());
    entries[0].data.resize(40);
    e.replaceXAttributes({kDescriptionHandlerId}, entries);
    // Taken after the cut, so the damaged bytes are the ones that have to come back.
    const StoredBytes before = bytesOf(e);
    Storage s;
    readStorage(e, s);
    ASSERT_EQ(1u, s.descriptions.size());
    EXPECT_FALSE(s.descriptions[0].readable);
    // An edit to an unreadable record must not reach the element: writing puts back the bytes that
    // were read, and the new name is dropped.
    s.descriptions[0].name = OdString(L"ignored");
    writeStorage(e, s);
    EXPECT_TRUE(before == bytesOf(e));
  });
}
