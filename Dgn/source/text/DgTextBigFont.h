// The big-font mapping of a text: which code page the codes of its mapped
// wide form are in, as the drawing's fonts and text styles say.
#pragma once

#include "elements/DgTextStoredText.h"
#include "text/DgTextLayout.h"

class OdDgTextRecord;

// A mapping applies when the text's font is an SHX entry of the drawing's
// font table (no default font stands in), its text style (its own when it
// names one, else the drawing's default) gives a big font whose code page
// the platform knows, and that style's fonts load. The mapping then keeps
// a code the style's font draws itself and reads the others through the
// big font's code page. Otherwise none applies: the codes are characters.
OdDgBigFontMapping odDgBigFontMapping(const OdDgTextRecord& text, const OdDgTextEnvironment& env);

// The code page the platform gives the name of the text's font: the name
// of its entry in the drawing's font table, else, for a resource font
// number, the name registered for it (odDgRegisterFontName) or the
// resource font map's name. None for font 0 or no name.
OdCodePageId odDgFontNameCodePage(const OdDgTextRecord& text, const OdDgTextEnvironment& env);
