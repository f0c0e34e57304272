/*
 * Runs EC values through conversion by a bare definition, by a schema property, by an instance of
 * a standard class and by the converter of one type, and checks date-times against tick counts.
 * The conversion tests are driven by tables: small builders make a typed value named "P", the
 * converter under test turns it into another, and `describe` writes the result as a type word plus
 * its content. Comparing that text checks type and value together, so an int 7 and a double 7
 * can't be mistaken for each other. The test of a standard instance also has to hold a module
 * scope while it runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "ec/DgECCustomAttribute.h"
#include "ec/DgECProperty.h"
#include "elements/DgECInstance.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "xml/DgBinXml.h"

namespace
{
typedef OdDgECPropertyInstance Value;
typedef OdDgECPropertyDefinition Def;

// The temporary OdAnsiString lives until the end of the return expression, so its characters are
// copied into the std::string before they go away.
std::string narrow(const OdString& s)
{
  return std::string(OdAnsiString(s).c_str());
}

// Uses the same name "P" as the values from `v`, so the name check in `convert` holds whether a
// result is named after the definition or after the value.
Def def(int type, bool array)
{
  Def d;
  d.name = OdString("P");
  d.type = type;
  d.isArray = array;
  return d;
}

// A value with a name but no setter called on it: its type is still `kEmpty`. The `of...` builders
// below start from it, and the setter they call gives the value its type.
Value v()
{
  return Value(OdString("P"));
}
Value ofInt32(OdInt32 x) { Value r = v(); r.setInt32(x); return r; }
Value ofInt64(OdInt64 x) { Value r = v(); r.setInt64(x); return r; }
Value ofByte(OdUInt8 x) { Value r = v(); r.setByte(x); return r; }
Value ofDouble(double x) { Value r = v(); r.setDouble(x); return r; }
Value ofString(const char* x) { Value r = v(); r.setString(OdString(x)); return r; }
Value ofPoint(double x, double y, double z) { Value r = v(); r.setPoint(OdGePoint3d(x, y, z)); return r; }
Value ofTicks(OdUInt64 t) { Value r = v(); r.setDateTime(t); return r; }
// The setter runs even for an empty list, so `ofStrings({})` is a string array with no items. That
// is a different input from `v()`: to a single string the first is refused, while the second stays
// empty.
Value ofStrings(std::initializer_list<const char*> xs)
{
  OdArray<OdString> a;
  for (const char* x : xs)
    a.push_back(OdString(x));
  Value r = v();
  r.setStringArray(a);
  return r;
}
Value ofInts(std::initializer_list<OdInt32> xs)
{
  OdArray<OdInt32> a;
  for (OdInt32 x : xs)
    a.push_back(x);
  Value r = v();
  r.setInt32Array(a);
  return r;
}

// Declared ahead because `convert` calls it before its definition.
std::string describe(const Value& out);

// The converted value as text, for one table: "refused" when refused.
std::string convert(const Value& in, int type, bool array)
{
  Value out;
  if (!odDgConvertECValue(in, def(type, array), out))
  {
    // A refusal has a contract of its own: the output holds no half-converted value, yet it
    // already carries the name. These checks don't end the test, so the remaining rows of the
    // table still run.
    EXPECT_EQ(out.getType(), Value::kEmpty);
    EXPECT_EQ(narrow(out.getName()), "P");
    return "refused";
  }
  EXPECT_EQ(narrow(out.getName()), "P");
  return describe(out);
}

// A value as text, for the tables below.
std::string describe(const Value& out)
{
  std::string text;
  // Puts "|" before an item once the text has something in it: adding 1 and then 2 gives "1", then
  // "1|2". An empty array leaves the text empty and shows as "[]".
  auto add = [&](const std::string& s) { text += (text.empty() ? "" : "|") + s; };
  switch (out.getType())
  {
  case Value::kEmpty: return "empty";
  case Value::kBool: return out.getBool() ? "bool:true" : "bool:false";
  case Value::kInt32: return "int:" + std::to_string(out.getInt32());
  case Value::kInt64: return "long:" + std::to_string(out.getInt64());
  // Doubles go through the library's own formatter, so the expected texts in the tables depend on
  // its format too: 7.0 reads "7" and 2^64 reads "1.8446744073709552e+19".
  case Value::kDouble: return "double:" + narrow(odDgECFormatDouble(out.getDouble()));
  case Value::kString: return "string:" + narrow(out.getString());
  case Value::kDateTime: return "ticks:" + std::to_string(out.getDateTimeTicks());
  case Value::kPoint3d:
    return "point:" + narrow(odDgECFormatDouble(out.getPoint().x)) + "," + narrow(odDgECFormatDouble(out.getPoint().y)) +
           "," + narrow(odDgECFormatDouble(out.getPoint().z));
  case Value::kInt32Array:
    for (OdInt32 x : out.getInt32Array())
      add(std::to_string(x));
    return "ints:[" + text + "]";
  case Value::kInt64Array:
    for (OdInt64 x : out.getInt64Array())
      add(std::to_string(x));
    return "longs:[" + text + "]";
  case Value::kDoubleArray:
    for (double x : out.getDoubleArray())
      add(narrow(odDgECFormatDouble(x)));
    return "doubles:[" + text + "]";
  // Shares the word "ticks:" with a single date-time; the brackets alone tell the two apart, as in
  // "ticks:5" and "ticks:[5]".
  case Value::kDateTimeArray:
    for (OdUInt64 x : out.getDateTimeTicksArray())
      add(std::to_string(x));
    return "ticks:[" + text + "]";
  case Value::kStringArray:
    for (const OdString& x : out.getStringArray())
      add(narrow(x));
    return "strings:[" + text + "]";
  case Value::kClassInstance:
    // A struct value can hold no instance at all. It gets the text "null" instead of a
    // dereference, and the property table relies on that for a struct of the wrong class.
    return "instance:" + (out.getClassInstance() ? narrow(out.getClassInstance()->getClassName()) : std::string("null"));
  case Value::kClassInstanceArray:
    for (const OdDgECClassInstancePtr& x : out.getClassInstanceArray())
      add(x ? narrow(x->getClassName()) : std::string("null"));
    return "instances:[" + text + "]";
  // Types without a case, such as binaries and point arrays, come out as their number. A test that
  // expects one of these has to write its own text for it, as the property test does.
  default: return "type " + std::to_string(out.getType());
  }
}

// `type` is a plain int so that a row can also ask for a number that names no property type, as
// the last row of the table does with 9.
struct Case
{
  Value in;
  int type;
  bool array;
  const char* expected;
};
} // namespace

// Pins how single values and arrays cross over. A single value becomes an array of one: 7 gives
// "ints:[7]". An array asked for as a single value gives its first item. A string array converts
// item by item, so {"1", "2"} gives "ints:[1|2]", but an int array asked for as doubles or strings
// gives just its first item, "doubles:[1]". With no items there is no first one, so the conversion
// is refused unless the target is an array of the same type.
TEST(ECValueConversion, ValuesTakeTheTypeOfTheirDefinition)
{
  // Narrowing keeps the low 32 bits: 1 << 40 has none of them set and becomes int 0. Negative text
  // read as ticks wraps: "-10000000" gives 2^64 - 10000000 = 18446744073699551616. Text that
  // starts with no number counts as 0 for an int or a double, but empty text is refused for a
  // date-time or a point. A point from fewer than three numbers is filled up with zeros, so "4"
  // gives 4,0,0.
  const Case cases[] = {
    {ofInt32(7), Def::kString, false, "string:7"},
    {ofInt32(7), Def::kDouble, false, "double:7"},
    {ofInt32(7), Def::kLong, false, "long:7"},
    {ofInt32(7), Def::kInt, true, "ints:[7]"},
    {ofInt32(7), Def::kBoolean, false, "refused"},
    {ofInt32(7), Def::kDateTime, false, "refused"},
    {ofInt32(7), Def::kPoint3d, false, "refused"},
    {ofInt32(7), Def::kBinary, false, "refused"},
    // 8-bit values are signed.
    {ofByte(0xFF), Def::kString, false, "string:-1"},
    {ofByte(0xFF), Def::kDouble, false, "double:-1"},
    // 64-bit integers are written signed.
    {ofInt64(-1), Def::kString, false, "string:-1"},
    // As numbers, 64-bit integers and tick counts are unsigned; narrower
    // integers are signed.
    {ofInt64(-1), Def::kDouble, false, "double:1.8446744073709552e+19"},
    {ofInt64(5), Def::kDouble, false, "double:5"},
    {ofInt32(-1), Def::kDouble, false, "double:-1"},
    {ofTicks(~OdUInt64(0)), Def::kDouble, false, "double:1.8446744073709552e+19"},
    {ofTicks(10000000), Def::kDouble, true, "doubles:[10000000]"},
    // A negative count keeps its bits as an unsigned one.
    {ofInt64(-1), Def::kDateTime, false, "ticks:18446744073709551615"},
    {ofString("-10000000"), Def::kDateTime, false, "ticks:18446744073699551616"},
    {ofInt64(OdInt64(1) << 40), Def::kInt, false, "int:0"},
    {ofInt64(OdInt64(1) << 40), Def::kLong, false, "long:1099511627776"},
    {ofString("12abc"), Def::kInt, false, "int:12"},
    {ofString("12abc"), Def::kDouble, false, "double:12"},
    {ofString("abc"), Def::kInt, false, "int:0"},
    {ofString("abc"), Def::kDouble, false, "double:0"},
    {ofString(""), Def::kInt, false, "int:0"},
    {ofString(""), Def::kDateTime, false, "refused"},
    {ofString(""), Def::kPoint3d, false, "refused"},
    {ofString("-5000000000"), Def::kLong, false, "long:-5000000000"},
    // The files write "True": the word is read in any case.
    {ofString("True"), Def::kBoolean, false, "bool:true"},
    {ofString("TRUE"), Def::kBoolean, false, "bool:true"},
    {ofString("true"), Def::kBoolean, false, "bool:true"},
    {ofString("yes"), Def::kBoolean, false, "bool:false"},
    {ofString("1"), Def::kBoolean, false, "bool:false"},
    {ofString("1.5, 2.5, 3.5"), Def::kPoint3d, false, "point:1.5,2.5,3.5"},
    {ofString("1 2 3"), Def::kPoint3d, false, "point:1,2,3"},
    {ofString("1,2,3"), Def::kPoint3d, false, "point:1,2,3"},
    {ofString("4"), Def::kPoint3d, false, "point:4,0,0"},
    {ofPoint(1, 2, 3), Def::kString, false, "string:1, 2, 3"},
    {ofPoint(1, 2, 3), Def::kBoolean, false, "refused"},
    // Doubles are written so that they read back unchanged.
    {ofDouble(0.1), Def::kString, false, "string:0.1"},
    {ofDouble(1.0 / 3.0), Def::kString, false, "string:0.3333333333333333"},
    {ofDouble(2.5), Def::kInt, false, "refused"},
    {ofDouble(2.5), Def::kBoolean, false, "refused"},
    {ofStrings({"1", "2"}), Def::kInt, true, "ints:[1|2]"},
    {ofStrings({"1", "2"}), Def::kInt, false, "int:1"},
    {ofStrings({"a", "b"}), Def::kString, true, "strings:[a|b]"},
    {ofStrings({"a", "b"}), Def::kString, false, "string:a"},
    {ofInts({1, 2}), Def::kDouble, true, "doubles:[1]"},
    {ofInts({1, 2}), Def::kInt, true, "ints:[1|2]"},
    {ofInts({1, 2}), Def::kString, true, "strings:[1]"},
    {ofStrings({}), Def::kString, false, "refused"},
    {ofStrings({}), Def::kString, true, "strings:[]"},
    {ofInts({}), Def::kDouble, true, "refused"},
    {ofTicks(0), Def::kString, false, "string:0"},
    {ofTicks(10000000), Def::kLong, false, "long:10000000"},
    {ofTicks(10000000), Def::kInt, false, "refused"},
    {ofInt64(10000000), Def::kDateTime, false, "ticks:10000000"},
    {ofString("10000000"), Def::kDateTime, false, "ticks:10000000"},
    {ofInt32(5), Def::kDateTime, false, "refused"},
    // The date-times of instance XML.
    {ofString("0001-01-01T00:00:01"), Def::kDateTime, false, "ticks:10000000"},
    {ofString("2000-01-01T00:00:00.000Z"), Def::kDateTime, false, "ticks:630822816000000000"},
    {ofString("2000-01-01"), Def::kDateTime, false, "ticks:630822816000000000"},
    {ofStrings({"2000-01-01", "5"}), Def::kDateTime, true, "ticks:[630822816000000000|5]"},
    // An empty value stays empty under every type but a struct without a class.
    {v(), Def::kString, false, "empty"},
    {v(), Def::kBoolean, true, "empty"},
    {v(), Def::kStruct, false, "refused"},
    {ofInt32(1), 9, false, "refused"},
  };
  // The message names both types, since the expected text alone doesn't say which input a failing
  // row had.
  for (const Case& c : cases)
    EXPECT_EQ(convert(c.in, c.type, c.array), c.expected)
      << "value type " << c.in.getType() << " to " << c.type << (c.array ? "[]" : "");
}

TEST(ECValueConversion, DateTimesCountTicksFromTheFirstDayOfTheEra)
{
  // Real 100-ns ticks from 0001-01-01 in the proleptic Gregorian calendar.
  // The counts were worked out apart from this code, in Python, as
  // (datetime(y, m, d, h, mi, s, ms * 1000) - datetime(1, 1, 1)) in ticks:
  // (days * 86400 + seconds) * 10**7 + microseconds * 10.
  struct TimeCase
  {
    // Month comes before day and year, in the order of the OdTimeStamp constructor's arguments. A
    // row written year first would still compile.
    short month, day, year, hour, minute, second, msec;
    OdInt64 ticks;
  };
  // Two rows spell out their day count. 1 March of year 4 comes after three years of 365 days, 31
  // days of January and 29 of February. 1 March of year 100 comes after 99 years with 24 leap days
  // among them (years 4 to 96), then 31 and 28 days, as year 100 has no 29 February.
  const TimeCase cases[] = {
    {1, 1, 1, 0, 0, 0, 0, 0},
    {1, 1, 1, 0, 0, 1, 0, 10000000},
    {1, 2, 1, 0, 0, 0, 0, 864000000000LL},
    // Year 4 is a leap year, year 100 is not.
    {3, 1, 4, 0, 0, 0, 0, (365LL * 3 + 31 + 29) * 864000000000LL},
    {1, 1, 100, 0, 0, 0, 0, 31241376000000000LL},
    {3, 1, 100, 0, 0, 0, 0, (365LL * 99 + 24 + 31 + 28) * 864000000000LL},
    {1, 1, 1970, 0, 0, 0, 0, 621355968000000000LL},
    {1, 1, 2000, 0, 0, 0, 0, 630822816000000000LL},
    // 29 February of a leap year is a day of its own, between 28 February
    // and 1 March.
    {2, 29, 2020, 0, 0, 0, 0, 637185312000000000LL},
    {2, 29, 2020, 12, 34, 56, 789, 637185764967890000LL},
    {3, 1, 2020, 0, 0, 0, 0, 637186176000000000LL},
    {12, 31, 9999, 23, 59, 59, 999, 3155378975999990000LL},
  };
  for (const TimeCase& c : cases)
  {
    const OdTimeStamp t(c.month, c.day, c.year, c.hour, c.minute, c.second, c.msec);
    // The cast makes both sides signed for the comparison. It loses nothing here: the largest
    // count in the table, for the end of year 9999, is well inside the signed range.
    EXPECT_EQ(static_cast<OdInt64>(odDgTimeStampToBinXmlTicks(t)), c.ticks) << c.year << "-" << c.month << "-" << c.day;
    // The way back can be compared exactly because each row is a whole number of milliseconds, of
    // 10000 ticks each: 789 ms is 7890000 ticks.
    const OdTimeStamp back = odDgBinXmlTicksToTimeStamp(static_cast<OdUInt64>(c.ticks));
    EXPECT_EQ(back, t) << c.year << "-" << c.month << "-" << c.day;
  }
  // Sub-millisecond ticks are dropped; the largest count reads back to the
  // millisecond, a stamp past it counts as its last millisecond, and a time
  // before the first day counts as tick 0.
  EXPECT_EQ(odDgBinXmlTicksToTimeStamp(10000000 + 9999), odDgBinXmlTicksToTimeStamp(10000000));
  // The integer division drops the part below a millisecond: 18446744073709551615 becomes
  // 18446744073709550000, which is the limit both checks below expect.
  const OdUInt64 largest = ~OdUInt64(0);
  EXPECT_EQ(odDgTimeStampToBinXmlTicks(odDgBinXmlTicksToTimeStamp(largest)), largest / 10000 * 10000);
  OdTimeStamp latest;
  // The highest day number with the last millisecond of its day. About 4.3 billion days of
  // 864000000000 ticks are far more than 64 bits can count, so the conversion has to stop at its
  // limit instead of wrapping.
  latest.setJulianDate(~OdUInt32(0), static_cast<OdUInt32>(OdTimeStamp::kMsecPerDay - 1));
  EXPECT_EQ(odDgTimeStampToBinXmlTicks(latest), largest / 10000 * 10000);
  OdTimeStamp early;
  // Julian day 5 lies thousands of years before year 1, so a plain subtraction would give a
  // negative count, which as an unsigned number would look like a date in the far future.
  early.setJulianDate(5, 0);
  EXPECT_EQ(odDgTimeStampToBinXmlTicks(early), 0u);
}

namespace
{
// The factory has to know about struct and array when it makes the property; `setType` then adds
// the exact type and, for a struct, the class its values must have.
OdDgECPropertyPtr propertyOf(const char* name, OdDgECPropertyType type, bool array,
                             const OdDgECClassReference& structClass = OdDgECClassReference())
{
  OdDgECPropertyPtr p = odDgCreateECProperty(type == kECTypeStruct, array);
  p->setName(OdString(name));
  p->setType(type, structClass);
  return p;
}

// The fixed version "1.0" matches the class reference in the test below, so a "Pump" differs from
// the expected "Valve" in its class name alone.
OdDgECClassInstancePtr instanceOf(const char* schema, const char* cls)
{
  return odDgCreateECClassInstance(OdString(schema), OdString("1.0"), OdString(cls));
}

Value ofInstances(std::initializer_list<OdDgECClassInstancePtr> xs)
{
  Value r = v();
  r.setClassInstanceArray(OdDgECClassInstanceArray(xs));
  return r;
}
} // namespace

// A value kept under a schema's property after the property changed type:
// converted where it converts, else the property's empty value, always
// under the property's name.
TEST(ECValueConversion, ValuesFollowTheirSchemaPropertyToItsNewType)
{
  // The reference takes the class name first and the schema second, the reverse of `instanceOf`.
  const OdDgECClassReference valve(OdString("Valve"), OdString("Pipes"), OdString("1.0"), OdString("p"));
  Value ofValve = v();
  ofValve.setClassInstance(instanceOf("Pipes", "Valve"));
  Value ofPump = v();
  ofPump.setClassInstance(instanceOf("Pipes", "Pump"));
  struct PropertyCase
  {
    OdDgECPropertyPtr property;
    Value in;
    const char* expected;
  };
  // The empty value depends on the property: false, tick 0, an empty array or a struct without an
  // instance. A struct array given an instance of the wrong class ends up with no items, not with
  // a null item.
  const PropertyCase cases[] = {
    {propertyOf("Size", kECTypeInt, false), ofString("abc"), "int:0"},
    {propertyOf("Size", kECTypeInt, false), ofString("12abc"), "int:12"},
    {propertyOf("Size", kECTypeString, false), ofInt32(7), "string:7"},
    {propertyOf("Size", kECTypeLong, true), ofStrings({"1", "2"}), "longs:[1|2]"},
    {propertyOf("Size", kECTypeDouble, false), ofInt64(-1), "double:1.8446744073709552e+19"},
    {propertyOf("Size", kECTypeDateTime, false), ofInt64(-1), "ticks:18446744073709551615"},
    // Refused: the property's empty value.
    {propertyOf("Size", kECTypeBoolean, false), ofPoint(1, 2, 3), "bool:false"},
    {propertyOf("Size", kECTypeDateTime, false), ofInt32(5), "ticks:0"},
    {propertyOf("Size", kECTypePoint3d, true), ofDouble(2.5), "points:[]"},
    {propertyOf("Size", kECTypeBinary, false), ofString("x"), "binary"},
    // Structs are compared with the property's own class, single or array.
    {propertyOf("Part", kECTypeStruct, false, valve), ofValve, "instance:Valve"},
    {propertyOf("Part", kECTypeStruct, false, valve), ofPump, "instance:null"},
    {propertyOf("Part", kECTypeStruct, true, valve), ofInstances({instanceOf("Pipes", "Valve")}),
     "instances:[Valve]"},
    {propertyOf("Part", kECTypeStruct, true, valve), ofInstances({instanceOf("Pipes", "Pump")}), "instances:[]"},
    {propertyOf("Part", kECTypeStruct, true, valve), ofInt32(1), "instances:[]"},
  };
  for (const PropertyCase& c : cases)
  {
    // The conversion works in place, so it gets a copy and the row keeps its input.
    Value value = c.in;
    odDgConvertECPropertyValue(value, OdRxObjectPtr(c.property.get()), nullptr);
    const std::string name = narrow(c.property->getName());
    // Inputs are named "P" and the properties "Size" or "Part", so this fails if the name isn't
    // taken over, also in the rows where the value itself is refused.
    EXPECT_EQ(narrow(value.getName()), name) << c.expected;
    std::string got = describe(value);
    // `describe` has no text for point arrays or binaries, so it is replaced here. Content that
    // shouldn't be there gives "points" or "binary with bytes", which matches no row.
    if (value.getType() == Value::kPoint3dArray)
      got = value.getPointArray().isEmpty() ? "points:[]" : "points";
    if (value.getType() == Value::kBinary)
      got = value.getBinary().isEmpty() ? "binary" : "binary with bytes";
    EXPECT_EQ(got, c.expected) << name;
  }
  // The kept struct is a copy: the source's instance stays the caller's.
  Value kept = ofValve;
  odDgConvertECPropertyValue(kept, OdRxObjectPtr(propertyOf("Part", kECTypeStruct, false, valve).get()), nullptr);
  // Has to stop the test: a null instance would also differ from the source's pointer, and the
  // check below would pass without any copy having been made.
  ASSERT_TRUE(kept.getClassInstance());
  EXPECT_NE(kept.getClassInstance().get(), ofValve.getClassInstance().get());

  // No definition, or an object that is no property: nothing changes.
  Value untouched = ofInt32(7);
  // The value keeps its old name as well as its content, since there is no property to name it
  // after.
  odDgConvertECPropertyValue(untouched, OdRxObjectPtr(), nullptr);
  EXPECT_EQ(describe(untouched), "int:7");
  EXPECT_EQ(narrow(untouched.getName()), "P");
}

// A standard instance converts a value for the definition of its name, as
// its setters store it.
TEST(ECValueConversion, AStandardInstanceConvertsForItsDefinitions)
{
  // The standard classes are made while the module holds them.
  OdDgModuleScope module;
  // Declared after the module scope, so it is destroyed before the scope ends.
  std::shared_ptr<OdDgECClassInstance> made =
    odDgCreateECClassInstance(OdString("Bentley_Common_Classes"), OdString("1.1"), OdString("RgbColor"));
  // `convertPropertyValue` is called through the implementation class. If the factory gave another
  // kind of instance, the cast is null and the assertion ends the test before it is used.
  auto* color = dynamic_cast<OdDgECDefaultClassInstanceImpl*>(made.get());
  ASSERT_TRUE(color);
  struct InstanceCase
  {
    const char* name;
    Value in;
    const char* expected;
  };
  // Definitions are found by exact name: int 1 is refused for "red" although "Red" exists, and for
  // "Alpha", which the class does not define. "Green" is found but refuses a point because of its
  // type. The table isn't const because the loop renames its values.
  InstanceCase cases[] = {
    {"Red", ofString("42"), "int:42"},
    {"Red", ofInt64(OdInt64(1) << 40), "int:0"},
    {"Green", ofPoint(1, 2, 3), "refused"},
    {"Alpha", ofInt32(1), "refused"},
    {"red", ofInt32(1), "refused"},
  };
  for (InstanceCase& c : cases)
  {
    // The builders name each value "P". The instance picks the definition by the value's name, so
    // the name has to be set before the conversion.
    c.in.setName(OdString(c.name));
    Value out;
    const bool converted = color->convertPropertyValue(c.in, out);
    EXPECT_EQ(converted ? describe(out) : std::string("refused"), c.expected) << c.name;
    if (converted)
      EXPECT_EQ(narrow(out.getName()), c.name);
  }
  // Nothing was stored.
  EXPECT_EQ(color->properties().size(), 0u);
}

// The converters of each property type, reached by their own names with
// the value, the value to fill and the array flag.
TEST(ECValueConversion, EachTypeHasItsOwnConverter)
{
  typedef OdDgECDefaultClassInstanceImpl C;
  struct NamedCase
  {
    const char* what;
    // The converters take different arguments: integers have an extra flag and structs a class
    // reference. Lambdas without captures bring them to one signature and still fit a plain
    // function pointer.
    bool (*convert)(const Value&, Value&);
    Value in;
    const char* expected;
  };
  // The last flag of `convertToInteger` chooses the 64-bit form: "42" gives "int:42" without it
  // and "long:42" with it. It also decides whether a date-time is accepted, since a tick count
  // converts to a long but not to an int.
  const NamedCase cases[] = {
    {"string", [](const Value& a, Value& r) { return C::convertToString(a, r, false); }, ofInt32(7), "string:7"},
    {"strings", [](const Value& a, Value& r) { return C::convertToString(a, r, true); }, ofStrings({"a", "b"}),
     "strings:[a|b]"},
    {"double", [](const Value& a, Value& r) { return C::convertToDouble(a, r, false); }, ofString("2.5"),
     "double:2.5"},
    {"integer", [](const Value& a, Value& r) { return C::convertToInteger(a, r, false, false); }, ofString("42"),
     "int:42"},
    {"long", [](const Value& a, Value& r) { return C::convertToInteger(a, r, false, true); }, ofString("42"),
     "long:42"},
    {"integer of a date", [](const Value& a, Value& r) { return C::convertToInteger(a, r, false, false); },
     ofTicks(5), "refused"},
    {"long of a date", [](const Value& a, Value& r) { return C::convertToInteger(a, r, false, true); }, ofTicks(5),
     "long:5"},
    {"boolean", [](const Value& a, Value& r) { return C::convertToBoolean(a, r, false); }, ofString("True"),
     "bool:true"},
    {"date", [](const Value& a, Value& r) { return C::convertToDateTime(a, r, false); }, ofInt64(864000000000LL),
     "ticks:864000000000"},
    {"point", [](const Value& a, Value& r) { return C::convertToPoint(a, r, false); }, ofString("1, 2, 3"),
     "point:1,2,3"},
    {"binary of a number", [](const Value& a, Value& r) { return C::convertToBinary(a, r, false); }, ofInt32(1),
     "refused"},
    {"struct of a number",
     [](const Value& a, Value& r) {
       return C::convertToStruct(a, r, OdDgECClassReference(OdString("RgbColor"), OdString("Acme_Common_Classes"),
                                                            OdString("1.1"), OdString("bcc")),
                                 false);
     },
     ofInt32(1), "refused"},
  };
  for (const NamedCase& c : cases)
  {
    SCOPED_TRACE(c.what);
    Value out;
    const bool ok = c.convert(c.in, out);
    EXPECT_EQ(ok ? describe(out) : std::string("refused"), c.expected);
    // Checked for refused rows too: `out` starts without a name, so the converter must set it even
    // when it returns false.
    EXPECT_EQ(narrow(out.getName()), "P") << "the result is named as the value";
  }
  // Tick 0 is the first day of the era, and back.
  short month = 0, day = 0, year = 0;
  C::ticksToDateTime(0).getDate(month, day, year);
  EXPECT_EQ(year, 1);
  EXPECT_EQ(month, 1);
  EXPECT_EQ(day, 1);
  // One day is 86400 seconds of 10000000 ticks, 864000000000 in all. Going to a date-time and back
  // must return the same count.
  EXPECT_EQ(C::dateTimeToTicks(C::ticksToDateTime(864000000000ULL)), 864000000000LL);
  const OdGePoint3d p = C::parsePoint(OdString("1.5, -2, 3"));
  EXPECT_EQ(p, OdGePoint3d(1.5, -2, 3));
}
