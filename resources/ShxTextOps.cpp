// The text operations of SHX fonts: drawing one character into a geometry
// sink or a drawing context, with its underline, overline and
// strike-through, and measuring it.
#include "OdGiGeometry.h"
#include "OdShxFont.h"

namespace
{
// Glyph data is 2D. Placing it at z = 0 puts it in the plane whose normal is the kZAxis passed
// with each polyline and circle below.
OdGePoint3d to3d(const OdGePoint2d& p)
{
  return OdGePoint3d(p.x, p.y, 0.0);
}

// Emits the glyph's polylines first, then its arcs, then its circles, all in the glyph's own
// coordinates with no scaling or offset here.
void drawOutline(OdGiGeometry& g, const OdShxGlyph& glyph)
{
  const OdGePoint3d* vertices = glyph.outline.vertices.data();
  std::size_t at = 0;
  // The polylines lie end to end in one vertex array, and counts tells where each stops: counts of
  // 2 and 3 read vertices 0-1, then 2-4. The counts must not add up to more than the vertices
  // held.
  for (OdInt32 count : glyph.outline.counts)
  {
    g.polyline(count, vertices + at, &OdGeVector3d::kZAxis, nullptr, -1);
    at += std::size_t(count);
  }
  for (const OdShxArc& a : glyph.arcs)
    g.circularArc(to3d(a.start), to3d(a.middle), to3d(a.end), kOdGiArcSimple, nullptr);
  for (const OdShxCircle& c : glyph.circles)
    g.circle(to3d(c.center), c.radius, OdGeVector3d::kZAxis, nullptr);
}

void line(OdGiGeometry& g, const OdGePoint3d& a, const OdGePoint3d& b)
{
  const OdGePoint3d pts[2] = {a, b};
  g.polyline(2, pts, &OdGeVector3d::kZAxis, nullptr, -1);
}

// The decoration lines lie at fixed fractions of the capital height and run
// the advance of the character (before tracking), from a little left of its
// origin. For the extents of an empty character (a space) the underline and
// overline lean from the baseline to their heights, so that together they
// span the whole decoration height.
void drawDecorations(OdGiGeometry& g, OdUInt16 flags, double above, double advanceX, bool spanHeights)
{
  // With above = 10 and advanceX = 8 the lines run from x = -1.5 to 6.5: the start shifts left but
  // the length stays the advance.
  const double x0 = -0.15 * above, x1 = x0 + advanceX;
  // Used only when spanHeights is set. Both start at the baseline, so an overline without an
  // underline leans from 0 up to 1.2 * above.
  double lastStartY = 0.0, lastEndY = 0.0;
  if (flags & OdShxTextParams::kUnderline)
  {
    const double y = -0.2 * above;
    const OdGePoint3d a(x0, y, 0), b(x1, spanHeights ? lastEndY : y, 0);
    line(g, a, b);
    lastStartY = a.y;
    lastEndY = b.y;
  }
  if (flags & OdShxTextParams::kOverline)
  {
    const double y = 1.2 * above;
    // After a leaning underline this starts at the underline's low end. With above = 10 the
    // underline goes from y = -2 to 0 and the overline from -2 to 12, which covers the full
    // height.
    const OdGePoint3d a(x0, spanHeights ? lastStartY : y, 0), b(x1, y, 0);
    line(g, a, b);
    lastStartY = a.y;
    lastEndY = b.y;
  }
  if (flags & OdShxTextParams::kStrikethrough)
  {
    const double y = 0.5 * above;
    line(g, OdGePoint3d(x0, y, 0), OdGePoint3d(x1, y, 0));
  }
}

// Writes the two end points of a decoration line, so out must have room for two. The fractions
// repeat those in drawDecorations and have to change together with them, or measured and drawn
// lines part.
void segment(OdGePoint3d* out, double above, double y, double advanceX)
{
  out[0].set(-0.15 * above, y, 0.0);
  out[1].set(-0.15 * above + advanceX, y, 0.0);
}
} // namespace

int OdShxFont::drawCharacter(OdChar code, OdGePoint2d& advance, OdGiGeometry* pGeometry,
                             const OdShxTextParams& params)
{
  return drawCharacter(code, advance, pGeometry, params, nullptr);
}

// A null pGeometry draws nothing but still yields the advance and the result code.
int OdShxFont::drawCharacter(OdChar code, OdGePoint2d& advance, OdGiGeometry* pGeometry,
                             const OdShxTextParams& params, OdShxTextState* pState)
{
  OdShxGlyphPtr glyph = getGlyph(code, params, false, pState);
  if (!glyph)
  {
    advance.set(0, 0);
    return kNoGlyph;
  }
  advance = glyph->advance;
  if (pGeometry)
  {
    drawOutline(*pGeometry, *glyph);
    // Must come before the tracking is applied: with an advance of 8 and a factor of 1.5 the lines
    // are 8 long while the caller gets 12.
    drawDecorations(*pGeometry, params.flags, m_above, advance.x, false);
  }
  advance.x *= params.trackingFactor;
  return kOk;
}

std::unique_ptr<OdFontTextState> OdShxFont::beginText() const
{
  // The mask 0x1DF covers bits 0-4 and 6-8, so flags of 0x20 alone pass false and 0x21 passes
  // true.
  return odShxCreateTextState((getFlags() & 0x1DF) != 0);
}

// The dynamic_cast gives null for a null state as well as for one of another type, and the
// character is then drawn as by the overload without a state.
int OdShxFont::drawTextCharacter(OdChar code, OdGePoint2d& advance, OdGiGeometry* pGeometry,
                                 const OdShxTextParams& params, OdFontTextState* pState)
{
  // A state another font opened is none of this font's.
  return drawCharacter(code, advance, pGeometry, params, dynamic_cast<OdShxTextState*>(pState));
}

int OdShxFont::drawCharacterInContext(OdChar code, OdGePoint2d& advance, OdGiCommonDraw* pDraw,
                                      const OdShxTextParams& params)
{
  return drawCharacterInContext(code, advance, pDraw, params, nullptr);
}

int OdShxFont::drawCharacterInContext(OdChar code, OdGePoint2d& advance, OdGiCommonDraw* pDraw,
                                      const OdShxTextParams& params, OdShxTextState* pState)
{
  // Without a drawing context this is false, and the call only yields the advance.
  const bool forExtents = pDraw && pDraw->regenType() == kOdGiForExtents;
  OdShxGlyphPtr glyph = getGlyph(code, params, forExtents, pState);
  if (!glyph)
  {
    advance.set(0, 0);
    return kNoGlyph;
  }
  advance = glyph->advance;
  if (pDraw)
  {
    OdGiGeometry& g = pDraw->rawGeometry();
    const OdGePoint2d origin(0, 0);
    if (forExtents)
    {
      // For extents the diagonal of the glyph's box stands in for the outline, since its two ends
      // already reach the same limits. A box with both corners at the origin adds nothing, so the
      // origin is not drawn as a point.
      if (glyph->boxMin != origin || glyph->boxMax != origin)
        line(g, to3d(glyph->boxMin), to3d(glyph->boxMax));
    }
    else
      drawOutline(g, *glyph);
    // The lines lean only for a box without size during an extents run; otherwise they are level,
    // as in drawCharacter.
    drawDecorations(g, params.flags, m_above, advance.x, forExtents && glyph->boxMin.isEqualTo(glyph->boxMax));
  }
  advance.x *= params.trackingFactor;
  return kOk;
}

void OdShxFont::measureCharacter(OdChar code, OdGePoint2d& advance, OdGePoint3d* pOverline,
                                 OdGePoint3d* pUnderline, const OdShxTextParams& params)
{
  measureCharacter(code, advance, pOverline, pUnderline, params, nullptr);
}

void OdShxFont::measureTextCharacter(OdChar code, OdGePoint2d& advance, OdGePoint3d* pOverline,
                                     OdGePoint3d* pUnderline, const OdShxTextParams& params,
                                     OdFontTextState* pState)
{
  // A state another font opened is none of this font's.
  measureCharacter(code, advance, pOverline, pUnderline, params, dynamic_cast<OdShxTextState*>(pState));
}

// Each segment is written only when its flag is set and its pointer is given; otherwise the
// caller's points stay untouched. They use the advance before tracking, so they match the lines
// that drawDecorations draws level.
void OdShxFont::measureCharacter(OdChar code, OdGePoint2d& advance, OdGePoint3d* pOverline,
                                 OdGePoint3d* pUnderline, const OdShxTextParams& params, OdShxTextState* pState)
{
  OdShxGlyphPtr glyph = getGlyph(code, params, false, pState);
  if (glyph)
  {
    advance = glyph->advance;
    if ((params.flags & OdShxTextParams::kUnderline) && pUnderline)
      segment(pUnderline, m_above, -0.2 * m_above, advance.x);
    if ((params.flags & OdShxTextParams::kOverline) && pOverline)
      segment(pOverline, m_above, 1.2 * m_above, advance.x);
  }
  advance.x *= params.trackingFactor;
}
