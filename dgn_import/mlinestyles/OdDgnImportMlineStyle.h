// Multiline styles into the drawing: the neutral description of one DGN
// multiline style, and the services that make the drawing multiline styles
// of the import.
//
// Every style is built by one builder (createMultilineStyle), whether it
// comes from an entry of the DGN table or from a multiline element with a
// definition of its own: it is always a new style, named after the
// definition with its spaces taken out and repaired as a drawing symbol
// name; a name the drawing holds already, or one longer than the 32
// characters a style name may have, gives way to the next free
// "MLStyle_1", "MLStyle_2", ... . A style the drawing holds is never
// changed, because the multilines drawn with it keep one set of parameters
// per line of their style.
#pragma once

#include <vector>

#include "OdDbObjectId.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

class OdDbDatabase;
class OdDgDatabase;
class OdDgMultilineStyleTableRecord;

namespace TD_DGN_IMPORT
{
struct MultilineStyleSignature;

// One DGN multiline style. The caps keep the three DGN cap marks: a line
// across the ends (bit 21 of the cap symbology), arcs joining inner pairs
// of lines (bit 19) and an arc joining the outermost lines (bit 20); the
// joints show when bit 21 of the middle cap symbology is set. The three
// per-line arrays always have one entry per profile line, in DGN order.
struct OdDgnImportMlineStyleData
{
  bool middleCapLine = false;
  bool startCapLine = false;
  bool startCapBit19 = false;
  bool startCapBit20 = false;
  bool endCapLine = false;
  bool endCapBit19 = false;
  bool endCapBit20 = false;
  bool fill = false;
  // 1: a style of the DGN table, kept apart from the styles built for
  // single multiline elements, which never share it.
  OdUInt32 tableStyle = 1;
  // Cap angles in radians.
  double startCapAngle = 0.0;
  double endCapAngle = 0.0;
  // DGN colour index of the fill.
  OdUInt32 fillColor = 0;
  // The DGN justification the offsets are measured from; 0 (from the work
  // line) for a table style.
  OdUInt32 justification = 0;
  // Handle of the DGN style's element.
  OdUInt64 handle = 0;
  // Distances of the lines in the drawing's units.
  std::vector<double> offsets;
  // DGN colour indexes and line style entry ids of the lines.
  std::vector<OdUInt32> colors;
  std::vector<OdUInt32> lineStyles;
  OdString name;
};

// The description of a DGN multiline style record: its name ("Default"
// when it has none), element handle, caps, fill, cap angles (stored in
// degrees) and one entry per profile line with its distance times
// `unitFactor`. Profile line weights and the symbologies' "use" marks are
// not part of it.
OdDgnImportMlineStyleData describeMlineStyle(const OdDgMultilineStyleTableRecord* style, double unitFactor);

// The drawing multiline style of a DGN table entry's description: a new
// style built from its table-style signature (createMultilineStyle), noted
// in the import context under the DGN style's handle. The null id without
// a drawing; OdError(eInvalidInput) when the three line arrays differ in
// length.
OdDbObjectId getMlineStyle(const OdDgnImportMlineStyleData& description, OdDbDatabase* database,
                           OdDgDatabase* dgnDatabase);

// The styles of single multiline elements. An element whose definition is
// its own DGN table style's (MultilineStyleSignature::isEqualTo) takes
// that style; otherwise the first style made earlier in this import for an
// equal element definition serves (in order of style id); table styles of
// other DGN styles are never taken. Null when none serves or no import
// runs.
OdDbObjectId findMultilineStyle(const MultilineStyleSignature& searched);
// Forgets the styles made so far in this import (the table styles by DGN
// key stay); nothing with no import.
void clearMultilineStyles();
// Always a new drawing style from the definition, in the drawing's
// multiline style dictionary (made when missing): named after the
// definition (spaces taken out, repaired as a symbol name), or
// "MLStyle_0", and when that name is taken or longer than the 32
// characters a style name may have, "MLStyle_1", "MLStyle_2", ... . Offset
// mode 1 re-centres the lines on the work line. Entered in the import
// context, with the definition as given and whether it was centred.
// OdError("OdDbOdDbMlineStyleis not loaded") without the style class.
OdDbObjectId createMultilineStyle(const MultilineStyleSignature& signature, OdDbDatabase* database,
                                  const OdDgDatabase* dgnDatabase);
} // namespace TD_DGN_IMPORT
