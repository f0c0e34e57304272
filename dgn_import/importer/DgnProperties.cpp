/*
 * Presents a typed settings record as a dictionary of named, boxed values. The property table is
 * expanded three times: into a descriptor class per row, into the constructor's field defaults,
 * and into the map from name to descriptor. A descriptor casts the object it is given back to the
 * record and lets the row's kind box the field, or check and unbox a new value. Descriptors hold
 * no values, so one map serves all records; the line-style importer alone sits in a process-wide
 * slot.
 */
#include "importer/DgnProperties.h"

#include <mutex>
#include <string>

#include "OdDbDatabase.h"
#include "OdDbHostAppServicesObject.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "lineweights/OdDgnImportLineWeightsMap.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Returned by reference, so that the setter assigns through it. The smart pointer keeps the
// importer alive until another one, or null, takes its place.
OdRxObjectPtr& lineStyleImporterSlot()
{
  static OdRxObjectPtr s_importer;
  return s_importer;
}

OdRxObjectPtr box(const OdVariant& value)
{
  return OdRxObjectPtr(OdRxVariant::createObject(value));
}

// The type must match exactly, nothing is converted, and a null value throws as well. The result
// refers into the boxed object, which the caller has to keep alive while using it.
const OdVariant& unbox(OdRxObject* value, OdVariant::Type type)
{
  OdRxVariantPtr variant = OdRxVariant::cast(value);
  if (variant.isNull() || variant->varType() != type)
    throw OdError_InvalidVariantType();
  return *variant;
}

// The kinds of value; each descriptor class of the table is one of them
// over one field.
struct StringKind
{
  static OdRxObjectPtr get(const OdString& field) { return box(OdVariant(field)); }
  static void put(OdString& field, OdRxObject* value) { field = unbox(value, OdVariant::kString).getString(); }
};

struct StringArrayKind
{
  static OdRxObjectPtr get(const OdStringArray& field) { return box(OdVariant(field)); }
  static void put(OdStringArray& field, OdRxObject* value)
  {
    field = unbox(value, OdVariant::kStringArray).getStringArray();
  }
};

struct BoolKind
{
  static OdRxObjectPtr get(bool field) { return box(OdVariant(field)); }
  static void put(bool& field, OdRxObject* value) { field = unbox(value, OdVariant::kBool).getBool(); }
};

struct ByteKind
{
  // A variant has a signed byte only, so 255 is boxed as -1; the casts back in put and getInteger
  // make it 255 again.
  static OdRxObjectPtr get(OdUInt8 field) { return box(OdVariant(static_cast<OdInt8>(field))); }
  static void put(OdUInt8& field, OdRxObject* value)
  {
    // A null value or one that is no variant leaves this null and ends in the throw, with the
    // field unchanged. A bool true is stored as 1, so the next get gives a byte, not a bool.
    OdRxVariantPtr variant = OdRxVariant::cast(value);
    if (!variant.isNull() && variant->varType() == OdVariant::kBool)
      field = variant->getBool() ? 1 : 0;
    else if (!variant.isNull() && variant->varType() == OdVariant::kInt8)
      field = static_cast<OdUInt8>(variant->getInt8());
    else
      throw OdError_InvalidVariantType();
  }
};

// The class each object property holds. The DGN classes have no run-time
// class of their own: their test is the language's.
bool isOfPropertyClass(const char* name, OdRxObject* value)
{
  // Names are told apart here one by one, and the last test takes every name not listed. A new
  // object property of another class needs its own branch, or it will be checked as DGN host
  // services.
  const std::string n = name;
  if (n == "Database")
    return value->isKindOf(OdDbDatabase::desc());
  if (n == "DgnDatabase")
    return dynamic_cast<OdDgDatabase*>(value) != nullptr;
  if (n == "Services")
    return value->isKindOf(OdDbHostAppServicesObject::desc());
  return dynamic_cast<OdDgHostAppServices*>(value) != nullptr;
}

struct ObjectKind
{
  static OdRxObjectPtr get(const OdRxObjectPtr& field) { return field; }
  static void put(OdRxObjectPtr& field, OdRxObject* value, const char* name)
  {
    // Null passes the check and clears the property. The test comes before the assignment, so a
    // refused object leaves the old one in place.
    if (value && !isOfPropertyClass(name, value))
      throw OdError_NotThatKindOfClass(value->isA(), OdRxObject::desc());
    field = value;
  }
};

// Has no put: the matching PUT macro throws before any kind is asked.
struct ReadOnlyObjectKind
{
  static OdRxObjectPtr get(const OdRxObjectPtr& field) { return field; }
};

template <class Kind> struct Access;

// DGN_PROPERTY picks these by pasting the row's kind onto the prefix, and they rely on the names
// `record` and `value` of the method they expand in. A new kind needs a GET, a PUT and an INIT
// macro.
#define DGN_PROPERTY_GET_String(Member) return StringKind::get(record.Member);
#define DGN_PROPERTY_PUT_String(Member, Name) StringKind::put(record.Member, value);
#define DGN_PROPERTY_GET_StringArray(Member) return StringArrayKind::get(record.Member);
#define DGN_PROPERTY_PUT_StringArray(Member, Name) StringArrayKind::put(record.Member, value);
#define DGN_PROPERTY_GET_Bool(Member) return BoolKind::get(record.Member);
#define DGN_PROPERTY_PUT_Bool(Member, Name) BoolKind::put(record.Member, value);
#define DGN_PROPERTY_GET_Byte(Member) return ByteKind::get(record.Member);
#define DGN_PROPERTY_PUT_Byte(Member, Name) ByteKind::put(record.Member, value);
#define DGN_PROPERTY_GET_Object(Member) return ObjectKind::get(record.Member);
#define DGN_PROPERTY_PUT_Object(Member, Name) ObjectKind::put(record.Member, value, Name);
// Passes the field's name as text, since the two read-only properties are read from different
// places.
#define DGN_PROPERTY_GET_ReadOnlyObject(Member) return readOnlyValue(record, #Member);
#define DGN_PROPERTY_PUT_ReadOnlyObject(Member, Name) throw OdError(eNotImplementedYet);

// The line-style importer is the module's, not the record's.
OdRxObjectPtr readOnlyValue(const DgnProperties& record, const char* member)
{
  // Compares the field name of the table row, not the property name. Renaming the field without
  // this string would hand out the line-style importer as the weight table.
  if (std::string(member) == "lineWeightsMap")
    return record.lineWeightsMap;
  return lineStyleImporterSlot();
}
} // namespace

// One descriptor class per property; the name is built once per process.
#define DGN_PROPERTY(Name, Kind, Member, Default)                                                     \
  class _##Name##_PropDesc : public OdRxPropDesc                                                      \
  {                                                                                                   \
  public:                                                                                             \
    OdString name() const override                                                                    \
    {                                                                                                 \
      static const OdString s_name(#Name);                                                            \
      return s_name;                                                                                  \
    }                                                                                                 \
    OdRxObjectPtr get(const OdRxObject* pThis) const override                                         \
    {                                                                                                 \
      const DgnProperties& record = *static_cast<const DgnProperties*>(pThis);                        \
      DGN_PROPERTY_GET_##Kind(Member)                                                                 \
    }                                                                                                 \
    void put(OdRxObject* pThis, OdRxObject* value) override                                           \
    {                                                                                                 \
      DgnProperties& record = *static_cast<DgnProperties*>(pThis);                                    \
      (void)record;                                                                                   \
      DGN_PROPERTY_PUT_##Kind(Member, #Name)                                                          \
    }                                                                                                 \
  };
#include "importer/DgnPropertyTable.def"

// The table's defaults are assigned after the initializers in the class have run, so where the two
// differ the table wins.
DgnProperties::DgnProperties()
{
#define DGN_PROPERTY_INIT_String(Member, Default) Member = Default;
#define DGN_PROPERTY_INIT_StringArray(Member, Default) Member = Default;
#define DGN_PROPERTY_INIT_Bool(Member, Default) Member = Default;
#define DGN_PROPERTY_INIT_Byte(Member, Default) Member = Default;
#define DGN_PROPERTY_INIT_Object(Member, Default) Member = Default;
// Empty on purpose: a read-only row takes no default from the table, and its member is not touched
// here.
#define DGN_PROPERTY_INIT_ReadOnlyObject(Member, Default)
#define DGN_PROPERTY(Name, Kind, Member, Default) DGN_PROPERTY_INIT_##Kind(Member, Default)
#include "importer/DgnPropertyTable.def"
  // Made per record, so a change to one importer's weights does not reach another's.
  lineWeightsMap = OdDgnImportLineWeightsMapImpl::createObject();
}

OdSmartPtr<DgnProperties> DgnProperties::create()
{
  // The constructor is protected; the implementation template derives from the class and adds the
  // reference count.
  return OdRxObjectImpl<DgnProperties>::createObject();
}

// Each descriptor is entered under the name it reports itself, so the key and its name() cannot
// differ. The map's reference keeps it alive after the local pointer goes.
void DgnProperties::fillPropertyMap(OdRxDictionary* map)
{
#define DGN_PROPERTY(Name, Kind, Member, Default)                                                     \
  {                                                                                                   \
    OdSmartPtr<_##Name##_PropDesc> desc = OdRxObjectImpl<_##Name##_PropDesc>::createObject();         \
    map->putAt(desc->name(), desc.get());                                                             \
  }
#include "importer/DgnPropertyTable.def"
}

OdRxDictionaryPtr DgnProperties::propertyMap() const
{
  static std::once_flag s_once;
  static OdRxDictionaryPtr s_map;
  // Threads that come first together wait for one build. If filling throws, the flag stays unset
  // and the next call starts over with a new dictionary, not the half-filled one.
  std::call_once(s_once, [] {
    s_map = odrxCreateRxDictionary();
    fillPropertyMap(s_map.get());
  });
  return s_map;
}

namespace
{
// Returns the smart pointer rather than the bare variant, because get boxes a fresh object that
// nothing else holds. An object property is not a variant and throws here.
OdRxVariantPtr valueOf(const DgnProperties& record, const char* name)
{
  OdRxObjectPtr value = record.getAt(OdString(name));
  OdRxVariantPtr variant = OdRxVariant::cast(value.get());
  if (variant.isNull())
    throw OdError_InvalidVariantType();
  return variant;
}
} // namespace

// Only the presence of a box has been checked before the value is read, so the name must be that
// of a boolean property.
bool DgnProperties::getBool(const char* name) const
{
  return valueOf(*this, name)->getBool();
}

OdInt64 DgnProperties::getInteger(const char* name) const
{
  OdRxVariantPtr v = valueOf(*this, name);
  // Bytes are unsigned: 255 is the view index "choose for me".
  if (v->varType() == OdVariant::kInt8)
    return static_cast<OdUInt8>(v->getInt8());
  // Strings, arrays and booleans end here. A byte property that was put as a bool does not, as it
  // is stored and boxed as a byte.
  throw OdError_InvalidVariantType();
}

OdString DgnProperties::getString(const char* name) const
{
  return valueOf(*this, name)->getString();
}

OdRxObjectPtr DgnProperties::getObject(const char* name) const
{
  // Asked first so that an unknown name is an error, while a null result means a known property
  // that is not set.
  if (!has(OdString(name)))
    throw OdError(eKeyNotFound);
  return getAt(OdString(name));
}

OdRxObjectPtr moduleLineStyleImporter()
{
  return lineStyleImporterSlot();
}

// Null empties the slot and drops the module's reference.
void setModuleLineStyleImporter(OdRxObject* importer)
{
  lineStyleImporterSlot() = importer;
}
} // namespace TD_DGN_IMPORT
