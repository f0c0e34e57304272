// The colour table of a database: made on the first request for write,
// with the colours the drawing showed until then.
#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "database/DgTableCast.h"
#include "geometry/DgColorTableElement.h"
#include "tables/DgColorTable.h"
#include "tables/DgTables.h"
#include "OdError.h"

OdSmartPtr<OdDgColorTable> OdDgDatabase::getColorTable(int mode)
{
  if (m_colorTableId.isNull() && mode == kDgOpenForWrite)
  {
    // The colours are those index colours stood for until now: the drawing
    // palette or the default DGN palette, so nothing drawn changes colour.
    OdDgElementPtr table = odDgCreateElementFromRecord(odDgNewColorTableRecordBytes(odDgCurrentPalette(this)));
    if (table.isNull() || !table->isKindOf(OdDgColorTable::desc()))
      throw OdError(eNotThatKindOfClass);
    addElement(table.get(), 0);
    m_colorTableId = table->elementId();
    // Stored with the non-model elements, so a save keeps it.
    m_nonModel.push_back(m_colorTableId);
  }
  if (m_colorTableId.isNull())
    return OdSmartPtr<OdDgColorTable>();
  return odDgCastTable<OdDgColorTable>(createdTable(m_colorTableId, OdDgColorTable::desc(), mode, false));
}

void odDgRegisterColorTableDatabaseHooks()
{
  odDgDatabaseHooks().kindClass[kDgColorTableClass] = &OdDgColorTable::desc;
}
