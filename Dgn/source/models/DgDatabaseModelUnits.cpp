// The database's view of a model's units: the factor between its units
// modes, which the model's own unit definitions give.
#include "database/DgDatabase.h"

double OdDgDatabase::unitsModeFactor(const OdDgModel& model, OdInt32 mode)
{
  if (mode < 0 || mode > 4)
    return 1.0;
  return model.getUnitConversionFactor(model.getWorkingUnitKind(), mode);
}
