// The value store of the standard custom-attribute classes: an EC class
// instance that knows the property definitions of its class and takes only
// values of defined names, converted to the defined type. The typed
// classes of DgECInstanceClasses.def are built on it (elements/
// DgECInstance.h).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "ec/DgECValueTexts.h"
#include "elements/DgItemTypes.h"
#include "OdArray.h"
#include "OdGePoint3d.h"
#include "OdRxObject.h"
#include "OdTimeStamp.h"
#include "xml/DgProcessedXml.h"

typedef std::vector<OdDgECClassInstancePtr> OdDgECClassInstanceArray;

// One property of a standard class: its name, its type code, for a struct
// the class of its values, and whether it holds an array.
struct OdDgECPropertyDefinition
{
  enum TypeCode
  {
    kStruct = 0,
    kString = 1,
    kDouble = 2,
    kInt = 3,
    kLong = 4,
    kBoolean = 5,
    kDateTime = 6,
    kPoint3d = 7,
    kBinary = 8
  };
  OdString name;
  int type = kString;
  // The struct class: its class name and its schema (for a class of the
  // class table, the schema's full name); empty for other types.
  OdString structClass;
  OdString structSchema;
  OdString structVersion;
  OdString structPrefix;
  bool isArray = false;
};

// A date-time text of instance XML ("2021-07-04T18:30:05.250", the time
// and its fraction optional) as the tick count values store
// (odDgTimeStampToBinXmlTicks); false for text of another form.
bool odDgECParseIsoDateTime(const OdString& text, OdUInt64& ticks);

// Converts `value` into the type and array form of `definition`, filling
// `result` (named as the value). False when the value cannot take that
// form; the result then holds only the name. An empty value is taken as it
// is, except by a struct definition without a class. Struct values are
// accepted only when every entry is an instance of the definition's class
// (a null entry refuses the value); the result holds copies of them.
bool odDgConvertECValue(const OdDgECPropertyInstance& value, const OdDgECPropertyDefinition& definition,
                        OdDgECPropertyInstance& result);

// Brings a value kept under an EC property of a schema to the property's
// type after the property changed: the value becomes the property's empty
// value (its name; its type and array form; a struct holds a new instance
// of its class where `db` holds that class's schema, an array of structs is
// empty) holding the old value converted as odDgConvertECValue converts,
// or, when it does not convert, that empty value alone. Struct values are
// compared with the property's own struct class. A null definition, or an
// object that is no EC property, changes nothing.
void odDgConvertECPropertyValue(OdDgECPropertyInstance& value, const OdRxObjectPtr& definition, OdDgDatabase* db);

// Whether `instance`'s class is the definition's struct class.
bool odDgECIsOfStructClass(const OdDgECClassInstance& instance, const OdDgECPropertyDefinition& definition);

// An EC class instance that holds the definitions of its class (in name
// order, code point by code point) and whose guarded value operations take
// only values of defined names, in the defined type. Struct values hold
// copies of the instances given, owned by the value.
class OdDgECDefaultClassInstanceImpl : public OdDgECClassInstance
{
public:
  // Definitions.
  OdUInt32 getPropertyDefinitionCount() const { return static_cast<OdUInt32>(m_definitions.size()); }
  // A default definition (type string, no name) past the end.
  OdDgECPropertyDefinition getPropertyDefinitionAt(OdUInt32 index) const;
  // Replaces the definition of the same name or adds one.
  void addPropertyDefinition(const OdDgECPropertyDefinition& definition);
  bool removePropertyDefinitionAt(OdUInt32 index);
  const OdDgECPropertyDefinition* findPropertyDefinition(const OdString& name) const;
  // Exact names, not encoded first.
  bool hasPropertyDefinition(const OdString& name) const { return findPropertyDefinition(name) != nullptr; }
  bool hasPropertyDefinition(const OdDgECPropertyDefinition& definition) const
  {
    return hasPropertyDefinition(definition.name);
  }
  // Takes the four texts of `cls` as they are (no schema lookup, no class
  // rule, nothing marked changed) and replaces every definition with
  // those given, in order: of two of one name the later stays. The values
  // stay as they are.
  void setClassDefinition(const OdDgECClassReference& cls, const OdArray<OdDgECPropertyDefinition>& definitions);

  // Values. Each setter refuses (false, nothing changed) a name without a
  // definition and a value that does not convert to its definition, and
  // stores the converted value. Generic callers (copies, readers) reach
  // the check through the instance's own setPropertyValue.
  bool setPropertyValue(const OdDgECPropertyInstance& value) override;
  bool addPropertyValue(const OdDgECPropertyInstance& value) { return setPropertyValue(value); }
  // Replaces the value at `index`; false past the end and when another
  // position holds a value of that name.
  bool setPropertyValueAt(OdUInt32 index, const OdDgECPropertyInstance& value) override;
  // Null when no value has that name.
  const OdDgECPropertyInstance* findPropertyValue(const OdString& name) const;
  // `value` converted for the definition of its name (exact comparison)
  // into `converted`, as the setters store it: odDgConvertECValue. False
  // without a definition or when the value does not convert.
  bool convertPropertyValue(const OdDgECPropertyInstance& value, OdDgECPropertyInstance& converted) const;
  // The conversions to each property type, as odDgConvertECValue makes
  // them for a definition of that type and array form: `result` gets the
  // value's name and, when true is answered, the converted value.
  // convertToInteger makes a 64-bit value with `wide`, else a 32-bit one.
  static bool convertToStruct(const OdDgECPropertyInstance& value, OdDgECPropertyInstance& result,
                              const OdDgECClassReference& structClass, bool isArray);
  // The same for the struct class a definition names, as it holds it.
  static bool convertToStruct(const OdDgECPropertyInstance& value, OdDgECPropertyInstance& result,
                              const OdDgECPropertyDefinition& definition);
  static bool convertToString(const OdDgECPropertyInstance& value, OdDgECPropertyInstance& result, bool isArray);
  static bool convertToDouble(const OdDgECPropertyInstance& value, OdDgECPropertyInstance& result, bool isArray);
  static bool convertToInteger(const OdDgECPropertyInstance& value, OdDgECPropertyInstance& result, bool isArray,
                               bool wide);
  static bool convertToBoolean(const OdDgECPropertyInstance& value, OdDgECPropertyInstance& result, bool isArray);
  static bool convertToDateTime(const OdDgECPropertyInstance& value, OdDgECPropertyInstance& result, bool isArray);
  static bool convertToPoint(const OdDgECPropertyInstance& value, OdDgECPropertyInstance& result, bool isArray);
  static bool convertToBinary(const OdDgECPropertyInstance& value, OdDgECPropertyInstance& result, bool isArray);
  // Date-times and their tick counts (odDgBinXmlTicksToTimeStamp), and a
  // point's text "x, y, z" (odDgECParsePoint).
  static OdTimeStamp ticksToDateTime(OdUInt64 ticks);
  static OdInt64 dateTimeToTicks(const OdTimeStamp& stamp);
  static OdGePoint3d parsePoint(const OdString& text);

  // Keeps a copy of the instance's XML content (the items of its element)
  // where the generic instance keeps it, so getXmlData and isXmlLoaded
  // answer the same through either entry, and reads it at once, item by
  // item in order, into values through the checked setters: a property's
  // text, a list's entries, a struct's element as an instance of the
  // struct class. Boolean words read as the generic reading takes them.
  // Stops at the first item
  // that names no property or does not convert and answers false; values
  // taken before it stay. Attributes of the element (xmlns) are no values.
  // Nesting deeper than a fixed bound is refused.
  bool setXmlData(const OdDgProcessedXmlItemList& xml) override;
  // The same for items made for this instance alone: taken over, not
  // copied.
  bool takeXmlData(OdDgProcessedXmlItemList&& xml);
  // Both for a reader that has a database: a struct entry whose schema the
  // database holds is made as a generic instance of the class stored
  // there, filed with that database. Without one (and through the forms
  // above, which pass the database this instance is bound to for its
  // schema, if any) the standard struct class is made where one exists.
  bool setXmlData(const OdDgProcessedXmlItemList& xml, OdDgDatabase* db);
  bool takeXmlData(OdDgProcessedXmlItemList&& xml, OdDgDatabase* db);
  // The generic instance's deferred reading (setXmlData through
  // OdDgECClassInstance, then loadProperties) reads with this instance's
  // own definitions, struct lists included; a definition looked up
  // elsewhere is not needed.
  OdUInt32 parseXmlData(const OdDgECClassShape* definition) override;

  // The first reference binds the class; later ones of the same class and
  // schema take only version and prefix, others change nothing.
  void setClassReference(const OdString& schemaName, const OdString& prefix, const OdString& schemaVersion,
                         const OdString& className) override;
  using OdDgECClassInstance::setClassReference;

  // The store itself is no standard class (the generic answer, false);
  // the typed classes built on it answer true.

  // Copies carry the definitions and the XML content.
  std::shared_ptr<OdDgECClassInstance> createCopy() const override;
  // Takes the other's class reference and values. The definitions of a
  // source that has them are taken too; a source without any (a generic
  // instance) leaves this instance's definitions, so its values are still
  // checked and its setters still work.
  void copyFrom(const OdDgECClassInstance& other) override;

protected:
  OdDgECDefaultClassInstanceImpl() = default;

private:
  // The database the instance's own schema is looked up in, if any.
  OdDgDatabase* readerDatabase() const { return getSchemaDatabase() ? getSchemaDatabase() : getDatabase(); }
  bool readXml(const OdDgProcessedXmlItemList& xml, int depth, OdDgDatabase* db);
  bool readXmlItem(const OdDgProcessedXmlItem& item, int depth, OdDgDatabase* db);
  OdDgECClassInstancePtr readStruct(const OdDgECPropertyDefinition& definition, const OdDgProcessedXmlItemList& xml,
                                    int depth, OdDgDatabase* db) const;
  struct NameLess
  {
    bool operator()(const OdString& a, const OdString& b) const { return a.compare(b) < 0; }
  };
  std::map<OdString, OdDgECPropertyDefinition, NameLess> m_definitions;
};
