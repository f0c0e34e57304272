// Text style values and the font search behind loadStyleRec.
#include <mutex>

#include "OdGiDrawable.h"
#include "OdFontTable.h"
#include "OdGiTextStyle.h"

namespace
{
std::mutex& fallbackMutex()
{
  // A function-local static is built on first use, so it is ready even for callers that run during
  // static initialisation.
  static std::mutex m;
  return m;
}

OdString& fallbackName()
{
  static OdString name("DejaVu Sans");
  return name;
}

bool endsWithNoCase(const OdString& s, const char* suffix)
{
  const OdString suf(suffix);
  return s.getLength() >= suf.getLength() && s.right(suf.getLength()).iCompare(suf) == 0;
}

bool isTrueTypeName(const OdString& name)
{
  return endsWithNoCase(name, ".ttf") || endsWithNoCase(name, ".ttc") || endsWithNoCase(name, ".otf");
}

// SHX names come without extension as often as with one.
OdString withShxExtension(const OdString& name)
{
  if (name.find(L'.') >= 0 && !endsWithNoCase(name, ".shx"))
    return name;
  return endsWithNoCase(name, ".shx") ? name : name + OdString(".shx");
}

// The font of a name: a file found by the context or given as a path, then
// an installed TrueType file or typeface.
OdFontPtr openFont(const OdString& name, bool bold, bool italic, const OdGiContext* pContext, OdString& path,
                   OdString& reason)
{
  if (name.isEmpty())
    return OdFontPtr();
  // The TrueType loader has to be registered before the font table is asked, or it could not be
  // tried on the candidates below.
  odgiEnsureTrueTypeLoader();
  OdString candidates[3];
  int n = 0;
  if (isTrueTypeName(name))
  {
    // Candidates are tried in the order they are added: the context's file, the installed file,
    // then the name itself as a path. A search that finds nothing leaves an empty entry.
    candidates[n++] = pContext ? pContext->findFile(name) : OdString();
    candidates[n++] = odgiFindSystemFont(name);
    candidates[n++] = name;
  }
  else if (name.find(L'.') >= 0 || name.find(L'/') >= 0)
  {
    candidates[n++] = pContext ? pContext->findFile(withShxExtension(name)) : OdString();
    candidates[n++] = withShxExtension(name);
  }
  else
  {
    // A bare name is an SHX file in the drawing's search path or a typeface.
    candidates[n++] = pContext ? pContext->findFile(withShxExtension(name)) : OdString();
    // No closest-match outputs are passed, so a substitute family is not accepted here;
    // loadStyleRec asks for that later.
    candidates[n++] = odgiFindSystemFont(name, bold, italic);
  }
  for (int i = 0; i < n; ++i)
  {
    if (candidates[i].isEmpty())
      continue;
    OdString why;
    OdFontPtr font = odgiFontTable().getFont(candidates[i], &why);
    if (font)
    {
      path = candidates[i];
      return font;
    }
    // The first failure's reason is kept. The caller passes the same string for typeface and file
    // name, so a reason from the typeface outlives the file name's.
    if (reason.isEmpty())
      reason = why;
  }
  return OdFontPtr();
}
} // namespace

void odgiSetFallbackFont(const OdString& fontNameOrPath)
{
  std::lock_guard<std::mutex> lock(fallbackMutex());
  fallbackName() = fontNameOrPath;
}

OdString odgiFallbackFont()
{
  // The returned copy is made while the lock is still held, so a concurrent odgiSetFallbackFont
  // cannot change the string halfway.
  std::lock_guard<std::mutex> lock(fallbackMutex());
  return fallbackName();
}

// The typeface with its bold and italic flags stays as it was; a typeface that is not empty is
// still tried before the new file name.
void OdGiTextStyle::set(const OdString& fontName, const OdString& bigFontName, double textSize, double xScale,
                        double obliquingAngle, double trackingPercent, bool isBackward, bool isUpsideDown,
                        bool isVertical, bool isOverlined, bool isUnderlined)
{
  setFileName(fontName);
  setBigFontFileName(bigFontName);
  m_textSize = textSize;
  m_xScale = xScale;
  m_obliquingAngle = obliquingAngle;
  m_trackingPercent = trackingPercent;
  m_backward = isBackward;
  m_upsideDown = isUpsideDown;
  m_vertical = isVertical;
  m_overlined = isOverlined;
  m_underlined = isUnderlined;
}

void OdGiTextStyle::setFont(const OdString& typeface, bool bold, bool italic, int charset, int pitchAndFamily)
{
  m_typeface = typeface;
  m_bold = bold;
  m_italic = italic;
  // Kept for those who name the font again (a multi-line text's font code),
  // not used to pick a face.
  m_charset = charset;
  m_pitchAndFamily = pitchAndFamily;
  // Anything that changes which font is wanted clears m_loaded, so the next loadStyleRec searches
  // again.
  m_loaded = false;
}

void OdGiTextStyle::font(OdString& typeface, bool& bold, bool& italic, int& charset, int& pitchAndFamily) const
{
  typeface = m_typeface;
  bold = m_bold;
  italic = m_italic;
  charset = m_charset;
  pitchAndFamily = m_pitchAndFamily;
}

void OdGiTextStyle::setFileName(const OdString& fontFileName)
{
  m_fileName = fontFileName;
  m_loaded = false;
}

void OdGiTextStyle::setBigFontFileName(const OdString& bigFontFileName)
{
  m_bigFontFileName = bigFontFileName;
  m_loaded = false;
}

// Resolves the names to fonts once and keeps the result. The order is typeface, file name,
// fontconfig's closest match for the typeface, then the fall-back font. The context of the first
// call counts: later calls return at once, whatever context they bring, until a setter clears
// m_loaded.
void OdGiTextStyle::loadStyleRec(const OdGiContext* pContext) const
{
  if (m_loaded)
    return;
  // Set before the search, so a failed search is remembered too and its warning is not repeated on
  // each call.
  m_loaded = true;
  m_substituted = false;
  m_reason.empty();
  m_font = OdFontPtr();
  m_bigFont = OdFontPtr();
  m_resolvedBigPath.empty();
  OdString path, reason;
  // The name quoted in the warnings: the typeface if there is one, even when the file name was
  // tried after it.
  const OdString wanted = !m_typeface.isEmpty() ? m_typeface : m_fileName;
  if (!m_typeface.isEmpty())
    m_font = openFont(m_typeface, m_bold, m_italic, pContext, path, reason);
  if (!m_font && !m_fileName.isEmpty())
    m_font = openFont(m_fileName, m_bold, m_italic, pContext, path, reason);
  if (!m_font && !m_typeface.isEmpty())
  {
    // A typeface that is not installed: fontconfig's closest match keeps
    // the look nearest to the drawing's (a metric-compatible family where
    // one exists).
    OdString closestFile, closestFamily;
    odgiEnsureTrueTypeLoader();
    // The return value is ignored, since openFont has already tried an exact match; what matters
    // here is the closest file and family.
    odgiFindSystemFont(m_typeface, m_bold, m_italic, &closestFile, &closestFamily);
    OdString why;
    if (!closestFile.isEmpty())
      m_font = odgiFontTable().getFont(closestFile, &why);
    if (m_font)
    {
      path = closestFile;
      m_substituted = true;
      m_reason = OdString("font \"") + wanted + OdString("\" not found; drawn with \"") + closestFamily +
                 OdString("\"");
      if (pContext)
        pContext->reportWarning(m_reason);
    }
  }
  if (!m_font)
  {
    const OdString fallback = odgiFallbackFont();
    OdString fbReason;
    // The fall-back has its own reason string, so the warning still explains why the wanted font
    // failed.
    m_font = openFont(fallback, false, false, pContext, path, fbReason);
    // Also true when the fall-back is missing; m_font is then null and the warning says the text
    // is not drawn.
    m_substituted = true;
    m_reason = OdString("font \"") + wanted + OdString("\" not found");
    if (!reason.isEmpty())
      m_reason += OdString(" (") + reason + OdString(")");
    m_reason += m_font ? OdString("; drawn with \"") + fallback + OdString("\"")
                       : OdString("; fall-back font \"") + fallback + OdString("\" missing too, text not drawn");
    if (pContext)
      pContext->reportWarning(m_reason);
  }
  m_resolvedPath = path;
  // A missing big font gets no substitute: m_bigFont stays null, its path stays empty, and
  // m_substituted is not touched.
  if (!m_bigFontFileName.isEmpty())
  {
    OdString bigPath, bigReason;
    m_bigFont = openFont(m_bigFontFileName, false, false, pContext, bigPath, bigReason);
    m_resolvedBigPath = m_bigFont ? bigPath : OdString();
    if (!m_bigFont && pContext)
      pContext->reportWarning(OdString("big font \"") + m_bigFontFileName + OdString("\" not found; ") +
                              OdString("characters it holds are drawn with the main font"));
  }
}

void OdGiTextStyle::setLoadedFont(const OdFontPtr& font)
{
  m_font = font;
  m_bigFont = OdFontPtr();
  // Marks the style as resolved, so the getters return this font and do not search by name. A
  // later change of font name undoes this.
  m_loaded = true;
  m_substituted = false;
  m_reason.empty();
  m_resolvedPath.empty();
  m_resolvedBigPath.empty();
}

OdFontPtr OdGiTextStyle::getFont() const
{
  // Without a context nothing is looked up in the drawing's search path and no warning is
  // reported. A style that needs either must go through loadStyleRec with its context before this
  // call.
  loadStyleRec(nullptr);
  return m_font;
}

OdFontPtr OdGiTextStyle::getBigFont() const
{
  loadStyleRec(nullptr);
  return m_bigFont;
}

bool OdGiTextStyle::isTtfFont() const
{
  OdFontPtr f = getFont();
  return f && (f->getFlags() & kOdGiFontTrueType);
}
