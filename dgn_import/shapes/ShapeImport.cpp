#include "shapes/DgnShapeImporters.h"

#include <cmath>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdError.h"
#include "context/DgnImportContext.h"
#include "curves/DgnImportedEntities.h"
#include "explode/ExplodePrimitives.h"
#include "fills/DgnHatchFills.h"
#include "geometry/DgLinearElements.h"
#include "support/DgnImportSupport.h"
#include "symbology/DgnElementSymbology.h"
#include "viewflags/OdDgnImportViewFlags.h"

namespace TD_DGN_IMPORT
{
namespace
{
// The line style the shape is drawn with: its own, or its level's when it
// takes the level's.
OdUInt32 getEffectiveLineStyleEntryId(const OdDgGraphicsElement& element)
{
  const OdUInt32 own = OdUInt32(element.getLineStyleEntryId());
  return own == kDgnLineStyleByLevel ? resolveLineStyleByLevel(&element) : own;
}

// The fill colour: the element's, or its level's override colour where the
// view shows level symbology.
OdUInt32 effectiveFillColor(const OdDgGraphicsElement& element)
{
  return getLevelOverrideColor(element.getFillColor(), element.getLevelId());
}
} // namespace

OdDbPolylinePtr createPlanarPolyline(const OdGePoint3dArray& points, double thickness)
{
  const OdInt32 n = OdInt32(points.size());
  OdGeVector3d computed;
  if (n < 3 || !planeNormalOf(n, points.getPtr(), computed))
    return OdDbPolylinePtr();
  OdGeVector3d normal;
  OdGeMatrix3d toPlane;
  planeFrameOf(computed, normal, toPlane);
  OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  polyline->setNormal(normal);
  OdGePoint3d first = points[0];
  first.transformBy(toPlane);
  polyline->setElevation(first.z);
  OdGePoint2dArray flat;
  flat.reserve(unsigned(n));
  for (OdInt32 i = 0; i < n; ++i)
  {
    OdGePoint3d p = points[i];
    p.transformBy(toPlane);
    flat.append(OdGePoint2d(p.x, p.y));
  }
  polyline->addVertices(flat);
  polyline->setClosed(true);
  if (std::isfinite(thickness) && thickness != 0.0)
    polyline->setThickness(thickness);
  return polyline;
}

template <class Shape>
void OdDgShapeImportPE<Shape>::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  Shape* shape = dynamic_cast<Shape*>(element);
  if (!shape || !owner)
    throw OdError(eNotThatKindOfClass);
  // The 3D flag, not the class, names the mode that applies.
  const OdUInt8 mode = shape->getPropertyBit11() ? get3dShapeImportMode() : get2dShapeImportMode();
  const bool cellContent = isImportingCellElements();
  if (mode == 2 && !cellContent)
  {
    OdDgnImportPE::convertElement(element, owner);
    return;
  }
  OdGePoint3dArray points;
  const OdUInt32 count = shape->getVerticesCount();
  for (OdUInt32 i = 0; i < count; ++i)
    points.append(getShapeVertex(shape, i));
  if (points.size() >= 2 && points[0].isEqualTo(points[points.size() - 1]))
    points.removeLast();
  if (points.size() <= 2)
    return;
  // A vertex the drawing cannot hold is no polygon of ours to make.
  if (!areConvertiblePoints(OdInt64(points.size()), points.getPtr()))
  {
    OdDgnImportPE::convertElement(element, owner);
    return;
  }
  const bool fill = shape->getFillType() == 1 && OdDgnImportViewFlags::getCurrent().getShowFill();
  const OdUInt32 fillColor = fill ? effectiveFillColor(*shape) : 0;

  OdDbObjectId boundaryId;
  if (mode == 0 || cellContent || fill)
  {
    OdDbPolylinePtr polyline = createPlanarPolyline(points, shape->getThickness());
    if (polyline.isNull())
    {
      OdDgnImportPE::convertElement(element, owner);
      return;
    }
    if (fill)
    {
      // The hatch comes first in the block, the outline after it; each is
      // complete before the block takes it.
      OdDbHatchPtr hatch = createHatchEntity();
      setImportedEntityDefaults(polyline.get(), owner);
      setImportedEntityDefaults(hatch.get(), owner);
      const OdDbObjectId outlineId = addImportedEntityToDatabase(polyline.get(), owner);
      addImportedEntityToDatabase(hatch.get(), owner);
      // A boundary loop is taken into the hatch's plane: the fill of a
      // shape off the XY plane must lie in the outline's plane, not in its
      // shadow on XY.
      hatch->setNormal(polyline->normal());
      hatch->setElevation(polyline->elevation());
      OdDbObjectIdArray ids;
      ids.append(outlineId);
      hatch->appendLoop(OdDbHatch::kExternal, ids);
      hatch->setPattern(OdDbHatch::kPreDefined, L"SOLID");
      hatch->setAssociative(true);
      applyElementSymbology(shape, polyline.get());
      applyElementSymbology(shape, hatch.get());
      setEntityColor(shape->database(), hatch.get(), fillColor);
      appendImportedEntity(hatch.get(), owner);
      appendImportedEntity(polyline.get(), owner);
      registerCreatedObjects(shape->elementId(), outlineId);
      boundaryId = outlineId;
    }
    else
      boundaryId = addImportedEntity(shape, polyline.get(), owner);
  }
  else if (points.size() <= 4 && getEffectiveLineStyleEntryId(*shape) == 0)
  {
    OdDbEntityPtr entity;
    const bool degenerate =
        points[1].isEqualTo(points[2]) && (points.size() == 3 || points[0].isEqualTo(points[3]));
    if (degenerate)
    {
      OdDbLinePtr line = OdDbLine::createObject();
      line->setStartPoint(points[0]);
      line->setEndPoint(points[1]);
      entity = line;
    }
    else
    {
      OdDbFacePtr face = OdDbFace::createObject();
      face->setPointAt(0, points[0]);
      face->setPointAt(1, points[1]);
      face->setPointAt(2, points[2]);
      face->setPointAt(3, points.size() == 4 ? points[3] : points[2]);
      entity = face;
    }
    boundaryId = addImportedEntity(shape, entity.get(), owner);
  }
  else
  {
    OdDbPolylinePtr polyline = createPlanarPolyline(points, shape->getThickness());
    OdRxObjectPtrArray curves, regions;
    if (!polyline.isNull())
      curves.append(OdRxObjectPtr(polyline.get()));
    OdDbRegionPtr region;
    if (!polyline.isNull() && OdDbRegion::createFromCurves(curves, regions) == eOk && !regions.isEmpty())
      region = OdDbRegion::cast(regions[0].get());
    // The outline was never appended: the generic conversion duplicates
    // nothing.
    if (region.isNull())
    {
      OdDgnImportPE::convertElement(element, owner);
      return;
    }
    boundaryId = addImportedEntity(shape, region.get(), owner);
  }
  if (!cellContent && !boundaryId.isNull())
  {
    OdDbObjectIdArray ids;
    ids.append(boundaryId);
    importPatternHatches(shape, points, ids, true, owner, true, boundaryId);
  }
}

template class OdDgShapeImportPE<OdDgShape2d>;
template class OdDgShapeImportPE<OdDgShape3d>;

OdDgnImportPE* shape2dImporter()
{
  static OdDgShapeImportPE<OdDgShape2d> importer;
  return &importer;
}

OdDgnImportPE* shape3dImporter()
{
  static OdDgShapeImportPE<OdDgShape3d> importer;
  return &importer;
}
} // namespace TD_DGN_IMPORT
