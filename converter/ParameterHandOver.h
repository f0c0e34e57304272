#pragma once
// Copies the parameters of a run into the converter, in the fixed order the
// converter's setters expect (the default font before the language's font).
// The drawing size mode is first fitted to the units: metric units use DIN
// sheets, imperial units ANSI sheets.

class CDrawingConverter;
class CParseCommandLine;

void handOverParameters(CParseCommandLine& parameters, CDrawingConverter& converter);
int adjustedDrawingSizeMode(int mode, int units);
const char* unicodeFontForLanguage(int language);  // null for language 0
