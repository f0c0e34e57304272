// Variant values and their reference-counted box.

#include "OdVariant.h"

#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

// The value behind a variant, owned through m_pData. The variant's m_type tells which member
// counts; the others keep their defaults. The bool and integer kinds share one member, so the
// width is known from m_type alone.
struct OdVariant::Data
{
  OdString string;
  OdAnsiString ansiString;
  OdInt64 integer = 0; // bool and every integer width, sign-extended
  double real = 0.0;
  OdRxObjectPtr object;
  OdStringArray stringArray;
  OdBinaryData byteArray;
};

OdVariant::OdVariant() = default;

// Copies the whole record, so the two variants can change independently. An object value is held
// by pointer, though, so both refer to the same object.
OdVariant::OdVariant(const OdVariant& other)
  : m_type(other.m_type)
  , m_pData(other.m_pData ? new Data(*other.m_pData) : nullptr)
{
}

OdVariant& OdVariant::operator=(const OdVariant& other)
{
  if (this != &other)
  {
    // The copy is made before the old record is deleted; if it throws, this variant keeps its
    // value.
    Data* pNew = other.m_pData ? new Data(*other.m_pData) : nullptr;
    delete m_pData;
    m_pData = pNew;
    m_type = other.m_type;
  }
  return *this;
}

OdVariant::~OdVariant()
{
  delete m_pData;
}

// The value constructors go through the setters, which delete the previous record, so they depend
// on m_pData starting out null.
OdVariant::OdVariant(const OdString& value) { setString(value); }
OdVariant::OdVariant(const OdAnsiString& value) { setAnsiString(value); }
OdVariant::OdVariant(bool value) { setBool(value); }
OdVariant::OdVariant(OdInt8 value) { setInt8(value); }
OdVariant::OdVariant(OdInt16 value) { setInt16(value); }
OdVariant::OdVariant(OdInt32 value) { setInt32(value); }
OdVariant::OdVariant(OdInt64 value) { setInt64(value); }
OdVariant::OdVariant(double value) { setDouble(value); }
OdVariant::OdVariant(const OdRxObject* pValue) { setRxObjectPtr(pValue); }
OdVariant::OdVariant(const OdStringArray& value) { setStringArray(value); }
OdVariant::OdVariant(const OdBinaryData& value) { setByteArray(value); }

// Type and record are reset together: a void variant has no record, and the getters rely on the
// type to know that.
void OdVariant::clear()
{
  delete m_pData;
  m_pData = nullptr;
  m_type = kVoid;
}

// The kind must match exactly, with no conversion between widths: getInt32 on a kInt16 value
// throws. It also keeps the getters from dereferencing the null record of a void variant.
void OdVariant::check(Type type) const
{
  if (m_type != type)
    throw OdError_InvalidVariantType();
}

// Getters that return a reference point into the current record, so the reference ends with the
// next set, assignment or clear.
const OdString& OdVariant::getString() const { check(kString); return m_pData->string; }
const OdAnsiString& OdVariant::getAnsiString() const { check(kAnsiString); return m_pData->ansiString; }
bool OdVariant::getBool() const { check(kBool); return m_pData->integer != 0; }
// The narrowing loses nothing, because the kind matches and setInt8 stored a value of that width.
OdInt8 OdVariant::getInt8() const { check(kInt8); return static_cast<OdInt8>(m_pData->integer); }
OdInt16 OdVariant::getInt16() const { check(kInt16); return static_cast<OdInt16>(m_pData->integer); }
OdInt32 OdVariant::getInt32() const { check(kInt32); return static_cast<OdInt32>(m_pData->integer); }
OdInt64 OdVariant::getInt64() const { check(kInt64); return m_pData->integer; }
double OdVariant::getDouble() const { check(kDouble); return m_pData->real; }
OdRxObjectPtr OdVariant::getRxObjectPtr() const { check(kRxObjectPtr); return m_pData->object; }
const OdStringArray& OdVariant::getStringArray() const { check(kStringArray); return m_pData->stringArray; }
const OdBinaryData& OdVariant::getByteArray() const { check(kByteArray); return m_pData->byteArray; }

// A fresh value record for a new kind; the old value goes only once the
// new one is complete.
template <class F>
OdVariant& OdVariant::assignWith(Type newType, F fill)
{
  // Filled while the variant still has its old value; if fill throws, the new record is freed and
  // the variant is unchanged.
  Data* pNew = new Data;
  try
  {
    fill(*pNew);
  }
  catch (...)
  {
    delete pNew;
    throw;
  }
  // Deleting after the fill also lets a setter take a reference into this same variant, as in
  // v.setString(v.getString()); deleting first would leave that reference dangling.
  delete m_pData;
  m_pData = pNew;
  m_type = newType;
  return *this;
}

OdVariant& OdVariant::setString(const OdString& v) { return assignWith(kString, [&](Data& d) { d.string = v; }); }
OdVariant& OdVariant::setAnsiString(const OdAnsiString& v) { return assignWith(kAnsiString, [&](Data& d) { d.ansiString = v; }); }
OdVariant& OdVariant::setBool(bool v) { return assignWith(kBool, [&](Data& d) { d.integer = v ? 1 : 0; }); }
OdVariant& OdVariant::setInt8(OdInt8 v) { return assignWith(kInt8, [&](Data& d) { d.integer = v; }); }
OdVariant& OdVariant::setInt16(OdInt16 v) { return assignWith(kInt16, [&](Data& d) { d.integer = v; }); }
OdVariant& OdVariant::setInt32(OdInt32 v) { return assignWith(kInt32, [&](Data& d) { d.integer = v; }); }
OdVariant& OdVariant::setInt64(OdInt64 v) { return assignWith(kInt64, [&](Data& d) { d.integer = v; }); }
OdVariant& OdVariant::setDouble(double v) { return assignWith(kDouble, [&](Data& d) { d.real = v; }); }
// A null pointer is stored as a value of kind kRxObjectPtr; it does not make the variant void.
OdVariant& OdVariant::setRxObjectPtr(const OdRxObject* p) { return assignWith(kRxObjectPtr, [&](Data& d) { d.object = p; }); }
OdVariant& OdVariant::setStringArray(const OdStringArray& v) { return assignWith(kStringArray, [&](Data& d) { d.stringArray = v; }); }
OdVariant& OdVariant::setByteArray(const OdBinaryData& v) { return assignWith(kByteArray, [&](Data& d) { d.byteArray = v; }); }

bool OdVariant::operator==(const OdVariant& other) const
{
  // Kinds are compared first, so an Int16 of 5 and an Int32 of 5 are not equal. It also means both
  // records hold the same member below.
  if (m_type != other.m_type)
    return false;
  const Data* a = m_pData;
  const Data* b = other.m_pData;
  switch (m_type)
  {
  // Must not touch a or b, which are null for void variants.
  case kVoid:
    return true;
  case kString:
    return a->string.compare(b->string) == 0;
  case kAnsiString:
    return a->ansiString == b->ansiString;
  case kBool:
  case kInt8:
  case kInt16:
  case kInt32:
  case kInt64:
    return a->integer == b->integer;
  case kDouble:
    // Plain floating-point comparison: a NaN is unequal even to itself, while 0.0 and -0.0 are
    // equal.
    return a->real == b->real;
  case kRxObjectPtr:
    // Compares identity: two separate objects with the same content are different.
    return a->object.get() == b->object.get();
  case kStringArray:
    // With equal sizes established, one index can run over both arrays; order counts.
    if (a->stringArray.size() != b->stringArray.size())
      return false;
    for (unsigned i = 0; i < a->stringArray.size(); ++i)
    {
      if (a->stringArray[i].compare(b->stringArray[i]) != 0)
        return false;
    }
    return true;
  case kByteArray:
    return a->byteArray == b->byteArray;
  default:
    return false;
  }
}

// ---------------------------------------------------------------------------
// OdRxVariant

RX_DEFINE_BUILTIN_MEMBERS(OdRxVariant, OdRxObject, nullptr)

OdSmartPtr<OdRxVariant> OdRxVariant::createObject()
{
  return OdRxObjectImpl<OdRxVariant>::createObject();
}

OdSmartPtr<OdRxVariant> OdRxVariant::createObject(const OdVariant& value)
{
  OdSmartPtr<OdRxVariant> pVariant = createObject();
  // The cast picks the assignment of the OdVariant base, so the value is replaced and the rest of
  // the box is left alone.
  static_cast<OdVariant&>(*pVariant) = value;
  return pVariant;
}

bool OdRxVariant::isEqualTo(const OdRxObject* pOther) const
{
  OdSmartPtr<OdRxVariant> pVariant = OdRxVariant::cast(pOther);
  // A null result from the cast means not equal; otherwise just the variant parts are compared.
  return !pVariant.isNull() && static_cast<const OdVariant&>(*pVariant) == static_cast<const OdVariant&>(*this);
}

void OdRxVariant::copyFrom(const OdRxObject* pSource)
{
  OdSmartPtr<OdRxVariant> pVariant(pSource); // throws for another class
  // With a null pointer the present value is kept, not cleared.
  if (!pVariant.isNull())
    static_cast<OdVariant&>(*this) = static_cast<const OdVariant&>(*pVariant);
}
