// DGN cells as blocks. A cell becomes a block record of its own that
// receives the cell's members, imported in world coordinates and then moved
// into the block's frame, and a block reference in the block being filled
// that carries the inverse move (clipped when the cell has a boundary clip).
// Nested cells become nested blocks. Cells that describe a filled area (an
// outer boundary with holes, an associative region) get their solid,
// gradient and pattern fills as hatches over their members' outlines.
//
// The member-by-member import, the block naming, the block frame and the
// fill import are open to other importers that turn cell-like elements
// into blocks (shared cell definitions).
#pragma once

#include "OdDbObjectId.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdString.h"
#include "OdArray.h"
#include "OdDbObjectId.h"
#include "elements/DgGradientFill.h"
#include "protocol/OdDgnImportPE.h"

class OdDbBlockReference;
class OdDbDatabase;
class OdDgCellHeader2d;
class OdDgCellHeader3d;
class OdDgElement;
class OdDgElementIterator;
class OdDgHatchPattern;
struct OdGiClipBoundary;

namespace TD_DGN_IMPORT
{
// Cells nested deeper than this stop with a warning: their members are not
// imported (a cell chain that deep is damage, not drawing).
constexpr unsigned kMaxCellNesting = 64;

// One importer per cell class; the two differ only in how the cell is read.
template <class CellHeader>
class OdDgnCellHeaderImportPE : public OdDgnImportPE
{
public:
  // 2D cells and plain 3D cells always pass; 3D cells imported as a whole
  // (bodies, area cells) pass the invisible and level tests of their first
  // graphic member.
  bool canImportElement(OdDgElement* element) override;
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;

  // A note dimension's cell met before its dimension: that import makes it.
  static bool isUnimportedNoteCell(const OdDgElement* cell);
  // An associative region of either dimension.
  static bool isAssocRegion(const OdDgElement* element);

  // The fills of an area cell or an associative region as hatches in
  // `block`; `afterChildren` for a region whose members are imported
  // already (no outline fallback then).
  static void importCellFill(OdDgElement* cell, OdDbBlockTableRecord* block, bool afterChildren);
};

// What one element contributes to a cell's fill; each `ask...` switch
// says which kinds the caller still looks for.
struct DgnCellFill
{
  bool hasSolid = false;
  bool hasGradient = false;
  OdUInt32 fillColor = 0;
  OdDgGradientFill gradient;
  // The hatch pattern objects (OdDgHatchPattern), proxies left out.
  OdArray<OdRxObjectPtr> patterns;
};
void collectElementFill(const OdDgElement* element, DgnCellFill& fill, bool askFill, bool askGradient,
                        bool askPatterns);
// The cell's members converted once more into `block` as boundary curves;
// their ids in `boundaryIds`. Hatches and entities that are no curves are
// erased again.
void collectBoundaryEntities(const OdDgElement* cell, OdDbBlockTableRecord* block, OdDbObjectIdArray& boundaryIds);
// The boundary entities under a fill that hides them, sub-entities (the
// vertices of a polyline that keeps them apart) included.
void setBoundariesInvisible(const OdDbObjectIdArray& ids);

// Each member the iterator lists (erased ones skipped), opened for read and
// run through its own importer into `owner`. Stops with a warning past
// kMaxCellNesting nested cell imports.
void importCellMembers(OdDgElementIterator* members, OdDbBlockTableRecord* owner);
// How many cell member imports enclose the running one.
unsigned cellNestingDepth();

// A block name for a cell of that name: trimmed ("AnonymusCell" when
// blank), made unique with "_n" against the database's block table by the
// import's name counters, then repaired as a symbol name.
OdString makeCellBlockName(OdDbDatabase* database, const OdString& cellName);

// The move from world coordinates into the frame of a block placed at
// `origin` with the rotation and uniform scale of `transformation`
// (non-uniform scale stays in the block's content). The identity when the
// transformation is degenerate.
OdGeMatrix3d cellWorldToBlockTransform(const OdGePoint3d& origin, const OdGeMatrix3d& transformation);
// Every entity of the block (erased ones skipped) transformed by `transform`.
void transformBlockContent(OdDbBlockTableRecord* block, const OdGeMatrix3d& transform);
// The element's boundary clip, if it has one, as the spatial filter of the
// block reference ("ACAD_FILTER" / "SPATIAL" in its extension dictionary).
// False when nothing was clipped.
bool clipBlockReference(const OdDgElement* element, OdDbBlockReference* reference);
// `boundary` (in the element's world coordinates) as the spatial filter of
// the block reference, taken into the reference's block coordinates. False
// when the reference cannot hold a filter.
bool setReferenceClip(OdGiClipBoundary& boundary, OdDbBlockReference* reference);

OdDgnImportPE* cellHeader2dImporter();
OdDgnImportPE* cellHeader3dImporter();
} // namespace TD_DGN_IMPORT
