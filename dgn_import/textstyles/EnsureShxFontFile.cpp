/*
 * Hands ensureShxFontFile a font name with the DGN database, its services and the configured SHX
 * folder; does nothing without a database.
 */
#include "importer/DgnImporter.h"

#include "database/DgDatabase.h"
#include "importer/DgnProperties.h"
#include "textstyles/DgnTextStyles.h"

namespace TD_DGN_IMPORT
{
void DgnImporter::resolveShxFont(const OdString& fontName)
{
  OdDgDatabase* db = dgnDatabase();
  if (!db)
    return;
  TD_DGN_IMPORT::ensureShxFontFile(fontName, db, db->appServices(), propertyRecord().shxFontsPath);
}
} // namespace TD_DGN_IMPORT
