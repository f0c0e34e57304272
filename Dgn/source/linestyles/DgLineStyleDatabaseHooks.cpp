// The line style side of the database: its multiline style, line style
// and line style definition tables.
#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "database/DgTableCast.h"
#include "linestyles/DgTableRecordClasses.h"

OdSmartPtr<OdDgMultilineStyleTable> OdDgDatabase::getMultilineStyleTable(int mode)
{
  return odDgCastTable<OdDgMultilineStyleTable>(getBuiltinTable(kDgMultilineStyleTable, mode));
}
OdSmartPtr<OdDgLineStyleTable> OdDgDatabase::getLineStyleTable(int mode)
{
  return odDgCastTable<OdDgLineStyleTable>(getBuiltinTable(kDgLineStyleTable, mode));
}
OdSmartPtr<OdDgLineStyleDefTable> OdDgDatabase::getLineStyleDefTable(int mode)
{
  return odDgCastTable<OdDgLineStyleDefTable>(getBuiltinTable(kDgLineStyleDefTable, mode));
}

void odDgRegisterLineStyleDatabaseHooks()
{
  OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  hooks.kindClass[kDgMultilineStyleTableClass] = &OdDgMultilineStyleTable::desc;
  hooks.kindClass[kDgLineStyleTableClass] = &OdDgLineStyleTable::desc;
  hooks.kindClass[kDgLineStyleDefTableClass] = &OdDgLineStyleDefTable::desc;
}
