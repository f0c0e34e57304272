#include "text/DgTextDraw.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "symbology/DgDrawUtilities.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "text/DgTextPartSymbology.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextStyleGi.h"
#include "OdError.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"

namespace
{
bool isZero(double v)
{
  return v >= -1e-10 && v <= 1e-10;
}

// Where the characters of a text go: origin, unit axes (mirroring already
// in them), the text's own axes before mirroring, and the sizes after sub-
// and superscript.
struct Frame
{
  OdGePoint3d origin;
  OdGeVector3d u, v, n;
  OdGeVector3d along, up; // unmirrored: the stored offset and the glyphs' frame
  double size = 0.0;   // character height drawn
  double width = 0.0;  // character width drawn
  double slant = 0.0;  // radians, leaning the glyphs forward
};

Frame frameOf(const OdDgTextRecord& text)
{
  Frame f;
  odDgTextAxes(text, f.u, f.v, f.n);
  f.along = odDgTextMirroredAlong(text) ? -f.u : f.u;
  f.up = odDgTextMirroredAcross(text) ? -f.v : f.v;
  const CDGTextParams& b = text.textPropertyBlock();
  const double H = std::fabs(text.getCharacterHeight());
  f.size = H;
  f.width = std::fabs(text.getCharacterWidth());
  f.origin = text.getOrigin();
  // The stored offset belongs to the text's placement, not to its glyphs:
  // it goes along the unmirrored axes, so that mirroring a text turns its
  // characters about the shifted origin instead of moving that origin.
  if (b.textOffsetFlag)
    f.origin += f.along * b.textOffsetX + f.up * b.textOffsetY;
  if (b.slant && !isZero(b.slantAngle) && !b.vertical)
    f.slant = b.slantAngle;
  // A subscript or superscript moves along the up axis as the characters
  // lean, so that it stays over the slanted line it belongs to.
  const OdGeVector3d leaningUp = f.v * std::cos(f.slant) + f.u * std::sin(f.slant);
  if (b.subscript)
    f.origin -= leaningUp * (0.25 * H);
  else if (b.superscript)
    f.origin += leaningUp * (0.75 * H);
  if (b.subscript || b.superscript)
  {
    f.size *= 0.3;
    f.width *= 0.3;
  }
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
  // Glyphs lie in the font's XY plane, which the text's frame turns into
  // its own: a normal given goes on as the frame's, facing the same way.
  void polygon(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d* pNormal) override
  {
    const std::vector<OdGePoint3d> mapped = mapAll(n, pts);
    const OdGeVector3d normal = pNormal && pNormal->z < 0.0 ? -m_frame.n : m_frame.n;
    m_target.polygon(n, mapped.data(), pNormal ? &normal : nullptr);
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

// A closed box of four corners as a five-point polygon.
void box(OdGiGeometry& g, const OdGePoint3d& p0, const OdGeVector3d& along, const OdGeVector3d& across)
{
  const OdGePoint3d pts[5] = {p0, p0 + along, p0 + along + across, p0 + across, p0};
  g.polygon(5, pts);
}

bool slanted(const CDGTextParams& b)
{
  return b.slant && !isZero(b.slantAngle);
}

// Offsets across a slanted text are measured along its leaning up
// direction; a lean of a right angle leaves them as they are.
double slantRule(const CDGTextParams& b, double value)
{
  if (b.slant && std::fabs(b.slantAngle - 1.5707963267948966) > 1e-10 && std::cos(b.slantAngle) != 0.0)
    return value / std::cos(b.slantAngle);
  return value;
}

constexpr OdUInt32 kFieldGrey = 0xA0A0A0;

// The symbology of each part of one drawing of a text: put on the traits
// before the part is drawn, the values replaced kept in one save record so
// that the next part can put them back. Does nothing without an element
// and traits.
class PartSymbology
{
public:
  PartSymbology(const OdDgTextRecord& text, const OdDgTextDrawParts* parts)
      : m_element(parts ? parts->element : nullptr), m_traits(parts ? parts->traits : nullptr),
        m_context(parts ? parts->context : nullptr)
  {
    // Each drawing of the text starts with nothing of the traits put aside.
    OdDgTextRecord::initDrawParameters(m_save);
    const CDGTextParams& b = text.textPropertyBlock();
    m_props.backgroundLineColor = b.backgroundBorderColor;
    m_props.backgroundFillColor = b.backgroundFillColor;
    m_props.underlineOwnSymbology = b.underlineStyleFlag != 0;
    m_props.underlineColor = b.underlineColor;
    m_props.underlineLineStyle = static_cast<OdInt32>(b.underlineLineStyle);
    m_props.underlineLineWeight = b.underlineWeight;
    m_props.overlineOwnSymbology = b.overlineStyleFlag != 0;
    m_props.overlineColor = b.overlineColor;
    m_props.overlineLineStyle = static_cast<OdInt32>(b.overlineLineStyle);
    m_props.overlineLineWeight = b.overlineWeight;
    // The text's own colour: the one its attributes keep, else the
    // display block's.
    m_color = b.colorFlag ? b.colorIndex : (m_element ? m_element->getColorIndex() : 0);
    if (const OdGiContextForDgDatabase* dg = dynamic_cast<const OdGiContextForDgDatabase*>(m_context))
      if (active())
        m_resolver.reset(new OdDgTextContextResolver(*m_element, *dg, m_traits));
  }

  bool active() const { return m_element && m_traits; }

  // Before a box: filled (unless `keepFill`) in its own colours.
  void beforeBox(int kind, bool keepFill)
  {
    if (!active())
      return;
    if (!keepFill)
      odDgSetTextFillType(*m_traits, kOdGiFillAlways, m_save);
    odDgApplyTextDecorationSymbology(*m_element, *m_traits, m_resolver.get(), m_props, m_save, kind, 0, kFieldGrey);
  }
  // After a box every changed value goes back.
  void afterBox()
  {
    if (!active())
      return;
    odDgRestoreTextColor(*m_traits, m_save);
    odDgRestoreTextLineType(*m_traits, m_save);
    odDgRestoreTextLineWeight(*m_traits, m_save);
    odDgRestoreTextFillType(*m_traits, m_save);
  }
  // Before an underline or overline: its own symbology when it has one,
  // else the text's.
  void beforeLine(int kind, bool own)
  {
    if (!active())
      return;
    odDgRestoreTextFillType(*m_traits, m_save);
    if (own)
      odDgApplyTextDecorationSymbology(*m_element, *m_traits, m_resolver.get(), m_props, m_save, kind, 1, kFieldGrey);
    else
      restoreLines();
  }
  // The fraction bar draws in the text's own symbology.
  void beforeBar()
  {
    if (active())
      restoreLines();
  }
  // The characters: the text's colour again, the line style and weight the
  // decorations changed back, always filled (unless `keepFill`).
  void beforeCharacters(bool keepFill)
  {
    if (!active())
      return;
    OdDgElementPtr level = drawingLevel();
    OdDgTextPart::applyPartColor(*m_element, *m_traits, m_context, level, m_color, m_save, false, true);
    odDgRestoreTextLineType(*m_traits, m_save);
    odDgRestoreTextLineWeight(*m_traits, m_save);
    if (!keepFill)
      odDgSetTextFillType(*m_traits, kOdGiFillAlways, m_save);
  }
  void afterCharacters()
  {
    if (active())
      odDgRestoreTextFillType(*m_traits, m_save);
  }
  // Underscores of a TrueType text draw with weight 4.
  void beforeField()
  {
    if (!active())
      return;
    OdDgElementPtr level = drawingLevel();
    OdDgTextPart::applyPartWeight(*m_element, *m_traits, m_context, level, 4, m_save);
  }
  void afterField()
  {
    if (active())
      odDgRestoreTextLineWeight(*m_traits, m_save);
  }

private:
  void restoreLines()
  {
    odDgRestoreTextColor(*m_traits, m_save);
    odDgRestoreTextLineWeight(*m_traits, m_save);
    odDgRestoreTextLineType(*m_traits, m_save);
  }

  // The element's level as the drawing shows it; null when it has none.
  // OdError(eNotThatKindOfClass) for an id of another kind of record.
  OdDgElementPtr drawingLevel() const
  {
    const OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(m_traits);
    const OdDgElementId id = translateIdForDrawing(m_element->getLevelId(), aux.get());
    if (id.isNull())
      return OdDgElementPtr();
    OdDgElementPtr level = id.openObject();
    if (!level.isNull() && !level->isKindOf(OdDgLevelTableRecord::desc()))
      throw OdError(eNotThatKindOfClass);
    return level;
  }

  const OdDgElement* m_element;
  OdGiSubEntityTraits* m_traits;
  const OdGiContext* m_context;
  OdDgTextDecorationProperties m_props;
  OdUInt32 m_color = 0;
  std::unique_ptr<OdDgTextContextResolver> m_resolver;
  TextSymbologySave m_save;
};

// A text's glyphs mirrored along its baseline (backwards) or across it
// (upside down): by a negative multiplier, and in 2D by its flags too.
bool mirroredAlong(const OdDgTextRecord& text)
{
  return odDgTextMirroredAlong(text);
}
bool mirroredAcross(const OdDgTextRecord& text)
{
  return odDgTextMirroredAcross(text);
}

// The drawing frame the decorations are laid out in.
struct DecorationFrame
{
  OdGePoint3d o;
  OdGeVector3d x2;      // reading direction
  OdGeVector3d y;       // up, leaning with the slant
  OdGeVector3d n;
  double H = 0.0, W = 0.0, L = 0.0;
  double V = 0.0;       // the column length of vertical text
  double minX = 0.0, maxX = 0.0;
  bool upsideDown = false;
  bool vertical = false;
};

// The column of a vertical text: characters one height apart with the
// spacing between them, at the full height.
double columnLength(const OdDgTextRecord& text)
{
  const CDGTextParams& b = text.textPropertyBlock();
  const double h = text.getCharacterHeight(), H = std::fabs(h);
  const double spacing = odDgDrawnTextSpacing(text);
  double t = spacing;
  if (b.factorSpacing)
    t = isZero(spacing) ? 0.0 : (spacing - 1.0) * H;
  else if (b.fixedWidthSpacing)
    t = spacing - H;
  const int n = text.getText().getLength();
  return n ? std::fabs(h + t) * n - t : 0.0;
}

DecorationFrame decorationFrame(const OdDgTextRecord& text, const Frame& f, const OdDgTextMeasure& m,
                                const OdDgTextEnvironment& env)
{
  const CDGTextParams& b = text.textPropertyBlock();
  DecorationFrame d;
  d.o = f.origin;
  d.x2 = f.u;
  d.n = f.n;
  d.y = f.v;
  // The up direction leans with the glyphs.
  if (slanted(b))
    d.y = f.v * std::cos(b.slantAngle) + f.u * std::sin(b.slantAngle);
  d.H = f.size;
  d.W = f.width;
  d.L = m.boxWidth;
  d.vertical = b.vertical != 0;
  d.upsideDown = mirroredAcross(text);
  if (d.vertical)
  {
    // The column a font with a vertical layout of its own gives, else the
    // characters with the spacing drawing gives them.
    const OdDgTextColumnMeasure column = measureVerticalText(text, env);
    d.V = column.fontColumn > 0.0 ? column.fontColumn : columnLength(text);
    d.maxX = column.width;
  }
  return d;
}

// The grey box behind a text field: from the font's depth below the
// baseline up to the character top, a tenth of that depth above.
void drawFieldBackground(const DecorationFrame& d, const CDGTextParams& b, const OdDgTextFont& font,
                         OdGiGeometry& g)
{
  double r = 0.0;
  if (!font.font.isNull() && font.font->getHeight() > 0.0)
    r = std::fabs(font.font->getBelow() / font.font->getHeight());
  if (!d.vertical)
  {
    const double D = slantRule(b, r * d.H), h = slantRule(b, d.H);
    box(g, d.o - d.y * D, d.x2 * d.L, d.y * (1.1 * D + h));
  }
  else
  {
    const double D = slantRule(b, r * d.V), v = slantRule(b, d.V);
    box(g, d.o + d.x2 * d.minX + d.y * D, d.x2 * (d.maxX - d.minX), -d.y * (1.1 * D + v));
  }
}

// The background box with its margins.
void drawBackground(const DecorationFrame& d, const CDGTextParams& b, OdGiGeometry& g)
{
  const double mx = b.backgroundBorderPaddingX, my = slantRule(b, b.backgroundBorderPaddingY);
  if (!d.vertical)
    box(g, d.o - d.y * my - d.x2 * mx, d.x2 * (d.L + 2 * mx), d.y * (slantRule(b, d.H) + 2 * my));
  else
    box(g, d.o + d.x2 * (d.minX - mx) + d.y * my, d.x2 * (d.maxX - d.minX + 2 * mx),
        -d.y * (2 * my + slantRule(b, d.V)));
}

OdGeVector3d lineNormal(const OdGeVector3d& along, const OdGeVector3d& up, const OdGeVector3d& fallback)
{
  OdGeVector3d n = along.crossProduct(up);
  return n.length() > 1e-10 ? n.normalize() : fallback;
}

void drawDecorations(const OdDgTextRecord& text, const DecorationFrame& d, const OdDgTextFont& font,
                     bool textField, bool keepFill, PartSymbology& sym, OdGiGeometry& g)
{
  const CDGTextParams& b = text.textPropertyBlock();
  const double H = d.H;
  if (textField || b.backgroundFlag)
  {
    sym.beforeBox(textField ? kDgTextGreyBox : kDgTextBackground, keepFill);
    if (textField)
      drawFieldBackground(d, b, font, g);
    else
      drawBackground(d, b, g);
    sym.afterBox();
  }
  if (!d.vertical && b.underline)
  {
    const double off = slantRule(b, b.underlineOffset + (d.upsideDown ? H : 0.0));
    const OdGePoint3d p0 = d.upsideDown ? d.o + d.y * off : d.o - d.y * off;
    sym.beforeLine(kDgTextUnderline, b.underlineStyleFlag != 0);
    line(g, p0, p0 + d.x2 * d.L, lineNormal(d.x2, d.y, d.n));
  }
  if (!d.vertical && b.overline)
  {
    const double off = slantRule(b, b.overlineOffset + (d.upsideDown ? 0.0 : H));
    const OdGePoint3d p0 = d.upsideDown ? d.o - d.y * off : d.o + d.y * off;
    sym.beforeLine(kDgTextOverline, b.overlineStyleFlag != 0);
    line(g, p0, p0 + d.x2 * d.L, lineNormal(d.x2, d.y, d.n));
  }
  if (b.attributeExtBits1 == 2 && b.attributeExtBits5 == 2)
  {
    // The diagonal bar of a fraction written in one text. Upside down it
    // still rises along the text's own up direction, from a character
    // height below: centred on the origin.
    const OdGePoint3d base = d.upsideDown ? d.o + d.y * H : d.o;
    const OdGeVector3d up = d.upsideDown ? -d.y : d.y;
    const OdGePoint3d p0 = base - d.x2 * (d.W / 2) + up * (H / 2);
    sym.beforeBar();
    line(g, p0, p0 + d.x2 * d.W + up * H, lineNormal(d.x2, up, d.n));
  }
}

// The underscores that show where enter-data fields may be typed: one
// dash per character cell, shortened at both ends.
void drawFieldUnderscores(const OdDgTextRecord& text, const DecorationFrame& d, const OdDgTextEnvironment& env,
                          bool trueType, PartSymbology& sym, OdGiGeometry& g)
{
  const CDGTextParams& b = text.textPropertyBlock();
  if (b.vertical || !text.getEnterDataFieldCount() || !env.fieldUnderscores)
    return;
  const OdString s = text.getText();
  for (OdUInt32 i = 0; i < text.getEnterDataFieldCount(); ++i)
  {
    OdDgTextEditField field;
    if (text.getEnterDataField(i, &field) != eOk)
      continue;
    const int start = field.startPosition, length = field.length;
    if (!length || start < 1 || start - 1 >= s.getLength())
      continue;
    const int n = std::min(length, s.getLength() - (start - 1));
    auto advanceOf = [&](const OdString& part) {
      if (part.isEmpty())
        return 0.0;
      OdDgTextRecord probe(text);
      probe.setText(part);
      return odDgMeasureDrawnText(probe, env).advance;
    };
    const OdString prefix = s.left(start - 1), fieldText = s.mid(start - 1, n);
    double a = 0.0, w = d.L;
    if (fieldText != s)
    {
      a = advanceOf(prefix);
      w = advanceOf(fieldText);
    }
    const OdGePoint3d p0 = d.o + d.x2 * a - d.y * (d.H / 10);
    const OdGePoint3d p1 = p0 + d.x2 * w;
    const double span = p0.distanceTo(p1);
    if (trueType)
      sym.beforeField();
    if (n > 1 && span > 1e-10)
    {
      const OdGeVector3d dir = (p1 - p0) / span;
      const double cell = span / n, gap = cell / 15;
      for (int j = 0; j < n; ++j)
        line(g, p0 + dir * (j * cell + gap), p0 + dir * ((j + 1) * cell - gap), d.n);
    }
    else
      line(g, p0, p1, d.n);
    if (trueType)
      sym.afterField();
  }
}

// The platform text style the characters of a TrueType or SHX font are
// drawn with: the text style's settings, then the text's code page, font,
// size, width factor, spacing and slant, and its mirroring as the backward
// and upside-down switches.
OdGiTextStyle characterStyle(const OdDgTextRecord& text, const OdDgTextEnvironment& env, const OdDgTextFont& font,
                             const Frame& f)
{
  const CDGTextParams& b = text.textPropertyBlock();
  OdGiTextStyle style;
  if (const CDGTextStyle* ts = odDgTextStyleOf(text, env))
    odDgGetGiTextStyle(*ts, env, style);
  style.setCodePage(b.codePageFlag ? odCodePageFromWindowsNumber(b.codePage) : CP_UNDEFINED);
  style.setBackward(false);
  style.setUpsideDown(false);
  if (font.trueType)
  {
    // The face names the font; a file or big font the style named for
    // another font would stand in its way.
    style.setFileName(OdString());
    style.setBigFontFileName(OdString());
    style.setFont(font.entry->getName(), b.bold != 0, b.slant && isZero(b.slantAngle));
  }
  else
  {
    const OdString big = style.bigFontFileName();
    style.setFont(OdString(), false, false);
    style.setFileName(font.entry->getName());
    style.setBigFontFileName(font.entry->getType() == CDGFont::kFontTypeShx ? big : OdString());
  }
  style.loadStyleRec(env.giContext);
  style.setTextSize(f.size);
  style.setXScale(f.width / f.size);
  // Spacing: a tracking factor, a fixed pitch or a gap after each
  // character, the last two in character widths.
  const bool vertical = style.isVertical();
  const double W = std::fabs(text.getCharacterWidth()), H = std::fabs(text.getCharacterHeight());
  const double per = (isZero(W) || vertical) ? H : W;
  const double spacing = odDgDrawnTextSpacing(text);
  if (b.factorSpacing)
  {
    style.setUseInterCharSpacing(false);
    style.setFixedInterCharSpacing(false);
    style.setTrackingPercent(std::min(4.0, std::max(0.75, isZero(spacing) ? 1.0 : spacing)));
  }
  else
  {
    style.setUseInterCharSpacing(true);
    style.setFixedInterCharSpacing(b.fixedWidthSpacing != 0);
    style.setInterCharSpacing(isZero(per) ? 0.0 : spacing / per);
  }
  style.setVertical(b.vertical != 0);
  // A glyph mirrored once leans the other way in its own frame, so that
  // the mirrored text leans as its mirror image.
  const bool backward = mirroredAlong(text), upsideDown = mirroredAcross(text);
  style.setBackward(backward);
  style.setUpsideDown(upsideDown);
  style.setObliquingAngle(backward != upsideDown ? -f.slant : f.slant);
  // The decorations draw underline and overline themselves.
  style.setUnderlined(false);
  style.setOverlined(false);
  return style;
}
} // namespace

bool odDgDrawText(const OdDgTextRecord& text, const OdDgTextEnvironment& env, OdGiGeometry& geometry,
                  const OdDgTextDrawParts* parts)
{
  if (isZero(text.getCharacterHeight()) || isZero(text.getCharacterWidth()))
    return true;
  OdDgTextFont font;
  if (!odDgResolveTextFont(env, text.getFontEntryId(), font))
    return false;
  const Frame f = frameOf(text);
  const CDGTextParams& b = text.textPropertyBlock();
  const OdString s = text.getText();
  const OdDgTextMeasure m = odDgMeasureDrawnText(text, env);

  // A 3D text with a thickness keeps the traits' fill for its boxes and
  // characters, and shows no field underscores.
  const OdDgGraphicsElement* graphic = parts ? dynamic_cast<const OdDgGraphicsElement*>(parts->element) : nullptr;
  const bool thick = text.is3d() && graphic && std::fabs(graphic->getThickness()) > 1e-10;
  PartSymbology sym(text, parts);
  const DecorationFrame d = decorationFrame(text, f, m, env);
  drawDecorations(text, d, font, parts && parts->textField, thick, sym, geometry);

  sym.beforeCharacters(thick);
  if (font.resource && !font.font.isNull())
  {
    // Resource fonts are no files the platform opens: their strokes are
    // placed here, character by character.
    GlyphPlacer placer(geometry, f);
    const double above = font.above();
    const double sy = f.size / above;
    const double sx = f.width / above;
    double pen = 0.0;
    const double spacing = odDgDrawnTextSpacing(text);
    for (int i = 0; i < s.getLength(); ++i)
    {
      placer.place(f.origin + f.u * pen, sx, sy);
      OdGePoint2d adv;
      OdShxTextParams params;
      if (font.font->drawCharacter(s.getAt(i), adv, &placer, odDgCharacterParams(params, i, s.getLength())) != OdFont::kOk)
        adv.set(0.6 * above, 0.0);
      double step = adv.x * sx;
      if (b.factorSpacing)
        step *= isZero(spacing) ? 1.0 : spacing;
      else if (b.fixedWidthSpacing)
        step = spacing;
      else
        step += spacing;
      pen += step;
    }
  }
  else
  {
    const OdGiTextStyle style = characterStyle(text, env, font, f);
    // The text's own axes, unmirrored: the switches mirror the glyphs
    // about the origin within them.
    geometry.text(f.origin, f.along.crossProduct(f.up), f.along, s.c_str(), s.getLength(), false, &style);
  }
  sym.afterCharacters();

  if (!thick)
    drawFieldUnderscores(text, d, env, font.trueType, sym, geometry);
  return true;
}
void odDgTextBoxPoints(const OdDgTextRecord& text, const OdDgTextEnvironment& env, OdGePoint3d corners[4])
{
  const Frame f = frameOf(text);
  const OdDgTextMeasure m = measureText(text, env);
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
