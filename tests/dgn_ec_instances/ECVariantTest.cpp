#include <gtest/gtest.h>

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
  V v(p);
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
    std::function<bool(const P&)> holds;
  };
  const std::vector<Case> cases = {
    {"int to string", [](P& p) { p.setInt32(-42); }, P::kString, [](const P& p) { return p.getString() == OdString("-42"); }},
    {"double to string", [](P& p) { p.setDouble(2.5); }, P::kString, [](const P& p) { return p.getString() == OdString("2.5"); }},
    {"string to int", [](P& p) { p.setString(OdString("210")); }, P::kInt32, [](const P& p) { return p.getInt32() == 210; }},
    {"string to double", [](P& p) { p.setString(OdString("0.25")); }, P::kDouble, [](const P& p) { return p.getDouble() == 0.25; }},
    {"unreadable string to int", [](P& p) { p.setString(OdString("12a")); }, P::kInt32,
     [](const P& p) { return p.getType() == P::kInt32 && p.getInt32() == 0; }},
    {"double to int rounds towards 0", [](P& p) { p.setDouble(-7.9); }, P::kInt32, [](const P& p) { return p.getInt32() == -7; }},
    {"int to byte keeps the low byte", [](P& p) { p.setInt32(0x1FF); }, P::kByte, [](const P& p) { return p.getByte() == 0xFF; }},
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
    p.convertTo(c.to);
    EXPECT_TRUE(c.holds(p)) << c.what;
    EXPECT_EQ(p.getName(), OdString("v")) << c.what;
  }
}
