#include "elements/DgECInstance.h"

#include <string>

#include "database/DgDatabase.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgECClassInstance, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDgECCustomClassInstance, OdDgECClassInstance, OdDgECCustomClassInstance)

namespace
{
const OdDgECStandardSchema kSchemas[] = {
#define DG_EC_SCHEMA(Id, Name, Version, Prefix) {Name, Version, Prefix},
#define DG_EC_CA_CLASS(Name, SchemaId)
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_CLASS
#undef DG_EC_SCHEMA
};

// The counted object handed to a shared owner, which gives its one
// reference back instead of deleting.
template <class T>
std::shared_ptr<OdDgECClassInstance> makeCounted()
{
  OdDgECClassInstance* made = new OdRxObjectImpl<T, T>();
  return std::shared_ptr<OdDgECClassInstance>(made, [](OdDgECClassInstance* x) { x->release(); });
}

struct Maker
{
  const char* className;
  std::shared_ptr<OdDgECClassInstance> (*make)();
};
const Maker kMakers[] = {
#define DG_EC_CA_CLASS(Name, SchemaId) {#Name, &makeCounted<OdDg##Name##ClassInstance>},
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_CLASS
};

template <class T>
void registerOne(std::vector<std::function<void()>>& undo)
{
  T::rxInit();
  undo.push_back([] { T::rxUninit(); });
}
} // namespace

#define DG_EC_CA_CLASS(Name, SchemaId)                                                              \
  RX_CONS_DEFINE_MEMBERS(OdDg##Name##ClassInstance, OdDgECClassInstance, OdDg##Name##ClassInstance) \
  OdDg##Name##ClassInstance::OdDg##Name##ClassInstance()                                           \
  {                                                                                                \
    const OdDgECStandardSchema& s = kSchemas[SchemaId];                                            \
    bindClass(OdString(s.name[0] == '*' ? s.name + 2 : s.name), OdString(s.version), OdString(s.prefix), \
              OdString(#Name));                                                                    \
  }
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_CLASS

const std::vector<OdDgECStandardClass>& odDgStandardECClasses()
{
  static const std::vector<OdDgECStandardClass> classes = {
#define DG_EC_CA_CLASS(Name, SchemaId) {#Name, &kSchemas[SchemaId], &OdDg##Name##ClassInstance::desc},
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_CLASS
  };
  return classes;
}

bool odDgECSchemaNameMatches(const OdString& schemaName, const char* listed)
{
  if (listed[0] != '*')
    return schemaName == OdString(listed);
  // "*_Rest": one word without an underscore, then "_Rest".
  const std::string rest = listed + 1;
  const int length = schemaName.getLength();
  const int word = length - static_cast<int>(rest.size());
  if (word <= 0)
    return false;
  for (std::size_t i = 0; i < rest.size(); ++i)
    if (schemaName.getAt(word + static_cast<int>(i)) != static_cast<OdChar>(rest[i]))
      return false;
  return schemaName.find(OdChar('_')) == word;
}

const OdDgECStandardClass* odDgFindStandardECClass(const OdString& schemaName, const OdString& className)
{
  for (const OdDgECStandardClass& c : odDgStandardECClasses())
    if (className == OdString(c.className) && odDgECSchemaNameMatches(schemaName, c.schema->name))
      return &c;
  return nullptr;
}

std::shared_ptr<OdDgECClassInstance> odDgCreateECClassInstance(const OdString& schemaName,
                                                               const OdString& schemaVersion,
                                                               const OdString& className, OdDgDatabase* db)
{
  const OdDgECStandardClass* standard = odDgFindStandardECClass(schemaName, className);
  std::shared_ptr<OdDgECClassInstance> made;
  if (!standard)
  {
    made = makeCounted<OdDgECCustomClassInstance>();
    made->bindClass(schemaName, schemaVersion, OdString(), className);
  }
  else
  {
    const std::size_t at = static_cast<std::size_t>(standard - odDgStandardECClasses().data());
    made = kMakers[at].make();
    if (!schemaVersion.isEmpty())
      made->m_version = schemaVersion;
    // The name as the file spells it, prefix word included.
    made->m_schema = schemaName;
  }
  if (db)
  {
    made->m_database = db;
    db->registerECInstance(made.get());
  }
  return made;
}

void odDgRegisterECInstanceClasses(std::vector<std::function<void()>>& undo)
{
  registerOne<OdDgECClassInstance>(undo);
  registerOne<OdDgECCustomClassInstance>(undo);
#define DG_EC_CA_CLASS(Name, SchemaId) registerOne<OdDg##Name##ClassInstance>(undo);
#include "elements/DgECInstanceClasses.def"
#undef DG_EC_CA_CLASS
}
