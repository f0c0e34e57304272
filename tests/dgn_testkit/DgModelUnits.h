// A model whose storage and master units are one unit of `uorsPerUnit`
// resolution units, for the tests of what the units change: with the
// model working in resolution units a length of 1000 reads 1 in master
// units.
#pragma once

#include "database/DgDatabase.h"
#include "elements/DgUnitDefinition.h"
#include "models/DgModelRecord.h"
#include "tables/DgTables.h"

#include <gtest/gtest.h>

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

// A 3D model of the database, entry 7, whose working units are its master
// units (code 12): one resolution unit is a fraction of a working unit
// there, so what enters it changes size.
inline OdDgModelPtr modelInMasterUnits(OdDgDatabase& db)
{
  OdDgModelPtr model = OdDgModel::createObject();
  model->setEntryId(7);
  CDGModel record;
  record.setName(OdString("Sheet"));
  record.set3d(true);
  model->setHeaderData(record.toStreamAsIs());
  db.addElement(model.get(), 0);
  db.getModelTable()->add(model->elementId());
  model->setMasterUnitCode(12);
  EXPECT_EQ(model->setWorkingUnitKind(3), eOk);
  return model;
}
} // namespace dgntest
