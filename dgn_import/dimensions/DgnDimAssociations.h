// The association step of the import run: the points of DGN dimensions
// attached to other elements become the drawing's own associativity. Each
// drawing dimension with associated points gets one OdDbDimAssoc in its
// extension dictionary ("ACAD_DIMASSOC") holding one object-snap point
// reference per associated point, and every drawing object those references
// name carries the association as a persistent reactor.
//
// The step runs once, after every model, table and element of the file is
// in the drawing, so that whatever a dimension points at exists already.
#pragma once

#include <array>
#include <vector>

#include "OdDbDimAssoc.h"
#include "OdDbEntity.h"
#include "OdDbObject.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "importer/DgnImporter.h"
#include "linkages/DgAssociations.h"

class OdDgDatabase;
class OdDbDimension;

namespace TD_DGN_IMPORT
{
// The drawing objects of one dimension's references, open for write, each
// once (by identity), in the order they were first named.
typedef std::vector<OdDbObjectPtr> DimAssocReactors;
typedef std::array<OdDgAssocPointRootPtr, 4> DimAssocSlots;

// Point reference handlers. Each resolves the association's element to
// what the import made of it, stores a point reference under `pointIndex`
// in `dimAssoc` and lists the objects of its paths in `reactors`; false,
// nothing stored or listed, when the element has no usable counterpart.
// `dimPoint` is the dimension's point, in world coordinates; only the
// chord-point and intersection handlers read it.
typedef bool (*DimAssocPointRefHandler)(OdDbDimAssoc* dimAssoc, const OdDgAssocPointRoot* association,
                                        int pointIndex, OdDgDatabase* database, const OdGePoint3d& dimPoint,
                                        DimAssocReactors& reactors);

// The handler of the association's kind (linear 1, arc 3, B-spline curve
// 5, projection 6, origin 7, second-form intersection 8); false for an
// empty slot, a missing association or database and the other kinds. An
// association whose class is not that of its kind throws
// OdError_NotThatKindOfClass.
bool setDimAssocPointRef(OdDbDimAssoc* dimAssoc, const OdDgAssocPointRoot* association, int pointIndex,
                         OdDgDatabase* database, const OdGePoint3d& dimPoint, DimAssocReactors& reactors);
bool setLinearAssocPointRef(OdDbDimAssoc* dimAssoc, const OdDgAssocPointRoot* association, int pointIndex,
                            OdDgDatabase* database, const OdGePoint3d& dimPoint, DimAssocReactors& reactors);
bool setProjectionAssocPointRef(OdDbDimAssoc* dimAssoc, const OdDgAssocPointRoot* association, int pointIndex,
                                OdDgDatabase* database, const OdGePoint3d& dimPoint, DimAssocReactors& reactors);
bool setBSplineCurveAssocPointRef(OdDbDimAssoc* dimAssoc, const OdDgAssocPointRoot* association, int pointIndex,
                                  OdDgDatabase* database, const OdGePoint3d& dimPoint,
                                  DimAssocReactors& reactors);
bool setOriginAssocPointRef(OdDbDimAssoc* dimAssoc, const OdDgAssocPointRoot* association, int pointIndex,
                            OdDgDatabase* database, const OdGePoint3d& dimPoint, DimAssocReactors& reactors);
// Arc associations: the centre, start, end or a point at an angle of a
// DGN arc or ellipse.
bool setArcAssocPointRef(OdDbDimAssoc* dimAssoc, const OdDgAssocPointRoot* association, int pointIndex,
                         OdDgDatabase* database, const OdGePoint3d& dimPoint, DimAssocReactors& reactors);
// A dimension point lying on the curve an arc association names (chord
// points of radial and diametric dimensions, the extension-line points of
// diameters drawn as rotated dimensions).
bool setArcChordPointRef(OdDbDimAssoc* dimAssoc, const OdDgAssocPointRoot* association, int pointIndex,
                         OdDgDatabase* database, const OdGePoint3d& dimPoint, DimAssocReactors& reactors);
// The intersection of two elements; the dimension point is the
// intersection point.
bool setIntersect2AssocPointRef(OdDbDimAssoc* dimAssoc, const OdDgAssocPointRoot* association, int pointIndex,
                                OdDgDatabase* database, const OdGePoint3d& dimPoint, DimAssocReactors& reactors);

// Drivers, one per kind of drawing dimension (open for write): they make
// the association, call the handlers for the dimension's points and post
// the association when any point got a reference.
void transferRotatedDimAssoc(OdDbDimension* dimension, const DimAssocSlots& slots, bool diameter,
                             OdDgDatabase* database);
void transferAngularDimAssoc(OdDbDimension* dimension, const DimAssocSlots& slots, OdDgDatabase* database);
void transferRadialDimAssoc(OdDbDimension* dimension, const DimAssocSlots& slots, OdDgDatabase* database);
void transferOrdinateDimAssoc(OdDbDimension* dimension, const DimAssocSlots& slots, OdDgDatabase* database);

// The step: every association record of the import context through the
// driver of its dimension's class (rotated, 3-point angular, arc, radial,
// diametric, ordinate; other classes get none), then the records are
// dropped. A record that fails is left out, counted as an error of its
// dimension's class, and the others still go on. The number of dimensions
// that got an association.
unsigned transferDimensionAssociations(DgnImporter& importer, OdDgDatabase* database);

// Shared pieces of the handlers.
//
// The element an association names, as the import left it: its import
// record (and that of the reference attachment it is seen through, when
// there is one) and the entity that represents it, open for read.
struct DimAssocTarget
{
  OdDgElementId element;
  OdDgnImportPathData record;
  bool hasAttachment = false;
  OdDgnImportPathData attachment;
  OdDbEntityPtr entity;
};
// False when a handle names no element, an element was never imported or
// its entity is missing or erased; an object at the end of the record that
// is no entity throws OdError_NotThatKindOfClass.
bool resolveDimAssocTarget(OdUInt64 elementHandle, OdUInt64 attachmentHandle, OdDgDatabase* database,
                           DimAssocTarget& target);
// The snap mode of a fraction along a segment or curve: midpoint within
// 1e-6 of 0.5, start and end within 1e-10 of 0 and 1, else nearest.
OdDbPointRef::OsnapType fractionSnapMode(double fraction);
// The block transform of a path of ids, outermost first: the product of
// the transforms of its block references, outermost on the left (ids that
// do not open as block references count as the identity). Taking a model
// point into the entity's coordinates is the inverse.
OdGeMatrix3d dimAssocPathTransform(const OdDbObjectIdArray& ids, bool includeLast);
// The point reference under `pointIndex`, with the main path (attachment
// ids, then the element's) and its subentity, and the objects of the path
// listed as reactors.
void storeDimAssocPointRef(OdDbDimAssoc* dimAssoc, int pointIndex, const DimAssocTarget& target,
                           OdDbPointRef::OsnapType mode, double parameter, const OdGePoint3d& point,
                           const OdDbSubentId& subent, DimAssocReactors& reactors);
// The ids of the main path of a target: the attachment's, then the
// element's.
OdDbObjectIdArray dimAssocMainPath(const DimAssocTarget& target);
void addDimAssocReactors(const OdDbObjectIdArray& ids, DimAssocReactors& reactors);
} // namespace TD_DGN_IMPORT
