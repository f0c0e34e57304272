/*
 * Turns one V7 record into one new V8 element and hands it back by smart pointer, with no state
 * kept between calls. The geometry conversions first take the record as the interface of its kind,
 * then make an empty element with odDgV7NewElement and copy the values across. Where a setter
 * returns a result, odDgV7Check turns a refusal into an exception, and the smart pointer drops the
 * half-built element. Line strings, shapes, curves and conics share two templates, one for 2D and
 * one for 3D. In the functions that switch on the type, an unserved type gives null, which a
 * caller must tell apart from a thrown error.
 */
#include "v7tov8/linear/V7Linear.h"

#include <algorithm>
#include <vector>

#include "OdError.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"
#include "v7io/IsffRecord.h"
#include "v7io/linear/IsffLinear.h"
#include "v7io/linear/IsffSolids.h"
#include "v7tov8/cells/V7Geometry.h"
#include "v7tov8/linear/V7NewElement.h"

namespace
{
// The four V7 types that use this template are all read through I_dgShape, so the V8 class is the
// one thing that varies and comes in as the template argument.
template <class Element> OdDgElementPtr multiVertex2d(const I_dgShape& shape)
{
  OdSmartPtr<Element> element = odDgV7NewElement<Element>();
  // All at once: one vertex at a time rewrites the record each time.
  std::vector<OdGePoint2d> points;
  // A negative count cast to size_t would ask for an enormous reservation, so it is held at 0. The
  // loop then runs no step either, and addVertices receives an empty list, whose answer is still
  // checked.
  points.reserve(static_cast<std::size_t>(std::max(0, shape.getNumPoints())));
  for (int i = 0; i < shape.getNumPoints(); ++i)
    points.push_back(odDgV7Point2d(shape.getPoint(static_cast<OdUInt32>(i))));
  odDgV7Check(element->addVertices(points));
  return OdDgElementPtr(element.get());
}

// As multiVertex2d, but the points go over with their z and without odDgV7Point2d.
template <class Element> OdDgElementPtr multiVertex3d(const I_dgShape& shape)
{
  OdSmartPtr<Element> element = odDgV7NewElement<Element>();
  std::vector<OdGePoint3d> points;
  points.reserve(static_cast<std::size_t>(std::max(0, shape.getNumPoints())));
  for (int i = 0; i < shape.getNumPoints(); ++i)
    points.push_back(shape.getPoint(static_cast<OdUInt32>(i)));
  odDgV7Check(element->addVertices(points));
  return OdDgElementPtr(element.get());
}
} // namespace

OdDgElementPtr odDgV7ConvertLineString2d(I_dgRecHeader* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  // The type is read before odDgV7RecordKind can make its own null test, which is why the record
  // is tested above. A record with a matching type number but without I_dgShape still throws
  // there.
  switch (record->getType())
  {
  case 4:
    return multiVertex2d<OdDgLineString2d>(odDgV7RecordKind<I_dgShape>(record));
  case 6:
    return multiVertex2d<OdDgShape2d>(odDgV7RecordKind<I_dgShape>(record));
  case 11:
    return multiVertex2d<OdDgCurve2d>(odDgV7RecordKind<I_dgShape>(record));
  case 13:
    return multiVertex2d<OdDgConic2d>(odDgV7RecordKind<I_dgShape>(record));
  default:
    return OdDgElementPtr();
  }
}

// The type numbers match those of the 2D function; nothing here checks whether the record is 2D or
// 3D, so the caller has to pick the right one.
OdDgElementPtr odDgV7ConvertLineString3d(I_dgRecHeader* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  switch (record->getType())
  {
  case 4:
    return multiVertex3d<OdDgLineString3d>(odDgV7RecordKind<I_dgShape>(record));
  case 6:
    return multiVertex3d<OdDgShape3d>(odDgV7RecordKind<I_dgShape>(record));
  case 11:
    return multiVertex3d<OdDgCurve3d>(odDgV7RecordKind<I_dgShape>(record));
  case 13:
    return multiVertex3d<OdDgConic3d>(odDgV7RecordKind<I_dgShape>(record));
  default:
    return OdDgElementPtr();
  }
}

// No interface is asked for, as nothing but the type number is used: 12 gives an empty string, 14
// an empty shape.
OdDgElementPtr odDgV7ConvertComplexHeader(I_dgRecHeader* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  // The components arrive through the walk of the record's list.
  switch (record->getType())
  {
  case 12:
    return OdDgElementPtr(odDgV7NewElement<OdDgComplexString>().get());
  case 14:
    return OdDgElementPtr(odDgV7NewElement<OdDgComplexShape>().get());
  default:
    return OdDgElementPtr();
  }
}

OdDgElementPtr odDgV7ConvertArc2d(I_dgRecHeader* record)
{
  const I_dgArc& arc = odDgV7RecordKind<I_dgArc>(record);
  OdSmartPtr<OdDgArc2d> element = odDgV7NewElement<OdDgArc2d>();
  element->setOrigin(odDgV7Point2d(arc.getOrigin()));
  element->setPrimaryAxis(arc.getPrimaryAxis());
  element->setSecondaryAxis(arc.getSecondaryAxis());
  // In 2D the rotation matrix is reduced to a single angle; the 3D arc keeps the whole rotation as
  // a quaternion.
  element->setRotationAngle(odDgV7RotationAngle2d(arc.getRotation()));
  element->setStartAngle(arc.getStartAngle());
  element->setSweepAngle(arc.getSweepAngle());
  return OdDgElementPtr(element.get());
}

OdDgElementPtr odDgV7ConvertArc3d(I_dgRecHeader* record)
{
  const I_dgArc& arc = odDgV7RecordKind<I_dgArc>(record);
  OdSmartPtr<OdDgArc3d> element = odDgV7NewElement<OdDgArc3d>();
  element->setOrigin(arc.getOrigin());
  element->setPrimaryAxis(arc.getPrimaryAxis());
  element->setSecondaryAxis(arc.getSecondaryAxis());
  element->setRotation(odDgV7RotationQuaternion(arc.getRotation()));
  element->setStartAngle(arc.getStartAngle());
  element->setSweepAngle(arc.getSweepAngle());
  return OdDgElementPtr(element.get());
}

OdDgElementPtr odDgV7ConvertPointString2d(I_dgRecHeader* record)
{
  // The vertex and orientation lists belong to the concrete record class, so the record is taken
  // as that class and not as an I_dg interface. The two lists run in parallel: entry i of one goes
  // with entry i of the other.
  const CIsffPointString2d& points = odDgV7RecordKind<CIsffPointString2d>(record);
  OdSmartPtr<OdDgPointString2d> element = odDgV7NewElement<OdDgPointString2d>();
  for (unsigned i = 0; i < points.vertices().size(); ++i)
  {
    // A vertex without its orientation: the element made so far goes with
    // the error.
    if (i >= points.orientations().size())
      throw OdError_InvalidIndex();
    odDgV7Check(element->addVertex(points.vertices()[i], points.orientations()[i]));
  }
  return OdDgElementPtr(element.get());
}

OdDgElementPtr odDgV7ConvertPointString3d(I_dgRecHeader* record)
{
  const CIsffPointString3d& points = odDgV7RecordKind<CIsffPointString3d>(record);
  // Vertices with no orientations at all are refused before an element is made. When both lists
  // are empty the test passes and the result is a point string without vertices.
  if (points.orientations().isEmpty() && !points.vertices().isEmpty())
    throw OdError_InvalidIndex();
  OdSmartPtr<OdDgPointString3d> element = odDgV7NewElement<OdDgPointString3d>();
  for (unsigned i = 0; i < points.vertices().size(); ++i)
  {
    // Catches a list that is too short but not empty: with 3 vertices and 2 orientations, two
    // vertices are added and i = 2 throws. Surplus orientations are ignored.
    if (i >= points.orientations().size())
      throw OdError_InvalidIndex();
    odDgV7Check(element->addVertex(points.vertices()[i], points.orientations()[i]));
  }
  return OdDgElementPtr(element.get());
}

OdDgElementPtr odDgV7ConvertCone(I_dgRecHeader* record)
{
  const I_dgCone3D& cone = odDgV7RecordKind<I_dgCone3D>(record);
  OdSmartPtr<OdDgCone> element = odDgV7NewElement<OdDgCone>();
  element->setCenter1(cone.getFirstCenter());
  element->setCenter2(cone.getSecondCenter());
  element->setRadius1(cone.getFirstRadius());
  element->setRadius2(cone.getSecondRadius());
  element->setRotation(odDgV7RotationQuaternion(cone.getRotation()));
  element->setConeType(static_cast<OdUInt16>(cone.getConeType()));
  // The V7 bit 15 marks a cone without caps, as the V8 one does.
  element->setSolid(cone.getFlagBit15() == 0);
  return OdDgElementPtr(element.get());
}

OdDgElementPtr odDgV7ConvertSurfaceOrSolid(I_dgRecHeader* record, bool solid)
{
  const I_dgSurface3D& surface = odDgV7RecordKind<I_dgSurface3D>(record);
  const OdUInt8 type = surface.getSurfaceType();
  // The V7 field holds the elements per profile less one, as the V8 record
  // does; the V8 setter takes the count itself.
  const OdUInt32 perProfile = static_cast<OdUInt32>(surface.getBoundaryElementCount()) + 1;
  if (solid)
  {
    OdSmartPtr<OdDgSolid> element = odDgV7NewElement<OdDgSolid>();
    // A V7 solid of revolution is type 8; the V8 one is type 1.
    odDgV7Check(element->setSolidType(type == 8 ? 1 : type));
    // A stored count of 3 arrives here as 4. Handing over the stored value itself would lose one
    // element per profile.
    odDgV7Check(element->setBoundaryElementCount(static_cast<OdInt32>(perProfile)));
    return OdDgElementPtr(element.get());
  }
  OdSmartPtr<OdDgSurface> element = odDgV7NewElement<OdDgSurface>();
  odDgV7Check(element->setSurfaceType(type));
  odDgV7Check(element->setBoundaryElementCount(static_cast<OdInt32>(perProfile)));
  return OdDgElementPtr(element.get());
}
