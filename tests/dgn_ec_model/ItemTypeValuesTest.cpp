/*
 * Checks three value-level pieces of item types: the escaping of EC names, the property value that
 * holds one kind at a time, and the units setting with its type and name. The tests are tables of
 * cases, each run on fresh objects so that no row depends on another. Binary images go through a
 * pair of helpers, one writing a value into a byte vector and one reading such bytes back, so
 * malformed images can be fed in by hand as well.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "OdAnsiString.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "ec/DgItemTypeValues.h"
#include "storage/DgFiler.h"
#include "xml/DgECNames.h"

namespace
{
typedef OdDgItemTypePropertyValue V;
typedef OdDgItemTypePropertyUnits U;

std::vector<OdUInt8> imageOf(const V& value)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdDgFileFilerPtr out = OdDgFileFiler::createObject(stream.get(), nullptr);
  value.writePropertyValueImage(out.get());
  // The position after writing is the image's length, so it has to be taken before the stream is
  // rewound.
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(stream->tell()));
  stream->seek(0, OdDb::kSeekFromStart);
  if (!bytes.empty())
    stream->getBytes(bytes.data(), bytes.size());
  return bytes;
}

// Returns the value's own verdict on the bytes, so callers can test refused images as well as good
// ones. The cast only satisfies the stream's non-const parameter.
bool readImage(V& value, const std::vector<OdUInt8>& bytes)
{
  OdStreamBufPtr in = OdFlatMemStream::create(const_cast<OdUInt8*>(bytes.data()), bytes.size());
  OdDgFileFilerPtr reader = OdDgFileFiler::createObject(in.get(), nullptr);
  return value.readPropertyValueImage(reader.get());
}

OdString wide(const wchar_t* text)
{
  return OdString(std::wstring(text));
}
} // namespace

TEST(ECNames, EscapesInBothFormsAndBack)
{
  struct Case
  {
    const wchar_t* text;
    const wchar_t* name;
    const wchar_t* label;
  };
  // A digit is escaped only at the start: "1A" loses its 1 to an escape, while "a_b9" keeps its 9.
  // Underscores pass unchanged, and the encoder writes its hex digits in upper case.
  const std::vector<Case> cases = {
    {L"A1", L"A1", L"A1"},
    {L"1A", L"__x0031__A", L"\\U+0031A"},
    {L"", L"", L""},
    {L"\u00E9", L"__x00E9__", L"\\U+00E9"},
    {L"1st floor", L"__x0031__st__x0020__floor", L"\\U+0031st\\U+0020floor"},
    {L"a_b9", L"a_b9", L"a_b9"},
    {L"Title Block", L"Title__x0020__Block", L"Title\\U+0020Block"},
    {L"-", L"__x002D__", L"\\U+002D"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(OdAnsiString(wide(c.text)).c_str());
    EXPECT_EQ(odDgEncodeECName(wide(c.text)), wide(c.name));
    EXPECT_EQ(odDgEncodeECName(wide(c.text), true), wide(c.label));
    // One decoder takes both forms without being told which one it is given.
    EXPECT_EQ(odDgDecodeECName(wide(c.name)), wide(c.text));
    EXPECT_EQ(odDgDecodeECName(wide(c.label)), wide(c.text));
  }

  // Decoding reads escapes of exactly four digits, whatever produced them.
  struct Decode
  {
    const wchar_t* in;
    const wchar_t* out;
  };
  // These inputs need not come from the encoder: lower-case hex digits are accepted too, and an
  // escape with two or five digits stays as literal text.
  const std::vector<Decode> decodes = {
    {L"__x0041__", L"A"},
    {L"__x2D__", L"__x2D__"},
    {L"a\\U+0020b", L"a b"},
    {L"__x1F600__", L"__x1F600__"},
    {L"\\U+00", L"\\U+00"},
    {L"__x00e9__", L"\u00E9"},
  };
  for (const Decode& d : decodes)
    EXPECT_EQ(odDgDecodeECName(wide(d.in)), wide(d.out));
  // Text that already looks like an escape is not escaped again, so encoding an encoded name
  // leaves it as it is. Such text therefore does not survive a round trip: decoding it gives "A".
  EXPECT_EQ(odDgEncodeECName(wide(L"__x0041__")), wide(L"__x0041__"));
}

TEST(ItemTypeValues, EachKindAnswersOnlyThroughItsGetter)
{
  struct Case
  {
    const char* what;
    std::function<void(V&)> set;
    V::Type type;
  };
  // The arguments run month, day, year, then the time down to milliseconds. The date case captures
  // this by reference, so it must outlive the table.
  OdTimeStamp when(3, 14, 2020, 10, 20, 30, 400);
  const std::vector<Case> cases = {
    {"string", [](V& v) { v.setStringValue(OdString("abc")); }, V::kString},
    {"double", [](V& v) { v.setDoubleValue(2.5); }, V::kDouble},
    {"integer", [](V& v) { v.setIntegerValue(-7); }, V::kInteger},
    {"int64", [](V& v) { v.setInt64Value(-(1ll << 40)); }, V::kInt64},
    {"boolean", [](V& v) { v.setBooleanValue(true); }, V::kBoolean},
    {"date", [&](V& v) { v.setDateTimeValue(when); }, V::kDateTime},
    {"point", [](V& v) { v.setPoint3dValue(OdGePoint3d(1, 2, 3)); }, V::kPoint3d},
  };
  EXPECT_EQ(V().getType(), V::kUndefined);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    V v;
    c.set(v);
    EXPECT_EQ(v.getType(), c.type);
    // Every getter is asked for every kind. A getter that does not match must give its empty or
    // zero default, not a conversion: an integer of -7 reads as 0.0 through the double getter and
    // as 0 through the 64-bit one.
    EXPECT_EQ(v.getStringValue(), c.type == V::kString ? OdString("abc") : OdString());
    EXPECT_EQ(v.getDoubleValue(), c.type == V::kDouble ? 2.5 : 0.0);
    EXPECT_EQ(v.getIntegerValue(), c.type == V::kInteger ? -7 : 0);
    EXPECT_EQ(v.getInt64Value(), c.type == V::kInt64 ? -(1ll << 40) : 0);
    EXPECT_EQ(v.getBooleanValue(), c.type == V::kBoolean);
    EXPECT_EQ(v.getDateTimeValue() == when, c.type == V::kDateTime);
    EXPECT_EQ(v.getDateTimeValue().isZero(), c.type != V::kDateTime);
    EXPECT_EQ(v.getPoint3dValue() == OdGePoint3d(1, 2, 3), c.type == V::kPoint3d);
  }

  // A later kind hides the earlier one, which a return to it overwrites.
  V v;
  v.setStringValue(OdString("old"));
  v.setDoubleValue(1.0);
  EXPECT_EQ(v.getType(), V::kDouble);
  EXPECT_TRUE(v.getStringValue().isEmpty());
  v.setStringValue(OdString("new"));
  EXPECT_EQ(v.getStringValue(), OdString("new"));
}

TEST(ItemTypeValues, ImagesHaveTheirWidthsAndReadBack)
{
  struct Case
  {
    const char* what;
    std::function<void(V&)> set;
    // Total image size, counting the two bytes that hold the kind. "abc" takes 2 + 3 * 2 + 2 = 10:
    // the kind, two bytes per character and two more. An undefined value is the kind alone.
    std::size_t bytes;
  };
  const std::vector<Case> cases = {
    {"undefined", [](V&) {}, 2},
    {"string", [](V& v) { v.setStringValue(OdString("abc")); }, 2 + 3 * 2 + 2},
    {"double", [](V& v) { v.setDoubleValue(-0.1); }, 2 + 8},
    {"integer", [](V& v) { v.setIntegerValue(-7); }, 2 + 4},
    {"int64", [](V& v) { v.setInt64Value(-(1ll << 40)); }, 2 + 8},
    {"boolean", [](V& v) { v.setBooleanValue(true); }, 2 + 2},
    {"date", [](V& v) { v.setDateTimeValue(OdTimeStamp(3, 14, 2020, 10, 20, 30, 400)); }, 2 + 8},
    {"point", [](V& v) { v.setPoint3dValue(OdGePoint3d(1, -2, 3.5)); }, 2 + 24},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    V v;
    c.set(v);
    const std::vector<OdUInt8> image = imageOf(v);
    // Fatal on a mismatch, because the bytes are indexed right below.
    ASSERT_EQ(image.size(), c.bytes);
    // The kind is stored low byte first, and the kinds used here fit in one byte, so the second
    // stays zero.
    EXPECT_EQ(image[0], static_cast<OdUInt8>(v.getType()));
    EXPECT_EQ(image[1], 0);
    V back;
    // Starting as a string proves that reading replaces the earlier kind, even when the image
    // holds an undefined value and has no payload to write over it.
    back.setStringValue(OdString("overwritten"));
    ASSERT_TRUE(readImage(back, image));
    EXPECT_EQ(back.getType(), v.getType());
    EXPECT_EQ(back.getStringValue(), v.getStringValue());
    EXPECT_EQ(back.getDoubleValue(), v.getDoubleValue());
    EXPECT_EQ(back.getIntegerValue(), v.getIntegerValue());
    EXPECT_EQ(back.getInt64Value(), v.getInt64Value());
    EXPECT_EQ(back.getBooleanValue(), v.getBooleanValue());
    EXPECT_TRUE(back.getDateTimeValue() == v.getDateTimeValue());
    EXPECT_EQ(back.getPoint3dValue(), v.getPoint3dValue());
  }

  // A date's count needs all 64 bits: 2020 lies near 6.4e17 ticks.
  V date;
  date.setDateTimeValue(OdTimeStamp(1, 1, 2020, 0, 0, 0, 0));
  const std::vector<OdUInt8> image = imageOf(date);
  // Skips the two kind bytes and the low half of the count. A count cut to 32 bits would leave
  // these four bytes zero.
  EXPECT_NE(image[2 + 4] | image[2 + 5] | image[2 + 6] | image[2 + 7], 0);

  // Bad kinds and short streams change nothing.
  for (const std::vector<OdUInt8>& bad :
       {std::vector<OdUInt8>{8, 0}, std::vector<OdUInt8>{0xFF, 0xFF}, std::vector<OdUInt8>{2, 0, 1, 2},
        std::vector<OdUInt8>{1}})
  {
    // The images are two unknown kinds, a kind with too few bytes after it, and half a kind.
    // Holding 5 beforehand exposes a reader that switches the kind before the payload is complete,
    // since the integer getter would then answer 0.
    V kept;
    kept.setIntegerValue(5);
    EXPECT_FALSE(readImage(kept, bad));
    EXPECT_EQ(kept.getIntegerValue(), 5);
  }
}

TEST(ItemTypeValues, UnitsNamesFollowTheirKinds)
{
  struct Case
  {
    const char* name;
    OdInt32 type;
    const char* reported;
  };
  // Built-in names match by exact case, so "working units" counts as a custom unit.
  const std::vector<Case> cases = {
    {"", U::kNone, ""},
    {"Working Units", U::kWorkingUnits, "Working Units"},
    {"working units", U::kCustom, "working units"},
    {"Square Working Units", U::kSquareWorkingUnits, "Square Working Units"},
    {"Cubic Working Units", U::kCubicWorkingUnits, "Cubic Working Units"},
    {"Angular Working Units", U::kAngularWorkingUnits, "Angular Working Units"},
    {"mm", U::kCustom, "mm"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    U u;
    u.setUnitsName(OdString(c.name));
    EXPECT_EQ(u.getUnitsType(), c.type);
    EXPECT_EQ(u.getUnitsName(), OdString(c.reported));
    // The given text is kept even when it names a built-in unit.
    EXPECT_EQ(u.customName(), OdString(c.name));
  }

  U u;
  EXPECT_EQ(u.getUnitsType(), U::kNone);
  u.setUnitsName(OdString("mm"));
  // Choosing a built-in type hides the custom name without erasing it, so going back to the custom
  // type below brings "mm" back.
  u.setUnitsType(U::kSquareWorkingUnits);
  EXPECT_EQ(u.getUnitsName(), OdString("Square Working Units"));
  EXPECT_EQ(u.customName(), OdString("mm"));
  u.setUnitsType(U::kCustom);
  EXPECT_EQ(u.getUnitsName(), OdString("mm"));
  // "mm" is still stored during this loop, so the empty name comes from the unknown type and not
  // from a lost text.
  for (OdInt32 unknown : {-1, 6, 100})
  {
    u.setUnitsType(unknown);
    EXPECT_TRUE(u.getUnitsName().isEmpty());
  }
}
