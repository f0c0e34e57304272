// The DGN dimension kinds that have no drawing dimension of their own:
// notes become multileaders, label lines one multi-line text on the
// labelled line, centre marks a block with one reference.
#pragma once

#include <cstddef>
#include <vector>

#include "OdDbMLeaderStyle.h"
#include "OdGePoint3d.h"
#include "OdString.h"
#include "OdDbObjectId.h"
#include "database/DgElementId.h"
#include "protocol/OdDgnImportPE.h"

class OdDbDatabase;
class OdDbText;
class OdDgDimension;
class OdDgElement;

namespace TD_DGN_IMPORT
{
// A note: one multileader in the owner, its leader through the note's
// points, its text the note's (from the note's cell or from its own
// drawing), its arrow the note's terminator.
class OdDgnNoteDimensionImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// A centre mark: its drawing as an anonymous block placed once at the
// dimension's first point with its rotation.
class OdDgnCenterMarkDimensionImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// A label line: its texts joined into one multi-line text on the line.
class OdDgnLabelLineDimensionImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// The multileader style that notes of this content type, landing length and
// (text content) text height share, named "CustomMLeaderStyle<n>" with n
// one above the largest such number in the drawing (0 for the first).
// Null when none matches and `create` is false. OdError(eNullObjectPointer)
// without a database; the dictionary is made when missing.
OdDbObjectId getCustomMLeaderStyle(OdDbDatabase* database, OdDbMLeaderStyle::ContentType contentType, bool create,
                                   double doglegLength, double textHeight, double landingGap);
// The cell the note's dependency linkages name that carries the note
// linkage (a 2D or 3D cell header), or null.
OdDgElementId findNoteCell(const OdDgDimension* note);
// The cell's text nodes imported whole into a scratch block of the owner's
// database; the first multi-line text (a single-line one made into one)
// comes back in `text`, a text kept outside any block. False when there
// is no importer, no cell or no text.
bool importNoteCellText(const OdDgElementId& cellId, OdDbBlockTableRecord* owner, OdDbObjectId& text);
// The same for the texts of the note's own drawing; null without one.
OdDbObjectId importNoteText(OdDgDimension* note, OdDbBlockTableRecord* owner);
// A new multi-line text appended to `block` with the text's properties,
// height, style, string, position, normal and rotation, attached bottom
// left.
OdDbObjectId convertTextToMText(const OdDbText* text, OdDbBlockTableRecord* block);
// The multileader attachment of a note attachment code (0 to 7).
OdDbMLeaderStyle::TextAttachmentType convertNoteAttachment(OdUInt32 code, bool multiLine);

// Whether a note's text counts as several lines: a paragraph break left
// once the last two characters are dropped (a text that ends with one
// break is one line).
bool isMultiLineNoteText(const OdString& contents);
// The horizontal landing of a note: of the leader's points (projected into
// its plane, at least two), the trailing repeats of the last point are
// dropped (never below two) and a last leg along the plane's x axis
// becomes the landing: `doglegLength` its length, plus two text widths for
// frame types 0 and 1. The number of points the leader keeps comes back;
// `found` tells whether the last leg became the landing.
std::size_t trimNoteLanding(const std::vector<OdGePoint3d>& points, double textWidth, OdUInt32 frameType,
                            double& doglegLength, bool& found);

// The static importers the registration attaches to the three classes.
OdDgnImportPE* noteDimensionImporter();
OdDgnImportPE* centerMarkDimensionImporter();
OdDgnImportPE* labelLineDimensionImporter();
} // namespace TD_DGN_IMPORT
