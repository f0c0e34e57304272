// Overrules of DGN elements and the grip-and-snap protocol extension.
//
// An application registers overrules on an element class to take over
// element operations without deriving classes. The element side offers
// each public operation to the first applicable overrule of the operation's
// family (only while overruling is switched on); an overrule's default
// operation passes the call to the next applicable overrule behind it and,
// when there is none, to the element's own sub-operation. So a chain of
// overrules that all call the default ends in exactly one run of the
// element's own code.
#pragma once

#include "elements/DgElementXData.h"

#include <functional>
#include <vector>

#include "elements/DgElement.h"
#include "elements/DgElementCopy.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3dArray.h"
#include "OdGeVector3d.h"
#include "OdRxOverrule.h"

// Open, close, erase and the two clone operations.
class OdDgElementOverrule : public OdRxOverrule
{
  RX_DECLARE_MEMBERS(OdDgElementOverrule);

public:
  virtual OdResult open(OdDgElement* element, OdDgOpenMode mode);
  virtual OdResult close(OdDgElement* element);
  virtual OdResult erase(OdDgElement* element, bool erasing);
  virtual OdDgElementPtr deepClone(const OdDgElement* element, OdDgCloneIdMap& map);
  virtual OdDgElementPtr wblockClone(const OdDgElement* element, OdDgCloneIdMap& map);
  // The clone operations over an id mapping (what the clone filers call).
  virtual OdDgElementPtr deepClone(const OdDgElement* element, OdDgIdMapping& mapping);
  virtual OdDgElementPtr wblockClone(const OdDgElement* element, OdDgIdMapping& mapping);
};

// Intersections and extents.
class OdDgGeometryOverrule : public OdRxOverrule
{
  RX_DECLARE_MEMBERS(OdDgGeometryOverrule);

public:
  virtual OdResult intersectWith(const OdDgElement* element, const OdDgElement* other, OdUInt32 kind,
                                 OdGePoint3dArray& points);
  virtual OdResult intersectWith(const OdDgElement* element, const OdDgElement* other, OdUInt32 kind,
                                 const OdGeMatrix3d& projection, OdGePoint3dArray& points);
  virtual OdResult getGeomExtents(const OdDgElement* element, OdGeExtents3d& extents);
  virtual OdResult getGeomExtentsForView(const OdDgElement* element, const OdDgElementId& view,
                                         OdGeExtents3d& extents);
  // Graphic elements' intersections (defaults in DgGraphicsElement.cpp).
  virtual OdResult intersectWith(const OdDgGraphicsElement* element, const OdDgElement* other, OdDgIntersect kind,
                                 OdGePoint3dArray& points, OdGiSelectionMarker thisMarker,
                                 OdGiSelectionMarker otherMarker);
  virtual OdResult intersectWith(const OdDgGraphicsElement* element, const OdDgElement* other, OdDgIntersect kind,
                                 const OdGePlane& projection, OdGePoint3dArray& points,
                                 OdGiSelectionMarker thisMarker, OdGiSelectionMarker otherMarker);
};

// Highlighting. Elements here have no graphics-system node, so the family
// is registered for applications and the element operation only offers
// the call. Unlike the other families, the element's own highlight runs
// after an applicable overrule too: the overrule adds to the highlight, it
// does not replace it.
class OdDgHighlightOverrule : public OdRxOverrule
{
  RX_DECLARE_MEMBERS(OdDgHighlightOverrule);

public:
  virtual void highlight(const OdDgElement* element, bool on, const OdDbBaseFullSubentPath* subentPath, bool all);
};

// Grip and stretch points.
class OdDgGripOverrule : public OdRxOverrule
{
  RX_DECLARE_MEMBERS(OdDgGripOverrule);

public:
  virtual OdResult getGripPoints(const OdDgElement* element, OdGePoint3dArray& points);
  virtual OdResult getGripData(const OdDgElement* element, OdDgGripDataArray& grips, double viewUnitSize,
                               int gripSize, const OdGeVector3d& viewDirection, OdUInt32 flags);
  virtual OdResult moveGripPointsAt(OdDgElement* element, const OdDgIndexArray& indices,
                                    const OdGeVector3d& offset);
  virtual OdResult moveGripDataAt(OdDgElement* element, const OdDgGripDataArray& grips,
                                  const OdGeVector3d& offset, OdUInt32 flags);
  virtual OdResult getStretchPoints(const OdDgElement* element, OdGePoint3dArray& points);
  virtual OdResult moveStretchPointsAt(OdDgElement* element, const OdDgIndexArray& indices,
                                       const OdGeVector3d& offset);
  virtual void gripStatusChanged(OdDgElement* element, OdUInt32 status);
};

// Transformation, transformed copies and explosion.
class OdDgTransformOverrule : public OdRxOverrule
{
  RX_DECLARE_MEMBERS(OdDgTransformOverrule);

public:
  virtual OdResult transformBy(OdDgElement* element, const OdGeMatrix3d& xform);
  virtual OdResult getTransformedCopy(const OdDgElement* element, const OdGeMatrix3d& xform,
                                      OdDgElementPtr& copy);
  virtual OdResult explode(const OdDgElement* element, OdDgObjectArray& pieces);
  // Whether a drag shows a transformed copy (the element's answer: yes)
  // and whether it hides the element meanwhile (the element's answer: no).
  virtual bool transformTestA(const OdDgElement* element);
  virtual bool transformTestB(const OdDgElement* element);
};

// Object snap.
class OdDgOsnapOverrule : public OdRxOverrule
{
  RX_DECLARE_MEMBERS(OdDgOsnapOverrule);

public:
  virtual OdResult getOsnapPoints(const OdDgElement* element, const OdDgSnapQuery& query,
                                  OdGePoint3dArray& points);
  virtual OdResult getOsnapPointsWithTransform(const OdDgElement* element, const OdDgSnapQuery& query,
                                               const OdGeMatrix3d& insertion, OdGePoint3dArray& points);
  virtual bool isSnappable(const OdDgElement* element);
};

// Grip and snap points an application gives an element class. Every
// operation of the base answers eNotImplementedYet.
class OdDgGripPointsPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgGripPointsPE);

public:
  virtual OdResult getGripPoints(const OdDgElement* element, OdGePoint3dArray& points) const;
  virtual OdResult moveGripPointsAt(OdDgElement* element, const OdDgIndexArray& indices,
                                    const OdGeVector3d& offset);
  virtual OdResult getGripData(const OdDgElement* element, OdDgGripDataArray& grips, double viewUnitSize,
                               int gripSize, const OdGeVector3d& viewDirection, OdUInt32 flags) const;
  virtual OdResult moveGripDataAt(OdDgElement* element, const OdDgGripDataArray& grips,
                                  const OdGeVector3d& offset, OdUInt32 flags);
  virtual OdResult getStretchPoints(const OdDgElement* element, OdGePoint3dArray& points) const;
  virtual OdResult moveStretchPointsAt(OdDgElement* element, const OdDgIndexArray& indices,
                                       const OdGeVector3d& offset);
  virtual OdResult getOsnapPoints(const OdDgElement* element, const OdDgSnapQuery& query,
                                  OdGePoint3dArray& points) const;
  virtual OdResult getOsnapPointsWithInsertion(const OdDgElement* element, const OdDgSnapQuery& query,
                                               const OdGeMatrix3d& insertion, OdGePoint3dArray& points) const;
};
typedef OdSmartPtr<OdDgGripPointsPE> OdDgGripPointsPEPtr;


// Registers the extension bases above that have no place in the module's
// class table; `undo` receives the steps that take them back.
void odDgRegisterElementExtensionBases(std::vector<std::function<void()>>& undo);
