/*
 * Turns DGN text elements into drawing text, either one single-line text per element or, when the
 * import setting asks for it, one multi-line text. The two convertElement entry points share a
 * template that checks the element's class and picks the path. On the single-line path the entity
 * is created and tied to its owner, then given style, string, size, orientation, justification and
 * position in that order, since later steps build on earlier ones. The style is looked for first
 * among the imported DGN styles and then by a name built from the font, under which a new record
 * is added if none exists. The multi-line path lays out the frame first and then formats the
 * contents against a running state that starts from the entity's own colour.
 */
#include "text/DgnTextImport.h"

#include <cmath>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "OdGeQuaternion.h"
#include "context/DgnImportContext.h"
#include "conversions/DgnCellTransforms.h"
#include "conversions/DgnTextConversions.h"
#include "database/DgDatabase.h"
#include "elements/DgTextRecord.h"
#include "importer/DgnImporter.h"
#include "record/DgIntRange.h"
#include "registry/DgnCreatedObjects.h"
#include "support/DgnImportSupport.h"
#include "support/DgnNumbers.h"
#include "symbology/DgnElementSymbology.h"
#include "text/DgTextElements.h"
#include "text/DgTextTableClasses.h"
#include "text/DgnImportedEntity.h"
#include "text/DgnTextFormat.h"

namespace TD_DGN_IMPORT
{
namespace
{
const double kEpsilon = kDgnZeroTolerance;
// 85 degrees in radians, the steepest slant a single-line text accepts either way.
const double kObliqueLimit = 1.4835298641951802;
const OdUInt32 kShxFont = 1;
const OdUInt32 kTrueTypeFont = 2;
const OdUInt32 kResourceFont = 5;



// A size that is not a number counts as none.
double sizeOr0(double v)
{
  return std::isfinite(v) ? v : 0.0;
}

OdGeVector3d unitOr(const OdGeVector3d& v, const OdGeVector3d& fallback)
{
  // The comparison is false for a NaN length and the second test rejects an infinite one, so a
  // degenerate vector yields the fallback instead of a division by zero.
  const double l = v.length();
  return l > kEpsilon && std::isfinite(l) ? v / l : fallback;
}

// The normal and the rotation about it of a text turned by `orientation`.
void planeOf(const OdGeMatrix3d& orientation, OdGeVector3d& normal, double& rotation)
{
  normal = unitOr(orientation * OdGeVector3d::kZAxis, OdGeVector3d::kZAxis);
  const OdGeVector3d d = unitOr(orientation * OdGeVector3d::kXAxis, OdGeVector3d::kXAxis);
  // The first column of this matrix is the X axis the drawing derives from the normal alone.
  // Rotation is stored relative to that axis, not to world X, so the text's direction has to be
  // measured from it.
  const OdGeMatrix3d frame = OdGeMatrix3d::planeToWorld(normal);
  const OdGeVector3d r = unitOr(OdGeVector3d(frame(0, 0), frame(1, 0), frame(2, 0)), OdGeVector3d::kXAxis);
  rotation = r.angleTo(d);
  // angleTo gives only 0 to pi, so the side is taken from the cross product. A direction a quarter
  // turn clockwise about the normal measures pi/2 and becomes 3*pi/2.
  if (r.crossProduct(d).dotProduct(normal) < -kEpsilon)
    rotation = 2 * M_PI - rotation;
}

bool usesResourceCharacters(const OdDgTextElement* element)
{
  return usesResourceFontCharacters(element->database(), element->getFontEntryId());
}

OdString fieldsMarked(const OdDgTextElement* element, OdString s)
{
  // With this setting on, the string is passed through as it stands.
  if (getConvertEmptyDataFieldsToSpaces())
    return s;
  const OdUInt32 n = element->getEnterDataFieldCount();
  for (OdUInt32 i = 0; i < n; ++i)
  {
    OdDgTextEditField field;
    // A field that cannot be read is skipped and the others are still marked.
    if (element->getEnterDataField(i, &field) != eOk)
      continue;
    DgnDataField range;
    range.start = field.startPosition;
    range.length = field.length;
    s = markEmptyDataField(s, range);
  }
  return s;
}

// The single-line text of a 2D or 3D DGN text.
void importText(const OdDgTextElement* element, bool threeD, OdDbBlockTableRecord* owner)
{
  const double h = element->getCharacterHeight();
  // A text without height shows nothing; one placed nowhere cannot be.
  if (isNearZero(h) || !std::isfinite(h) || !isFinitePoint(element->getOrigin()))
    return;
  OdDbDatabase* db = owner->database();
  if (!db)
    throw OdError(eNoDatabase);
  OdDbTextPtr text = OdDbText::createObject();
  // Tied to the owner before styling because applyTextStyle takes the drawing from the text itself
  // and creates no style when the text has no database. An exception further down leaves before
  // complete() is called.
  ImportedEntity added(text.get(), owner, element);

  applyTextStyle(element, text.get());
  // Fields are marked before the underline and overline codes go in front, because their start
  // positions count from the beginning of the bare text. With both flags set the string starts
  // with "%%o%%u".
  OdString s = fieldsMarked(element, element->getText());
  if (element->getUnderlineFlag())
    s = OdString(L"%%u") + s;
  if (element->getOverlineFlag())
    s = OdString(L"%%o") + s;
  if (usesResourceCharacters(element))
    replaceResourceFontCharacters(s);
  text->setTextString(s);
  text->setHeight(std::fabs(h));

  const double w = sizeOr0(element->getCharacterWidth());
  // The height is stored without its sign, so a negative height or width survives only as a
  // mirroring flag.
  if (h < 0)
    text->setMirroredInY(true);
  if (w < 0)
    text->setMirroredInX(true);

  OdGeMatrix3d orientation;
  if (threeD)
  {
    // Turned before it is placed: transformBy rotates about the world origin, and the real
    // position is set afterwards, so the turn cannot carry the text away from it.
    orientation = quaternionAxes(static_cast<const OdDgText3d*>(element)->getOrientation());
    text->transformBy(orientation);
  }
  setTextJustification(text.get(), element->getJustification());
  if (!threeD)
    text->setRotation(static_cast<const OdDgText2d*>(element)->getRotation());

  double a = element->getSlantAngle();
  if (std::isfinite(a))
  {
    // Brings the angle into 0 to 2*pi and then into -pi to pi, so that the limit can be tested on
    // its size. A slant of 350 degrees becomes -10 and is used; one of 100 degrees stays 100,
    // exceeds the limit and leaves the oblique angle unchanged.
    a -= std::floor(a / (2 * M_PI)) * 2 * M_PI;
    if (a >= M_PI)
      a -= 2 * M_PI;
    if (std::fabs(a) <= kObliqueLimit)
      text->setOblique(a);
  }
  // Width relative to height: a width of 1.5 on a height of 2 gives 0.75. A zero or non-finite
  // width leaves the factor as it was.
  if (!isNearZero(h) && !isNearZero(w))
    text->setWidthFactor(std::fabs(w) / std::fabs(h));

  const OdGePoint3d o = element->getOrigin();
  const OdGePoint3d at = threeD ? o : OdGePoint3d(o.x, o.y, 0.0);
  // Left and baseline text is held by its position; any other justification is held by the
  // alignment point, from which adjustAlignment works out the position. That depends on the
  // extents, so string, height, style and width factor must be set by now.
  if (text->verticalMode() != OdDb::kTextBase || text->horizontalMode() != OdDb::kTextLeft)
    text->setAlignmentPoint(at);
  else
    text->setPosition(at);
  text->adjustAlignment(db);

  // The offset is given along the text's own axes, so it is turned the way the text is before
  // being applied. It comes after the alignment so that the finished text moves as a whole.
  if (element->getTextOffsetFlag())
  {
    const OdGeVector2d off = element->getTextOffset();
    OdGeVector3d move(off.x, off.y, 0.0);
    if (threeD)
      move = orientation * move;
    else
      move.rotateBy(static_cast<const OdDgText2d*>(element)->getRotation(), OdGeVector3d::kZAxis);
    text->transformBy(OdGeMatrix3d::translation(move));
  }
  added.complete();
}

void importTextAsMText(const OdDgTextElement* element, bool threeD, OdDbBlockTableRecord* owner)
{
  // The sign of the height is dropped here; unlike the single-line path, this one carries over no
  // mirroring.
  const double h = std::fabs(element->getCharacterHeight());
  if (isNearZero(h) || !std::isfinite(h) || !isFinitePoint(element->getOrigin()))
    return;
  OdDbDatabase* db = owner->database();
  if (!db)
    throw OdError(eNoDatabase);
  const OdGePoint3d o = element->getOrigin();
  OdGePoint3d location = threeD ? o : OdGePoint3d(o.x, o.y, 0.0);
  OdGeVector3d normal = OdGeVector3d::kZAxis;
  double rotation = 0.0;
  if (threeD)
    planeOf(quaternionAxes(static_cast<const OdDgText3d*>(element)->getOrientation()), normal, rotation);
  else
    rotation = static_cast<const OdDgText2d*>(element)->getRotation();

  TextFormatState state;
  const OdDbObjectId style = getMTextStyleForText(element, db, state, false, h);

  OdDbMTextPtr mtext = OdDbMText::createObject();
  mtext->setNormal(normal);
  mtext->setAttachment(OdDbMText::AttachmentPoint(getMTextAttachment(element->getJustification())));
  mtext->setLocation(location);
  mtext->setRotation(rotation);
  mtext->setTextHeight(h);
  mtext->setTextStyle(style);
  const double n = element->getText().getLength();
  const double w = sizeOr0(element->getCharacterWidth());
  // A first estimate of one character width, or one height, per character: ten characters 0.5 wide
  // give 5. It is corrected below, once the contents are set and the real width can be measured.
  mtext->setWidth(!isNearZero(w) ? n * std::fabs(w) : n * h);
  mtext->setLineSpacingStyle(OdDbMText::kAtLeast);
  mtext->setLineSpacingFactor(1.0);

  ImportedEntity added(mtext.get(), owner, element);
  // The state must hold the entity's colour before the contents are formatted, as it is the
  // starting point the fragment is compared with.
  setFormatStateColour(state, mtext->entityColor());
  mtext->setContents(formatTextFragment(element, state));
  // Narrows a frame that is clearly too wide and leaves a tenth to spare so that the line does not
  // wrap. With a frame of 5 and an actual width of 4, 4 is below 4.5 and the frame becomes 4.4.
  if (mtext->actualWidth() < 0.9 * mtext->width())
    mtext->setWidth(mtext->actualWidth() * 1.1);
  // Registered as what the text became, as on the single-line path and for
  // text nodes: a tag attached to the text and a dimension associated with
  // it find their target only through the registry; left out, the tag
  // would lose its place and the association would be dropped.
  added.complete();
}
} // namespace

void setTextJustification(OdDbText* text, OdUInt32 justification)
{
  // Codes without a single-line counterpart leave the text as it is.
  struct Modes
  {
    // False marks a code that has no counterpart here.
    bool set;
    OdDb::TextHorzMode h;
    OdDb::TextVertMode v;
  };
  static constexpr Modes none = {false, OdDb::kTextLeft, OdDb::kTextBase};
  // Indexed directly by the DGN code, so the order of entries matters. Codes 0 to 14 run in threes
  // of top, middle and baseline: 0 to 5 left, 6 to 8 centre, 9 to 14 right. Code 7, for instance,
  // is centre and middle. Of the rest only 16, 20 and 24 are set, all on the baseline.
  static const Modes table[25] = {
      {true, OdDb::kTextLeft, OdDb::kTextTop},      {true, OdDb::kTextLeft, OdDb::kTextVertMid},
      {true, OdDb::kTextLeft, OdDb::kTextBase},     {true, OdDb::kTextLeft, OdDb::kTextTop},
      {true, OdDb::kTextLeft, OdDb::kTextVertMid},  {true, OdDb::kTextLeft, OdDb::kTextBase},
      {true, OdDb::kTextCenter, OdDb::kTextTop},    {true, OdDb::kTextCenter, OdDb::kTextVertMid},
      {true, OdDb::kTextCenter, OdDb::kTextBase},   {true, OdDb::kTextRight, OdDb::kTextTop},
      {true, OdDb::kTextRight, OdDb::kTextVertMid}, {true, OdDb::kTextRight, OdDb::kTextBase},
      {true, OdDb::kTextRight, OdDb::kTextTop},     {true, OdDb::kTextRight, OdDb::kTextVertMid},
      {true, OdDb::kTextRight, OdDb::kTextBase},    none,
      {true, OdDb::kTextLeft, OdDb::kTextBase},     none,
      none,                                         none,
      {true, OdDb::kTextCenter, OdDb::kTextBase},   none,
      none,                                         none,
      {true, OdDb::kTextRight, OdDb::kTextBase}};
  if (!text || justification >= 25 || !table[justification].set)
    return;
  text->setHorizontalMode(table[justification].h);
  text->setVerticalMode(table[justification].v);
}

// The name doubles as the key by which applyTextStyle finds a style it made earlier, so everything
// that distinguishes two styles has to show in it. A vertical bold italic TrueType Arial gives
// "Style-V-Arial-BI"; for other kinds of font bold and italic are left out.
OdString singleLineStyleName(const OdString& fontName, bool vertical, bool trueType, bool bold, bool italic)
{
  OdString name = OdString(vertical ? L"Style-V-" : L"Style-") + fontName;
  if (trueType && (bold || italic))
  {
    name += L"-";
    if (bold)
      name += L"B";
    if (italic)
      name += L"I";
  }
  return name;
}

// A missing database, font table or font entry counts as a resource font; no default font is
// substituted here.
bool usesResourceFontCharacters(OdDgDatabase* database, OdUInt32 fontEntryId)
{
  const OdDgFontTablePtr fonts = database ? database->getFontTable() : OdDgFontTablePtr();
  if (fonts.isNull())
    return true;
  const OdDgFontTableRecordPtr font = fonts->getFont(fontEntryId);
  return font.isNull() || font->getType() == kResourceFont;
}

void applyTextStyle(const OdDgTextElement* element, OdDbText* text)
{
  if (!element || !text)
    return;
  DgnTextStyleSource source;
  source.database = element->database();
  source.textStyleEntryId = OdUInt32(element->getTextStyleEntryId());
  source.fontEntryId = element->getFontEntryId();
  source.bold = element->getBoldFlag();
  // Italic only when no explicit slant angle is given. With an angle, importText slants the text
  // through its oblique angle, and an italic font would slant it a second time.
  source.italic = element->getSlantFlag() && isNearZero(element->getSlantAngle());
  source.vertical = element->getVerticalFlag();
  applyTextStyle(source, text);
}

void applyTextStyle(const DgnTextStyleSource& source, OdDbText* text)
{
  if (!text)
    return;
  OdDgDatabase* dgnDb = source.database;
  OdDbDatabase* db = text->database() ? text->database() : nullptr;
  OdDgElementId styleId;
  // Entry id 0 means the text names no style, which leads straight to the style made from the
  // font.
  if (dgnDb && source.textStyleEntryId > 0)
  {
    const OdDgTextStyleTablePtr styles = dgnDb->getTextStyleTable();
    if (!styles.isNull())
      styleId = styles->getAtEntryId(source.textStyleEntryId);
  }
  const bool bold = source.bold;
  const bool italic = source.italic;
  const OdDgFontTableRecordPtr font = dgnDb ? OdDgFontTable::getFontOrDefault(dgnDb, source.fontEntryId)
                                            : OdDgFontTableRecordPtr();
  if (!styleId.isNull())
  {
    bool fontMatches = true, boldMatches = true, italicMatches = true;
    OdRxObjectPtr object = styleId.openObject();
    if (!object.isNull())
    {
      if (!object->isKindOf(OdDgTextStyleTableRecord::desc()))
        throw OdError(eNotThatKindOfClass);
      const OdDgTextStyleTableRecord* style = static_cast<const OdDgTextStyleTableRecord*>(object.get());
      // The text may override its style's font, weight or slant. The imported style is used only
      // if nothing differs, as it would otherwise show the style's look instead of the text's.
      fontMatches = source.fontEntryId == style->getFontEntryId();
      // Bold and italic are compared for TrueType fonts only; for other kinds a difference does
      // not rule the style out.
      if (!font.isNull() && font->getType() == kTrueTypeFont)
      {
        boldMatches = bold == style->getBoldFlag();
        italicMatches = italic == (style->getItalicFlag() && isNearZero(style->getSlant()));
      }
    }
    // A DGN style the drawing has no record of would leave the text
    // referring to no style at all: the font's own style serves instead.
    const OdDbObjectId imported = fontMatches && boldMatches && italicMatches ? findCreatedObject(styleId) : OdDbObjectId();
    if (!imported.isNull())
    {
      text->setTextStyle(imported);
      return;
    }
  }
  if (font.isNull() || !db)
    return;
  const OdUInt32 kind = font->getType();
  const OdString fontName = font->getName();
  const OdString name = singleLineStyleName(fontName, source.vertical, kind == kTrueTypeFont, bold, italic);
  // Opened for writing because a new record may be added below.
  const OdDbTextStyleTablePtr table = OdDbTextStyleTable::cast(db->getTextStyleTableId().openObject(OdDb::kForWrite).get());
  if (table.isNull())
    return;
  const OdDbObjectId found = table->getAt(name);
  if (!found.isNull())
  {
    markResourceUsed(found);
    text->setTextStyle(found);
    return;
  }
  DgnImporter* importer = currentImporter();
  const bool known = kind == kShxFont || kind == kTrueTypeFont || (kind == kResourceFont && importer);
  OdDbTextStyleTableRecordPtr rec = OdDbTextStyleTableRecord::createObject();
  // Named before it is added, since the table files its records by name.
  rec->setName(name);
  const OdDbObjectId id = table->add(rec.get());
  if (kind == kShxFont)
    rec->setFileName(fontName);
  else if (kind == kResourceFont && importer)
  {
    importer->resolveShxFont(fontName);
    rec->setFileName(fontName + L".shx");
  }
  else if (kind == kTrueTypeFont)
    rec->setFont(fontName, bold, italic, 0, 0);
  if (known)
  {
    rec->setIsVertical(source.vertical);
    text->setTextStyle(id);
  }
}

// Works in place, and is meant for resource fonts only: in other fonts these codes are ordinary
// characters, such as the caret, and must stay.
void replaceResourceFontCharacters(OdString& text)
{
  text.replace(OdChar(0x005E), OdChar(0x00B0));
  text.replace(OdChar(0x00C8), OdChar(0x00B4));
  text.replace(OdChar(0x00C9), OdChar(0x2205));
}

void setFormatStateColour(TextFormatState& state, const OdCmEntityColor& colour)
{
  // Cleared first so that a state used before does not keep an old true colour when the method is
  // an indexed one.
  state.trueColour = false;
  state.rgb = 0;
  switch (colour.colorMethod())
  {
  case OdCmEntityColor::kByColor:
    // In the form the "\c" code carries (red in the lowest byte), which is
    // what each fragment's colour is compared in.
    state.trueColour = true;
    // Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
    state.rgb = OdInt32(colour.red()) | (OdInt32(colour.green()) << 8) | (OdInt32(colour.blue()) << 16);
    state.colourIndex = 0;
    break;
  case OdCmEntityColor::kByACI:
  case OdCmEntityColor::kByDgnIndex:
    state.colourIndex = colour.colorIndex();
    break;
  case OdCmEntityColor::kByLayer:
    // 256 is the colour index that stands for "by layer"; the 0 in the default case stands for "by
    // block".
    state.colourIndex = 256;
    break;
  default:
    state.colourIndex = 0;
    break;
  }
}

// A null element or owner is passed over silently here, whereas convertTextElement throws for it.
void convertTextToMText(const OdDgText2d* element, OdDbBlockTableRecord* owner)
{
  if (element && owner)
    importTextAsMText(element, false, owner);
}

void convertTextToMText(const OdDgText3d* element, OdDbBlockTableRecord* owner)
{
  if (element && owner)
    importTextAsMText(element, true, owner);
}

namespace
{
// Both dimensions import alike; only the class of the element differs.
template <class Text>
void convertTextElement(OdDgElement* element, OdDbBlockTableRecord* owner, bool threeD)
{
  // The cast gives null for an element of another class, which is reported below. Only a raw
  // pointer is kept, so the caller's hold on the element must last through the import.
  const Text* text = Text::cast(element).get();
  if (!text || !owner)
    throw OdError(eNotThatKindOfClass);
  if (getImportDgTextsAsDbMTexts())
  {
    if (!isNearZero(text->getCharacterHeight()))
      convertTextToMText(text, owner);
    return;
  }
  importText(text, threeD, owner);
}
} // namespace

void OdDgText2dImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  convertTextElement<OdDgText2d>(element, owner, false);
}

void OdDgText3dImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  convertTextElement<OdDgText3d>(element, owner, true);
}

OdDgnImportPE* text2dImporter()
{
  // One shared instance, built on the first call and kept until the program ends; the caller gets
  // a pointer it must not delete.
  static OdDgText2dImportPE s_importer;
  return &s_importer;
}

OdDgnImportPE* text3dImporter()
{
  static OdDgText3dImportPE s_importer;
  return &s_importer;
}
} // namespace TD_DGN_IMPORT
