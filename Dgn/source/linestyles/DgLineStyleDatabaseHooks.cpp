// The line style side of the database: its multiline style, line style
// and line style definition tables.
#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "database/DgTableCast.h"
#include "database/DgBuiltInLineStyles.h"
#include "linestyles/DgLineStyleRecord.h"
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

namespace
{
// A record of a built-in line code: its entry id and the strokes as simple
// dashes (a stroke's width is the dash's shape scale, as for the table's
// own built-in codes), the drawing data valid and the drawing flag clear.
OdDgElementPtr createBuiltInLineStyle(const OdDgBuiltInLineStyle& style)
{
  OdDgLineStyleTableRecordPtr record = OdDgLineStyleTableRecord::createObject();
  record->setEntryId(style.entryId);
  OdDgLineStyleTableRecordImpl data = record->fields();
  std::vector<OdDgLineStyleSimpleDash> dashes;
  for (const OdDgLineStyleStroke& stroke : style.strokes)
  {
    OdDgLineStyleSimpleDash dash;
    dash.length = stroke.length;
    dash.shapeScale = stroke.width;
    dashes.push_back(dash);
  }
  data.setSimplePattern(dashes, style.patternLength);
  record->setDrawingData(data);
  return OdDgElementPtr(record.get());
}
} // namespace

void odDgRegisterLineStyleDatabaseHooks()
{
  OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  hooks.createBuiltInLineStyle = &createBuiltInLineStyle;
  hooks.kindClass[kDgMultilineStyleTableClass] = &OdDgMultilineStyleTable::desc;
  hooks.kindClass[kDgLineStyleTableClass] = &OdDgLineStyleTable::desc;
  hooks.kindClass[kDgLineStyleDefTableClass] = &OdDgLineStyleDefTable::desc;
}
