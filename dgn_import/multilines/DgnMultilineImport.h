// DGN multilines as drawing multilines. A multiline becomes one OdDbMline,
// built whole before its block takes it, that names a drawing multiline
// style equal to the element's own lines, caps, joints and fill: one made
// earlier in the import for an equal definition, or a new one. The breaks
// of its vertices become gaps in the lines' parameter lists.
//
// The operations below answer the importer's questions one by one; they
// keep no state and read the import context only for the view's fill
// switch, the style cache and the line-weight table.
#pragma once

#include <vector>

#include "OdDbObjectId.h"
#include "OdPlatformTypes.h"
#include "protocol/OdDgnImportPE.h"

class OdDbDatabase;
class OdDbMline;
class OdDgMultiline;

namespace TD_DGN_IMPORT
{
struct MultilineStyleSignature;

class OdDgnMultilineImportPE : public OdDgnImportPE
{
public:
  // Nothing for a degenerate multiline, one with a zero normal or one whose
  // draw-suppression word is set.
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};
// The static importer the registration attaches to OdDgMultiline.
OdDgnImportPE* multilineImporter();

// DGN justification 2 (from the highest line) is the drawing's top (0), 3
// (from the lowest) its bottom (2); every other code is zero (1).
OdUInt8 convertMlineJustification(int dgnJustification);

// No points, or every point within the global tolerance of the first.
bool isDegenerateMultiline(const OdDgMultiline* multiline);

// When every profile line, every drawn cap of an open multiline and the
// drawn joints share one DGN weight (a symbology's own weight where its
// own-weight flag is set, else the element's), that weight in the drawing
// (convertLineWeight). Inner cap arcs count only with more than three
// lines. `lineWeight` is written only when the answer is true.
bool getMultilineCommonLineWeight(const OdDgMultiline* multiline, OdInt32& lineWeight);

// The definition of the element's lines, caps, joints and fill: fill only
// while the view shows fills; a line's own colour and line style where its
// flags say so, else the element's.
MultilineStyleSignature describeMultiline(const OdDgMultiline* multiline);
// The drawing style for the element: found (findMultilineStyle) or made
// (createMultilineStyle), and marked used.
OdDbObjectId getMlineStyleForMultiline(const OdDgMultiline* multiline, OdDbDatabase* database);

// Entry k: the drawing style element that carries DGN profile line k. The
// r-th smallest DGN offset goes with the element whose start on the first
// vertex's miter is the r-th smallest; equal values keep their order of an
// exchange sort. OdError(eInvalidIndex) for an element without parameters
// or fewer elements than lines.
void mapProfilesToMlineElements(const OdDbMline* mline, const OdDgMultiline* multiline,
                                std::vector<OdUInt32>& profileToElement);

// For the segment from vertex i to the next (of a closed multiline the
// last vertex's segment runs back to vertex 0), one value per profile line
// appended to each array: where the line starts after mitring or its cap
// cut, as a signed distance behind the foot of the vertex's perpendicular,
// and its length on the segment. OdError(eInvalidIndex) for a vertex
// without a segment.
void computeMlineSegmentParams(const OdDgMultiline* multiline, OdUInt32 vertex, bool closed,
                               std::vector<double>& startOffsets, std::vector<double>& lengths);

// A gap from `start` over `length` into the list of one element: both
// boundaries through insertMlineParameter. OdError(eInvalidIndex) for an
// element without a list.
void addMlineBreak(OdUInt32 element, std::vector<std::vector<double>>& lists, double start, double length);
// The value goes right after the last value smaller than it, so before
// equal ones; when none is smaller it goes to the end, never to the front,
// so the list's first value (the line's start) stays first.
void insertMlineParameter(std::vector<double>& list, double value);
} // namespace TD_DGN_IMPORT
