#pragma once
// Texts stored as UTF-16 units in records, linkages and X-attributes.
#include <vector>

#include "OdString.h"
#include "OdPlatformTypes.h"

// UTF-16 units of a text (surrogate pairs above U+FFFF) and back; a lone
// surrogate read from a file is kept as its own unit so nothing is lost.
std::vector<OdUInt16> odDgToUtf16(const OdString& text);
OdString odDgFromUtf16(const std::vector<OdUInt16>& units);
