// The custom line style names of a V7 file: a line style record per new
// name, and the converter's map from V7 style numbers to entry ids.
#include "OdError.h"
#include "linestyles/DgTableRecordClasses.h"
#include "v7io/tables/IsffTables.h"
#include "v7tov8/V7ToV8Converter.h"
#include "v7tov8/cells/V7CellConversions.h"

namespace
{
// Only the low 28 bits of a V7 custom line style number name the style.
constexpr OdUInt32 kLineStyleNumberMask = 0x0FFFFFFF;
// A new record: OdError(eNotInitializedYet) while its class is not
// registered.
OdSmartPtr<OdDgLineStyleTableRecord> newLineStyleRecord()
{
  OdRxClass* cls = OdDgLineStyleTableRecord::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  return OdSmartPtr<OdDgLineStyleTableRecord>(cls->create());
}
} // namespace

void odDgV7ConvertLineStyleNames(OdDgDgnV7ToV8Converter* converter, I_dgRecordsList* records, OdDgDatabase* database)
{
  if (!converter || !records || !database)
    throw OdError(eInvalidInput);
  converter->clearLineStyles();
  OdSmartPtr<OdDgLineStyleTable> table = database->getLineStyleTable(kDgOpenForWrite);
  if (table.isNull())
    throw OdError(eNotInDatabase);
  for (OdUInt32 r = 0; r < records->getCount(); ++r)
  {
    CRecHeader* record = records->getAt(r);
    if (!record || record->getType() != 66 || record->getLevel() != 23)
      continue;
    I_dgCustLineStyles* styles = odIsffInterface<I_dgCustLineStyles>(record);
    if (!styles)
      continue;
    for (OdUInt32 j = 0; j < styles->getEntryCount(); ++j)
    {
      const IsffLineStyleEntry entry = *styles->getEntry(j);
      if (entry.name.isEmpty())
        continue;
      const int number = static_cast<int>(static_cast<OdUInt32>(entry.number) & kLineStyleNumberMask);
      const OdDgElementId existing = table->getAt(entry.name);
      if (existing.isNull())
      {
        OdSmartPtr<OdDgLineStyleTableRecord> style = newLineStyleRecord();
        style->setName(entry.name);
        const OdResult added = table->add(style.get());
        if (added != eOk)
          throw OdError(added);
        converter->addLineStyle(number, static_cast<int>(style->getEntryId()));
      }
      else
      {
        const OdDgElementPtr found = existing.openObject();
        if (found.isNull())
          throw OdError(eWasErased);
        const OdSmartPtr<OdDgLineStyleTableRecord> style(found);
        converter->addLineStyle(number, static_cast<int>(style->getEntryId()));
      }
    }
  }
}

