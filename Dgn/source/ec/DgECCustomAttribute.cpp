#include "ec/DgECCustomAttribute.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <cwchar>
#include <limits>
#include <string>

#include "ec/DgECValueTexts.h"
#include "ec/DgECProperty.h"
#include "elements/DgECInstance.h"
#include "elements/DgECInstanceForms.h"
#include "xml/DgBinXml.h"
#include "OdAnsiString.h"
#include "OdError.h"

namespace
{
OdString fromAscii(const char* text)
{
  return OdString(text);
}

// Signed: a 64-bit value written unsigned ("%llu") would make -1 the text
// 18446744073709551615, which no signed reading of the text gives back
// (it saturates), so a negative value would not survive its own text.
OdString formatInt(long long value)
{
  char buffer[32];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
  *r.ptr = '\0';
  return fromAscii(buffer);
}

// The number at the start of the text (white space skipped), 0 without one.
double readDouble(const OdString& text)
{
  return std::wcstod(text.c_str(), nullptr);
}

OdInt64 readInt64(const OdString& text)
{
  std::wstring wide;
  for (int i = 0; i < text.getLength(); ++i)
    wide.push_back(static_cast<wchar_t>(text.getAt(i)));
  return static_cast<OdInt64>(std::wcstoll(wide.c_str(), nullptr, 10));
}

bool isArrayType(OdDgECPropertyInstance::ValueType t)
{
  return t != OdDgECPropertyInstance::kEmpty && t % 2 == 0;
}

// A value of any type, as the list of its elements in one of five neutral
// forms: the converters read it element by element.
struct Elements
{
  enum Kind
  {
    kNone,
    kBool,
    kInteger,
    kDouble,
    kString,
    kPoint,
    kDateTime,
    kBinary,
    kInstance
  } kind = kNone;
  std::vector<OdInt64> ints; // booleans, integers, date-time ticks
  std::vector<double> doubles;
  std::vector<OdString> strings;
  std::vector<OdGePoint3d> points;
  std::vector<OdBinaryData> binaries;
  std::size_t count = 0;
  // 64-bit integers and tick counts read as unsigned numbers where they
  // become doubles.
  bool unsignedInts = false;
};

// The instances of a struct value, single or array.
OdDgECClassInstanceArray instancesOf(const OdDgECPropertyInstance& v)
{
  if (v.getType() == OdDgECPropertyInstance::kClassInstance)
    return OdDgECClassInstanceArray{v.getClassInstance()};
  return v.getClassInstanceArray();
}

// Appends every element of `array` to `to`, as the neutral form takes it.
template <class T, class A>
void appendAll(std::vector<T>& to, const A& array)
{
  for (unsigned i = 0; i < array.size(); ++i)
    to.push_back(static_cast<T>(array[i]));
}

Elements elementsOf(const OdDgECPropertyInstance& v, const OdDgECClassInstanceArray& nested)
{
  typedef OdDgECPropertyInstance P;
  typedef Elements E;
  Elements e;
  switch (v.getType())
  {
  case P::kBool: e.kind = E::kBool; e.ints.push_back(v.getBool() ? 1 : 0); break;
  case P::kBoolArray:
    e.kind = E::kBool;
    for (OdUInt8 b : v.getBoolArray())
      e.ints.push_back(b ? 1 : 0);
    break;
  // 8-bit values are read signed.
  case P::kByte: e.kind = E::kInteger; e.ints.push_back(v.getByte()); break;
  case P::kByteArray:
    e.kind = E::kInteger;
    for (OdUInt8 b : v.getUnsignedByteArray())
      e.ints.push_back(static_cast<OdInt8>(b));
    break;
  case P::kShort: e.kind = E::kInteger; e.ints.push_back(v.getShort()); break;
  case P::kShortArray: e.kind = E::kInteger; appendAll(e.ints, v.getShortArray()); break;
  case P::kInt32: e.kind = E::kInteger; e.ints.push_back(v.getInt32()); break;
  case P::kInt32Array: e.kind = E::kInteger; appendAll(e.ints, v.getInt32Array()); break;
  case P::kInt64: e.kind = E::kInteger; e.ints.push_back(v.getInt64()); break;
  case P::kInt64Array: e.kind = E::kInteger; appendAll(e.ints, v.getInt64Array()); break;
  case P::kDouble: e.kind = E::kDouble; e.doubles.push_back(v.getDouble()); break;
  case P::kDoubleArray: e.kind = E::kDouble; appendAll(e.doubles, v.getDoubleArray()); break;
  case P::kString: e.kind = E::kString; e.strings.push_back(v.getString()); break;
  case P::kStringArray: e.kind = E::kString; appendAll(e.strings, v.getStringArray()); break;
  case P::kPoint3d: e.kind = E::kPoint; e.points.push_back(v.getPoint()); break;
  case P::kPoint3dArray: e.kind = E::kPoint; appendAll(e.points, v.getPointArray()); break;
  case P::kDateTime: e.kind = E::kDateTime; e.ints.push_back(static_cast<OdInt64>(v.getDateTimeTicks())); break;
  case P::kDateTimeArray: e.kind = E::kDateTime; appendAll(e.ints, v.getDateTimeTicksArray()); break;
  case P::kBinary: e.kind = E::kBinary; e.binaries.push_back(v.getBinary()); break;
  case P::kBinaryArray: e.kind = E::kBinary; appendAll(e.binaries, v.getBinaryArray()); break;
  case P::kClassInstance:
  case P::kClassInstanceArray: e.kind = E::kInstance; e.count = nested.size(); break;
  default: break;
  }
  if (e.kind != E::kInstance)
    e.count = e.ints.size() + e.doubles.size() + e.strings.size() + e.points.size() + e.binaries.size();
  e.unsignedInts = v.getType() == P::kInt64 || v.getType() == P::kInt64Array || e.kind == E::kDateTime;
  return e;
}

// Fills `out` with the converted elements, as one value or an array.
template <class T, class Single, class Array>
void store(const std::vector<T>& values, bool array, Single single, Array many)
{
  if (!array)
  {
    single(values.front());
    return;
  }
  OdArray<T> a;
  for (const T& v : values)
    a.push_back(v);
  many(a);
}


// The elements the target reads: all of an array source with the array
// flag set, the first otherwise. Other element kinds than the same one
// give only their first element ("first element" sources).
bool pick(const Elements& in, bool array, bool wholeArray, std::size_t& from, std::size_t& to)
{
  if (in.count == 0)
  {
    // An empty array gives an empty array only where a whole array is read.
    if (array && wholeArray)
    {
      from = to = 0;
      return true;
    }
    return false;
  }
  from = 0;
  to = (array && wholeArray) ? in.count : 1;
  return true;
}

bool toString(const Elements& in, bool srcArray, bool array, OdDgECPropertyInstance& out)
{
  if (in.kind == Elements::kBinary || in.kind == Elements::kInstance)
    return false;
  std::size_t from = 0, to = 0;
  if (!pick(in, array, in.kind == Elements::kString || !srcArray, from, to))
    return false;
  std::vector<OdString> texts;
  for (std::size_t i = from; i < to; ++i)
  {
    switch (in.kind)
    {
    case Elements::kBool: texts.push_back(fromAscii(in.ints[i] ? "true" : "false")); break;
    case Elements::kInteger:
    case Elements::kDateTime: texts.push_back(formatInt(in.ints[i])); break;
    case Elements::kDouble: texts.push_back(odDgECFormatDouble(in.doubles[i])); break;
    case Elements::kString: texts.push_back(in.strings[i]); break;
    case Elements::kPoint: texts.push_back(odDgECPointText(in.points[i])); break;
    default: return false;
    }
  }
  store(texts, array, [&](const OdString& s) { out.setString(s); },
        [&](const OdArray<OdString>& a) { out.setStringArray(a); });
  return true;
}

bool toDouble(const Elements& in, bool srcArray, bool array, OdDgECPropertyInstance& out)
{
  if (in.kind != Elements::kInteger && in.kind != Elements::kDouble && in.kind != Elements::kString &&
      in.kind != Elements::kDateTime)
    return false;
  std::size_t from = 0, to = 0;
  const bool whole = in.kind == Elements::kDouble || in.kind == Elements::kString || !srcArray;
  if (!pick(in, array, whole, from, to))
    return false;
  std::vector<double> values;
  for (std::size_t i = from; i < to; ++i)
  {
    if (in.kind == Elements::kDouble)
      values.push_back(in.doubles[i]);
    else if (in.kind == Elements::kString)
      values.push_back(readDouble(in.strings[i]));
    else if (in.unsignedInts)
      values.push_back(static_cast<double>(static_cast<OdUInt64>(in.ints[i])));
    else
      values.push_back(static_cast<double>(in.ints[i]));
  }
  store(values, array, [&](double d) { out.setDouble(d); }, [&](const OdArray<double>& a) { out.setDoubleArray(a); });
  return true;
}

bool toInteger(const Elements& in, bool srcArray, bool array, bool wide, OdDgECPropertyInstance& out)
{
  if (in.kind != Elements::kInteger && in.kind != Elements::kString && !(wide && in.kind == Elements::kDateTime))
    return false;
  std::size_t from = 0, to = 0;
  const bool whole = in.kind != Elements::kDateTime || !srcArray;
  if (!pick(in, array, whole, from, to))
    return false;
  std::vector<OdInt64> values;
  for (std::size_t i = from; i < to; ++i)
    values.push_back(in.kind == Elements::kString ? readInt64(in.strings[i]) : in.ints[i]);
  if (wide)
  {
    store(values, array, [&](OdInt64 v) { out.setInt64(v); }, [&](const OdArray<OdInt64>& a) { out.setInt64Array(a); });
    return true;
  }
  std::vector<OdInt32> narrow;
  for (OdInt64 v : values)
    narrow.push_back(static_cast<OdInt32>(static_cast<OdUInt32>(static_cast<OdUInt64>(v))));
  store(narrow, array, [&](OdInt32 v) { out.setInt32(v); }, [&](const OdArray<OdInt32>& a) { out.setInt32Array(a); });
  return true;
}

// The files write "True"; every spelling of the word in any case is true
// (an exact "true" would read every boolean the files write as false).
bool readsTrue(const OdString& text)
{
  return text.iCompare(OdString("true")) == 0;
}

bool toBoolean(const Elements& in, bool array, OdDgECPropertyInstance& out)
{
  if (in.kind != Elements::kBool && in.kind != Elements::kString)
    return false;
  std::size_t from = 0, to = 0;
  if (!pick(in, array, true, from, to))
    return false;
  std::vector<OdUInt8> values;
  for (std::size_t i = from; i < to; ++i)
    values.push_back(in.kind == Elements::kBool ? (in.ints[i] ? 1 : 0) : (readsTrue(in.strings[i]) ? 1 : 0));
  store(values, array, [&](OdUInt8 v) { out.setBool(v != 0); },
        [&](const OdArray<OdUInt8>& a) { out.setBoolArray(a); });
  return true;
}

bool toDateTime(const Elements& in, const OdDgECPropertyInstance& source, bool array, OdDgECPropertyInstance& out)
{
  const auto t = source.getType();
  const bool wideInt = t == OdDgECPropertyInstance::kInt64 || t == OdDgECPropertyInstance::kInt64Array;
  if (in.kind != Elements::kDateTime && in.kind != Elements::kString && !wideInt)
    return false;
  // A single empty text names no time.
  if (t == OdDgECPropertyInstance::kString && source.getString().isEmpty())
    return false;
  std::size_t from = 0, to = 0;
  if (!pick(in, array, true, from, to))
    return false;
  std::vector<OdUInt64> values;
  for (std::size_t i = from; i < to; ++i)
  {
    // Texts are the instance XML's date-times or tick counts.
    OdUInt64 parsed = 0;
    if (in.kind == Elements::kString && odDgECParseIsoDateTime(in.strings[i], parsed))
    {
      values.push_back(parsed);
      continue;
    }
    // A count is unsigned: a negative number keeps its bits as one.
    const OdInt64 ticks = in.kind == Elements::kString ? readInt64(in.strings[i]) : in.ints[i];
    values.push_back(static_cast<OdUInt64>(ticks));
  }
  store(values, array, [&](OdUInt64 v) { out.setDateTime(v); },
        [&](const OdArray<OdUInt64>& a) { out.setDateTimeArray(a); });
  return true;
}

bool toPoint(const Elements& in, const OdDgECPropertyInstance& source, bool array, OdDgECPropertyInstance& out)
{
  if (in.kind != Elements::kPoint && in.kind != Elements::kString)
    return false;
  if (source.getType() == OdDgECPropertyInstance::kString && source.getString().isEmpty())
    return false;
  std::size_t from = 0, to = 0;
  if (!pick(in, array, true, from, to))
    return false;
  std::vector<OdGePoint3d> values;
  for (std::size_t i = from; i < to; ++i)
    values.push_back(in.kind == Elements::kPoint ? in.points[i] : odDgECParsePoint(in.strings[i]));
  store(values, array, [&](const OdGePoint3d& v) { out.setPoint(v); },
        [&](const OdArray<OdGePoint3d>& a) { out.setPointArray(a); });
  return true;
}

bool toBinary(const Elements& in, bool array, OdDgECPropertyInstance& out)
{
  if (in.kind != Elements::kBinary)
    return false;
  std::size_t from = 0, to = 0;
  if (!pick(in, array, true, from, to))
    return false;
  const auto first = in.binaries.begin();
  std::vector<OdBinaryData> values(first + static_cast<long>(from), first + static_cast<long>(to));
  store(values, array, [&](const OdBinaryData& v) { out.setBinary(v); },
        [&](const OdArray<OdBinaryData>& a) { out.setBinaryArray(a); });
  return true;
}

bool toStruct(const Elements& in, const OdDgECClassInstanceArray& nested, const OdDgECPropertyDefinition& def,
              OdDgECPropertyInstance& out)
{
  if (in.kind != Elements::kInstance)
    return false;
  if (nested.empty())
  {
    // No instance: a struct needs one, an array may be empty.
    if (!def.isArray)
      return false;
    return out.setClassInstanceArray(OdDgECClassInstanceArray());
  }
  // Every entry is checked: a null one or one of another class refuses
  // the whole value, so no getter meets an entry it cannot cast.
  for (const OdDgECClassInstancePtr& entry : nested)
    if (!entry || !odDgECIsOfStructClass(*entry, def))
      return false;
  if (!def.isArray)
  {
    out.setClassInstance(nested.front()->createCopy());
    return true;
  }
  OdDgECClassInstanceArray copies;
  for (const OdDgECClassInstancePtr& entry : nested)
    copies.push_back(entry->createCopy());
  return out.setClassInstanceArray(copies);
}
} // namespace

bool odDgECParseIsoDateTime(const OdString& text, OdUInt64& ticks)
{
  const std::string t(OdAnsiString(text).c_str());
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, consumed = 0;
  if (std::sscanf(t.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &consumed) != 3 || consumed != 10)
    return false;
  std::size_t at = 10;
  int msec = 0;
  if (at < t.size() && (t[at] == 'T' || t[at] == ' '))
  {
    int used = 0;
    if (std::sscanf(t.c_str() + at + 1, "%2d:%2d:%2d%n", &hour, &minute, &second, &used) != 3 || used != 8)
      return false;
    at += 1 + static_cast<std::size_t>(used);
    if (at < t.size() && t[at] == '.')
    {
      // Milliseconds from the first three digits of the fraction.
      int scale = 100;
      for (++at; at < t.size() && t[at] >= '0' && t[at] <= '9'; ++at, scale /= 10)
        msec += scale * (t[at] - '0');
    }
  }
  if (at < t.size() && t[at] == 'Z')
    ++at;
  if (at != t.size() || year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
      second > 59)
    return false;
  try
  {
    const OdTimeStamp stamp(static_cast<short>(month), static_cast<short>(day), static_cast<short>(year),
                            static_cast<short>(hour), static_cast<short>(minute), static_cast<short>(second),
                            static_cast<short>(msec));
    ticks = odDgTimeStampToBinXmlTicks(stamp);
  }
  catch (const OdError&)
  {
    return false; // a day past the month's end
  }
  return true;
}

bool odDgECIsOfStructClass(const OdDgECClassInstance& instance, const OdDgECPropertyDefinition& definition)
{
  if (instance.getClassName() != definition.structClass)
    return false;
  const char* listed = nullptr;
  std::string schema;
  for (int i = 0; i < definition.structSchema.getLength(); ++i)
    schema.push_back(static_cast<char>(definition.structSchema.getAt(i)));
  listed = schema.c_str();
  return odDgECSchemaNameMatches(instance.getSchemaName(), listed);
}

bool odDgConvertECValue(const OdDgECPropertyInstance& value, const OdDgECPropertyDefinition& def,
                        OdDgECPropertyInstance& result)
{
  typedef OdDgECDefaultClassInstanceImpl C;
  switch (def.type)
  {
  case OdDgECPropertyDefinition::kStruct: return C::convertToStruct(value, result, def);
  case OdDgECPropertyDefinition::kString: return C::convertToString(value, result, def.isArray);
  case OdDgECPropertyDefinition::kDouble: return C::convertToDouble(value, result, def.isArray);
  case OdDgECPropertyDefinition::kInt: return C::convertToInteger(value, result, def.isArray, false);
  case OdDgECPropertyDefinition::kLong: return C::convertToInteger(value, result, def.isArray, true);
  case OdDgECPropertyDefinition::kBoolean: return C::convertToBoolean(value, result, def.isArray);
  case OdDgECPropertyDefinition::kDateTime: return C::convertToDateTime(value, result, def.isArray);
  case OdDgECPropertyDefinition::kPoint3d: return C::convertToPoint(value, result, def.isArray);
  case OdDgECPropertyDefinition::kBinary: return C::convertToBinary(value, result, def.isArray);
  default: break;
  }
  // A type of no converter: only an empty (or unknown) value goes through.
  result = OdDgECPropertyInstance(value.getName());
  const OdDgECPropertyInstance::ValueType t = value.getType();
  return t == OdDgECPropertyInstance::kEmpty || t > OdDgECPropertyInstance::kClassInstanceArray;
}

namespace
{
// What every converter does first: the result takes the value's name; an
// empty value, or one of a type past the known ones, is accepted as it is
// (`accepted` set). Otherwise the value's elements are handed back.
struct Source
{
  bool accepted = false;
  bool srcArray = false;
  OdDgECClassInstanceArray nested;
  Elements in;
};

Source sourceOf(const OdDgECPropertyInstance& value, OdDgECPropertyInstance& result)
{
  result = OdDgECPropertyInstance(value.getName());
  Source s;
  const OdDgECPropertyInstance::ValueType t = value.getType();
  if (t == OdDgECPropertyInstance::kEmpty || t > OdDgECPropertyInstance::kClassInstanceArray)
  {
    s.accepted = true;
    return s;
  }
  s.nested = instancesOf(value);
  s.in = elementsOf(value, s.nested);
  s.srcArray = isArrayType(t);
  return s;
}

// Every converter: the value's source first, then `convert` on it unless
// the source was accepted as it is; a refused value leaves the result
// holding only the name.
template <typename Convert>
bool convertThrough(const OdDgECPropertyInstance& value, OdDgECPropertyInstance& result, Convert convert)
{
  const Source s = sourceOf(value, result);
  if (s.accepted)
    return true;
  const bool ok = convert(s);
  if (!ok)
    result = OdDgECPropertyInstance(value.getName());
  return ok;
}
} // namespace

bool OdDgECDefaultClassInstanceImpl::convertToStruct(const OdDgECPropertyInstance& value,
                                                     OdDgECPropertyInstance& result,
                                                     const OdDgECClassReference& structClass, bool isArray)
{
  OdDgECPropertyDefinition def;
  def.name = value.getName();
  def.type = OdDgECPropertyDefinition::kStruct;
  def.structClass = structClass.getClassName();
  def.structSchema = structClass.getSchemaName();
  def.structVersion = structClass.getVersion();
  def.structPrefix = structClass.getPrefix();
  def.isArray = isArray;
  return convertToStruct(value, result, def);
}

bool OdDgECDefaultClassInstanceImpl::convertToStruct(const OdDgECPropertyInstance& value,
                                                     OdDgECPropertyInstance& result,
                                                     const OdDgECPropertyDefinition& def)
{
  if (def.structClass.isEmpty())
  {
    result = OdDgECPropertyInstance(value.getName());
    return false;
  }
  return convertThrough(value, result, [&](const Source& s) { return toStruct(s.in, s.nested, def, result); });
}

bool OdDgECDefaultClassInstanceImpl::convertToString(const OdDgECPropertyInstance& value,
                                                     OdDgECPropertyInstance& result, bool isArray)
{
  return convertThrough(value, result, [&](const Source& s) { return toString(s.in, s.srcArray, isArray, result); });
}

bool OdDgECDefaultClassInstanceImpl::convertToDouble(const OdDgECPropertyInstance& value,
                                                     OdDgECPropertyInstance& result, bool isArray)
{
  return convertThrough(value, result, [&](const Source& s) { return toDouble(s.in, s.srcArray, isArray, result); });
}

bool OdDgECDefaultClassInstanceImpl::convertToInteger(const OdDgECPropertyInstance& value,
                                                      OdDgECPropertyInstance& result, bool isArray, bool wide)
{
  return convertThrough(value, result,
                        [&](const Source& s) { return toInteger(s.in, s.srcArray, isArray, wide, result); });
}

bool OdDgECDefaultClassInstanceImpl::convertToBoolean(const OdDgECPropertyInstance& value,
                                                      OdDgECPropertyInstance& result, bool isArray)
{
  return convertThrough(value, result, [&](const Source& s) { return toBoolean(s.in, isArray, result); });
}

bool OdDgECDefaultClassInstanceImpl::convertToDateTime(const OdDgECPropertyInstance& value,
                                                       OdDgECPropertyInstance& result, bool isArray)
{
  return convertThrough(value, result, [&](const Source& s) { return toDateTime(s.in, value, isArray, result); });
}

bool OdDgECDefaultClassInstanceImpl::convertToPoint(const OdDgECPropertyInstance& value,
                                                    OdDgECPropertyInstance& result, bool isArray)
{
  return convertThrough(value, result, [&](const Source& s) { return toPoint(s.in, value, isArray, result); });
}

bool OdDgECDefaultClassInstanceImpl::convertToBinary(const OdDgECPropertyInstance& value,
                                                     OdDgECPropertyInstance& result, bool isArray)
{
  return convertThrough(value, result, [&](const Source& s) { return toBinary(s.in, isArray, result); });
}

OdTimeStamp OdDgECDefaultClassInstanceImpl::ticksToDateTime(OdUInt64 ticks)
{
  return odDgBinXmlTicksToTimeStamp(ticks);
}

OdInt64 OdDgECDefaultClassInstanceImpl::dateTimeToTicks(const OdTimeStamp& stamp)
{
  return static_cast<OdInt64>(odDgTimeStampToBinXmlTicks(stamp));
}

OdGePoint3d OdDgECDefaultClassInstanceImpl::parsePoint(const OdString& text)
{
  return odDgECParsePoint(text);
}

namespace
{
// The empty value of an EC property of a schema: its name, and the value
// type of its type code and array form.
OdDgECPropertyInstance emptyValueOf(const OdDgECProperty& property, OdDgDatabase* db)
{
  typedef OdDgECPropertyInstance P;
  OdDgECPropertyInstance value(property.getName());
  const bool array = property.isArray();
  OdDgECClassReference structClass;
  switch (property.getType(structClass))
  {
  case kECTypeStruct:
    if (array)
      value.setClassInstanceArray(OdDgECClassInstanceArray());
    else
    {
      // A new instance only of a class the drawing holds.
      OdDgECClassInstancePtr nested;
      if (!structClass.getClassName().isEmpty() && odDgFindECSchemaElement(db, structClass.getSchemaName()))
        nested = odDgCreateECClassInstance(structClass.getSchemaName(), structClass.getPrefix(),
                                           structClass.getVersion(), structClass.getClassName(), db, true);
      value.setClassInstance(nested);
    }
    break;
  case kECTypeString: value.convertTo(array ? P::kStringArray : P::kString); break;
  case kECTypeDouble: value.convertTo(array ? P::kDoubleArray : P::kDouble); break;
  case kECTypeInt: value.convertTo(array ? P::kInt32Array : P::kInt32); break;
  case kECTypeLong: value.convertTo(array ? P::kInt64Array : P::kInt64); break;
  case kECTypeBoolean: value.convertTo(array ? P::kBoolArray : P::kBool); break;
  case kECTypeDateTime: value.convertTo(array ? P::kDateTimeArray : P::kDateTime); break;
  case kECTypePoint3d: value.convertTo(array ? P::kPoint3dArray : P::kPoint3d); break;
  case kECTypeBinary: value.convertTo(array ? P::kBinaryArray : P::kBinary); break;
  default: break;
  }
  return value;
}

// The definition the converters read for a value of the empty value's
// type.
OdDgECPropertyDefinition definitionFor(const OdDgECPropertyInstance& empty, const OdDgECProperty& property)
{
  typedef OdDgECPropertyInstance P;
  typedef OdDgECPropertyDefinition D;
  D d;
  d.name = empty.getName();
  const P::ValueType t = empty.getType();
  d.isArray = t != P::kEmpty && t <= P::kClassInstanceArray && t % 2 == 0;
  switch (t)
  {
  case P::kBool: case P::kBoolArray: d.type = D::kBoolean; break;
  case P::kByte: case P::kByteArray: case P::kShort: case P::kShortArray: case P::kInt32: case P::kInt32Array:
    d.type = D::kInt;
    break;
  case P::kInt64: case P::kInt64Array: d.type = D::kLong; break;
  case P::kDouble: case P::kDoubleArray: d.type = D::kDouble; break;
  case P::kPoint3d: case P::kPoint3dArray: d.type = D::kPoint3d; break;
  case P::kDateTime: case P::kDateTimeArray: d.type = D::kDateTime; break;
  case P::kBinary: case P::kBinaryArray: d.type = D::kBinary; break;
  case P::kClassInstance:
  case P::kClassInstanceArray:
  {
    // The property's own struct class, also for an array (whose empty
    // value has no entry to name one) and for a struct without an
    // instance: a value of that class is kept, not emptied.
    d.type = D::kStruct;
    OdDgECClassReference structClass;
    property.getType(structClass);
    d.structClass = structClass.getClassName();
    d.structSchema = structClass.getSchemaName();
    d.structVersion = structClass.getVersion();
    d.structPrefix = structClass.getPrefix();
    break;
  }
  default: d.type = D::kString; d.isArray = false; break;
  }
  return d;
}
} // namespace

void odDgConvertECPropertyValue(OdDgECPropertyInstance& value, const OdRxObjectPtr& definition, OdDgDatabase* db)
{
  const OdDgECProperty* property = dynamic_cast<const OdDgECProperty*>(definition.get());
  if (!property)
    return;
  const OdDgECPropertyInstance empty = emptyValueOf(*property, db);
  // The value under the property's name, so that the converted one carries
  // it.
  OdDgECPropertyInstance source = value;
  source.setName(empty.getName());
  OdDgECPropertyInstance converted;
  if (odDgConvertECValue(source, definitionFor(empty, *property), converted))
    value = converted;
  else
    value = empty;
}

// ---------------------------------------------------------------------------

OdDgECPropertyDefinition OdDgECDefaultClassInstanceImpl::getPropertyDefinitionAt(OdUInt32 index) const
{
  if (index >= m_definitions.size())
    return OdDgECPropertyDefinition();
  auto it = m_definitions.begin();
  std::advance(it, index);
  return it->second;
}

void OdDgECDefaultClassInstanceImpl::addPropertyDefinition(const OdDgECPropertyDefinition& definition)
{
  m_definitions[definition.name] = definition;
}

bool OdDgECDefaultClassInstanceImpl::removePropertyDefinitionAt(OdUInt32 index)
{
  if (index >= m_definitions.size())
    return false;
  auto it = m_definitions.begin();
  std::advance(it, index);
  m_definitions.erase(it);
  return true;
}

const OdDgECPropertyDefinition* OdDgECDefaultClassInstanceImpl::findPropertyDefinition(const OdString& name) const
{
  auto it = m_definitions.find(name);
  return it == m_definitions.end() ? nullptr : &it->second;
}

void OdDgECDefaultClassInstanceImpl::setClassDefinition(const OdDgECClassReference& cls,
                                                       const OdArray<OdDgECPropertyDefinition>& definitions)
{
  const bool changed = isChanged();
  assignClassReference(cls);
  setChanged(changed);
  m_definitions.clear();
  for (unsigned i = 0; i < definitions.size(); ++i)
    addPropertyDefinition(definitions[i]);
}

bool OdDgECDefaultClassInstanceImpl::setPropertyValue(const OdDgECPropertyInstance& value)
{
  OdDgECPropertyInstance converted;
  return convertPropertyValue(value, converted) && OdDgECClassInstance::setPropertyValue(converted);
}

bool OdDgECDefaultClassInstanceImpl::convertPropertyValue(const OdDgECPropertyInstance& value,
                                                          OdDgECPropertyInstance& converted) const
{
  const OdDgECPropertyDefinition* def = findPropertyDefinition(value.getName());
  return def && odDgConvertECValue(value, *def, converted);
}

bool OdDgECDefaultClassInstanceImpl::setPropertyValueAt(OdUInt32 index, const OdDgECPropertyInstance& value)
{
  OdDgECPropertyInstance converted;
  return convertPropertyValue(value, converted) && OdDgECClassInstance::setPropertyValueAt(index, converted);
}

const OdDgECPropertyInstance* OdDgECDefaultClassInstanceImpl::findPropertyValue(const OdString& name) const
{
  for (const OdDgECPropertyInstance& v : properties())
    if (v.getName() == name)
      return &v;
  return nullptr;
}

void OdDgECDefaultClassInstanceImpl::setClassReference(const OdString& schemaName, const OdString& prefix,
                                                       const OdString& schemaVersion, const OdString& className)
{
  if (getClassName().isEmpty())
  {
    OdDgECClassInstance::setClassReference(schemaName, prefix, schemaVersion, className);
    setChanged(true);
    return;
  }
  if (className != getClassName() || schemaName != getSchemaName())
    return;
  bindClass(getSchemaName(), schemaVersion, prefix, getClassName());
}

std::shared_ptr<OdDgECClassInstance> OdDgECDefaultClassInstanceImpl::createCopy() const
{
  std::shared_ptr<OdDgECClassInstance> made = OdDgECClassInstance::createCopy();
  auto* store = dynamic_cast<OdDgECDefaultClassInstanceImpl*>(made.get());
  if (!store)
    return made;
  store->m_definitions = m_definitions;
  store->storeXmlData(getXmlData(), isXmlLoaded());
  store->setChanged(isChanged());
  return made;
}

void OdDgECDefaultClassInstanceImpl::copyFrom(const OdDgECClassInstance& other)
{
  if (&other == this)
    return;
  // The source's definitions come first, so that its values are checked
  // against what they were stored under; a source without definitions (a
  // generic instance) leaves this instance's own. Dropping them would leave
  // a standard instance whose every setter refuses, and checking the values
  // before the definitions change would refuse those the source defines.
  const auto* source = dynamic_cast<const OdDgECDefaultClassInstanceImpl*>(&other);
  if (source && source->getPropertyDefinitionCount() != 0)
    m_definitions = source->m_definitions;
  // The values pass this instance's check on the way in; the stored XML
  // and its read mark come with them.
  OdDgECClassInstance::copyFrom(other);
  setChanged(true);
}

namespace
{
// Instance XML nests structs in structs; deeper than this is no real data.
constexpr int kMaxXmlDepth = 32;

// The entry texts of a list element: the text of each child element.
OdArray<OdString> entryTexts(const OdDgProcessedXmlItemList& list)
{
  OdArray<OdString> texts;
  for (unsigned i = 0; i < list.size(); ++i)
    if (list.at(i).isComplex())
      texts.push_back(list.at(i).getText());
  return texts;
}
} // namespace

// Read by the definitions: each item is taken as its definition's type
// (struct entries made of the definition's struct class, boolean words and
// date texts as the files write them), plain attributes such as xmlns are
// passed over instead of refusing the whole instance as unknown names, and
// nesting is bounded so that hostile XML cannot exhaust the stack.
bool OdDgECDefaultClassInstanceImpl::setXmlData(const OdDgProcessedXmlItemList& xml)
{
  return setXmlData(xml, readerDatabase());
}

bool OdDgECDefaultClassInstanceImpl::takeXmlData(OdDgProcessedXmlItemList&& xml)
{
  return takeXmlData(std::move(xml), readerDatabase());
}

bool OdDgECDefaultClassInstanceImpl::setXmlData(const OdDgProcessedXmlItemList& xml, OdDgDatabase* db)
{
  storeXmlData(xml, true);
  return readXml(xml, 0, db);
}

bool OdDgECDefaultClassInstanceImpl::takeXmlData(OdDgProcessedXmlItemList&& xml, OdDgDatabase* db)
{
  storeXmlData(std::move(xml), true);
  return readXml(storedXmlData(), 0, db);
}

OdUInt32 OdDgECDefaultClassInstanceImpl::parseXmlData(const OdDgECClassShape*)
{
  const OdDgProcessedXmlItemList items = OdDgECClassInstance::getXmlData();
  readXml(items, 0, readerDatabase());
  return items.size();
}

bool OdDgECDefaultClassInstanceImpl::readXml(const OdDgProcessedXmlItemList& xml, int depth, OdDgDatabase* db)
{
  if (depth > kMaxXmlDepth)
    return false;
  for (unsigned i = 0; i < xml.size(); ++i)
  {
    const OdDgProcessedXmlItem& item = xml.at(i);
    // Attributes of the instance's element (its xmlns) carry no values.
    if (!item.isComplex())
      continue;
    if (!readXmlItem(item, depth, db))
      return false;
  }
  return true;
}

bool OdDgECDefaultClassInstanceImpl::readXmlItem(const OdDgProcessedXmlItem& item, int depth, OdDgDatabase* db)
{
  const OdDgECPropertyDefinition* def = findPropertyDefinition(item.getName());
  if (!def)
    return false;
  OdDgECPropertyInstance value(item.getName());
  OdDgECClassInstanceArray nested;
  const OdDgProcessedXmlItemList& content = item.childList();
  if (def->type == OdDgECPropertyDefinition::kStruct)
  {
    if (!def->isArray)
    {
      OdDgECClassInstancePtr entry = readStruct(*def, content, depth + 1, db);
      if (!entry)
        return false;
      nested.push_back(entry);
    }
    else
      for (unsigned i = 0; i < content.size(); ++i)
      {
        if (!content.at(i).isComplex())
          continue;
        OdDgECClassInstancePtr entry = readStruct(*def, content.at(i).childList(), depth + 1, db);
        if (!entry)
          return false;
        nested.push_back(entry);
      }
    if (def->isArray)
      value.setClassInstanceArray(nested);
    else
      value.setClassInstance(nested.front());
    return setPropertyValue(value);
  }
  if (def->type == OdDgECPropertyDefinition::kBoolean)
  {
    // Boolean words read as instance XML reads them everywhere; a text of
    // another word stays text for the conversion.
    const OdArray<OdString> texts = def->isArray ? entryTexts(content) : OdArray<OdString>{item.getText()};
    OdArray<OdUInt8> flags;
    for (unsigned i = 0; i < texts.size(); ++i)
    {
      OdDgECPropertyInstance word;
      if (!odDgReadECValueText(texts[i], OdDgECPropertyInstance::kBool, word))
        break;
      flags.push_back(word.getBool() ? 1 : 0);
    }
    if (flags.size() == texts.size())
    {
      if (def->isArray)
        value.setBoolArray(flags);
      else
        value.setBool(flags[0] != 0);
      return setPropertyValue(value);
    }
  }
  if (def->isArray)
    value.setStringArray(entryTexts(content));
  else
  {
    const OdString text = item.getText();
    OdUInt64 ticks = 0;
    if (def->type == OdDgECPropertyDefinition::kDateTime && odDgECParseIsoDateTime(text, ticks))
      value.setDateTime(ticks);
    else
      value.setString(text);
  }
  return setPropertyValue(value);
}

OdDgECClassInstancePtr OdDgECDefaultClassInstanceImpl::readStruct(const OdDgECPropertyDefinition& definition,
                                                                  const OdDgProcessedXmlItemList& xml, int depth,
                                                                  OdDgDatabase* db) const
{
  if (depth > kMaxXmlDepth)
    return nullptr;
  // A struct class of this instance's schema is made under the schema
  // name this instance was read with.
  const std::string listed(OdAnsiString(definition.structSchema).c_str());
  OdString schema = definition.structSchema;
  if (odDgECSchemaNameMatches(getSchemaName(), listed.c_str()))
    schema = getSchemaName();
  OdDgECClassInstancePtr made = odDgCreateECClassInstance(schema, definition.structVersion, definition.structClass, db);
  if (!made)
    return nullptr;
  auto* store = dynamic_cast<OdDgECDefaultClassInstanceImpl*>(made.get());
  if (!store)
  {
    // The database holds the struct's schema: the entry is generic, keeps
    // the items and reads them by the class stored there.
    made->setXmlData(xml);
    made->loadProperties();
    return made;
  }
  store->storeXmlData(xml, true);
  if (!store->readXml(xml, depth, db))
    return nullptr;
  return made;
}
