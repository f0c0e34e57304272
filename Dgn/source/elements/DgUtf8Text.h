// Text and its UTF-8 bytes, for the records that keep their text as UTF-8
// (the material records and their XML) and for the areas above them.
#pragma once

#include "OdAnsiString.h"
#include "OdString.h"

// Null gives the empty text.
OdString stringFromUtf8(const char* text);
OdAnsiString stringToUtf8(const OdString& text);
