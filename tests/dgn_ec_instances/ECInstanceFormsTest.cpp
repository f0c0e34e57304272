/*
 * Checks the forms an EC class instance can take outside memory, value texts, XML items and filer
 * bytes, and the rule that decides whether a standard or a generic class is made. The plain tests
 * write an instance, read it back and compare. The fixture tests add a database and replace the
 * look-ups through which the library finds schemas and classes there. Those look-ups are shared by
 * the whole program, so the fixture saves them in SetUp and puts them back in TearDown. The fakes
 * capture nothing; what they must know or record sits in globals and statics.
 */
#include <gtest/gtest.h>

#include "module/DgModule.h"

#include <cmath>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "ec/DgECClass.h"
#include "ec/DgECClassLookupHook.h"
#include "elements/DgECInstance.h"
#include "elements/DgECInstanceForms.h"
#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "storage/DgFiler.h"
#include "xml/DgProcessedXml.h"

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
  // The names differ because an instance keeps one value per name, and a repeated name would
  // replace an earlier value. One variable is reused: assigning a newly named value clears the
  // previous kind, and push_back stores a copy.
  std::vector<V> out;
  V v = named("Flag");
  v.setBool(true);
  out.push_back(v);
  v = named("Small");
  // 200 does not fit a signed byte. Its written form is -56 (200 - 256), so this value shows
  // whether a reader turns the signed text or number back into the same byte.
  v.setByte(200);
  out.push_back(v);
  v = named("Short");
  v.setShort(-1234);
  out.push_back(v);
  v = named("Count");
  v.setInt32(-7);
  out.push_back(v);
  v = named("Big");
  // Lies below the 32-bit minimum of -2147483648, so a reader passing through 32 bits would lose
  // it.
  v.setInt64(-9000000000LL);
  out.push_back(v);
  v = named("Ratio");
  // One third has no finite binary or decimal form, so it survives a text form only if enough
  // digits are written.
  v.setDouble(1.0 / 3.0);
  out.push_back(v);
  v = named("Label");
  // A comma, a blank and quotes: characters that separate or delimit in other value texts but must
  // pass through a string unchanged.
  v.setString(OdString("a, \"b\""));
  out.push_back(v);
  v = named("Where");
  v.setPoint(OdGePoint3d(1.5, -2, 1e-9));
  out.push_back(v);
  v = named("When");
  // A tick count, as in the date texts read further down, where one day is 864000000000. This is
  // exactly 737424 such days.
  v.setDateTime(637134336000000000ULL);
  out.push_back(v);
  v = named("Blob");
  // The last byte is zero, so a form that treats bytes as a terminated text would come back one
  // byte short.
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
  // An empty member must keep its place; dropping it would shrink the array from two entries to
  // one.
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

// Derives the definition from the values themselves, so names and types agree by construction. The
// struct class of the property shape stays at its default, which is enough for lists without
// struct values.
OdDgECClassShape shapeOf(const std::vector<V>& values)
{
  OdDgECClassShape shape;
  for (const V& v : values)
    shape.properties.push_back(OdDgECPropertyShape{v.getName(), v.getType()});
  return shape;
}

// Runs the given writer on a memory stream and returns the bytes it produced. The position after
// writing is the length, so it has to be read before the stream is rewound.
std::vector<OdUInt8> written(const std::function<void(OdDgFiler&)>& write)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdDgFileFilerPtr out = OdDgFileFiler::createObject(stream.get(), nullptr);
  write(*out);
  std::vector<OdUInt8> b(static_cast<std::size_t>(stream->tell()));
  stream->seek(0, OdDb::kSeekFromStart);
  // data() of an empty vector may be null, so nothing is read when the writer produced no bytes.
  if (!b.empty())
    stream->getBytes(b.data(), b.size());
  return b;
}

// Reads one instance from the bytes. The cast is there because the stream's factory takes a
// pointer to non-const bytes. An OdError from the reader passes through to the caller, which the
// tests of refused forms rely on.
OdDgECClassInstancePtr readBack(const std::vector<OdUInt8>& b, OdDgDatabase* db = nullptr)
{
  OdStreamBufPtr in = OdFlatMemStream::create(const_cast<OdUInt8*>(b.data()), b.size());
  OdDgFileFilerPtr reader = OdDgFileFiler::createObject(in.get(), nullptr);
  return odDgReadECInstanceFromFiler(*reader, db);
}
} // namespace

// Pins the exact text of the scalar kinds. One value is reused, since a setter changes both type
// and content, and the list keeps a copy for each expected text.
TEST(ECInstanceForms, ScalarTexts)
{
  struct Case
  {
    V value;
    const char* text;
  };
  std::vector<Case> cases;
  V v;
  // A byte is written as two upper-case hexadecimal digits, with commas between bytes: 1 gives 01
  // and 171 gives AB. No bytes give an empty text.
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
  // Bytes are written as signed numbers: 200 - 256 = -56.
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
    // The comparison below is exact, so the text must carry enough digits to identify one double.
    // The list covers repeating fractions, a very large exponent and -4.9e-324, the negative
    // number nearest to zero.
    v.setDouble(d);
    V back;
    ASSERT_TRUE(odDgReadECValueText(odDgECValueText(v), V::kDouble, back));
    EXPECT_EQ(back.getDouble(), d);
  }
}

// Value texts read as a file's reader reads them: a number is the leading
// decimal number of the text (0 without one), a boolean is true only for
// "true" in any letter case, a point takes the numbers separated by any run
// of commas and blanks; only bytes, 16-bit numbers and binary texts that do
// not read whole are refused.
TEST(ECInstanceForms, ReadingTexts)
{
  // Numbers too large for their type stop at its limit: 2147483648 becomes 2147483647. Reading
  // ends at the first character that does not fit, so "1, x, 3" gives 1, 0, 0 although a 3
  // follows, and "0x10" gives 0. The text "1" also reads as True. Dates become ticks: 1.5 seconds
  // at 10000000 ticks a second are 15000000.
  struct Case
  {
    const char* text;
    V::ValueType type;
    bool reads;
    const char* readsAs; // the text of what was read
  } cases[] = {
    {"True", V::kBool, true, "True"},    {"TRUE", V::kBool, true, "True"},   {"true", V::kBool, true, "True"},
    {"tRuE", V::kBool, true, "True"},    {"False", V::kBool, true, "False"}, {"yes", V::kBool, true, "False"},
    {"1", V::kBool, true, "True"},       {"", V::kBool, true, "False"},      {"truely", V::kBool, true, "False"},
    {"-56", V::kByte, true, "-56"},      {"300", V::kByte, false, ""},       {"12x", V::kByte, false, ""},
    {"12x", V::kInt32, true, "12"},      {"12abc", V::kInt64, true, "12"},   {"abc", V::kInt32, true, "0"},
    {"", V::kInt32, true, "0"},          {"+7", V::kInt32, true, "7"},       {"-3.9", V::kInt32, true, "-3"},
    {"2147483648", V::kInt32, true, "2147483647"}, {"-2147483649", V::kInt32, true, "-2147483648"},
    {" 42 ", V::kInt32, true, "42"},     {"-9000000000", V::kInt64, true, "-9000000000"},
    {"99999999999999999999", V::kInt64, true, "9223372036854775807"},
    {"1, 2, 3", V::kPoint3d, true, "1, 2, 3"}, {"1 2 3", V::kPoint3d, true, "1, 2, 3"},
    {"1,,  ,2 ,3", V::kPoint3d, true, "1, 2, 3"}, {"1, 2", V::kPoint3d, true, "1, 2, 0"},
    {"5", V::kPoint3d, true, "5, 0, 0"}, {"1, 2, 3, 4", V::kPoint3d, true, "1, 2, 3"},
    {"", V::kPoint3d, true, "0, 0, 0"},  {"1, x, 3", V::kPoint3d, true, "1, 0, 0"},
    {"01,AB", V::kBinary, true, "01,AB"}, {"0G", V::kBinary, false, ""},     {"01,,02", V::kBinary, false, ""},
    {"", V::kDouble, true, "0"},          {"2.5", V::kDouble, true, "2.5"},  {"2.5mm", V::kDouble, true, "2.5"},
    {"-.5e1x", V::kDouble, true, "-5"},  {"1e", V::kDouble, true, "1"},     {"0x10", V::kDouble, true, "0"},
    {"inf", V::kDouble, true, "0"},      {".", V::kDouble, true, "0"},      {"", V::kString, true, ""},
    {"630822816000000000", V::kDateTime, true, "630822816000000000"}, {"12ticks", V::kDateTime, true, "12"},
    {"0001-01-02", V::kDateTime, true, "864000000000"}, {"0001-01-01T00:00:01.5", V::kDateTime, true, "15000000"},
  };
  for (const Case& c : cases)
  {
    // Starts as the integer 99 so that a refused text can be told from one that was read: after a
    // refusal the 99 must still be there.
    V value = named("Keep");
    value.setInt32(99);
    EXPECT_EQ(odDgReadECValueText(OdString(c.text), c.type, value), c.reads) << c.text;
    if (c.reads)
    {
      // The type is checked apart from the text because different types can share a text, such as
      // 0 for an integer, a double and a date.
      EXPECT_EQ(value.getType(), c.type) << c.text;
      EXPECT_EQ(narrow(odDgECValueText(value)), c.readsAs) << c.text;
    }
    else
      EXPECT_EQ(value.getInt32(), 99) << c.text; // left as it was
  }
}

// A generic instance keeps every value of a file's instance XML whose text
// is loose (trailing text, another boolean word, blanks between a point's
// numbers, typed arrays of such texts) and writes back what it read.
TEST(ECInstanceForms, LooseValueTextsKeepTheirPropertiesThroughAnInstance)
{
  OdDgProcessedXmlItemList read;
  parseXmlToItemList(OdString("<Chair><Legs>4 legs</Legs><Soft>yes</Soft><Hard>TRUE</Hard><At>1 2 3</At>"
                              "<Sizes><double>2.5cm</double><double>x</double></Sizes></Chair>"),
                     read, false);
  // Gives the type of each property. Without it the same texts would be kept as strings and the
  // loose reading would not come into play.
  OdDgECClassShape shape;
  shape.properties = {{OdString("Legs"), V::kInt32, {}},
                      {OdString("Soft"), V::kBool, {}},
                      {OdString("Hard"), V::kBool, {}},
                      {OdString("At"), V::kPoint3d, {}},
                      {OdString("Sizes"), V::kDoubleArray, {}}};
  OdDgECClassInstancePtr chair = odDgCreateECClassInstance(OdString("Shop"), OdString("01.00"), OdString("Chair"));
  chair->setXmlData(read);
  // Storing the items and reading them are separate steps: setXmlData must come first, and the
  // values appear with this call.
  chair->parseXmlData(&shape);
  const struct
  {
    const char* name;
    V::ValueType type;
    const char* text;
  } expected[] = {{"Legs", V::kInt32, "4"}, {"Soft", V::kBool, "False"}, {"Hard", V::kBool, "True"},
                  {"At", V::kPoint3d, "1, 2, 3"}};
  // Five elements and five values: none is dropped because its text is loose.
  ASSERT_EQ(chair->getPropertyCount(), 5u);
  for (const auto& e : expected)
  {
    SCOPED_TRACE(e.name);
    const V v = chair->getPropertyValue(OdString(e.name));
    EXPECT_EQ(v.getType(), e.type);
    EXPECT_EQ(narrow(odDgECValueText(v)), e.text);
  }
  // "2.5cm" gives 2.5 and "x" gives 0. A member without a number keeps its place as zero instead
  // of spoiling the array.
  const OdArray<double> sizes = chair->getPropertyValue(OdString("Sizes")).getDoubleArray();
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0], 2.5);
  EXPECT_EQ(sizes[1], 0.0);
  OdDgProcessedXmlItemList parent;
  // writeXml appends the instance to the parent as one element, so the Chair element is item 0 of
  // a list that was empty before.
  chair->writeXml(parent);
  OdString xml;
  writeItemListToXml(xml, parent.at(0).childList());
  // The text is written from the value and not from the stored item, so "4 legs" comes back as 4
  // and the point "1 2 3" gains its commas.
  EXPECT_NE(narrow(xml).find("<Legs>4</Legs>"), std::string::npos) << narrow(xml);
  EXPECT_NE(narrow(xml).find("<At>1, 2, 3</At>"), std::string::npos) << narrow(xml);
}

// An instance without values still writes an element, since the element alone tells which class it
// is. The namespace text is the schema name, a dot and the version.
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
  // The namespace is a plain text item, as an attribute is, while elements are complex items.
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
  // On this generic instance setXmlData just keeps the items: it returns false, and neither the
  // loaded mark nor a value appears until the parse below.
  EXPECT_FALSE(back->setXmlData(read));
  EXPECT_FALSE(back->isXmlLoaded());
  EXPECT_EQ(back->getPropertyCount(), 0u);
  // XML texts do not tell a byte from a date or a boolean from a string, so the types have to come
  // from a definition.
  const OdDgECClassShape shape = shapeOf(values);
  back->parseXmlData(&shape);
  // Small leaves as the text -56 and must be the byte 200 again, and Ratio must come back as the
  // same double.
  EXPECT_TRUE(back->isEqualInstance(*source));
  // Compares value by value as well, so that a failure names the property that did not survive.
  for (const V& v : values)
    EXPECT_TRUE(back->getPropertyValue(v.getName()).isEqual(v, true)) << narrow(v.getName());
  // The stored items stay, and a copy takes them along.
  EXPECT_EQ(back->getXmlData().size(), read.size());
  EXPECT_EQ(back->createCopy()->getXmlData().size(), read.size());
}

TEST(ECInstanceForms, WithoutADefinitionTextsAreStringsAndListsArrays)
{
  OdDgProcessedXmlItemList items;
  // An index of -1 adds the item at the end. The check of position 2 below depends on this order.
  items.insertAt(OdDgProcessedXmlItem::constructText(OdString("xmlns"), OdString("Shop.01.00")), -1);
  items.appendComplexItem(OdString("Width"), OdString("12"));
  // The names of the entries stand in for the missing definition: two entries named "double" make
  // an array of doubles.
  OdDgProcessedXmlItemList sizes = OdDgProcessedXmlItemList::constructNamed(OdString("Sizes"));
  sizes.appendComplexItem(OdString("double"), OdString("0.25"));
  sizes.appendComplexItem(OdString("double"), OdString("4"));
  items.insertAt(OdDgProcessedXmlItem::constructComplex(sizes), -1);
  // The entries have two different type names, so no single array type fits.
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
  // The three are Width, Sizes and My Label, in the order of the items.
  ASSERT_EQ(i->getPropertyCount(), 3u); // xmlns, the mixed list and the structs give nothing
  EXPECT_EQ(i->getPropertyValue(OdString("Width")).getType(), V::kString);
  EXPECT_EQ(narrow(i->getPropertyValue(OdString("Width")).getString()), "12");
  const OdArray<double> d = i->getPropertyValue(OdString("Sizes")).getDoubleArray();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1], 4.0);
  // The element name has a blank; the property keeps it in encoded form.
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
  // The result counts the items gone through and not the values gained: two items are visited, but
  // Listed is refused, so one property is stored.
  EXPECT_EQ(n->parseXmlData(&shape), 2u);
  ASSERT_EQ(n->getPropertyCount(), 1u);
  ASSERT_EQ(n->getPropertyValueAt(0).getType(), V::kShortArray);
  // The entry is named "int", yet the definition asks for 16-bit numbers, so the value lands in a
  // short array.
  EXPECT_EQ(n->getPropertyValueAt(0).getShortArray()[0], -3);
}

// Unlike XML, the filer form carries the type of each value, so no definition is needed to read it
// back.
TEST(ECInstanceForms, FilerRoundTripKeepsKindAndValues)
{
  // Loaded for the standard class in the second half: the registry of standard classes is filled
  // while the module runs.
  OdDgModuleScope module;
  OdDgECClassInstancePtr generic =
    odDgCreateECClassInstance(OdString("Shop"), OdString("yd"), OdString("01.00"), OdString("Chair"), nullptr, false);
  for (const V& v : everyKind())
    generic->setPropertyValue(v);
  const std::vector<OdUInt8> b = written([&](OdDgFiler& f) { odDgWriteECInstanceToFiler(*generic, f); });
  OdDgECClassInstancePtr back = readBack(b);
  ASSERT_TRUE(back);
  // The standard classes do not derive from the custom class, so this cast tells the two kinds
  // apart here and in the tests below.
  EXPECT_TRUE(dynamic_cast<OdDgECCustomClassInstance*>(back.get()));
  EXPECT_TRUE(back->isEqualInstance(*generic));
  EXPECT_EQ(narrow(back->getSchemaPrefix()), "yd");

  // A standard class written is made again from the table, even under a
  // class the generic kind could also carry.
  OdDgECClassInstancePtr standard = odDgCreateECClassInstance(
    OdString("EditorCustomAttributes"), OdString("beca"), OdString("01.03"), OdString("AlwaysExpand"), nullptr, true);
  // Confirms the starting point. Had the factory given a generic instance, the round trip below
  // would prove nothing about standard classes.
  ASSERT_TRUE(dynamic_cast<OdDgAlwaysExpandClassInstance*>(standard.get()));
  const std::vector<OdUInt8> s = written([&](OdDgFiler& f) { odDgWriteECInstanceToFiler(*standard, f); });
  OdDgECClassInstancePtr standardBack = readBack(s);
  EXPECT_TRUE(dynamic_cast<OdDgAlwaysExpandClassInstance*>(standardBack.get()));
  // The version written in the file wins over the table's own spelling of it.
  EXPECT_EQ(narrow(standardBack->getSchemaVersion()), "01.03");

  // The byte 200 travels as the 16-bit -56.
  V small = named("B");
  small.setByte(200);
  const std::vector<OdUInt8> sb = written([&](OdDgFiler& f) { odDgWriteECValueToFiler(small, f); });
  // "B", 0, type 3, then the payload.
  ASSERT_EQ(sb.size(), 8u);
  // Texts are 16-bit characters closed by a zero, so "B" fills bytes 0 to 3, the type bytes 4 and
  // 5, and the payload bytes 6 and 7. -56 is 0xFFC8, stored low byte first as C8 FF.
  EXPECT_EQ(sb[4], 3);
  EXPECT_EQ(sb[6], 0xC8);
  EXPECT_EQ(sb[7], 0xFF);
}

// Damaged input must end in an OdError. The cases start from a correctly written instance or from
// a hand-built byte pattern and break one thing at a time.
TEST(ECInstanceForms, HostileFilerFormsAreRefused)
{
  OdDgECClassInstancePtr i = odDgCreateECClassInstance(OdString("Shop"), OdString("01.00"), OdString("Chair"));
  for (const V& v : everyKind())
    i->setPropertyValue(v);
  const std::vector<OdUInt8> good = written([&](OdDgFiler& f) { odDgWriteECInstanceToFiler(*i, f); });

  // Value count of 0xFFFFFFFF: after the mark and the four texts.
  std::vector<OdUInt8> huge = good;
  // Two bytes of mark, then class, schema, version and an empty prefix as 16-bit characters with a
  // closing zero: 2 + 12 + 10 + 12 + 2 = 38.
  const std::size_t countAt = 2 + (5 + 1) * 2 + (4 + 1) * 2 + (5 + 1) * 2 + 1 * 2;
  // Guards the offset. If the layout changes, the test stops here instead of overwriting bytes of
  // something else. One byte is enough to compare, since there are only 14 values.
  ASSERT_EQ(huge[countAt], everyKind().size());
  for (std::size_t k = 0; k < 4; ++k)
    huge[countAt + k] = 0xFF;

  // Nested instances beyond the bound: each level a struct value holding
  // an instance of one such value.
  std::vector<OdUInt8> deep;
  for (int level = 0; level < 40; ++level)
  {
    // One level takes 26 bytes: the mark, class "C", schema "S", empty version and prefix, a
    // four-byte count of 1, the value name "v", the type 21 of a struct value, and a 1 before the
    // next level starts.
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
  // The reader must throw for all of these. A huge count in particular has to be refused against
  // the bytes that remain, not believed.
  for (const Case& c : cases)
    EXPECT_THROW(readBack(c.b), OdError) << c.what;
}

namespace
{
// Tests install fake lookups; the module's own come back afterwards, so
// later tests in the program still see the loaded module's answers.
class ECInstanceBinding : public dbtest::FreshDatabase
{
protected:
  void SetUp() override
  {
    // The base fixture goes first: the look-ups saved on the next line are the ones the loaded
    // module has installed by then.
    dbtest::FreshDatabase::SetUp();
    m_hooks = odDgECClassLookupHooks();
  }
  void TearDown() override { odDgSetECClassLookupHooks(m_hooks); }
  // Lets a test clear the database look-ups for its own run only; the
  // standard schemas' prefixes stay known.
  void clearLookups()
  {
    fake([](OdDgECClassLookupHooks& h) {
      h.findSchema = nullptr;
      h.findClass = nullptr;
      h.findSchemaOfElement = nullptr;
    });
  }
  // Changes some fields of the installed look-ups for this test.
  template <class Change> static void fake(Change change)
  {
    // The setter replaces the whole set, so the installed one is copied and changed. Fields the
    // caller leaves alone stay in force, and several calls in one test add up.
    OdDgECClassLookupHooks hooks = odDgECClassLookupHooks();
    change(hooks);
    odDgSetECClassLookupHooks(hooks);
  }

private:
  // The set found when SetUp ended, which TearDown installs again whatever the test did in
  // between.
  OdDgECClassLookupHooks m_hooks;
};

// Ids of schema elements that exist only as their handles.
OdDgElementId fakeSchemaId(OdUInt64 handle)
{
  // An id points at a stub, so the stubs are static and outlive the ids handed out. A handle that
  // is not in the list, 0 included, gives the null id, which the fakes use for "not stored".
  static OdDgElementStub stubs[3];
  static const OdUInt64 handles[3] = {0x55, 0x77, 0x78};
  for (int i = 0; i < 3; ++i)
    if (handles[i] == handle)
    {
      stubs[i].handle = handle;
      return OdDgElementId(&stubs[i]);
    }
  return OdDgElementId();
}
} // namespace

// With the bind flag set, a class of the standard table is made as such; without it, or without an
// exact match, the instance is generic. The version read is kept in both cases.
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
    // The database keeps an index of instances by schema and class name. Counting this instance
    // there shows whether it was filed under its own key.
    EXPECT_EQ(db->getECClassInstances(OdDgECClassKey{schema, OdString(c.className)}).count(i.get()),
              c.standard ? 0u : 1u);
  }

  // With the schema stored in the database, the instance is generic and
  // knows the schema's element; a library's stored name is found too.
  fake([](OdDgECClassLookupHooks& h) {
    // Two schemas count as stored, EditorCustomAttributes as 0x77 and Lib as 0x78; other names are
    // unknown.
    h.findSchema = [](const OdString& name, OdDgDatabase*) {
      return fakeSchemaId(name == OdString("EditorCustomAttributes") ? 0x77 : name == OdString("Lib") ? 0x78 : 0);
    };
  });
  // The bind flag is set and the class is in the standard table, yet the instance must be generic:
  // a schema stored in the database goes before the table.
  OdDgECClassInstancePtr stored =
    odDgCreateECClassInstance(schema, OdString("beca"), version, OdString("AlwaysExpand"), db.get(), true);
  EXPECT_TRUE(dynamic_cast<OdDgECCustomClassInstance*>(stored.get()));
  EXPECT_EQ(stored->getSchemaElementId(), 0x77u);
  // The fake knows "Lib" but not the longer name, so the look-up must also try the part after the
  // library prefix.
  EXPECT_EQ(odDgFindECSchemaElement(db.get(), OdString("DgnCustomItemTypes_Lib")), 0x78u);
  EXPECT_EQ(odDgFindECSchemaElement(db.get(), OdString("DgnCustomItemTypes_")), 0u);
  // The fake would answer 0x78 for this name whatever database it is given, so the zero shows that
  // no question is asked without a database.
  EXPECT_EQ(odDgFindECSchemaElement(nullptr, OdString("Lib")), 0u);
}

// The maker by names asks the database for the schema first, as the bind
// rule does: a schema stored there makes the instance generic, and only a
// standard schema the database lacks gives the standard class.
TEST_F(ECInstanceBinding, TheMakerByNamesGivesAGenericInstanceWhereTheDatabaseHoldsTheSchema)
{
  const OdString schema("EditorCustomAttributes"), version("1.3"), className("AlwaysExpand");
  auto isStandard = [](const std::shared_ptr<OdDgECClassInstance>& i) {
    return dynamic_cast<OdDgECCustomClassInstance*>(i.get()) == nullptr;
  };
  // Made before the fake is installed: the new database does not hold the schema, so the standard
  // class is used and the instance is bound to nothing, even though a database was passed.
  std::shared_ptr<OdDgECClassInstance> before = odDgCreateECClassInstance(schema, version, className, db.get());
  ASSERT_TRUE(before);
  EXPECT_TRUE(isStandard(before));
  EXPECT_EQ(before->database(), nullptr);

  fake([](OdDgECClassLookupHooks& h) {
    h.findSchema = [](const OdString& name, OdDgDatabase*) {
      return fakeSchemaId(name == OdString("EditorCustomAttributes") ? 0x77 : 0);
    };
  });
  struct Case
  {
    const char* schemaName;
    bool withDatabase;
    bool standard;
  } cases[] = {
    {"EditorCustomAttributes", true, false}, // stored: generic, filed there
    {"EditorCustomAttributes", false, true}, // no database to hold it
    {"Bentley_Common_Classes", true, true},  // another standard schema, not stored
  };
  for (const Case& c : cases)
  {
    const OdString name(c.schemaName);
    // Each schema needs a class that the standard table lists under it, or the result would be
    // generic for the wrong reason.
    const OdString cls(name == schema ? "AlwaysExpand" : "Comment");
    OdDgDatabase* where = c.withDatabase ? db.get() : nullptr;
    std::shared_ptr<OdDgECClassInstance> i = odDgCreateECClassInstance(name, version, cls, where);
    ASSERT_TRUE(i) << c.schemaName << c.withDatabase;
    EXPECT_EQ(isStandard(i), c.standard) << c.schemaName << c.withDatabase;
    EXPECT_EQ(narrow(i->getClassName()), narrow(cls));
    // A generic instance is bound to the database passed in; a standard one has none in either
    // case.
    EXPECT_EQ(i->database(), c.standard ? nullptr : where) << c.schemaName << c.withDatabase;
    if (where)
      EXPECT_EQ(db->getECClassInstances(OdDgECClassKey{name, cls}).count(i.get()), c.standard ? 0u : 1u);
  }
}

// A standard instance reads its struct entries through the maker by names
// with the database it reads for: where that database holds the struct's
// schema, every entry is a generic instance of the class stored there,
// filed with the database; without one, the standard struct class.
TEST_F(ECInstanceBinding, StructEntriesReadForADatabaseHoldingTheirSchemaAreGeneric)
{
  fake([](OdDgECClassLookupHooks& h) {
    h.findSchema = [](const OdString& name, OdDgDatabase*) {
      return fakeSchemaId(name == OdString("EditorCustomAttributes") ? 0x77 : 0);
    };
  });
  const OdString schema("EditorCustomAttributes"), version("1.3");
  OdDgProcessedXmlItemList xml;
  // The outer ValueMap element is the property and the inner ones are its entries, as the struct
  // class has the same name as the property.
  parseXmlToItemList(OdString("<StandardValues xmlns=\"EditorCustomAttributes.01.03\">"
                              "<ValueMap><ValueMap><DisplayString>Red</DisplayString><Value>1</Value></ValueMap>"
                              "<ValueMap><DisplayString>Green</DisplayString><Value>2</Value></ValueMap></ValueMap>"
                              "</StandardValues>"),
                     xml, false);
  ASSERT_GT(xml.size(), 0u);
  // The ways a database can reach the reading of the entries: not at all, as an argument, as the
  // one the instance is bound to, or as the one it looks its schema up in.
  enum Road
  {
    kNoDatabase,
    kDatabaseGiven,
    kBound,
    kSchemaDatabase
  };
  const struct
  {
    const char* how;
    Road road;
    bool generic;
  } cases[] = {
    {"read for no database", kNoDatabase, false},
    {"read for the database given", kDatabaseGiven, true},
    {"read by an instance bound to the database", kBound, true},
    {"read by an instance looking its schema up there", kSchemaDatabase, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.how);
    // Made without a database, so the outer instance is of the standard class in every row. The
    // rows differ just in the database used for its entries.
    auto values = std::dynamic_pointer_cast<OdDgStandardValuesClassInstance>(
      odDgCreateECClassInstance(schema, version, OdString("StandardValues")));
    ASSERT_TRUE(values);
    bool read = false;
    switch (c.road)
    {
    case kNoDatabase: read = values->setXmlData(xml); break;
    case kDatabaseGiven: read = values->setXmlData(xml, db.get()); break;
    case kBound:
      // The database has to be set before the XML is given, because this class reads its values
      // during setXmlData and makes the entries then.
      values->setDatabase(db.get());
      read = values->setXmlData(xml);
      break;
    case kSchemaDatabase:
      values->setSchemaDatabase(db.get());
      read = values->setXmlData(xml);
      break;
    }
    // A standard instance reads at once and reports true, whereas a generic one just stores the
    // items and returns false.
    EXPECT_TRUE(read);
    const std::vector<OdDgECClassInstancePtr> held =
      values->getPropertyValue(OdString("ValueMap")).getClassInstanceArray();
    ASSERT_EQ(held.size(), 2u);
    for (const OdDgECClassInstancePtr& entry : held)
    {
      ASSERT_TRUE(entry);
      EXPECT_EQ(dynamic_cast<OdDgECCustomClassInstance*>(entry.get()) != nullptr, c.generic);
      // Generic entries are bound to the database and filed under their own class; standard
      // entries are in neither place.
      EXPECT_EQ(entry->database(), c.generic ? db.get() : nullptr);
      EXPECT_EQ(narrow(entry->getClassName()), "ValueMap");
      EXPECT_EQ(db->getECClassInstances(OdDgECClassKey{schema, OdString("ValueMap")}).count(entry.get()),
                c.generic ? 1u : 0u);
    }
    // Either kind answers through the typed getter.
    ASSERT_EQ(values->getValueMapCount(), 2u);
    // Index 1 is the second entry. The typed getter must cope with an entry that is a generic
    // instance and not the standard struct class.
    EXPECT_EQ(narrow(values->getValueMap(1)->getDisplayString()), "Green");
  }
}

// Counted in a global because the fake look-up captures nothing.
int g_schemaLookupsAsked = 0;

TEST_F(ECInstanceBinding, ALookupScopeAsksEachNameOfItsDatabaseOnce)
{
  int& asked = g_schemaLookupsAsked;
  // The global keeps its count for the life of the program, so it starts from zero here.
  asked = 0;
  fake([](OdDgECClassLookupHooks& h) {
    h.findSchema = [](const OdString& name, OdDgDatabase*) {
      ++g_schemaLookupsAsked;
      return fakeSchemaId(name == OdString("Shop") ? 0x55 : 0);
    };
  });
  // A second database shows that the answers a scope remembers are tied to the database it was
  // opened for.
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  struct Case
  {
    OdDgDatabase* database;
    const char* name;
    OdUInt64 found;
    int askedAfter; // counted from the scope's start
  };
  {
    // The scope takes effect through its lifetime: look-ups inside this block use it, and its
    // answers go when the block ends.
    const OdDgECSchemaElementLookupScope scope(db.get());
    const Case cases[] = {
      {db.get(), "Shop", 0x55, 1},
      {db.get(), "Shop", 0x55, 1},    // answered from the scope
      {db.get(), "DgnCustomItemTypes_Gone", 0, 3}, // a miss asks for the library's stored name too
      {db.get(), "DgnCustomItemTypes_Gone", 0, 3}, // and is remembered as a miss
      {other.get(), "Shop", 0x55, 4}, // another database is asked each time
      {other.get(), "Shop", 0x55, 5},
    };
    // Trace of the counter: Shop costs one question, then none. The library name costs two, the
    // full name and "Gone", then none because the miss is remembered. The other database costs one
    // question per call, giving 4 and 5.
    for (const Case& c : cases)
    {
      EXPECT_EQ(odDgFindECSchemaElement(c.database, OdString(c.name)), c.found) << c.name;
      EXPECT_EQ(asked, c.askedAfter) << c.name;
    }
    {
      // A nested scope starts without answers and hands back the outer's.
      const OdDgECSchemaElementLookupScope inner(db.get());
      EXPECT_EQ(odDgFindECSchemaElement(db.get(), OdString("Shop")), 0x55u);
      // The inner scope had to ask again, which brings the count from 5 to 6.
      EXPECT_EQ(asked, 6);
    }
    EXPECT_EQ(odDgFindECSchemaElement(db.get(), OdString("Shop")), 0x55u);
    // The count stays at 6, so the outer scope still had its own answer for Shop after the inner
    // one closed.
    EXPECT_EQ(asked, 6);
  }
  // Without a scope every look-up asks.
  EXPECT_EQ(odDgFindECSchemaElement(db.get(), OdString("Shop")), 0x55u);
  EXPECT_EQ(odDgFindECSchemaElement(db.get(), OdString("Shop")), 0x55u);
  // Two look-ups without a scope add two questions: 6 + 2 = 8.
  EXPECT_EQ(asked, 8);
}

// An instance is filed in the index of one database under its current class. Moving it, renaming
// its class or destroying it must take the old entry out, or the index would point at the wrong
// instance or at a dead one.
TEST_F(ECInstanceBinding, AnInstanceLivesInOneDatabase)
{
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  const OdDgECClassKey key{OdString("Shop"), OdString("Chair")};
  OdDgECClassInstancePtr i = odDgCreateECClassInstance(key.schema, OdString(), OdString("01.00"), key.className,
                                                       db.get(), false);
  ASSERT_EQ(db->getECClassInstances(key).count(i.get()), 1u);
  // Moving to another database must remove the entry from the first one, which the next line
  // checks.
  i->setDatabase(other.get());
  EXPECT_EQ(db->getECClassInstances(key).count(i.get()), 0u);
  other->registerECInstance(i.get());
  EXPECT_EQ(other->getECClassInstances(key).count(i.get()), 1u);

  // A new class reference files it under the new class.
  i->assignClassReference(OdString("Shop"), OdString(), OdString("01.00"), OdString("Table"));
  EXPECT_EQ(other->getECClassInstances(key).count(i.get()), 0u);
  EXPECT_EQ(other->getECClassInstances(OdDgECClassKey{OdString("Shop"), OdString("Table")}).count(i.get()), 1u);
  // This drops the last reference held here. The empty index below shows that the database does
  // not keep its filed instances alive and that a destroyed one leaves the index.
  i.reset();
  EXPECT_TRUE(other->getECClassInstances(OdDgECClassKey{OdString("Shop"), OdString("Table")}).empty());
}

namespace
{
// Builds a struct instance of class Rgb with a single value. The bind flag is off and no database
// is given, so it is generic whatever the schema is called.
OdDgECClassInstancePtr color(const char* schema, const char* prefix, OdInt32 red)
{
  OdDgECClassInstancePtr c = odDgCreateECClassInstance(OdString(schema), OdString(prefix), OdString("1.1"),
                                                       OdString("Rgb"), nullptr, false);
  V r = named("Red");
  r.setInt32(red);
  c->setPropertyValue(r);
  return c;
}
} // namespace

// Whichever way an instance is made, a standard class belongs to no
// database and is not filed there, so renames through the database pass
// it by; a custom one made for a database is filed and renamed.
TEST_F(ECInstanceBinding, StandardInstancesStayOutOfTheDatabase)
{
  // With no look-up for stored schemas, the standard table alone decides which kind is made.
  clearLookups();
  struct Case
  {
    const char* schema;
    const char* version;
    const char* className;
    bool standard;
  } cases[] = {
    {"EditorCustomAttributes", "01.03", "AlwaysExpand", true},
    {"EditorCustomAttributes", "9.9", "AlwaysExpand", true}, // any version
    {"Unit_Attributes", "1.0", "Unit_Attributes", true},     // class named as its schema
    {"DgnCustomAttributes", "01.00", "IsDwgAttributeDefinitionsSchema", true},
    {"EditorCustomAttributes", "01.03", "alwaysexpand", false},
    {"Shop", "01.00", "Chair", false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.className);
    const OdString schema(c.schema), cls(c.className);
    const OdDgECClassKey key{schema, cls};
    // The three ways of asking for the same class: by names, by names with a prefix and the bind
    // flag, and by a class reference. They must agree in kind, version, binding and filing.
    const std::vector<OdDgECClassInstancePtr> made = {
      odDgCreateECClassInstance(schema, OdString(c.version), cls, db.get()),
      odDgCreateECClassInstance(schema, OdString(), OdString(c.version), cls, db.get(), true),
      odDgCreateECClassInstance(OdDgECClassReference(cls, OdDgECSchemaReference(schema, OdString(c.version), OdString())),
                                db.get(), true),
    };
    for (const OdDgECClassInstancePtr& i : made)
    {
      ASSERT_TRUE(i);
      EXPECT_EQ(dynamic_cast<OdDgECCustomClassInstance*>(i.get()) == nullptr, c.standard);
      EXPECT_EQ(narrow(i->getSchemaVersion()), c.version);
      EXPECT_EQ(i->database(), c.standard ? nullptr : db.get());
      EXPECT_EQ(db->getECClassInstances(key).count(i.get()), c.standard ? 0u : 1u);
    }
    // The rename works through the index, so it reaches the instances filed under the key.
    // Standard ones are not filed and keep their class name.
    db->renameECClassInstances(key, OdDgECClassKey{schema, OdString("Renamed")});
    for (const OdDgECClassInstancePtr& i : made)
      EXPECT_EQ(narrow(i->getClassName()), c.standard ? c.className : "Renamed");
  }

  // The registry's index of a class reference, by either name.
  struct Indexed
  {
    const char* schema;
    const char* className;
    int index;
  } indexed[] = {
    {"EditorCustomAttributes", "AlwaysExpand", 0},
    {"Bentley_Common_Classes", "Comment", 31},
    {"Unit_Attributes", "Unit_Attributes", 132},
    {"DgnCustomAttributes", "IsDwgAttributeDefinitionsSchema", 156},
    {"EditorCustomAttributes", "category", -1},
  };
  for (const Indexed& x : indexed)
  {
    // The version 7.7 belongs to none of the rows, so a found index shows that the version takes
    // no part in the match.
    const OdDgECClassReference r(OdString(x.className), OdDgECSchemaReference(OdString(x.schema), OdString("7.7"),
                                                                              OdString()));
    // The index is the row in the standard table, counted from 0; -1 means no such class, as for
    // "category" with a small c.
    EXPECT_EQ(odDgGetStandardECClassIndex(r), x.index) << x.className;
    EXPECT_EQ(odDgGetStandardECClassIndex(r), odDgFindStandardECClassIndex(r.getClassName(), r.getSchemaName()));
  }

  // Bind set and no database: the registry alone decides.
  const OdString editor("EditorCustomAttributes");
  OdDgECClassInstancePtr standard =
    odDgCreateECClassInstance(editor, OdString("beca"), OdString("01.03"), OdString("Category"), nullptr, true);
  EXPECT_TRUE(dynamic_cast<OdDgCategoryClassInstance*>(standard.get()));
  // The schema is a standard one but the class is not in the table. The flag then has nothing to
  // bind to and the instance stays generic.
  OdDgECClassInstancePtr generic =
    odDgCreateECClassInstance(editor, OdString("beca"), OdString("01.03"), OdString("Nothing"), nullptr, true);
  EXPECT_TRUE(dynamic_cast<OdDgECCustomClassInstance*>(generic.get()));
  EXPECT_EQ(generic->database(), nullptr);
}

// Follows struct values through the forms: how the modified state climbs out of them, how they are
// named in XML, how they are read with and without a definition, and how the filer carries them.
TEST(ECInstanceForms, StructValuesNestTheirInstances)
{
  OdDgECClassInstancePtr outer = odDgCreateECClassInstance(OdString("Shop"), OdString(), OdString("01.00"),
                                                           OdString("Chair"), nullptr, false);
  V one = named("Color");
  one.setClassInstance(color("Colors", "col", 255));
  outer->setPropertyValue(one);
  V many = named("Palette");
  ASSERT_TRUE(many.setClassInstanceArray({color("Colors", "col", 1), color("Colors", "col", 2)}));
  outer->setPropertyValue(many);
  // This struct belongs to the same schema as the chair, which decides how its element is named
  // when written: without a prefix.
  V local = named("Own");
  local.setClassInstance(color("Shop", "", 7));
  outer->setPropertyValue(local);
  V none = named("Nothing");
  // A struct value may hold no instance at all. It still counts as a value of the outer instance
  // but writes nothing to XML.
  none.setClassInstance(OdDgECClassInstancePtr());
  outer->setPropertyValue(none);

  // Modified state reaches the nested instances.
  outer->setModified(false);
  EXPECT_FALSE(outer->isModified());
  // The held instances themselves (a value handed out holds copies).
  const OdDgECClassInstancePtr held = static_cast<const OdDgECClassInstance&>(*outer).properties()[1].getClassInstanceArray()[1];
  // Property 1 is Palette and its member 1 is the colour with Red 2. Clearing the outer instance
  // must have cleared this nested one too.
  EXPECT_FALSE(held->getModifiedFlag());
  V red = named("Red");
  red.setInt32(3);
  // Changes Red from 2 to 3 in the held instance itself, behind the back of the outer one. The
  // later checks of the XML expect this 3.
  held->setPropertyValue(red);
  // getModifiedFlag tells about the instance alone, while isModified also asks the nested ones.
  // After a change further down the first stays false and the second turns true.
  EXPECT_FALSE(outer->getModifiedFlag());
  EXPECT_TRUE(outer->isModified());

  OdDgProcessedXmlItemList parent;
  outer->writeXml(parent);
  const OdDgProcessedXmlItemList& items = parent.at(0).childList();
  ASSERT_EQ(items.size(), 4u); // xmlns and three values: the null struct writes nothing
  OdDgProcessedXmlItem item;
  ASSERT_TRUE(items.getItem(OdString("Color"), item));
  ASSERT_EQ(item.childList().size(), 1u);
  // A struct of another schema is named with that schema's prefix before the class name, so a
  // reader can tell where the class comes from.
  EXPECT_EQ(narrow(item.childList().at(0).getName()), "col:Rgb");
  ASSERT_TRUE(items.getItem(OdString("Own"), item));
  EXPECT_EQ(narrow(item.childList().at(0).getName()), "Rgb");
  ASSERT_TRUE(items.getItem(OdString("Palette"), item));
  EXPECT_EQ(item.childList().size(), 2u);
  EXPECT_FALSE(items.hasItem(OdString("Nothing")));

  // Read back with the definition, the nested instances come back.
  OdDgECClassShape shape;
  // The arguments run class, schema, version, prefix, unlike the maker functions, which start with
  // the schema.
  const OdDgECClassReference colors(OdString("Rgb"), OdString("Colors"), OdString("1.1"), OdString("col"));
  const OdDgECClassReference own(OdString("Rgb"), OdString("Shop"), OdString("1.1"), OdString(""));
  shape.properties.push_back({OdString("Color"), V::kClassInstance, colors});
  shape.properties.push_back({OdString("Palette"), V::kClassInstanceArray, colors});
  shape.properties.push_back({OdString("Own"), V::kClassInstance, own});
  OdDgECClassInstancePtr back = odDgCreateECClassInstance(OdString("Shop"), OdString(), OdString("01.00"),
                                                          OdString("Chair"), nullptr, false);
  back->setXmlData(items);
  back->parseXmlData(&shape);
  // The list also holds the namespace item, which is no property, so three values are left.
  ASSERT_EQ(back->getPropertyCount(), 3u);
  const OdDgECClassInstancePtr c = back->getPropertyValue(OdString("Color")).getClassInstance();
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->getClassReference() == colors);
  // Without a definition of Rgb its values read as texts.
  EXPECT_EQ(narrow(c->getPropertyValue(OdString("Red")).getString()), "255");
  const std::vector<OdDgECClassInstancePtr> palette = back->getPropertyValue(OdString("Palette")).getClassInstanceArray();
  ASSERT_EQ(palette.size(), 2u);
  // The 3 set through the held instance was written. As above it is a text here, because the
  // definition given covers the chair and not the struct class.
  EXPECT_EQ(narrow(palette[1]->getPropertyValue(OdString("Red")).getString()), "3");
  EXPECT_EQ(narrow(back->getPropertyValue(OdString("Own")).getClassInstance()->getSchemaName()), "Shop");

  // An entry not named after the struct class refuses the whole array.
  OdDgProcessedXmlItemList wrong;
  OdDgProcessedXmlItemList list = OdDgProcessedXmlItemList::constructNamed(OdString("Palette"));
  // The first entry is a correct one, so the refusal shows that the array is given up as a whole
  // and not cut down to the entries that fit.
  list.appendComplexItem(OdString("col:Rgb"), OdString());
  list.appendComplexItem(OdString("Other"), OdString());
  wrong.insertAt(OdDgProcessedXmlItem::constructComplex(list), -1);
  OdDgECClassInstancePtr refused = odDgCreateECClassInstance(OdString("Shop"), OdString(), OdString("01.00"),
                                                             OdString("Chair"), nullptr, false);
  refused->setXmlData(wrong);
  refused->parseXmlData(&shape);
  EXPECT_EQ(refused->getPropertyCount(), 0u);

  // Through a filer too.
  const std::vector<OdUInt8> b = written([&](OdDgFiler& f) { odDgWriteECInstanceToFiler(*outer, f); });
  OdDgECClassInstancePtr filed = readBack(b);
  EXPECT_TRUE(filed->isEqualInstance(*outer));
  // Here Red comes back as an integer, since the filer form stores the type, where the XML road
  // above gave a text.
  EXPECT_EQ(filed->getPropertyValue(OdString("Palette")).getClassInstanceArray()[0]->getPropertyValue(OdString("Red")).getInt32(), 1);

  // A member without values is written as absent and comes back in its place.
  V gaps = named("Gaps");
  // The missing member sits between two real ones. If it were skipped on writing, the colour with
  // Red 5 would move from position 2 to 1.
  ASSERT_TRUE(gaps.setClassInstanceArray({color("Colors", "col", 4), OdDgECClassInstancePtr(), color("Colors", "col", 5)}));
  const std::vector<OdUInt8> g = written([&](OdDgFiler& f) { odDgWriteECValueToFiler(gaps, f); });
  OdStreamBufPtr in = OdFlatMemStream::create(const_cast<OdUInt8*>(g.data()), g.size());
  OdDgFileFilerPtr reader = OdDgFileFiler::createObject(in.get(), nullptr);
  // Reads a single value without an instance around it, matching the function that wrote it.
  const V gapsBack = odDgReadECValueFromFiler(*reader, nullptr);
  const std::vector<OdDgECClassInstancePtr> members = gapsBack.getClassInstanceArray();
  ASSERT_EQ(members.size(), 3u);
  EXPECT_FALSE(members[1]);
  ASSERT_TRUE(members[2]);
  EXPECT_EQ(members[2]->getPropertyValue(OdString("Red")).getInt32(), 5);
}

TEST(ECInstanceForms, SchemaFieldsAreReplacedOnGenericInstancesOnly)
{
  // The factory makes standard classes while the module runs: its
  // registry knows them only then.
  OdDgModuleScope module;
  OdDgECClassInstancePtr generic = odDgCreateECClassInstance(OdString("Shop"), OdString("sh"), OdString("01.00"),
                                                             OdString("Chair"), nullptr, false);
  const OdDgECSchemaReference fresh(OdString("Yard"), OdString("02.00"), OdString("yd"));
  // The call swaps in the new schema fields and hands back the former ones, which lets a caller
  // restore them. The class name is not part of the exchange.
  const OdDgECSchemaReference former = odDgReplaceECSchemaReference(generic.get(), fresh);
  EXPECT_EQ(narrow(former.getSchemaName()), "Shop");
  EXPECT_EQ(narrow(former.getPrefix()), "sh");
  EXPECT_TRUE(generic->getSchemaReference() == fresh);
  EXPECT_EQ(narrow(generic->getClassName()), "Chair");

  OdDgECClassInstancePtr standard = odDgCreateECClassInstance(
    OdString("EditorCustomAttributes"), OdString("beca"), OdString("1.3"), OdString("AlwaysExpand"), nullptr, true);
  // An empty result means that nothing was replaced. A standard instance keeps the schema its
  // class belongs to, and a null instance is answered in the same way.
  EXPECT_TRUE(odDgReplaceECSchemaReference(standard.get(), fresh).isEmpty());
  EXPECT_EQ(narrow(standard->getSchemaName()), "EditorCustomAttributes");
  EXPECT_TRUE(odDgReplaceECSchemaReference(nullptr, fresh).isEmpty());
}

TEST(ECInstanceForms, ADefinitionSetsUpTheValues)
{
  OdDgECClassShape shape;
  shape.properties.push_back({OdString("A"), V::kInt32, {}});
  shape.properties.push_back({OdString("B"), V::kStringArray, {}});
  const OdDgECClassReference cls(OdString("My Class"), OdString("Shop"), OdString("01.00"), OdString("sh"));

  OdDgECClassInstancePtr fresh = odDgCreateGenericECClassInstance();
  // The last argument asks for missing properties to be added. The instance starts without values,
  // so both properties of the shape appear, in its order.
  odDgInitECInstanceFromClassDefinition(*fresh, cls, shape, nullptr, true);
  // The class name of the reference has a blank and is stored in encoded form, as property names
  // are.
  EXPECT_EQ(narrow(fresh->getClassName()), "My__x0020__Class");
  EXPECT_EQ(narrow(fresh->getSchemaPrefix()), "sh");
  ASSERT_EQ(fresh->getPropertyCount(), 2u);
  EXPECT_EQ(narrow(fresh->getPropertyValueAt(0).getName()), "A");
  EXPECT_EQ(fresh->getPropertyValue(OdString("A")).getType(), V::kInt32);
  EXPECT_EQ(fresh->getPropertyValue(OdString("B")).getType(), V::kStringArray);

  // Without the add flag only present values are reset; others stay.
  OdDgECClassInstancePtr held = odDgCreateGenericECClassInstance();
  V a = named("A");
  a.setString(OdString("old"));
  held->setPropertyValue(a);
  V extra = named("Extra");
  extra.setInt32(5);
  held->setPropertyValue(extra);
  // Cleared so that the check at the end shows the set-up itself marking the instance as changed.
  held->setModified(false);
  odDgInitECInstanceFromClassDefinition(*held, cls, shape, nullptr, false);
  // Still two values: B is not added without the flag, and Extra is not dropped although the
  // definition does not know it.
  ASSERT_EQ(held->getPropertyCount(), 2u);
  EXPECT_EQ(held->getPropertyValue(OdString("A")).getType(), V::kInt32);
  // The old string is gone. The value now has the defined type with its default, 0.
  EXPECT_EQ(held->getPropertyValue(OdString("A")).getInt32(), 0);
  EXPECT_EQ(held->getPropertyValue(OdString("Extra")).getInt32(), 5);
  EXPECT_TRUE(held->getModifiedFlag());
}

namespace
{
// A function rather than a local constant, so that the fake look-up in the test, which captures
// nothing, can build the same reference.
OdDgECClassReference nodeClass()
{
  return OdDgECClassReference(OdString("Node"), OdString("Graph"), OdString("1.0"), OdString("g"));
}
} // namespace

// Carries facts in and out of the fake look-up. The database and key say which question counts;
// asked and filed record how often it came and whether the new instance was already in the index
// at that moment.
struct StructSetUp
{
  OdDgDatabase* db;
  OdDgECClassKey key;
  int asked;
  bool filed;
} g_structSetUp;

// A struct value set up from a definition is made without the bind rule:
// the new instance is a generic one of the struct class, filed in the
// database given, even where a standard class has that name.
TEST_F(ECInstanceBinding, StructValuesSetUpFromADefinitionAreMadeGeneric)
{
  struct Case
  {
    const char* what;
    const char* schema;
    const char* className;
  };
  const Case cases[] = {
    {"class of a standard schema", "EditorCustomAttributes", "ValueMap"},
    {"standard class under its long schema name", "Bentley_Standard_CustomAttributes", "DateTimeInfo"},
    {"class of another schema", "Shop", "Leg"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdDgECClassReference inner(OdString(c.className), OdString(c.schema), OdString("01.00"), OdString());
    // The look-up sees only the class reference: whether the new instance
    // is generic and filed shows in the database's index while it asks.
    g_structSetUp = {db.get(), OdDgECClassKey{inner.getSchemaName(), inner.getClassName()}, 0, false};
    fake([](OdDgECClassLookupHooks& h) {
      h.findClass = [](const OdDgECClassReference& cls, OdDgDatabase* in) -> OdSmartPtr<OdDgECClass> {
        // Questions about other classes or another database, such as one for the outer Chair, are
        // answered as unknown and not counted.
        if (cls.getClassName() != g_structSetUp.key.className || in != g_structSetUp.db)
          return OdSmartPtr<OdDgECClass>();
        ++g_structSetUp.asked;
        // Exactly one entry under the key means that the struct instance was filed before its
        // class was looked up. The rows use different keys, so an earlier row cannot add to this
        // count.
        g_structSetUp.filed = in->getECClassInstances(g_structSetUp.key).size() == 1;
        return OdSmartPtr<OdDgECClass>();
      };
    });
    OdDgECClassShape shape;
    shape.properties.push_back({OdString("Part"), V::kClassInstance, inner});
    OdDgECClassInstancePtr top = odDgCreateGenericECClassInstance();
    odDgInitECInstanceFromClassDefinition(
      *top, OdDgECClassReference(OdString("Chair"), OdString("Shop"), OdString("01.00"), OdString()), shape, db.get(),
      true);
    // With the fake gone, nothing that happens while the value is read below can add to the count.
    fake([](OdDgECClassLookupHooks& h) { h.findClass = nullptr; });
    // Once is expected: the definition has one struct property, and the look-up reports no class,
    // so nothing is nested further.
    EXPECT_EQ(g_structSetUp.asked, 1);
    EXPECT_TRUE(g_structSetUp.filed);
    const V value = top->getPropertyValue(OdString("Part"));
    // The struct value is there although its class was not found. An unknown class gives an
    // instance without values rather than no instance.
    ASSERT_EQ(value.getType(), V::kClassInstance);
    ASSERT_TRUE(value.getClassInstance());
    EXPECT_EQ(narrow(value.getClassInstance()->getClassName()), c.className);
  }
}

TEST_F(ECInstanceBinding, AStructHoldingItselfStopsNesting)
{
  const OdDgECClassReference node = nodeClass();
  fake([](OdDgECClassLookupHooks& h) {
    // The database's Node holds a Node.
    h.findClass = [](const OdDgECClassReference& cls, OdDgDatabase*) -> OdDgECClassPtr {
      // Only Node is known here, and its single property is again a struct of class Node, so
      // following the definitions would go on without end.
      if (cls.getClassName() != nodeClass().getClassName())
        return OdDgECClassPtr();
      // A new class object is built for each question, so the nesting cannot be stopped by
      // recognising the same object again.
      OdDgECClassPtr made = odDgCreateECClass(false);
      made->setName(OdString("Node"));
      OdDgECPropertyPtr next = odDgCreateECProperty(true, false);
      next->setName(OdString("Next"));
      next->setType(kECTypeStruct, nodeClass());
      made->addProperty(next);
      return made;
    };
  });
  OdDgECClassShape shape;
  shape.properties.push_back({OdString("Next"), V::kClassInstance, node});
  OdDgECClassInstancePtr top = odDgCreateGenericECClassInstance();
  odDgInitECInstanceFromClassDefinition(*top, node, shape, db.get(), true);
  // The fake has done its work once the values are set up; walking the chain below needs no
  // look-up.
  clearLookups();
  int depth = 0;
  // Counts the instances along the chain, the top one included, and stops at the first struct
  // value that holds none.
  for (OdDgECClassInstancePtr at = top; at; at = at->getPropertyValue(OdString("Next")).getClassInstance())
    ++depth;
  // More than two shows that nested structs really are set up, fewer than forty that the descent
  // ends. The exact bound is left open, so it can change without touching this test.
  EXPECT_GT(depth, 2);
  EXPECT_LT(depth, 40);
}

TEST(ECInstanceForms, CustomAttributesBecomeInstances)
{
  // <ECClass><ECCustomAttributes>
  //   <DisplayOptions xmlns="Shop.01.00"><Hidden>True</Hidden></DisplayOptions>
  //   <AlwaysExpand xmlns="EditorCustomAttributes.01.03"/>
  //   <NoNamespace/>
  // </ECCustomAttributes><ECCustomAttributes/></ECClass>
  OdDgProcessedXmlItemList holder = OdDgProcessedXmlItemList::constructNamed(OdString("ECCustomAttributes"));
  // A complete attribute: its namespace names schema and version, and Hidden is its one value.
  OdDgProcessedXmlItemList display = OdDgProcessedXmlItemList::constructNamed(OdString("DisplayOptions"));
  display.insertAt(OdDgProcessedXmlItem::constructText(OdString("xmlns"), OdString("Shop.01.00")), -1);
  display.appendComplexItem(OdString("Hidden"), OdString("True"));
  holder.insertAt(OdDgProcessedXmlItem::constructComplex(display), -1);
  OdDgProcessedXmlItemList expand = OdDgProcessedXmlItemList::constructNamed(OdString("AlwaysExpand"));
  expand.insertAt(OdDgProcessedXmlItem::constructText(OdString("xmlns"), OdString("EditorCustomAttributes.01.03")),
                  -1);
  holder.insertAt(OdDgProcessedXmlItem::constructComplex(expand), -1);
  holder.insertAt(OdDgProcessedXmlItem::constructComplex(OdDgProcessedXmlItemList::constructNamed(OdString("NoNamespace"))),
                  -1);
  OdDgProcessedXmlItemList element = OdDgProcessedXmlItemList::constructNamed(OdString("ECClass"));
  element.insertAt(OdDgProcessedXmlItem::constructComplex(holder), -1);
  element.insertAt(OdDgProcessedXmlItem::constructComplex(OdDgProcessedXmlItemList::constructNamed(OdString("ECCustomAttributes"))),
                   -1);

  OdDgECSchemaReferenceArray schemas;
  // The namespace text has no prefix in it. The list of schemas supplies "sh" for Shop, which the
  // check of the prefix below relies on.
  schemas.append(OdDgECSchemaReference(OdString("Shop"), OdString("01.00"), OdString("sh")), true);
  OdDgProcessedXmlItemList unread;
  // Of the three children two have a namespace and become instances, in document order. The third
  // cannot be tied to a schema and goes into the unread list.
  const std::vector<OdDgECClassInstancePtr> attrs = odDgReadECCustomAttributes(element, schemas, nullptr, &unread);
  ASSERT_EQ(attrs.size(), 2u);
  EXPECT_EQ(narrow(attrs[0]->getClassName()), "DisplayOptions");
  EXPECT_EQ(narrow(attrs[0]->getSchemaName()), "Shop");
  EXPECT_EQ(narrow(attrs[0]->getSchemaVersion()), "01.00");
  EXPECT_EQ(narrow(attrs[0]->getSchemaPrefix()), "sh");
  // Unparsed until asked; "xmlns" is not among the stored items.
  EXPECT_EQ(attrs[0]->getPropertyCount(), 0u);
  EXPECT_EQ(attrs[0]->getXmlData().size(), 1u);
  attrs[0]->loadProperties();
  // Loaded without a definition, so the value is the text "True" and not a boolean.
  EXPECT_EQ(narrow(attrs[0]->getPropertyValue(OdString("Hidden")).getString()), "True");
  EXPECT_EQ(narrow(attrs[1]->getSchemaVersion()), "01.03");
  // The child without a namespace is handed back, the second holder stays.
  ASSERT_EQ(unread.size(), 1u);
  EXPECT_EQ(narrow(unread.at(0).getName()), "NoNamespace");
  // The call takes the holder it has read out of the element, which is why one of two is left.
  ASSERT_EQ(element.size(), 1u);
  EXPECT_EQ(narrow(element.at(0).getName()), "ECCustomAttributes");
  // Nothing more to take.
  OdDgProcessedXmlItemList none;
  EXPECT_TRUE(odDgReadECCustomAttributes(none, schemas, nullptr).empty());
}

// Setting a schema handle on a bound instance asks the database which schema that element holds.
// If it knows one, the name, version and prefix are replaced together while the class name stays.
TEST_F(ECInstanceBinding, ASchemaHandleNamesTheSchemaFields)
{
  fake([](OdDgECClassLookupHooks& h) {
    h.findSchemaOfElement = [](OdDgDatabase*, OdUInt64 handle, OdDgECSchemaReference& out) {
      // The fake knows a single element, 0x90. For other handles it returns false and leaves the
      // output alone.
      if (handle != 0x90)
        return false;
      out = OdDgECSchemaReference(OdString("Stored"), OdString("03.00"), OdString("st"));
      return true;
    };
  });
  OdDgECClassInstancePtr i = odDgCreateECClassInstance(OdString("Shop"), OdString("sh"), OdString("01.00"),
                                                       OdString("Chair"), db.get(), false);
  i->setSchemaId(0x91); // no schema element there: only the handle is kept
  EXPECT_EQ(i->getSchemaElementId(), 0x91u);
  EXPECT_EQ(narrow(i->getSchemaName()), "Shop");
  // The same call with a known handle: Shop, 01.00 and sh give way to Stored, 03.00 and st.
  i->setSchemaId(0x90);
  EXPECT_EQ(narrow(i->getSchemaName()), "Stored");
  EXPECT_EQ(narrow(i->getSchemaVersion()), "03.00");
  EXPECT_EQ(narrow(i->getSchemaPrefix()), "st");
  EXPECT_EQ(narrow(i->getClassName()), "Chair");
  // Filed again under its new schema.
  EXPECT_EQ(db->getECClassInstances(OdDgECClassKey{OdString("Stored"), OdString("Chair")}).count(i.get()), 1u);
  // Unbound, the handle is only stored.
  OdDgECClassInstancePtr free = odDgCreateGenericECClassInstance();
  free->setSchemaId(0x90);
  EXPECT_TRUE(free->getSchemaName().isEmpty());
  clearLookups();
}

// The database that alone stores the schema in the test below.
OdDgDatabase* g_schemaHolder = nullptr;

// An instance may be bound to one database and have its schema in another. Where a schema database
// is set, it is the one asked for handles, and copies are made for it.
TEST_F(ECInstanceBinding, TheSchemaDatabaseResolvesTheHandleAndTakesTheCopies)
{
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  g_schemaHolder = other.get();
  fake([](OdDgECClassLookupHooks& h) {
    h.findSchemaOfElement = [](OdDgDatabase* in, OdUInt64 handle, OdDgECSchemaReference& out) {
      // Ties the answer to one database, so the test can tell which of the two was asked.
      if (in != g_schemaHolder || handle != 0x90)
        return false;
      out = OdDgECSchemaReference(OdString("Stored"), OdString("03.00"), OdString("st"));
      return true;
    };
    h.findSchema = [](const OdString& name, OdDgDatabase* in) {
      return fakeSchemaId(in == g_schemaHolder && name == OdString("Stored") ? 0x90 : 0);
    };
  });
  OdDgECClassInstancePtr i = odDgCreateECClassInstance(OdString("Shop"), OdString("sh"), OdString("01.00"),
                                                       OdString("Chair"), db.get(), false);
  EXPECT_EQ(i->getSchemaDatabase(), nullptr);
  // Without a schema database the bound one, which lacks the element,
  // resolves the handle: only the handle is kept.
  i->setSchemaId(0x90);
  EXPECT_EQ(narrow(i->getSchemaName()), "Shop");
  i->setSchemaDatabase(other.get());
  EXPECT_EQ(i->getSchemaDatabase(), other.get());
  // Setting the schema database does not move the instance: it stays bound where it was made.
  EXPECT_EQ(i->database(), db.get());
  // The same handle as before, but now asked of the other database. The fields change this time,
  // where the first call left them alone.
  i->setSchemaId(0x90);
  EXPECT_EQ(narrow(i->getSchemaName()), "Stored");
  EXPECT_EQ(narrow(i->getSchemaVersion()), "03.00");
  // The copy is made in the schema database, which stores the schema:
  // generic, bound and filed there.
  i->setPropertyValue(OdDgECPropertyInstance(OdString("Legs"), OdInt32(4)));
  OdDgECClassInstancePtr copy = i->createCopy();
  EXPECT_TRUE(dynamic_cast<OdDgECCustomClassInstance*>(copy.get()));
  // The copy follows the schema database and not the one its source is bound to.
  EXPECT_EQ(copy->database(), other.get());
  EXPECT_EQ(copy->getSchemaElementId(), 0x90u);
  EXPECT_EQ(copy->getPropertyValue(OdString("Legs")).getInt32(), 4);
  EXPECT_EQ(other->getECClassInstances(OdDgECClassKey{OdString("Stored"), OdString("Chair")}).count(copy.get()), 1u);
  copy.reset();
  i.reset();
  clearLookups();
  // Cleared before the second database goes out of scope, so the global does not keep a pointer to
  // a destroyed one.
  g_schemaHolder = nullptr;
}

TEST_F(ECInstanceBinding, CopiesFollowTheBindRule)
{
  const OdString schema("EditorCustomAttributes"), cls("AlwaysExpand");
  // The bind flag is off, so this is a generic instance although its names are those of a standard
  // class. A copy decides the kind anew.
  OdDgECClassInstancePtr generic =
    odDgCreateECClassInstance(schema, OdString("beca"), OdString("01.03"), cls, db.get(), false);
  const OdDgECClassKey key{schema, cls};
  ASSERT_EQ(db->getECClassInstances(key).size(), 1u);
  // The schema is not stored: the copy takes the standard class.
  OdDgECClassInstancePtr standardCopy = generic->createCopy();
  EXPECT_TRUE(dynamic_cast<OdDgAlwaysExpandClassInstance*>(standardCopy.get()));
  EXPECT_EQ(standardCopy->database(), nullptr);
  // Still one entry, that of the source: a standard copy is not filed.
  EXPECT_EQ(db->getECClassInstances(key).size(), 1u);
  // Stored: a generic copy, filed and knowing the schema element.
  fake([](OdDgECClassLookupHooks& h) {
    h.findSchema = [](const OdString& name, OdDgDatabase*) {
      return fakeSchemaId(name == OdString("EditorCustomAttributes") ? 0x55 : 0);
    };
  });
  // The source is the same as before; only the answer about the stored schema has changed, and
  // with it the kind of the copy.
  OdDgECClassInstancePtr genericCopy = generic->createCopy();
  EXPECT_TRUE(dynamic_cast<OdDgECCustomClassInstance*>(genericCopy.get()));
  EXPECT_EQ(genericCopy->getSchemaElementId(), 0x55u);
  // The source and the generic copy. The standard copy made earlier is still alive but not in the
  // index.
  EXPECT_EQ(db->getECClassInstances(key).size(), 2u);
  EXPECT_TRUE(genericCopy->isEqualInstance(*generic)); // one side without a handle does not decide
}

TEST_F(ECInstanceBinding, TheModulesLookupsAreInstalledAndComeBack)
{
  // The loaded module installs every look-up; a test's fake one is put back.
  const OdDgECClassLookupHooks before = odDgECClassLookupHooks();
  // The checks ask whether a function is set at all, since the other tests of the fixture build on
  // a complete set.
  EXPECT_TRUE(before.findSchema);
  EXPECT_TRUE(before.findClass);
  EXPECT_TRUE(before.findSchemaOfElement);
  EXPECT_TRUE(before.findStandardSchemaByPrefix);
  fake([](OdDgECClassLookupHooks& h) {
    h.findClass = [](const OdDgECClassReference&, OdDgDatabase*) { return OdDgECClassPtr(); };
  });
  // Compares the functions themselves, which shows that the fake is the one now installed.
  EXPECT_NE(odDgECClassLookupHooks().findClass, before.findClass);
  // Changing one field leaves the others.
  EXPECT_EQ(odDgECClassLookupHooks().findSchema, before.findSchema);
  EXPECT_EQ(odDgECClassLookupHooks().findStandardSchemaByPrefix, before.findStandardSchemaByPrefix);
  // Called by hand to check what it restores. The test framework runs it once more afterwards,
  // which installs the same saved set again.
  TearDown();
  // The same functions, not the fake one.
  const OdDgECClassLookupHooks after = odDgECClassLookupHooks();
  EXPECT_EQ(after.findSchema, before.findSchema);
  EXPECT_EQ(after.findClass, before.findClass);
  EXPECT_EQ(after.findSchemaOfElement, before.findSchemaOfElement);
  EXPECT_EQ(after.findStandardSchemaByPrefix, before.findStandardSchemaByPrefix);
}

namespace
{
// <Name><EntryName><Width>w</Width></EntryName>...</Name> with one entry per
// width, each named after `entries[k]`.
OdDgProcessedXmlItem structList(const char* name, const std::vector<const char*>& entries)
{
  // Widths count up from 1 in the order of the entries, so a test can tell by the number which
  // entry a member was read from.
  OdDgProcessedXmlItemList list = OdDgProcessedXmlItemList::constructNamed(OdString(name));
  int width = 1;
  for (const char* e : entries)
  {
    OdDgProcessedXmlItemList entry = OdDgProcessedXmlItemList::constructNamed(OdString(e));
    entry.appendComplexItem(OdString("Width"), OdString(std::to_string(width++).c_str()));
    list.insertAt(OdDgProcessedXmlItem::constructComplex(entry), -1);
  }
  return OdDgProcessedXmlItem::constructComplex(list);
}
} // namespace

TEST_F(ECInstanceBinding, StructArraysReadWithoutADefinition)
{
  // Without stored schemas and classes, a prefix can be resolved only through the standard schemas
  // or the context given to the reader.
  clearLookups();
  // Stands for the schema of the instance being read. Entries that name no known schema are taken
  // to belong to it.
  const OdDgECSchemaReference shop(OdString("Shop"), OdString("01.00"), OdString("sh"));
  struct Case
  {
    const char* what;
    std::vector<const char*> entries;
    bool read;
    const char* className;
    const char* schema; // of every member
  };
  const Case cases[] = {
    {"bare class names: the reading instance's schema", {"Leg", "Leg"}, true, "Leg", "Shop"},
    {"a standard schema's prefix", {"beca:Leg", "beca:Leg", "beca:Leg"}, true, "Leg", "EditorCustomAttributes"},
    {"an unknown prefix: the reading instance's schema", {"zz:Leg"}, true, "Leg", "Shop"},
    {"entries of two classes", {"Leg", "Seat"}, false, "", ""},
  };
  for (const Case& c : cases)
  {
    V value;
    // The null is the missing property definition, so the type of the value has to be worked out
    // from the names of the entries.
    const bool read = odDgReadECPropertyItem(structList("Legs", c.entries), nullptr, db.get(), value, shop);
    ASSERT_EQ(read, c.read) << c.what;
    // A refused list has no members to look at; the check above has already covered that row.
    if (!read)
      continue;
    ASSERT_EQ(value.getType(), V::kClassInstanceArray) << c.what;
    const std::vector<OdDgECClassInstancePtr> members = value.getClassInstanceArray();
    ASSERT_EQ(members.size(), c.entries.size()) << c.what;
    for (std::size_t k = 0; k < members.size(); ++k)
    {
      ASSERT_TRUE(members[k]) << c.what;
      EXPECT_EQ(narrow(members[k]->getClassName()), c.className) << c.what;
      EXPECT_EQ(narrow(members[k]->getSchemaName()), c.schema) << c.what;
      // Each member holds its own entry's values.
      EXPECT_EQ(narrow(members[k]->getPropertyValue(OdString("Width")).getString()), std::to_string(k + 1))
        << c.what;
    }
  }
  // Through an instance: its own schema is the context.
  OdDgProcessedXmlItemList items;
  items.insertAt(structList("Legs", {"Leg", "Leg"}), -1);
  OdDgECClassInstancePtr chair = odDgCreateGenericECClassInstance();
  // The order here is schema, prefix, version, class. The schema must be set before loading, as it
  // is the fallback for the bare entry names.
  chair->setClassReference(OdString("Shop"), OdString("sh"), OdString("01.00"), OdString("Chair"));
  chair->setXmlData(items);
  chair->loadProperties();
  const std::vector<OdDgECClassInstancePtr> legs = chair->getPropertyValue(OdString("Legs")).getClassInstanceArray();
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_EQ(narrow(legs[1]->getSchemaName()), "Shop");
  EXPECT_EQ(narrow(legs[1]->getClassName()), "Leg");
  // Written back and read again, the array keeps its members.
  OdDgProcessedXmlItemList again;
  // The schema name of the chair is passed so that structs of that same schema can be told from
  // foreign ones when their elements are named.
  odDgWriteECValueXml(chair->getPropertyValue(OdString("Legs")), again, chair->getSchemaName());
  V reread;
  ASSERT_EQ(again.size(), 1u);
  ASSERT_TRUE(odDgReadECPropertyItem(again.at(0), nullptr, db.get(), reread, shop));
  EXPECT_EQ(reread.getClassInstanceArray().size(), 2u);
}

// The schemas given to loadProperties resolve the prefixes of the stored
// type names; without them an unknown prefix leaves the instance's own
// schema.
TEST_F(ECInstanceBinding, LoadingWithSchemasResolvesTheirPrefixes)
{
  clearLookups();
  OdDgECSchemaReferenceArray schemas;
  // The prefix pt belongs to no schema the library knows by itself; this list is the only place
  // that ties it to Parts.
  ASSERT_TRUE(schemas.append(OdDgECSchemaReference(OdString("Parts"), OdString("02.00"), OdString("pt")), true));
  struct Case
  {
    const char* what;
    bool withSchemas;
    const char* schema;
  };
  const Case cases[] = {{"with the document's schemas", true, "Parts"}, {"without", false, "Shop"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgProcessedXmlItemList items;
    items.insertAt(structList("Legs", {"pt:Leg", "pt:Leg"}), -1);
    OdDgECClassInstancePtr chair = odDgCreateGenericECClassInstance();
    // Shop is what the legs fall back to when pt cannot be resolved.
    chair->setClassReference(OdString("Shop"), OdString("sh"), OdString("01.00"), OdString("Chair"));
    chair->setXmlData(items);
    chair->loadProperties(c.withSchemas ? &schemas : nullptr);
    const std::vector<OdDgECClassInstancePtr> legs =
      chair->getPropertyValue(OdString("Legs")).getClassInstanceArray();
    // Both rows read two legs: an unknown prefix changes the schema of a member but does not make
    // the reader refuse it.
    ASSERT_EQ(legs.size(), 2u);
    for (const OdDgECClassInstancePtr& leg : legs)
    {
      ASSERT_TRUE(leg);
      EXPECT_EQ(narrow(leg->getClassName()), "Leg");
      EXPECT_EQ(narrow(leg->getSchemaName()), c.schema);
    }
    // Loaded once: a second call with other schemas reads nothing again.
    chair->loadProperties(c.withSchemas ? nullptr : &schemas);
    EXPECT_EQ(narrow(chair->getPropertyValue(OdString("Legs")).getClassInstanceArray()[0]->getSchemaName()),
              c.schema);
  }
  // One item read by its property name through the instance.
  OdDgECClassInstancePtr chair = odDgCreateGenericECClassInstance();
  chair->setClassReference(OdString("Shop"), OdString("sh"), OdString("01.00"), OdString("Chair"));
  V value;
  // The null again means no definition. The list of schemas is passed straight to this one read,
  // without stored items or a load of the whole instance.
  ASSERT_TRUE(chair->readPropertyItem(OdString("Legs"), nullptr, structList("Legs", {"pt:Leg"}), &schemas, value));
  EXPECT_EQ(narrow(value.getName()), "Legs");
  ASSERT_EQ(value.getClassInstanceArray().size(), 1u);
  EXPECT_EQ(narrow(value.getClassInstanceArray()[0]->getSchemaName()), "Parts");
}

// An attribute's schema is found from its namespace or, failing that, from the prefix of its
// element name, first among the document's schemas listed here or among the standard ones. An
// attribute that leads to no schema or has no class name is handed back unread.
TEST_F(ECInstanceBinding, CustomAttributesFindTheirSchemaByPrefix)
{
  clearLookups();
  OdDgECSchemaReferenceArray schemas;
  schemas.append(OdDgECSchemaReference(OdString("Shop"), OdString("01.00"), OdString("sh")), true);
  struct Case
  {
    const char* element;
    const char* xmlns; // none when null
    bool read;
    const char* className;
    const char* schema;
    const char* version;
    const char* prefix;
  };
  const Case cases[] = {
    {"sh:DisplayOptions", nullptr, true, "DisplayOptions", "Shop", "01.00", "sh"},
    {"beca:AlwaysExpand", nullptr, true, "AlwaysExpand", "EditorCustomAttributes", "01.03", "beca"},
    // The namespace names the schema; a prefix of that schema stays.
    {"sh:DisplayOptions", "Shop.02.00", true, "DisplayOptions", "Shop", "02.00", "sh"},
    {"zz:Unknown", nullptr, false, "", "", "", ""},
    {"sh:", nullptr, false, "", "", "", ""},
  };
  for (const Case& c : cases)
  {
    OdDgProcessedXmlItemList attribute = OdDgProcessedXmlItemList::constructNamed(OdString(c.element));
    // Adds the namespace just for the row that has one. That row names version 02.00 while the
    // list has 01.00, and the namespace wins.
    if (c.xmlns)
      attribute.insertAt(OdDgProcessedXmlItem::constructText(OdString("xmlns"), OdString(c.xmlns)), -1);
    attribute.appendComplexItem(OdString("Hidden"), OdString("True"));
    OdDgProcessedXmlItemList holder = OdDgProcessedXmlItemList::constructNamed(OdString("ECCustomAttributes"));
    holder.insertAt(OdDgProcessedXmlItem::constructComplex(attribute), -1);
    OdDgProcessedXmlItemList element = OdDgProcessedXmlItemList::constructNamed(OdString("ECClass"));
    element.insertAt(OdDgProcessedXmlItem::constructComplex(holder), -1);
    OdDgProcessedXmlItemList unread;
    const std::vector<OdDgECClassInstancePtr> attrs = odDgReadECCustomAttributes(element, schemas, db.get(), &unread);
    // An attribute ends up in exactly one place, as an instance or in the unread list, so nothing
    // is lost or taken twice.
    ASSERT_EQ(attrs.size(), c.read ? 1u : 0u) << c.element;
    ASSERT_EQ(unread.size(), c.read ? 0u : 1u) << c.element;
    if (!c.read)
    {
      // Handed back under its full element name, prefix included, so it can be written again as it
      // was.
      EXPECT_EQ(narrow(unread.at(0).getName()), c.element);
      continue;
    }
    EXPECT_EQ(narrow(attrs[0]->getClassName()), c.className) << c.element;
    EXPECT_EQ(narrow(attrs[0]->getSchemaName()), c.schema) << c.element;
    EXPECT_EQ(narrow(attrs[0]->getSchemaVersion()), c.version) << c.element;
    EXPECT_EQ(narrow(attrs[0]->getSchemaPrefix()), c.prefix) << c.element;
  }
}

TEST_F(ECInstanceBinding, DefinedStructEntriesTakeTheSchemaOfTheirPrefix)
{
  clearLookups();
  const OdDgECSchemaReference shop(OdString("Shop"), OdString("01.00"), OdString("sh"));
  // Names the class but no schema, so the prefix of the entry or the reading instance's schema
  // must fill the gap. The reference below names its schema and leaves nothing open.
  const OdDgECClassReference bare(OdString("Leg"), OdString(), OdString(), OdString());
  const OdDgECClassReference full(OdString("Leg"), OdString("Parts"), OdString("02.00"), OdString("pa"));
  struct Case
  {
    const char* what;
    V::ValueType type;
    OdDgECClassReference defined;
    std::vector<const char*> entries;
    bool read;
    const char* schema;
  };
  const Case cases[] = {
    {"class name alone, standard prefix", V::kClassInstanceArray, bare, {"beca:Leg", "beca:Leg"}, true,
     "EditorCustomAttributes"},
    {"class name alone, no prefix", V::kClassInstanceArray, bare, {"Leg"}, true, "Shop"},
    {"a full definition decides", V::kClassInstanceArray, full, {"beca:Leg"}, true, "Parts"},
    {"another class whose name holds the class's", V::kClassInstanceArray, bare, {"LegRest"}, false, ""},
    {"one struct, standard prefix", V::kClassInstance, bare, {"beca:Leg"}, true, "EditorCustomAttributes"},
    {"one struct, full definition", V::kClassInstance, full, {"Leg"}, true, "Parts"},
  };
  for (const Case& c : cases)
  {
    // The same reader as in the tests without a definition, now told the type and struct class.
    // Names of entries are checked against that class.
    const OdDgECPropertyShape shape{OdString("Legs"), c.type, c.defined};
    V value;
    const bool read = odDgReadECPropertyItem(structList("Legs", c.entries), &shape, db.get(), value, shop);
    ASSERT_EQ(read, c.read) << c.what;
    if (!read)
      continue;
    // A single struct is put into a list of one, so the checks below serve both kinds of value.
    std::vector<OdDgECClassInstancePtr> members = value.getClassInstanceArray();
    if (c.type == V::kClassInstance)
      members.assign(1, value.getClassInstance());
    // Holds for the single struct too, because its rows have one entry each.
    ASSERT_EQ(members.size(), c.entries.size()) << c.what;
    for (const OdDgECClassInstancePtr& m : members)
    {
      ASSERT_TRUE(m) << c.what;
      EXPECT_EQ(narrow(m->getClassName()), "Leg") << c.what;
      EXPECT_EQ(narrow(m->getSchemaName()), c.schema) << c.what;
    }
    // The first entry was built with Width 1, so the member holds its entry's content and not just
    // the right class.
    EXPECT_EQ(narrow(members[0]->getPropertyValue(OdString("Width")).getString()), "1") << c.what;
  }
}

// A property element's text read by the definition's scalar type, as a
// string without a definition; an array or struct definition takes no text.
TEST(ECInstanceForms, PrimitiveValueTextsFollowTheDefinition)
{
  // Where no definition is given, the type column is not used; it just fills the row. The refused
  // rows expect an empty value, whose text is empty too.
  const struct
  {
    const char* text;
    bool defined;
    V::ValueType type;
    bool read;
    V::ValueType stored;
    const char* written;
  } cases[] = {
      {"12abc", false, V::kInt32, true, V::kString, "12abc"},
      {"12abc", true, V::kInt32, true, V::kInt32, "12"},
      {"7", true, V::kInt64, true, V::kInt64, "7"},
      {"2.5cm", true, V::kDouble, true, V::kDouble, "2.5"},
      {"TRUE", true, V::kBool, true, V::kBool, "True"},
      {"1 2 3", true, V::kPoint3d, true, V::kPoint3d, "1, 2, 3"},
      {"40", true, V::kDateTime, true, V::kDateTime, "40"},
      {"text", true, V::kString, true, V::kString, "text"},
      {"4", true, V::kInt32Array, false, V::kEmpty, ""},
      {"4", true, V::kClassInstance, false, V::kEmpty, ""},
      {"4", true, V::kClassInstanceArray, false, V::kEmpty, ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.text) + " as type " + std::to_string(int(c.type)) + (c.defined ? "" : " undefined"));
    const OdDgECPropertyShape shape{OdString("P"), c.type, {}};
    // Starts named but without a value, so kEmpty afterwards means that nothing was stored.
    V value = named("P");
    EXPECT_EQ(odDgReadECPrimitiveValue(OdString(c.text), c.defined ? &shape : nullptr, value), c.read);
    EXPECT_EQ(value.getType(), c.stored);
    EXPECT_EQ(narrow(odDgECValueText(value)), c.written);
  }
}

// Each array reader takes the members of its own type's name and passes
// over the array element's attributes; a member of another name gives no
// value at all.
TEST(ECInstanceForms, ArrayReadersTakeMembersOfTheirTypeOnly)
{
  // The readers of plain arrays share this signature, which lets one table drive them all.
  typedef bool (*Reader)(const OdDgProcessedXmlItemList&, V&);
  const struct
  {
    Reader reader;
    const char* members;
    bool read;
    V::ValueType stored;
    std::vector<std::string> texts;
  } cases[] = {
      {&odDgReadECStringArray, "<string>a</string><string> b </string>", true, V::kStringArray, {"a", " b "}},
      {&odDgReadECDoubleArray, "<double>2.5cm</double><double>x</double>", true, V::kDoubleArray, {"2.5", "0"}},
      {&odDgReadECIntArray, "<int>3</int><int>-4</int>", true, V::kInt32Array, {"3", "-4"}},
      {&odDgReadECLongArray, "<long>9000000000</long>", true, V::kInt64Array, {"9000000000"}},
      {&odDgReadECBooleanArray, "<boolean>True</boolean><boolean>no</boolean>", true, V::kBoolArray,
       {"True", "False"}},
      {&odDgReadECDateTimeArray, "<dateTime>5</dateTime>", true, V::kDateTimeArray, {"5"}},
      {&odDgReadECPoint3dArray, "<point3d>1,2</point3d>", true, V::kPoint3dArray, {"1, 2, 0"}},
      {&odDgReadECIntArray, "", true, V::kInt32Array, {}},
      {&odDgReadECIntArray, "<int>3</int><long>4</long>", false, V::kEmpty, {}},
      {&odDgReadECStringArray, "<int>3</int>", false, V::kEmpty, {}},
      {&odDgReadECPoint3dArray, "<double>1</double>", false, V::kEmpty, {}},
      // An attribute of the array element is no member: the array is refused.
      {&odDgReadECStringArray, " unit=\"cm\"><string>a</string>", false, V::kEmpty, {}},
      {&odDgReadECDoubleArray, " unit=\"cm\"><double>2.5</double>", false, V::kEmpty, {}},
      {&odDgReadECIntArray, " unit=\"cm\">", false, V::kEmpty, {}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.members);
    // A case beginning with a blank carries the array element's attributes.
    const std::string members = c.members;
    // A normal row is wrapped in <Sizes> and </Sizes>. A row starting with a blank brings its own
    // attribute and the closing bracket of the tag, so the tag is left open: <Sizes unit="cm"> is
    // the result.
    const std::string open = !members.empty() && members[0] == ' ' ? "<Sizes" : "<Sizes>";
    OdDgProcessedXmlItemList array;
    parseXmlToItemList(OdString((open + members + "</Sizes>").c_str()), array, false);
    V value = named("Sizes");
    EXPECT_EQ(c.reader(array, value), c.read);
    // A reader that refuses must leave the value without a type, even if it had already taken
    // members: in the row with 3 and a long 4 the first member fits.
    EXPECT_EQ(value.getType(), c.stored);
    std::vector<std::string> texts;
    OdDgProcessedXmlItemList written;
    odDgWriteECValueXml(value, written, OdString());
    // The texts are collected by writing the value out again. A refused value gives none, which
    // matches the empty list expected for those rows.
    if (written.size() == 1)
      written.at(0).childList().forEachItem([&texts](const OdDgProcessedXmlItem& member) {
        texts.push_back(narrow(member.childList().getSecondText()));
      });
    EXPECT_EQ(texts, c.texts);
  }
}

// The struct array reader on an array element's members: each must bear
// the struct class's name (alone or after a prefix); one of another name
// leaves the value as it was.
TEST_F(ECInstanceBinding, StructArrayReaderTakesMembersOfItsClassOnly)
{
  clearLookups();
  const OdDgECSchemaReference shop(OdString("Shop"), OdString("01.00"), OdString("sh"));
  // The two references again differ in what they leave open: the first has no schema, the second
  // is complete.
  const OdDgECClassReference bare(OdString("Leg"), OdString(), OdString(), OdString());
  const OdDgECClassReference full(OdString("Leg"), OdString("Parts"), OdString("02.00"), OdString("pa"));
  const struct
  {
    // An empty array is read with success and keeps its array type, whereas a struct class without
    // a name is refused, as there is nothing to compare the entry names with.
    const char* what;
    OdDgECClassReference cls;
    std::vector<const char*> entries;
    bool read;
    const char* schema;
  } cases[] = {
    {"own class, bare names", bare, {"Leg", "Leg", "Leg"}, true, "Shop"},
    {"standard prefix", bare, {"beca:Leg"}, true, "EditorCustomAttributes"},
    {"the class's own schema decides", full, {"Leg", "beca:Leg"}, true, "Parts"},
    {"no members", full, {}, true, ""},
    {"a member of another class", bare, {"Leg", "Arm"}, false, ""},
    {"a name that only holds the class's", bare, {"LegRest"}, false, ""},
    {"a class without a name", OdDgECClassReference(), {"Leg"}, false, ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdDgProcessedXmlItem array = structList("Legs", c.entries);
    V value = named("Legs");
    // Takes the members of the array element and not the element itself, so its own name, Legs,
    // plays no part.
    ASSERT_EQ(odDgReadECStructArray(array.childList(), c.cls, shop, db.get(), value), c.read);
    if (!c.read)
    {
      // In the row with Leg and Arm the first member fits, yet the value must still be empty:
      // nothing is stored until the whole array has been accepted.
      EXPECT_EQ(value.getType(), V::kEmpty);
      continue;
    }
    ASSERT_EQ(value.getType(), V::kClassInstanceArray);
    const std::vector<OdDgECClassInstancePtr> members = value.getClassInstanceArray();
    ASSERT_EQ(members.size(), c.entries.size());
    for (std::size_t i = 0; i < members.size(); ++i)
    {
      ASSERT_TRUE(members[i]);
      EXPECT_EQ(narrow(members[i]->getClassName()), "Leg");
      EXPECT_EQ(narrow(members[i]->getSchemaName()), c.schema);
      // Members keep the order of their entries, whose widths count from 1.
      EXPECT_EQ(narrow(members[i]->getPropertyValue(OdString("Width")).getString()), std::to_string(i + 1));
    }
  }
}

// An item that is no member element (an attribute of the array element)
// stops the struct array reader as a member of another class does.
TEST_F(ECInstanceBinding, StructArrayReaderRefusesAttributesOfTheArray)
{
  clearLookups();
  const OdDgECSchemaReference shop(OdString("Shop"), OdString("01.00"), OdString("sh"));
  const OdDgECClassReference leg(OdString("Leg"), OdString(), OdString(), OdString());
  OdDgProcessedXmlItem array = structList("Legs", {"Leg", "Leg"});
  V value = named("Legs");
  // Reads the same array without the attribute first, so the refusal below can be due to nothing
  // but the added item.
  ASSERT_TRUE(odDgReadECStructArray(array.childList(), leg, shop, db.get(), value));
  OdDgProcessedXmlItemList withAttribute = array.childList();
  // Put at position 0, in front of the members. A plain text item is what an attribute looks like
  // in the list.
  withAttribute.insertAt(OdDgProcessedXmlItem::constructText(OdString("count"), OdString("2")), 0);
  V refused = named("Legs");
  EXPECT_FALSE(odDgReadECStructArray(withAttribute, leg, shop, db.get(), refused));
  EXPECT_EQ(refused.getType(), V::kEmpty);
}

// Without a definition, an element with neither text nor child elements
// is a named value holding nothing (not an empty string); one holding only
// attributes gives no value. A definition gives the empty value its type.
TEST(ECInstanceForms, AnEmptyElementWithoutADefinitionIsANamedNullValue)
{
  OdDgProcessedXmlItemList items;
  items.insertAt(OdDgProcessedXmlItem::constructComplex(OdDgProcessedXmlItemList::constructNamed(OdString("Empty"))),
                 -1);
  OdDgProcessedXmlItemList attributed = OdDgProcessedXmlItemList::constructNamed(OdString("Attributed"));
  // A plain text item beside no child element: this is what makes the element differ from the
  // truly empty one above it.
  attributed.insertAt(OdDgProcessedXmlItem::constructText(OdString("unit"), OdString("cm")), -1);
  items.insertAt(OdDgProcessedXmlItem::constructComplex(attributed), -1);
  items.appendComplexItem(OdString("Text"), OdString("x"));

  OdDgECClassInstancePtr loose = odDgCreateECClassInstance(OdString("Shop"), OdString("01.00"), OdString("Chair"));
  loose->setXmlData(items);
  // Three items are visited but two values result, since the element with just an attribute gives
  // none.
  EXPECT_EQ(loose->parseXmlData(nullptr), 3u);
  ASSERT_EQ(loose->getPropertyCount(), 2u);
  EXPECT_EQ(narrow(loose->getPropertyValueAt(0).getName()), "Empty");
  // The property exists with its name although it has no type; an absent property would give an
  // empty value without a name.
  EXPECT_EQ(loose->getPropertyValueAt(0).getType(), V::kEmpty);
  EXPECT_EQ(narrow(loose->getPropertyValueAt(1).getName()), "Text");
  EXPECT_EQ(loose->getPropertyValueAt(1).getType(), V::kString);

  OdDgECClassShape shape;
  shape.properties.push_back({OdString("Empty"), V::kString});
  OdDgECClassInstancePtr defined = odDgCreateECClassInstance(OdString("Shop"), OdString("01.00"), OdString("Chair"));
  defined->setXmlData(items);
  defined->parseXmlData(&shape);
  // With a definition the same empty element is an empty string rather than a value without a
  // type.
  EXPECT_EQ(defined->getPropertyValue(OdString("Empty")).getType(), V::kString);
}

// A copy that takes values ends changed whatever the source's flag; one of
// an instance without values keeps the flag. The copy is bound to the same
// database.
TEST_F(ECInstanceBinding, CopiesHoldingValuesAreChanged)
{
  // The copy goes through the maker again, so no stored schema may turn up. Shop is no standard
  // one either, which leaves a generic copy bound to the database.
  clearLookups();
  for (const bool withValues : {false, true})
  {
    SCOPED_TRACE(withValues ? "values" : "none");
    OdDgECClassInstancePtr source =
      odDgCreateECClassInstance(OdString("Shop"), OdString("sh"), OdString("01.00"), OdString("Chair"), db.get(), false);
    if (withValues)
      for (const char* name : {"Width", "Depth"})
      {
        V v = named(name);
        v.setDouble(2.0);
        source->setPropertyValue(v);
      }
    // Setting values has marked the source. Once cleared, a raised flag on the copy can only come
    // from the copying itself.
    source->setModified(false);
    ASSERT_FALSE(source->isModified());
    const OdDgECClassInstancePtr copy = source->createCopy();
    EXPECT_EQ(copy->getPropertyCount(), withValues ? 2u : 0u);
    EXPECT_EQ(copy->getModifiedFlag(), withValues);
    EXPECT_EQ(copy->getDatabase(), db.get());
  }
}

// A relationship class describes a link, not the values of an instance: an
// instance of that name reads its items without a definition.
TEST_F(ECInstanceBinding, LoadingTakesNoDefinitionFromARelationshipClass)
{
  // Static so that the fake look-up, which captures nothing, can return it. Both rounds of the
  // loop put a class of their own here.
  static OdDgECClassPtr s_found;
  fake([](OdDgECClassLookupHooks& h) {
    h.findClass = [](const OdDgECClassReference&, OdDgDatabase*) { return s_found; };
  });
  OdDgProcessedXmlItemList items;
  items.appendComplexItem(OdString("Width"), OdString("12"));
  for (const bool relationship : {false, true})
  {
    SCOPED_TRACE(relationship ? "relationship class" : "class");
    // The two rounds differ in this flag alone; name and property are the same, so a difference in
    // the result can come from nothing else.
    s_found = odDgCreateECClass(relationship);
    s_found->setName(OdString("Chair"));
    OdDgECPropertyPtr width = odDgCreateECProperty(false, false);
    width->setName(OdString("Width"));
    width->setType(kECTypeDouble, OdDgECClassReference());
    ASSERT_TRUE(s_found->addProperty(width));
    OdDgECClassInstancePtr i = odDgCreateECClassInstance(OdString("Shop"), OdString("sh"), OdString("01.00"),
                                                         OdString("Chair"), db.get(), false);
    i->setXmlData(items);
    i->loadProperties();
    // As a class the definition makes Width a double. As a relationship it is passed over, and the
    // text 12 stays a string.
    EXPECT_EQ(i->getPropertyValue(OdString("Width")).getType(), relationship ? V::kString : V::kDouble);
  }
  // Releases the class now. Held by a static, it would otherwise live on after the fixture has
  // taken down its database.
  s_found = OdDgECClassPtr();
}

// An item that is no element (a text) gives no value, but the value it
// was read into carries the item's name.
TEST(ECInstanceForms, AnItemThatGivesNoValueStillNamesIt)
{
  // The name and text match an element that would read well; what makes the reader refuse it is
  // its form as a plain text item.
  const OdDgProcessedXmlItem text = OdDgProcessedXmlItem::constructText(OdString("Width"), OdString("12"));
  V value;
  EXPECT_FALSE(odDgReadECPropertyItem(text, nullptr, nullptr, value, OdDgECSchemaReference()));
  EXPECT_EQ(narrow(value.getName()), "Width");
  EXPECT_EQ(value.getType(), V::kEmpty);
}
