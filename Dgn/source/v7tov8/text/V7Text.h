// The conversion of V7 texts (type 17) into V8 texts: origin and rotation
// of the record's form, then the properties both forms share. The text
// options linkage of the record becomes slant, underline, vertical and
// spacing of the V8 text (the linkage conversion leaves it out).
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
