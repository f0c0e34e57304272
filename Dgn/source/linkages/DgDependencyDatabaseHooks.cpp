// What the database reads of dependency linkages: the handles of the
// elements they name (dictionary records name their child tables so).
#include "database/DgDatabaseHooks.h"
#include "elements/DgElement.h"
#include "linkages/DgDependencyKinds.h"

namespace
{
void dependencyHandles(const OdDgElement& element, std::vector<OdUInt64>& handles)
{
  for (const auto& linkage : element.getLinkageObjects())
  {
    OdSmartPtr<OdDgDepLinkageElementIdImpl> dep = OdDgDepLinkageElementIdImpl::cast(linkage.get());
    if (dep.isNull())
      continue;
    for (OdUInt32 i = 0; i < dep->getCount(); ++i)
      handles.push_back(dep->getAt(i));
  }
}
} // namespace

void odDgRegisterDependencyDatabaseHooks()
{
  odDgDatabaseHooks().dependencyHandles = &dependencyHandles;
}
