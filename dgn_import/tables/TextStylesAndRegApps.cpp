/*
 * Imports registered applications and text styles, then sets the drawing's text size from the
 * active DGN style. Both steps walk the live records, repair each name and look it up in the
 * drawing's table: an application already there is passed over, while a text style already there
 * is reused and updated. Text sizes are converted from the file's units of resolution to working
 * units by one factor, taken from a single model. An error in one record passes over that record,
 * except that a missing drawing class ends the step.
 */
#include <cmath>

#include "OdDbDatabase.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdGiTextStyle.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "tables/DgTableRecord.h"
#include "tables/DgnTableImport.h"
#include "tables/DgnTableRecords.h"
#include "text/DgTextTableClasses.h"

namespace TD_DGN_IMPORT
{
namespace
{
// The model whose working units the styles' sizes are given in: the
// default model, else the active one, else the first; null without any.
OdDgModelPtr unitModel(OdDgDatabase* dgn)
{
  // An id that is null or does not open as a model falls through to the next choice.
  for (const OdDgElementId& id : {dgn->getDefaultModelId(), dgn->getActiveModelId()})
    if (OdDgModelPtr model = OdDgModel::cast(id.openObject().get()))
      return model;
  return dgn->numModels() > 0 ? OdDgModelPtr(dgn->modelAt(0)) : OdDgModelPtr();
}

// Callers use this outside their loops, so a table that cannot be opened ends the step instead of
// passing over one record.
OdDbSymbolTablePtr openTable(const OdDbObjectId& id, OdDb::OpenMode mode)
{
  OdDbSymbolTablePtr table = OdDbSymbolTable::cast(id.openObject(mode).get());
  if (table.isNull())
    throw OdError(eNotThatKindOfClass);
  return table;
}

// An unnamed style is named after its font, with the TrueType style
// marks: Style-Arial-BI.
OdString unnamedStyleName(OdDgDatabase* dgn, OdUInt32 fontNumber, const OdGiTextStyle& style)
{
  OdSmartPtr<OdDgFontTable> fonts = dgn->getFontTable();
  OdDgFontTableRecordPtr font = fonts.isNull() ? OdDgFontTableRecordPtr() : fonts->getFont(fontNumber);
  if (font.isNull())
    return OdString();
  OdString name = L"Style-" + font->getName();
  // An empty typeface means the style uses a font file, and then the name gets no bold or italic
  // marks.
  const bool trueType = !style.typeface().isEmpty();
  if (trueType && (style.isBold() || style.isItalic()))
  {
    name += L"-";
    if (style.isBold())
      name += L"B";
    if (style.isItalic())
      name += L"I";
  }
  return name;
}
} // namespace

void importRegApps(DgnImporter&, OdDgDatabase* dgn, OdDbDatabase* database)
{
  if (!dgn || !database)
    throw OdError(eNullObjectPointer);
  OdDgElementPtr table = dgn->getRegAppTable();
  if (table.isNull())
    return;
  OdDbSymbolTablePtr apps = openTable(database->getRegAppTableId(), OdDb::kForWrite);
  for (const OdDgElementId& id : liveRecords(table.get()))
  {
    try
    {
      OdDgElementPtr element = id.openObject();
      OdDgTableRecord* record = OdDgTableRecord::cast(element.get()).get();
      if (!record)
        throw OdError(eNotThatKindOfClass);
      OdString name = record->getName();
      if (name.isEmpty())
      {
        // With "RegApp0" and "RegApp1" taken, the loop tries "RegApp1", then settles on "RegApp2".
        name = L"RegApp0";
        // Bounded by the table: one of count + 1 numbered names is free.
        const OdUInt32 limit = OdUInt32(apps->recordIds().size()) + 1;
        for (OdUInt32 counter = 1; apps->has(name) && counter <= limit; ++counter)
          name.format(L"RegApp%u", counter);
      }
      name = repairedSymbolName(name, database);
      // Checked after the repair, since two different DGN names can become the same drawing name.
      if (apps->has(name))
        continue;
      if (!OdDbRegAppTableRecord::desc())
        throw OdError(OdString(L"OdDbOdDbRegAppTableRecordis not loaded"));
      OdDbRegAppTableRecordPtr app = OdDbRegAppTableRecord::createObject();
      app->setName(name);
      addRecordKeepingHandle(database, database->getRegAppTableId(), app.get(), id.getHandle());
    }
    catch (const OdError& error)
    {
      if (isMissingClassError(error))
        throw;
    }
  }
}

void importTextStyles(DgnImporter& importer, OdDgDatabase* dgn, OdDbDatabase* database)
{
  if (!dgn || !database)
    throw OdError(eNullObjectPointer);
  OdDgModelPtr model = unitModel(dgn);
  // With 1000 units of resolution to a working unit the factor is 0.001, and a text size of 2500
  // becomes 2.5. Without a model the sizes are taken over unchanged.
  const double unitFactor = model.isNull() ? 1.0 : model->convertUORsToWorkingUnits(1.0);
  OdDgTextStyleTablePtr table = dgn->getTextStyleTable();
  if (table.isNull())
    return;
  OdDbSymbolTablePtr styles = openTable(database->getTextStyleTableId(), OdDb::kForWrite);
  for (const OdDgElementId& id : liveRecords(table.get()))
  {
    try
    {
      OdDgElementPtr element = id.openObject();
      OdDgTextStyleTableRecordPtr record = OdDgTextStyleTableRecord::cast(element.get());
      if (record.isNull())
        throw OdError(eNotThatKindOfClass);
      OdGiTextStyle giStyle;
      // Filled before the name is settled, because unnamedStyleName reads the typeface and the
      // bold and italic marks from it.
      record->getGiTextStyle(giStyle);
      OdString name = record->getName();
      if (name.isEmpty())
        name = unnamedStyleName(dgn, record->getFontEntryId(), giStyle);
      // Still empty when the font of an unnamed style is not found; such a style is passed over.
      if (name.isEmpty())
        continue;
      name = repairedSymbolName(name, database);
      // A style of this name already in the drawing is reused, and the DGN settings below
      // overwrite its own. Where two records end up with one name, the later one decides.
      OdDbObjectId styleId = styles->getAt(name);
      if (styleId.isNull())
      {
        if (!OdDbTextStyleTableRecord::desc())
          throw OdError(OdString(L"OdDbOdDbTextStyleTableRecordis not loaded"));
        OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::createObject();
        style->setName(name);
        styleId = addRecordKeepingHandle(database, database->getTextStyleTableId(), style.get(), id.getHandle());
      }
      OdDbTextStyleTableRecordPtr style = OdDbTextStyleTableRecord::cast(styleId.openObject(OdDb::kForWrite).get());
      if (style.isNull())
        throw OdError(eNotThatKindOfClass);
      style->setIsVertical(giStyle.isVertical());
      // Only the size is a length and needs the factor; the width scale and the obliquing angle do
      // not depend on units.
      style->setTextSize(unitFactor * giStyle.textSize());
      style->setXScale(giStyle.xScale());
      style->setObliquingAngle(giStyle.obliquingAngle());
      style->setIsBackwards(giStyle.isBackward());
      style->setIsUpsideDown(giStyle.isUpsideDown());
      // A style is drawn either with font files, where the big font goes along, or with a TrueType
      // face described by its typeface, marks, character set and pitch.
      if (giStyle.typeface().isEmpty())
      {
        style->setFileName(giStyle.fileName());
        style->setBigFontFileName(giStyle.bigFontFileName());
      }
      else
      {
        OdString typeface;
        bool bold = false, italic = false;
        int charset = 0, pitchAndFamily = 0;
        giStyle.font(typeface, bold, italic, charset, pitchAndFamily);
        style->setFont(typeface, bold, italic, charset, pitchAndFamily);
      }
      // Recorded last, so a style that throws while its settings are copied is not tied to its DGN
      // record, though a new one may already be in the table.
      recordTableObject(importer, id, styleId, true);
    }
    catch (const OdError& error)
    {
      if (isMissingClassError(error))
        throw;
    }
  }
  // The active style supplies the height for new text. Without a model there is no factor to trust
  // for it, so the header keeps its value.
  OdDgTextStyleTableRecordPtr active = table->getDefaultStyle();
  if (!active.isNull() && !model.isNull())
  {
    const double height = active->getHeight();
    // A height of zero means that the style fixes none, and it is not written. A height that is no
    // number fails the comparison too.
    if (std::fabs(height) > 1e-10)
      database->setHeaderDouble("$TEXTSIZE", 40, height * unitFactor);
  }
}
} // namespace TD_DGN_IMPORT
