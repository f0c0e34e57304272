#include "models/DgModelElementHooks.h"

#include <cmath>

#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"
#include "models/DgModelReactor.h"
#include "models/DgModelRecord.h"
#include "models/DgViewClasses.h"
#include "storage/DgFiler.h"
#include "OdGsDevice.h"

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
// The model's record in its filer form, then whether the model had its
// header: a model being made or read keeps its name and description apart
// until the header comes, and an undo must not give it one.
void writeUndoForm(const OdDgModel& model, OdDgFiler& filer)
{
  CDGModel record = model.fields();
  record.writeToFiler(filer);
  filer.writeInt8(model.headerData().size() >= CDGModel::kFixedSize ? 1 : 0);
}

// The scales a model draws by: the two line-style scale flags, the
// line-style scale and the sheet's annotation scale.
bool sameScales(const CDGModel& a, const CDGModel& b)
{
  constexpr OdUInt32 kScaleFlags = (1u << 5) | (1u << 13);
  return (a.getFlags() & kScaleFlags) == (b.getFlags() & kScaleFlags) &&
         std::fabs(a.getInfo().lineStyleScale - b.getInfo().lineStyleScale) <= 1e-10 &&
         std::fabs(a.sheetDefinition().getAnnotationScale() - b.sheetDefinition().getAnnotationScale()) <= 1e-10;
}

void readUndoForm(OdDgFiler& filer, OdDgModelFilerForm& form)
{
  // A fresh record: what the image holds is put back, not merged with the
  // model's present name.
  CDGModel record;
  record.readFromFiler(filer);
  const bool hadHeader = filer.readInt8() != 0;
  form.header = hadHeader ? record.toStreamAsIs() : OdDgByteArray();
  form.name = record.getName();
  form.description = record.getDescription();
  form.workingUnitKind = record.getWorkingUnitKind();
  form.listsRead = record.elementListsRead();
  form.graphic = record.graphicElements();
  form.control = record.controlElements();
}

void tookUndoForm(OdDgModel& model, const OdDgByteArray& oldHeader, bool listsRead)
{
  if (listsRead)
    model.setDisplayArrayDirty();
  // Only a model a graphics system shows draws again at the new scale.
  const OdGsCache* node = model.gsNode();
  if (!node || !node->model())
    return;
  CDGModel before;
  if (oldHeader.size() >= CDGModel::kFixedSize)
    before.readFromStream(&oldHeader);
  if (!sameScales(before, model.fields()))
    odDgNotifyModelScaleChanged(model);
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
  hooks.modelWriteUndoForm = &writeUndoForm;
  hooks.modelReadUndoForm = &readUndoForm;
  hooks.modelTookUndoForm = &tookUndoForm;
}
