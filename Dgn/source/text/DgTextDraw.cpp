#include "DgTextDraw.h"

#include <cmath>
#include <vector>

#include "DgTextRecord.h"
#include "OdGiGeometry.h"

namespace
{
bool isZero(double v)
{
  return v >= -1e-10 && v <= 1e-10;
}

// Where the characters of a text go: origin, unit axes (mirroring already
// in them) and the sizes after sub- and superscript.
struct Frame
{
  OdGePoint3d origin;
  OdGeVector3d u, v, n;
  double size = 0.0;   // character height drawn
  double width = 0.0;  // character width drawn
  double slant = 0.0;  // radians, leaning the glyphs forward
};

Frame frameOf(const OdDgTextRecord& text)
{
  Frame f;
  odDgTextAxes(text, f.u, f.v, f.n);
  const OdDgTextPropertyBlock& b = text.textPropertyBlock();
  const double H = std::fabs(text.getTextHeight());
  f.size = H;
  f.width = std::fabs(text.getTextWidth());
  f.origin = text.getOrigin();
  if (b.flag8)
    f.origin += f.u * b.pairX + f.v * b.pairY;
  if (b.flag12)
    f.origin -= f.v * (0.25 * H);
  else if (b.flag13)
    f.origin += f.v * (0.75 * H);
  if (b.flag12 || b.flag13)
  {
    f.size *= 0.3;
    f.width *= 0.3;
  }
  if (b.flag3 && !isZero(b.double2) && !b.flag4)
    f.slant = b.double2;
  return f;
}

// Passes a glyph's strokes on, mapped from font units into the text's
// place: x along the baseline, y across it, leaning by the slant.
class GlyphPlacer : public OdGiGeometry
{
public:
  GlyphPlacer(OdGiGeometry& target, const Frame& f) : m_target(target), m_frame(f) {}

  void place(const OdGePoint3d& at, double sx, double sy)
  {
    m_at = at;
    m_sx = sx;
    m_sy = sy;
  }

  OdGePoint3d map(const OdGePoint3d& p) const
  {
    const double lean = std::tan(m_frame.slant);
    return m_at + m_frame.u * (p.x * m_sx + p.y * m_sy * lean) + m_frame.v * (p.y * m_sy);
  }

  void polyline(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d*, const OdGeVector3d*,
                OdGiSelectionMarker) override
  {
    const std::vector<OdGePoint3d> mapped = mapAll(n, pts);
    m_target.polyline(n, mapped.data(), &m_frame.n);
  }
  void polygon(OdInt32 n, const OdGePoint3d* pts) override
  {
    const std::vector<OdGePoint3d> mapped = mapAll(n, pts);
    m_target.polygon(n, mapped.data());
  }
  void shell(OdInt32 n, const OdGePoint3d* pts, OdInt32 faceListSize, const OdInt32* faces, const OdGiEdgeData* e,
             const OdGiFaceData* fd, const OdGiVertexData* vd) override
  {
    const std::vector<OdGePoint3d> mapped = mapAll(n, pts);
    m_target.shell(n, mapped.data(), faceListSize, faces, e, fd, vd);
  }
  // Glyphs are made of strokes; arcs and circles are passed on through
  // their points.
  void circularArc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType type,
                   const OdGeVector3d*) override
  {
    m_target.circularArc(map(a), map(b), map(c), type);
  }
  void circle(const OdGePoint3d& center, double radius, const OdGeVector3d&, const OdGeVector3d*) override
  {
    const OdGePoint3d p[3] = {OdGePoint3d(center.x + radius, center.y, 0),
                              OdGePoint3d(center.x, center.y + radius, 0),
                              OdGePoint3d(center.x - radius, center.y, 0)};
    m_target.circle(map(p[0]), map(p[1]), map(p[2]));
  }

private:
  std::vector<OdGePoint3d> mapAll(OdInt32 n, const OdGePoint3d* pts) const
  {
    std::vector<OdGePoint3d> out;
    out.reserve(n > 0 ? std::size_t(n) : 0);
    for (OdInt32 i = 0; i < n; ++i)
      out.push_back(map(pts[i]));
    return out;
  }

  OdGiGeometry& m_target;
  const Frame& m_frame;
  OdGePoint3d m_at;
  double m_sx = 1.0, m_sy = 1.0;
};

void line(OdGiGeometry& g, const OdGePoint3d& a, const OdGePoint3d& b, const OdGeVector3d& n)
{
  const OdGePoint3d pts[2] = {a, b};
  g.polyline(2, pts, &n);
}
void polygon(OdGiGeometry& g, const OdGePoint3d& p0, const OdGeVector3d& along, const OdGeVector3d& up)
{
  const OdGePoint3d pts[5] = {p0, p0 + along, p0 + along + up, p0 + up, p0};
  g.polygon(5, pts);
}

// Offsets across a slanted text are measured along its leaning up
// direction.
double slantRule(const OdDgTextPropertyBlock& b, double value)
{
  if (b.flag3 && std::fabs(b.double2 - 1.5707963267948966) > 1e-10 && std::cos(b.double2) != 0.0)
    return value / std::cos(b.double2);
  return value;
}

void drawDecorations(const OdDgTextRecord& text, const Frame& f, const OdDgTextMeasure& m, OdGiGeometry& g)
{
  const OdDgTextPropertyBlock& b = text.textPropertyBlock();
  const bool vertical = b.flag4 != 0;
  const bool upsideDown = b.extFlag26 || text.getHeightMultiplier() < 0.0;
  const double L = m.boxWidth, H = f.size;
  if (b.lineStyleGroup1)
  {
    // The background box around the characters with its margins.
    const double mx = b.double3, my = slantRule(b, b.double4);
    if (!vertical)
      polygon(g, f.origin - f.v * my - f.u * mx, f.u * (L + 2 * mx), f.v * (slantRule(b, H) + 2 * my));
    else
    {
      const double column = H * text.getText().getLength();
      polygon(g, f.origin - f.u * mx + f.v * my, f.u * (std::fabs(f.width) + 2 * mx), -f.v * (2 * my + column));
    }
  }
  if (!vertical && b.flag2)
  {
    double off = slantRule(b, b.double6 + (upsideDown ? H : 0.0));
    const OdGePoint3d p0 = upsideDown ? f.origin + f.v * off : f.origin - f.v * off;
    line(g, p0, p0 + f.u * L, f.n);
  }
  if (!vertical && b.extFlag0)
  {
    const double off = slantRule(b, b.double7 + (upsideDown ? 0.0 : H));
    const OdGePoint3d p0 = upsideDown ? f.origin - f.v * off : f.origin + f.v * off;
    line(g, p0, p0 + f.u * L, f.n);
  }
  if (b.extBits1 == 2 && b.extBits5 == 2)
  {
    // The diagonal bar of a fraction written in one text. Upside down it
    // still rises along the text's own up direction, from a character
    // height below: centred on the origin.
    const OdGePoint3d base = upsideDown ? f.origin + f.v * H : f.origin;
    const OdGeVector3d up = upsideDown ? -f.v : f.v;
    const OdGePoint3d p0 = base - f.u * (f.width / 2) + up * (H / 2);
    line(g, p0, p0 + f.u * f.width + up * H, f.n);
  }
}

// The underscores that show where enter-data fields may be typed: one
// dash per character cell, shortened at both ends.
void drawFieldUnderscores(const OdDgTextRecord& text, const Frame& f, const OdDgTextEnvironment& env, double fit,
                          OdGiGeometry& g)
{
  const OdDgTextPropertyBlock& b = text.textPropertyBlock();
  if (b.flag4 || !text.getEnterDataFieldCount() || !env.fieldUnderscores)
    return;
  const OdString s = text.getText();
  for (OdUInt32 i = 0; i < text.getEnterDataFieldCount(); ++i)
  {
    OdDgTextEditField field;
    if (text.getEnterDataField(i, &field) != eOk)
      continue;
    const int start = field.value & 0xFF, length = field.value >> 8;
    if (!length || start < 1 || start - 1 >= s.getLength())
      continue;
    const int n = std::min(length, s.getLength() - (start - 1));
    auto advanceOf = [&](const OdString& part) {
      if (part.isEmpty())
        return 0.0;
      OdDgTextRecord probe(text);
      probe.setText(part);
      return odDgMeasureText(probe, env).advance * fit;
    };
    const OdString prefix = s.left(start - 1), fieldText = s.mid(start - 1, n);
    const double a = advanceOf(prefix), w = advanceOf(fieldText);
    const OdGePoint3d p0 = f.origin + f.u * a - f.v * (f.size / 10);
    const OdGePoint3d p1 = p0 + f.u * w;
    const double span = p0.distanceTo(p1);
    if (n > 1 && span > 1e-10)
    {
      const OdGeVector3d dir = (p1 - p0) / span;
      const double cell = span / n, gap = cell / 15;
      for (int j = 0; j < n; ++j)
        line(g, p0 + dir * (j * cell + gap), p0 + dir * ((j + 1) * cell - gap), f.n);
    }
    else
      line(g, p0, p1, f.n);
  }
}
} // namespace

bool odDgDrawText(const OdDgTextRecord& text, const OdDgTextEnvironment& env, OdGiGeometry& geometry)
{
  if (isZero(text.getTextHeight()) || isZero(text.getTextWidth()))
    return true;
  OdDgTextFont font;
  if (!odDgResolveTextFont(env, text.getFontEntryId(), font))
    return false;
  const Frame f = frameOf(text);
  const OdDgTextPropertyBlock& b = text.textPropertyBlock();
  const OdString s = text.getText();
  OdDgTextMeasure m = odDgMeasureText(text, env);
  // The drawing stored the width its own font gave the text. A font that
  // stands in for a missing one (ours, or the platform's for a face it
  // lacks) may run wider: its characters are narrowed to that width.
  double fit = 1.0;
  const double stored = std::fabs(text.getThirdSizeValue());
  if (m.measured && !isZero(stored) && m.boxWidth > stored * (1.0 + 1e-9))
  {
    fit = stored / m.boxWidth;
    m.boxWidth = stored;
  }

  if (font.resource && !font.font.isNull())
  {
    // Resource fonts are no files the platform opens: their strokes are
    // placed here, character by character.
    GlyphPlacer placer(geometry, f);
    const double above = font.above();
    const double sy = f.size / above;
    const double sx = f.width / above;
    double pen = 0.0;
    for (int i = 0; i < s.getLength(); ++i)
    {
      placer.place(f.origin + f.u * pen, sx * fit, sy);
      OdGePoint2d adv;
      OdShxTextParams params;
      if (font.font->drawCharacter(s.getAt(i), adv, &placer, odDgCharacterParams(params, i, s.getLength())) != OdFont::kOk)
        adv.set(0.6 * above, 0.0);
      double step = adv.x * sx;
      if (b.extFlag22)
        step *= isZero(b.double1) ? 1.0 : b.double1;
      else if (b.flag1)
        step = b.double1;
      else
        step += b.double1;
      pen += step * fit;
    }
  }
  else
  {
    OdGiTextStyle style = font.style;
    style.setTextSize(f.size);
    style.setXScale(f.width / f.size * fit);
    style.setObliquingAngle(f.slant);
    style.setVertical(b.flag4 != 0);
    style.setBackward(false);
    style.setUpsideDown(false);
    if (b.extFlag22)
      style.setTrackingPercent(isZero(b.double1) ? 1.0 : b.double1);
    if (font.trueType)
      style.setFont(font.entry->getName(), b.extFlag15 != 0, b.flag3 && isZero(b.double2));
    // The mirrored axes give the glyphs their side: the platform turns its
    // up vector from the normal, so the normal follows u x v.
    const OdGeVector3d normal = f.u.crossProduct(f.v);
    geometry.text(f.origin, normal, f.u, s.c_str(), s.getLength(), false, &style);
  }

  drawDecorations(text, f, m, geometry);
  drawFieldUnderscores(text, f, env, fit, geometry);
  return true;
}

void odDgTextBoxPoints(const OdDgTextRecord& text, const OdDgTextEnvironment& env, OdGePoint3d corners[4])
{
  const Frame f = frameOf(text);
  const OdDgTextMeasure m = odDgMeasureText(text, env);
  const OdGeVector3d along = f.u * m.boxWidth;
  const OdGePoint3d low = f.origin - f.v * m.descent;
  const OdGeVector3d up = f.v * (f.size + m.descent);
  corners[0] = low;
  corners[1] = low + along;
  corners[2] = low + along + up;
  corners[3] = low + up;
}

OdGeExtents3d odDgTextExtents(const OdDgTextRecord& text, const OdDgTextEnvironment& env)
{
  OdGePoint3d corners[4];
  odDgTextBoxPoints(text, env, corners);
  OdGeExtents3d ext;
  for (const OdGePoint3d& p : corners)
    ext.addPoint(p);
  return ext;
}
