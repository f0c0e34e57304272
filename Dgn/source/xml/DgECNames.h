// EC names: the names of EC classes, properties and the texts some XML
// documents store must be valid identifiers, so other characters travel
// escaped.
#pragma once

#include "OdString.h"

// Every character other than A-Z, a-z, '_' and (past the first place) 0-9
// becomes "__x%04X__", or "\U+%04X" with `unicodeEscapes`.
OdString odDgEncodeECName(const OdString& name, bool unicodeEscapes = false);
// Both escape forms (exactly four hexadecimal digits each) become their
// characters; every other character is copied.
OdString odDgDecodeECName(const OdString& name);
