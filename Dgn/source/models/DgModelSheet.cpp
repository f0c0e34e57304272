/*
 * Draws a sheet model's paper outline and print area as closed grey polylines. The drawable opens
 * the model by its stored id and passes it on to be drawn from a copy of its record, which
 * computes the corner points. An extension found on the model is offered each shown outline first;
 * where there is none, or it returns false, the record draws the outline through one shared
 * helper.
 */
#include "models/DgModelSheet.h"

#include "database/DgDatabase.h"
#include "models/DgModelRecord.h"
#include "linestyles/DgTableRecordClasses.h"
#include "OdCmEntityColor.h"
#include "OdGiDrawable.h"
#include "OdError.h"
#include "models/DgModelSheetDrawElement.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgModelSheetPE, OdRxObject)

namespace
{
OdDgModelSheetPEPtr sheetExtension(const OdDgModel& model)
{
  // Without a registered class description there is nothing to look up, so the model counts as
  // having no extension.
  if (!OdDgModelSheetPE::desc())
    return OdDgModelSheetPEPtr();
  return OdDgModelSheetPE::cast(&model);
}
} // namespace

namespace
{
void drawOutline(OdGiWorldDraw* wd, const std::vector<OdGePoint3d>& points, OdDgDatabase* db, OdUInt32 lineStyleEntryId)
{
  // An extension that empties the boundary in beforeSheetDraw also ends here: no points, no
  // default outline.
  if (!wd || points.size() < 4)
    return;
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  const OdCmEntityColor savedColor = traits.trueColor();
  const int savedWeight = traits.lineWeight();
  OdDbStub* const savedStyle = traits.lineType();
  OdCmEntityColor grey;
  grey.setRGB(0x4A, 0x4A, 0x4A);
  traits.setTrueColor(grey);
  traits.setLineWeight(0);
  if (db)
  {
    OdSmartPtr<OdDgLineStyleTable> styles = db->getLineStyleTable();
    if (!styles.isNull())
      traits.setLineType(reinterpret_cast<OdDbStub*>(styles->getAt(lineStyleEntryId).stub()));
  }
  // The four corners alone would leave the last side open: the outline
  // returns to its first corner.
  std::vector<OdGePoint3d> outline(points);
  outline.push_back(points.front());
  wd->geometry().polyline(static_cast<OdInt32>(outline.size()), outline.data());
  traits.setTrueColor(savedColor);
  traits.setLineWeight(savedWeight);
  traits.setLineType(savedStyle);
}
} // namespace

void CDGModel::drawSheetBoundary(OdGiWorldDraw* wd, const std::vector<OdGePoint3d>& points, OdDgDatabase* db) const
{
  drawOutline(wd, points, db, 0);
}

void CDGModel::drawPrintArea(OdGiWorldDraw* wd, const std::vector<OdGePoint3d>& points, OdDgDatabase* db) const
{
  drawOutline(wd, points, db, 2);
}

void odDgDrawModelSheet(const OdDgModel& model, OdGiWorldDraw* wd)
{
  if (!wd)
    return;
  // Being a copy, the record keeps its flags and sizes for this whole draw, even if the extension
  // changes the model meanwhile.
  const CDGModel record = model.fields();
  OdDgModelSheetPEPtr pe = sheetExtension(model);
  std::vector<OdGePoint3d> boundary;
  record.computeSheetBoundary(boundary);
  // The extension edits this very vector, so moved corners reach both its own drawSheetBoundary
  // and the default one. An empty vector is passed as null.
  if (!pe.isNull())
    pe->beforeSheetDraw(&model, wd, boundary.empty() ? nullptr : &boundary);
  if (record.isSheetBoundaryShown() &&
      (pe.isNull() || !pe->drawSheetBoundary(&model, wd, boundary.empty() ? nullptr : &boundary)))
    record.drawSheetBoundary(wd, boundary, model.database());
  if (record.isPrintAreaShown())
  {
    std::vector<OdGePoint3d> area;
    record.computePrintArea(area);
    if (pe.isNull() || !pe->drawPrintArea(&model, wd, area.empty() ? nullptr : &area))
      record.drawPrintArea(wd, area, model.database());
  }
}

bool OdDgModelSheetDraw::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (m_sheetModelId.isNull())
    return true;
  // An id that opens to nothing also gives a null model here, and so throws.
  OdDgModelPtr model = OdDgModel::cast(m_sheetModelId.openObject().get());
  if (model.isNull())
    throw OdError(eNotThatKindOfClass);
  odDgDrawModelSheet(*model, wd);
  return true;
}

OdUInt32 OdDgModelSheetDraw::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  const OdUInt32 flags = OdDgElement::subSetAttributes(traits);
  if (traits)
    traits->setLineTypeScale(1.0);
  return flags | 0x03;
}
