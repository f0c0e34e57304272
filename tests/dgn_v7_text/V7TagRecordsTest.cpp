// V7 tags and tag sets as the reader builds them from files made here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "V7TextKit.h"
#include "database/DgDatabase.h"
#include "extensions/DgNamedControls.h"
#include "tags/DgTagElements.h"
#include "v7io/tags/IsffTags.h"

namespace
{
using namespace v7text;
// Checks how tags and tag sets are read, using design files built byte by byte in memory. The
// helpers append raw values to a byte vector, addTag and addTagSet wrap such a vector in an
// element, and readTree turns the file into a record list that the tests query. The byte order in
// those two functions is the layout under test, so a value moved or resized there shifts what
// follows it. The last test writes its file to disk and reads it into a database, to see which
// definitions arrive there.
const double kPi = std::acos(-1.0);

// Little-endian bytes of a value, appended.
template <class T> void put(std::vector<std::uint8_t>& out, T v, std::size_t n = sizeof(T))
{
  // The type of v sets the width: put<std::uint16_t>(b, 3) appends 03 00, and a std::int32_t of
  // 1000 appends E8 03 00 00. Negative values are sign-extended by the cast, so their low bytes
  // stay right. A double would be cut to an integer here, so doubles go through putDFloat.
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(static_cast<std::uint8_t>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF));
}
void putCString(std::vector<std::uint8_t>& out, const std::string& s)
{
  // The closing zero is written for an empty string too, which then takes one byte. Names and
  // prompts have no length field, so this zero is what marks their end.
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}
void putDFloat(std::vector<std::uint8_t>& out, double v)
{
  const std::vector<std::uint8_t> b = v7test::dfloatBytes(v);
  out.insert(out.end(), b.begin(), b.end());
}

// Defaults that make a complete 2D tag with a 32-bit value. The members type, l1, l2 and value
// depend on each other and addTag writes them unchecked, so a test that changes the type must
// supply matching value bytes.
struct TagFields
{
  std::int32_t assocId = 77;
  std::uint8_t flags = 0x0F; // bit 2: hidden
  std::int32_t pointX = 1000, pointY = 2000;
  std::int32_t setId = 5;
  std::uint16_t definition = 2;
  std::uint16_t type = 3;
  std::uint16_t textFlags = 0x0004;
  // Stored in radians, while the reader hands the angle out in degrees: 0.5 is expected back as
  // about 28.65.
  double angle = 0.5;
  double distance1 = 0.25, distance3 = 0.75;
  std::int32_t width = 1000, height = 500;
  // There are 360000 units to a degree, so 9000000 / 360000 = 25.
  std::int32_t rotation = 9000000; // 2D: 25 degrees
  // Length fields of a binary value. A non-zero l1 decides the length; with l1 at 0 it comes from
  // l2.
  std::uint8_t l1 = 0;
  std::uint16_t l2 = 0;
  // The number 42 as four little-endian bytes, to match type 3.
  std::vector<std::uint8_t> value = {42, 0, 0, 0};
};

// A tag element (type 37) of `fields`; the rest of its layout is zero.
// `linkages` are the words of its linkage area.
void addTag(V7FileBuilder& file, const TagFields& s, const std::vector<std::uint16_t>& linkages = {})
{
  // Holds only what follows the element's header and display words. With the default four-byte
  // value it grows to 122 bytes.
  std::vector<std::uint8_t> b;
  put(b, s.assocId);
  put<std::uint16_t>(b, 3);
  b.push_back(s.flags);
  b.push_back(0);
  // Association point: a plain point (kind 0), x native, y as two words.
  put(b, s.pointX);
  // The two halves of y go out in the opposite order to the one int32Words returns, unlike the
  // 32-bit defaults that int32Bytes builds for tag sets.
  const std::vector<std::uint16_t> y = v7test::int32Words(s.pointY);
  put(b, y[1]);
  put(b, y[0]);
  put<std::uint32_t>(b, 0);
  // The attachment offset. Declaring the loop variable as std::int32_t makes each number four
  // bytes wide.
  for (std::int32_t o : {10, 20, 30})
    put(b, o);
  put(b, s.setId);
  put(b, s.definition);
  put(b, s.type);
  put<std::uint32_t>(b, 0);
  put<std::uint16_t>(b, 0);
  put(b, s.textFlags);
  putDFloat(b, s.angle);
  putDFloat(b, s.distance1);
  putDFloat(b, s.distance3);
  put(b, s.width);
  put(b, s.height);
  put(b, s.rotation);
  // Adds 24 zero bytes to the present size. The font byte must come right after them, so this
  // count is part of the layout.
  b.resize(b.size() + 12 + 12, 0);
  b.push_back(4);  // font
  b.push_back(6);  // justification
  put<std::uint32_t>(b, 0);
  b.push_back(s.l1);
  b.push_back(0);
  put(b, s.l2);
  b.insert(b.end(), s.value.begin(), s.value.end());
  // The element is measured in words. Without the pad, an odd size would be rounded down in the
  // division below and the linkage position would come out one byte early.
  if (b.size() % 2)
    b.push_back(0);
  auto e = file.element(37, 1);
  // Length in words without linkages: 18 for the header and display part, plus the body. The
  // default body of 122 bytes gives 18 + 61 = 79, and a linkage area is then announced at 79 - 16
  // = 63.
  const std::uint16_t own = static_cast<std::uint16_t>(18 + b.size() / 2);
  e.range(0, 0, 0, 1, 1, 0);
  if (linkages.empty())
    e.display(0, 0, 0, 0);
  else
    e.display(0, static_cast<std::uint16_t>(own - 16), 0x0800, 0);
  e.bytes(b).words(linkages);
  e.done();
}

// Collects the type 37 records of the tree and returns the first as a tag, or null if there is
// none or it is of another class. The count is checked with EXPECT because ASSERT cannot be used
// in a function that returns a value, so callers must test for null. The pointer comes from the
// list, which callers keep while they use the tag.
CIsffTag* onlyTag(CIsffRecordsList& list)
{
  std::vector<CRecHeader*> tags;
  collect(&list, 37, tags);
  EXPECT_EQ(tags.size(), 1u);
  return tags.empty() ? nullptr : dynamic_cast<CIsffTag*>(tags[0]);
}

TEST(V7TagRecords, EveryFieldOfATwoDimensionalTag)
{
  V7FileBuilder file(false);
  addTag(file, TagFields());
  auto list = readTree(file);
  CIsffTag* tag = onlyTag(*list);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->getTagAssocId(), 77u);
  // The default flags 0x0F have bit 2 set, which hides the tag.
  EXPECT_FALSE(tag->isTagDisplayed());
  EXPECT_EQ(tag->getTagSetId(), 5u);
  EXPECT_EQ(tag->getTagDefinitionId(), 2);
  EXPECT_EQ(tag->getValueType(), 3);
  EXPECT_EQ(tag->getIntValue(), 42);
  // Stored sizes are scaled by 0.006: 1000 gives 6.0 and 500 gives 3.0.
  EXPECT_DOUBLE_EQ(tag->getTextWidth(), 6.0);
  EXPECT_DOUBLE_EQ(tag->getTextHeight(), 3.0);
  EXPECT_EQ(tag->getFont(), 4);
  EXPECT_EQ(tag->getJustification(), 6);
  DG_TEXT_OPTIONS o;
  tag->getTextOptions(o);
  EXPECT_EQ(o.flags, 0x0004);
  EXPECT_NEAR(o.angle, 0.5 * 180.0 / kPi, 1e-9);
  EXPECT_NEAR(o.distance1, 0.25, 1e-12);
  EXPECT_NEAR(o.distance3, 0.75, 1e-12);
  // The tag body has no field for this distance, so it has to come back as zero.
  EXPECT_EQ(o.distance2, 0.0);
  const double t = 25.0 * kPi / 180.0;
  // A counterclockwise turn by 25 degrees: the cosine on the diagonal, the sine below it and the
  // negative sine above. Checking both sine terms catches a transposed matrix.
  EXPECT_NEAR(tag->getTagRotation()(0, 0), std::cos(t), 1e-12);
  EXPECT_NEAR(tag->getTagRotation()(1, 0), std::sin(t), 1e-12);
  EXPECT_NEAR(tag->getTagRotation()(0, 1), -std::sin(t), 1e-12);
  IsffAssocPoint point;
  OdGePoint3d offset;
  tag->getTagAssociation(point, offset);
  EXPECT_EQ(point.kind, 0u);
  EXPECT_DOUBLE_EQ(point.x, 1000.0);
  EXPECT_DOUBLE_EQ(point.y, 2000.0);
  EXPECT_EQ(offset, OdGePoint3d(10, 20, 30));
}

TEST(V7TagRecords, AVertexLinkageMovesTheAttachmentPoint)
{
  // One delta triplet (x, y, z) in units of 1/32767.
  const std::vector<std::uint16_t> vertex = {0x1006, 0x51A9, 3, 0, 32767, static_cast<std::uint16_t>(-32767), 0};
  V7FileBuilder file(false);
  addTag(file, TagFields(), vertex);
  auto list = readTree(file);
  CIsffTag* tag = onlyTag(*list);
  ASSERT_NE(tag, nullptr);
  IsffAssocPoint point;
  OdGePoint3d offset;
  tag->getTagAssociation(point, offset);
  // The triplet is added to the stored point (1000, 2000): 32767 / 32767 = 1 moves x to 1001, and
  // -32767 / 32767 = -1 moves y to 1999. The cast in the linkage keeps the negative number as the
  // word 0x8001.
  EXPECT_DOUBLE_EQ(point.x, 1001.0);
  EXPECT_DOUBLE_EQ(point.y, 1999.0);
}

TEST(V7TagRecords, ValuesByType)
{
  // Each case overwrites the type, both lengths and the value bytes of a default tag, then checks
  // the getter for that type. The 16-bit case expects the unsigned 0xFFFE, not -2. In the second
  // binary case l2 claims 100 bytes, but l1 is 3 and wins, so the fourth byte is left out.
  const struct
  {
    const char* what;
    std::uint16_t type;
    std::uint8_t l1;
    std::uint16_t l2;
    std::vector<std::uint8_t> value;
    std::function<void(const CIsffTag&)> check;
  } cases[] = {
    {"string", 1, 0, 0, {'R', 'M', 0x81, 0},
     [](const CIsffTag& t) { EXPECT_EQ(t.getStringValue(), OdString(L"RM\u0081")); }},
    {"16-bit", 2, 0, 0, {0xFE, 0xFF}, [](const CIsffTag& t) { EXPECT_EQ(t.getShortValue(), 0xFFFE); }},
    {"double", 4, 0, 0, v7test::dfloatBytes(2.5), [](const CIsffTag& t) { EXPECT_DOUBLE_EQ(t.getDoubleValue(), 2.5); }},
    {"binary of L2 bytes", 5, 0, 4, {1, 2, 3, 4},
     [](const CIsffTag& t) { EXPECT_EQ(t.getBinaryValue().size(), 4u); }},
    {"binary of L1 bytes whatever L2 says", 5, 3, 100, {1, 2, 3, 0},
     [](const CIsffTag& t) {
       // ASSERT leaves only this lambda on failure, which is enough to protect the index on the
       // next line.
       ASSERT_EQ(t.getBinaryValue().size(), 3u);
       EXPECT_EQ(t.getBinaryValue()[2], 3);
     }},
    {"unknown type: no value", 6, 0, 0, {},
     [](const CIsffTag& t) {
       // A tag of an unknown type is still read as a record, but each typed getter refuses it with
       // an error instead of returning a default value.
       EXPECT_EQ(codeOf([&] { t.getStringValue(); }), eIllegalEntityType);
       EXPECT_EQ(codeOf([&] { t.getShortValue(); }), eIllegalEntityType);
       EXPECT_EQ(codeOf([&] { t.getIntValue(); }), eIllegalEntityType);
       EXPECT_EQ(codeOf([&] { t.getDoubleValue(); }), eIllegalEntityType);
       EXPECT_EQ(codeOf([&] { t.getBinaryValue(); }), eIllegalEntityType);
     }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    V7FileBuilder file(false);
    TagFields fields;
    fields.type = c.type;
    fields.l1 = c.l1;
    fields.l2 = c.l2;
    fields.value = c.value;
    addTag(file, fields);
    auto list = readTree(file);
    CIsffTag* tag = onlyTag(*list);
    ASSERT_NE(tag, nullptr);
    c.check(*tag);
  }
}

TEST(V7TagRecords, SettersSetTheType)
{
  CIsffTag tag;
  // The string is there to be replaced: setting a 16-bit value afterwards switches the type to 2,
  // and from then on the string getter fails.
  tag.setStringValue(L"x");
  tag.setShortValue(7);
  EXPECT_EQ(tag.getValueType(), 2);
  EXPECT_EQ(tag.getShortValue(), 7);
  EXPECT_EQ(codeOf([&] { tag.getStringValue(); }), eIllegalEntityType);
  // A new tag is shown (flags byte 0x0B).
  EXPECT_TRUE(tag.isTagDisplayed());
  tag.setTagDisplayed(false);
  EXPECT_FALSE(tag.isTagDisplayed());
  tag.setTagDisplayed(true);
  EXPECT_TRUE(tag.isTagDisplayed());
  // Starts at a number other than the 9 set below, so the last check proves that getAssocId wrote
  // to it.
  OdUInt32 id = 5;
  EXPECT_FALSE(tag.getAssocId(id));
  tag.setTagAssocId(9);
  EXPECT_TRUE(tag.getAssocId(id));
  EXPECT_EQ(id, 9u);
}

// One definition as raw parts. The value bytes must fit the type, because the reader finds the
// next definition by stepping over them.
struct DefinitionFields
{
  std::string name;
  std::uint16_t id;
  std::uint16_t type;
  std::vector<std::uint8_t> value;
};

// Writes a tag set element. A count of -1 stores the real number of definitions, while a value of
// zero or more is stored as given, so a test can make the element claim more than it holds.
void addTagSet(V7FileBuilder& file, const std::string& name, const std::vector<DefinitionFields>& defs, int count = -1)
{
  std::vector<std::uint8_t> b;
  // The std::uint16_t loop variable makes each of these ints a two-byte word.
  for (std::uint16_t w : {1, 3969, 0, 0})
    put(b, w);
  put<std::uint16_t>(b, static_cast<std::uint16_t>(count >= 0 ? count : int(defs.size())));
  put<std::uint16_t>(b, 3);
  putCString(b, name);
  putCString(b, "");
  // Definitions follow each other with no offsets or record lengths. Name, prompt and default vary
  // in size, so one that cannot be measured hides the position of those after it.
  for (const DefinitionFields& d : defs)
  {
    putCString(b, d.name);
    put(b, d.id);
    putCString(b, "Prompt " + d.name);
    put(b, d.type);
    b.resize(b.size() + 5, 0);
    b.insert(b.end(), d.value.begin(), d.value.end());
  }
  auto e = file.element(66, 24);
  e.range(0, 0, 0, 0, 0, 0).display(0, 0, 0, 0).bytes(b);
  e.done();
}

// Bytes of a 32-bit default for a tag set: the halves in the order int32Words gives, each half
// little-endian.
std::vector<std::uint8_t> int32Bytes(std::int32_t v)
{
  std::vector<std::uint8_t> out;
  for (std::uint16_t w : v7test::int32Words(v))
    put(out, w);
  return out;
}

TEST(V7TagSetRecords, DefinitionsAndTheirDefaults)
{
  V7FileBuilder file(false);
  addTagSet(file, "DOORS",
            {{"NAME", 1, 1, {'D', '1', 0}},
             {"COUNT", 2, 3, int32Bytes(-12)},
             {"WIDTH", 3, 4, v7test::dfloatBytes(0.9)},
             {"PICTURE", 4, 5, {}},
             // 16-bit definitions keep their place and their default.
             {"FLOORS", 5, 2, {3, 0}},
             {"LAST", 6, 1, {'x', 0}}});
  auto list = readTree(file);
  ASSERT_EQ(list->tagSets().size(), 1u);
  I_dgTagSet* set = odIsffInterface<I_dgTagSet>(list->tagSets()[0]);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->getName(), OdString(L"DOORS"));
  ASSERT_EQ(set->getDefinitionCount(), 6u);
  EXPECT_EQ(set->getDefinition(0)->getDefaultString(), OdString(L"D1"));
  EXPECT_EQ(set->getDefinition(0)->getPrompt(), OdString(L"Prompt NAME"));
  EXPECT_EQ(set->getDefinition(1)->getDefaultInt(), -12);
  EXPECT_DOUBLE_EQ(set->getDefinition(2)->getDefaultDouble(), 0.9);
  EXPECT_EQ(set->getDefinition(3)->getDefaultBinary().size(), 0u);
  EXPECT_EQ(set->getDefinition(4)->getType(), 2);
  EXPECT_EQ(set->getDefinition(4)->getDefaultShort(), 3);
  EXPECT_EQ(set->getDefinition(5)->getTagId(), 6);
  // Definitions follow the same rule as tags: asking for a default of another type is an error,
  // not a conversion.
  EXPECT_EQ(codeOf([&] { set->getDefinition(1)->getDefaultString(); }), eIllegalEntityType);
  // Six definitions have the indices 0 to 5, so 6 is the first one out of range.
  EXPECT_EQ(codeOf([&] { set->getDefinition(6); }), eInvalidIndex);
  // The set is also an ordinary record of the list.
  EXPECT_EQ(list->getAt(1), list->tagSets()[0]);
}

TEST(V7TagSetRecords, AnUnknownTypeKeepsTheDefinitionsBeforeIt)
{
  V7FileBuilder file(false);
  addTagSet(file, "S", {{"A", 1, 3, int32Bytes(1)}, {"B", 2, 9, {0, 0, 0, 0}}, {"C", 3, 3, int32Bytes(3)}});
  auto list = readTree(file);
  ASSERT_EQ(list->tagSets().size(), 1u);
  I_dgTagSet* set = odIsffInterface<I_dgTagSet>(list->tagSets()[0]);
  // The stored count is 3, but the reported count falls to what could be read. C has a known type
  // and is lost all the same, because the size of B's default is unknown.
  ASSERT_EQ(set->getDefinitionCount(), 1u);
  EXPECT_EQ(set->getDefinition(0)->getName(), OdString(L"A"));
}

TEST(V7TagSetRecords, ACountTheElementCannotHoldDropsTheSet)
{
  V7FileBuilder file(false);
  // The element claims 60000 definitions and holds one. Unlike an unknown type, this costs the
  // whole set, yet reading goes on and set T after it arrives intact.
  addTagSet(file, "S", {{"A", 1, 3, int32Bytes(1)}}, 60000);
  addTagSet(file, "T", {{"A", 1, 3, int32Bytes(1)}});
  OdUInt32 dropped = 0;
  auto list = readTree(file, &dropped);
  EXPECT_EQ(dropped, 1u);
  ASSERT_EQ(list->tagSets().size(), 1u);
  EXPECT_EQ(odIsffInterface<I_dgTagSet>(list->tagSets()[0])->getName(), OdString(L"T"));
}
// A design file read into a database: the definitions before one of an
// unknown value type reach the V8 tag set, a 16-bit one with its default;
// the one of the unknown type and those after it, whose place in the
// element is not known, do not.
TEST(V7TagSetRecords, TheDatabaseReadKeepsTheDefinitionsBeforeAnUnknownType)
{
  V7FileBuilder file(false);
  addTagSet(file, "DOORS",
            {{"COUNT", 1, 3, int32Bytes(-12)},
             {"FLOORS", 2, 2, {3, 0}},
             {"NAME", 3, 1, {'D', '1', 0}},
             {"ODD", 4, 9, {0, 0, 0, 0}},
             {"LAST", 5, 3, int32Bytes(8)}});
  const std::string path = file.write(v7test::tempPath("v7tagset.dgn"));
  // Declared before the services and the database so that it is destroyed after them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  ASSERT_NO_THROW(db->readFile(OdString(path.c_str())));
  std::remove(path.c_str());
  const OdDgElementId id = odDgTagSetTableGetAt(db->getTagDefinitionSetTable().get(), L"DOORS");
  ASSERT_FALSE(id.isNull());
  OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::cast(id.openObject().get());
  ASSERT_FALSE(set.isNull());
  // Five definitions are stored. ODD has the unknown type 9, so it and LAST are missing and three
  // remain.
  ASSERT_EQ(set->getCount(), 3u);
  OdDgTagDefinitionPtr count = OdDgTagDefinition::cast(set->getByIndex(0).get());
  OdDgTagDefinitionPtr floors = OdDgTagDefinition::cast(set->getByIndex(1).get());
  OdDgTagDefinitionPtr name = OdDgTagDefinition::cast(set->getByIndex(2).get());
  EXPECT_EQ(count->getName(), OdString(L"COUNT"));
  EXPECT_EQ(count->getInt32(), -12);
  EXPECT_EQ(floors->getName(), OdString(L"FLOORS"));
  EXPECT_EQ(floors->getType(), kDgTagShort);
  EXPECT_EQ(floors->getShort(), 3);
  EXPECT_EQ(name->getName(), OdString(L"NAME"));
  EXPECT_EQ(name->getString(), OdString(L"D1"));
}
} // namespace
