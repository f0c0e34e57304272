// What cells and texts need before they become drawing entities: a cell's
// transformation made orthogonal for a block reference, the character set
// of a font's code page for multi-line text font codes, and empty
// enter-data fields of a text shown as underscores.
#pragma once

#include "OdGeMatrix3d.h"
#include "OdString.h"

namespace TD_DGN_IMPORT
{
// Axes made perpendicular, X keeping its direction: with `uniform` all
// three get the length of X, otherwise each keeps its own. False, the
// matrix unchanged, when X or Y (or their cross product) has no length.
bool orthogonalizeTransform(OdGeMatrix3d& transform, bool uniform);
// The character set number of a code page (Central European for pages
// without one of their own).
OdUInt32 getCharsetForCodePage(OdUInt32 codePage);
// One enter-data field of a DGN text: where it starts (1-based) and how
// many characters it covers.
struct DgnDataField
{
  OdUInt8 start = 0;
  OdUInt8 length = 0;
};
// The text with every blank of the field written as "_"; the part of a
// field outside the text is ignored.
OdString markEmptyDataField(const OdString& text, const DgnDataField& field);
} // namespace TD_DGN_IMPORT
