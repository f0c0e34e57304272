// The named, typed property value of a table schema record: one slot per
// kind of value, of which the type says which one holds the value. Setting
// a slot makes its kind the type and leaves the other slots as they were,
// so a value read as another kind gives that slot's last content. Arrays
// share their buffers between copies until one of them writes.
#pragma once

#include "OdArray.h"
#include "OdBinaryData.h"
#include "OdGePoint3d.h"
#include "OdString.h"
#include "OdTimeStamp.h"
#include "variables/DgExpressionItems.h"

// The ids of nested instances a struct array keeps, with the null-flags
// word read before them.
class OdDgSchemaInstanceIdList
{
public:
  OdInt32 getNullFlags() const { return m_nullFlags; }
  void setNullFlags(OdInt32 flags) { m_nullFlags = flags; }
  OdArray<OdUInt32> getIds() const { return m_ids; }
  void setIds(const OdArray<OdUInt32>& ids) { m_ids = ids; }

private:
  OdInt32 m_nullFlags = -1;
  OdArray<OdUInt32> m_ids;
};

// The expression variables of a parametric cell, as objects: copies of a
// list share the variables themselves. An entry is found by the variable's
// name.
class OdDgSchemaVariableList
{
public:
  OdInt32 getNullFlags() const { return m_nullFlags; }
  void setNullFlags(OdInt32 flags) { m_nullFlags = flags; }
  OdUInt32 getCount() const { return m_variables.size(); }
  // Null when the index is not below the count.
  OdDgExpressionVariablePtr getAt(OdUInt32 index) const;
  // Out of range: nothing changes.
  void setAt(OdUInt32 index, const OdDgExpressionVariablePtr& variable);
  void removeAt(OdUInt32 index);
  void append(const OdDgExpressionVariablePtr& variable) { m_variables.push_back(variable); }
  // The first of that name; null when none has it.
  OdDgExpressionVariablePtr find(const OdString& name) const;
  // Replaces the first of the same name, else appends.
  void put(const OdDgExpressionVariablePtr& variable);

private:
  OdInt32 m_nullFlags = -1;
  OdArray<OdDgExpressionVariablePtr> m_variables;
};

class OdDgSchemaValue
{
public:
  enum Type
  {
    kBinary = 0,
    kString = 1,
    kDouble = 2,
    kInt32 = 3,
    kBool = 4,
    kPoint3d = 5,
    kDateTime = 6,
    kInstanceIdList = 7,
    kVariableList = 8,
    kStringArray = 9,
    kDoubleArray = 10,
    kInt32Array = 11,
    kBoolArray = 12,
    kPoint3dArray = 13,
    kDateTimeArray = 14,
    kEmpty = 15
  };

  OdDgSchemaValue() = default;
  explicit OdDgSchemaValue(const OdString& name) : m_name(name) {}
  OdDgSchemaValue(const OdString& name, const OdBinaryData& v) : m_name(name) { setBinary(v); }
  OdDgSchemaValue(const OdString& name, const OdString& v) : m_name(name) { setString(v); }
  OdDgSchemaValue(const OdString& name, const OdChar* v) : m_name(name) { setString(OdString(v)); }
  OdDgSchemaValue(const OdString& name, double v) : m_name(name) { setDouble(v); }
  OdDgSchemaValue(const OdString& name, OdInt32 v) : m_name(name) { setInt32(v); }
  OdDgSchemaValue(const OdString& name, bool v) : m_name(name) { setBool(v); }
  OdDgSchemaValue(const OdString& name, const OdGePoint3d& v) : m_name(name) { setPoint3d(v); }
  OdDgSchemaValue(const OdString& name, const OdTimeStamp& v) : m_name(name) { setDateTime(v); }
  OdDgSchemaValue(const OdString& name, const OdDgSchemaInstanceIdList& v) : m_name(name) { setInstanceIdList(v); }
  OdDgSchemaValue(const OdString& name, const OdDgSchemaVariableList& v) : m_name(name) { setVariableList(v); }
  OdDgSchemaValue(const OdString& name, const OdArray<OdString>& v) : m_name(name) { setStringArray(v); }
  OdDgSchemaValue(const OdString& name, const OdArray<double>& v) : m_name(name) { setDoubleArray(v); }
  OdDgSchemaValue(const OdString& name, const OdArray<OdInt32>& v) : m_name(name) { setInt32Array(v); }
  // Booleans, one byte each (a byte array of the bytewise allocator is kBinary).
  OdDgSchemaValue(const OdString& name, const OdArray<OdUInt8>& v) : m_name(name) { setBoolArray(v); }
  OdDgSchemaValue(const OdString& name, const OdArray<OdGePoint3d>& v) : m_name(name) { setPoint3dArray(v); }
  OdDgSchemaValue(const OdString& name, const OdArray<OdTimeStamp>& v) : m_name(name) { setDateTimeArray(v); }

  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  Type getType() const { return m_type; }
  // The type becomes kEmpty; the slots keep their contents.
  void setEmpty() { m_type = kEmpty; }

  OdString getString() const { return m_string; }
  void setString(const OdString& v) { m_string = v; m_type = kString; }
  double getDouble() const { return m_double; }
  void setDouble(double v) { m_double = v; m_type = kDouble; }
  OdInt32 getInt32() const { return m_int; }
  void setInt32(OdInt32 v) { m_int = v; m_type = kInt32; }
  bool getBool() const { return m_bool; }
  void setBool(bool v) { m_bool = v; m_type = kBool; }
  OdGePoint3d getPoint3d() const { return m_point; }
  void setPoint3d(const OdGePoint3d& v) { m_point = v; m_type = kPoint3d; }
  OdTimeStamp getDateTime() const { return m_dateTime; }
  void setDateTime(const OdTimeStamp& v) { m_dateTime = v; m_type = kDateTime; }
  OdArray<OdString> getStringArray() const { return m_strings; }
  void setStringArray(const OdArray<OdString>& v) { m_strings = v; m_type = kStringArray; }
  OdArray<double> getDoubleArray() const { return m_doubles; }
  void setDoubleArray(const OdArray<double>& v) { m_doubles = v; m_type = kDoubleArray; }
  OdArray<OdInt32> getInt32Array() const { return m_ints; }
  void setInt32Array(const OdArray<OdInt32>& v) { m_ints = v; m_type = kInt32Array; }
  // One byte per element, 0 or 1.
  OdArray<OdUInt8> getBoolArray() const { return m_bools; }
  void setBoolArray(const OdArray<OdUInt8>& v) { m_bools = v; m_type = kBoolArray; }
  OdArray<OdGePoint3d> getPoint3dArray() const { return m_points; }
  void setPoint3dArray(const OdArray<OdGePoint3d>& v) { m_points = v; m_type = kPoint3dArray; }
  OdArray<OdTimeStamp> getDateTimeArray() const { return m_dateTimes; }
  void setDateTimeArray(const OdArray<OdTimeStamp>& v) { m_dateTimes = v; m_type = kDateTimeArray; }
  OdDgSchemaInstanceIdList getInstanceIdList() const { return m_idList; }
  void setInstanceIdList(const OdDgSchemaInstanceIdList& v) { m_idList = v; m_type = kInstanceIdList; }
  OdDgSchemaVariableList getVariableList() const { return m_variables; }
  void setVariableList(const OdDgSchemaVariableList& v) { m_variables = v; m_type = kVariableList; }
  OdBinaryData getBinary() const { return m_binary; }
  void setBinary(const OdBinaryData& v) { m_binary = v; m_type = kBinary; }

private:
  OdString m_name;
  Type m_type = kEmpty;
  OdString m_string;
  double m_double = 0.0;
  OdInt32 m_int = 0;
  bool m_bool = false;
  OdGePoint3d m_point;
  OdTimeStamp m_dateTime;
  OdArray<OdString> m_strings;
  OdArray<double> m_doubles;
  OdArray<OdInt32> m_ints;
  OdArray<OdUInt8> m_bools;
  OdArray<OdGePoint3d> m_points;
  OdArray<OdTimeStamp> m_dateTimes;
  OdDgSchemaInstanceIdList m_idList;
  OdDgSchemaVariableList m_variables;
  OdBinaryData m_binary;
};
