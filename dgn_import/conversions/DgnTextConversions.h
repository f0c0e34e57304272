// Small conversions of DGN text and colour settings into their drawing
// counterparts: justification to multi-line text attachment, white-space
// codes to multi-line text formatting, the colour an element shows with its
// level's symbology, and the text style of a dimension's text.
#pragma once

#include <vector>

#include "OdCmColor.h"
#include "OdDbObjectId.h"
#include "OdString.h"

class OdDbDatabase;
class OdDgElement;
class OdDgGraphicsElement;

namespace TD_DGN_IMPORT
{
// Attachment point 1 (top left) to 9 (bottom right) of a DGN justification
// code; bottom left for codes without an attachment of their own.
OdUInt8 getMTextAttachment(OdUInt32 justification);
// A tab for code 0, a paragraph break for 1 and 2, nothing for the rest.
OdString whiteSpacesToText(const std::vector<OdUInt32>& codes);
// The white-space codes of a text or text node as multi-line text; empty
// for any other element and for none.
OdString getTextWhiteSpaceText(const OdDgElement* element);
// The colour the element shows: its colour index, replaced by its level's
// override colour while the view shows level symbology.
OdCmColor getElementColor(const OdDgGraphicsElement* element);
// The colour of a DGN colour index in the element's database, by the
// context's colour rules.
void colorFromDgnIndex(const OdDgElement* element, OdCmColor& color, OdUInt32 colorIndex);
// The drawing text style that shows the element's text at that height and
// width, found or made.
OdDbObjectId getTextStyleForElement(const OdDgElement* element, OdDbDatabase* drawing, double height, double width);
// A width over a height that counts as zero is taken over 1.
double divideOrKeep(double numerator, double divisor);
} // namespace TD_DGN_IMPORT
