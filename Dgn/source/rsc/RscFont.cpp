/*
 * Turns font records into shared font objects that place, measure and draw characters. Drawing and
 * measuring go through place(), which picks the glyph and sets the advance; forEachRun then walks
 * the glyph's stored words, and the runs become polylines or, for filled fonts, a shell whose
 * holes markHoleLoops finds. Shells and the last advance of each thread are remembered in the font
 * under its lock, and the fonts themselves in one table by upper-case name. odDgInitRscFontClass
 * must have run before getRscFont can create a font.
 */
#include "rsc/RscFont.h"
#include "OdMutex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "OdError.h"
#include "OdFileStream.h"
#include "OdGeVector3d.h"
#include "OdGiGeometry.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"
#include "OdRxObjectImpl.h"
#include "OdRxThreadPoolService.h"

RX_CONS_DEFINE_MEMBERS(OdRscFont, OdFont, OdRscFont)

namespace
{
std::mutex g_classMutex;
// Counts the init calls not yet undone: the first registers the class and the last uninit removes
// it, so several users can pair their calls independently.
int g_classUsers = 0;

// Guards the table below, and is held while a font is made so that two threads asking for one name
// get the same object.
std::mutex g_fontsMutex;
std::map<OdString, OdRscFontPtr>& sharedFonts()
{
  // Never destroyed: a module stop run by another static's destructor at
  // exit still empties it.
  static auto* fonts = new std::map<OdString, OdRscFontPtr>();
  return *fonts;
}

// Font names differ by more than case or are the same font: "Simple" and "SIMPLE" share one entry.
OdString fontKey(const OdString& name)
{
  OdString key(name);
  key.makeUpper();
  return key;
}

struct Metrics
{
  double s = 1.0;   // font units to drawing units
  double h = 0.0;   // cell height
  double m = 0.0;   // width of a missing character
};

// A cell height of 10 and an em size of 20 give s = 0.5. If either is 0, s stays 1. Note the
// units: m is in font units and still has to be multiplied by s, while h is used as it is.
Metrics metricsOf(const OdRscFontData& d)
{
  Metrics r;
  if (d.cellHeight() && d.emSize())
    r.s = double(d.cellHeight()) / double(d.emSize());
  r.h = d.cellHeight() ? d.cellHeight() : d.fallbackHeight();
  r.m = d.emSize() ? d.emSize() : d.defaultWidth();
  return r;
}

// Walks the runs of a glyph; the words must hold what the runs claim.
template <class Visit>
void forEachRun(const OdRscGlyph& glyph, Visit visit)
{
  // A run is a nonzero word, a point count n and n pairs of x and y; a zero word between runs is
  // skipped. The words 1, 2, 0, 0, 5, 0 are one run from (0,0) to (5,0), and pos moves on by 2 + 2
  // * 2 = 6. wordCount is what the glyph claims and stored what it has, so reads are checked
  // against stored.
  const std::size_t stored = glyph.words.size();
  std::size_t pos = 0;
  while (pos < glyph.wordCount)
  {
    if (pos >= stored)
      throw OdError(eInvalidIndex);
    if (glyph.words[pos] == 0)
    {
      ++pos;
      continue;
    }
    if (pos + 1 >= stored)
      throw OdError(eInvalidIndex);
    // The cast keeps a stored -1 at 65535; widened with its sign it would become a huge count and
    // overflow the check below.
    const std::size_t n = OdUInt16(glyph.words[pos + 1]);
    if (pos + 2 + 2 * n > stored)
      throw OdError(eInvalidIndex);
    visit(&glyph.words[pos + 2], n);
    pos += 2 + 2 * n;
  }
}

const OdGeVector3d kNormal(0.0, 0.0, 1.0);
} // namespace

void odDgInitRscFontClass()
{
  std::lock_guard<std::mutex> lock(g_classMutex);
  if (g_classUsers++ == 0)
    OdRscFont::rxInit();
}

void odDgUninitRscFontClass()
{
  std::lock_guard<std::mutex> lock(g_classMutex);
  if (g_classUsers > 0 && --g_classUsers == 0)
    OdRscFont::rxUninit();
}

OdRscFont::OdRscFont()
{
  setFlags(kResourceFontFlag);
}

// Must run before the font is used: it sets the record, the heights above and below the baseline,
// and the scale. getRscFont calls it before it publishes the font.
int OdRscFont::initFromData(const OdRscFontData& data)
{
  // As many remembered advances as threads may draw at once before any are
  // dropped: the thread pool's processors and one, when it is there.
  const OdRxDictionaryPtr registry = odrxSysRegistry();
  const OdRxObjectPtr service =
      registry.isNull() ? OdRxObjectPtr() : registry->getAt(OdString(OD_THREAD_POOL_SERVICE_NAME));
  if (!service.isNull())
  {
    const OdRxThreadPoolServicePtr pool = OdRxThreadPoolService::cast(service.get());
    if (pool.isNull())
      throw OdError(eNotThatKindOfClass);
    // A pool that reports 8 processors gives a limit of 9; a report of 0 or less counts as one
    // processor.
    m_mapLimit = OdUInt32(std::max(pool->numCPUs(), 1)) + 1;
  }
  m_data = data;
  const OdRscFontData& d = m_data;
  m_above = d.cellHeight() ? d.cellHeight() : d.emSize();
  if (m_above == 0.0)
    m_above = d.fallbackHeight();

  // The descent: the deepest stroke word; large fonts estimate it from "g".
  auto deepest = [](const OdRscGlyph& glyph) {
    // Starting at 0 gives a glyph without negative words a depth of 0, so the result is never
    // negative.
    int lowest = 0;
    for (OdInt16 w : glyph.words)
      lowest = std::min<int>(lowest, w);
    return double(-lowest);
  };
  m_below = 0.0;
  if (d.glyphs.size() <= 512)
  {
    for (const OdRscGlyph& glyph : d.glyphs)
      m_below = std::max(m_below, deepest(glyph));
  }
  else
  {
    // chars and glyphs run in parallel: a character's index is also its glyph's. The start value,
    // chars.size(), means not found, and index 0 is not accepted either. In those cases the
    // descent is what the fallback height leaves below m_above, such as 12 - 10 = 2.
    std::size_t found = d.chars.size();
    for (std::size_t i = 0; i < d.usableCharCount(); ++i)
      if (d.chars[i].code == 103)
      {
        found = i;
        break;
      }
    if (found < d.glyphs.size() && found != 0)
      m_below = deepest(d.glyphs[found]);
    else
      m_below = double(d.fallbackHeight()) - m_above;
  }
  m_ratio = (d.cellHeight() && d.emSize()) ? double(d.cellHeight()) / double(d.emSize()) : 1.0;
  return 0;
}

OdUInt32 OdRscFont::listCharacters(OdCharArray& characters) const
{
  const std::size_t n = m_data.usableCharCount();
  characters.resize(unsigned(n));
  for (std::size_t i = 0; i < n; ++i)
    characters[unsigned(i)] = OdChar(m_data.chars[i].code);
  return OdUInt32(n);
}

// Tells whether the code has an entry of its own; a character that place() would draw by the
// substitute is not contained.
bool OdRscFont::containsCharacter(OdUInt32 code) const
{
  const std::size_t n = m_data.usableCharCount();
  for (std::size_t i = 0; i < n; ++i)
    if (m_data.chars[i].code == code)
      return true;
  return false;
}

OdUInt16 OdRscFont::getLastAdvance() const
{
  // One thread alone shares the font with nobody: one remembered advance
  // and no lock.
  if (odRunningThreadCount() <= 1)
    return m_singleAdvance;
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  // Only zero entries are dropped: a thread without an entry reads 0 too, so nothing is lost.
  // Entries with an advance stay, even beyond the limit.
  if (m_advances.size() > m_mapLimit)
    for (auto it = m_advances.begin(); it != m_advances.end();)
      it = it->second == 0 ? m_advances.erase(it) : std::next(it);
  auto it = m_advances.find(std::this_thread::get_id());
  return it == m_advances.end() ? 0 : it->second;
}

void OdRscFont::setLastAdvance(OdUInt16 advance)
{
  if (odRunningThreadCount() <= 1)
  {
    m_singleAdvance = advance;
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_advances[std::this_thread::get_id()] = advance;
}

// Sets the advance in each case and returns which glyph to draw and where; draw stays false when
// there is nothing to draw. clearOnFlag16 matters only for characters the font lacks: a character
// that is found resets the remembered advance whenever kResetStack is set.
OdRscFont::Placement OdRscFont::place(OdUInt32 code, OdGePoint2d& advance, const OdShxTextParams& params,
                                      bool clearOnFlag16)
{
  const Metrics mt = metricsOf(m_data);
  const double f = params.trackingFactor;
  const bool vertical = (params.flags & OdShxTextParams::kVertical) != 0;
  const bool clear = (params.flags & OdShxTextParams::kResetStack) != 0;
  const std::size_t n = m_data.usableCharCount();
  auto find = [&](OdUInt32 c) {
    for (std::size_t i = 0; i < n; ++i)
      if (m_data.chars[i].code == c)
        return i;
    return n;
  };
  // Vertical text centres the glyph in the em width and steps down by the cell height, without the
  // tracking factor. With em 20, advance 10 and s = 0.5 the shift is (20 - 10) * 0.5 * 0.5 = 2.5.
  // Horizontally the same glyph with a factor of 1.2 advances 10 * 0.5 * 1.2 = 6.
  auto placed = [&](std::size_t i) {
    Placement p;
    p.draw = true;
    p.index = i;
    const double a = m_data.chars[i].advance;
    if (vertical)
    {
      p.offset.set((double(m_data.emSize()) - a) * 0.5 * mt.s, -mt.h);
      advance.set(0.0, -mt.h);
    }
    else
      advance.set(a * mt.s * f, 0.0);
    return p;
  };

  const std::size_t i = find(code);
  if (i < n)
  {
    // Kept in font units, as the width of a space that the font lacks is scaled when it is used.
    setLastAdvance(clear ? 0 : m_data.chars[i].advance);
    return placed(i);
  }
  const OdUInt16 last = getLastAdvance();
  // A font without a space character gets one as wide as the last character found; with none
  // remembered, or for other missing codes, the width is mt.m.
  const double w = (code == 32 && last) ? double(last) : mt.m;
  if (vertical)
    advance.set(0.0, -mt.h);
  else
    advance.set(w * mt.s * f, 0.0);
  // Cleared after the width was worked out from it, so the reset affects the next character, not
  // this one.
  if (clear && clearOnFlag16)
    setLastAdvance(0);
  // A missing null or space takes its room but draws nothing. Other missing codes fall to the
  // substitute, whose own advance then replaces the one set above; without a substitute that one
  // stands.
  if (code == 0 || code == 32)
    return Placement();
  const std::size_t j = find(m_data.substituteCode());
  if (j >= n)
    return Placement();
  return placed(j);
}

int OdRscFont::drawGlyph(OdUInt32 code, OdGePoint2d& advance, OdGiCommonDraw* pDraw, const OdShxTextParams& params)
{
  // Comes before the null test because measureCharacter passes no drawing object and needs just
  // the advance.
  const Placement p = place(code, advance, params, true);
  if (!p.draw || !pDraw)
    return 0;
  const double s = metricsOf(m_data).s;
  std::vector<OdGePoint3d> points;
  OdGiGeometry& geometry = pDraw->rawGeometry();
  forEachRun(m_data.glyphs[p.index], [&](const OdInt16* xy, std::size_t count) {
    points.resize(count);
    for (std::size_t k = 0; k < count; ++k)
      points[k].set(xy[2 * k] * s + p.offset.x, xy[2 * k + 1] * s + p.offset.y, 0.0);
    geometry.polyline(OdInt32(count), points.data(), &kNormal, nullptr, -1);
  });
  return 0;
}

// Writes the runs as a face list: a count, then that many vertex indices. Two runs of 4 points
// give 4, 0, 1, 2, 3, 4, 4, 5, 6, 7.
void OdRscFont::buildShell(std::size_t index, const OdGePoint2d& offset, OdRscGlyphShell& shell) const
{
  const double s = metricsOf(m_data).s;
  shell = OdRscGlyphShell();
  forEachRun(m_data.glyphs[index], [&](const OdInt16* xy, std::size_t count) {
    // An empty run has no end points to compare below, and a count of 0 is refused by
    // markHoleLoops as well.
    if (count == 0)
      throw OdError(eInvalidIndex);
    shell.faces.push_back(OdInt32(count));
    for (std::size_t k = 0; k < count; ++k)
    {
      shell.faces.push_back(OdInt32(shell.vertices.size()));
      shell.vertices.emplace_back(xy[2 * k] * s + offset.x, xy[2 * k + 1] * s + offset.y, 0.0);
    }
    // The gap between the run's first and last point, scaled to drawing units. One run with a gap
    // over 1e-5 makes the whole glyph open, and it then gets no holes.
    const double dx = xy[0] - xy[2 * (count - 1)];
    const double dy = xy[1] - xy[2 * (count - 1) + 1];
    if (std::sqrt(dx * dx + dy * dy) * s > 1e-5)
      shell.open = true;
  });
  if (!shell.open)
    markHoleLoops(shell.vertices, shell.faces);
}

// Hands out a copy of the shell, false for a font that is not filled or a code it lacks.
bool OdRscFont::glyphShell(OdUInt32 code, OdRscGlyphShell& shell)
{
  if (!m_data.isFilled())
    return false;
  const std::size_t n = m_data.usableCharCount();
  for (std::size_t i = 0; i < n; ++i)
    if (m_data.chars[i].code == code)
    {
      {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        auto it = m_shells.find(code);
        if (it != m_shells.end())
        {
          shell = it->second;
          return true;
        }
      }
      // Built without the lock, so that a slow glyph does not hold up other threads. Two threads
      // may build the same one; both results are equal, and the later simply replaces the earlier.
      buildShell(i, OdGePoint2d(), shell);
      std::lock_guard<std::recursive_mutex> lock(m_lock);
      m_shells[code] = shell;
      return true;
    }
  return false;
}

int OdRscFont::drawGlyphToGeometry(OdUInt32 code, OdGePoint2d& advance, OdGiGeometry* pGeometry,
                                   const OdShxTextParams& params)
{
  // With false here, a missing character leaves the remembered advance alone even when kResetStack
  // is set, unlike in drawGlyph.
  const Placement p = place(code, advance, params, false);
  if (!p.draw || !pGeometry)
    return 0;
  if (!m_data.isFilled())
  {
    const double s = metricsOf(m_data).s;
    std::vector<OdGePoint3d> points;
    forEachRun(m_data.glyphs[p.index], [&](const OdInt16* xy, std::size_t count) {
      points.resize(count);
      for (std::size_t k = 0; k < count; ++k)
        points[k].set(xy[2 * k] * s + p.offset.x, xy[2 * k + 1] * s + p.offset.y, 0.0);
      pGeometry->polyline(OdInt32(count), points.data(), &kNormal, nullptr, -1);
    });
    return 0;
  }

  // The cache keeps shells without the vertical-text offset; the offset is
  // added to every copy handed out.
  OdRscGlyphShell shell;
  // Asks by the code of the glyph chosen, not by the code passed in: for a missing character that
  // is the substitute, which is cached under its own code.
  glyphShell(m_data.chars[p.index].code, shell);
  for (OdGePoint3d& v : shell.vertices)
  {
    v.x += p.offset.x;
    v.y += p.offset.y;
  }
  // A glyph of closed outlines is filled: one shell, its holes the loops
  // with negated counts. A glyph with an open run cannot be filled, so its
  // loops are drawn as they are.
  if (!shell.open)
  {
    pGeometry->shell(OdInt32(shell.vertices.size()), shell.vertices.data(), OdInt32(shell.faces.size()),
                     shell.faces.data(), nullptr, nullptr, nullptr);
    return 0;
  }
  std::vector<OdGePoint3d> points;
  for (std::size_t f = 0; f < shell.faces.size();)
  {
    // Each loop is a count followed by its indices, hence the step of 1 + count at the end.
    const std::size_t count = std::size_t(std::abs(shell.faces[f]));
    points.clear();
    for (std::size_t k = 0; k < count; ++k)
      points.push_back(shell.vertices[std::size_t(shell.faces[f + 1 + k])]);
    pGeometry->polyline(OdInt32(count), points.data(), &kNormal, nullptr, -1);
    f += 1 + count;
  }
  return 0;
}

int OdRscFont::drawCharacterInContext(OdChar code, OdGePoint2d& advance, OdGiCommonDraw* pDraw,
                                      const OdShxTextParams& params)
{
  // This way draws the strokes even of a filled font; drawCharacter is the one that fills.
  return drawGlyph(OdUInt32(code), advance, pDraw, params);
}

int OdRscFont::drawCharacter(OdChar code, OdGePoint2d& advance, OdGiGeometry* pGeometry,
                             const OdShxTextParams& params)
{
  return drawGlyphToGeometry(OdUInt32(code), advance, pGeometry, params);
}

void OdRscFont::measureCharacter(OdChar code, OdGePoint2d& advance, OdGePoint3d* pOverline,
                                 OdGePoint3d* pUnderline, const OdShxTextParams& params)
{
  // Null stops after the placing, but the remembered advance is updated as in real drawing. In
  // vertical text advance.x is 0, so both lines have no length.
  drawGlyph(OdUInt32(code), advance, nullptr, params);
  const double size = m_above;
  if (pOverline)
  {
    pOverline[0].set(0.0, getOverlinePos(size), 0.0);
    pOverline[1].set(advance.x, getOverlinePos(size), 0.0);
  }
  if (pUnderline)
  {
    pUnderline[0].set(0.0, getUnderlinePos(size), 0.0);
    pUnderline[1].set(advance.x, getUnderlinePos(size), 0.0);
  }
}

// ---------------------------------------------------------------------------
// Holes of filled glyphs.

namespace
{
// One outline in the plane with its bounding box; markHoleLoops repeats the first point at the end
// when needed, so that consecutive points give all the edges.
struct Loop
{
  std::vector<OdGePoint2d> points;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Ray-crossing parity towards a point beyond the loop's box. An edge counts
// when its ends lie on different sides of the ray's line, a point on the
// line counting as the lower side: a ray through a vertex then crosses once,
// not twice (which would turn the counter of an "O" into a filled area).
bool pointInLoop(const OdGePoint2d& p, const Loop& loop)
{
  if (loop.points.size() < 2)
    return false;
  // The far point lies outside the box, so the parity of crossings on the way tells inside from
  // outside. For the square (0,0) to (4,4) and p = (2,2) the ray is (3, 2.5).
  const double rayX = loop.maxX + 1.0 - p.x, rayY = loop.maxY + 0.5 - p.y;
  const double rayLength = std::sqrt(rayX * rayX + rayY * rayY);
  int crossings = 0;
  for (std::size_t i = 0; i + 1 < loop.points.size(); ++i)
  {
    const OdGePoint2d& a = loop.points[i];
    const OdGePoint2d& b = loop.points[i + 1];
    // The signs tell on which side of the ray's line the ends lie. In that square the edge
    // (4,0)-(4,4) gives -11 and 1, so it meets the line, at u = 8 / 12, and counts. The edge
    // (0,4)-(0,0) meets it too, but at u = -8 / 12, behind p, and does not.
    const double sa = rayX * (a.y - p.y) - rayY * (a.x - p.x);
    const double sb = rayX * (b.y - p.y) - rayY * (b.x - p.x);
    if ((sa > 0) == (sb > 0))
      continue;
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double denom = rayX * ey - rayY * ex;
    if (denom == 0.0)
      continue;
    // Where along the ray the edge is met (0 at p, 1 at the far point).
    const double u = ((a.x - p.x) * ey - (a.y - p.y) * ex) / denom;
    if (u * rayLength > 1e-10 && u <= 1.0 + 1e-12)
      ++crossings;
  }
  return (crossings & 1) != 0;
}
} // namespace

void markHoleLoops(const std::vector<OdGePoint3d>& vertices, std::vector<OdInt32>& faces)
{
  std::vector<Loop> loops;
  std::vector<std::size_t> countAt;
  for (std::size_t f = 0; f < faces.size();)
  {
    // Taken in 64 bits, as the lowest 32-bit value has no positive counterpart in its own type.
    const OdInt64 count = std::llabs(OdInt64(faces[f]));
    // Each loop needs at least one point, since the box starts from points[0], and its indices
    // must fit in the rest of the list.
    if (count < 1 || OdUInt64(count) > faces.size() - f - 1)
      throw OdError(eInvalidIndex);
    Loop loop;
    for (OdInt64 k = 0; k < count; ++k)
    {
      const OdInt32 index = faces[f + 1 + std::size_t(k)];
      if (index < 0 || std::size_t(index) >= vertices.size())
        throw OdError(eInvalidIndex);
      loop.points.emplace_back(vertices[std::size_t(index)].x, vertices[std::size_t(index)].y);
    }
    loop.minX = loop.maxX = loop.points[0].x;
    loop.minY = loop.maxY = loop.points[0].y;
    for (const OdGePoint2d& q : loop.points)
    {
      loop.minX = std::min(loop.minX, q.x);
      loop.maxX = std::max(loop.maxX, q.x);
      loop.minY = std::min(loop.minY, q.y);
      loop.maxY = std::max(loop.maxY, q.y);
    }
    const OdGePoint2d& first = loop.points.front();
    const OdGePoint2d& lastPoint = loop.points.back();
    // Closes the loop for the edge walk. The face list itself is not changed by this.
    if (std::hypot(first.x - lastPoint.x, first.y - lastPoint.y) > 1e-10)
      loop.points.push_back(first);
    loops.push_back(std::move(loop));
    countAt.push_back(f);
    f += 1 + std::size_t(count);
  }
  // A loop lies inside another when all its points do, and an odd number of loops around it makes
  // it a hole. In an "O" the outer loop has 0 around it and the inner 1, so the inner count turns
  // negative; an island inside that has 2 and stays filled.
  for (std::size_t a = 0; a < loops.size(); ++a)
  {
    int inside = 0;
    for (std::size_t b = 0; b < loops.size(); ++b)
    {
      if (a == b)
        continue;
      bool all = true;
      for (const OdGePoint2d& q : loops[a].points)
        if (!pointInLoop(q, loops[b]))
        {
          all = false;
          break;
        }
      inside += all ? 1 : 0;
    }
    if (inside & 1)
      faces[countAt[a]] = -std::abs(faces[countAt[a]]);
  }
  // A negative count is a hole in a face before it, and the first loop has none before it, so its
  // count must be positive.
  if (!faces.empty() && faces[0] < 0)
    faces[0] = -faces[0];
}

// ---------------------------------------------------------------------------
// The shared fonts.

OdRscFontPtr getRscFont(const OdRscFontData& data)
{
  // The record matters only when the name is new; otherwise the font made earlier comes back with
  // the strokes it has.
  const OdString key = fontKey(data.name);
  std::lock_guard<std::mutex> lock(g_fontsMutex);
  auto it = sharedFonts().find(key);
  if (it != sharedFonts().end() && it->second->isA() == OdRscFont::desc())
    return it->second;
  if (!OdRscFont::desc())
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr object = OdRscFont::desc()->create();
  if (object.isNull() || !object->isKindOf(OdRscFont::desc()))
    throw OdError(eNotThatKindOfClass);
  OdRscFontPtr font = OdRscFont::cast(object.get());
  font->initFromData(data);
  // Entered last, so a font whose set-up throws is not left in the table.
  sharedFonts()[key] = font;
  return font;
}

OdRscFontPtr odDgFindRscFont(const OdString& name)
{
  std::lock_guard<std::mutex> lock(g_fontsMutex);
  auto it = sharedFonts().find(fontKey(name));
  return it == sharedFonts().end() ? OdRscFontPtr() : it->second;
}

void odDgClearRscFonts()
{
  std::lock_guard<std::mutex> lock(g_fontsMutex);
  // Fonts still held by a smart pointer elsewhere live on, but the next getRscFont of that name
  // makes a new object.
  sharedFonts().clear();
}

// Makes a plain file name of a font name, character by character: "A/B.c" becomes "A_B_c.shx". The
// result is not unique, as "a/b" and "a:b" both give "a_b.shx". At most 200 characters are kept
// before the extension.
OdString odDgShxFileNameForFont(const OdString& fontName)
{
  OdString name;
  for (int i = 0; i < fontName.getLength() && name.getLength() < 200; ++i)
  {
    const OdChar c = fontName.getAt(i);
    // Dots go as well: no ".." and no hidden or extension-only names.
    const bool refused = c < 32 || c == 127 || c == L'/' || c == L'\\' || c == L':' || c == L'*' || c == L'?' ||
                         c == L'"' || c == L'<' || c == L'>' || c == L'|' || c == L'.';
    name += refused ? OdChar(L'_') : c;
  }
  if (name.isEmpty())
    name = L"font";
  return name + L".shx";
}
