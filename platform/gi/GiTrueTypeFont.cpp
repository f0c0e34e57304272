// TrueType and OpenType fonts through FreeType, and installed fonts found
// through fontconfig.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "OdAnsiString.h"
#include "OdGiGeometry.h"
#include "OdGiTextStyle.h"
#include "OdRxObjectImpl.h"
#include "OdFontTable.h"
#include "OdStreamBuf.h"

namespace
{
// Font files above this size are refused rather than read into memory.
constexpr OdUInt64 kMaxFontFileBytes = 64u << 20;
// Glyph outlines are flattened in em units; a thousandth of the em is far
// below what any output resolves, and keeps a glyph to a few hundred points.
constexpr double kFlattenTolerance = 1.0 / 1000.0;
// Counted over all contours of a glyph together; OutlineBuilder::add drops the points beyond it.
constexpr int kMaxGlyphPoints = 20000;

// One lock for the library and the faces made from it. FreeType does not allow faces to be created
// or released concurrently on one library, nor one face to be used by two threads at once.
std::mutex& freeTypeMutex()
{
  static std::mutex m;
  return m;
}

// Started on first use and null if FreeType fails to start, which load() checks before it makes a
// face.
FT_Library freeTypeLibrary()
{
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0)
      l = nullptr;
    return l;
  }();
  return lib;
}

// Collects the outline that FT_Outline_Decompose reports through the four callbacks below. Each
// contour becomes a list of points in em units, with curves cut into straight segments.
struct OutlineBuilder
{
  double scale;  // font units to em
  std::vector<std::vector<OdGePoint3d>> contours;
  OdGePoint3d last;
  int total = 0;

  OdGePoint3d pt(const FT_Vector* v) const { return OdGePoint3d(v->x * scale, v->y * scale, 0.0); }
  void add(const OdGePoint3d& p)
  {
    // Past the limit last no longer moves either, and the rest of the outline is lost without an
    // error.
    if (contours.empty() || total >= kMaxGlyphPoints)
      return;
    contours.back().push_back(p);
    ++total;
    last = p;
  }
  // The count grows with the square root of the curve's control length and is held between 1 and
  // 32. A length of 0.25 em gives sqrt(250) / 2 = 7.9, so 8 segments; 1 em gives 16.
  static int segmentsFor(double length)
  {
    int n = int(std::ceil(std::sqrt(length / kFlattenTolerance) / 2.0));
    return n < 1 ? 1 : (n > 32 ? 32 : n);
  }
};

int moveTo(const FT_Vector* to, void* user)
{
  auto* b = static_cast<OutlineBuilder*>(user);
  // FreeType reports a move at the start of each contour, so the list has to be opened here before
  // add can store a point.
  b->contours.emplace_back();
  b->add(b->pt(to));
  // Zero tells FreeType to go on; another value would stop the decomposition.
  return 0;
}

int lineTo(const FT_Vector* to, void* user)
{
  auto* b = static_cast<OutlineBuilder*>(user);
  b->add(b->pt(to));
  return 0;
}

int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
  auto* b = static_cast<OutlineBuilder*>(user);
  const OdGePoint3d p0 = b->last, p1 = b->pt(control), p2 = b->pt(to);
  const int n = OutlineBuilder::segmentsFor(p0.distanceTo(p1) + p1.distanceTo(p2));
  // Starts at 1 because p0 is already in the contour as its last point. At i = n, s is 0 and the
  // curve ends on p2.
  for (int i = 1; i <= n; ++i)
  {
    const double t = double(i) / n, s = 1.0 - t;
    b->add(OdGePoint3d(s * s * p0.x + 2 * s * t * p1.x + t * t * p2.x, s * s * p0.y + 2 * s * t * p1.y + t * t * p2.y, 0));
  }
  return 0;
}

int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
  auto* b = static_cast<OutlineBuilder*>(user);
  const OdGePoint3d p0 = b->last, p1 = b->pt(c1), p2 = b->pt(c2), p3 = b->pt(to);
  const int n = OutlineBuilder::segmentsFor(p0.distanceTo(p1) + p1.distanceTo(p2) + p2.distanceTo(p3));
  for (int i = 1; i <= n; ++i)
  {
    const double t = double(i) / n, s = 1.0 - t;
    const double a = s * s * s, bb = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
    b->add(OdGePoint3d(a * p0.x + bb * p1.x + c * p2.x + d * p3.x, a * p0.y + bb * p1.y + c * p2.y + d * p3.y, 0));
  }
  return 0;
}

// A font held in memory and shared by the texts that use it. FreeType calls run under
// freeTypeMutex, the glyph cache has its own lock, and drawing works on finished glyphs with
// neither lock held.
class OdTrueTypeFont : public OdFont
{
public:
  ~OdTrueTypeFont() override
  {
    // The face is released here, before the members are destroyed, because it still reads from
    // m_bytes.
    std::lock_guard<std::mutex> lock(freeTypeMutex());
    if (m_face)
      FT_Done_Face(m_face);
  }

  int load(OdStreamBuf* pStream) override
  {
    if (!pStream || !freeTypeLibrary())
      return kLoadFailed;
    const OdUInt64 length = pStream->length();
    // The upper limit also keeps the length within the 32-bit count passed to getBytes.
    if (length < 12 || length > kMaxFontFileBytes)
      return kLoadFailed;
    pStream->seek(0, OdDb::kSeekFromStart);
    m_bytes.resize(size_t(length));
    pStream->getBytes(m_bytes.data(), OdUInt32(length));
    std::lock_guard<std::mutex> lock(freeTypeMutex());
    // FreeType does not copy the buffer, so m_bytes must not be resized or changed while the face
    // is open. Index 0 takes the first font of a collection.
    if (FT_New_Memory_Face(freeTypeLibrary(), m_bytes.data(), FT_Long(m_bytes.size()), 0, &m_face) != 0)
    {
      m_face = nullptr;
      return kLoadFailed;
    }
    // The face stays open on this path and the destructor releases it.
    if (!FT_IS_SCALABLE(m_face) || m_face->units_per_EM == 0)
      return kLoadFailed;
    // The result is not checked, so a font without a Unicode character map still loads.
    FT_Select_Charmap(m_face, FT_ENCODING_UNICODE);
    // With 2048 units per em, a capital 1434 units high becomes about 0.7.
    m_scale = 1.0 / m_face->units_per_EM;
    // Text height is the height of capitals, as drawings measure it.
    double cap = 0.0;
    // The OS/2 table has a capital height from version 2 on; older or unset values fall through to
    // measuring an H.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2)))
      if (os2->version >= 2 && os2->sCapHeight > 0)
        cap = os2->sCapHeight * m_scale;
    // FT_LOAD_NO_SCALE leaves the outline in font units, so m_scale applies to it as it does to
    // the table values.
    if (cap <= 0.0 && FT_Load_Char(m_face, 'H', FT_LOAD_NO_SCALE) == 0)
    {
      FT_BBox box;
      FT_Outline_Get_CBox(&m_face->glyph->outline, &box);
      cap = box.yMax * m_scale;
    }
    m_above = cap > 0.0 ? cap : 0.7;
    // FreeType gives the descender as a negative number for most fonts; the depth is kept
    // positive.
    m_below = std::fabs(double(m_face->descender)) * m_scale;
    // The part of the line height beyond one em: ascender 1900 and descender -500 at 2000 units
    // give 2400 / 2000 - 1 = 0.2. A font that fits within the em gets 0.
    m_leading = std::max(0.0, (double(m_face->ascender) - double(m_face->descender)) * m_scale - 1.0);
    setFlags(kOdGiFontTrueType);
    return kOk;
  }

  int drawCharacterInContext(OdChar code, OdGePoint2d& advance, OdGiCommonDraw* pDraw,
                             const OdShxTextParams& params) override
  {
    return drawCharacter(code, advance, pDraw ? &pDraw->rawGeometry() : nullptr, params);
  }

  int drawCharacter(OdChar code, OdGePoint2d& advance, OdGiGeometry* pGeometry,
                    const OdShxTextParams& params) override
  {
    // The shared pointer keeps the glyph alive while it is drawn, without holding the cache lock.
    const std::shared_ptr<const Glyph> glyph = glyphOf(code);
    if (!glyph)
    {
      // A character the font lacks takes no width, and kNoGlyph tells the caller so.
      advance.set(0, 0);
      return kNoGlyph;
    }
    // A space has an advance but no faces, so it draws no shell and still moves the text on.
    if (pGeometry && !glyph->faces.empty())
      pGeometry->shell(OdInt32(glyph->vertices.size()), glyph->vertices.data(), OdInt32(glyph->faces.size()),
                       glyph->faces.data());
    decorate(pGeometry, params.flags, glyph->advance);
    // Tracking scales the advance and not the shape: 0.6 em with a factor of 1.5 moves on by 0.9.
    advance.set(glyph->advance * params.trackingFactor, 0.0);
    return kOk;
  }

  double getAbove() const override { return m_above; }
  double getInternalLeading() const override { return m_leading; }
  double getBelow() const override { return m_below; }

  OdUInt32 getAvailableCharacters(OdCharArray& characters) const override
  {
    characters.clear();
    std::lock_guard<std::mutex> lock(freeTypeMutex());
    if (!m_face)
      return 0;
    FT_UInt index = 0;
    // The end is told by index becoming 0, not by the code. Codes above 0xFFFF are left out where
    // OdChar has two bytes, since they would be cut to another character.
    for (FT_ULong c = FT_Get_First_Char(m_face, &index); index != 0; c = FT_Get_Next_Char(m_face, c, &index))
      if (c <= 0xFFFF || sizeof(OdChar) > 2)
        characters.push_back(OdChar(c));
    return characters.size();
  }

  bool hasCharacter(OdChar code) const override
  {
    std::lock_guard<std::mutex> lock(freeTypeMutex());
    // Index 0 is the font's missing-glyph shape, so it counts as not having the character.
    return m_face && FT_Get_Char_Index(m_face, FT_ULong(code)) != 0;
  }

  void measureCharacter(OdChar code, OdGePoint2d& advance, OdGePoint3d* pOverline, OdGePoint3d* pUnderline,
                        const OdShxTextParams& params) override
  {
    // A null geometry makes this a pure measurement. The line ends below use the resulting
    // advance, so it has to be set first.
    drawCharacter(code, advance, nullptr, params);
    // The output points are written only if the matching flag is set; otherwise the caller's
    // values stay as they were.
    if (pUnderline && (params.flags & OdShxTextParams::kUnderline))
    {
      pUnderline[0].set(0, getUnderlinePos(m_above), 0);
      pUnderline[1].set(advance.x, getUnderlinePos(m_above), 0);
    }
    if (pOverline && (params.flags & OdShxTextParams::kOverline))
    {
      pOverline[0].set(0, getOverlinePos(m_above), 0);
      pOverline[1].set(advance.x, getOverlinePos(m_above), 0);
    }
  }

  OdString getFileName() const override { return m_fileName; }
  void fillDescriptor(OdFontDescriptor& d) const override
  {
    d.fileName = m_fileName;
    d.typeface = m_face && m_face->family_name ? OdString(m_face->family_name) : OdString();
  }
  void setFileName(const OdString& name) { m_fileName = name; }

private:
  void decorate(OdGiGeometry* g, OdUInt16 flags, double adv) const
  {
    if (!g)
      return;
    auto bar = [&](double y) {
      const OdGePoint3d pts[2] = {OdGePoint3d(0, y, 0), OdGePoint3d(adv, y, 0)};
      g->polyline(2, pts);
    };
    if (flags & OdShxTextParams::kUnderline)
      bar(getUnderlinePos(m_above));
    if (flags & OdShxTextParams::kOverline)
      bar(getOverlinePos(m_above));
    // Strikes through at half the height of capitals, 0.35 for a height of 0.7.
    if (flags & OdShxTextParams::kStrikethrough)
      bar(m_above * 0.5);
  }

  // A glyph's outline in em units, as a shell (the first contour a face,
  // the others its holes), and its advance. Outlines do not depend on the
  // text's size, so each is made once per font.
  struct Glyph
  {
    double advance = 0.0;
    std::vector<OdGePoint3d> vertices;
    std::vector<OdInt32> faces;
  };
  // Enough for the characters of any script a drawing mixes; beyond it
  // glyphs are made each time rather than held.
  static constexpr size_t kMaxCachedGlyphs = 8192;

  // Returns the cached glyph or builds it, null if the font has none. The cache lock is released
  // before the FreeType lock is taken, so the two are not held together. Two threads may therefore
  // build the same glyph at once; emplace keeps the first and both results are equal.
  std::shared_ptr<const Glyph> glyphOf(OdChar code) const
  {
    {
      std::lock_guard<std::mutex> lock(m_cacheMutex);
      const auto it = m_glyphs.find(code);
      if (it != m_glyphs.end())
        return it->second;
    }
    auto glyph = std::make_shared<Glyph>();
    OutlineBuilder b{m_scale, {}, {}, 0};
    {
      // Held from loading to decomposing, because the face has a single glyph slot that the next
      // load overwrites.
      std::lock_guard<std::mutex> lock(freeTypeMutex());
      const FT_UInt index = m_face ? FT_Get_Char_Index(m_face, FT_ULong(code)) : 0;
      if (!m_face || index == 0 || FT_Load_Glyph(m_face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0)
        glyph.reset();
      else
      {
        glyph->advance = m_face->glyph->advance.x * m_scale;
        if (m_face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        {
          FT_Outline_Funcs funcs = {moveTo, lineTo, conicTo, cubicTo, 0, 0};
          FT_Outline_Decompose(&m_face->glyph->outline, &funcs, &b);
        }
      }
    }
    if (glyph)
      for (const auto& c : b.contours)
      {
        // Fewer than three points enclose no area, so such a contour is dropped.
        if (c.size() < 3)
          continue;
        // A face list holds a count and then that many vertex indices, with a negative count
        // marking a hole. Two contours of four points give 4, 0, 1, 2, 3, -4, 4, 5, 6, 7.
        glyph->faces.push_back(glyph->faces.empty() ? OdInt32(c.size()) : -OdInt32(c.size()));
        for (const auto& p : c)
        {
          glyph->faces.push_back(OdInt32(glyph->vertices.size()));
          glyph->vertices.push_back(p);
        }
      }
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    // A null glyph is stored as well, so a character the font lacks is not looked up again each
    // time.
    if (m_glyphs.size() < kMaxCachedGlyphs)
      m_glyphs.emplace(code, glyph);
    return glyph;
  }

  std::vector<FT_Byte> m_bytes;
  FT_Face m_face = nullptr;
  mutable std::mutex m_cacheMutex;
  mutable std::unordered_map<OdChar, std::shared_ptr<const Glyph>> m_glyphs;
  double m_scale = 1.0;
  double m_above = 0.7;
  double m_below = 0.2;
  double m_leading = 0.0;
  OdString m_fileName;
};

std::string narrow(const OdString& s)
{
  // fontconfig takes its strings as UTF-8.
  return std::string(OdAnsiString(s, CP_UTF_8).c_str());
}

OdString baseName(const OdString& path)
{
  // Both separators count, since drawings may carry Windows paths: the later one wins, and a name
  // without either is returned whole.
  const int slash = std::max(path.reverseFind(L'/'), path.reverseFind(L'\\'));
  return slash >= 0 ? path.mid(slash + 1) : path;
}
} // namespace

OdFontPtr odgiTrueTypeFontLoader(OdStreamBuf* pStream, const OdString& fileName, OdString* pReason)
{
  // The smart pointer takes over the new object's first reference, so a failed load releases the
  // font on return.
  OdSmartPtr<OdTrueTypeFont> font(new OdRxObjectImpl<OdTrueTypeFont>(), kOdRxAttach);
  if (font->load(pStream) != OdFont::kOk)
  {
    if (pReason)
      *pReason = OdString("not a TrueType or OpenType font: ") + fileName;
    return OdFontPtr();
  }
  font->setFileName(fileName);
  return OdFontPtr(font.get());
}

void odgiEnsureTrueTypeLoader()
{
  static std::once_flag once;
  // Registers the loader once for the process, however many threads arrive here together.
  std::call_once(once, [] { odgiFontTable().addLoader(odgiTrueTypeFontLoader); });
}

OdFontPtr odgiLoadTrueTypeFont(const OdString& filePath, OdString* pReason)
{
  odgiEnsureTrueTypeLoader();
  return odgiFontTable().getFont(filePath, pReason);
}

// Gives the path of an installed font that matches the name, or an empty string. The closest-match
// outputs are filled for typeface names, not for file names, and stay untouched when fontconfig
// offers nothing.
OdString odgiFindSystemFont(const OdString& name, bool bold, bool italic, OdString* pClosestFile,
                            OdString* pClosestFamily)
{
  if (name.isEmpty())
    return OdString();
  static std::mutex mutex;
  // Held for the whole call, since it guards both static maps below as well as the fontconfig
  // calls made here.
  std::lock_guard<std::mutex> lock(mutex);
  // fontconfig keeps its configuration for the process; it is given back
  // at exit so that leak checkers see a clean end.
  static const bool initialised = [] {
    if (!FcInit())
      return false;
    std::atexit([] { FcFini(); });
    return true;
  }();
  if (!initialised)
    return OdString();
  const OdString lower = OdString(name).makeLower();
  // Greater than 0, so a bare extension with nothing before it is treated as a typeface name.
  const bool isFile = lower.find(L".ttf") > 0 || lower.find(L".ttc") > 0 || lower.find(L".otf") > 0;
  OdString result;
  if (isFile)
  {
    // Drawings name TrueType files by their bare file name; match it
    // against the installed files, ignoring case.
    static std::map<OdString, OdString> files;
    // Listed on first need and then kept, so a font installed later is not seen by a running
    // process. An empty listing is tried again on the next call.
    if (files.empty())
    {
      // A pattern without properties matches every installed font; the object set limits the
      // answer to file paths.
      FcPattern* pat = FcPatternCreate();
      FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
      if (FcFontSet* fs = FcFontList(nullptr, pat, os))
      {
        for (int i = 0; i < fs->nfont; ++i)
        {
          FcChar8* file = nullptr;
          if (FcPatternGetString(fs->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
          {
            const OdString path(reinterpret_cast<const char*>(file));
            // When two directories hold the same file name, emplace keeps the one listed first.
            files.emplace(baseName(path).makeLower(), path);
          }
        }
        FcFontSetDestroy(fs);
      }
      FcObjectSetDestroy(os);
      FcPatternDestroy(pat);
    }
    // The directory in the drawing's name is ignored: C:\Fonts\Arial.ttf is looked up as
    // arial.ttf.
    auto it = files.find(baseName(lower));
    if (it != files.end())
      result = it->second;
    return result;
  }
  // A drawing asks for the same few typefaces once a text: fontconfig's
  // match (substitution rules over every installed font) is kept per
  // name and style for the process, as its configuration is.
  struct Match
  {
    OdString result, closestFile, closestFamily;
  };
  static std::map<std::tuple<OdString, bool, bool>, Match> matches;
  // Bold and italic belong to the key because one family usually has a separate file for each
  // style.
  const auto key = std::make_tuple(name, bold, italic);
  auto known = matches.find(key);
  if (known != matches.end())
  {
    if (pClosestFile && !known->second.closestFile.isEmpty())
      *pClosestFile = known->second.closestFile;
    if (pClosestFamily && !known->second.closestFamily.isEmpty())
      *pClosestFamily = known->second.closestFamily;
    return known->second.result;
  }
  Match found;
  FcPattern* pat = FcPatternCreate();
  const std::string family = narrow(name);
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Both substitutions have to run before FcFontMatch: the first applies the configured rules and
  // aliases, the second fills in the properties still missing.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pat, &res))
  {
    // fontconfig always answers something; only a font of the asked
    // family counts as found, so that a substitution is reported.
    FcChar8* fam = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
    {
      const OdString family(reinterpret_cast<const char*>(fam)), path(reinterpret_cast<const char*>(file));
      // If Arial is asked for and Liberation Sans is matched, the result stays empty and the
      // closest file and family carry the substitute.
      if (family.iCompare(name) == 0)
        result = path;
      found.closestFile = path;
      found.closestFamily = family;
      if (pClosestFile)
        *pClosestFile = path;
      if (pClosestFamily)
        *pClosestFamily = family;
    }
    // fam and file point into the match, so it can be released only after both have been read.
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  found.result = result;
  // A failed match is stored too, so a missing typeface costs one search per name and style.
  matches.emplace(key, found);
  return result;
}
