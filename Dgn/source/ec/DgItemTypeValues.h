// The two small values of an item type property: its typed default value
// and its units designation.
#pragma once

#include "OdGePoint3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"
#include "OdTimeStamp.h"

class OdDgFiler;

// One value of one of seven kinds. Each kind has its own member; a setter
// changes the kind and its member only, and a getter of another kind
// answers that kind's empty value.
class OdDgItemTypePropertyValue
{
public:
  enum Type
  {
    kUndefined = 0,
    kString = 1,
    kDouble = 2,
    kInteger = 3,
    kInt64 = 4,
    kBoolean = 5,
    kDateTime = 6,
    kPoint3d = 7
  };

  OdDgItemTypePropertyValue() = default;
  virtual ~OdDgItemTypePropertyValue() = default;

  virtual Type getType() const { return m_type; }
  virtual OdString getStringValue() const { return m_type == kString ? m_string : OdString(); }
  virtual void setStringValue(const OdString& value) { m_type = kString; m_string = value; }
  virtual double getDoubleValue() const { return m_type == kDouble ? m_double : 0.0; }
  virtual void setDoubleValue(double value) { m_type = kDouble; m_double = value; }
  virtual OdInt32 getIntegerValue() const { return m_type == kInteger ? m_integer : 0; }
  virtual void setIntegerValue(OdInt32 value) { m_type = kInteger; m_integer = value; }
  virtual OdInt64 getInt64Value() const { return m_type == kInt64 ? m_int64 : 0; }
  virtual void setInt64Value(OdInt64 value) { m_type = kInt64; m_int64 = value; }
  virtual bool getBooleanValue() const { return m_type == kBoolean && m_boolean; }
  virtual void setBooleanValue(bool value) { m_type = kBoolean; m_boolean = value; }
  virtual OdTimeStamp getDateTimeValue() const { return m_type == kDateTime ? m_dateTime : OdTimeStamp(); }
  virtual void setDateTimeValue(const OdTimeStamp& value) { m_type = kDateTime; m_dateTime = value; }
  virtual OdGePoint3d getPoint3dValue() const { return m_type == kPoint3d ? m_point : OdGePoint3d(); }
  virtual void setPoint3dValue(const OdGePoint3d& value) { m_type = kPoint3d; m_point = value; }

  // The in-memory form: the kind as 16 bits, then by kind the string (16-bit
  // units and a 16-bit zero), the double, 32 or 64 bits of integer, the
  // boolean as 16 bits, the date as a signed 64-bit tick count, or three
  // doubles; the undefined kind writes its kind alone.
  void writePropertyValueImage(OdDgFiler* filer) const;
  // Reads that form back. A kind outside 0 to 7 (or a stream that ends
  // early, which the filer reports by OdError) leaves the value as it was
  // and answers false.
  bool readPropertyValueImage(OdDgFiler* filer);

private:
  Type m_type = kUndefined;
  OdString m_string;
  double m_double = 0.0;
  OdInt32 m_integer = 0;
  OdInt64 m_int64 = 0;
  bool m_boolean = false;
  OdTimeStamp m_dateTime;
  OdGePoint3d m_point;
};

// A units kind and a custom name. Kinds 2 to 5 report their fixed names
// whatever custom name is stored.
class OdDgItemTypePropertyUnits
{
public:
  enum Type
  {
    kNone = 0,
    kCustom = 1,
    kWorkingUnits = 2,
    kSquareWorkingUnits = 3,
    kCubicWorkingUnits = 4,
    kAngularWorkingUnits = 5
  };

  OdDgItemTypePropertyUnits() = default;
  virtual ~OdDgItemTypePropertyUnits() = default;

  virtual OdInt32 getUnitsType() const { return m_type; }
  // The kind alone; the custom name stays.
  virtual void setUnitsType(OdInt32 type) { m_type = type; }
  // Empty for no units and for kinds this class does not know.
  virtual OdString getUnitsName() const;
  // Stores the custom name; an empty one means no units, one of the fixed
  // names (exactly, with case) its kind, anything else custom units.
  virtual void setUnitsName(const OdString& name);
  const OdString& customName() const { return m_name; }

private:
  OdInt32 m_type = kNone;
  OdString m_name;
};
