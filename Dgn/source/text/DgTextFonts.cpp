/*
 * Reads a drawing's font records into a font table, and answers font names by number under one
 * shared lock.
 */
#include "text/DgTextFonts.h"

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgRecordFields.h"
#include "OdError.h"
#include "text/DgTextTableClasses.h"
#include "rsc/DgFontTable.h"
#include "rsc/DgRscFontMap.h"

#include <mutex>

bool odDgReadFontRecord(const OdDgElement& element, CDGFontPtr& out)
{
  if (!element.isKindOf(OdDgFontTableRecord::desc()))
    return false;
  const std::size_t start = OdDgRecord::kHeaderSize;
  const std::size_t end = OdDgRecordFields::fieldsEnd(element);
  // Both are unsigned, so without this test end - start could wrap round to a huge length.
  if (end <= start)
    return false;
  OdByteReader in(element.recordBytes().data() + start, end - start);
  CDGFontPtr font = CDGFont::createObject();
  try
  {
    font->readFields(in);
  }
  catch (const OdError&)
  {
    return false;
  }
  // Assigned only after a full read; on failure the caller's pointer is unchanged.
  out = font;
  return true;
}

CDGFontTable odDgLoadFontTable(OdDgDatabase* db)
{
  CDGFontTable table;
  if (!db)
    return table;
  const OdDgElementId tableId = db->getFontTableId();
  const OdDgElementPtr tableElement = tableId.isNull() ? OdDgElementPtr() : tableId.openObject();
  if (tableElement.isNull())
    return table;
  for (const OdDgElementId& id : tableElement->childIds())
  {
    if (id.isErased())
      continue;
    const OdDgElementPtr e = id.openObject();
    // Declared inside the loop, so every record starts from a null font.
    CDGFontPtr font;
    if (!e.isNull() && odDgReadFontRecord(*e, font))
      table.addStored(font);
  }
  return table;
}

namespace
{
std::mutex& fontNameLookup()
{
  // Built on first use, so it is ready even for a call made during static initialisation.
  static std::mutex lookup;
  return lookup;
}
} // namespace

OdString odDgGetRscFontName(OdUInt32 number)
{
  std::lock_guard<std::mutex> hold(fontNameLookup());
  return OdDgRscFontMap::getFontName(number);
}

OdString odDgGetV7FontName(OdUInt8 number)
{
  std::lock_guard<std::mutex> hold(fontNameLookup());
  // A name registered for the number speaks for it before the resource
  // fonts do.
  const OdString registered = odDgGetRegisteredFontName(number);
  if (!registered.isEmpty())
    return registered;
  // Asks the map directly: odDgGetRscFontName would lock the same non-recursive mutex again.
  return OdDgRscFontMap::getFontName(number);
}
