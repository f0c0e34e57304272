// Run-time classes of EC class instances: the generic instance of any EC
// class and one class per standard custom-attribute class of the schemas
// DGN files carry (DgECInstanceClasses.def), so that code tests and casts
// an instance by class. The instance factory hands out an object of the
// standard class where the class reference names one.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ec/DgECCustomAttribute.h"
#include "ec/DgECReferences.h"
#include "elements/DgItemTypes.h"

// An instance of any EC class; what the factory makes for a class
// reference that names no standard class.
class OdDgECCustomClassInstance : public OdDgECClassInstance
{
  RX_DECLARE_MEMBERS(OdDgECCustomClassInstance);

public:
  OdDgECCustomClassInstance() = default;
  OdDgECCustomClassInstance(const OdString& schemaName, const OdString& schemaVersion, const OdString& className)
    : OdDgECClassInstance(schemaName, schemaVersion, className)
  {
  }
  // The element a custom instance describes, once a database-resident
  // element's cache built it; the null id before.
  void bindToElement(const OdDgElementId& element) { m_bound = element; }
  OdDgElementId boundElement() const { return m_bound; }
  // As a custom attribute: the schema of the definition that holds it,
  // empty while none does. The instance's own schema stays as read.
  const OdDgECSchemaReference& getContainerSchemaReference() const { return m_containerSchema; }
  void setContainerSchemaReference(const OdDgECSchemaReference& schema) { m_containerSchema = schema; }
  // setXmlData of items made for the instance alone (a custom attribute's
  // copy of its element): taken over instead of copied once more.
  void takeXmlData(OdDgProcessedXmlItemList&& items) { storeXmlData(std::move(items), false); }
  // setClassReference and the factory's binding in one for a new instance
  // of no database yet: named, bound to `db` and filed once, where the
  // way through setDatabase first takes the unfiled instance out of the
  // registry before filing it.
  void bindNew(const OdString& schemaName, const OdString& prefix, const OdString& schemaVersion,
               const OdString& className, OdDgDatabase* db);
  // Makes the instance one of `definition` (an EC class, item type or
  // custom item type): the instance takes the definition's class
  // reference, each value named after one of its properties is set up
  // afresh from that property (OdDgECPropertyInstance::initFromDefinition
  // with `db`), and with `addMissing` a property without a value gets one,
  // appended in the definition's order. Values of no property stay. Any
  // other object changes nothing.
  void conformToClass(const OdRxObject* definition, OdDgDatabase* db, bool addMissing);
  // A generic instance holds no definitions of its own (its class gives
  // them when its values are read): none is counted, any index gives the
  // empty definition (a string without a name), and adding or removing
  // one changes nothing.
  OdUInt32 getPropertyDefinitionCount() const { return 0; }
  OdDgECPropertyDefinition getPropertyDefinitionAt(OdUInt32) const { return OdDgECPropertyDefinition(); }
  void addPropertyDefinition(const OdDgECPropertyDefinition&) {}
  bool removePropertyDefinitionAt(OdUInt32) { return false; }

private:
  OdDgElementId m_bound;
  OdDgECSchemaReference m_containerSchema;
};

// Each standard class knows its class reference and the definitions of its
// properties from construction, keeps its values in the store it is built
// on and offers typed accessors named after the properties: get<P> and
// set<P> for a single value; get<P>Count, get<P>, set<P>, add<P> and
// remove<P> for an array (indexes past the end change nothing, getters
// answer a default). A boolean set to false is removed. Struct values are
// taken and handed out as copies; one of another class, or a null one, is
// not taken; a held generic instance of the struct class is answered as a
// typed copy, one of another class raises OdError_NotThatKindOfClass. A property whose accessor is named like one of the instance's
// own operations (SchemaName, Property) hides it in the typed class only:
// the instance's operation stays reachable through OdDgECClassInstance.
#define DG_EC_CA_CLASS(Name, SchemaId) class OdDg##Name##ClassInstance;
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_CLASS

#define DG_EC_CA_GET_SET(Name, Type, Arg)                                                           \
  Type get##Name() const;                                                                          \
  void set##Name(Arg value);
#define DG_EC_CA_ARRAY(Name, Type, Arg)                                                             \
  OdUInt32 get##Name##Count() const;                                                               \
  Type get##Name(OdUInt32 index) const;                                                            \
  void set##Name(OdUInt32 index, Arg value);                                                       \
  void add##Name(Arg value);                                                                       \
  void remove##Name(OdUInt32 index);
#define DG_EC_CA_ACCESSORS_String_Single(Name, S) DG_EC_CA_GET_SET(Name, OdString, const OdString&)
#define DG_EC_CA_ACCESSORS_Double_Single(Name, S) DG_EC_CA_GET_SET(Name, double, double)
#define DG_EC_CA_ACCESSORS_Int_Single(Name, S) DG_EC_CA_GET_SET(Name, OdInt32, OdInt32)
#define DG_EC_CA_ACCESSORS_Long_Single(Name, S) DG_EC_CA_GET_SET(Name, OdInt64, OdInt64)
#define DG_EC_CA_ACCESSORS_Boolean_Single(Name, S) DG_EC_CA_GET_SET(Name, bool, bool)
#define DG_EC_CA_ACCESSORS_DateTime_Single(Name, S) DG_EC_CA_GET_SET(Name, OdTimeStamp, const OdTimeStamp&)
#define DG_EC_CA_ACCESSORS_Struct_Single(Name, S)                                                   \
  DG_EC_CA_GET_SET(Name, std::shared_ptr<OdDg##S##ClassInstance>, const OdDgECClassInstancePtr&)
#define DG_EC_CA_ACCESSORS_String_Array(Name, S) DG_EC_CA_ARRAY(Name, OdString, const OdString&)
#define DG_EC_CA_ACCESSORS_Int_Array(Name, S) DG_EC_CA_ARRAY(Name, OdInt32, OdInt32)
#define DG_EC_CA_ACCESSORS_Struct_Array(Name, S)                                                    \
  DG_EC_CA_ARRAY(Name, std::shared_ptr<OdDg##S##ClassInstance>, const OdDgECClassInstancePtr&)

// Each class row closes the class before it and opens its own; the
// property rows after it declare its accessors.
struct OdDgECStandardClassListStart_
{
#define DG_EC_CA_CLASS(Name, SchemaId)                                                              \
  }                                                                                                \
  ;                                                                                                \
  class OdDg##Name##ClassInstance : public OdDgECDefaultClassInstanceImpl                          \
  {                                                                                                \
    RX_DECLARE_MEMBERS(OdDg##Name##ClassInstance);                                                 \
                                                                                                   \
  public:                                                                                          \
    OdDg##Name##ClassInstance();                                                                   \
    bool isStandardClass() const override { return true; }                                         \
    using OdDgECClassInstance::getSchemaName;                                                      \
    using OdDgECClassInstance::setProperty;
#define DG_EC_CA_PROPERTY(Class, Name, Type, Array, StructClass)                                    \
  DG_EC_CA_ACCESSORS_##Type##_##Array(Name, StructClass)
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_PROPERTY
#undef DG_EC_CA_CLASS
};

// The implementation names of the standard classes: the typed classes are
// complete objects themselves.
#define DG_EC_CA_CLASS(Name, SchemaId) typedef OdDg##Name##ClassInstance OdDg##Name##ClassInstanceImpl;
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_CLASS

// One schema of the standard custom-attribute classes: the columns of
// its DG_EC_SCHEMA row.
struct OdDgECStandardSchema
{
  // The full name; with anyFirstWord any one word may stand for its first
  // word (FirstWord AnyWord).
  const char* name;
  bool anyFirstWord;
  const char* version;
  const char* prefix;
  const char* listedVersion;
  const char* listedPrefix;
  const char* libraryPrefix;
  int libraryPosition;
};
// The schema rows of the class table, in table order.
const std::vector<OdDgECStandardSchema>& odDgStandardECSchemaRows();
// The name the list of standard schemas gives the row's schema: its full
// name.
OdString odDgStandardECSchemaListedName(const OdDgECStandardSchema& schema);
// One standard custom-attribute class: its EC class name, its schema and
// its run-time class (null while the classes are not registered).
struct OdDgECStandardClass
{
  const char* className;
  const OdDgECStandardSchema* schema;
  OdRxClass* (*desc)();
};
const std::vector<OdDgECStandardClass>& odDgStandardECClasses();
// The standard class of an EC class reference (schema name and class name,
// compared exactly), or null.
// Whether a schema name read from a file names the row's schema: its full
// name or, for a row of FirstWord AnyWord, "Rest" after any one word
// ("Word_Rest") or alone ("Rest").
bool odDgECSchemaNameMatches(const OdString& schemaName, const OdDgECStandardSchema& schema);
// The same for a schema given by its full name (a struct definition's
// schema); a name that is no row's matches only itself.
bool odDgECSchemaNameMatches(const OdString& schemaName, const char* standardName);
const OdDgECStandardClass* odDgFindStandardECClass(const OdString& schemaName, const OdString& className);

// A new counted instance for the class reference: of the standard class
// where the reference names one (its schema prefix bound, the version
// kept as given so the class key reads back unchanged; the standard one
// when none is given), else an OdDgECCustomClassInstance. The registry
// of the standard classes decides, so before the module starts every
// instance made here is a custom one. A standard instance belongs
// to no database; a custom one made for a database is registered there
// (OdDgDatabase::registerECInstance) and leaves the registry when it goes.
// The maker of standard instances under the bind rule
// (elements/DgECInstanceForms.h), which decides when a schema stored in
// the database makes the instance generic.
std::shared_ptr<OdDgECClassInstance> odDgCreateECClassInstance(const OdString& schemaName,
                                                               const OdString& schemaVersion,
                                                               const OdString& className,
                                                               OdDgDatabase* db = nullptr);
// A new instance of the standard class of a registry index (0 to 156),
// its schema named as given and its version taken when one is given; null
// for any other index.
std::shared_ptr<OdDgECClassInstance> odDgCreateStandardECClassInstance(int index, const OdString& schemaName,
                                                                       const OdString& schemaVersion);

// The registry of the standard classes: the index of each class, in the
// order of the class table (0 to 156), under its key: the class name, one
// blank, the schema's full name, compared exactly. A schema of FirstWord
// AnyWord is also found under another first word or none. Filled at module start (by
// odDgRegisterECInstanceClasses) and emptied at its stop; -1 for a class
// it does not hold, and for every class while it is empty.
OdString odDgStandardECClassKey(const OdString& className, const OdString& schemaName);
// Files the key unless it is there; the index is the number of keys filed
// before.
void odDgRegisterStandardECClass(const OdString& className, const OdString& schemaName);
void odDgRegisterStandardECClasses();
void odDgClearStandardECClassRegistry();
int odDgFindStandardECClassIndex(const OdString& className, const OdString& schemaName);
OdUInt32 odDgStandardECClassRegistrySize();
// The same by class reference (prefix and version are not looked at).
void odDgRegisterStandardECClass(const OdDgECClassReference& reference);
int odDgFindStandardECClass(const OdDgECClassReference& reference);
// The names the factory's callers know these by.
inline int odDgGetStandardECClassIndex(const OdDgECClassReference& reference)
{
  return odDgFindStandardECClass(reference);
}
inline void odDgClearStandardECClasses() { odDgClearStandardECClassRegistry(); }
// The class reference each standard class is built with, one builder per
// class (odDgMakeAlwaysExpandClassReference, ...), naming the schema by its
// full name, as the class's constructor binds it.
#define DG_EC_CA_CLASS(Name, SchemaId) OdDgECClassReference odDgMake##Name##ClassReference();
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_CLASS

// The definitions the class of registry index `index` records, in the
// order of its accessors (empty past the end).
const std::vector<OdDgECPropertyDefinition>& odDgStandardECClassDefinitions(int index);

// Registers OdDgECClassInstance, then OdDgECCustomClassInstance and every
// standard class, and records the unregistrations in `undo` (run newest
// first).
void odDgRegisterECInstanceClasses(std::vector<std::function<void()>>& undo);
