// Typed EC property values and the variant that a binary-XML value carries
// when an element's item-type or custom-attribute values are written into
// its X-attributes.
#pragma once

#include <memory>
#include <vector>

#include "OdArray.h"
#include "OdBinaryData.h"
#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"
#include "OdTimeStamp.h"

class OdDgDatabase;
class OdDgECClassInstance;
class OdRxObject;
typedef std::shared_ptr<OdDgECClassInstance> OdDgECClassInstancePtr;

// A class instance has at most one owner at a time (a property value, an
// element's item-type cache, a custom-attribute container). The switch is
// on while no owner holds it; an owner takes a free instance as it is and
// copies a held one. Null counts as free.
bool odDgIsECClassInstanceFree(const OdDgECClassInstance* instance);
void odDgSetECClassInstanceFree(OdDgECClassInstance* instance, bool free);

// "0A,FF,10": two upper-case digits a byte, commas between; empty for none.
OdString odDgBinaryToHexText(const OdBinaryData& bytes);

// The nested instances of a struct value, held under the one-owner rule:
// what it holds is marked held, what it lets go is marked free, and a copy
// of a value holds copies of its instances (marked held by the copy).
class OdDgECNestedInstances
{
public:
  OdDgECNestedInstances() = default;
  OdDgECNestedInstances(const OdDgECNestedInstances& other);
  OdDgECNestedInstances(OdDgECNestedInstances&& other) noexcept;
  OdDgECNestedInstances& operator=(const OdDgECNestedInstances& other);
  OdDgECNestedInstances& operator=(OdDgECNestedInstances&& other) noexcept;
  ~OdDgECNestedInstances() { release(); }

  void setOne(const OdDgECClassInstancePtr& instance);
  bool setMany(const std::vector<OdDgECClassInstancePtr>& instances);
  const OdDgECClassInstancePtr& one() const { return m_one; }
  const std::vector<OdDgECClassInstancePtr>& many() const { return m_many; }
  void release();

private:
  OdDgECClassInstancePtr m_one;
  std::vector<OdDgECClassInstancePtr> m_many;
};

// A property value as EC instances hold it: a type code and the value of
// that type. Arrays and strings are shared buffers, so handing a value on
// copies nothing until someone changes it.
class OdDgECPropertyInstance
{
public:
  // Held as an int: a stored form names its type by a number, and a
  // number outside the named ones stays a value to refuse.
  enum ValueType : int
  {
    kEmpty = 0,
    kBool = 1,
    kBoolArray = 2,
    kByte = 3,
    kByteArray = 4,
    kShort = 5,
    kShortArray = 6,
    kInt32 = 7,
    kInt32Array = 8,
    kInt64 = 9,
    kInt64Array = 10,
    kDouble = 11,
    kDoubleArray = 12,
    kString = 13,
    kStringArray = 14,
    kPoint3d = 15,
    kPoint3dArray = 16,
    kDateTime = 17,
    kDateTimeArray = 18,
    kBinary = 19,
    kBinaryArray = 20,
    kClassInstance = 21,
    kClassInstanceArray = 22
  };

  OdDgECPropertyInstance() = default;
  // The name as given: readers hand over names as they are stored.
  explicit OdDgECPropertyInstance(const OdString& name) : m_name(name) {}
  // A named value built by callers: the name is encoded (odDgEncodeECName),
  // then the setter of the value's kind applies. Unsigned arguments take
  // the second view of their width; a text literal is a string value.
  OdDgECPropertyInstance(const OdString& name, bool v) : OdDgECPropertyInstance(encoded(name)) { setBool(v); }
  OdDgECPropertyInstance(const OdString& name, OdUInt8 v) : OdDgECPropertyInstance(encoded(name)) { setByte(v); }
  OdDgECPropertyInstance(const OdString& name, OdInt8 v) : OdDgECPropertyInstance(encoded(name))
  {
    setByte(static_cast<OdUInt8>(v));
  }
  OdDgECPropertyInstance(const OdString& name, OdInt16 v) : OdDgECPropertyInstance(encoded(name)) { setShort(v); }
  OdDgECPropertyInstance(const OdString& name, OdUInt16 v) : OdDgECPropertyInstance(encoded(name)) { setUInt16(v); }
  OdDgECPropertyInstance(const OdString& name, OdInt32 v) : OdDgECPropertyInstance(encoded(name)) { setInt32(v); }
  OdDgECPropertyInstance(const OdString& name, OdUInt32 v) : OdDgECPropertyInstance(encoded(name)) { setUInt32(v); }
  OdDgECPropertyInstance(const OdString& name, OdInt64 v) : OdDgECPropertyInstance(encoded(name)) { setInt64(v); }
  OdDgECPropertyInstance(const OdString& name, OdUInt64 v) : OdDgECPropertyInstance(encoded(name)) { setUInt64(v); }
  OdDgECPropertyInstance(const OdString& name, double v) : OdDgECPropertyInstance(encoded(name)) { setDouble(v); }
  OdDgECPropertyInstance(const OdString& name, const OdString& v) : OdDgECPropertyInstance(encoded(name))
  {
    setString(v);
  }
  OdDgECPropertyInstance(const OdString& name, const char* v) : OdDgECPropertyInstance(name, OdString(v)) {}
  OdDgECPropertyInstance(const OdString& name, const OdGePoint3d& v) : OdDgECPropertyInstance(encoded(name))
  {
    setPoint(v);
  }
  OdDgECPropertyInstance(const OdString& name, const OdTimeStamp& v) : OdDgECPropertyInstance(encoded(name))
  {
    setTimeStamp(v);
  }
  OdDgECPropertyInstance(const OdString& name, const OdBinaryData& v) : OdDgECPropertyInstance(encoded(name))
  {
    setBinary(v);
  }
  OdDgECPropertyInstance(const OdString& name, const OdDgECClassInstancePtr& v)
    : OdDgECPropertyInstance(encoded(name))
  {
    setClassInstance(v);
  }
  OdDgECPropertyInstance(const OdString& name, const OdArray<OdInt16>& v) : OdDgECPropertyInstance(encoded(name))
  {
    setShortArray(v);
  }
  OdDgECPropertyInstance(const OdString& name, const OdArray<OdUInt16>& v) : OdDgECPropertyInstance(encoded(name))
  {
    setUInt16Array(v);
  }
  OdDgECPropertyInstance(const OdString& name, const OdArray<OdInt32>& v) : OdDgECPropertyInstance(encoded(name))
  {
    setInt32Array(v);
  }
  OdDgECPropertyInstance(const OdString& name, const OdArray<OdUInt32>& v) : OdDgECPropertyInstance(encoded(name))
  {
    setUInt32Array(v);
  }
  OdDgECPropertyInstance(const OdString& name, const OdArray<OdInt64>& v) : OdDgECPropertyInstance(encoded(name))
  {
    setInt64Array(v);
  }
  OdDgECPropertyInstance(const OdString& name, const OdArray<OdUInt64>& v) : OdDgECPropertyInstance(encoded(name))
  {
    setUInt64Array(v);
  }
  OdDgECPropertyInstance(const OdString& name, const OdArray<double>& v) : OdDgECPropertyInstance(encoded(name))
  {
    setDoubleArray(v);
  }
  OdDgECPropertyInstance(const OdString& name, const OdArray<OdString>& v) : OdDgECPropertyInstance(encoded(name))
  {
    setStringArray(v);
  }
  OdDgECPropertyInstance(const OdString& name, const OdArray<OdGePoint3d>& v)
    : OdDgECPropertyInstance(encoded(name))
  {
    setPointArray(v);
  }
  OdDgECPropertyInstance(const OdString& name, const OdArray<OdBinaryData>& v)
    : OdDgECPropertyInstance(encoded(name))
  {
    setBinaryArray(v);
  }
  // A bool array is stored one byte an entry, as the binary-XML codec
  // carries it; signed and unsigned byte arrays share the byte store.
  OdDgECPropertyInstance(const OdString& name, const OdArray<bool>& v) : OdDgECPropertyInstance(encoded(name))
  {
    setBoolArray(v);
  }
  OdDgECPropertyInstance(const OdString& name, const OdArray<OdInt8>& v) : OdDgECPropertyInstance(encoded(name))
  {
    setByteArray(v);
  }
  OdDgECPropertyInstance(const OdString& name, const OdArray<OdUInt8>& v) : OdDgECPropertyInstance(encoded(name))
  {
    setUnsignedByteArray(v);
  }
  OdDgECPropertyInstance(const OdString& name, const OdArray<OdTimeStamp>& v)
    : OdDgECPropertyInstance(encoded(name))
  {
    setDateTimeArray(v);
  }
  OdDgECPropertyInstance(const OdString& name, const std::vector<OdDgECClassInstancePtr>& v)
    : OdDgECPropertyInstance(encoded(name))
  {
    setClassInstanceArray(v);
  }

  const OdString& getName() const { return m_name; }
  // Stored encoded (odDgEncodeECName), as every name a caller gives.
  void setName(const OdString& name) { m_name = encoded(name); }
  // The name as stored, for readers.
  void setStoredName(const OdString& name) { m_name = name; }
  // The name, type and default contents `definition` calls for, as the
  // schema code finds them in `db` (started with the module); a null
  // definition changes nothing.
  void initFromDefinition(const OdRxObject* definition, OdDgDatabase* db);
  ValueType getType() const { return m_type; }
  bool isNull() const { return m_type == kEmpty; }

  // Each setter makes the value of its type; the matching getter answers the
  // value only when the instance holds that type (an empty value otherwise).
  void setBool(bool v) { reset(kBool); m_int = v ? 1 : 0; }
  void setByte(OdUInt8 v) { reset(kByte); m_int = v; }
  void setShort(OdInt16 v) { reset(kShort); m_int = v; }
  void setInt32(OdInt32 v) { reset(kInt32); m_int = v; }
  void setInt64(OdInt64 v) { reset(kInt64); m_int = v; }
  void setDouble(double v) { reset(kDouble); m_double = v; }
  void setDateTime(OdUInt64 ticks) { reset(kDateTime); m_int = static_cast<OdInt64>(ticks); }
  void setString(const OdString& v) { reset(kString); m_string = v; }
  void setPoint(const OdGePoint3d& v) { reset(kPoint3d); m_point = v; }
  void setBinary(const OdBinaryData& v) { reset(kBinary); m_binary = v; }
  void setBoolArray(const OdArray<OdUInt8>& v) { reset(kBoolArray); m_bools = v; }
  void setByteArray(const OdArray<OdUInt8>& v) { reset(kByteArray); m_bytes = v; }
  void setShortArray(const OdArray<OdInt16>& v) { reset(kShortArray); m_shorts = v; }
  void setInt32Array(const OdArray<OdInt32>& v) { reset(kInt32Array); m_ints = v; }
  void setInt64Array(const OdArray<OdInt64>& v) { reset(kInt64Array); m_int64s = v; }
  void setDoubleArray(const OdArray<double>& v) { reset(kDoubleArray); m_doubles = v; }
  void setDateTimeArray(const OdArray<OdUInt64>& v) { reset(kDateTimeArray); m_times = v; }
  void setStringArray(const OdArray<OdString>& v) { reset(kStringArray); m_strings = v; }
  void setPointArray(const OdArray<OdGePoint3d>& v) { reset(kPoint3dArray); m_points = v; }
  void setBinaryArray(const OdArray<OdBinaryData>& v) { reset(kBinaryArray); m_binaries = v; }
  // The kind alone, without an instance (the binary-XML codec carries
  // nested instances as child nodes of its own).
  void setClassInstanceKind(bool array) { reset(array ? kClassInstanceArray : kClassInstance); }
  // A free instance (or null) is held itself, one that another owner holds
  // is copied; the instance held before is let go.
  void setClassInstance(const OdDgECClassInstancePtr& instance);
  // Each entry as setClassInstance takes it (the same free instance twice
  // is held once itself and once as a copy); a null entry is kept as a
  // member without values. Answers true.
  bool setClassInstanceArray(const std::vector<OdDgECClassInstancePtr>& instances);
  // The held instance itself (no copy); null for other kinds.
  OdDgECClassInstancePtr getClassInstance() const
  {
    return m_type == kClassInstance ? m_nested.one() : OdDgECClassInstancePtr();
  }
  std::vector<OdDgECClassInstancePtr> getClassInstanceArray() const
  {
    return m_type == kClassInstanceArray ? m_nested.many() : std::vector<OdDgECClassInstancePtr>();
  }
  // One held entry without copying the list, so that a walk by index stays
  // linear: null past the end and for other kinds.
  OdUInt32 getClassInstanceCount() const
  {
    return m_type == kClassInstanceArray ? static_cast<OdUInt32>(m_nested.many().size()) : 0;
  }
  OdDgECClassInstancePtr getClassInstanceAt(OdUInt32 index) const
  {
    return index < getClassInstanceCount() ? m_nested.many()[index] : OdDgECClassInstancePtr();
  }

  // Second views of the integer kinds: the same stored value, taken at the
  // same width with the other signedness.
  void setInt16(OdInt16 v) { setShort(v); }
  OdInt16 getInt16() const { return getShort(); }
  void setUInt16(OdUInt16 v) { setShort(static_cast<OdInt16>(v)); }
  OdUInt16 getUInt16() const { return static_cast<OdUInt16>(getShort()); }
  void setUnsignedByte(OdUInt8 v) { setByte(v); }
  // The byte as stored (its bits), and the signed 8-bit value getByte
  // answers.
  OdUInt8 getUnsignedByte() const { return m_type == kByte ? static_cast<OdUInt8>(m_int) : 0; }
  OdInt8 getSignedByte() const { return getByte(); }
  void setUInt32(OdUInt32 v) { setInt32(static_cast<OdInt32>(v)); }
  OdUInt32 getUInt32() const { return static_cast<OdUInt32>(getInt32()); }
  void setUInt64(OdUInt64 v) { setInt64(static_cast<OdInt64>(v)); }
  OdUInt64 getUInt64() const { return static_cast<OdUInt64>(getInt64()); }
  // Fresh arrays converted element by element (never shared with the value).
  void setUInt16Array(const OdArray<OdUInt16>& v);
  OdArray<OdUInt16> getUInt16Array() const;
  void setUInt32Array(const OdArray<OdUInt32>& v);
  OdArray<OdUInt32> getUInt32Array() const;
  void setUInt64Array(const OdArray<OdUInt64>& v);
  OdArray<OdUInt64> getUInt64Array() const;
  void setInt16Array(const OdArray<OdInt16>& v) { setShortArray(v); }
  OdArray<OdInt16> getInt16Array() const { return getShortArray(); }
  // The byte store is unsigned already: both views share it.
  void setUnsignedByteArray(const OdArray<OdUInt8>& v) { setByteArray(v); }
  OdArray<OdUInt8> getUnsignedByteArray() const { return m_type == kByteArray ? m_bytes : OdArray<OdUInt8>(); }
  void setByteArray(const OdArray<OdInt8>& v);
  OdArray<OdInt8> getSignedByteArray() const { return getByteArray(); }
  void setBoolArray(const OdArray<bool>& v);
  void setPoint3d(const OdGePoint3d& v) { setPoint(v); }
  OdGePoint3d getPoint3d() const { return getPoint(); }
  void setPoint3dArray(const OdArray<OdGePoint3d>& v) { setPointArray(v); }
  OdArray<OdGePoint3d> getPoint3dArray() const { return getPointArray(); }
  // Dates are stored as their tick counts (see odDgBinXmlTicksToTimeStamp),
  // so values read from a file write back with every tick they had.
  void setTimeStamp(const OdTimeStamp& v);
  // The zero time stamp for other kinds.
  OdTimeStamp getTimeStamp() const;
  // getDateTimeTicks and getDateTimeTicksArray answer the ticks as stored;
  // getDateTime and getDateTimeArray their time stamps.
  void setDateTime(const OdTimeStamp& v) { setTimeStamp(v); }
  void setDateTimeArray(const OdArray<OdTimeStamp>& v);
  OdArray<OdTimeStamp> getTimeStampArray() const;

  // Same kind and same value: numbers at their own width, doubles by
  // floating-point equality, points within the default tolerance, binary
  // values byte by byte, structs by their instances' equality (two missing
  // instances are equal, one missing is not). Names count when asked.
  bool isEqual(const OdDgECPropertyInstance& other, bool compareNames) const;

  bool getBool() const { return m_type == kBool && m_int != 0; }
  // Signed 8-bit (getUnsignedByte: the same bits unsigned).
  OdInt8 getByte() const { return static_cast<OdInt8>(getUnsignedByte()); }
  OdInt16 getShort() const { return m_type == kShort ? static_cast<OdInt16>(m_int) : 0; }
  OdInt32 getInt32() const { return m_type == kInt32 ? static_cast<OdInt32>(m_int) : 0; }
  OdInt64 getInt64() const { return m_type == kInt64 ? m_int : 0; }
  double getDouble() const { return m_type == kDouble ? m_double : 0.0; }
  OdTimeStamp getDateTime() const { return getTimeStamp(); }
  OdUInt64 getDateTimeTicks() const { return m_type == kDateTime ? static_cast<OdUInt64>(m_int) : 0; }
  OdString getString() const { return m_type == kString ? m_string : OdString(); }
  OdGePoint3d getPoint() const { return m_type == kPoint3d ? m_point : OdGePoint3d(); }
  OdBinaryData getBinary() const { return m_type == kBinary ? m_binary : OdBinaryData(); }
  OdArray<OdUInt8> getBoolArray() const { return m_type == kBoolArray ? m_bools : OdArray<OdUInt8>(); }
  OdArray<OdInt8> getByteArray() const;
  OdArray<OdInt16> getShortArray() const { return m_type == kShortArray ? m_shorts : OdArray<OdInt16>(); }
  OdArray<OdInt32> getInt32Array() const { return m_type == kInt32Array ? m_ints : OdArray<OdInt32>(); }
  OdArray<OdInt64> getInt64Array() const { return m_type == kInt64Array ? m_int64s : OdArray<OdInt64>(); }
  OdArray<double> getDoubleArray() const { return m_type == kDoubleArray ? m_doubles : OdArray<double>(); }
  OdArray<OdTimeStamp> getDateTimeArray() const { return getTimeStampArray(); }
  OdArray<OdUInt64> getDateTimeTicksArray() const
  {
    return m_type == kDateTimeArray ? m_times : OdArray<OdUInt64>();
  }
  OdArray<OdString> getStringArray() const { return m_type == kStringArray ? m_strings : OdArray<OdString>(); }
  OdArray<OdGePoint3d> getPointArray() const
  {
    return m_type == kPoint3dArray ? m_points : OdArray<OdGePoint3d>();
  }
  OdArray<OdBinaryData> getBinaryArray() const
  {
    return m_type == kBinaryArray ? m_binaries : OdArray<OdBinaryData>();
  }

  // The value as a value of another type, for a property whose type
  // changed: numbers (boolean, byte, 16-, 32- and 64-bit integers, double,
  // date-time ticks) convert into each other (a double rounded towards 0,
  // integers cut to the new width, any non-zero number true) and into
  // decimal text; a text converts to a number when it reads whole as one,
  // else to 0. Every other pair, and a type outside the codes, gives the
  // empty value of the new type. The same type keeps the value.
  void convertTo(ValueType type);

private:
  static OdString encoded(const OdString& name);
  void reset(ValueType type);

  OdString m_name;
  ValueType m_type = kEmpty;
  OdInt64 m_int = 0;
  double m_double = 0.0;
  OdString m_string;
  OdGePoint3d m_point;
  OdBinaryData m_binary;
  OdArray<OdUInt8> m_bools;
  OdArray<OdUInt8> m_bytes;
  OdArray<OdInt16> m_shorts;
  OdArray<OdInt32> m_ints;
  OdArray<OdInt64> m_int64s;
  OdArray<double> m_doubles;
  OdArray<OdUInt64> m_times;
  OdArray<OdString> m_strings;
  OdArray<OdGePoint3d> m_points;
  OdArray<OdBinaryData> m_binaries;
  OdDgECNestedInstances m_nested;
};

// One value of one of twenty kinds; the presence flags say which member
// holds it (at most one bit is set, none for an empty value). The variant
// stores no type code of its own: the flag is the type.
class OdDgBECXMLVariant
{
public:
  enum Flags : OdUInt32
  {
    kByte = 0x2,
    kBool = 0x4,
    kShort = 0x8,
    kInt32 = 0x10,
    kInt64 = 0x20,
    kDouble = 0x40,
    kString = 0x80,
    kBinary = 0x100,
    kPoint = 0x200,
    kDateTime = 0x400,
    kStringArray = 0x800,
    kBoolArray = 0x1000,
    kByteArray = 0x2000,
    kShortArray = 0x4000,
    kInt32Array = 0x8000,
    kInt64Array = 0x10000,
    kDoubleArray = 0x20000,
    kDateTimeArray = 0x40000,
    kPointArray = 0x80000,
    kBinaryArray = 0x100000
  };

  OdDgBECXMLVariant() = default;
  explicit OdDgBECXMLVariant(const OdDgECPropertyInstance& value);
  virtual ~OdDgBECXMLVariant() = default;

  OdUInt32 flags() const { return m_flags; }
  OdUInt8 smallValue() const { return m_small; }
  OdInt16 shortValue() const { return m_short; }
  OdInt32 int32Value() const { return m_int32; }
  OdInt64 int64Value() const { return m_int64; }
  double doubleValue() const { return m_double; }
  OdUInt64 dateTimeValue() const { return m_time; }
  const OdString& stringValue() const { return m_string; }
  const OdBinaryData& binaryValue() const { return m_binary; }
  const OdGePoint3d& pointValue() const { return m_point; }
  const OdArray<OdString>& stringArray() const { return m_strings; }
  const OdArray<OdUInt8>& boolArray() const { return m_bools; }
  const OdArray<OdUInt8>& byteArray() const { return m_bytes; }
  const OdArray<OdInt16>& shortArray() const { return m_shorts; }
  const OdArray<OdInt32>& int32Array() const { return m_ints; }
  const OdArray<OdInt64>& int64Array() const { return m_int64s; }
  const OdArray<double>& doubleArray() const { return m_doubles; }
  const OdArray<OdUInt64>& dateTimeArray() const { return m_times; }
  const OdArray<OdGePoint3d>& pointArray() const { return m_points; }
  const OdArray<OdBinaryData>& binaryArray() const { return m_binaries; }

private:
  // The binary-XML reader fills every kind, empty arrays included.
  friend class OdDgBinXMLVariantAccess;
  OdUInt32 m_flags = 0;
  OdUInt8 m_reserved = 0;
  OdUInt8 m_small = 0;
  OdInt16 m_short = 0;
  OdInt32 m_int32 = 0;
  OdInt64 m_int64 = 0;
  double m_double = 0.0;
  OdString m_string;
  OdBinaryData m_binary;
  OdGePoint3d m_point;
  OdUInt64 m_time = 0;
  OdArray<OdString> m_strings;
  OdArray<OdUInt8> m_bools;
  OdArray<OdUInt8> m_bytes;
  OdArray<OdInt16> m_shorts;
  OdArray<OdInt32> m_ints;
  OdArray<OdInt64> m_int64s;
  OdArray<double> m_doubles;
  OdArray<OdUInt64> m_times;
  OdArray<OdGePoint3d> m_points;
  OdArray<OdBinaryData> m_binaries;
};
