// OdVariant: one value of a few kinds, as typed properties pass them; and
// OdRxVariant, a reference-counted variant for dictionaries of named values.
//
// Kind codes (stable: property descriptors compare them): 0 none, 1 wide
// string, 2 bool, 3 8-bit, 4 16-bit, 5 32-bit, 6 64-bit integer, 7 double,
// 8 narrow string, 9 object; with the array flag 0x80: 0x81 array of wide
// strings, 0x83 array of bytes (OdBinaryData).
//
// Reading a value as another kind throws OdError_InvalidVariantType.
#ifndef OD_VARIANT_H
#define OD_VARIANT_H

#include "OdAnsiString.h"
#include "OdArray.h"
#include "OdBinaryData.h"
#include "OdPlatformTypes.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

typedef OdArray<OdString> OdStringArray;

class OdVariant
{
public:
  enum Type
  {
    kVoid = 0,
    kString = 1,
    kBool = 2,
    kInt8 = 3,
    kInt16 = 4,
    kInt32 = 5,
    kInt64 = 6,
    kDouble = 7,
    kAnsiString = 8,
    kRxObjectPtr = 9,
    kArray = 0x80,
    kStringArray = kArray | kString,
    kByteArray = kArray | kInt8
  };

  OdVariant();
  OdVariant(const OdVariant& other);
  OdVariant& operator=(const OdVariant& other);
  ~OdVariant();

  explicit OdVariant(const OdString& value);
  explicit OdVariant(const OdAnsiString& value);
  explicit OdVariant(bool value);
  explicit OdVariant(OdInt8 value);
  explicit OdVariant(OdInt16 value);
  explicit OdVariant(OdInt32 value);
  explicit OdVariant(OdInt64 value);
  explicit OdVariant(double value);
  explicit OdVariant(const OdRxObject* pValue);
  explicit OdVariant(const OdStringArray& value);
  explicit OdVariant(const OdBinaryData& value);

  Type varType() const { return m_type; }
  bool isEmpty() const { return m_type == kVoid; }
  // Back to kVoid.
  void clear();

  const OdString& getString() const;
  const OdAnsiString& getAnsiString() const;
  bool getBool() const;
  OdInt8 getInt8() const;
  OdInt16 getInt16() const;
  OdInt32 getInt32() const;
  OdInt64 getInt64() const;
  double getDouble() const;
  OdRxObjectPtr getRxObjectPtr() const;
  const OdStringArray& getStringArray() const;
  const OdBinaryData& getByteArray() const;

  OdVariant& setString(const OdString& value);
  OdVariant& setAnsiString(const OdAnsiString& value);
  OdVariant& setBool(bool value);
  OdVariant& setInt8(OdInt8 value);
  OdVariant& setInt16(OdInt16 value);
  OdVariant& setInt32(OdInt32 value);
  OdVariant& setInt64(OdInt64 value);
  OdVariant& setDouble(double value);
  OdVariant& setRxObjectPtr(const OdRxObject* pValue);
  OdVariant& setStringArray(const OdStringArray& value);
  OdVariant& setByteArray(const OdBinaryData& value);

  // Same kind and equal value (objects by identity).
  bool operator==(const OdVariant& other) const;
  bool operator!=(const OdVariant& other) const { return !(*this == other); }

private:
  struct Data;
  void check(Type type) const;
  // Replaces the value by a new one of newType that fill builds.
  template <class F>
  OdVariant& assignWith(Type newType, F fill);

  Type m_type = kVoid;
  Data* m_pData = nullptr; // the value of every kind but kVoid
};

// A reference-counted variant: the box in which dictionaries pass values.
class OdRxVariant : public OdRxObject, public OdVariant
{
  RX_DECLARE_BUILTIN_MEMBERS(OdRxVariant)

public:
  static OdSmartPtr<OdRxVariant> createObject();
  static OdSmartPtr<OdRxVariant> createObject(const OdVariant& value);

  // Same kind and value.
  bool isEqualTo(const OdRxObject* pOther) const override;
  // Copies the value of another variant; OdError_NotThatKindOfClass for an
  // object of another class.
  void copyFrom(const OdRxObject* pSource) override;
};
typedef OdSmartPtr<OdRxVariant> OdRxVariantPtr;

#endif // OD_VARIANT_H
