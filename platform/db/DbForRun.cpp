#include "OdDbDatabase.h"

#include "OdError.h"

void OdDbDatabase::initialize(OdDb::MeasurementValue measurement)
{
  if (!m_blockTableId.isNull())
    throw OdError(eInvalidInput);
  createDefaultContents();
  setMEASUREMENT(measurement);
}
