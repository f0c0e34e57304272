// A model whose storage and master units are one unit of `uorsPerUnit`
// resolution units, for the tests of what the units change: with the
// model working in resolution units a length of 1000 reads 1 in master
// units.
#pragma once

#include "database/DgDatabase.h"
#include "elements/DgUnitDefinition.h"

namespace dgntest
{
inline void setOneUnitOf(OdDgModel& model, double uorsPerUnit)
{
  OdDgStorageUnitDefinition storage = model.getStorageUnit();
  storage.numerator = 1.0;
  storage.denominator = 1.0;
  storage.uorPerStorage = uorsPerUnit;
  model.setStorageUnit(storage);
  UnitDefinition master = model.getMasterUnit();
  master.numerator = 1.0;
  master.denominator = 1.0;
  model.setMasterUnit(master);
}
} // namespace dgntest
