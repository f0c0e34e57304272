// The measuring DGN dimensions as drawing dimensions, one drawing dimension
// per measured segment:
//
//   linear kinds (size, location, stacked, custom)   rotated dimensions
//   angle kinds                                      3-point angular dimensions
//   arc size and arc location kinds                  arc dimensions (angular
//                                                    when the value is an angle)
//   perpendicular and parallel diameters             rotated dimensions
//   diameters, radii                                 diametric, radial dimensions
//   ordinates                                        one ordinate dimension per
//                                                    point with a witness line
//
// Each importer computes the drawing dimension's definition points, normal
// and orientation from the DGN points, hands the new entity to the common
// settings converter (DgnDimensionImport.h) for text, variables and
// symbology, appends it to the owner, gives it the DGN graphics of its
// segment as its "*D" block and records the segment's point associations
// for the association step. Errors of the DGN library or the drawing
// database leave as OdError; what was appended before stays.
#pragma once

#include "OdDbObjectId.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "protocol/OdDgnImportPE.h"

class OdDbBlockTableRecord;
class OdDgDimension;
class OdDgDimensionExportPE;
class OdDgDimPoint;
class OdDgElement;

namespace TD_DGN_IMPORT
{
// The import protocol extensions of the kinds (rows of
// importer/DgnImportProtocols.def). Only the conversion is their own.
class OdDgnLinearDimensionImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};
class OdDgnAngularDimensionImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};
class OdDgnDiameterPerpDimensionImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};
class OdDgnDiameterParallelDimensionImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};
class OdDgnDiameterDimensionImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};
class OdDgnRadiusDimensionImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};
class OdDgnOrdinateDimensionImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// The static importers, as the protocol table attaches them.
OdDgnImportPE* linearDimensionImporter();
OdDgnImportPE* angularDimensionImporter();
OdDgnImportPE* diameterPerpDimensionImporter();
OdDgnImportPE* diameterParallelDimensionImporter();
OdDgnImportPE* diameterDimensionImporter();
OdDgnImportPE* radiusDimensionImporter();
OdDgnImportPE* ordinateDimensionImporter();

// The element's dimension export extension; null for a null element,
// OdError(eNotThatKindOfClass) for an element whose class carries none.
OdDgDimensionExportPE* getDimensionExportPE(const OdDgElement* element);

// Linear kinds: a non-zero status word imports nothing; the stacked
// template flag chooses the strategy. Chained segments measure between
// consecutive points on one dimension line (lifted past colliding texts),
// stacked ones from point 0, each line one spacing further out.
void importChainedLinearDimension(OdDgDimension* dgDimension, OdDbBlockTableRecord* owner);
void importStackedLinearDimension(OdDgDimension* dgDimension, OdDbBlockTableRecord* owner);
// One rotated dimension from `firstPoint` to `secondPoint`, its line
// `lineOffset` along the witness direction from the first point, in the
// plane through `basePoint`; `segment` is the 1-based segment number. A
// null id when the second witness line does not meet the dimension line.
OdDbObjectId importLinearDimensionSegment(OdDgDimension* dgDimension, const OdDgDimPoint& basePoint,
                                          const OdDgDimPoint& firstPoint, const OdDgDimPoint& secondPoint,
                                          OdDbBlockTableRecord* owner, bool firstSegment, double lineOffset,
                                          bool lastSegment, OdUInt32 segment);

// Angle and arc kinds: point 0 is the vertex, point 1 the first arm, every
// further point one segment (chained arm to arm, or all from point 1 when
// stacked).
void importAngularDimension(OdDgDimension* dgDimension, OdDbBlockTableRecord* owner);
// One angular (the value is an angle) or arc dimension; `segment` is the
// 0-based segment number of the angular kinds' text keys.
OdDbObjectId importAngularDimensionSegment(OdDgDimension* dgDimension, OdUInt32 segment, const OdGePoint3d& centre,
                                           const OdDgDimPoint& firstPoint, const OdDgDimPoint& secondPoint,
                                           const OdGePoint3d& arcEnd1, const OdGePoint3d& arcEnd2,
                                           const OdGePoint3d& extension1, const OdGePoint3d& extension2,
                                           bool firstSegment, OdDbBlockTableRecord* owner);

// Circular kinds (points: 0 the centre, 1 on the circle, 2 the text side,
// further points the leader) and ordinates. Too few points, or a non-zero
// status word, import nothing.
void importDiameterPerpDimension(OdDgDimension* dgDimension, OdDbBlockTableRecord* owner);
void importDiameterParallelDimension(OdDgDimension* dgDimension, OdDbBlockTableRecord* owner);
void importRadialDimension(OdDgDimension* dgDimension, OdDbBlockTableRecord* owner, bool diameter);
void importOrdinateDimensions(OdDgDimension* dgDimension, OdDbBlockTableRecord* owner);
// The rotated dimension the two circle-as-line diameters become: extension
// points E1, E2, dimension line from A to B, normal N; `referencePoint`
// gives the text justification, texts and association.
void importRotatedDimension(OdDgDimension* dgDimension, const OdGePoint3d& extension1,
                            const OdGePoint3d& extension2, const OdGePoint3d& lineStart, const OdGePoint3d& lineEnd,
                            const OdGeVector3d& normal, const OdDgDimPoint& referencePoint,
                            OdDbBlockTableRecord* owner);
} // namespace TD_DGN_IMPORT
