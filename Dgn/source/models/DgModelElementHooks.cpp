#include "models/DgModelElementHooks.h"

#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"
#include "models/DgViewClasses.h"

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
  hooks.modelWorldDraw = [](const OdDgModel& model, OdGiWorldDraw* wd) { return model.kindWorldDraw(wd); };
  hooks.modelSetAttributes = [](const OdDgModel& model, OdGiSubEntityTraits* traits) {
    return model.kindSetAttributes(traits);
  };
  hooks.modelGeomExtents = [](const OdDgModel& model, OdGeExtents3d& extents) { return model.kindGeomExtents(extents); };
  hooks.modelGeomExtentsForView = [](const OdDgModel& model, const OdDgElementId& view, OdGeExtents3d& extents) {
    return model.kindGeomExtentsForView(view, extents);
  };
  hooks.modelErase = [](OdDgModel& model, bool erasing) { return model.kindErase(erasing); };
  hooks.modelTransformBy = [](OdDgModel& model, const OdGeMatrix3d& xform) { return model.kindTransformBy(xform); };
  hooks.modelSetLevelFromModel = [](OdDgModel& model, bool withElements) { model.setLevelFromModel(withElements); };
  hooks.modelUorsPerWorkingUnit = &modelUorsPerWorkingUnit;
  hooks.isView = [](const OdDgElement& element) { return dynamic_cast<const OdDgView*>(&element) != nullptr; };
}
