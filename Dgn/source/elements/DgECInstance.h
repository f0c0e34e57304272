// Run-time classes of EC class instances: the generic instance of any EC
// class and one class per standard custom-attribute class of the schemas
// DGN files carry (DgECInstanceClasses.def), so that code tests and casts
// an instance by class. The instance factory hands out an object of the
// standard class where the class reference names one.
#pragma once

#include <functional>
#include <memory>
#include <vector>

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

private:
  OdDgElementId m_bound;
  OdDgECSchemaReference m_containerSchema;
};

// Each standard class knows its class reference from construction.
#define DG_EC_CA_CLASS(Name, SchemaId)                                                              \
  class OdDg##Name##ClassInstance : public OdDgECClassInstance                                     \
  {                                                                                                \
    RX_DECLARE_MEMBERS(OdDg##Name##ClassInstance);                                                 \
                                                                                                   \
  public:                                                                                          \
    OdDg##Name##ClassInstance();                                                                   \
  };
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_CLASS

// One schema of the standard custom-attribute classes.
struct OdDgECStandardSchema
{
  const char* name;
  const char* version;
  const char* prefix;
};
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
// Whether a schema name read from a file is the listed one ("*_Rest": any
// one-word prefix before "_Rest").
bool odDgECSchemaNameMatches(const OdString& schemaName, const char* listed);
const OdDgECStandardClass* odDgFindStandardECClass(const OdString& schemaName, const OdString& className);

// A new counted instance for the class reference: of the standard class
// where the reference names one (its schema prefix bound, the version
// kept as given so the class key reads back unchanged; the standard one
// when none is given), else an OdDgECCustomClassInstance. Made directly,
// whether or not the classes are registered. Made for a database, the
// instance is registered there (OdDgDatabase::registerECInstance) and
// leaves the registry when it goes.
std::shared_ptr<OdDgECClassInstance> odDgCreateECClassInstance(const OdString& schemaName,
                                                               const OdString& schemaVersion,
                                                               const OdString& className,
                                                               OdDgDatabase* db = nullptr);

// Registers OdDgECClassInstance, then OdDgECCustomClassInstance and every
// standard class, and records the unregistrations in `undo` (run newest
// first).
void odDgRegisterECInstanceClasses(std::vector<std::function<void()>>& undo);
