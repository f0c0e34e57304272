// Schema values, the prototype-based schema base with its name index and
// conforming to a prototype schema, and the stored binary form of its
// values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "module/DgModule.h"
#include "texttables/DgElementSchema.h"
#include "texttables/DgElementSchemaXAttribute.h"
#include "texttables/DgPlacementSchemas.h"
#include "OdError.h"
#include "SchemaFixtures.h"

using namespace schematest;

namespace
{
// The tests build their schemas through here or through createObject directly. A new schema starts
// with no properties, prototype id 0 and schema id 0, so a test has to set the schema id itself
// before it applies a prototype that stores its schema under another id, such as 4.
OdDgPrototypeBasedElementSchemaPtr newGeneric()
{
  return OdDgPrototypeBasedElementSchema::createObject();
}

// The cast down to the implementation class is unchecked, so it holds only for objects that
// createObject really made as that class. The tests need it to reach the typed setters,
// getValuesData and readValues.
OdDgPrototypeBasedElementSchemaImpl& impl(const OdDgPrototypeBasedElementSchemaPtr& s)
{
  return *static_cast<OdDgPrototypeBasedElementSchemaImpl*>(s.get());
}
} // namespace

// A value keeps one slot per kind next to its current type. A setter fills its own slot and
// switches the type, leaving the other slots alone: after setInt32(5) and setDouble(2.5) the type
// is double, yet getInt32 still gives 5. Code that reads a value must therefore look at getType
// first.
TEST(SchemaValue, SlotsKeepTheirContentWhenTheTypeChanges)
{
  OdDgSchemaValue v;
  EXPECT_TRUE(v.getName().isEmpty());
  EXPECT_EQ(OdDgSchemaValue::kEmpty, v.getType());
  EXPECT_EQ(0, v.getInt32());
  // The null flags of an empty id list are all ones, which reads as -1 through the signed getter.
  // A set bit marks a position without a value.
  EXPECT_EQ(-1, v.getInstanceIdList().getNullFlags());
  v.setInt32(5);
  v.setDouble(2.5);
  EXPECT_EQ(OdDgSchemaValue::kDouble, v.getType());
  EXPECT_EQ(2.5, v.getDouble());
  EXPECT_EQ(5, v.getInt32());
  v.setString(L"a");
  // setEmpty changes the type and leaves the string slot filled, so an empty value can still give
  // back its old text.
  v.setEmpty();
  EXPECT_EQ(OdDgSchemaValue::kEmpty, v.getType());
  EXPECT_EQ(OdString(L"a"), v.getString());

  OdArray<OdUInt8> flags;
  flags.push_back(1);
  OdDgSchemaValue a(L"B", flags);
  OdDgSchemaValue copy = a;
  // Changing the copy must not reach the value it was copied from. The array is taken out,
  // extended and set back, after which the source still holds one flag and the copy two.
  OdArray<OdUInt8> changed = copy.getBoolArray();
  changed.push_back(0);
  copy.setBoolArray(changed);
  EXPECT_EQ(1u, a.getBoolArray().size());
  EXPECT_EQ(2u, copy.getBoolArray().size());
}

TEST(SchemaValue, VariableListsPutByNameAndIgnoreIndexesPastTheEnd)
{
  // The module scope is declared before any variable or schema, so by the rules of C++ it is
  // destroyed last, after the pointers that follow it have let go of their objects. Keep it the
  // first statement of a test.
  OdDgModuleScope module;
  auto variable = [](const wchar_t* name) {
    OdDgExpressionVariablePtr v = OdDgExpressionVariable::createObject();
    v->setName(OdString(name));
    return v;
  };
  OdDgSchemaVariableList empty;
  // put appends when no variable has the given name, so it also works on an empty list.
  empty.put(variable(L"W"));
  EXPECT_EQ(1u, empty.getCount());

  OdDgSchemaVariableList list;
  const OdDgExpressionVariablePtr v = variable(L"V"), w = variable(L"W"), again = variable(L"W");
  list.append(v);
  list.append(w);
  // Here the name W is already at index 1, so put swaps in the new object at that place. The count
  // stays 2 and V keeps index 0; the comparisons are on object addresses, because the old and the
  // new W have equal names.
  list.put(again);
  ASSERT_EQ(2u, list.getCount());
  EXPECT_EQ(again.get(), list.getAt(1).get());
  EXPECT_EQ(v.get(), list.getAt(0).get());
  EXPECT_EQ(v.get(), list.find(L"V").get());
  EXPECT_TRUE(list.find(L"X").isNull());
  // Past the end: a null variable, and nothing changes.
  EXPECT_TRUE(list.getAt(2).isNull());
  // Index 2 equals the count, the first index past the end. setAt must not treat it as an append,
  // so Z cannot be found afterwards.
  list.setAt(2, variable(L"Z"));
  list.removeAt(2);
  EXPECT_EQ(2u, list.getCount());
  EXPECT_TRUE(list.find(L"Z").isNull());

  // A copy of a value refers to the same variables.
  const OdDgSchemaValue value(OdString(L"vars"), list);
  const OdDgSchemaValue copy(value);
  EXPECT_EQ(v.get(), copy.getVariableList().getAt(0).get());
  // getVariableList hands out a list whose entries can be removed without touching the value,
  // although the variables in it are shared. Removing V here leaves two entries in the value.
  OdDgSchemaVariableList edited = copy.getVariableList();
  edited.removeAt(0);
  EXPECT_EQ(2u, value.getVariableList().getCount());
}

// The smallest record is 25 bytes: the prototype id in four bytes, 17 header bytes, then the
// null-flags word at offset 21. With no properties that word is all ones. Other tests build on
// these positions, reading values from offset 21 and changing the first value byte at offset 25.
TEST(ElementSchema, NewGenericSchemaWritesItsIdsHeaderAndFlags)
{
  OdDgModuleScope module;
  OdDgPrototypeBasedElementSchemaPtr s = newGeneric();
  EXPECT_EQ(14u, s->getType());
  EXPECT_EQ(1u, s->getHeaderWord1());
  EXPECT_EQ(0u, s->getHeaderWord2());
  EXPECT_EQ(0xFFFFFFFFu, s->getNullFlags());
  EXPECT_EQ(0u, s->getPropertyCount());
  const std::vector<OdUInt8> expected = {0, 0, 0, 0, 0xDA, 0xEC, 1, 0, 1, 0, 0, 0, 0,    0,    0,   0,
                                         0, 0, 0, 5, 0,    0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(expected, vec(s->getData()));
}

// Names may repeat, and every lookup by name answers with the lowest index. The values go from 1,
// 2 to 3, 2 when setProperty replaces the first A, and removing index 0 then makes the second A
// the one that is found. The name index has to follow each of these changes. Names are
// case-sensitive.
TEST(ElementSchema, LookupsByNameSeeTheFirstOfEqualNames)
{
  OdDgModuleScope module;
  OdDgPrototypeBasedElementSchemaPtr s = newGeneric();
  s->addProperty(OdDgSchemaValue(L"A", OdInt32(1)));
  s->addProperty(OdDgSchemaValue(L"A", OdInt32(2)));
  OdDgSchemaValue v;
  ASSERT_TRUE(s->getProperty(L"A", v));
  EXPECT_EQ(1, v.getInt32());
  EXPECT_TRUE(s->hasProperty(L"A"));
  EXPECT_FALSE(s->hasProperty(L"a"));
  s->setProperty(OdDgSchemaValue(L"A", OdInt32(3)));
  EXPECT_EQ(3, s->getPropertyAt(0).getInt32());
  EXPECT_EQ(2, s->getPropertyAt(1).getInt32());
  s->removePropertyAt(0);
  ASSERT_TRUE(s->getProperty(L"A", v));
  EXPECT_EQ(2, v.getInt32());
  // Indexes past the end change nothing.
  s->setPropertyAt(1, OdDgSchemaValue(L"B", OdInt32(4)));
  // The one remaining property is at index 0, so index 1 in the call before this and index 5 here
  // are both past the end. Neither call appends or removes anything.
  s->removePropertyAt(5);
  EXPECT_EQ(1u, s->getPropertyCount());
  EXPECT_EQ(OdDgSchemaValue::kEmpty, s->getPropertyAt(1).getType());
  EXPECT_TRUE(s->getPropertyAt(1).getName().isEmpty());
  // A failed lookup returns false and leaves the output argument as it was, so a caller can preset
  // a default, here 7.
  OdDgSchemaValue untouched(L"keep", OdInt32(7));
  EXPECT_FALSE(s->getProperty(L"none", untouched));
  EXPECT_EQ(7, untouched.getInt32());
}

// Without the append argument a typed setter replaces the first property of that name, whatever
// kind it had; with it set to true a second property of the same name is added. The list goes from
// one bool X to bool and integer, and then to double and integer.
TEST(ElementSchema, TypedSettersReplaceByNameUnlessAppending)
{
  OdDgModuleScope module;
  OdDgPrototypeBasedElementSchemaPtr s = newGeneric();
  impl(s).setBoolProperty(L"X", true);
  impl(s).setBoolProperty(L"X", true);
  ASSERT_EQ(1u, s->getPropertyCount());
  EXPECT_EQ(OdDgSchemaValue::kBool, s->getPropertyAt(0).getType());
  impl(s).setInt32Property(L"X", 5, true);
  EXPECT_EQ(2u, s->getPropertyCount());
  impl(s).setDoubleProperty(L"X", 1.5, false);
  EXPECT_EQ(OdDgSchemaValue::kDouble, s->getPropertyAt(0).getType());
  EXPECT_EQ(OdDgSchemaValue::kInt32, s->getPropertyAt(1).getType());
}

// A header word can be changed only if the header data is long enough to hold it. With 8 bytes the
// first word still reads as 1 and setting 9 has no effect; with 12 zero bytes the same call takes
// hold, and the second word stays 0.
TEST(ElementSchema, HeaderWordsNeedTheirBytes)
{
  OdDgModuleScope module;
  OdDgPrototypeBasedElementSchemaPtr s = newGeneric();
  s->setHeaderData(bytes(std::vector<OdUInt8>(8, 0)));
  EXPECT_EQ(1u, s->getHeaderWord1());
  s->setHeaderWord1(9);
  EXPECT_EQ(1u, s->getHeaderWord1());
  s->setHeaderData(bytes(std::vector<OdUInt8>(12, 0)));
  s->setHeaderWord1(9);
  EXPECT_EQ(9u, s->getHeaderWord1());
  EXPECT_EQ(0u, s->getHeaderWord2());
}

TEST(ElementSchema, ApplyPrototypeConformsTheValueList)
{
  OdDgModuleScope module;
  OdDgTablePrototypeData p = prototypeWith(3, {schemaOf(4, L"S", {{L"I", 5}, {L"D", 4}, {L"T", 9}})});
  OdDgPrototypeBasedElementSchemaPtr s = newGeneric();
  EXPECT_FALSE(s->applyPrototype(nullptr));
  EXPECT_FALSE(s->applyPrototype(schematest::prototypeElementOf(p))); // schema id 0: none
  // The two failed calls must leave the prototype id at 0, since it is taken over only when a
  // schema with the wanted id is found.
  EXPECT_EQ(0u, s->getPrototypeId());
  s->setSchemaId(4);
  s->addProperty(OdDgSchemaValue(L"gone", OdInt32(1)));
  s->addProperty(OdDgSchemaValue(L"D", OdInt32(2))); // takes the item's kind
  ASSERT_TRUE(s->applyPrototype(schematest::prototypeElementOf(p)));
  EXPECT_EQ(3u, s->getPrototypeId());
  ASSERT_EQ(3u, s->getPropertyCount());
  EXPECT_EQ(OdString(L"I"), s->getPropertyAt(0).getName());
  EXPECT_EQ(OdDgSchemaValue::kInt32, s->getPropertyAt(0).getType());
  EXPECT_EQ(OdDgSchemaValue::kDouble, s->getPropertyAt(1).getType());
  EXPECT_EQ(2.0, s->getPropertyAt(1).getDouble());
  EXPECT_EQ(OdDgSchemaValue::kString, s->getPropertyAt(2).getType());
  EXPECT_FALSE(s->hasProperty(L"gone"));
}

// The prototype a schema lays out and reads by is the prototype element as
// it is at each call: a layout the element takes afterwards is the one the
// next call follows, and one it drops reads nothing more.
TEST(ElementSchema, SchemasFollowThePrototypeElementAsItIsAtEachCall)
{
  OdDgModuleScope module;
  OdDgPrototypeElementPtr e = OdDgPrototypeElement::createObject();
  e->setIndex(3);
  OdDgPrototypeSchema narrow = schemaOf(4, L"S", {{L"I", 5}});
  e->setSchema(narrow);
  OdDgPrototypeBasedElementSchemaPtr s = newGeneric();
  s->setSchemaId(4);
  ASSERT_TRUE(s->applyPrototype(e));
  EXPECT_EQ(3u, s->getPrototypeId());
  ASSERT_EQ(1u, s->getPropertyCount());

  OdDgPrototypeSchema wider = schemaOf(4, L"S", {{L"I", 5}, {L"D", 4}});
  e->setSchema(wider);
  // The element is the same object as before, but its schema 4 now has two items. Applying it
  // again must add D, which shows that the layout was not kept from the first call.
  ASSERT_TRUE(s->applyPrototype(e));
  ASSERT_EQ(2u, s->getPropertyCount());
  EXPECT_EQ(OdString(L"D"), s->getPropertyAt(1).getName());
  const OdBinaryData record = s->getData();
  OdDgPrototypeBasedElementSchemaPtr back = newGeneric();
  ASSERT_TRUE(back->readData(e, record));
  ASSERT_EQ(2u, back->getPropertyCount());
  EXPECT_EQ(OdDgSchemaValue::kDouble, back->getPropertyAt(1).getType());
  EXPECT_EQ(vec(record), vec(back->getData()));

  e->removeSchema(4);
  // A new reader is needed here, because one that has already loaded a record keeps it. With
  // schema 4 removed from the element, neither reading nor applying finds a layout, and both
  // return false.
  OdDgPrototypeBasedElementSchemaPtr none = newGeneric();
  EXPECT_FALSE(none->readData(e, record));
  EXPECT_FALSE(s->applyPrototype(e));
}

// Numbers and bools convert into each other, while a string or a point is not turned into another
// kind but reset to that kind's empty value, so the text 12 becomes 0. Doubles round half away
// from zero, 2.5 to 3 and -2.5 to -3, and too large ones stop at the 32-bit limit, 2147483647 for
// 1e12. A bool is true for anything but zero, 0.25 included.
TEST(ElementSchema, ConformedValuesTakeTheirItemsKindAndReadBack)
{
  OdDgModuleScope module;
  struct Case
  {
    const char* what;
    OdDgSchemaValue value;
    OdInt32 itemType;
    OdDgSchemaValue::Type type;
    double number; // the value read back as a number, where it is one
  };
  const Case cases[] = {
    {"integer to double", OdDgSchemaValue(L"v", OdInt32(-7)), 4, OdDgSchemaValue::kDouble, -7.0},
    {"double to integer, rounded", OdDgSchemaValue(L"v", 2.5), 5, OdDgSchemaValue::kInt32, 3.0},
    {"negative double to integer", OdDgSchemaValue(L"v", -2.5), 5, OdDgSchemaValue::kInt32, -3.0},
    {"huge double to integer", OdDgSchemaValue(L"v", 1e12), 5, OdDgSchemaValue::kInt32, 2147483647.0},
    {"double to bool", OdDgSchemaValue(L"v", 0.25), 2, OdDgSchemaValue::kBool, 1.0},
    {"bool to integer", OdDgSchemaValue(L"v", true), 5, OdDgSchemaValue::kInt32, 1.0},
    {"string to integer: reset", OdDgSchemaValue(L"v", OdString(L"12")), 5, OdDgSchemaValue::kInt32, 0.0},
    {"integer to string: reset", OdDgSchemaValue(L"v", OdInt32(12)), 9, OdDgSchemaValue::kString, 0.0},
    {"point to array: reset", OdDgSchemaValue(L"v", OdGePoint3d(1, 2, 3)), 14, OdDgSchemaValue::kDoubleArray, 0.0},
    {"integer to an unread kind: nothing", OdDgSchemaValue(L"v", OdInt32(4)), 7, OdDgSchemaValue::kEmpty, 0.0},
  };
  for (const Case& c : cases)
  {
    OdDgTablePrototypeData p = prototypeWith(3, {schemaOf(4, L"S", {{L"v", c.itemType}, {L"n", 5}})});
    OdDgPrototypeBasedElementSchemaPtr s = newGeneric();
    s->setSchemaId(4);
    s->addProperty(c.value);
    // The second property is a marker behind the converted one. If the first were written with one
    // width and read with another, the 99 would be read from the wrong bytes.
    s->addProperty(OdDgSchemaValue(L"n", OdInt32(99)));
    ASSERT_TRUE(s->applyPrototype(schematest::prototypeElementOf(p))) << c.what;
    const OdDgSchemaValue v = s->getPropertyAt(0);
    EXPECT_EQ(c.type, v.getType()) << c.what;
    EXPECT_EQ(OdString(L"v"), v.getName()) << c.what;
    const double number = v.getType() == OdDgSchemaValue::kDouble  ? v.getDouble()
                          : v.getType() == OdDgSchemaValue::kInt32 ? v.getInt32()
                          : v.getType() == OdDgSchemaValue::kBool  ? (v.getBool() ? 1.0 : 0.0)
                                                                   : 0.0;
    EXPECT_EQ(c.number, number) << c.what;
    if (c.type == OdDgSchemaValue::kString)
      EXPECT_TRUE(v.getString().isEmpty()) << c.what;
    // The record reads back to the same values and the same bytes.
    const OdBinaryData record = s->getData();
    OdDgPrototypeBasedElementSchemaPtr back = newGeneric();
    ASSERT_TRUE(back->readData(schematest::prototypeElementOf(p), record)) << c.what;
    OdDgSchemaValue n;
    ASSERT_TRUE(back->getProperty(L"n", n)) << c.what;
    EXPECT_EQ(99, n.getInt32()) << c.what;
    EXPECT_EQ(vec(record), vec(back->getData())) << c.what;
  }
}

// A schema loads a record once and keeps it. Reading needs a prototype whose id matches the one in
// the record and which has the schema; if either is missing the call returns false and the
// properties already there stay.
TEST(ElementSchema, ReadDataChecksTheIdsAndKeepsItsFirstRecord)
{
  OdDgModuleScope module;
  OdDgTablePrototypeData p = prototypeWith(3, {schemaOf(4, L"S", {{L"I", 5}})});
  OdDgPrototypeBasedElementSchemaPtr writer = newGeneric();
  writer->setSchemaId(4);
  writer->addProperty(OdDgSchemaValue(L"I", OdInt32(42)));
  ASSERT_TRUE(writer->applyPrototype(schematest::prototypeElementOf(p)));
  const OdBinaryData record = writer->getData();
  // The size is the 25 bytes of an empty record plus four for the integer.
  ASSERT_EQ(29u, record.size());

  OdDgPrototypeBasedElementSchemaPtr reader = newGeneric();
  ASSERT_TRUE(reader->readData(schematest::prototypeElementOf(p), record));
  EXPECT_EQ(42, reader->getPropertyAt(0).getInt32());
  // Header word changes alone leave the loaded record as it is.
  reader->setHeaderWord1(77);
  EXPECT_EQ(vec(record), vec(reader->getData()));
  // The stored record wins over a later argument.
  OdBinaryData other = record;
  // Offset 25 is the low byte of the integer. This record on its own would read as 1, so getting
  // 42 proves that the reader went by the record it already had.
  other[25] = 1;
  ASSERT_TRUE(reader->readData(schematest::prototypeElementOf(p), other));
  EXPECT_EQ(42, reader->getPropertyAt(0).getInt32());

  // The schema is the same, but it lies under prototype 5 while the record names prototype 3.
  OdDgTablePrototypeData elsewhere = prototypeWith(5, {schemaOf(4, L"S", {{L"I", 5}})});
  OdDgPrototypeBasedElementSchemaPtr mismatch = newGeneric();
  mismatch->addProperty(OdDgSchemaValue(L"kept", true));
  EXPECT_FALSE(mismatch->readData(schematest::prototypeElementOf(elsewhere), record));
  EXPECT_EQ(1u, mismatch->getPropertyCount());
  EXPECT_FALSE(newGeneric()->readData(nullptr, record));
  // A record shorter than its layout: false; shorter than its ids: thrown.
  OdBinaryData cut = record;
  // At 26 bytes the ids and flags are whole, but just one of the integer's four bytes is left,
  // which gives false. At 3 bytes not even the prototype id can be read, and that throws, so
  // callers have to expect both outcomes.
  cut.resize(26);
  EXPECT_FALSE(newGeneric()->readData(schematest::prototypeElementOf(p), cut));
  cut.resize(3);
  EXPECT_THROW(newGeneric()->readData(schematest::prototypeElementOf(p), cut), OdError);
}

// Fixed values are written in place, and a string leaves a four-byte offset there. Offsets count
// from the null-flags word, four bytes before the values. Here the bool takes 1 byte, the integer
// 4 and the two offset entries 8, so the text starts at 13 + 4 = 17 and ends at 17 + 6 = 23. The
// values are 19 bytes long and the record 25 + 19 = 44.
TEST(SchemaBinaryForm, FixedEntriesThenOffsetsThenTail)
{
  OdDgModuleScope module;
  OdDgPrototypeBasedElementSchemaPtr s = newGeneric();
  s->addProperty(OdDgSchemaValue(L"b", true));
  s->addProperty(OdDgSchemaValue(L"i", OdInt32(7)));
  s->addProperty(OdDgSchemaValue(L"s", OdString(L"AB")));
  const OdBinaryData values = impl(s).getValuesData();
  const std::vector<OdUInt8> expected = {1, 7, 0, 0, 0, 0x11, 0, 0, 0, 0x17, 0, 0, 0, 0x41, 0, 0x42, 0, 0, 0};
  EXPECT_EQ(expected, vec(values));
  const OdBinaryData record = s->getData();
  EXPECT_EQ(44u, record.size());

  // Read back from the null-flags word: the string at offset 17, 6 bytes.
  OdDgPrototypeSchema schema = schemaOf(0, L"S", {{L"b", 2}, {L"i", 5}, {L"s", 9}});
  OdByteReader r(record.getPtr(), record.size());
  // The reader has to stand on the null-flags word, not on the first value, because the schema
  // starts with that word and the stored offsets count from it.
  r.seek(21);
  OdDgPrototypeBasedElementSchemaPtr back = newGeneric();
  EXPECT_TRUE(impl(back).readValues(schema, r));
  ASSERT_EQ(3u, back->getPropertyCount());
  EXPECT_TRUE(back->getPropertyAt(0).getBool());
  EXPECT_EQ(7, back->getPropertyAt(1).getInt32());
  EXPECT_EQ(OdString(L"AB"), back->getPropertyAt(2).getString());

  // The values-only form read from position 0 takes its offsets less four.
  OdByteReader alone(values.getPtr(), values.size());
  OdDgPrototypeSchema noFlags(0, L"S");
  noFlags.addNewItem(L"b", 2);
  noFlags.addNewItem(L"i", 5);
  noFlags.addNewItem(L"s", 9);
  OdDgPrototypeBasedElementSchemaPtr fromValues = newGeneric();
  // The stored offset 17 becomes 13 here, which is where the text starts when the four flag bytes
  // are not in front. A schema built without the flags item selects this form.
  EXPECT_TRUE(impl(fromValues).readValues(noFlags, alone));
  EXPECT_EQ(OdString(L"AB"), fromValues->getPropertyAt(2).getString());
}

TEST(SchemaBinaryForm, FixedValuesAfterStringsAndArraysReadBack)
{
  OdDgModuleScope module;
  // A string, then an integer: one entry each in place, the end entry after
  // them, the string's data last.
  {
    OdDgTablePrototypeData p = prototypeWith(0, {schemaOf(0, L"S", {{L"s", 9}, {L"i", 5}})});
    OdDgPrototypeBasedElementSchemaPtr s = newGeneric();
    s->addProperty(OdDgSchemaValue(L"s", OdString(L"AB")));
    s->addProperty(OdDgSchemaValue(L"i", OdInt32(7)));
    ASSERT_TRUE(s->applyPrototype(schematest::prototypeElementOf(p)));
    // Only the start of each tail has an entry at its place in the list; its end is the start of
    // the next tail or, for the last one, the closing entry. The entries and the integer take 12
    // bytes, so the text starts at 12 + 4 = 16 (0x10) and ends at 22 (0x16).
    const std::vector<OdUInt8> expected = {0x10, 0, 0, 0, 7, 0, 0, 0, 0x16, 0, 0, 0, 0x41, 0, 0x42, 0, 0, 0};
    EXPECT_EQ(expected, vec(impl(s).getValuesData()));
    OdDgPrototypeBasedElementSchemaPtr back = newGeneric();
    ASSERT_TRUE(back->readData(schematest::prototypeElementOf(p), s->getData()));
    EXPECT_EQ(OdString(L"AB"), back->getPropertyAt(0).getString());
    EXPECT_EQ(7, back->getPropertyAt(1).getInt32());
    EXPECT_EQ(vec(s->getData()), vec(back->getData()));
  }
  // Mixed orders: fixed values between, before and after strings and
  // arrays, empty ones among them; full form and values-only form.
  OdArray<double> doubles;
  doubles.push_back(1.5);
  doubles.push_back(-4.0);
  OdArray<OdString> strings;
  strings.push_back(L"x");
  strings.push_back(L"yz");
  const struct
  {
    OdDgSchemaValue value;
    OdInt32 itemType;
  } items[] = {
    {OdDgSchemaValue(L"a", OdString(L"first")), 9}, {OdDgSchemaValue(L"b", 2.25), 4},
    {OdDgSchemaValue(L"c", doubles), 14},           {OdDgSchemaValue(L"d", true), 2},
    {OdDgSchemaValue(L"e", OdString()), 9},         {OdDgSchemaValue(L"f", OdTimeStamp(2, 3, 2004, 5, 6, 7, 8)), 3},
    {OdDgSchemaValue(L"g", strings), 19},           {OdDgSchemaValue(L"h", OdGePoint3d(1, 2, 3)), 8},
    {OdDgSchemaValue(L"i", OdArray<OdInt32>()), 15}, {OdDgSchemaValue(L"j", OdInt32(-9)), 5},
  };
  // The layout stores plain pointers to the names, so they have to outlive it, as literals do.
  // They must also stay in the order of the items above: a name that does not match its item would
  // make applyPrototype drop that value and create an empty one.
  const wchar_t* const names[] = {L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h", L"i", L"j"};
  std::vector<std::pair<const wchar_t*, OdInt32>> layout;
  OdDgPrototypeSchema noFlags(0, L"S");
  OdDgPrototypeBasedElementSchemaPtr s = newGeneric();
  for (const auto& item : items)
  {
    layout.push_back({names[layout.size()], item.itemType});
    noFlags.addNewItem(item.value.getName(), item.itemType);
    s->addProperty(item.value);
  }
  OdDgTablePrototypeData p = prototypeWith(0, {schemaOf(0, L"S", layout)});
  ASSERT_TRUE(s->applyPrototype(schematest::prototypeElementOf(p)));
  const OdBinaryData record = s->getData();
  OdDgPrototypeBasedElementSchemaPtr back = newGeneric();
  ASSERT_TRUE(back->readData(schematest::prototypeElementOf(p), record));
  const OdBinaryData values = impl(s).getValuesData();
  OdByteReader r(values.getPtr(), values.size());
  OdDgPrototypeBasedElementSchemaPtr fromValues = newGeneric();
  ASSERT_TRUE(impl(fromValues).readValues(noFlags, r));
  // Both readers must give the same ten values, the empty string and the empty array included,
  // which keep their kinds although they have no content.
  for (const OdDgPrototypeBasedElementSchemaPtr& read : {back, fromValues})
  {
    ASSERT_EQ(10u, read->getPropertyCount());
    EXPECT_EQ(OdString(L"first"), read->getPropertyAt(0).getString());
    EXPECT_EQ(2.25, read->getPropertyAt(1).getDouble());
    ASSERT_EQ(2u, read->getPropertyAt(2).getDoubleArray().size());
    EXPECT_EQ(-4.0, read->getPropertyAt(2).getDoubleArray()[1]);
    EXPECT_TRUE(read->getPropertyAt(3).getBool());
    EXPECT_EQ(OdDgSchemaValue::kString, read->getPropertyAt(4).getType());
    EXPECT_TRUE(read->getPropertyAt(4).getString().isEmpty());
    EXPECT_EQ(8, read->getPropertyAt(5).getDateTime().msecsPastMidnight() % 1000);
    ASSERT_EQ(2u, read->getPropertyAt(6).getStringArray().size());
    EXPECT_EQ(OdString(L"yz"), read->getPropertyAt(6).getStringArray()[1]);
    EXPECT_EQ(3.0, read->getPropertyAt(7).getPoint3d().z);
    EXPECT_EQ(OdDgSchemaValue::kInt32Array, read->getPropertyAt(8).getType());
    EXPECT_EQ(-9, read->getPropertyAt(9).getInt32());
  }
  EXPECT_EQ(vec(record), vec(back->getData()));
  EXPECT_EQ(vec(values), vec(impl(fromValues).getValuesData()));
}

// One value with a tail takes two offset entries, its start and its end, and then the data. Lists
// begin with a count and a null-flags word. The lists of strings add an inner offset per element,
// counted from the start of the list: two strings start at 8 + 2 * 4 = 16, and the second at 20,
// after the letter and its terminator.
TEST(SchemaBinaryForm, ArrayTailsAndEmptyValues)
{
  OdDgModuleScope module;
  struct Case
  {
    OdDgSchemaValue value;
    OdInt32 itemType;
    std::vector<OdUInt8> tail;
  };
  OdArray<double> doubles;
  doubles.push_back(1.5);
  doubles.push_back(2.0);
  OdArray<OdString> strings;
  strings.push_back(L"a");
  strings.push_back(OdString());
  std::vector<OdUInt8> doubleTail = {2, 0, 0, 0, 0xFC, 0xFF, 0xFF, 0xFF};
  for (double d : {1.5, 2.0})
  {
    OdUInt8 b[8];
    std::memcpy(b, &d, 8);
    doubleTail.insert(doubleTail.end(), b, b + 8);
  }
  const Case cases[] = {
    {OdDgSchemaValue(L"v", OdString()), 9, {}},
    {OdDgSchemaValue(L"v", doubles), 14, doubleTail},
    {OdDgSchemaValue(L"v", strings), 19, {2, 0, 0, 0, 0xFC, 0xFF, 0xFF, 0xFF, 0x10, 0, 0, 0, 0x14, 0, 0, 0, 0x61, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases)
  {
    OdDgPrototypeBasedElementSchemaPtr s = newGeneric();
    s->addProperty(c.value);
    const OdBinaryData values = impl(s).getValuesData();
    ASSERT_EQ(8u + c.tail.size(), values.size());
    EXPECT_EQ(c.tail, std::vector<OdUInt8>(values.getPtr() + 8, values.getPtr() + values.size()));
    // The end entry is the start entry plus the length of the data, so an empty value is told by
    // two equal offsets.
    EXPECT_EQ(u32At(values, 0) + c.tail.size(), u32At(values, 4));
    // Read back through the full form.
    OdDgTablePrototypeData p = prototypeWith(0, {schemaOf(0, L"S", {{L"v", c.itemType}})});
    ASSERT_TRUE(s->applyPrototype(schematest::prototypeElementOf(p)));
    OdDgPrototypeBasedElementSchemaPtr back = newGeneric();
    ASSERT_TRUE(back->readData(schematest::prototypeElementOf(p), s->getData()));
    ASSERT_EQ(1u, back->getPropertyCount());
    EXPECT_EQ(c.value.getType(), back->getPropertyAt(0).getType());
    EXPECT_EQ(vec(s->getData()), vec(back->getData()));
  }
}

TEST(SchemaBinaryForm, NonNumbersReadAsZeroAndUnreadKindsFail)
{
  OdDgModuleScope module;
  // These are the bit patterns of infinity, the smallest subnormal double and a quiet NaN. Each
  // must read as exactly 0.0, and the read still counts as a success.
  const OdUInt64 patterns[] = {0x7FF0000000000000ull, 0x0000000000000001ull, 0x7FF8000000000000ull};
  for (OdUInt64 bits : patterns)
  {
    std::vector<OdUInt8> part;
    for (int i = 0; i < 8; ++i)
      part.push_back(static_cast<OdUInt8>(bits >> (8 * i)));
    OdDgPrototypeSchema schema(0, L"S");
    schema.addNewItem(L"d", 4);
    const OdBinaryData d = bytes(part);
    OdByteReader r(d.getPtr(), d.size());
    OdDgPrototypeBasedElementSchemaPtr s = newGeneric();
    EXPECT_TRUE(impl(s).readValues(schema, r));
    EXPECT_EQ(0.0, s->getPropertyAt(0).getDouble());
  }
  // An item of a kind that is not read takes no bytes and creates no property, so the four bytes
  // here go to the integer after it. The call returns false and yet leaves the integer in the
  // list, so a false result does not mean that nothing was read.
  OdDgPrototypeSchema odd(0, L"S");
  odd.addNewItem(L"x", 7);
  odd.addNewItem(L"i", 5);
  const OdBinaryData d = bytes({3, 0, 0, 0});
  OdByteReader r(d.getPtr(), d.size());
  OdDgPrototypeBasedElementSchemaPtr s = newGeneric();
  EXPECT_FALSE(impl(s).readValues(odd, r));
  ASSERT_EQ(1u, s->getPropertyCount());
  EXPECT_EQ(3, s->getPropertyAt(0).getInt32());
}

// The string claims to run from 8 to 65535 in a record of 12 bytes. The array claims 2147483647
// integers in a span from 12 to 28, in a record of 20 bytes. Both must throw before anything is
// read or reserved by those numbers.
TEST(SchemaBinaryForm, OffsetsAndCountsStayInsideTheRecord)
{
  OdDgModuleScope module;
  // A string whose offsets point past the record, and an array whose count
  // is more than its span holds.
  const std::vector<std::vector<OdUInt8>> parts = {
    {0x08, 0, 0, 0, 0xFF, 0xFF, 0, 0},
    {0x0C, 0, 0, 0, 0x1C, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0},
  };
  const OdInt32 types[] = {9, 15};
  for (int i = 0; i < 2; ++i)
  {
    OdDgPrototypeSchema schema(0, L"S");
    // The unnamed item belongs to the four 0xFF bytes put in front of each part, so these records
    // are read in the full form with its null-flags word.
    schema.addNewItem(OdString(), 100);
    schema.addNewItem(L"v", types[i]);
    std::vector<OdUInt8> full = {0xFF, 0xFF, 0xFF, 0xFF};
    full.insert(full.end(), parts[i].begin(), parts[i].end());
    const OdBinaryData d = bytes(full);
    OdByteReader r(d.getPtr(), d.size());
    OdDgPrototypeBasedElementSchemaPtr s = newGeneric();
    EXPECT_THROW(impl(s).readValues(schema, r), OdError) << i;
  }
}

namespace
{
// Writes the low byte first whatever the byte order of the machine, as the stored form wants it.
void putWord(std::vector<OdUInt8>& out, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}

// A record of one value with a tail under prototype 9, schema 0: the ids,
// the default header bytes, the null-flags word, the value's two offset
// entries and `span` as its data.
OdBinaryData recordWithTail(const std::vector<OdUInt8>& span)
{
  std::vector<OdUInt8> out = {9, 0, 0, 0};
  const OdBinaryData header = OdDgTablePrototypeData::getDefaultHeaderData();
  out.insert(out.end(), header.getPtr(), header.getPtr() + header.size());
  // Bit 0 is cleared for the one value. Its data starts at 12, after this word and the two offset
  // entries, since offsets count from this word.
  putWord(out, 0xFFFFFFFE);
  putWord(out, 12);
  putWord(out, 12 + static_cast<OdUInt32>(span.size()));
  out.insert(out.end(), span.begin(), span.end());
  return bytes(out);
}

// The data of a list of `n` elements: count, null flags, the inner offsets
// and the elements, as `element(i)` gives them; `offsetOf(i, first)`
// places element i (`first`: where the first one starts when they follow
// one another).
template <class Element, class OffsetOf>
std::vector<OdUInt8> listSpan(OdUInt32 n, Element element, OffsetOf offsetOf)
{
  std::vector<OdUInt8> out;
  putWord(out, n);
  putWord(out, odDgNullFlagsForCount(n));
  // The first element follows the count, the flags and one offset per element, at 8 + 4 * 1000 =
  // 4008 for a list of 1000. The offsets are written in a loop of their own because they all stand
  // before the elements. An element may be empty, which lets many offsets name a single block of
  // data.
  const OdUInt32 first = 8 + 4 * n;
  for (OdUInt32 i = 0; i < n; ++i)
    putWord(out, offsetOf(i, first));
  for (OdUInt32 i = 0; i < n; ++i)
  {
    const std::vector<OdUInt8> e = element(i);
    out.insert(out.end(), e.begin(), e.end());
  }
  return out;
}

// The figure is the highest memory use of the process so far and does not go down again, so a
// difference between two calls shows only growth beyond the earlier peak. Linux gives it in
// kilobytes.
long peakKilobytes()
{
  rusage use;
  getrusage(RUSAGE_SELF, &use);
  return use.ru_maxrss;
}
} // namespace

// Elements may not add up to more data than the list really has. With 12000 offsets naming one
// variable of about 52000 bytes, a list of 100 KB would grow to some 600 MB of copies. Such a list
// has to be refused while it is read, not after the copies exist.
TEST(SchemaBinaryForm, ListElementsTakeNoMoreThanTheirValuesData)
{
  OdDgModuleScope module;
  // Lists of about 100 KB. Laid out one element after another they read
  // whole; with every inner offset naming the same large element (or, for
  // strings, alternating so that every other string runs over it) they
  // would make thousands of copies of it: refused, in little memory.
  const OdUInt32 sound = 1000, hostile = 12000;
  // A variable: a name of 45 units, its end and the two markers.
  const OdUInt32 variableLength = 97, stringUnits = 47;
  const OdUInt32 blob = 52000;
  auto variable = [](OdUInt32 length, OdUInt8 fill) {
    std::vector<OdUInt8> v;
    putWord(v, length);
    const OdUInt32 units = length >= 7 ? (length - 7) / 2 : 0;
    for (OdUInt32 k = 0; k < units; ++k)
      v.insert(v.end(), {static_cast<OdUInt8>('A' + fill % 26), 0});
    v.insert(v.end(), {0, 0, 1, 5, 0, 0, 0});
    // Brings the element to exactly its stated length. A length of 97 gives 45 units and is
    // already full, but 52000 gives 25996 units and 51999 bytes, so one filler byte is added.
    v.resize(4 + length, fill);
    return v;
  };
  auto text = [](OdUInt32 units, OdUInt8 letter) {
    std::vector<OdUInt8> v;
    for (OdUInt32 k = 0; k < units; ++k)
      v.insert(v.end(), {letter, 0});
    v.insert(v.end(), {0, 0});
    return v;
  };
  struct Case
  {
    const char* what;
    OdInt32 itemType;
    std::vector<OdUInt8> span;
    bool reads;
  };
  // Strings have no length of their own and run to the next offset. In the last case even elements
  // start at the text and odd ones at its end, so 6000 strings would each cover the whole text.
  // Giving all of them the same offset would leave nearly all of them empty.
  const Case cases[] = {
    {"variables one after another", 1,
     listSpan(sound, [&](OdUInt32 i) { return variable(variableLength, static_cast<OdUInt8>(i)); },
              [&](OdUInt32 i, OdUInt32 first) { return first + i * (4 + variableLength); }),
     true},
    {"every variable the same large one", 1,
     listSpan(hostile, [&](OdUInt32 i) { return i == 0 ? variable(blob, 7) : std::vector<OdUInt8>(); },
              [](OdUInt32, OdUInt32 first) { return first; }),
     false},
    {"strings one after another", 19,
     listSpan(sound, [&](OdUInt32 i) { return text(stringUnits, static_cast<OdUInt8>('a' + i % 26)); },
              [&](OdUInt32 i, OdUInt32 first) { return first + i * (2 * stringUnits + 2); }),
     true},
    {"every other string over the same large text", 19,
     listSpan(hostile, [&](OdUInt32 i) { return i == 0 ? text(blob / 2, 'x') : std::vector<OdUInt8>(); },
              [&](OdUInt32 i, OdUInt32 first) { return i % 2 ? first + blob + 2 : first; }),
     false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    ASSERT_GT(c.span.size(), 90000u);
    OdDgTablePrototypeData p = prototypeWith(9, {schemaOf(0, L"S", {{L"v", c.itemType}})});
    p.setName(L"Elsewhere");
    const OdBinaryData record = recordWithTail(c.span);
    const long before = peakKilobytes();
    OdDgPrototypeBasedElementSchemaPtr s = newGeneric();
    const bool read = s->readData(schematest::prototypeElementOf(p), record);
    // For a record whose values cannot be read this makes a proxy schema, which keeps the bytes
    // and writes them back unchanged. The memory limit below covers both this call and the direct
    // read.
    const OdDgElementSchemaPtr made = odDgElementSchemaFor(record, 0, schematest::prototypeElementOf(p));
    EXPECT_LT(peakKilobytes() - before, 64L * 1024);
    EXPECT_EQ(c.reads, read);
    EXPECT_EQ(!c.reads, made->isKindOf(OdDgProxyTableElementSchema::desc()));
    if (!c.reads)
    {
      EXPECT_EQ(vec(record), vec(made->getData()));
      continue;
    }
    ASSERT_EQ(1u, s->getPropertyCount());
    const OdDgSchemaValue v = s->getPropertyAt(0);
    if (c.itemType == 1)
    {
      ASSERT_EQ(sound, v.getVariableList().getCount());
      const OdDgExpressionVariablePtr last = v.getVariableList().getAt(sound - 1);
      ASSERT_FALSE(last.isNull());
      // The index was cut to eight bits when the variable was made, so it has to be cut here as
      // well: 999 becomes 231, and 231 % 26 = 23 gives the letter X. Without the cast the result
      // would be L. The strings use the full index, so their last letter is l.
      EXPECT_EQ(OdString(std::wstring(45, static_cast<wchar_t>('A' + static_cast<OdUInt8>(sound - 1) % 26)).c_str()),
                last->getName());
    }
    else
    {
      ASSERT_EQ(sound, v.getStringArray().size());
      EXPECT_EQ(OdString(std::wstring(stringUnits, static_cast<wchar_t>('a' + (sound - 1) % 26)).c_str()),
                v.getStringArray()[sound - 1]);
    }
    // What reads writes back the same.
    EXPECT_EQ(vec(record), vec(s->getData()));
  }
}

// A tick is 100 nanoseconds, so a day has 864 * 10^9 ticks and a millisecond 10^4. February 29 of
// year 4 is 3 * 365 + 31 + 28 = 1154 days after the first day, which gives 997056000000000. The
// time stamps take month, day, year, and each case is converted both ways.
TEST(SchemaBinaryForm, TicksCountFromTheFirstYear)
{
  EXPECT_EQ(0, odDgDateTimeToTicks(OdTimeStamp(1, 1, 1, 0, 0, 0, 0)));
  const OdTimeStamp first = odDgTicksToDateTime(0);
  short m, d, y;
  first.getDate(m, d, y);
  EXPECT_EQ(1, m);
  EXPECT_EQ(1, d);
  EXPECT_EQ(1, y);
  // The real calendar's days, its leap days included: Python's
  // (datetime(y, m, d) - datetime(1, 1, 1)).days * 864 * 10**9, plus the
  // milliseconds times 10**4.
  struct Case
  {
    OdTimeStamp time;
    OdInt64 ticks;
  };
  const Case cases[] = {
    {OdTimeStamp(1, 1, 2000, 0, 0, 0, 250), 630822816002500000},
    {OdTimeStamp(2, 29, 4, 0, 0, 0, 0), 997056000000000},
    {OdTimeStamp(3, 1, 4, 0, 0, 0, 0), 997920000000000},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.ticks);
    EXPECT_EQ(c.ticks, odDgDateTimeToTicks(c.time));
    const OdTimeStamp back = odDgTicksToDateTime(c.ticks);
    EXPECT_EQ(c.time.julianDay(), back.julianDay());
    EXPECT_EQ(c.time.msecsPastMidnight(), back.msecsPastMidnight());
  }
  EXPECT_EQ(0xFFFFFFFCu, odDgNullFlagsForCount(2));
  // A count of 32 clears every bit of the word. It is a limit worth its own check, because
  // shifting a 32-bit value by 32 is undefined in C++.
  EXPECT_EQ(0u, odDgNullFlagsForCount(32));
}

// Each kind stands between an integer and a string. The middle value ends where the string starts,
// so a wrong length would show up in the text that follows it. The data of the middle value starts
// at 4 + 4 + 3 * 4 = 20, after the flags, the integer and the three offset entries.
TEST(SchemaBinaryForm, EveryKindWithATailReadsBackEqual)
{
  OdDgModuleScope module;
  OdArray<OdInt32> ints;
  ints.push_back(-3);
  ints.push_back(9);
  OdArray<OdUInt8> flags;
  flags.push_back(1);
  flags.push_back(0);
  OdArray<OdGePoint3d> points;
  points.push_back(OdGePoint3d(1, 2, 3));
  OdArray<OdTimeStamp> times;
  times.push_back(OdTimeStamp(3, 4, 2005, 6, 7, 8, 90));
  OdDgSchemaInstanceIdList ids;
  OdArray<OdUInt32> idValues;
  idValues.push_back(12);
  idValues.push_back(34);
  ids.setIds(idValues);
  OdDgSchemaVariableList variables;
  OdDgExpressionVariablePtr variable = OdDgExpressionVariable::createObject();
  variable->setName(OdString(L"V"));
  variables.append(variable);
  const struct
  {
    OdDgSchemaValue value;
    OdInt32 itemType;
  } cases[] = {
    {OdDgSchemaValue(L"v", ints), 15},      {OdDgSchemaValue(L"v", flags), 12},
    {OdDgSchemaValue(L"v", points), 18},    {OdDgSchemaValue(L"v", times), 13},
    {OdDgSchemaValue(L"v", ids), 0},        {OdDgSchemaValue(L"v", variables), 1},
  };
  for (const auto& c : cases)
  {
    // A fixed value first, and a string after: the run of offsets holds.
    OdDgTablePrototypeData p =
      prototypeWith(0, {schemaOf(0, L"S", {{L"n", 5}, {L"v", c.itemType}, {L"s", 9}})});
    OdDgPrototypeBasedElementSchemaPtr s = OdDgPrototypeBasedElementSchema::createObject();
    s->addProperty(OdDgSchemaValue(L"n", OdInt32(1)));
    s->addProperty(c.value);
    s->addProperty(OdDgSchemaValue(L"s", OdString(L"end")));
    ASSERT_TRUE(s->applyPrototype(schematest::prototypeElementOf(p)));
    OdDgPrototypeBasedElementSchemaPtr back = OdDgPrototypeBasedElementSchema::createObject();
    ASSERT_TRUE(back->readData(schematest::prototypeElementOf(p), s->getData())) << c.itemType;
    const OdDgSchemaValue v = back->getPropertyAt(1);
    EXPECT_EQ(c.value.getType(), v.getType());
    EXPECT_EQ(OdString(L"end"), back->getPropertyAt(2).getString());
    // Where a list has two elements the second one is checked, since it is found only if the step
    // from one element to the next is right.
    switch (c.itemType)
    {
    case 15: EXPECT_EQ(9, v.getInt32Array()[1]); break;
    case 12: EXPECT_EQ(0, v.getBoolArray()[1]); break;
    case 18: EXPECT_EQ(3.0, v.getPoint3dArray()[0].z); break;
    case 13: EXPECT_EQ(times[0].msecsPastMidnight(), v.getDateTimeArray()[0].msecsPastMidnight()); break;
    case 0: EXPECT_EQ(34u, v.getInstanceIdList().getIds()[1]); break;
    default: EXPECT_EQ(OdString(L"V"), v.getVariableList().getAt(0)->getName()); break;
    }
    EXPECT_EQ(vec(s->getData()), vec(back->getData()));
  }
}

TEST(ElementSchema, TheCreatableBaseMakesTheGenericSchema)
{
  OdDgModuleScope module;
  // The creatable base makes the generic schema.
  OdRxObjectPtr made = OdDgPrototypeBasedElementSchema::desc()->create();
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(14u, OdDgPrototypeBasedElementSchema::cast(made)->getType());
}
