// The conversion of V7 texts (type 17) into V8 texts: origin and rotation
// of the record's form, then the properties both forms share. The text
// options linkage of the record becomes slant, underline, vertical and
// spacing of the V8 text (the linkage conversion leaves it out). A V7 text
// node's texts get the line feeds its layout implies.
#pragma once

#include "elements/DgElement.h"
#include "text/DgTextElements.h"
#include "v7io/text/IsffText.h"

// A new unattached text, or null when the record is no text.
// OdError(eInvalidInput) for a null record; OdError(eNotInitializedYet)
// while the text classes are not registered.
OdDgElementPtr odDgV7ConvertText2d(I_dgRecHeader* record);
OdDgElementPtr odDgV7ConvertText3d(I_dgRecHeader* record);

// Enter-data fields, string, sizes, font, justification, the property
// byte and the text options. OdError(eInvalidInput) for a null record or
// text.
void odDgV7CopyTextProperties(const I_dgText* record, OdDgTextElement* text);

// A V7 text node keeps no line structure: each of its texts is a line of
// its own, placed below the one before by the text's height plus the
// node's line spacing. A V8 node ends a line with the line feed count of
// its last text, which its layout and the import read; this gives each
// text of the node (its components all converted, still in units of
// resolution) the count its distance to the next text makes: none to a
// text on the same baseline, else one, and one more for each empty line
// the gap leaves. The last text ends no line. Every text is tried; the
// first refusal of a text is answered; eInvalidInput for no node.
OdResult odDgV7SetTextNodeLineFeeds(OdDgTextNodeElement* node);
