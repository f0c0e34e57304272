#include "module/DgDatabaseSideClasses.h"

#include "registry/DgRegistryClasses.h"
#include "ec/DgECClass.h"
#include "database/DgV7Module.h"
#include "elements/DgMaterialPattern.h"
#include "rsc/DgLineStyleResources.h"
#include "models/DgPenTable.h"
#include "storage/DgFiler.h"
#include "variables/DgExpressionItems.h"
#include "OdRxObjectImpl.h"

namespace
{
// The line style resources made through their named classes.
template <int Kind>
OdRxObjectPtr makeResource()
{
  if (Kind == 0xFFFF)
    return OdRxObjectPtr(OdDgLineStyleUnknownResource::createWithKind(0xFFFF));
  return OdRxObjectPtr(OdDgLineStyleResource::createByKind(Kind));
}

template <class T>
void registerOne(std::vector<std::function<void()>>& undo)
{
  T::rxInit();
  undo.push_back([] { T::rxUninit(); });
}

void registerNamed(const char* name, std::vector<std::function<void()>>& undo)
{
  OdDgNamedClass* cls = odDgFindNamedClass(OdString(name));
  cls->rxInit();
  undo.push_back([cls] { cls->rxUninit(); });
}
} // namespace

void odDgRegisterDatabaseSideClasses(std::vector<std::function<void()>>& undo)
{
#define DG_REG_ABSTRACT(Name, Parent)
#define DG_REG_CLASS(Name, Parent)
#define DG_REG_NAMED_MAKE(Name, Parent, Kind) odDgFindNamedClass(OdString(#Name))->setMaker(&makeResource<Kind>);
#include "registry/DgRegistryClasses.def"
#undef DG_REG_NAMED_MAKE
#undef DG_REG_CLASS
#undef DG_REG_ABSTRACT
#define DG_REG_ABSTRACT(Name, Parent) registerOne<Name>(undo);
#define DG_REG_CLASS(Name, Parent) registerOne<Name>(undo);
#define DG_REG_NAMED(Name, Parent) registerNamed(#Name, undo);
#include "registry/DgRegistryClasses.def"
#undef DG_REG_NAMED
#undef DG_REG_CLASS
#undef DG_REG_ABSTRACT
  registerOne<OdDgXAttributeSet>(undo);
}

