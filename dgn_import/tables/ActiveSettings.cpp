/*
 * Carries the design file's active colour, line style, weight, level, multiline style and text
 * style into the header variables of the drawing. Levels, multiline styles, text styles and custom
 * line styles are found through the importer's element records, so the steps that import those
 * tables have to run first. A setting whose drawing object is not found is skipped, and the header
 * keeps the value it had.
 */
#include "OdCmEntityColor.h"
#include "OdDbDatabase.h"
#include "OdDbMlineStyle.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "database/DgDatabase.h"
#include "importer/DgnImporter.h"
#include "context/DgnImportContext.h"
#include "levels/DgLevelClasses.h"
#include "lineweights/OdDgnImportLineWeightsMap.h"
#include "linestyles/DgTableRecordClasses.h"
#include "tables/DgnTableImport.h"
#include "tables/DgnTableRecords.h"
#include "text/DgTextTableClasses.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Gives an empty string when the id does not open as a symbol table record.
OdString recordName(const OdDbObjectId& id)
{
  OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObject().get());
  return record.isNull() ? OdString() : record->getName();
}
} // namespace

void importHeader(DgnImporter& importer, OdDgDatabase* dgn, OdDbDatabase* database)
{
  if (!dgn || !database)
    throw OdError(eNullObjectPointer);
  // The two highest values are markers for by layer and by block, not indexes, so they are sorted
  // out before colorFromDgnIndex would look them up as colours.
  const OdUInt32 colorIndex = dgn->getActiveColor();
  OdCmEntityColor color;
  if (colorIndex == 0xFFFFFFFF)
    color.setColorMethod(OdCmEntityColor::kByLayer);
  else if (colorIndex == 0xFFFFFFFE)
    color.setColorMethod(OdCmEntityColor::kByBlock);
  else
    color = colorFromDgnIndex(dgn, colorIndex);
  if (color.colorMethod() == OdCmEntityColor::kByColor)
  {
    // A true colour takes two entries, the index 256 and then the packed value: red 255, green
    // 128, blue 0 becomes 0xFF8000, that is 16744448.
    database->setHeaderInt("$CECOLOR", 62, 256);
    database->setHeaderInt("$CECOLOR", 420,
                           (OdInt64(color.red()) << 16) | (OdInt64(color.green()) << 8) | color.blue());
  }
  else
    database->setHeaderInt("$CECOLOR", 62, color.colorMethod() == OdCmEntityColor::kByLayer   ? 256
                                           : color.colorMethod() == OdCmEntityColor::kByBlock ? 0
                                                                                              : color.colorIndex());

  // For entry ids above 7 this goes through currentImporter(), not the importer passed in here.
  const OdDbObjectId linetype = linetypeFromDgn(database, dgn, OdUInt32(dgn->getActiveLineStyleEntryId()));
  if (!linetype.isNull())
    database->setHeaderText("$CELTYPE", 6, recordName(linetype));

  database->setHeaderInt("$CELWEIGHT", 370, convertLineWeight(dgn->getActiveLineWeight()));

  OdSmartPtr<OdDgLevelTable> levels = dgn->getLevelTable();
  if (!levels.isNull())
  {
    const OdDgElementId level = levels->getAt(dgn->getActiveLevelEntryId());
    const OdDbObjectId layer = usedRecordObject(importer, level);
    if (!layer.isNull())
      database->setCLAYER(layer);
  }

  OdSmartPtr<OdDgMultilineStyleTable> mlines = dgn->getMultilineStyleTable();
  OdDgMultilineStyleTableRecordPtr activeMline = mlines.isNull() ? OdDgMultilineStyleTableRecordPtr()
                                                                 : mlines->getActiveStyle();
  if (!activeMline.isNull())
  {
    OdDbObjectPtr object = usedRecordObject(importer, activeMline->elementId()).openObject();
    OdSmartPtr<OdDbMlineStyle> style = OdDbMlineStyle::cast(object.get());
    if (!style.isNull())
      database->setHeaderText("$CMLSTYLE", 2, style->name());
  }

  // By name: the active style is a copy kept with the table, not one of
  // its records.
  OdDgTextStyleTablePtr texts = dgn->getTextStyleTable();
  OdDgTextStyleTableRecordPtr activeText = texts.isNull() ? OdDgTextStyleTableRecordPtr() : texts->getDefaultStyle();
  if (!activeText.isNull())
  {
    // The name leads back to the table's own record, whose id is the one the text style step
    // recorded.
    const OdDbObjectId style = usedRecordObject(importer, texts->getAt(activeText->getName()));
    if (!style.isNull())
      database->setHeaderText("$TEXTSTYLE", 7, recordName(style));
  }
}
} // namespace TD_DGN_IMPORT
