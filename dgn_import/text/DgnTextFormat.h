// Multi-line text contents built from DGN texts: the running format state of
// one multi-line text, so that each inline code (font, underline, overline,
// colour, height, slant, width, tracking) appears only where its value
// changes; the drawing text style the multi-line text takes; one text's
// codes and characters; a text node's tab stops.
//
// The same operations serve 2D and 3D texts and nodes through their shared
// element bases. Nothing here reports: a failure of the databases leaves as
// an exception to the importer that called, which drops it.
#pragma once

#include "OdDbObjectId.h"
#include "OdString.h"

class OdDbDatabase;
class OdDgTextElement;
class OdDgTextNodeElement;

namespace TD_DGN_IMPORT
{
// The format in force at the end of the contents written so far. The style
// operations fill everything but the three colour fields, which the caller
// sets from the entity's colour (true colour: trueColour and the raw value
// in rgb; colour index: the index; by layer: 256; anything else 0).
struct TextFormatState
{
  bool underline = false;
  bool overline = false;
  bool trueColour = false;
  bool bold = false;
  bool italic = false;
  OdInt32 colourIndex = 256;
  OdInt32 rgb = 0;
  OdString fontName;
  double height = 1.0;
  double tracking = 1.0;
  double widthFactor = 1.0;
  double oblique = 0.0;
};

// The drawing text style of a multi-line text made from the text (`size`
// its height; zero: the text's own height), found among the styles of
// `target` that load the same fonts with the same direction flags, else
// created. Seeds `state`. The null id, state untouched, when neither the
// text's DGN database nor `target` exists.
OdDbObjectId getMTextStyleForText(const OdDgTextElement* text, OdDbDatabase* target, TextFormatState& state,
                                  bool create, double size);
// The same from the node's own attributes (not its texts').
OdDbObjectId getMTextStyleForTextNode(const OdDgTextNodeElement* node, OdDbDatabase* target,
                                      TextFormatState& state, bool create, double size);

// The codes of what differs from `state`, then the text's characters (each
// backslash doubled), then one "\P" per line feed; `state` ends as the text
// left it.
OdString formatTextFragment(const OdDgTextElement* text, TextFormatState& state);

// The name of the text's font record (or of the database's default font),
// `trueType` set to whether it is a TrueType font; an empty name, the flag
// untouched, without a font record.
OdString getTextFontName(const OdDgTextElement* text, bool& trueType);

// "\pt " with the node's tab stops ascending (its first text's that has any,
// when the node has none), or an empty string.
OdString formatTextNodeTabStops(const OdDgTextNodeElement* node);

// The whole contents of a node: its tab stops, its own leading whitespace
// codes, then each text's fragment followed by its whitespace (a tab for
// code 0, "\P" for codes 1 and 2).
OdString buildTextNodeContents(const OdDgTextNodeElement* node, TextFormatState& state);

// A number written with six decimals and a "." whatever the locale.
OdString formatMTextNumber(double value);
} // namespace TD_DGN_IMPORT
