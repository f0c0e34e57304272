/*
 * Tests the variant built from a property value, and how property values convert between kinds and
 * read through paired accessors. A value is filled by a setter and then either wrapped in a
 * variant, whose flags tell which member is present, or changed and read back directly. Variants
 * share array buffers with their source, yet later changes to the source must not show in them.
 * Most checks run from tables that pair a setter with the expected flag, type or reading.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "elements/DgECVariant.h"

typedef OdDgECPropertyInstance P;
typedef OdDgBECXMLVariant V;

TEST(ECVariant, ScalarsSetExactlyTheirFlag)
{
  struct Case
  {
    const char* what;
    std::function<void(P&)> set;
    OdUInt32 flag;
  };
  // Presence does not simply mean non-zero or non-empty. An int32 of 0 and an empty binary set
  // their flags, while an empty string sets none. Struct values and struct arrays have no flag
  // here either, so flags of 0 do not prove that the property is empty.
  const std::vector<Case> cases = {
    {"bool", [](P& p) { p.setBool(true); }, V::kBool},
    {"byte", [](P& p) { p.setByte(200); }, V::kByte},
    {"short", [](P& p) { p.setShort(-3); }, V::kShort},
    {"zero int32 is present", [](P& p) { p.setInt32(0); }, V::kInt32},
    {"int64", [](P& p) { p.setInt64(1ll << 40); }, V::kInt64},
    {"double", [](P& p) { p.setDouble(2.5); }, V::kDouble},
    {"date-time", [](P& p) { p.setDateTime(123456789); }, V::kDateTime},
    {"point", [](P& p) { p.setPoint(OdGePoint3d(1, 2, 3)); }, V::kPoint},
    {"string", [](P& p) { p.setString(OdString("x")); }, V::kString},
    {"empty binary is present", [](P& p) { p.setBinary(OdBinaryData()); }, V::kBinary},
    {"empty string", [](P& p) { p.setString(OdString()); }, 0},
    {"empty value", [](P&) {}, 0},
    {"class instance", [](P& p) { p.setClassInstanceKind(false); }, 0},
    {"class instance array", [](P& p) { p.setClassInstanceKind(true); }, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    P p(OdString("prop"));
    c.set(p);
    const V v(p);
    EXPECT_EQ(v.flags(), c.flag);
  }

  // True and the byte 1 end up as the same small number, so a reader has to look at the flags
  // before it interprets that member.
  P b, y;
  b.setBool(true);
  y.setByte(1);
  // One member holds both; only the flag tells them apart.
  EXPECT_EQ(V(b).smallValue(), V(y).smallValue());
  EXPECT_NE(V(b).flags(), V(y).flags());
  P i64;
  i64.setInt64(-5);
  EXPECT_EQ(V(i64).int64Value(), -5);
  P pt;
  pt.setPoint(OdGePoint3d(1, 2, 3));
  EXPECT_EQ(V(pt).pointValue(), OdGePoint3d(1, 2, 3));
}

TEST(ECVariant, ArraysAreSharedAndOnlyNonEmptyOnesArePresent)
{
  P empty;
  // The property has an array kind, but with no elements the variant reports nothing present. This
  // differs from a single empty binary, which does count as present.
  empty.setInt32Array(OdArray<OdInt32>());
  EXPECT_EQ(V(empty).flags(), 0u);

  OdArray<OdInt32> ints;
  ints.push_back(7);
  P one;
  one.setInt32Array(ints);
  const V v(one);
  EXPECT_EQ(v.flags(), static_cast<OdUInt32>(V::kInt32Array));
  // The variant holds the same buffer, not a copy.
  EXPECT_EQ(v.int32Array().getPtr(), ints.getPtr());

  OdArray<OdBinaryData> blobs;
  OdBinaryData blob;
  blob.push_back(1);
  blobs.push_back(blob);
  P bin;
  bin.setBinaryArray(blobs);
  const V bv(bin);
  EXPECT_EQ(bv.flags(), static_cast<OdUInt32>(V::kBinaryArray));
  // Equal buffer pointers show that the outer array is shared for blobs as well as for plain
  // numbers.
  EXPECT_EQ(bv.binaryArray().getPtr(), blobs.getPtr());

  OdArray<OdString> names;
  names.push_back(OdString("a"));
  P str;
  str.setStringArray(names);
  EXPECT_EQ(V(str).flags(), static_cast<OdUInt32>(V::kStringArray));
  OdArray<double> reals;
  reals.push_back(1.5);
  P dbl;
  dbl.setDoubleArray(reals);
  EXPECT_EQ(V(dbl).flags(), static_cast<OdUInt32>(V::kDoubleArray));
  EXPECT_EQ(V(dbl).doubleArray()[0], 1.5);
}

TEST(ECVariant, ChangingTheSourceLeavesTheVariantAlone)
{
  OdArray<OdInt16> shorts;
  shorts.push_back(1);
  P p;
  p.setShortArray(shorts);
  // The variant is built while the array has one element, and it shares that buffer.
  V v(p);
  // OdArray copies its buffer on write when others share it, so this append goes to a new buffer.
  // The variant keeps the old one with a single element, even after the property gets the longer
  // array.
  shorts.push_back(2);
  p.setShortArray(shorts);
  EXPECT_EQ(v.shortArray().size(), 1u);
}

// A property whose type changes keeps what its value can say in the new
// type: numbers convert into each other and into text, text that reads as
// a number into it, everything else gives the empty value of the new type.
TEST(ECVariant, ValuesConvertToANewPropertyType)
{
  struct Case
  {
    const char* what;
    std::function<void(P&)> set;
    P::ValueType to;
    // Looks at the converted value. Cases that expect an empty result also test the type, since a
    // getter of the wrong kind could answer the same 0 or empty text.
    std::function<bool(const P&)> holds;
  };
  // Text converts only if it reads as a number as a whole: "12a" gives 0, not 12. Narrowing keeps
  // the low bits, so 0x1FF becomes 0xFF, which is 255 unsigned and -1 signed. A double loses its
  // fraction, so -7.9 becomes -7. The number 1 shifted by 40 is 1099511627776, which a double
  // holds exactly. A type number outside the known kinds leaves an empty value.
  const std::vector<Case> cases = {
    {"int to string", [](P& p) { p.setInt32(-42); }, P::kString, [](const P& p) { return p.getString() == OdString("-42"); }},
    {"double to string", [](P& p) { p.setDouble(2.5); }, P::kString, [](const P& p) { return p.getString() == OdString("2.5"); }},
    {"string to int", [](P& p) { p.setString(OdString("210")); }, P::kInt32, [](const P& p) { return p.getInt32() == 210; }},
    {"string to double", [](P& p) { p.setString(OdString("0.25")); }, P::kDouble, [](const P& p) { return p.getDouble() == 0.25; }},
    {"unreadable string to int", [](P& p) { p.setString(OdString("12a")); }, P::kInt32,
     [](const P& p) { return p.getType() == P::kInt32 && p.getInt32() == 0; }},
    {"double to int rounds towards 0", [](P& p) { p.setDouble(-7.9); }, P::kInt32, [](const P& p) { return p.getInt32() == -7; }},
    {"int to byte keeps the low byte", [](P& p) { p.setInt32(0x1FF); }, P::kByte, [](const P& p) { return p.getUnsignedByte() == 0xFF && p.getByte() == -1; }},
    {"int to bool", [](P& p) { p.setInt32(3); }, P::kBool, [](const P& p) { return p.getBool(); }},
    {"zero to bool", [](P& p) { p.setShort(0); }, P::kBool, [](const P& p) { return p.getType() == P::kBool && !p.getBool(); }},
    {"bool to int64", [](P& p) { p.setBool(true); }, P::kInt64, [](const P& p) { return p.getInt64() == 1; }},
    {"int64 to double", [](P& p) { p.setInt64(1ll << 40); }, P::kDouble, [](const P& p) { return p.getDouble() == 1099511627776.0; }},
    {"point to string", [](P& p) { p.setPoint(OdGePoint3d(1, 2, 3)); }, P::kString,
     [](const P& p) { return p.getType() == P::kString && p.getString().isEmpty(); }},
    {"number to array", [](P& p) { p.setInt32(5); }, P::kInt32Array,
     [](const P& p) { return p.getType() == P::kInt32Array && p.getInt32Array().isEmpty(); }},
    {"same type keeps", [](P& p) { p.setString(OdString("x")); }, P::kString, [](const P& p) { return p.getString() == OdString("x"); }},
    {"unknown type", [](P& p) { p.setInt32(5); }, static_cast<P::ValueType>(31), [](const P& p) { return p.getType() == P::kEmpty; }},
  };
  for (const Case& c : cases)
  {
    P p(OdString("v"));
    c.set(p);
    // Converts the value in place. The name has to survive every conversion, including those that
    // lose the content.
    p.convertTo(c.to);
    EXPECT_TRUE(c.holds(p)) << c.what;
    EXPECT_EQ(p.getName(), OdString("v")) << c.what;
  }
}

// Each accessor name of a kind reads and writes the same stored value as
// the others of that kind: the kind is the same, and what one view wrote
// the other view reads.
TEST(ECVariant, AccessorTwinsShareTheirKindsStore)
{
  // Declared ahead of the table because several cases capture it by reference. It has a non-zero
  // millisecond part, so a store that rounds to whole seconds would fail the comparison.
  const OdTimeStamp stamp(3, 14, 2021, 9, 26, 53, 589);
  struct Case
  {
    const char* what;
    std::function<void(P&)> set;
    P::ValueType type;
    std::function<bool(const P&)> reads;
  };
  // Byte arrays can be set from signed or unsigned elements but have one kind: -1 and 255 are the
  // same stored byte, and getByteArray answers the signed view. Bools are stored as bytes of 1 and
  // 0. Time stamps can also be read back as ticks, with one tick entry per stamp.
  const std::vector<Case> cases = {
    {"int16 array by its width", [](P& p) { p.setInt16Array(OdArray<OdInt16>{-2, 7}); }, P::kShortArray,
     [](const P& p) { return p.getShortArray() == OdArray<OdInt16>{-2, 7}; }},
    {"short array read by its width", [](P& p) { p.setShortArray(OdArray<OdInt16>{4}); }, P::kShortArray,
     [](const P& p) { return p.getInt16Array() == OdArray<OdInt16>{4}; }},
    {"unsigned byte array", [](P& p) { p.setUnsignedByteArray(OdArray<OdUInt8>{0, 255}); }, P::kByteArray,
     [](const P& p) { return p.getUnsignedByteArray() == OdArray<OdUInt8>{0, 255} && p.getByteArray() == OdArray<OdInt8>{0, -1}; }},
    {"byte array read unsigned", [](P& p) { p.setByteArray(OdArray<OdUInt8>{9}); }, P::kByteArray,
     [](const P& p) { return p.getUnsignedByteArray() == OdArray<OdUInt8>{9}; }},
    {"signed byte array", [](P& p) { p.setByteArray(OdArray<OdInt8>{-1, 3}); }, P::kByteArray,
     [](const P& p) {
       return p.getUnsignedByteArray() == OdArray<OdUInt8>{255, 3} && p.getSignedByteArray() == OdArray<OdInt8>{-1, 3};
     }},
    {"bool array of bools", [](P& p) { p.setBoolArray(OdArray<bool>{true, false, true}); }, P::kBoolArray,
     [](const P& p) { return p.getBoolArray() == OdArray<OdUInt8>{1, 0, 1}; }},
    {"date-time as a time stamp", [&](P& p) { p.setDateTime(stamp); }, P::kDateTime,
     [&](const P& p) { return p.getTimeStamp() == stamp && p.getDateTime() == stamp && p.getDateTimeTicks() != 0; }},
    {"date-time array as time stamps", [&](P& p) { p.setDateTimeArray(OdArray<OdTimeStamp>{stamp, OdTimeStamp()}); },
     P::kDateTimeArray,
     [&](const P& p) {
       // The second stamp is a default one. It has to keep its place in the array, so two entries
       // come back, not one.
       const OdArray<OdTimeStamp> back = p.getTimeStampArray();
       return back.size() == 2 && back[0] == stamp && p.getDateTimeArray() == back && p.getDateTimeTicksArray().size() == 2;
     }},
    {"uint16 read signed", [](P& p) { p.setUInt16(65535); }, P::kShort, [](const P& p) { return p.getInt16() == -1; }},
    {"byte read unsigned", [](P& p) { p.setByte(static_cast<OdUInt8>(-1)); }, P::kByte,
     [](const P& p) { return p.getUnsignedByte() == 255 && p.getSignedByte() == -1; }},
    {"point by its dimension", [](P& p) { p.setPoint3d(OdGePoint3d(1, 2, 3)); }, P::kPoint3d,
     [](const P& p) { return p.getPoint() == OdGePoint3d(1, 2, 3); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    P p(OdString("prop"));
    // Starts from a string so that the setter under test has to replace an existing kind. The
    // string getter must then answer empty, which shows that no old text is left behind.
    p.setString(OdString("before"));
    c.set(p);
    EXPECT_EQ(p.getType(), c.type);
    EXPECT_TRUE(c.reads(p));
    EXPECT_TRUE(p.getString().isEmpty()) << "the old kind reads empty";
  }

  // Time-stamp views of other kinds answer empty.
  P other(OdString("prop"));
  // With a number stored, the single view gives a default stamp and the array views give empty
  // arrays, so callers get a usable result without checking the kind first.
  other.setInt32(5);
  EXPECT_EQ(other.getTimeStamp(), OdTimeStamp());
  EXPECT_TRUE(other.getTimeStampArray().empty());
  EXPECT_TRUE(other.getSignedByteArray().empty());

  // The typed constructors of the new array kinds encode the name and pick
  // the kind of their argument.
  struct Made
  {
    P value;
    P::ValueType type;
  };
  // Signed and unsigned byte arrays must both pick the byte array kind, and an array of bools must
  // not be mistaken for one of bytes.
  const Made made[] = {
    {P(OdString("a b"), OdArray<bool>{true}), P::kBoolArray},
    {P(OdString("a b"), OdArray<OdInt8>{-4}), P::kByteArray},
    {P(OdString("a b"), OdArray<OdUInt8>{4}), P::kByteArray},
    {P(OdString("a b"), OdArray<OdTimeStamp>{stamp}), P::kDateTimeArray},
  };
  for (const Made& m : made)
  {
    EXPECT_EQ(m.value.getType(), m.type);
    EXPECT_EQ(m.value.getName(), OdString("a__x0020__b"));
  }
  // The signed -4 reads as 256 - 4 = 252 through the unsigned view.
  EXPECT_EQ(made[1].value.getUnsignedByteArray(), OdArray<OdUInt8>{252});
  EXPECT_EQ(made[3].value.getTimeStampArray()[0], stamp);
}
