// Texts that an element draws while it is exploded: single-line texts for
// strings and for styles a multi-line text cannot show (backward, upside
// down, vertical), multi-line texts carrying the style's font, width,
// tracking, slant, underline and overline as inline codes otherwise.
#include "explode/OdTGDrawObjectForExplode.h"

#include <cmath>
#include <cstdio>

#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdFont.h"
#include "OdGiTextStyle.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "importer/DgnImporter.h"
#include "registry/DgnCreatedObjects.h"
#include "text/DgTextTableClasses.h"

namespace TD_DGN_IMPORT
{
namespace
{
// The font kind of DGN resource fonts in the font table: they become SHX
// files the drawing's texts can name.
constexpr OdUInt32 kResourceFontType = 5;

enum class FontKind
{
  kNone,
  kShx,
  kTrueType
};

// The kind of font a style names. The font services stand a font they
// cannot find in by another one, so the name decides, not the font that
// happens to be loaded: a typeface or a TrueType file is TrueType, any
// other file an SHX-kind font, nothing named no font.
FontKind fontKindOf(const OdGiTextStyle& style)
{
  if (!style.typeface().isEmpty())
    return FontKind::kTrueType;
  const OdString file = style.fileName();
  if (file.isEmpty())
    return FontKind::kNone;
  const int dot = file.reverseFind(L'.');
  if (dot >= 0)
  {
    const OdString ext = file.mid(dot);
    if (ext.iCompare(OdString(L".ttf")) == 0 || ext.iCompare(OdString(L".ttc")) == 0 ||
        ext.iCompare(OdString(L".otf")) == 0)
      return FontKind::kTrueType;
  }
  return FontKind::kShx;
}

bool isTrailingBlank(OdChar c)
{
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

OdString withoutTrailingBlanks(const OdString& text)
{
  int end = text.getLength();
  while (end > 0 && isTrailingBlank(text[end - 1]))
    --end;
  return text.left(end);
}

// The characters of a styled text: a length of -1 runs to the terminating
// zero.
OdString textOf(const OdChar* msg, OdInt32 length)
{
  if (!msg)
    return OdString();
  if (length < 0)
    return OdString(msg);
  OdInt32 n = 0;
  while (n < length && msg[n])
    ++n;
  return OdString(msg, n);
}

// The angle from the x axis of the normal's plane to the direction, about
// the normal.
double rotationOf(const OdGeVector3d& normal, const OdGeVector3d& direction)
{
  const OdGeVector3d xAxis = OdGeMatrix3d::planeToWorld(normal) * OdGeVector3d::kXAxis;
  if (direction.isZeroLength() || normal.isZeroLength())
    return 0.0;
  return xAxis.angleTo(direction, normal);
}

OdString replaceAll(const OdString& text, const OdString& what, const OdString& with)
{
  OdString result;
  int from = 0;
  for (;;)
  {
    const int at = text.find(what.c_str(), from);
    if (at < 0)
      break;
    result += text.mid(from, at - from);
    result += with;
    from = at + what.getLength();
  }
  result += text.mid(from);
  return result;
}
} // namespace

OdString formatMTextCodeNumber(double value)
{
  // Locale independent, and a huge or non-finite value cannot overflow the
  // buffer.
  if (!std::isfinite(value))
    value = 0.0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.10f", value);
  for (char* p = buffer; *p; ++p)
    if (*p == ',')
      *p = '.';
  return OdString(buffer);
}

OdString mtextFontCode(const OdGiTextStyle& style, OdDgDatabase* dgnDatabase)
{
  switch (fontKindOf(style))
  {
  case FontKind::kNone:
    return OdString();
  case FontKind::kShx:
  {
    OdString name = style.fileName();
    // A resource font is no file the drawing can name: the import writes
    // it out as an SHX file the drawing's font search finds.
    if (dgnDatabase && !name.isEmpty())
    {
      DgnImporter* importer = currentImporter();
      const OdSmartPtr<OdDgFontTable> fonts = dgnDatabase->getFontTable();
      if (importer && !fonts.isNull())
      {
        const OdDgFontTableRecordPtr font = fonts->getFontByName(name);
        if (!font.isNull() && font->getType() == kResourceFontType)
          importer->resolveShxFont(name);
      }
    }
    if (name.isEmpty())
      return OdString();
    if (name.find(L'.') < 0)
      name += L".shx";
    return OdString(L"\\F") + name + OdString(L";");
  }
  case FontKind::kTrueType:
  {
    OdString typeface;
    bool bold = false, italic = false;
    int charset = 0, pitchAndFamily = 0;
    style.font(typeface, bold, italic, charset, pitchAndFamily);
    const OdString name = typeface.isEmpty() ? style.ttfdecriptor().fileName : typeface;
    OdString code;
    code.format(L"\\f%ls|b%d|i%d|c%d|p%d;", name.c_str(), bold ? 1 : 0, italic ? 1 : 0, charset & 0xFF,
                pitchAndFamily & 0xFF);
    return code;
  }
  }
  return OdString();
}

OdString mtextContents(const OdGiTextStyle& style, const OdString& text, OdDgDatabase* dgnDatabase)
{
  OdString contents = mtextFontCode(style, dgnDatabase);
  contents += OdString(L"\\W") + formatMTextCodeNumber(style.xScale()) + OdString(L";");
  contents += OdString(L"\\T") + formatMTextCodeNumber(style.trackingPercent()) + OdString(L";");
  if (style.obliquingAngle() != 0.0)
    contents += OdString(L"\\Q") + formatMTextCodeNumber(style.obliquingAngle()) + OdString(L";");
  contents += style.isOverlined() ? OdString(L"\\O") : OdString(L"\\o");
  contents += style.isUnderlined() ? OdString(L"\\L") : OdString(L"\\l");
  // A lone brace or backslash would start a code of its own.
  if (text.getLength() == 1 && (text[0] == L'\\' || text[0] == L'{' || text[0] == L'}'))
    contents += OdString(L"\\");
  contents += text;
  return contents;
}

OdString singleLineTextString(const OdGiTextStyle& style, const OdString& text, bool raw)
{
  OdString result = raw ? replaceAll(text, OdString(L"%%"), OdString(L"%%%%")) : text;
  if (style.isUnderlined())
    result = OdString(L"%%U") + result;
  if (style.isOverlined())
    result = OdString(L"%%O") + result;
  return result;
}

OdDbObjectId findMatchingTextStyle(OdDbDatabase* database, const OdGiTextStyle& style)
{
  if (!database)
    return OdDbObjectId();
  OdDbSymbolTablePtr table = database->getTextStyleTableId().safeOpenObject();
  auto matches = [&style](const OdDbTextStyleTableRecord& record) {
    const int generation = record.textGenerationFlags();
    return record.fileName().iCompare(style.fileName()) == 0 &&
           record.bigFontFileName().iCompare(style.bigFontFileName()) == 0 &&
           record.textSize() == style.textSize() && record.isVertical() == style.isVertical() &&
           ((generation & 2) != 0) == style.isBackward() && ((generation & 4) != 0) == style.isUpsideDown();
  };
  auto tryRecord = [&](const OdDbObjectId& id) {
    if (id.isNull())
      return false;
    OdDbObjectPtr object = id.openObject();
    const OdDbTextStyleTableRecord* record = dynamic_cast<const OdDbTextStyleTableRecord*>(object.get());
    return record && matches(*record);
  };
  OdDbObjectId found;
  if (!style.styleName().isEmpty())
  {
    const OdDbObjectId named = table->getAt(style.styleName());
    if (tryRecord(named))
      found = named;
  }
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); found.isNull() && !it->done(); it->step())
    if (tryRecord(it->getRecordId()))
      found = it->getRecordId();
  if (!found.isNull())
    markResourceUsed(found);
  return found;
}

OdDbObjectId OdTGDrawObjectForExplode::findTextStyle(const OdGiTextStyle& style) const
{
  return findMatchingTextStyle(m_pTargetDb.get(), style);
}

void OdTGDrawObjectForExplode::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                                    const OdGeVector3d& direction, double height, double width, double oblique,
                                    const OdString& msg)
{
  const OdString string = withoutTrailingBlanks(msg);
  if (string.isEmpty())
    return;
  OdDbTextPtr text = OdDbText::createObject();
  if (OdDbDatabase* db = m_pTargetDb.get())
  {
    OdDbSymbolTablePtr styles = db->getTextStyleTableId().safeOpenObject();
    OdDbSymbolTableIteratorPtr first = styles->newIterator();
    if (!first->done())
      text->setTextStyle(first->getRecordId());
  }
  text->setNormal(normal);
  text->setPosition(position);
  text->setRotation(rotationOf(normal, direction));
  text->setThickness(effectiveTraits().thickness);
  text->setHeight(height);
  text->setWidthFactor(width);
  text->setOblique(oblique);
  text->setTextString(string);
  addEntity(text.get(), true);
}

void OdTGDrawObjectForExplode::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                                    const OdGeVector3d& direction, const OdChar* msg, OdInt32 length, bool raw,
                                    const OdGiTextStyle* pTextStyle)
{
  const OdString string = withoutTrailingBlanks(textOf(msg, length));
  if (string.isEmpty())
    return;
  const OdGiTextStyle defaultStyle;
  const OdGiTextStyle& style = pTextStyle ? *pTextStyle : defaultStyle;
  const double rotation = rotationOf(normal, direction);
  if (style.isBackward() || style.isUpsideDown() || style.isVertical())
  {
    OdDbTextPtr text = OdDbText::createObject();
    OdDbObjectId styleId = findTextStyle(style);
    if (styleId.isNull() && m_pTargetDb.get())
      styleId = m_pTargetDb->getTEXTSTYLE();
    if (!styleId.isNull())
      text->setTextStyle(styleId);
    text->setNormal(normal);
    text->setPosition(position);
    text->setRotation(rotation);
    text->setThickness(effectiveTraits().thickness);
    text->setHeight(style.textSize());
    text->setWidthFactor(style.xScale());
    text->setOblique(style.obliquingAngle());
    text->setMirroredInX(style.isBackward());
    text->setMirroredInY(style.isUpsideDown());
    text->setTextString(singleLineTextString(style, string, raw));
    addEntity(text.get(), true);
    return;
  }
  OdDbMTextPtr mtext = OdDbMText::createObject();
  if (m_pTargetDb.get())
    mtext->setDatabaseDefaults(m_pTargetDb.get());
  mtext->setNormal(normal);
  mtext->setAttachment(OdDbMText::kBottomLeft);
  mtext->setLocation(position);
  mtext->setRotation(rotation);
  mtext->setTextHeight(style.textSize());
  mtext->setContents(mtextContents(style, string, getDatabase()));
  addEntity(mtext.get(), true);
}
} // namespace TD_DGN_IMPORT
