// Ellipses. A closed ellipse is a circle or an ellipse; drawn as a wide
// filled outline it takes its fill colour; by the ellipse import mode an
// unfilled one outside cells becomes a region; its fills and patterns
// become hatches. The entity that stands for the element is recorded, and
// a failure on the way takes back everything the ellipse added.
#include "curves/DgnCurveImporters.h"

#include <cmath>

#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "context/DgnImportContext.h"
#include "curves/DgnClosedCurves.h"
#include "curves/DgnCurveGeometry.h"
#include "curves/DgnImportedEntities.h"
#include "elements/DgGraphicsElementPE.h"
#include "geometry/DgArcElements.h"
#include "record/DgConicFields.h"
#include "symbology/DgnElementSymbology.h"
#include "viewflags/OdDgnImportViewFlags.h"

namespace TD_DGN_IMPORT
{
namespace
{
constexpr double kTwoPi = 6.28318530717958647692;
// Ellipses more slender than this are drawn as nothing.
constexpr double kMaxRatio = 1e6;
// The width bits of the line-style modifiers: a constant width, or a
// start and an end width.
constexpr OdUInt32 kWidthBits = 0xC;
constexpr OdUInt32 kConstantWidth = 0x4;
constexpr OdUInt32 kTaperedWidth = 0xC;

// The ellipse in the element's own frame: its axes are the rows of the
// rotation (3D) or the X and Y axes turned by the angle (2D).
struct EllipseFrame
{
  OdGePoint3d centre;
  OdGeVector3d x, y, z;
  double primary = 0.0;
  double secondary = 0.0;
  bool threeD = false;
};

template <class T> T* elementAs(OdDgElement* element)
{
  T* typed = T::cast(element);
  if (!typed)
    throw OdError(eNotThatKindOfClass);
  return typed;
}

bool drawsWide(const OdGiDgLinetypeModifiers& modifiers)
{
  const OdUInt32 width = odDgLineStyleModifierValuesOf(modifiers).flags & kWidthBits;
  return width == kConstantWidth || width == kTaperedWidth;
}

void importEllipse(const OdDgGraphicsElement* element, const EllipseFrame& frame,
                   const OdGiDgLinetypeModifiers& modifiers, OdDbBlockTableRecord* owner)
{
  const OdUInt8 mode = frame.threeD ? get3dEllipseImportMode() : get2dEllipseImportMode();
  const bool cellContent = isImportingCellElements();
  if (!isConvertiblePoint(frame.centre) || !isUsableCoordinate(frame.primary) || !isUsableCoordinate(frame.secondary) ||
      !isUsableVector(frame.x) || !isUsableVector(frame.y) || !isUsableVector(frame.z))
    throw OdError(eInvalidInput);
  // A negative radius runs its axis the other way: for a whole ellipse
  // that is the same curve.
  const double p = std::fabs(frame.primary);
  const double s = std::fabs(frame.secondary);
  if (p <= kImportSizeFloor || s <= kImportSizeFloor)
    return;
  const double ratio = p / s;
  if (ratio > kMaxRatio || ratio < 1.0 / kMaxRatio)
    return;
  if (frame.x.isZeroLength() || frame.y.isZeroLength() || frame.z.isZeroLength())
    throw OdError(eInvalidInput);
  const OdGeVector3d normal = frame.z.normal();

  OdDbEntityPtr outline;
  if (isImportZero(p - s))
  {
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(frame.centre);
    circle->setRadius(p);
    circle->setNormal(normal);
    outline = circle;
  }
  else
  {
    OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
    if (p >= s)
      ellipse->set(frame.centre, normal, frame.x.normal() * p, s / p, 0.0, kTwoPi);
    else
      ellipse->set(frame.centre, normal, frame.y.normal() * s, p / s, 0.0, kTwoPi);
    outline = ellipse;
  }

  ImportedEntities added;
  added.watch(owner);
  addImportedEntity(element, outline, owner, false);
  added.add(outline->objectId());

  const OdUInt32 fillType = element->getFillType();
  if (fillType == 1 && drawsWide(modifiers))
  {
    const OdUInt32 fillColor = getLevelOverrideColor(element->getFillColor(), element->getLevelId());
    setEntityColor(element->database(), outline, fillColor);
  }

  OdDbEntityPtr represented = outline;
  if (mode == 1 && !cellContent && fillType == 0)
  {
    OdDbEntityPtr region = replaceOutlineByRegion(element, outline, owner);
    if (!region.isNull())
      represented = region;
  }
  // Recorded before the fills: a solid fill that takes over the outline's
  // id hands the record on with it. A 3D ellipse that became a region is
  // recorded too: dimension associations, tags and the symbology of later
  // elements find their entity through the record, and without it every
  // association on such an ellipse would be lost.
  registerCreatedObjects(element->elementId(), represented->objectId());
  if (!cellContent)
    importElementFills(element, represented, owner);
  added.keep();
}
} // namespace

void OdDgnEllipse2dImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const OdDgEllipse2d* ellipse = elementAs<OdDgEllipse2d>(element);
  EllipseFrame frame;
  const OdGePoint2d origin = ellipse->getOrigin();
  frame.centre.set(origin.x, origin.y, 0.0);
  const double theta = ellipse->getRotationAngle();
  if (!std::isfinite(theta))
    throw OdError(eInvalidInput);
  frame.x.set(std::cos(theta), std::sin(theta), 0.0);
  frame.y.set(-std::sin(theta), std::cos(theta), 0.0);
  frame.z = OdGeVector3d::kZAxis;
  frame.primary = ellipse->getPrimaryAxis();
  frame.secondary = ellipse->getSecondaryAxis();
  importEllipse(ellipse, frame, ellipse->getLineStyleModifiers(), owner);
}

void OdDgnEllipse3dImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  const OdDgEllipse3d* ellipse = elementAs<OdDgEllipse3d>(element);
  EllipseFrame frame;
  frame.threeD = true;
  frame.centre = ellipse->getOrigin();
  OdDgArcGeometry::quaternionRows(ellipse->getRotation(), frame.x, frame.y, frame.z);
  frame.primary = ellipse->getPrimaryAxis();
  frame.secondary = ellipse->getSecondaryAxis();
  importEllipse(ellipse, frame, ellipse->getLineStyleModifiers(), owner);
}

OdDgnImportPE* ellipse2dImporter()
{
  static OdDgnEllipse2dImportPE importer;
  return &importer;
}

OdDgnImportPE* ellipse3dImporter()
{
  static OdDgnEllipse3dImportPE importer;
  return &importer;
}
} // namespace TD_DGN_IMPORT
