// The importers of DGN texts and text nodes.
//
// A text becomes one single-line text with its justification, mirroring,
// rotation, slant, width and decorations and a drawing text style for its
// font; with "ImportDgTextsAsDbMTexts" it becomes one multi-line text whose
// contents carry the formatting as inline codes. A text node becomes one
// multi-line text holding all its texts, or, when a child is no text, its
// height is zero or "ExplodeTextNodes" is set, the entities of its children
// one by one. Every entity joins its owner block only once it is complete,
// and is registered as what the element became.
#pragma once

#include "OdCmEntityColor.h"
#include "OdString.h"
#include "protocol/OdDgnImportPE.h"

class OdDbBlockTableRecord;
class OdDbText;
class OdDgDatabase;
class OdDgText2d;
class OdDgText3d;
class OdDgTextElement;
class OdDgTextNode2d;
class OdDgTextNode3d;

namespace TD_DGN_IMPORT
{
struct TextFormatState;

// The horizontal and vertical modes of a DGN justification code; codes
// without an entry leave the text's modes as they are.
void setTextJustification(OdDbText* text, OdUInt32 justification);

// The name of the drawing style the single-line path makes for a font:
// "Style-" (vertical: "Style-V-") and the font name, for a bold or italic
// TrueType font followed by "-", "B" and/or "I".
OdString singleLineStyleName(const OdString& fontName, bool vertical, bool trueType, bool bold, bool italic);

// The imported DGN style when the text's font, bold and italic agree with
// it, else a style named after the font, found or created; set on the text
// (which must be in its database). Without a font record the text keeps
// its style.
void applyTextStyle(const OdDgTextElement* element, OdDbText* text);

// What the style choice of a single-line text reads of the DGN element it
// comes from (a text or a tag).
struct DgnTextStyleSource
{
  OdDgDatabase* database = nullptr;
  OdUInt32 textStyleEntryId = 0;
  OdUInt32 fontEntryId = 0;
  bool bold = false;
  // Slant flag set and no slant angle.
  bool italic = false;
  bool vertical = false;
};
// applyTextStyle for any element that reads so.
void applyTextStyle(const DgnTextStyleSource& source, OdDbText* text);

// Whether the font number names a resource font or no font of the
// database's font table (a database without one counts as such): its text
// takes the resource-font characters.
bool usesResourceFontCharacters(OdDgDatabase* database, OdUInt32 fontEntryId);

// Resource fonts draw three characters in other places: "^" as a degree
// sign, U+00C8 as an acute accent, U+00C9 as an empty set.
void replaceResourceFontCharacters(OdString& text);

// The format state's colour from an entity's colour: a true colour as the
// "\c" code writes it (red in the lowest byte), a colour index (also a DGN
// one) its index, by layer 256, anything else index 0.
void setFormatStateColour(TextFormatState& state, const OdCmEntityColor& colour);

// The multi-line form of a text, appended to `owner` and registered.
void convertTextToMText(const OdDgText2d* element, OdDbBlockTableRecord* owner);
void convertTextToMText(const OdDgText3d* element, OdDbBlockTableRecord* owner);

// The multi-line text's line spacing of a text node: one line plus the
// node's spacing, at least (spacing types other than 0) or exactly;
// factors kept within 0.25 to 4.
struct TextNodeLineSpacing
{
  bool exactly = false;
  double factor = 1.0;
};
TextNodeLineSpacing textNodeLineSpacing(OdUInt32 spacingType, double spacing, double height, double descentOverAscent);

class OdDgText2dImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

class OdDgText3dImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// Imports each child of the node by the child's own importer.
template <class T> class OdDgnComplexElementImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// One multi-line text for the whole node, else the children one by one.
template <class T> class OdDgnTextNodeImportPE : public OdDgnComplexElementImportPE<T>
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// While it lasts text nodes become one multi-line text each, also in a run
// whose "ExplodeTextNodes" imports them text by text (texts that must stay
// whole); the importers attached before are attached again when it ends,
// also on an exception.
class TextNodeWholeImportScope
{
public:
  TextNodeWholeImportScope();
  ~TextNodeWholeImportScope();
  TextNodeWholeImportScope(const TextNodeWholeImportScope&) = delete;
  TextNodeWholeImportScope& operator=(const TextNodeWholeImportScope&) = delete;
  // Whether the scope changed the importers.
  bool active() const { return m_active; }

private:
  bool m_active = false;
  OdRxObjectPtr m_saved2d;
  OdRxObjectPtr m_saved3d;
};

// The static importers, as the registration attaches them.
OdDgnImportPE* text2dImporter();
OdDgnImportPE* text3dImporter();
OdDgnImportPE* textNode2dExplodeImporter();
OdDgnImportPE* textNode3dExplodeImporter();
OdDgnImportPE* textNode2dImporter();
OdDgnImportPE* textNode3dImporter();
} // namespace TD_DGN_IMPORT
