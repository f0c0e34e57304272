#include "models/DgModelElementHooks.h"

#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"

namespace
{
void modelUnitsAndOrigin(const OdDgModel& model, double& unitScale, OdGePoint3d& origin)
{
  unitScale = model.convertUORsToWorkingUnits(1.0);
  origin = model.getGlobalOrigin();
}

double modelUorsPerWorkingUnit(const OdDgModel& model)
{
  return model.convertWorkingUnitsToUORs(1.0);
}
} // namespace

void odDgRegisterModelElementHooks()
{
  OdDgElementHooks& hooks = odDgElementHooks();
  hooks.modelUnitsAndOrigin = &modelUnitsAndOrigin;
  hooks.modelUorsPerWorkingUnit = &modelUorsPerWorkingUnit;
}
