// The database's view of a model's name and units: the name a model being
// loaded starts with, the switch of its units mode and the factor between
// its units modes, which the model's own unit definitions give.
#include <array>
#include <cmath>

#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "models/DgViewClasses.h"

double OdDgDatabase::unitsModeFactor(const OdDgModel& model, OdInt32 mode)
{
  if (mode < 0 || mode > 4)
    return 1.0;
  return model.getUnitConversionFactor(model.getWorkingUnitKind(), mode);
}

namespace
{
void nameNewModel(OdDgModel& model, const OdString& name)
{
  model.setName(name);
}

OdUInt64 modelOwnHandle(const OdDgModel& model)
{
  const OdUInt64 handle = model.fields().ownHandle();
  return handle == CDGModel::kUnassignedHandle ? 0 : handle;
}

// The range a saved header carries: the model's extents in design
// resolution units, truncated toward zero. A box with a coordinate past
// the 64-bit range (an empty box among them) keeps the range the header
// had. Attached files not read yet are not read for it.
void storeRangeFromExtents(const OdDgModel& model, CDGModel& record)
{
  OdGeExtents3d extents;
  odDgModelExtentsWithoutReading(model, extents);
  const double factor = record.getUnitConversionFactor(model.getWorkingUnitKind(), 0);
  const OdGePoint3d corners[2] = {extents.minPoint(), extents.maxPoint()};
  std::array<OdInt64, 6> range;
  // 2^63: the first magnitude a signed 64-bit value cannot hold.
  const double limit = 9223372036854775808.0;
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < 3; ++k)
    {
      const double v = corners[c][k] * factor;
      if (!(std::fabs(v) < limit))
        return;
      range[static_cast<std::size_t>(c * 3 + k)] = static_cast<OdInt64>(v);
    }
  OdDgModelInfo info = record.getInfo();
  info.range = range;
  record.setInfo(info);
}

// The record written anew: the stored entry count of the storages just
// written and the time of the save. A header the record could not take
// whole (units it had to replace, a linkage area outside its data) goes back
// as held rather than repaired behind the file's back; a model with no full
// header of its own yet (a new one) gets one.
std::vector<OdUInt8> modelHeaderForSave(const OdDgModel& model, OdUInt32 entryCount)
{
  CDGModel record = model.fields();
  if (model.headerData().size() >= CDGModel::kFixedSize && (record.unitsRepaired() || record.linkageAreaIgnored()))
    return model.headerData();
  // The table gives a model without a header the handle of its element.
  if (record.ownHandle() == CDGModel::kUnassignedHandle && !model.elementId().isNull())
    record.setOwnHandle(model.elementId().getHandle());
  storeRangeFromExtents(model, record);
  return record.toStream(entryCount);
}

double switchModelUnits(OdDgModel& model, int mode)
{
  return model.switchUnitsMode(mode);
}
} // namespace

void odDgRegisterModelDatabaseHooks()
{
  OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  hooks.nameNewModel = &nameNewModel;
  hooks.modelOwnHandle = &modelOwnHandle;
  hooks.modelHeaderForSave = &modelHeaderForSave;
  hooks.switchModelUnits = &switchModelUnits;
  hooks.createDefaultModel = [](OdDgDatabase& db, bool is3d) { return odDgCreateDefaultModel(&db, is3d); };
  hooks.addModel = [](OdDgDatabase& db, OdDgModel* model, bool createViewGroup) {
    return odDgModelTableAdd(&db, model, createViewGroup);
  };
  hooks.modelByName = [](OdDgDatabase& db, const OdString& name) { return odDgModelTableGetAt(&db, name); };
  hooks.modelByEntryId = [](OdDgDatabase& db, OdUInt32 entryId) { return odDgModelTableGetAtEntryId(&db, entryId); };
  hooks.maxModelEntryId = [](const OdDgDatabase& db) { return odDgModelTableMaxEntryId(&db); };
  hooks.nextModelEntryId = [](OdDgDatabase& db) { return odDgModelTableNextEntryId(&db); };
}
