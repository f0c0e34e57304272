// DRAWPDF: texts, the choice of their TrueType fonts, and raster images.
#include "DegreeFactor.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>

#include <fontconfig/fontconfig.h>

#include "CommonRoutines.h"
#include "DRAWPDF.h"
#include "FontLookup.h"

namespace
{

// Tz takes a whole percentage. A width factor of the drawing that is not a
// number leaves the text unscaled; one beyond any sensible size is bounded
// before it is turned into an int.
bool textScaling(double widthFactor, int& percent)
{
  if (!std::isfinite(widthFactor) || widthFactor == 1)
    return false;
  percent = static_cast<int>(std::max(-1e6, std::min(1e6, 100 * widthFactor)));
  return true;
}

// The UTF-8 of a text: ASCII, as most texts are, byte for byte, without a
// conversion of every character.
std::string TextUtf8(const OdString& text)
{
  std::string out;
  out.reserve(static_cast<size_t>(text.getLength()));
  for (const OdChar* p = text.c_str(); *p != 0; ++p)
  {
    if (static_cast<std::uint32_t>(*p) >= 0x80)
      return odStringToUtf8(text);
    out += static_cast<char>(*p);
  }
  return out;
}

bool endsWithIgnoreCase(const std::string& text, const std::string& tail)
{
  return text.size() >= tail.size() && equalsIgnoreCase(text.substr(text.size() - tail.size()), tail);
}

// The installed TrueType font of a family in the asked style, through
// Fontconfig's matching. With sameFamily set only a face of that very family
// is taken; otherwise whatever Fontconfig offers in its place (its aliases
// give, for example, a metric-compatible face for a missing Windows font).
bool matchInstalledFont(const std::string& family, bool bold, bool italic, bool sameFamily, std::string& path)
{
  if (family.empty() || !FcInit())
    return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern)
    return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match)
    return false;
  bool ok = true;
  FcChar8* value = nullptr;
  if (FcPatternGetString(match, FC_FONTFORMAT, 0, &value) != FcResultMatch ||
      std::string(reinterpret_cast<const char*>(value)) != "TrueType")
    ok = false;
  if (ok && sameFamily)
  {
    ok = false;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
      ok = ok || equalsIgnoreCase(reinterpret_cast<const char*>(value), family);
  }
  int weight = 0, slant = 0;
  if (ok && bold && (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) != FcResultMatch || weight < FC_WEIGHT_DEMIBOLD))
    ok = false;
  if (ok && italic && (FcPatternGetInteger(match, FC_SLANT, 0, &slant) != FcResultMatch || slant == FC_SLANT_ROMAN))
    ok = false;
  if (ok && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch)
    path = reinterpret_cast<const char*>(value);
  else
    ok = false;
  FcPatternDestroy(match);
  return ok;
}

// A font file of the given name in a folder, ignoring the letter case of the
// file name (the folder is taken as written).
bool fontInFolder(const std::string& folder, const std::string& fileName, std::string& path)
{
  std::string lowered = fileName;
  toLowerCase(lowered);
  return findFileIgnoreCase(folder + lowered, path);
}
} // namespace

bool DRAWPDF::UseFontFile(const OdString& lookupName, const std::string& path)
{
  PDFUsedFont* font = pdfWriter ? pdfWriter->GetFontForFile(path, 0) : nullptr;
  if (!font)
  {
    logMessageString("Error Creating Font", path);
    return false;
  }
  fontCache.push_back(FontCacheEntry{lookupName, font});
  pdfFont = font;
  return true;
}

bool DRAWPDF::SetPdfFont(OdString& name, bool bold, bool italic)
{
  if (name.isEmpty())
    return false;
  std::string family = odStringToUtf8(name);
  if (equalsIgnoreCase(family, "sansserif"))
    family = defaultFont.c_str();
  toLowerCase(family);
  // A font name with a folder part names a file: only its own name counts,
  // so a drawing cannot point the lookup at a folder of its choice.
  const size_t slash = family.find_last_of("/\\");
  if (slash != std::string::npos)
    family = family.substr(slash + 1);
  const size_t ttf = family.find(".ttf");
  if (ttf != std::string::npos && ttf > 0)
    family.erase(ttf);
  while (!family.empty() && family.back() == '_')
    family.pop_back();
  if (family.empty())
    return false;

  name = OdString(family + (bold ? " Bold" : "") + (italic ? " Italic" : ""));
  for (const FontCacheEntry& entry : fontCache)
    if (entry.name.iCompare(name) == 0)
    {
      pdfFont = entry.font;
      return true;
    }
  for (const OdString& unavailable : unavailableFonts)
    if (unavailable.iCompare(name) == 0)
      return false;
  if (!FindPdfFont(family, bold, italic))
  {
    unavailableFonts.push_back(name);
    return false;
  }
  return true;
}

bool DRAWPDF::FindPdfFont(const std::string& family, bool bold, bool italic)
{
  const OdString name(family + (bold ? " Bold" : "") + (italic ? " Italic" : ""));
  std::string lookup = odStringToUtf8(name);

  std::string folder = odStringToUtf8(fontFolder);
  if (!folder.empty() && folder.back() != '/')
    folder += '/';
  std::string fileName = lookup;
  toLowerCase(fileName);
  if (!endsWithIgnoreCase(fileName, ".ttf"))
    fileName += ".ttf";
  const OdString fontFile(fileName);

  // The font asked for: installed (Fontconfig), in the font folder, or in
  // the working folder. Fontconfig is asked by family name: its full names
  // never end in ".ttf".
  std::string path;
  if (matchInstalledFont(family, bold, italic, true, path) ||
      (!bold && !italic && lxGetFontPath(family, path) == 1) ||
      (!folder.empty() && fontInFolder(folder, fileName, path)) || findFileIgnoreCase(fileName, path))
    return UseFontFile(name, path);
  // A bold or italic face that does not exist: the caller keeps the regular
  // face of the family rather than switching to another family.
  if (bold || italic)
    return false;

  std::string defaultFamily = defaultFont.c_str();
  toLowerCase(defaultFamily);
  const size_t defaultTtf = defaultFamily.find(".ttf");
  if (defaultTtf != std::string::npos && defaultTtf > 0)
    defaultFamily.erase(defaultTtf);
  if (!defaultFamily.empty() && (matchInstalledFont(defaultFamily, false, false, true, path) ||
                                 lxGetFontPath(defaultFamily, path) == 1))
  {
    ReportMissingFont(fontFile);
    return UseFontFile(name, path);
  }
  traceString("No default font found in FontConfig", defaultFamily + ".ttf");
  if (!defaultFamily.empty() && !folder.empty() && fontInFolder(folder, defaultFamily + ".ttf", path))
  {
    ReportMissingFont(fontFile);
    return UseFontFile(name, path);
  }
  traceString("No default font found in FontPath", folder + defaultFamily + ".ttf");
  // Last, whatever Fontconfig offers for the family: text in a substitute
  // face is better than text that disappears.
  if (matchInstalledFont(family, false, false, false, path))
  {
    ReportMissingFont(fontFile);
    return UseFontFile(name, path);
  }
  return false;
}

void DRAWPDF::ReportMissingFont(const OdString& fontFile)
{
  for (const OdString& known : missingFonts)
    if (known == fontFile)
      return;
  missingFonts.push_back(fontFile);
  traceOdString("Font Not Found, Substituting Default Font", fontFile);
}

bool DRAWPDF::OutputFonts(std::list<DrawFont>& fonts)
{
  for (DrawFont& font : fonts)
  {
    if (font.texts.empty())
      continue;
    const std::string fontName = font.name.empty() ? std::string(defaultFont.c_str()) : font.name;
    // Every layer and colour holds its own list of fonts, nearly always of the
    // font of the list before: that font's answer is taken again instead of
    // asked for anew (a name, lower-cased, and a search of the fonts met).
    const bool sameFont = lastFont.known && lastFont.name == fontName && lastFont.defaultFont == defaultFont.c_str();
    if (sameFont)
    {
      if (!lastFont.found)
        return false;
      pdfFont = lastFont.font;
    }
    else
    {
      OdString name(fontName);
      lastFont.found = SetPdfFont(name, false, false);
      lastFont.known = true;
      lastFont.name = fontName;
      lastFont.defaultFont = defaultFont.c_str();
      lastFont.font = pdfFont;
      if (!lastFont.found)
        return false;
    }
    OutputText(font.texts, fontName, font.size * 0.8);
  }
  return true;
}

bool DRAWPDF::OutputText(std::vector<DrawText>& texts, const std::string& fontName, double size)
{
  PDFUsedFont* base = pdfFont;
  bool written = false;
  for (const DrawText& text : texts)
  {
    traceOdString("OutputText", text.text);
    pdfFont = base;
    if (text.bold || text.italic)
    {
      OdString styled(fontName);
      if (!SetPdfFont(styled, text.bold, text.italic))
        pdfFont = base;
    }
    // The drawing's code for the diameter sign becomes the letter the fonts
    // have a glyph for.
    // A text without a backslash holds no code and is converted as it is.
    std::string utf8;
    if (text.text.find(L'\\') < 0)
    {
      utf8 = TextUtf8(text.text);
    }
    else
    {
      std::wstring shown = text.text.toStdWString();
      replaceAll(shown, L"\\U+2205", std::wstring(1, wchar_t(216)));
      utf8 = odStringToUtf8(OdString(shown));
    }
    if (utf8 == "**EMPTY**" || !pdfFont)
      continue;
    unsigned gray = 0;
    const bool useGray = GrayLevel(pathRed, pathGreen, pathBlue, gray);
    // A rotation that is not a number would give a matrix that hides the text.
    const double rotation = std::isfinite(text.rotation) ? text.rotation : 0.0;
    int percent = 100;
    const bool scaled = textScaling(text.widthFactor, percent);
    if (rotation != 0 || scaled)
    {
      const double a = rotation * kDegreeFactor;
      SetFillAndStrokeColor();
      pageContext->BT();
      if (scaled)
        pageContext->Tz(percent);
      pageContext->Tf(pdfFont, size);
      pageContext->Tm(std::cos(a), std::sin(a), -std::sin(a), std::cos(a), text.position.x, text.position.y);
      pageContext->Tj(utf8);
      if (scaled)
        pageContext->Tz(100);
      pageContext->ET();
    }
    else
    {
      PageContentContext::TextOptions options(
        pdfFont, size, useGray ? PageContentContext::eGray : PageContentContext::eRGB,
        useGray ? gray : ((static_cast<unsigned long>(pathRed) << 16) | (pathGreen << 8) | pathBlue));
      pageContext->WriteText(text.position.x, text.position.y, utf8, options);
    }
    written = true;
  }
  pdfFont = base;
  return written;
}

int DRAWPDF::OutputImages(std::vector<DrawImage>& images)
{
  for (const DrawImage& image : images)
  {
    const int n = image.ClipCount();
    const bool clipped = n >= 2 && image.rotation == 0;
    std::string folder, baseName, extension;
    splitPath(image.file, folder, baseName, extension);
    UpdateExtents(true, image.corner1.x, image.corner1.y);
    UpdateExtents(true, image.corner2.x, image.corner2.y);
    if (!equalsIgnoreCase(extension, "png"))
      continue;
    traceCString("Loading PNG File into PDF", image.file.c_str());
    const double wid = image.corner2.x - image.corner1.x;
    const double hgt = image.corner2.y - image.corner1.y;
    if (isDebugMode())
    {
      std::cout << "------------------------------" << std::endl
                << "Raster File:" << image.file << std::endl
                << "llx: " << image.corner1.x << "   lly: " << image.corner1.y << std::endl
                << "urx: " << image.corner2.x << "   ury: " << image.corner2.y << std::endl
                << "width : " << image.width << std::endl
                << "height: " << image.height << std::endl
                << "wid : " << wid << std::endl
                << "hgt: " << hgt << std::endl
                << "scale : " << image.scale << std::endl;
    }
    // An image without pixels or without width on the page has no scale.
    const double s = image.width > 0 ? wid / static_cast<double>(image.width) : 0.0;
    if (s == 0 || !std::isfinite(s))
      continue;
    if (clipped)
    {
      pageContext->q();
      if (n == 2)
      {
        const DrawPoint& a = image.clip[0];
        const DrawPoint& b = image.clip[1];
        pageContext->re(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
      }
      else
      {
        pageContext->m(image.clip[0].x, image.clip[0].y);
        for (int i = 1; i < n; ++i)
          pageContext->l(image.clip[i].x, image.clip[i].y);
      }
      pageContext->W();
      pageContext->n();
    }
    double r = image.rotation;
    if (r < 0)
      r += 6.283185;
    if (r > 6.283185)
      r -= 6.283185;
    PageContentContext::ImageOptions options;
    options.transformationMethod = PageContentContext::eImageTransformationMatrix;
    const double matrix[6] = {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
    std::copy(matrix, matrix + 6, options.matrix);
    pageContext->q();
    pageContext->cm(s, 0, 0, s, 0, 0);
    if (pageContext->DrawImage(image.corner1.x / s, image.corner1.y / s, image.file, options) != eSuccess)
      logMessageString("Error Loading PNG File", image.file);
    pageContext->Q();
    if (image.flag)
      imageFilesToDelete.push_back(image.file);
    if (clipped)
      pageContext->Q();
  }
  traceMessage("Done with Draw Embedded Images");
  return 0;
}
