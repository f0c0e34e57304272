// Centre marks and label lines: two dimension kinds that the drawing has no
// dimension for, brought in through their own drawing.
#include "dimensions/DgnNoteDimensionImport.h"
#include "dimensions/DgnScratchBlock.h"

#include <cmath>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbEntity.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGeLine3d.h"
#include "dimensions/DgDimension.h"
#include "explode/DgnPlaneExplode.h"
#include "symbology/DgnElementSymbology.h"

namespace TD_DGN_IMPORT
{
namespace
{
constexpr double kZero = 1e-10;

OdGeVector3d dimensionNormal(const OdDgDimension* dimension, OdDgDimRotation& rotation)
{
  rotation.setFromDimension(*dimension);
  return rotation.rotateVector(OdGeVector3d::kZAxis);
}

OdDgDimension* dimensionOf(OdDgElement* element)
{
  OdDgDimension* dimension = dynamic_cast<OdDgDimension*>(element);
  if (!dimension)
    throw OdError(eNotThatKindOfClass);
  return dimension;
}

// A new multi-line text that takes over the text of `source` (a text or a
// multi-line text): what the label shows, where and how big.
OdDbMTextPtr labelTextOf(const OdDbEntity* source)
{
  OdDbMTextPtr mtext = OdDbMText::createObject();
  mtext->setPropertiesFrom(source);
  if (const OdDbText* text = dynamic_cast<const OdDbText*>(source))
  {
    mtext->setTextHeight(text->height());
    mtext->setTextStyle(text->textStyle());
    mtext->setContents(text->textString());
    mtext->setLocation(text->position());
    mtext->setNormal(text->normal());
    mtext->setRotation(text->rotation());
    return mtext;
  }
  const OdDbMText* other = static_cast<const OdDbMText*>(source);
  mtext->setTextHeight(other->textHeight());
  mtext->setTextStyle(other->textStyle());
  mtext->setContents(other->contents());
  mtext->setLocation(other->location());
  mtext->setNormal(other->normal());
  mtext->setDirection(other->direction());
  mtext->setWidth(other->width());
  mtext->setAttachment(other->attachment());
  mtext->setLineSpacingFactor(other->lineSpacingFactor());
  mtext->setLineSpacingStyle(other->lineSpacingStyle());
  return mtext;
}
} // namespace

void OdDgnCenterMarkDimensionImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgDimension* dimension = dimensionOf(element);
  if (!owner || !owner->database() || dimension->getPointsCount() == 0)
    return;
  OdDgDimRotation rotation;
  const OdGeVector3d normal = dimensionNormal(dimension, rotation);
  DgnScratchBlock scratch(owner->database());
  if (!scratch.block())
    return;
  OdDbBlockTableRecord* block = scratch.block();
  explodeElementInPlane(dimension, 0, normal, block, 0.0);

  // The explode leaves the mark in the plane's coordinates; the owner's
  // are those turned back out of the plane. The block holds the mark as
  // seen from its first point in the dimension's own axes, the reference
  // carries that place and turn.
  const OdGeMatrix3d planeToOwner = OdGeMatrix3d::planeToWorld(normal);
  const OdGePoint3d p0 =
      planeToOwner * (worldToExplodePlane(normal, 0.0) * dimension->getPoint(0).getPoint());
  const OdGeMatrix3d transform = OdGeMatrix3d::translation(p0.asVector()) * rotation.getMatrix().transpose();
  const OdGeMatrix3d toBlock = transform.inverse() * planeToOwner;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
  {
    OdDbEntityPtr entity = it->entity(OdDb::kForWrite);
    if (!entity.isNull())
      entity->transformBy(toBlock);
  }

  OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setDatabaseDefaults(owner->database());
  reference->setBlockTableRecord(block->objectId());
  reference->setBlockTransform(transform);
  owner->appendOdDbEntity(reference);
  applyElementSymbology(dimension, reference);
  // The block stays as the reference's own.
  scratch.keep();
}

void OdDgnLabelLineDimensionImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgDimension* dimension = dimensionOf(element);
  const OdDgDimToolLabelLine* labelLine = dynamic_cast<const OdDgDimToolLabelLine*>(dimension);
  if (!labelLine || !owner || !owner->database())
    return;
  OdDgDimRotation rotation;
  const OdGeVector3d normal = dimensionNormal(dimension, rotation);
  // The exploded lines and texts go with the scratch block on every way
  // out, a refused text included.
  DgnScratchBlock scratch(owner->database());
  if (!scratch.block())
    return;
  explodeElementInPlane(dimension, 0, normal, scratch.block(), 0.0);

  const OdUInt32 mode = labelLine->getLabelLineMode();
  const bool twoSides = mode == 0 || mode == 1;
  OdDbMTextPtr label;
  for (OdDbObjectIteratorPtr it = scratch.block()->newIterator(); !it->done(); it->step())
  {
    OdDbEntityPtr entity = it->entity();
    if (entity.isNull() || (!OdDbText::cast(entity.get()) && !OdDbMText::cast(entity.get())))
      continue;
    OdDbMTextPtr text = labelTextOf(entity.get());
    if (label.isNull())
      label = text;
    else
      label->setContents(label->contents() + (twoSides ? L"\\P" : L"  ") + text->contents());
  }
  if (label.isNull())
    return;

  OdDgDimGeometrySettings geometry;
  dimension->getDimGeometry(geometry);
  OdDgDimTextAttributes attributes;
  dimension->getDimTextAttributes(attributes);
  // A text height of 0 in the file counts as 1: the lift stays a length.
  const double height = std::fabs(attributes.getHeight()) <= kZero ? 1.0 : attributes.getHeight();
  const double factor = geometry.getTextLift() / height + 1.0;
  // The drawing's multi-line texts keep spacing factors from 0.25 to 4;
  // a label that needs another is not brought in.
  if (!std::isfinite(factor) || factor < 0.25 || factor > 4.0)
    throw OdError(eInvalidInput);
  label->setLineSpacingFactor(factor);
  label->setLineSpacingStyle(OdDbMText::kExactly);
  label->setAttachment(OdDbMText::kMiddleCenter);

  // The texts came in the plane's coordinates: the line and the extents'
  // centre are taken there too, and the label goes back out of the plane
  // into the owner's coordinates at the end.
  const OdGeMatrix3d toPlane = worldToExplodePlane(normal, 0.0);
  OdGeExtents3d extents(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
  OdGeExtents3d measured;
  if (dimension->getExtentsWithoutDrawing(measured) == eOk)
    extents = measured;
  OdGePoint3d middle = extents.minPoint() + (extents.maxPoint() - extents.minPoint()) / 2.0;
  // A 2D element's range carries no usable depth: it lies in its points'
  // plane.
  if (!dimension->get3dFlag() && dimension->getPointsCount() > 0)
    middle.z = dimension->getPoint(0).getPoint().z;
  const OdGePoint3d centre = toPlane * middle;
  if (twoSides && dimension->getPointsCount() >= 2)
  {
    const OdGePoint3d p0 = toPlane * dimension->getPoint(0).getPoint();
    const OdGePoint3d p1 = toPlane * dimension->getPoint(1).getPoint();
    const OdGeVector3d along = p1 - p0;
    OdGePoint3d location = centre;
    // The foot of the perpendicular from the centre onto the labelled line;
    // a line of no length meets nothing and the centre stands.
    if (along.length() > kZero)
    {
      const OdGeVector3d d = along.normal();
      OdGeVector3d across = d;
      across.rotateBy(3.14159265358979323846 / 2, OdGeVector3d::kZAxis);
      OdGePoint3d meet;
      if (OdGeLine3d(p0, d).intersectWith(OdGeLine3d(centre, across), meet))
        location = meet;
    }
    label->setLocation(location);
  }
  else if (extents.isValidExtents())
    label->setLocation(centre);
  label->transformBy(OdGeMatrix3d::planeToWorld(normal));
  owner->appendOdDbEntity(label);
}

OdDgnImportPE* centerMarkDimensionImporter()
{
  static OdDgnCenterMarkDimensionImportPE s_importer;
  return &s_importer;
}

OdDgnImportPE* labelLineDimensionImporter()
{
  static OdDgnLabelLineDimensionImportPE s_importer;
  return &s_importer;
}
} // namespace TD_DGN_IMPORT
