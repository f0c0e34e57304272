/*
 * Derives code pages for a text from its font entry and text style. The mapping goes from font to
 * style to big font, and any step that fails returns a default-constructed mapping. The name
 * lookup needs no style: it settles on a font name and asks the platform for its code page.
 */
#include "text/DgTextBigFont.h"

#include "elements/DgTextRecord.h"
#include "text/DgTextFonts.h"
#include "text/DgTextStyleGi.h"
#include "OdFontTable.h"
#include "OdGiTextStyle.h"

OdDgBigFontMapping odDgBigFontMapping(const OdDgTextRecord& text, const OdDgTextEnvironment& env)
{
  if (!env.fonts || !env.styles)
    return OdDgBigFontMapping();
  const CDGFontPtr font = env.fonts->getFont(text.getFontEntryId());
  if (font.isNull() || font->getType() != CDGFont::kFontTypeShx)
    return OdDgBigFontMapping();
  const CDGTextParams& b = text.textPropertyBlock();
  const CDGTextStyle* style = nullptr;
  if (b.textStyleFlag && b.textStyleEntryId > 0)
    style = env.styles->getAtEntryId(static_cast<OdUInt32>(b.textStyleEntryId));
  // Also reached when the text names a style id that the table does not hold.
  if (!style)
    style = env.styles->getDefaultStyle();
  if (!style)
    return OdDgBigFontMapping();
  OdGiTextStyle gi;
  odDgGetGiTextStyle(*style, env, gi);
  if (gi.bigFontFileName().isEmpty())
    return OdDgBigFontMapping();
  // Checked before the style is loaded, so an unknown code page costs no font loading.
  const OdCodePageId cp = odBigFontCodePage(gi.bigFontFileName());
  if (cp == CP_UNDEFINED)
    return OdDgBigFontMapping();
  // The style record is loaded first because getFont hands back the font that loading resolved.
  gi.loadStyleRec(env.giContext);
  const OdFontPtr loaded = gi.getFont();
  if (loaded.isNull())
    return OdDgBigFontMapping();
  OdDgBigFontMapping mapping;
  mapping.codePage = cp;
  // The font is held by the mapping: the record may outlive the style.
  mapping.fontHas = [loaded](OdUInt32 code) { return loaded->hasCharacter(static_cast<OdChar>(code)); };
  return mapping;
}

OdCodePageId odDgFontNameCodePage(const OdDgTextRecord& text, const OdDgTextEnvironment& env)
{
  const OdUInt32 number = text.getFontEntryId();
  if (number == 0)
    return CP_UNDEFINED;
  OdString name;
  if (env.fonts)
  {
    const CDGFontPtr font = env.fonts->getFont(number);
    if (!font.isNull())
      name = font->getName();
  }
  // A resource font number without a named entry: a name registered for
  // it first, then the resource font map's.
  if (name.isEmpty() && odDgIsRscFontNumber(number))
    name = odDgGetRegisteredFontName(number);
  // Tried only while the name is still empty, so a registered name wins over the resource map.
  if (name.isEmpty() && odDgIsRscFontNumber(number))
    name = odDgGetRscFontName(number);
  if (name.isEmpty())
    return CP_UNDEFINED;
  return odBigFontCodePage(name);
}
