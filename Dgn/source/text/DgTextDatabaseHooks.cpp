// The text side of the database: its font and text style tables and the
// text settings of a new drawing.
#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "database/DgTableCast.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"

OdSmartPtr<OdDgFontTable> OdDgDatabase::getFontTable(int mode)
{
  return odDgCastTable<OdDgFontTable>(getBuiltinTable(kDgFontTable, mode));
}
OdSmartPtr<OdDgTextStyleTable> OdDgDatabase::getTextStyleTable(int mode)
{
  return odDgCastTable<OdDgTextStyleTable>(getBuiltinTable(kDgTextStyleTable, mode));
}

namespace
{
// The text settings and the default text style of a new drawing.
void setUpNewText(OdDgDatabase& db)
{
  db.getTextStyleTable(kDgOpenForWrite)->setUpDefaults();
}
} // namespace

void odDgRegisterTextDatabaseHooks()
{
  OdDgDatabaseHooks& hooks = odDgDatabaseHooks();
  hooks.kindClass[kDgFontTableClass] = &OdDgFontTable::desc;
  hooks.kindClass[kDgTextStyleTableClass] = &OdDgTextStyleTable::desc;
  hooks.setUpNewText = &setUpNewText;
  hooks.textNodeNumber = [](const OdDgElement& element) -> OdUInt32 {
    const auto* node = dynamic_cast<const OdDgTextNodeElement*>(&element);
    return node ? node->getTextNodeNumber() : 0;
  };
  hooks.setTextNodeNumber = [](OdDgElement& element, OdUInt32 number) {
    auto* node = dynamic_cast<OdDgTextNodeElement*>(&element);
    return node && node->setTextNodeNumber(number) == eOk;
  };
}
