// The fills of closed DGN elements as hatches. An element importer first
// makes the element's outline a drawing entity (the boundary entity) or a
// point list; the operations here then add a SOLID hatch for a solid fill,
// a gradient hatch for a gradient fill and one pattern hatch for the first
// usable hatch pattern ("HATCH" for a linear pattern, "CROSSHATCH" for a
// cross pattern, a copy of the lines of a DWG-style pattern, the symbol
// cell's linework as line families for a symbol pattern). The fill
// switch of the import view gates the solid fill, the patterns switch the
// gradients and patterns.
//
// Lengths of DGN patterns come in the element's coordinates already (the
// DGN database brings them to working units with the element's geometry),
// so they are taken as they are: scaled once, by the database.
#pragma once

#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdGePoint2d.h"
#include "OdGePoint3dArray.h"
#include "OdGeVector3d.h"
#include "elements/DgElement.h"
#include "elements/DgGradientFill.h"
#include "extensions/DgExtensionClasses.h"

namespace TD_DGN_IMPORT
{
// A new hatch in no block.
OdDbHatchPtr createHatchEntity();

// The solid fill, then the gradients and patterns, of an element whose
// boundary entity exists (already in `owner`). After a solid fill the
// SOLID hatch carries the boundary entity's former id and handle, and the
// boundary entity a new id (the import's records follow the exchange).
void importElementFills(const OdDgElement* element, OdDbEntity* boundary, OdDbBlockTableRecord* owner);

// The gradient and pattern hatches of an element, over the boundary
// entities `loopIds` or (with `usePoints`) over the point loop `points`.
// With `associate`, each hatch is associated to `boundaryId` when that is
// not null.
void importPatternHatches(const OdDgElement* element, const OdGePoint3dArray& points,
                          const OdDbObjectIdArray& loopIds, bool usePoints, OdDbBlockTableRecord* owner,
                          bool associate, const OdDbObjectId& boundaryId);

// A hatch over boundary entities: one loop per entity (not associative), or
// one loop of all of them (associative to them). The normal is found from
// the entities with `computeNormal`, else +Z. Null for an empty list.
OdDbHatchPtr createHatchFromLoopIds(const OdDbObjectIdArray& loopIds, bool oneLoopPerEntity, bool computeNormal);
// A hatch over one point loop (at least three points; with `computeNormal`
// points in one plane); null otherwise.
OdDbHatchPtr createHatchFromPoints(const OdGePoint3dArray& points, bool computeNormal);
// The normal of the first boundary entity that has one (circles, ellipses,
// arcs, lightweight polylines, hatches, regions that know their plane).
bool getLoopNormal(const OdDbObjectIdArray& loopIds, OdGeVector3d& normal);

void setHatchFromLinearPattern(OdDbHatch* hatch, const OdDgElement* element, const OdDgHatchPattern* pattern);
void setHatchFromCrossPattern(OdDbHatch* hatch, const OdDgElement* element, const OdDgHatchPattern* pattern);
void setHatchFromDWGPattern(OdDbHatch* hatch, const OdDgElement* element, const OdDgHatchPattern* pattern);
// A symbol pattern: the symbol cell's linework as the hatch's families
// (converted once per cell and pair of gaps in an import), with the cell's
// colour when one dominates and continuous lines. Without a symbol cell
// the hatch is erased; a cell that gives no families is exploded into a
// "SymbolPattern_n" block referenced in `owner` instead, and the hatch
// keeps only its boundary.
void setHatchFromSymbolPattern(OdDbHatch* hatch, const OdDgElement* element, const OdDgHatchPattern* pattern,
                               OdDbBlockTableRecord* owner);
// The element's symbols as geometry in a new "SymbolPattern_n" block, laid
// about the element's centre and referenced there from `owner`.
void createSymbolPatternBlock(const OdDgElement* element, OdDbBlockTableRecord* owner);
// The gradient's kind, angle, colours and their positions.
void setHatchGradient(OdDbHatch* hatch, const OdDgGradientFill& gradient);
// The line weight and line style a linear or cross pattern carries.
void setHatchPatternLineSymbology(OdDbHatch* hatch, const OdDgDatabase* database, const OdDgHatchPattern* pattern);
// The hatch's elevation from the element's start point, for a hatch whose
// plane misses it.
void setHatchElevationFromElement(OdDbHatch* hatch, const OdDgElement* element);
// 0 with the start point of a 3D curve element; 5 for any other element.
OdUInt32 getCurveStartPoint(const OdDgElement* element, OdGePoint3d& point);

// Where a pattern is laid from, in the hatch's plane: the element's
// reference point moved by the pattern's offset (DWG-style patterns lay
// from the origin); (0, 0) without element, pattern or hatch.
OdGePoint2d getHatchPatternOrigin(const OdDgElement* element, const OdDgHatchPattern* pattern,
                                  const OdDbHatch* hatch);
// The point a pattern of the element is laid from: by element type the
// low corner of its extents (cells, complex shapes), its first vertex
// (shapes), its centre (ellipses) or the low corner of its fit points or
// poles (B-spline curves); the origin for other types.
OdGePoint3d getPatternReferencePoint(const OdDgElement* element);

// The name of a gradient kind (1 to 5) for the drawing, inverted or not.
OdString gradientNameOf(OdInt32 type, bool inverted);
} // namespace TD_DGN_IMPORT
