/*
 * Builds a 2D cell around pieces that were flattened beforehand. The work is split in two so that
 * a caller can obtain the database, and fail on a missing class or database, before it makes any
 * piece; the second call then creates the cell, copies the source's symbology and fills it.
 */
#include "geometry/DgFlatCell.h"

#include "database/DgDatabase.h"
#include "OdError.h"
#include "cells/DgCellHeaderElements.h"

OdDgDatabase* odDgFlatCellDatabase(const OdDgElement& source)
{
  if (!OdDgCellHeader2d::desc())
    throw OdError(eNotInitializedYet);
  OdDgDatabase* db = source.database();
  if (!db)
    throw OdError(eNoDatabase);
  return db;
}

OdDgElementPtr odDgMakeFlatCell(const OdDgElement& source, OdDgDatabase* db, const std::vector<OdDgElementPtr>& flat,
                                const OdGeExtents3d& box)
{
  OdSmartPtr<OdDgCellHeader2d> cell = OdDgCellHeader2d::cast(OdDgCellHeader2d::desc()->create().get());
  if (cell.isNull())
    throw OdError(eNotThatKindOfClass);
  cell->setColorIndex(source.getColorIndex());
  cell->setLineWeight(source.getLineWeight());
  cell->setLineStyleEntryId(source.getLineStyleEntryId());
  cell->setElementClass(source.getElementClass());
  cell->setLevelEntryId(source.getLevelEntryId());
  // An invalid box has no usable corners, so the origin is then left as created.
  if (box.isValidExtents())
  {
    const OdGePoint3d lo = box.minPoint(), hi = box.maxPoint();
    // The midpoint of each axis: x from 2 to 10 gives 2 + 8 * 0.5 = 6.
    cell->setOrigin(OdGePoint3d(lo.x + (hi.x - lo.x) * 0.5, lo.y + (hi.y - lo.y) * 0.5, 0.0));
  }
  // The cell joins the database before the loop adds its children, since a cell outside one takes
  // none.
  db->addElement(cell.get(), 0, source.storedOwnerId());
  for (const OdDgElementPtr& piece : flat)
    cell->add(piece.get());
  return OdDgElementPtr(cell.get());
}
