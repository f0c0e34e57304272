#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "elements/DgECInstance.h"
#include "elements/DgECInstanceForms.h"
#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "storage/DgFiler.h"

namespace
{
typedef OdDgECPropertyInstance V;

std::string narrow(const OdString& s)
{
  return s.toUtf8();
}

V named(const char* name)
{
  return V{OdString(name)};
}

OdBinaryData bytes(std::initializer_list<OdUInt8> list)
{
  OdBinaryData b;
  for (OdUInt8 x : list)
    b.push_back(x);
  return b;
}

// One value of every scalar and array kind.
std::vector<V> everyKind()
{
  std::vector<V> out;
  V v = named("Flag");
  v.setBool(true);
  out.push_back(v);
  v = named("Small");
  v.setByte(200);
  out.push_back(v);
  v = named("Short");
  v.setShort(-1234);
  out.push_back(v);
  v = named("Count");
  v.setInt32(-7);
  out.push_back(v);
  v = named("Big");
  v.setInt64(-9000000000LL);
  out.push_back(v);
  v = named("Ratio");
  v.setDouble(1.0 / 3.0);
  out.push_back(v);
  v = named("Label");
  v.setString(OdString("a, \"b\""));
  out.push_back(v);
  v = named("Where");
  v.setPoint(OdGePoint3d(1.5, -2, 1e-9));
  out.push_back(v);
  v = named("When");
  v.setDateTime(637134336000000000ULL);
  out.push_back(v);
  v = named("Blob");
  v.setBinary(bytes({1, 171, 0}));
  out.push_back(v);
  OdArray<OdInt32> ints;
  ints.push_back(1);
  ints.push_back(2);
  v = named("Widths");
  v.setInt32Array(ints);
  out.push_back(v);
  OdArray<OdString> texts;
  texts.push_back(OdString("x"));
  texts.push_back(OdString(""));
  v = named("Names");
  v.setStringArray(texts);
  out.push_back(v);
  OdArray<double> doubles;
  doubles.push_back(0.1);
  v = named("Sizes");
  v.setDoubleArray(doubles);
  out.push_back(v);
  OdArray<OdBinaryData> blobs;
  blobs.push_back(bytes({5}));
  blobs.push_back(bytes({6, 7}));
  v = named("Blobs");
  v.setBinaryArray(blobs);
  out.push_back(v);
  return out;
}

OdDgECClassShape shapeOf(const std::vector<V>& values)
{
  OdDgECClassShape shape;
  for (const V& v : values)
    shape.properties.push_back(OdDgECPropertyShape{v.getName(), v.getType()});
  return shape;
}

std::vector<OdUInt8> written(const std::function<void(OdDgFiler&)>& write)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdDgFileFilerPtr out = OdDgFileFiler::createObject(stream.get(), nullptr);
  write(*out);
  std::vector<OdUInt8> b(static_cast<std::size_t>(stream->tell()));
  stream->seek(0, OdDb::kSeekFromStart);
  if (!b.empty())
    stream->getBytes(b.data(), b.size());
  return b;
}

OdDgECClassInstancePtr readBack(const std::vector<OdUInt8>& b, OdDgDatabase* db = nullptr)
{
  OdStreamBufPtr in = OdFlatMemStream::create(const_cast<OdUInt8*>(b.data()), b.size());
  OdDgFileFilerPtr reader = OdDgFileFiler::createObject(in.get(), nullptr);
  return odDgReadECInstanceFromFiler(*reader, db);
}
} // namespace

TEST(ECInstanceForms, ScalarTexts)
{
  struct Case
  {
    V value;
    const char* text;
  };
  std::vector<Case> cases;
  V v;
  v.setBinary(bytes({1, 171}));
  cases.push_back({v, "01,AB"});
  v.setBinary(OdBinaryData());
  cases.push_back({v, ""});
  v.setDouble(0.5);
  cases.push_back({v, "0.5"});
  v.setDouble(0.1);
  cases.push_back({v, "0.1"});
  v.setPoint(OdGePoint3d(1, 2, 3));
  cases.push_back({v, "1, 2, 3"});
  v.setByte(200);
  cases.push_back({v, "-56"});
  v.setInt64(-5);
  cases.push_back({v, "-5"});
  v.setBool(true);
  cases.push_back({v, "True"});
  v.setBool(false);
  cases.push_back({v, "False"});
  v.setDateTime(0);
  cases.push_back({v, "0"});
  for (const Case& c : cases)
    EXPECT_EQ(narrow(odDgECValueText(c.value)), c.text) << c.text;

  // Doubles come back exactly from their text.
  for (double d : {1.0 / 3.0, 2.0 / 3.0 * 1e300, -4.9e-324, 123456789.123456789})
  {
    v.setDouble(d);
    V back;
    ASSERT_TRUE(odDgReadECValueText(odDgECValueText(v), V::kDouble, back));
    EXPECT_EQ(back.getDouble(), d);
  }
}

TEST(ECInstanceForms, ReadingTexts)
{
  struct Case
  {
    const char* text;
    V::ValueType type;
    bool reads;
    const char* readsAs; // the text of what was read
  } cases[] = {
    {"True", V::kBool, true, "True"},    {"TRUE", V::kBool, true, "True"},   {"true", V::kBool, true, "True"},
    {"False", V::kBool, true, "False"},  {"yes", V::kBool, false, ""},       {"-56", V::kByte, true, "-56"},
    {"300", V::kByte, false, ""},        {"12x", V::kInt32, false, ""},      {"2147483648", V::kInt32, false, ""},
    {" 42 ", V::kInt32, true, "42"},     {"-9000000000", V::kInt64, true, "-9000000000"},
    {"1, 2, 3", V::kPoint3d, true, "1, 2, 3"}, {"1, 2", V::kPoint3d, false, ""}, {"1, 2, 3, 4", V::kPoint3d, false, ""},
    {"01,AB", V::kBinary, true, "01,AB"}, {"0G", V::kBinary, false, ""},     {"01,,02", V::kBinary, false, ""},
    {"", V::kDouble, false, ""},          {"2.5", V::kDouble, true, "2.5"},  {"", V::kString, true, ""},
  };
  for (const Case& c : cases)
  {
    V value = named("Keep");
    value.setInt32(99);
    EXPECT_EQ(odDgReadECValueText(OdString(c.text), c.type, value), c.reads) << c.text;
    if (c.reads)
    {
      EXPECT_EQ(value.getType(), c.type) << c.text;
      EXPECT_EQ(narrow(odDgECValueText(value)), c.readsAs) << c.text;
    }
    else
      EXPECT_EQ(value.getInt32(), 99) << c.text; // left as it was
  }
}

TEST(ECInstanceForms, AnInstanceWithoutValuesWritesItsClassAndNamespace)
{
  OdDgECClassInstancePtr i = odDgCreateECClassInstance(OdString("Bentley_Common_Classes"), OdString("1.1"),
                                                       OdString("Custom"));
  OdDgProcessedXmlItemList parent = OdDgProcessedXmlItemList::constructNamed(OdString("ECCustomAttributes"));
  i->writeXml(parent);
  ASSERT_EQ(parent.size(), 1u);
  const OdDgProcessedXmlItem& item = parent.at(0);
  EXPECT_TRUE(item.isComplex());
  EXPECT_EQ(narrow(item.getName()), "Custom");
  ASSERT_EQ(item.childList().size(), 1u);
  EXPECT_FALSE(item.childList().at(0).isComplex());
  EXPECT_EQ(narrow(item.childList().at(0).getName()), "xmlns");
  EXPECT_EQ(narrow(item.childList().at(0).getText()), "Bentley_Common_Classes.1.1");
}

TEST(ECInstanceForms, ValuesComeBackFromTheirXmlText)
{
  const std::vector<V> values = everyKind();
  OdDgECClassInstancePtr source =
    odDgCreateECClassInstance(OdString("Shop"), OdString("01.00"), OdString("Chair"));
  for (const V& v : values)
    source->setPropertyValue(v);
  OdDgProcessedXmlItemList parent;
  source->writeXml(parent);
  ASSERT_EQ(parent.size(), 1u);

  // Through the document text and back, as a file keeps it.
  OdString xml;
  writeItemListToXml(xml, parent.at(0).childList());
  OdDgProcessedXmlItemList read;
  parseXmlToItemList(xml, read, false);
  ASSERT_EQ(narrow(read.getName()), "Chair");

  OdDgECClassInstancePtr back = odDgCreateECClassInstance(OdString("Shop"), OdString("01.00"), OdString("Chair"));
  EXPECT_FALSE(back->setXmlData(read));
  EXPECT_FALSE(back->isXmlLoaded());
  EXPECT_EQ(back->getPropertyCount(), 0u);
  const OdDgECClassShape shape = shapeOf(values);
  back->parseXmlData(&shape);
  EXPECT_TRUE(back->isEqualTo(*source));
  for (const V& v : values)
    EXPECT_TRUE(odDgECValuesEqual(back->getPropertyValue(v.getName()), v)) << narrow(v.getName());
  // The stored items stay, and a copy takes them along.
  EXPECT_EQ(back->getXmlData().size(), read.size());
  EXPECT_EQ(back->copy()->getXmlData().size(), read.size());
}

TEST(ECInstanceForms, WithoutADefinitionTextsAreStringsAndListsArrays)
{
  OdDgProcessedXmlItemList items;
  items.insertAt(OdDgProcessedXmlItem::constructText(OdString("xmlns"), OdString("Shop.01.00")), -1);
  items.appendComplexItem(OdString("Width"), OdString("12"));
  OdDgProcessedXmlItemList sizes = OdDgProcessedXmlItemList::constructNamed(OdString("Sizes"));
  sizes.appendComplexItem(OdString("double"), OdString("0.25"));
  sizes.appendComplexItem(OdString("double"), OdString("4"));
  items.insertAt(OdDgProcessedXmlItem::constructComplex(sizes), -1);
  OdDgProcessedXmlItemList mixed = OdDgProcessedXmlItemList::constructNamed(OdString("Mixed"));
  mixed.appendComplexItem(OdString("int"), OdString("1"));
  mixed.appendComplexItem(OdString("double"), OdString("2"));
  items.insertAt(OdDgProcessedXmlItem::constructComplex(mixed), -1);
  OdDgProcessedXmlItemList structs = OdDgProcessedXmlItemList::constructNamed(OdString("Parts"));
  structs.appendComplexItem(OdString("bcc:RgbColor"), OdString("x"));
  items.insertAt(OdDgProcessedXmlItem::constructComplex(structs), -1);
  items.appendComplexItem(OdString("My Label"), OdString("text"));

  OdDgECClassInstancePtr i = odDgCreateECClassInstance(OdString("Shop"), OdString("01.00"), OdString("Chair"));
  i->setXmlData(items);
  i->loadProperties();
  EXPECT_TRUE(i->isXmlLoaded());
  ASSERT_EQ(i->getPropertyCount(), 3u); // xmlns, the mixed list and the structs give nothing
  EXPECT_EQ(i->getPropertyValue(OdString("Width")).getType(), V::kString);
  EXPECT_EQ(narrow(i->getPropertyValue(OdString("Width")).getString()), "12");
  const OdArray<double> d = i->getPropertyValue(OdString("Sizes")).getDoubleArray();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1], 4.0);
  EXPECT_EQ(narrow(i->getPropertyValueAt(2).getName()), "My__x0020__Label");
  // Loaded once: later stored items wait for a new setXmlData.
  i->loadProperties();
  EXPECT_EQ(i->getPropertyCount(), 3u);

  // A definition narrows "int" entries to the property's width and refuses
  // a text where it wants a list.
  OdDgProcessedXmlItemList narrowItems;
  OdDgProcessedXmlItemList shorts = OdDgProcessedXmlItemList::constructNamed(OdString("Shorts"));
  shorts.appendComplexItem(OdString("int"), OdString("-3"));
  narrowItems.insertAt(OdDgProcessedXmlItem::constructComplex(shorts), -1);
  narrowItems.appendComplexItem(OdString("Listed"), OdString("5"));
  OdDgECClassShape shape;
  shape.properties.push_back({OdString("Shorts"), V::kShortArray});
  shape.properties.push_back({OdString("Listed"), V::kInt32Array});
  OdDgECClassInstancePtr n = odDgCreateECClassInstance(OdString("Shop"), OdString("01.00"), OdString("Chair"));
  n->setXmlData(narrowItems);
  EXPECT_EQ(n->parseXmlData(&shape), 2u);
  ASSERT_EQ(n->getPropertyCount(), 1u);
  ASSERT_EQ(n->getPropertyValueAt(0).getType(), V::kShortArray);
  EXPECT_EQ(n->getPropertyValueAt(0).getShortArray()[0], -3);
}

TEST(ECInstanceForms, FilerRoundTripKeepsKindAndValues)
{
  OdDgModuleScope module;
  OdDgECClassInstancePtr generic =
    odDgCreateECClassInstance(OdString("Shop"), OdString("yd"), OdString("01.00"), OdString("Chair"), nullptr, false);
  for (const V& v : everyKind())
    generic->setPropertyValue(v);
  const std::vector<OdUInt8> b = written([&](OdDgFiler& f) { odDgWriteECInstanceToFiler(*generic, f); });
  OdDgECClassInstancePtr back = readBack(b);
  ASSERT_TRUE(back);
  EXPECT_TRUE(dynamic_cast<OdDgECCustomClassInstance*>(back.get()));
  EXPECT_TRUE(back->isEqualTo(*generic));
  EXPECT_EQ(narrow(back->getSchemaPrefix()), "yd");

  // A standard class written is made again from the table, even under a
  // class the generic kind could also carry.
  OdDgECClassInstancePtr standard = odDgCreateECClassInstance(
    OdString("EditorCustomAttributes"), OdString("beca"), OdString("01.03"), OdString("AlwaysExpand"), nullptr, true);
  ASSERT_TRUE(dynamic_cast<OdDgAlwaysExpandClassInstance*>(standard.get()));
  const std::vector<OdUInt8> s = written([&](OdDgFiler& f) { odDgWriteECInstanceToFiler(*standard, f); });
  OdDgECClassInstancePtr standardBack = readBack(s);
  EXPECT_TRUE(dynamic_cast<OdDgAlwaysExpandClassInstance*>(standardBack.get()));
  EXPECT_EQ(narrow(standardBack->getSchemaVersion()), "01.03");

  // The byte 200 travels as the 16-bit -56.
  V small = named("B");
  small.setByte(200);
  const std::vector<OdUInt8> sb = written([&](OdDgFiler& f) { odDgWriteECValueToFiler(small, f); });
  // "B", 0, type 3, then the payload.
  ASSERT_EQ(sb.size(), 8u);
  EXPECT_EQ(sb[4], 3);
  EXPECT_EQ(sb[6], 0xC8);
  EXPECT_EQ(sb[7], 0xFF);
}

TEST(ECInstanceForms, HostileFilerFormsAreRefused)
{
  OdDgECClassInstancePtr i = odDgCreateECClassInstance(OdString("Shop"), OdString("01.00"), OdString("Chair"));
  for (const V& v : everyKind())
    i->setPropertyValue(v);
  const std::vector<OdUInt8> good = written([&](OdDgFiler& f) { odDgWriteECInstanceToFiler(*i, f); });

  // Value count of 0xFFFFFFFF: after the mark and the four texts.
  std::vector<OdUInt8> huge = good;
  const std::size_t countAt = 2 + (5 + 1) * 2 + (4 + 1) * 2 + (5 + 1) * 2 + 1 * 2;
  ASSERT_EQ(huge[countAt], everyKind().size());
  for (std::size_t k = 0; k < 4; ++k)
    huge[countAt + k] = 0xFF;

  // Nested instances beyond the bound: each level a struct value holding
  // an instance of one such value.
  std::vector<OdUInt8> deep;
  for (int level = 0; level < 40; ++level)
  {
    const OdUInt8 head[] = {1, 0, 'C', 0, 0, 0, 'S', 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'v', 0, 0, 0, 21, 0, 1, 0};
    deep.insert(deep.end(), std::begin(head), std::end(head));
  }
  struct Case
  {
    const char* what;
    std::vector<OdUInt8> b;
  } cases[] = {
    {"cut short", std::vector<OdUInt8>(good.begin(), good.end() - 3)},
    {"count beyond the bytes", huge},
    {"nested too deep", deep},
    {"empty", {}},
  };
  for (const Case& c : cases)
    EXPECT_THROW(readBack(c.b), OdError) << c.what;
}

namespace
{
class ECInstanceBinding : public dbtest::FreshDatabase
{
protected:
  void TearDown() override { odDgSetECSchemaElementLookup(nullptr); }
};
} // namespace

TEST_F(ECInstanceBinding, TheBindRuleChoosesTheKind)
{
  const OdString schema("EditorCustomAttributes"), version("01.03");
  struct Case
  {
    const char* className;
    bool bind;
    bool standard;
  } cases[] = {
    {"AlwaysExpand", true, true},
    {"AlwaysExpand", false, false},
    {"alwaysExpand", true, false}, // keys compare exactly
    {"NoSuchClass", true, false},
  };
  for (const Case& c : cases)
  {
    OdDgECClassInstancePtr i =
      odDgCreateECClassInstance(schema, OdString("beca"), version, OdString(c.className), db.get(), c.bind);
    ASSERT_TRUE(i);
    const bool isStandard = dynamic_cast<OdDgECCustomClassInstance*>(i.get()) == nullptr;
    EXPECT_EQ(isStandard, c.standard) << c.className << c.bind;
    EXPECT_EQ(narrow(i->getSchemaVersion()), "01.03");
    // Generic instances are bound and filed; standard ones belong nowhere.
    EXPECT_EQ(i->database(), c.standard ? nullptr : db.get()) << c.className;
    EXPECT_EQ(db->getECClassInstances(OdDgECClassKey{schema, OdString(c.className)}).count(i.get()),
              c.standard ? 0u : 1u);
  }

  // With the schema stored in the database, the instance is generic and
  // knows the schema's element; a library's stored name is found too.
  odDgSetECSchemaElementLookup([](OdDgDatabase*, const OdString& name) -> OdUInt64 {
    return name == OdString("EditorCustomAttributes") ? 0x77 : name == OdString("Lib") ? 0x78 : 0;
  });
  OdDgECClassInstancePtr stored =
    odDgCreateECClassInstance(schema, OdString("beca"), version, OdString("AlwaysExpand"), db.get(), true);
  EXPECT_TRUE(dynamic_cast<OdDgECCustomClassInstance*>(stored.get()));
  EXPECT_EQ(stored->getSchemaHandle(), 0x77u);
  EXPECT_EQ(odDgFindECSchemaElement(db.get(), OdString("DgnCustomItemTypes_Lib")), 0x78u);
  EXPECT_EQ(odDgFindECSchemaElement(db.get(), OdString("DgnCustomItemTypes_")), 0u);
  EXPECT_EQ(odDgFindECSchemaElement(nullptr, OdString("Lib")), 0u);
}

TEST_F(ECInstanceBinding, AnInstanceLivesInOneDatabase)
{
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  const OdDgECClassKey key{OdString("Shop"), OdString("Chair")};
  OdDgECClassInstancePtr i = odDgCreateECClassInstance(key.schema, OdString(), OdString("01.00"), key.className,
                                                       db.get(), false);
  ASSERT_EQ(db->getECClassInstances(key).count(i.get()), 1u);
  i->setDatabase(other.get());
  EXPECT_EQ(db->getECClassInstances(key).count(i.get()), 0u);
  other->registerECInstance(i.get());
  EXPECT_EQ(other->getECClassInstances(key).count(i.get()), 1u);

  // A new class reference files it under the new class.
  i->assignClassReference(OdString("Shop"), OdString(), OdString("01.00"), OdString("Table"));
  EXPECT_EQ(other->getECClassInstances(key).count(i.get()), 0u);
  EXPECT_EQ(other->getECClassInstances(OdDgECClassKey{OdString("Shop"), OdString("Table")}).count(i.get()), 1u);
  i.reset();
  EXPECT_TRUE(other->getECClassInstances(OdDgECClassKey{OdString("Shop"), OdString("Table")}).empty());
}
