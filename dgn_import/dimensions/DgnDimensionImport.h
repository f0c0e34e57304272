// What the DGN dimension importers share: terminators as arrowhead blocks,
// the DGN graphics as a drawing dimension's block, the dimension's text
// style, accuracy codes and symbol prefixes, the view rotation, the
// associated points and the point on an angular arc; and the converter
// that carries everything of a DGN dimension that is not geometry (text
// format, units, tolerance, text, symbology, terminators) onto a drawing
// dimension as per-dimension variable overrides, with the text override
// built from the point texts and the text-item linkages.
//
// None of these keeps state of its own; they read the current import
// (DgnImportContext.h) where they say so.
#pragma once

#include <map>

#include "OdCmColor.h"
#include "OdDbObjectId.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"
#include "database/DgElementId.h"
#include "linkages/DgAssociations.h"

class OdDbDatabase;
class OdDbDimension;
class OdDgDatabase;
class OdDgDimension;
class OdDgDimensionTextItemLinkage;
class OdDgDimPoint;
class OdDgDimRotation;
class OdDgElement;

namespace TD_DGN_IMPORT
{
// ---------------------------------------------------------------------------
// Terminators

// The arrowhead block for terminator `selector` (0 none, 1 to 4 the slots
// of the dimension's terminators option: arrow, stroke, origin, dot) and
// arrow-head kind `arrowHeadKind` (0 open, 1 closed, 2 filled). Standard
// blocks ("_OPEN", "_CLOSEDBLANK", "_OBLIQUE", "_ORIGIN", "_DOT",
// "_NONE") are made in `database` when missing; a null id stands for the
// drawing's default arrowhead. `arrowSize` comes in as the terminator size
// and leaves as the size the block is to be drawn at; `unitFactor` takes
// UORs of the dimension's model to working units (scaled cells).
OdDbObjectId getTerminatorArrowBlock(OdUInt32 selector, OdUInt32 arrowHeadKind, const OdDgDimension* dimension,
                                     OdDbDatabase* database, double& arrowSize, double unitFactor);

// The block of one glyph of a DGN font, named by the font name followed by
// the character code ("%d"): found, or made once per drawing. Null when the
// block table cannot be opened.
OdDbObjectId getSymbolTerminatorBlock(OdUInt32 fontEntryId, OdUInt32 charCode, OdDgDatabase* dgnDatabase,
                                      OdDbDatabase* database);

// The name of the font entry (or of the default font when the table has no
// such entry; empty with neither); `trueType` tells a font of type 2.
OdString getFontNameAndKind(OdDgDatabase* dgnDatabase, OdUInt32 fontEntryId, bool& trueType);

// The block the shared cell definition with that handle was imported as;
// null when it was not imported as a block.
OdDbObjectId getImportedCellBlock(OdUInt64 handle, OdDgDatabase* dgnDatabase);

// The arrow size divided by the larger extent of the shared cell
// definition; 1 for a null id or a definition without extent.
double getCellTerminatorScale(const OdDgElementId& definitionId, double arrowSize);

// The terminator selectors of the first and the second end from the
// dimension's template: with `useFirst` a first-terminator field replaces
// the first end's, else a joint-terminator field does; with `clearSecond`
// a joint-terminator field clears the second end's.
void getDimTerminators(const OdDgDimension* dimension, bool useFirst, bool clearSecond, OdUInt32& first,
                       OdUInt32& second);

// ---------------------------------------------------------------------------
// Block, text style, codes

// Gives `dbDimension` a new "*D" block holding `dgDimension` exploded
// (part `explodeSelector`) in the plane of `normal` at the dimension's
// elevation, its own block. Nothing when the import recomputes dimensions
// ("RecomputeDimensionsAfterImport"), or without either dimension or the
// database; the scratch block is removed on every path that does not
// hand it over.
void setDimensionBlockFromElement(OdDgDimension* dgDimension, OdUInt32 explodeSelector, const OdGeVector3d& normal,
                                  OdDbDimension* dbDimension, OdDbDatabase* database);

// The drawing text style that draws the dimension's text: found or made
// ("Style_%d") for the dimension's text style, font, size and switches.
OdDbObjectId getDimensionTextStyle(const OdDgDimension* dimension, OdDbDatabase* database);

// A DGN accuracy code as a linear unit format (1 scientific, 2 decimal,
// 5 fractional) and a precision; unknown codes give decimal with 0 places.
void convertDimAccuracy(OdUInt32 accuracy, OdUInt32& unitFormat, OdUInt32& precision);

// The text of a prefix or suffix symbol code: 1 "%%c", 2 "R", 4 "SR",
// 5 "S%%c", any other empty.
OdString getDimSymbolPrefix(OdUInt32 symbolCode);

// The rotation of the view the dimension was placed in (its view option);
// left as it was without one.
void getDimensionViewRotation(const OdDgDimension* dimension, OdDgDimRotation& rotation);

// The association roots of the element's associated points by point
// number (a later root of the same number wins); true when any was found.
bool collectAssocPointRoots(const OdDgElement* element, std::map<OdUInt32, OdDgAssocPointRootPtr>& roots);

// A point on the arc about `center` from `start` to `end` a third of the
// way in from one end: the third away from the far corner of the
// dimension's text (text `textIndex`), the first third without a
// dimension; `middleDirection` the unit
// direction from the centre to the arc's middle.
OdGePoint3d getAngularArcPoint(const OdGePoint3d& start, const OdGePoint3d& end, const OdGePoint3d& center,
                               const OdGeVector3d& normal, OdUInt32 textIndex, const OdDgDimension* dimension,
                               OdGeVector3d& middleDirection);

// ---------------------------------------------------------------------------
// The settings of a drawing dimension

// The running state of one text-override build.
struct DimensionTextItemState
{
  double textHeight = 0.0;
  OdString fontName;
  OdCmColor color;
  bool bold = false;
  bool italic = false;
};

// Fills everything of `dbDimension` that is not geometry from
// `dgDimension` as per-dimension overrides (its style stays), for segment
// `segment` (1-based; 0 for kinds without segments) measured from
// `firstPoint` to `secondPoint`, its dimension line from `lineEndA` to
// `lineEndB` on the line through `linePoint` along `lineDirection`.
// `firstSegment` and `lastSegment` choose the terminators; `linearKind` is
// false for angular and arc kinds; `noTextTemplates` leaves DIMPOST and
// DIMMZS empty; `defaultTextMove` is DIMTMOVE without an offset option.
// What the DGN library or the drawing throws (a dimension without its
// export extension, an option of another class) passes on.
void importDimensionSettings(OdDgDimension* dgDimension, const OdGeVector3d& normal, OdUInt32 segment,
                             const OdDgDimPoint& firstPoint, const OdDgDimPoint& secondPoint,
                             const OdGePoint3d& lineEndA, const OdGePoint3d& lineEndB, const OdGePoint3d& linePoint,
                             const OdGeVector3d& lineDirection, bool firstSegment, bool lastSegment, bool linearKind,
                             bool noTextTemplates, OdDbDimension* dbDimension, OdDbDatabase* database,
                             int defaultTextMove, bool ordinateKind = false,
                             bool noAlternateWitnessSymbology = false);

// The dimension text (group 1) of a segment (`segmentIndex`, 0-based) from
// the point's texts and the dimension's text items, in multi-line text
// format codes.
OdString buildDimensionTextOverride(const OdDgDimPoint& point, const OdDgDimension* dgDimension,
                                    OdUInt32 segmentIndex, const OdCmColor& textColor, OdUInt32 fontEntryId,
                                    double textHeight, double uorFactor);

// One text item with the colour, font and height changes it makes against
// `state` (reset first with `first`), which it then updates.
OdString formatDimensionTextItem(const OdDgDimensionTextItemLinkage* item, const OdCmColor& textColor,
                                 OdUInt32 fontEntryId, OdDgDatabase* database, DimensionTextItemState& state,
                                 double textHeight, double uorFactor, bool first);
} // namespace TD_DGN_IMPORT
