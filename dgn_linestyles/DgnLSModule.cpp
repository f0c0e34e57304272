#include "OdDgnLSModule.h"

#include "OdDbDgnLSDraw.h"
#include "OdDbDgnLSModifiers.h"
#include "OdDbDgnLineStyles.h"
#include "OdDbEntity.h"
#include "OdDbSymbolTableRecord.h"
#include "OdRxClass.h"

const OdChar* const kOdDgnLSModuleName = L"AcDgnLS";

void OdDgnLSModule::initApp()
{
  odDbLSRegisterClasses();
  // What was attached before is released with the smart pointers addX
  // answers.
  OdDbLinetypeTableRecord::desc()->addX(OdDbDgnLSPE::desc(), &OdDbDgnLSDraw::instance());
  OdDbEntity::desc()->addX(OdDbDgnLSModifiersPE::desc(), &OdDbDgnLSXData::instance());
}

void OdDgnLSModule::uninitApp()
{
  OdDbEntity::desc()->delX(OdDbDgnLSModifiersPE::desc());
  OdDbLinetypeTableRecord::desc()->delX(OdDbDgnLSPE::desc());
  odDbLSUnregisterClasses();
}

OdRxModule* odDgnLSCreateModule(const OdString& moduleName)
{
  return OdRxStaticModule<OdDgnLSModule>::createModule(moduleName);
}
