// The bitmap device: views rendered with Cairo.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "OdGiBaseVectorizer.h"
#include "OdGiPlotStyle.h"
#include "OdGiRasterImageFile.h"
#include "OdGsBitmapDevice.h"
#include "OdRxClass.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "OdVariant.h"

// Renders the device's views into an image in memory and publishes it under the device's
// RasterImage property. An update creates a Cairo surface the size of the output rectangle, lends
// its context to the shared Renderer, and runs the views one by one with the Renderer as their
// destination. The Renderer gets geometry in device coordinates and takes colour, pen and line
// weight from the view being drawn. Afterwards the surface is copied to 24 or 32 bits a pixel, or
// matched to the palette for 8. The Renderer's context is null outside an update, and its output
// methods then draw nothing.
RX_DEFINE_BUILTIN_MEMBERS(OdGsRasterImage, OdRxObject, nullptr)

OdGsRasterImagePtr OdGsRasterImage::create(OdUInt32 width, OdUInt32 height, OdUInt32 bitsPerPixel)
{
  OdGsRasterImagePtr image(new OdRxObjectImpl<OdGsRasterImage>(), kOdRxAttach);
  image->m_width = width;
  image->m_height = height;
  // Depths other than 8 and 32 become 24, so a request for 16 bits gives a 24-bit image.
  image->m_bpp = bitsPerPixel == 32 ? 32 : bitsPerPixel == 8 ? 8 : 24;
  // Widening the width first makes the whole product a size_t, where 32 bits could wrap. The
  // pixels start at zero.
  image->m_pixels.assign(size_t(width) * height * (image->m_bpp / 8), 0);
  // All 256 entries exist from the start, because pixelAt looks up a pixel's byte without a range
  // check.
  if (image->m_bpp == 8)
    image->m_palette.assign(256, 0);
  return image;
}

// Returns 0xRRGGBB whatever the depth. A pixel outside the image reads as 0, and the alpha byte of
// a 32-bit image is left out.
OdUInt32 OdGsRasterImage::pixelAt(OdUInt32 x, OdUInt32 y) const
{
  if (x >= m_width || y >= m_height)
    return 0;
  const OdUInt8* p = scanLine(y) + size_t(x) * (m_bpp / 8);
  if (m_bpp == 8)
  {
    const ODCOLORREF c = m_palette[*p];
    return (OdUInt32(ODGETRED(c)) << 16) | (OdUInt32(ODGETGREEN(c)) << 8) | ODGETBLUE(c);
  }
  return (OdUInt32(p[0]) << 16) | (OdUInt32(p[1]) << 8) | p[2];
}

// Entries beyond the given colours are reset to 0 rather than keeping their old values. Images of
// other depths ignore the call.
void OdGsRasterImage::setPalette(const ODCOLORREF* colors, int count)
{
  if (m_bpp != 8)
    return;
  m_palette.assign(256, 0);
  if (colors && count > 0)
    std::copy(colors, colors + std::min(count, 256), m_palette.begin());
}

// Writes blue, green, red and a zero byte for every entry, so a full palette needs a buffer of
// 1024 bytes.
void OdGsRasterImage::paletteData(OdUInt8* bytes) const
{
  for (const ODCOLORREF c : m_palette)
  {
    *bytes++ = ODGETBLUE(c);
    *bytes++ = ODGETGREEN(c);
    *bytes++ = ODGETRED(c);
    *bytes++ = 0;
  }
}

// The buffer needs count times scanLineSize bytes. Rows past the top of the image are not written.
void OdGsRasterImage::scanLines(OdUInt8* bytes, OdUInt32 first, OdUInt32 count) const
{
  if (m_bpp != 8)
  {
    OdGiRasterImage::scanLines(bytes, first, count);
    return;
  }
  // A device-independent bitmap keeps its bottom row first.
  const size_t size = scanLineSize();
  // Comparing row - first with count avoids the sum first + count, which could wrap around for a
  // large count.
  for (OdUInt32 row = first; row < m_height && row - first < count; ++row)
  {
    OdUInt8* out = bytes + size_t(row - first) * size;
    // In an image 100 rows high, output row 0 comes from stored row 99.
    const OdUInt8* in = scanLine(m_height - 1 - row);
    std::copy(in, in + m_width, out);
    // What lies between the width and the full line size is padding, cleared so that the caller
    // gets no leftover bytes.
    std::fill(out + m_width, out + size, OdUInt8(0));
  }
}

// Draws what the views produce onto the Cairo context of one update.
class OdGsBitmapDevice::Renderer : public OdGiGeometrySimplifier
{
public:
  // Device units are pixels here, so curves are broken into segments within a quarter of a pixel.
  explicit Renderer(OdGsBitmapDevice& device) : m_device(device) { setDeviation(0.25); }

  // Lent by the device for the length of one update; the Renderer does not destroy it.
  cairo_t* cr = nullptr;

  void polylineOut(OdInt32 n, const OdGePoint3d* pts) override
  {
    if (!cr || n <= 0)
      return;
    // Cairo keeps coordinates in fixed point: far-away points are cut to a
    // margin around the image first, so that they cannot spoil the context.
    if (!m_bounds.containsBox(boxOf(pts, n)))
    {
      // A line that leaves the bounds and comes back yields several pieces, stroked one by one.
      // The cuts lie far outside the image, so their end caps don't show.
      std::vector<OdGiClipRegion::Piece> pieces;
      m_bounds.clipPolyline(pts, n, pieces);
      for (const auto& piece : pieces)
        strokeRun(OdInt32(piece.size()), piece.data());
      return;
    }
    strokeRun(n, pts);
  }

  // Expects a context and at least one point, since it starts its path at pts[0].
  void strokeRun(OdInt32 n, const OdGePoint3d* pts)
  {
    applyColor();
    const double width = lineWidth();
    cairo_set_line_width(cr, width);
    const PenStyles pen = penStyles();
    // A dot keeps round caps whatever the pen: other caps of a zero-length
    // line show nothing.
    const int end = n == 1 ? 2 : pen.end;
    // Style 3, the diamond, starts from a butt end because diamondCap adds the tip afterwards.
    // Values other than 0, 1 and 3 give round ends.
    cairo_set_line_cap(cr, end == 0 || end == 3 ? CAIRO_LINE_CAP_BUTT
                           : end == 1           ? CAIRO_LINE_CAP_SQUARE
                                                : CAIRO_LINE_CAP_ROUND);
    // Cairo has no diamond join: the mitre cut back to a bevel past a right
    // angle comes closest.
    cairo_set_line_join(cr, pen.join == 0 || pen.join == 3 ? CAIRO_LINE_JOIN_MITER
                            : pen.join == 1                ? CAIRO_LINE_JOIN_BEVEL
                                                           : CAIRO_LINE_JOIN_ROUND);
    // A mitre's length over the line width is 1 / sin(angle / 2). A right angle gives 1.41 and
    // keeps its point under the limit of 1.5; corners sharper than about 84 degrees are bevelled.
    cairo_set_miter_limit(cr, pen.join == 3 ? 1.5 : 10.0);
    cairo_new_path(cr);
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (OdInt32 i = 1; i < n; ++i)
      cairo_line_to(cr, pts[i].x, pts[i].y);
    // A line back to the same point gives the stroke a zero-length segment, whose round caps make
    // a dot as wide as the line.
    if (n == 1)
      cairo_line_to(cr, pts[0].x, pts[0].y);
    cairo_stroke(cr);
    if (end == 3 && n > 1)
    {
      diamondCap(pts[0], pts[1], width);
      diamondCap(pts[n - 1], pts[n - 2], width);
    }
  }

  // A diamond end: a point half the line's width beyond the end, over the
  // butt end Cairo drew. `inner` is the neighbour the line comes from.
  void diamondCap(const OdGePoint3d& at, const OdGePoint3d& inner, double width)
  {
    double dx = at.x - inner.x, dy = at.y - inner.y;
    const double len = std::hypot(dx, dy);
    // When the last two points coincide there is no direction for a tip. The negated test catches
    // NaN as well.
    if (!(len > 0) || !std::isfinite(len))
      return;
    // Scales the direction to half the width; turned by a right angle it also gives the two side
    // corners. For width 4 and a line running right to (10, 0), the corners are (10, 2), (12, 0)
    // and (10, -2).
    dx *= width / 2 / len;
    dy *= width / 2 / len;
    cairo_new_path(cr);
    cairo_move_to(cr, at.x - dy, at.y + dx);
    cairo_line_to(cr, at.x + dx, at.y + dy);
    cairo_line_to(cr, at.x + dy, at.y - dx);
    cairo_close_path(cr);
    cairo_fill(cr);
  }

  void polygonOut(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*) override
  {
    // One contour without holes, so both kinds of polygon share the same clipping and filling.
    polygonWithHolesOut(1, &n, pts);
  }

  void polygonWithHolesOut(OdInt32 numContours, const OdInt32* counts, const OdGePoint3d* pts) override
  {
    if (!cr || numContours <= 0)
      return;
    // One box round all contours decides whether clipping is needed. They have to be clipped
    // together, or holes would lose their outer boundary.
    OdGeExtents2d box;
    const OdGePoint3d* q = pts;
    for (OdInt32 c = 0; c < numContours; ++c)
    {
      box.addExt(boxOf(q, counts[c]));
      q += counts[c];
    }
    if (!m_bounds.containsBox(box))
    {
      std::vector<OdGiClipRegion::Piece> contours, clipped;
      q = pts;
      for (OdInt32 c = 0; c < numContours; ++c)
      {
        contours.emplace_back(q, q + counts[c]);
        q += counts[c];
      }
      m_bounds.clipArea(contours, clipped);
      std::vector<OdInt32> newCounts;
      // Puts the clipped contours back into the layout fillContours reads: a list of counts and
      // one run of points. If nothing is left, nothing is drawn.
      std::vector<OdGePoint3d> flat;
      for (const auto& c : clipped)
      {
        newCounts.push_back(OdInt32(c.size()));
        flat.insert(flat.end(), c.begin(), c.end());
      }
      if (!newCounts.empty())
        fillContours(OdInt32(newCounts.size()), newCounts.data(), flat.data());
      return;
    }
    fillContours(numContours, counts, pts);
  }

  // All contours go into a single path, which is what lets the fill rule cut holes.
  void fillContours(OdInt32 numContours, const OdInt32* counts, const OdGePoint3d* pts)
  {
    applyColor();
    cairo_new_path(cr);
    const OdGePoint3d* p = pts;
    for (OdInt32 c = 0; c < numContours; ++c)
    {
      if (counts[c] > 0)
      {
        cairo_move_to(cr, p[0].x, p[0].y);
        for (OdInt32 i = 1; i < counts[c]; ++i)
          cairo_line_to(cr, p[i].x, p[i].y);
        cairo_close_path(cr);
      }
      // Moves on for empty contours too, so p stays at the start of the next one.
      p += counts[c];
    }
    // Glyph outlines of TrueType text are areas whatever the fill setting.
    if (m_inText || (drawContext() && drawContext()->effectiveTraits().fillType == kOdGiFillAlways))
    {
      // Even-odd makes a hole of a contour inside another whichever way either runs.
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      // Has to follow applyColor, because fillPattern takes its ink from the context's current
      // source. Text is filled solid.
      cairo_pattern_t* pattern = m_inText ? nullptr : fillPattern(penStyles().fill);
      if (pattern)
        cairo_set_source(cr, pattern);
      cairo_fill(cr);
      // The context keeps its own reference to the pattern, so this gives up just the one made
      // here. The next applyColor replaces the source.
      if (pattern)
        cairo_pattern_destroy(pattern);
    }
    else
    {
      cairo_set_line_width(cr, lineWidth());
      cairo_stroke(cr);
    }
  }

  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v, const OdChar* msg,
                OdInt32 length, bool raw, const OdGiTextStyle* pStyle, const OdGeVector3d* pExtrusion) override
  {
    // Raised while the base class breaks the text into geometry, so that fillContours can tell
    // glyphs from other areas.
    m_inText = true;
    OdGiGeometrySimplifier::textProc(position, u, v, msg, length, raw, pStyle, pExtrusion);
    m_inText = false;
  }

  // A construction line runs both ways from its base point, a ray just towards b.
  void xlineProc(const OdGePoint3d& a, const OdGePoint3d& b) override { infinite(a, b, true); }
  void rayProc(const OdGePoint3d& a, const OdGePoint3d& b) override { infinite(a, b, false); }

  // Copies the image to a Cairo surface and paints that under a transform made from origin, u and
  // v, which are the steps for one pixel. Brightness, contrast and fade for the pixels come from
  // the image object; the parameters of those names go to the outline drawing.
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* pImage, const OdGePoint2d* uvBoundary, OdUInt32 numBoundPts,
                       bool transparency, double brightness, double contrast, double fade) override
  {
    if (!cr || !pImage)
      return;
    // An image whose file is missing shows its outline.
    if (!pImage->hasPixels())
    {
      OdGiGeometrySimplifier::rasterImageProc(origin, u, v, pImage, uvBoundary, numBoundPts, transparency,
                                              brightness, contrast, fade);
      return;
    }
    const OdUInt32 w = pImage->pixelWidth(), h = pImage->pixelHeight();
    // The product is taken in 64 bits, so large sides cannot wrap past the limit.
    if (w == 0 || h == 0 || OdUInt64(w) * h > kMaxPixels)
      return;
    // Fewer than three points enclose no area; the whole image is shown instead.
    if (uvBoundary && numBoundPts < 3)
      uvBoundary = nullptr;
    // Images read from files may let their alpha through.
    const auto* pFile = dynamic_cast<const OdGiRasterImageFile*>(pImage);
    const bool alpha = pFile && pFile->isTransparent();
    // Brightness shifts every channel by up to half the range, contrast
    // scales it about the middle (50: unchanged), fade mixes it with the
    // background.
    const bool adjust = pFile && (pFile->brightness() != 50 || pFile->contrast() != 50 || pFile->fade() != 0);
    // One table per channel, because fading mixes in a different background value for red, green
    // and blue. It is filled and read under the same adjust flag.
    OdUInt8 lut[3][256];
    if (adjust)
    {
      const ODCOLORREF bg = m_device.getBackgroundColor();
      const double back[3] = {double(ODGETRED(bg)), double(ODGETGREEN(bg)), double(ODGETBLUE(bg))};
      // With brightness 60, contrast 75 and no fade, the shift is 25.5 and the scale 1.5: a value
      // of 100 becomes -27.5 * 1.5 + 127.5 + 25.5 = 111.75, stored as 112.
      const double shift = (pFile->brightness() - 50) * 255.0 / 100.0, scale = pFile->contrast() / 50.0;
      const double fade = pFile->fade() / 100.0;
      for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
        {
          double x = (v - 127.5) * scale + 127.5 + shift;
          // Clamped before the fade, so that the mix starts from a colour that can be shown.
          x = std::min(255.0, std::max(0.0, x));
          x = x * (1.0 - fade) + back[c] * fade;
          lut[c][v] = OdUInt8(std::lround(x));
        }
    }
    cairo_surface_t* s = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, int(w), int(h));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
    {
      cairo_surface_destroy(s);
      return;
    }
    // Cairo requires a flush before its pixels are written directly and a mark_dirty afterwards.
    // Rows are found by the stride, which may be larger than the width needs.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (OdUInt32 y = 0; y < h; ++y)
      for (OdUInt32 x = 0; x < w; ++x)
      {
        OdUInt32 px = pImage->pixelAt(x, y);
        if (adjust)
          px = (OdUInt32(lut[0][(px >> 16) & 0xFF]) << 16) | (OdUInt32(lut[1][(px >> 8) & 0xFF]) << 8) |
               lut[2][px & 0xFF];
        if (alpha)
        {
          // Cairo keeps colours multiplied by their alpha.
          const OdUInt32 a = pFile->alphaAt(x, y);
          // Red 200 at alpha 128 is stored as 200 * 128 / 255 = 100.
          const OdUInt32 r = ((px >> 16) & 0xFF) * a / 255, g = ((px >> 8) & 0xFF) * a / 255, b = (px & 0xFF) * a / 255;
          px = (a << 24) | (r << 16) | (g << 8) | b;
        }
        reinterpret_cast<OdUInt32*>(data + size_t(y) * size_t(stride))[x] = px;
      }
    cairo_surface_mark_dirty(s);
    // Image row 0 is the top: pixel (i, j) lies at origin + u i + v (h - j).
    cairo_matrix_t m;
    // With origin (10, 20), v = (0, 2) and h = 5, the top edge of the image lies at y = 30 and its
    // bottom edge at y = 20.
    cairo_matrix_init(&m, u.x, u.y, -v.x, -v.y, origin.x + v.x * h, origin.y + v.y * h);
    // A singular or far-off placement would put the whole context into an
    // error state; such an image is left out instead.
    cairo_matrix_t check = m;
    const double entries[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    bool sane = cairo_matrix_invert(&check) == CAIRO_STATUS_SUCCESS;
    for (double e : entries)
      sane = sane && std::isfinite(e) && std::fabs(e) < 1e7;
    if (!sane)
    {
      cairo_surface_destroy(s);
      return;
    }
    // Keeps the transform and the clip from reaching whatever is drawn next.
    cairo_save(cr);
    cairo_transform(cr, &m);
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS)
    {
      // Set after the transform, because Cairo ties a source to the user space in force when it is
      // set.
      cairo_set_source_surface(cr, s, 0, 0);
      // Pixels stay crisp when enlarged, as image viewers of drawings show
      // them.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_new_path(cr);
      if (uvBoundary)
      {
        // The boundary is in pixel units from the top-left corner: the
        // surface's own space under the transform.
        cairo_move_to(cr, uvBoundary[0].x, uvBoundary[0].y);
        // Points that are not finite are skipped, as they would spoil the path.
        for (OdUInt32 i = 1; i < numBoundPts; ++i)
          if (std::isfinite(uvBoundary[i].x) && std::isfinite(uvBoundary[i].y))
            cairo_line_to(cr, uvBoundary[i].x, uvBoundary[i].y);
        cairo_close_path(cr);
        // Clipping also uses up the path, so the rectangle below starts a new one.
        cairo_clip(cr);
      }
      cairo_rectangle(cr, 0, 0, w, h);
      cairo_fill(cr);
    }
    cairo_restore(cr);
    cairo_surface_destroy(s);
  }

private:
  void infinite(const OdGePoint3d& a, const OdGePoint3d& b, bool back)
  {
    // The image bounds the line: twice its diagonal each way suffices.
    const double reach = 2.0 * (m_width + m_height) + std::fabs(a.x) + std::fabs(a.y);
    OdGeVector3d d = b - a;
    // The tolerance is tiny because even a very short vector gives a direction; a zero one gives
    // none, and nothing is drawn.
    if (d.isZeroLength(OdGeTol(1e-300)) || !std::isfinite(reach))
      return;
    d.normalize(OdGeTol(1e-300));
    const OdGePoint3d pts[2] = {back ? a - d * reach : a, a + d * reach};
    polylineOut(2, pts);
  }

  // Sets a solid source, which also removes a pattern left by an earlier fill. Without a drawing
  // context the colour is white.
  void applyColor()
  {
    if (!drawContext())
    {
      cairo_set_source_rgb(cr, 1, 1, 1);
      return;
    }
    const OdGiSubEntityTraitsData& t = drawContext()->effectiveTraits();
    const ODCOLORREF c = m_device.colorOf(t.trueColor);
    // Transparency counts when it is given as an alpha: 128 becomes about 0.5. Other methods draw
    // opaque.
    const double alpha = t.transparency.method() == OdGiTransparency::kByAlpha ? t.transparency.alpha() / 255.0 : 1.0;
    cairo_set_source_rgba(cr, ODGETRED(c) / 255.0, ODGETGREEN(c) / 255.0, ODGETBLUE(c) / 255.0, alpha);
  }

  // The defaults fall through the choices in strokeRun and fillPattern to round ends, round joins
  // and a solid fill.
  struct PenStyles
  {
    int fill = OdGiPlotStylePen::kUseObjectFillStyle;
    int end = OdGiPlotStylePen::kUseObjectEndStyle;
    int join = OdGiPlotStylePen::kUseObjectJoinStyle;
  };

  // The plot style pen's fill, end and join styles; without a pen the
  // device's own (solid fills, round ends and joins).
  PenStyles penStyles() const
  {
    PenStyles p;
    // The context need not be a vectorizer, and one that isn't has no pen to ask.
    if (const auto* v = dynamic_cast<const OdGiBaseVectorizer*>(drawContext()))
    {
      p.fill = v->penFillStyle();
      p.end = v->penEndStyle();
      p.join = v->penJoinStyle();
    }
    return p;
  }

  // The pen's fill pattern (codes 65 to 72) in the current colour, repeated
  // in whole pixels of the image whatever the view; null for a solid fill.
  cairo_pattern_t* fillPattern(int fillStyle) const
  {
    // 8 x 8 cells, one byte a row from the top, the high bit leftmost:
    // checkerboard, crosshatch, diamonds, horizontal bars, slant left,
    // slant right, square dots, vertical bars.
    static const OdUInt8 kCells[8][8] = {
      {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},
      {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
      {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
      {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
      {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
      {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
      {0xC0, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
      {0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0},
    };
    // The same range keeps the index into kCells between 0 and 7.
    if (fillStyle < 65 || fillStyle > 72)
      return nullptr;
    double r = 0, g = 0, b = 0, a = 1;
    cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a);
    cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    if (cairo_surface_status(cell) != CAIRO_STATUS_SUCCESS)
    {
      cairo_surface_destroy(cell);
      return nullptr;
    }
    cairo_surface_flush(cell);
    unsigned char* data = cairo_image_surface_get_data(cell);
    const int stride = cairo_image_surface_get_stride(cell);
    // Cairo keeps colours multiplied by their alpha.
    auto channel = [a](double c) { return OdUInt32(std::lround(std::min(1.0, std::max(0.0, c * a)) * 255)); };
    // Packs alpha, red, green and blue from the high byte down, as the ARGB32 format expects.
    const OdUInt32 ink = (OdUInt32(std::lround(a * 255)) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
    const OdUInt8* rows = kCells[fillStyle - 65];
    // The mask 0x80 >> x walks a row from the left: 0xF0 inks cells 0 to 3 and leaves 4 to 7
    // transparent, so what lies beneath shows through.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        reinterpret_cast<OdUInt32*>(data + size_t(y) * size_t(stride))[x] = (rows[y] & (0x80 >> x)) ? ink : 0u;
    cairo_surface_mark_dirty(cell);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(cell);
    // The pattern holds its own reference, so the surface lives on until the caller destroys the
    // pattern.
    cairo_surface_destroy(cell);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // The pattern's space is the image's pixels: the user-to-device matrix
    // maps drawing coordinates there.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_pattern_set_matrix(pattern, &m);
    return pattern;
  }

  // Line width in pixels, never below 1. At 96 dpi and without a scale from the view, weight 100
  // gives 100 * 96 / 2540 = 3.8 pixels.
  double lineWidth() const
  {
    if (!m_device.m_lineWeights || !drawContext())
      return 1.0;
    const int lw = drawContext()->effectiveTraits().lineWeight;
    // A view may set its own scale from line weights to pixels.
    const auto* view = dynamic_cast<const OdGsBaseVectorizeView*>(drawContext());
    const double perUnit = view && view->lineweightToDcScale() > 0 ? view->lineweightToDcScale()
                                                                    : m_device.m_dpi / 2540.0;
    const double px = lw * perUnit;
    // Negative weights end up at one pixel through the lower limit, and the upper one stops at
    // 1000.
    return std::max(1.0, std::isfinite(px) ? std::min(px, 1000.0) : 1.0);
  }

  // Ignores z, since clipping takes place in the image plane. With no points the box stays as
  // constructed.
  static OdGeExtents2d boxOf(const OdGePoint3d* pts, OdInt32 n)
  {
    OdGeExtents2d b;
    for (OdInt32 i = 0; i < n; ++i)
      b.addPoint(OdGePoint2d(pts[i].x, pts[i].y));
    return b;
  }

public:
  // The image's size in pixels, set by every update before the views are drawn; infinite lines
  // take their reach from it.
  double m_width = 0, m_height = 0;
  // The image with its margin, in device coordinates. Geometry reaching beyond it is cut before
  // Cairo sees it.
  OdGiClipRegion m_bounds;

private:
  OdGsBitmapDevice& m_device;
  // True during textProc alone; makes areas fill solid whatever the fill setting.
  bool m_inText = false;
};

namespace
{
// Adds nothing to the base view but a type of its own for this device to create.
class BitmapView : public OdGsBaseVectorizeViewDef
{
};

// What the dynamic linker creates for this device's module name; clients get their devices through
// it.
class BitmapModule : public OdGsBaseModule
{
public:
  void initApp() override {}
  void uninitApp() override {}
  OdGsDevicePtr createDevice() override { return OdGsBitmapDevice::createObject(); }
};
} // namespace

// The device owns the Renderer and deletes it in the destructor. The depth property starts at 24
// bits, and clients change it before an update.
OdGsBitmapDevice::OdGsBitmapDevice() : m_pRenderer(new Renderer(*this))
{
  setDestGeometry(m_pRenderer);
  m_properties->putAt(OdString("BitPerPixel"), OdRxVariant::createObject(OdVariant(OdInt32(24))).get());
}

OdGsBitmapDevice::~OdGsBitmapDevice()
{
  delete m_pRenderer;
}

OdGsDevicePtr OdGsBitmapDevice::createObject()
{
  OdSmartPtr<OdGsBitmapDevice> device(new OdRxObjectImpl<OdGsBitmapDevice>(), kOdRxAttach);
  return OdGsDevicePtr(device.get());
}

// Zero, negative and non-finite values are ignored, which keeps the scale in lineWidth positive.
void OdGsBitmapDevice::setLineWeightDpi(double dpi)
{
  if (std::isfinite(dpi) && dpi > 0)
    m_dpi = dpi;
}

// As in the base class, the caller still has to add the view to the device.
OdGsViewPtr OdGsBitmapDevice::createView(const OdGsClientViewInfo* pViewInfo, bool enable)
{
  OdSmartPtr<BitmapView> view(new OdRxObjectImpl<BitmapView>(), kOdRxAttach);
  view->init(this, pViewInfo, enable);
  return OdGsViewPtr(view.get());
}

void OdGsBitmapDevice::update(OdGsDCRect*)
{
  // The old image goes first, so an update that gives up early leaves no image rather than an
  // outdated one.
  m_image = OdGsRasterImagePtr();
  m_properties->remove(OdString("RasterImage"));
  const OdGsDCRect& r = outputRect();
  // The rectangle may run either way on both axes. Its corners are inclusive pixels, so 0 to 799
  // makes a width of 800.
  const long left = std::min(r.m_min.x, r.m_max.x), right = std::max(r.m_min.x, r.m_max.x);
  const long top = std::min(r.m_min.y, r.m_max.y), bottom = std::max(r.m_min.y, r.m_max.y);
  const OdUInt64 w = OdUInt64(right - left) + 1, h = OdUInt64(bottom - top) + 1;
  // Cairo's image surfaces go no further than 32767 pixels a side; the product is limited
  // separately to bound the memory.
  if (w * h > kMaxPixels || w > 0x7FFF || h > 0x7FFF)
    return;
  // The property counts if it is a 32-bit integer of 8 or 32; anything else, or no property, means
  // 24.
  int bpp = 24;
  if (OdRxObjectPtr prop = m_properties->getAt(OdString("BitPerPixel")))
    if (auto* v = dynamic_cast<OdVariant*>(prop.get()))
      if (v->varType() == OdVariant::kInt32 && (v->getInt32() == 32 || v->getInt32() == 8))
        bpp = v->getInt32();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(w), int(h));
  cairo_t* cr = cairo_create(surface);
  // A context made on a failed surface is itself in error, so this one test covers both calls.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
  {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return;
  }
  const ODCOLORREF bg = getBackgroundColor();
  cairo_set_source_rgb(cr, ODGETRED(bg) / 255.0, ODGETGREEN(bg) / 255.0, ODGETBLUE(bg) / 255.0);
  // Covers the whole surface before the device matrix is set. The opaque background is also what
  // lets the copy below skip undoing the alpha.
  cairo_paint(cr);
  // Device coordinates name pixel centres; rows run downwards in the image
  // whatever the sense of the output rectangle.
  const bool rowsDown = r.m_min.y >= r.m_max.y;
  cairo_matrix_t m;
  // With y upwards from 0 to 599, y = 0 maps to 599.5, the middle of the bottom row, and y = 599
  // maps to 0.5 in the top one.
  cairo_matrix_init(&m, 1, 0, 0, rowsDown ? 1 : -1, 0.5 - left, rowsDown ? 0.5 - top : 0.5 + bottom);
  cairo_set_matrix(cr, &m);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  m_pRenderer->cr = cr;
  m_pRenderer->m_width = double(w);
  m_pRenderer->m_height = double(h);
  // For an 800 by 600 image the margin is 64 + 1600 = 1664 pixels on every side.
  const double margin = 64.0 + 2.0 * std::max(w, h);
  m_pRenderer->m_bounds = OdGiClipRegion::rectangle(OdGePoint2d(left - margin, top - margin),
                                                    OdGePoint2d(right + margin, bottom + margin));
  for (int i = 0; i < numViews(); ++i)
  {
    // Views of other types have no destination to set and are left out.
    auto* view = dynamic_cast<OdGsBaseVectorizeView*>(viewAt(i));
    if (!view)
      continue;
    // Colours, pens and line weights are read from the view now being drawn. The destination has
    // to be set before its update, which passes the geometry there.
    m_pRenderer->setDrawContext(view);
    view->setDestGeometry(m_pRenderer);
    view->setDeviation(0.25);
    view->update();
  }
  // Both pointers are cleared before the context is destroyed, so the Renderer keeps none that has
  // gone stale.
  m_pRenderer->setDrawContext(nullptr);
  m_pRenderer->cr = nullptr;
  cairo_destroy(cr);
  // Finishes pending drawing, so that the pixels read below are complete.
  cairo_surface_flush(surface);
  OdGsRasterImagePtr image = OdGsRasterImage::create(OdUInt32(w), OdUInt32(h), OdUInt32(bpp));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  if (bpp == 8)
  {
    int count = 0;
    const ODCOLORREF* palette = getLogicalPalette(count);
    // The palette goes in first, because mapToPalette matches the colours against the image's own
    // copy.
    image->setPalette(palette, count);
    mapToPalette(data, stride, *image);
    cairo_surface_destroy(surface);
    m_image = image;
    m_properties->putAt(OdString("RasterImage"), image.get());
    return;
  }
  for (OdUInt32 y = 0; y < h; ++y)
  {
    // Read as whole 32-bit words: Cairo stores them in the machine's byte order, and shifting
    // gives the channels on any machine.
    const OdUInt32* src = reinterpret_cast<const OdUInt32*>(data + size_t(y) * size_t(stride));
    OdUInt8* dst = image->scanLine(y);
    for (OdUInt32 x = 0; x < w; ++x)
    {
      // Premultiplied ARGB over an opaque background stays opaque.
      const OdUInt32 p = src[x];
      *dst++ = OdUInt8(p >> 16);
      *dst++ = OdUInt8(p >> 8);
      *dst++ = OdUInt8(p);
      if (bpp == 32)
        *dst++ = OdUInt8(p >> 24);
    }
  }
  // The pixel data belongs to the surface, so it has to last until the copy is finished.
  cairo_surface_destroy(surface);
  m_image = image;
  m_properties->putAt(OdString("RasterImage"), image.get());
}

namespace
{
// The first palette entry nearest to the colour (red, green and blue
// distances squared, unweighted).
OdUInt8 nearestEntry(const std::vector<ODCOLORREF>& palette, OdUInt32 r, OdUInt32 g, OdUInt32 b)
{
  // The starting distance exceeds any real one, the largest being 3 * 255 * 255 = 195075, so the
  // first entry is always taken. The loop stops early at an exact match.
  OdUInt32 best = 0, bestDistance = ~0u;
  for (OdUInt32 i = 0; i < palette.size() && bestDistance != 0; ++i)
  {
    const int dr = int(ODGETRED(palette[i])) - int(r), dg = int(ODGETGREEN(palette[i])) - int(g),
              db = int(ODGETBLUE(palette[i])) - int(b);
    const OdUInt32 d = OdUInt32(dr * dr + dg * dg + db * db);
    // Strictly less, so that the lower index wins a tie. The colour (250, 10, 0) lies 25 + 100 =
    // 125 from the entry (255, 0, 0).
    if (d < bestDistance)
    {
      best = i;
      bestDistance = d;
    }
  }
  return OdUInt8(best);
}
} // namespace

// Writes one palette index per pixel and needs an 8-bit image with its palette set, of the same
// size as the rendered data.
void OdGsBitmapDevice::mapToPalette(const unsigned char* data, int stride, OdGsRasterImage& image)
{
  const std::vector<ODCOLORREF>& palette = image.palette();
  // An anti-aliased render holds few distinct colours: each is looked up
  // once.
  std::unordered_map<OdUInt32, OdUInt8> known;
  for (OdUInt32 y = 0; y < image.pixelHeight(); ++y)
  {
    const OdUInt32* src = reinterpret_cast<const OdUInt32*>(data + size_t(y) * size_t(stride));
    OdUInt8* dst = image.scanLine(y);
    for (OdUInt32 x = 0; x < image.pixelWidth(); ++x)
    {
      // The alpha byte is dropped from the key, because the background made every pixel opaque.
      const OdUInt32 rgb = src[x] & 0xFFFFFFu;
      auto it = known.find(rgb);
      if (it == known.end())
        it = known.emplace(rgb, nearestEntry(palette, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF)).first;
      dst[x] = it->second;
    }
  }
}

// Call this before a client loads the module by this name; the linker then creates BitmapModule
// from within the program.
void odgsRegisterBitmapModule()
{
  odrxDynamicLinker()->registerStaticModule(OdString("WinBitmap.txv"), &OdRxStaticModule<BitmapModule>::createModule);
}
