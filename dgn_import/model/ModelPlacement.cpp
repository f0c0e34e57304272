/*
 * Places an imported DGN model in a drawing, either in model space or in a new layout made from a
 * sheet model. Both paths end in importModel, which gets the target block opened for write and the
 * view index from the importer's property record. For a sheet, the size, margins, rotation, origin
 * and scale are first worked out as plain values, then written to the layout, and the layout's
 * block is filled last.
 */
#include <cmath>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbHostAppServices.h"
#include "OdDbPlotSettingsValidator.h"
#include "OdDbSymUtil.h"
#include "OdError.h"
#include "OdGePoint2d.h"
#include "OdGeVector2d.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgRecordOnlyElements.h"
#include "elements/DgUnitDefinition.h"
#include "model/DgnModelImport.h"
#include "importer/DgnImporter.h"
#include "importer/DgnProperties.h"
#include "models/DgModelOperations.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Written as two negated comparisons so that NaN also counts as zero; a NaN scale or numerator
// therefore falls back to 1 below.
bool nearZero(double v) { return !(v > 1e-10) && !(v < -1e-10); }
bool near(double v, double target) { return nearZero(v - target); }

OdDbBlockTableRecordPtr openBlock(const OdDbObjectId& id)
{
  OdDbObjectPtr object = id.openObject(OdDb::kForWrite);
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(object.get());
  // A failed cast ends here, so callers can use the returned block without a null check.
  if (block.isNull())
    throw OdError(eNotThatKindOfClass);
  return block;
}
} // namespace

void importModelToModelSpace(DgnImporter& importer, OdDgModel* model, OdDbDatabase* database)
{
  if (!model || !database)
    throw OdError(eNullObjectPointer);
  OdDbBlockTableRecordPtr space = openBlock(database->getModelSpaceId());
  importModel(model, space.get(), false, importer.propertyRecord().importViewIndex, true);
}

SheetLayoutSettings sheetLayoutSettings(const OdDgSheetModel* sheet)
{
  if (!sheet)
    throw OdError(eNullObjectPointer);
  SheetLayoutSettings out;
  const OdDgSheetModel& values = *sheet;
  const UnitDefinition master = sheet->getMasterUnit();
  const double numerator = nearZero(master.numerator) ? 1.0 : master.numerator;
  // Factor from master units to millimetres: numerator 1000 and denominator 1 give 1, while 1 and
  // 1 give 1000, so a width of 0.297 becomes 297.
  const double k = master.denominator / numerator * 1000.0;
  double s = sheet->getAnnotationScale();
  // Divisor for the origin and the print scale, so zero is read as no scaling.
  if (nearZero(s))
    s = 1.0;
  out.unitFactor = k;
  out.mediaName = values.getSheetSizeName();
  const double width = values.getSheetWidth() * k, height = values.getSheetHeight() * k;
  out.paperWidth = width;
  out.paperHeight = height;
  out.marginLeft = values.getLeftMargin() * k;
  out.marginBottom = values.getBottomMargin() * k;
  out.marginRight = values.getRightMargin() * k;
  out.marginTop = values.getTopMargin() * k;
  const double rotation = values.getSheetRotation();
  const double pi = 3.14159265358979323846;
  // Counts quarter turns from an angle in radians, within 1e-10; an angle that matches none of the
  // three gives 0.
  out.rotation = near(rotation, pi / 2) ? 1 : near(rotation, pi) ? 2 : near(rotation, 3 * pi / 2) ? 3 : 0;
  const OdGePoint2d origin = values.getSheetOrigin();
  const OdGeVector2d v(-origin.x * k / s, -origin.y * k / s);
  if (out.rotation == 0)
    out.origin = OdGePoint2d(v.x, v.y);
  else
  {
    // Turns the negated origin with the sheet, then measures it from the paper corner that the
    // rotation calls for. With k and s at 1, origin (10, 20) and paper 297 by 210, v is (-10,
    // -20); one quarter turn gives (-20, 200), two give (287, 190) and three give (277, -10).
    OdGeVector2d w = v;
    w.rotateBy(out.rotation * pi / 2);
    if (out.rotation == 1)
      out.origin = OdGePoint2d(-w.x, height + w.y);
    else if (out.rotation == 2)
      out.origin = OdGePoint2d(width - w.x, height - w.y);
    else
      out.origin = OdGePoint2d(width + w.x, -w.y);
  }
  // Unlike unitFactor, this includes the annotation scale: k = 1 and s = 50 give 0.02.
  out.scale = k / s;
  return out;
}

void importSheetModelToLayout(DgnImporter& importer, OdDgModel* sheet, OdDbDatabase* database)
{
  if (!sheet || !database)
    throw OdError(eNullObjectPointer);
  // Only a sheet model carries a sheet to lay out; refused before any
  // layout is made.
  const OdDgSheetModel* sheetModel = dynamic_cast<const OdDgSheetModel*>(sheet);
  if (!sheetModel)
    throw OdError(eNotThatKindOfClass);
  OdString name = sheet->getName();
  OdString repaired;
  // The DGN name is kept when the repair fails or leaves nothing.
  if (OdDbSymUtil::repairSymbolName(repaired, name, database, false, L'_', true) == eOk && !repaired.isEmpty())
    name = repaired;

  OdDbObjectId blockId;
  OdDbHostAppServices* services = database->appServices();
  // Either route also fills blockId, which is needed below to open the layout's block.
  const OdDbObjectId layoutId = services && services->layoutManager()
                                    ? services->layoutManager()->createLayout(database, name, &blockId)
                                    : database->createLayout(name, &blockId);
  OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObject(OdDb::kForWrite).get());
  if (layout.isNull())
    throw OdError(eNotThatKindOfClass);
  const SheetLayoutSettings settings = sheetLayoutSettings(sheetModel);
  OdDbSetPlotSettingsPEPtr plot = OdDbSetPlotSettingsPE::cast(layout.get());
  if (!plot.isNull())
  {
    // An unnamed sheet size skips this call and is described by its width and height alone.
    if (!settings.mediaName.isEmpty())
      plot->setCanonicalMediaName(layout.get(), settings.mediaName);
    plot->setPlotPaperSize(layout.get(), settings.paperWidth, settings.paperHeight);
    plot->setPlotPaperMargins(layout.get(), settings.marginLeft, settings.marginBottom, settings.marginRight,
                              settings.marginTop);
    plot->setPlotRotation(layout.get(), OdDbPlotSettings::PlotRotation(settings.rotation));
    plot->setPlotOrigin(layout.get(), settings.origin.x, settings.origin.y);
    plot->setPlotPaperUnits(layout.get(), OdDbPlotSettings::kMillimeters);
    plot->setCustomPrintScale(layout.get(), settings.scale, 1.0);
  }
  if (OdDbPlotSettingsValidator* validator = services ? services->plotSettingsValidator() : nullptr)
    validator->setCustomPrintScale(layout.get(), settings.unitFactor, 1.0);
  // The layout was opened for write, so this pointer is given up before the import starts filling
  // its block.
  layout.release();
  OdDbBlockTableRecordPtr block = openBlock(blockId);
  importModel(sheet, block.get(), false, importer.propertyRecord().importViewIndex, false);
}
} // namespace TD_DGN_IMPORT
