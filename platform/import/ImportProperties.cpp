/*
 * Keeps an importer's typed settings and lets a caller reach them through a dictionary of
 * descriptors. A descriptor holds just a name and an index; its get and put hand the work back to
 * the properties object, which reads or converts the slot at that index. The names and values are
 * parallel vectors filled by define, so define has to run before a value can be found. Importer
 * code reads the same slots by name and sees whatever the last accepted put left there.
 */
#include "OdImportProperties.h"

#include <limits>

#include "OdError.h"
#include "OdRxObjectImpl.h"

// Takes a plain int, so a number outside the enumeration still gets a text: 7 gives "Unknown
// result".
const char* odImportResultText(int result)
{
  switch (result)
  {
  case kImportSuccess: return "Success";
  case kImportFail: return "Unknown error";
  case kImportBadPassword: return "Invalid password";
  case kImportCantOpenFile: return "Cannot open file";
  case kImportBadFile: return "Invalid file";
  case kImportDecryptionError: return "Decryption error";
  case kImportPageNotFound: return "Page not found";
  default: return "Unknown result";
  }
}

namespace
{
// Holds no value and no link to its owner: the object passed as pThis supplies the slot. The casts
// are unchecked, so pThis must be an OdImportProperties.
class ImportPropDesc : public OdRxPropDesc
{
public:
  void set(size_t index, const OdString& name)
  {
    m_index = index;
    m_name = name;
  }
  OdString name() const override { return m_name; }
  OdRxObjectPtr get(const OdRxObject* pThis) const override
  {
    return static_cast<const OdImportProperties*>(pThis)->getValue(m_index);
  }
  void put(OdRxObject* pThis, OdRxObject* pValue) override
  {
    static_cast<OdImportProperties*>(pThis)->putValue(m_index, pValue);
  }

private:
  size_t m_index = 0;
  OdString m_name;
};

bool isIntegerKind(OdVariant::Type t)
{
  return t == OdVariant::kInt8 || t == OdVariant::kInt16 || t == OdVariant::kInt32 || t == OdVariant::kInt64;
}

// Widens to 64 bits so that callers handle one integer type. Other kinds throw, so getInteger on a
// double property fails rather than rounds.
OdInt64 integerOf(const OdVariant& v)
{
  switch (v.varType())
  {
  case OdVariant::kInt8: return v.getInt8();
  case OdVariant::kInt16: return v.getInt16();
  case OdVariant::kInt32: return v.getInt32();
  case OdVariant::kInt64: return v.getInt64();
  default: throw OdError_InvalidVariantType();
  }
}

// The integer in the property's own kind; a value that does not fit is
// refused rather than cut.
OdVariant integerAs(OdVariant::Type type, OdInt64 n)
{
  // Both ends are included. For 300, the kInt8 range of -128 to 127 fails and the switch falls out
  // to the throw, while kInt16 accepts it.
  auto fits = [n](OdInt64 lo, OdInt64 hi) { return n >= lo && n <= hi; };
  switch (type)
  {
  case OdVariant::kInt8:
    if (fits(std::numeric_limits<OdInt8>::min(), std::numeric_limits<OdInt8>::max()))
      return OdVariant(static_cast<OdInt8>(n));
    break;
  case OdVariant::kInt16:
    if (fits(std::numeric_limits<OdInt16>::min(), std::numeric_limits<OdInt16>::max()))
      return OdVariant(static_cast<OdInt16>(n));
    break;
  case OdVariant::kInt32:
    if (fits(std::numeric_limits<OdInt32>::min(), std::numeric_limits<OdInt32>::max()))
      return OdVariant(static_cast<OdInt32>(n));
    break;
  case OdVariant::kInt64: return OdVariant(n);
  default: break;
  }
  throw OdError(eOutOfRange);
}
} // namespace

void OdImportProperties::define(const std::vector<OdImportPropertyDef>& definitions)
{
  // Starting from an empty map and empty vectors keeps the indexes counting from 0.
  m_map = odrxCreateRxDictionary();
  m_names.clear();
  m_values.clear();
  for (const OdImportPropertyDef& definition : definitions)
  {
    OdSmartPtr<ImportPropDesc> pDesc = OdRxObjectImpl<ImportPropDesc>::createObject();
    // The size before the push_back below is the index this value is about to take: 0 for the
    // first definition, 1 for the second. Pushing first would make each descriptor point one slot
    // too far.
    pDesc->set(m_values.size(), OdString(definition.name));
    m_map->putAt(OdString(definition.name), pDesc.get());
    m_names.push_back(definition.name);
    m_values.push_back(definition.defaultValue);
  }
}

OdRxDictionaryPtr OdImportProperties::propertyMap() const
{
  return m_map;
}

// Exact, case-sensitive search. The result refers to the slot itself, so a later put shows through
// it.
const OdVariant& OdImportProperties::value(const char* name) const
{
  for (size_t i = 0; i < m_names.size(); ++i)
    if (m_names[i] == name)
      return m_values[i];
  throw OdError(eKeyNotFound);
}

double OdImportProperties::getDouble(const char* name) const
{
  const OdVariant& v = value(name);
  return v.varType() == OdVariant::kDouble ? v.getDouble() : static_cast<double>(integerOf(v));
}

OdInt64 OdImportProperties::getInteger(const char* name) const
{
  return integerOf(value(name));
}

// Objects come back as they are; other kinds are wrapped in a new OdRxVariant, since the caller
// expects an object.
OdRxObjectPtr OdImportProperties::getValue(size_t index) const
{
  const OdVariant& v = m_values.at(index);
  if (v.varType() == OdVariant::kRxObjectPtr)
    return v.getRxObjectPtr();
  return OdRxObjectPtr(OdRxVariant::createObject(v));
}

void OdImportProperties::putValue(size_t index, OdRxObject* pValue)
{
  OdVariant& slot = m_values.at(index);
  // The slot's present kind decides what is accepted, and the branches below store that same kind,
  // so the default's kind lasts through later puts.
  const OdVariant::Type type = slot.varType();
  OdRxVariantPtr pVariant = OdRxVariant::cast(pValue);
  if (type == OdVariant::kRxObjectPtr)
  {
    // The object itself, or a variant that holds one.
    if (pVariant.isNull())
      slot.setRxObjectPtr(pValue);
    else if (pVariant->varType() == OdVariant::kRxObjectPtr)
      slot.setRxObjectPtr(pVariant->getRxObjectPtr().get());
    else
      throw OdError_InvalidVariantType();
    return;
  }
  if (pVariant.isNull())
    throw OdError_InvalidVariantType();
  const OdVariant& v = *pVariant;
  if (v.varType() == type)
  {
    slot = v;
    return;
  }
  // A kInt32 value of 5 put to a kInt16 property is stored as kInt16. With 70000, integerAs throws
  // before the assignment, so the old value stays.
  if (isIntegerKind(type) && isIntegerKind(v.varType()))
  {
    slot = integerAs(type, integerOf(v));
    return;
  }
  // One way only: a double put to an integer property reaches the final throw. Integers beyond
  // 2^53 may be rounded here.
  if (type == OdVariant::kDouble && isIntegerKind(v.varType()))
  {
    slot = OdVariant(static_cast<double>(integerOf(v)));
    return;
  }
  if (type == OdVariant::kString && v.varType() == OdVariant::kAnsiString)
  {
    slot = OdVariant(OdString(v.getAnsiString()));
    return;
  }
  throw OdError_InvalidVariantType();
}
