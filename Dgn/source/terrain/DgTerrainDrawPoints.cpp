// Point displays, flow arrows and the text operations every terrain label
// uses.
#include "terrain/DgTerrainDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cells/DgSharedCellElements.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "symbology/DgDrawUtilities.h"
#include "tables/DgTables.h"
#include "text/DgTextTableClasses.h"
#include "OdError.h"
#include "OdFont.h"
#include "OdGeLine3d.h"

namespace
{
// A text style with this colour index keeps the colour already in the traits, since drawPointTexts
// skips applying it.
constexpr OdUInt32 kColorByCell = 0xFFFFFFFEu;
// One absolute tolerance serves heights, vector lengths, angles and the transformation's scale, so
// changing it also shifts which triangles count as flat.
constexpr double kZero = 1e-10;
// The font type that drawFlowArrowCharacters sets by typeface name; a font of another type is set
// by its file name.
constexpr OdUInt32 kTrueTypeFontType = 2;

// Works on its own copy of the array, so the caller's points stay unmoved.
OdGePoint3dArray transformed(OdGePoint3dArray points, const OdGeMatrix3d& m)
{
  for (OdGePoint3d& p : points)
    p.transformBy(m);
  return points;
}

// The shared cell definition of `name` in `db`, open for read; null when
// there is none.
OdDgElementPtr cellDefinitionOf(OdDgDatabase* db, const OdString& name)
{
  if (!db)
    return OdDgElementPtr();
  OdDgSharedCellDefinitionTablePtr table = db->getSharedCellDefinitionTable(kDgOpenForRead);
  if (table.isNull())
    return OdDgElementPtr();
  return odDgTerrainOpenChecked(table->getAt(name), OdDgSharedCellDefinition::desc());
}

// A context for the one purpose of handing out its default text style.
struct TextStyleContext : OdGiContextForDgDatabase
{
};

// The divisor that turns a height across the text into a length along its slant. It is never zero:
// a quarter turn, or a cosine within the tolerance of zero, gives 1. At 30 degrees it is about
// 0.866, so a text size of 10 makes a background about 11.55 high before margins.
double cosOfOblique(const OdGiTextStyle& style)
{
  const double a = style.obliquingAngle();
  if (a == 0.0 || std::fabs(a - M_PI / 2) <= kZero)
    return 1.0;
  const double c = std::cos(a);
  return std::fabs(c) > kZero ? c : 1.0;
}

// A sloping triangle's descent `d` and normal `n` moved by `m`, as unit
// axes with `e2` across them (`d2` a quarter turn about `n2`); false when
// either vanishes under `m`.
bool movedFlowAxes(const OdGeMatrix3d& m, const OdGeVector3d& d, const OdGeVector3d& n, OdGeVector3d& d2,
                   OdGeVector3d& e2, OdGeVector3d& n2)
{
  n2 = m * n;
  d2 = m * d;
  // Tested before normalizing, because a zero vector has no direction to give.
  if (n2.isZeroLength(OdGeTol(kZero)) || d2.isZeroLength(OdGeTol(kZero)))
    return false;
  n2.normalize();
  d2.normalize();
  // The across axis is turned from the moved descent instead of being moved by `m` itself, so it
  // follows the axes as drawn. With d2 along x and n2 along z it comes out along y.
  e2 = d2;
  e2.rotateBy(M_PI / 2, n2);
  return true;
}
// The advance of `text` in `style` as the text drawing places its
// characters (a character the font lacks keeps 0.6 of the font's height),
// or -1 without a font or for a width that is no number.
double odDgTerrainMeasuredWidth(const OdString& text, const OdGiTextStyle& style, const OdGiContext* context)
{
  // Loading the style record resolves the font, so this has to come before getFont().
  style.loadStyleRec(context);
  const OdFontPtr font = style.getFont();
  if (font.isNull())
    return -1.0;
  // Advances come in the font's own units, and dividing by this height makes them multiples of the
  // text size. With a height of 20, an advance of 12 counts as 0.6, which is 1.8 at text size 3.
  // The fallback of 1 keeps the division defined.
  const double above = font->getAbove() > 0 ? font->getAbove() : 1.0;
  OdShxTextParams params;
  params.trackingFactor = style.trackingPercent() > 0 ? style.trackingPercent() : 1.0;
  // One state runs through the whole string, so the characters are measured as one run of text.
  const std::unique_ptr<OdFontTextState> state = font->beginText();
  double pen = 0.0;
  for (int k = 0; k < text.getLength(); ++k)
  {
    const OdChar code = text.getAt(k);
    OdGePoint2d advance(0.0, 0.0);
    if (font->hasCharacter(code))
      font->measureTextCharacter(code, advance, nullptr, nullptr, params, state.get());
    else
      advance.set(0.6 * above, 0.0);
    // Fixed spacing replaces the character's own advance; otherwise the spacing is added to it.
    // The pen counts in multiples of the text size until the loop ends.
    if (style.isUseInterCharSpacing() && style.isFixedInterCharSpacing())
      pen += style.interCharSpacing();
    else
      pen += advance.x / above + (style.isUseInterCharSpacing() ? style.interCharSpacing() : 0.0);
  }
  const double xScale = style.xScale() > 0.0 ? style.xScale() : 1.0;
  const double w = pen * style.textSize() * xScale;
  // A negative result means no measurement. Callers test for it and fall back, textWidth to the
  // record's nominal width and drawFlowArrowCharacters to the text height.
  return std::isfinite(w) ? w : -1.0;
}
} // namespace

// An entry id that finds no text style falls back to the table's default style, so a label with a
// stale id still draws. Callers still have to test for null, which is what a missing database or
// table gives.
OdSmartPtr<OdDgTextStyleTableRecord> OdDgTerrainDrawing::textStyleOf(OdUInt32 entryId) const
{
  OdDgDatabase* db = m_terrain.database();
  if (!db)
    return OdSmartPtr<OdDgTextStyleTableRecord>();
  OdSmartPtr<OdDgTextStyleTable> table = db->getTextStyleTable(kDgOpenForRead);
  if (table.isNull())
    return OdSmartPtr<OdDgTextStyleTableRecord>();
  OdDgElementPtr e = odDgTerrainOpenChecked(table->getAtEntryId(entryId), OdDgTextStyleTableRecord::desc());
  if (!e.isNull())
    return OdSmartPtr<OdDgTextStyleTableRecord>(static_cast<OdDgTextStyleTableRecord*>(e.get()));
  return table->getDefaultStyle();
}

// Reads the level from the traits as they stand at the call, and needs m_wd to be set. Null when
// the traits carry no layer.
OdDgElementPtr OdDgTerrainDrawing::traitsLevel() const
{
  OdDbStub* layer = m_wd->subEntityTraits().layer();
  if (!layer)
    return OdDgElementPtr();
  return odDgTerrainOpenChecked(OdDgElementId(reinterpret_cast<OdDgElementStub*>(layer)),
                                OdDgLevelTableRecord::desc());
}

// Measures with the font when drawing in a DGN context, and otherwise estimates from the record's
// character width. A width of 0.5 at size 2 over 6 characters is estimated as 6.
double OdDgTerrainDrawing::textWidth(const OdGiTextStyle& style, const OdDgTextStyleTableRecord& record, double size,
                                     const OdString& text) const
{
  if (m_wd && odDgTerrainDgnContext(m_wd))
  {
    const double measured = odDgTerrainMeasuredWidth(text, style, m_wd->context());
    if (measured >= 0.0)
      return measured;
  }
  const double w = record.getWidth() * size * text.getLength();
  // An estimate that is not finite becomes 0, so it cannot spread into the box corners or the
  // centring shift.
  return std::isfinite(w) ? w : 0.0;
}

// Turns a text style record into a drawing style scaled by `size`, and returns in `offset` how far
// the text has to move from its point. The offset is in the text's own axes, x along it and y up.
// The caller adds it, since the style itself does not hold it.
void OdDgTerrainDrawing::makeGiTextStyle(OdGiTextStyle& style, const OdDgTextStyleTableRecord& record,
                                         OdGeVector3d& offset, double size) const
{
  offset = OdGeVector3d(0, 0, 0);
  record.getGiTextStyle(style);
  // Labels always read along their direction.
  style.setBackward(false);
  style.setUpsideDown(false);
  style.setVertical(false);
  style.setUnderlined(record.getUnderlineFlag());
  style.setOverlined(record.getOverlineFlag());
  // m_wd may be null here, in which case the style is loaded without a context.
  style.loadStyleRec(m_wd ? m_wd->context() : nullptr);
  const double h = style.textSize() * size;
  style.setTextSize(h);
  const double s = record.getInterCharSpacing() * size;
  const OdGePoint2d lineOffset = record.getTextOffset();
  if (record.getSpacingFactorFlag())
  {
    style.setUseInterCharSpacing(false);
    style.setFixedInterCharSpacing(false);
    // The factor is taken after scaling by `size` and held between 0.75 and 4: a spacing of 0.5 at
    // size 1 becomes 0.75, and 3 at size 2 becomes 4.
    style.setTrackingPercent(std::min(4.0, std::max(0.75, s)));
  }
  else
  {
    // The kit spaces characters by a distance of its own, where the
    // spacing is kept whatever the text size (no division by it).
    style.setUseInterCharSpacing(true);
    style.setFixedInterCharSpacing(record.getFixedWidthSpacingFlag());
    style.setInterCharSpacing(s);
  }
  // Shift and reduced size both come from the full height `h`. At a height of 10 either kind of
  // text is 3 high, a subscript lowered by 2.5 and a superscript raised by 7.5. When both flags
  // are set the subscript wins.
  if (record.getSubscriptFlag())
  {
    offset += OdGeVector3d(0, -0.25 * h, 0);
    style.setTextSize(0.3 * h);
  }
  else if (record.getSuperscriptFlag())
  {
    offset += OdGeVector3d(0, 0.75 * h, 0);
    style.setTextSize(0.3 * h);
  }
  offset += OdGeVector3d(lineOffset.x * size, lineOffset.y * size, 0);
}

// Draws the background first, then the decoration lines, then the text, so that the text is not
// covered by its own background. It switches flags off in `style`, so a caller drawing several
// texts has to pass a fresh copy for each.
void OdDgTerrainDrawing::drawStyledText(const OdString& text, const OdGePoint3d& p, const OdGeVector3d& d,
                                        const OdGeVector3d& n, OdGiTextStyle& style, double size,
                                        const OdDgTextStyleTableRecord& record, const OdDgElement* level)
{
  OdGiSubEntityTraits& traits = m_wd->subEntityTraits();
  OdGiContextForDgDatabase* context = odDgTerrainDgnContext(m_wd);
  OdDgDatabase* db = m_terrain.database();
  const bool background = record.getBackgroundFlag();
  // A line is drawn here when it is both switched on and has its own symbology. With the first
  // flag alone it stays in the style and is left to the text call.
  const bool under = record.getUnderlineFlag() && record.getUnderlineStyleFlag();
  const bool over = record.getOverlineFlag() && record.getOverlineStyleFlag();
  if (background || record.getUnderlineStyleFlag() || record.getOverlineStyleFlag())
  {
    const double w = textWidth(style, record, size, text);
    // The text's up direction, a quarter turn from its reading direction about the normal.
    OdGeVector3d u = d;
    u.rotateBy(M_PI / 2, n);
    const double c = cosOfOblique(style);
    const double h = style.textSize() / c;
    if (background)
    {
      const OdGePoint2d margins = record.getBackgroundBorder();
      const double mx = margins.x * size, my = margins.y * size / c;
      OdGePoint3d box[5];
      // Starts at the lower left, runs round the text and closes on the first corner. With p at
      // the origin, margins of 1 at size 1, a width of 10, a height of 2 and no slant, the corners
      // are (-1,-1), (11,-1), (11,3) and (-1,3).
      box[0] = p - u * my - d * mx;
      box[1] = box[0] + d * (2 * mx + w);
      box[2] = box[1] + u * (h + 2 * my);
      box[3] = box[2] - d * (2 * mx + w);
      box[4] = box[0];
      // Fill type and draw flags are read before anything changes. With the values the apply calls
      // return, they are set back after the polygon, so the text keeps the symbology it came with.
      const OdGiFillType fill = traits.fillType();
      const OdUInt32 flags = traits.drawFlags();
      traits.setFillType(kOdGiFillAlways);
      const OdCmEntityColor color = OdDgTerrainDrawOps::applyColorIndex(context, record.getBackgroundFillColor(), level, traits, db);
      const OdCmEntityColor secondary =
          OdDgTerrainDrawOps::applySecondaryColorIndex(context, record.getBackgroundColor(), level, traits, db);
      const OdInt32 weight = OdDgTerrainDrawOps::applyLineWeight(context, record.getBackgroundWeight(), level, traits);
      OdDbStub* type = OdDgTerrainDrawOps::applyLineStyle(context, static_cast<OdInt32>(record.getBackgroundLineStyle()), level,
                                                 traits);
      m_wd->geometry().polygon(5, box);
      setTraitsTrueColorUnlessLocked(color, &traits);
      traits.setSecondaryTrueColor(secondary);
      traits.setLineType(type);
      traits.setLineWeight(weight);
      traits.setDrawFlags(flags);
      traits.setFillType(fill);
    }
    // An underline or overline `off` from the baseline across the text,
    // in its own symbology, the traits' put back after.
    auto decorationLine = [&](double off, OdUInt32 colorIndex, OdUInt32 lineWeight, OdUInt32 lineStyle) {
      const OdGePoint3d line[2] = {p + u * off, p + u * off + d * w};
      const OdCmEntityColor color = OdDgTerrainDrawOps::applyColorIndex(context, colorIndex, level, traits, db);
      const OdInt32 weight = OdDgTerrainDrawOps::applyLineWeight(context, lineWeight, level, traits);
      OdDbStub* type = OdDgTerrainDrawOps::applyLineStyle(context, static_cast<OdInt32>(lineStyle), level, traits);
      m_wd->geometry().polyline(2, line, &n);
      setTraitsTrueColorUnlessLocked(color, &traits);
      traits.setLineType(type);
      traits.setLineWeight(weight);
    };
    if (under)
    {
      // The stored offset counts downwards, hence the minus sign.
      decorationLine(-(record.getUnderlineOffset() * size / c), record.getUnderlineColor(),
                     record.getUnderlineWeight(), record.getUnderlineLineStyle());
      // The line is already drawn, so the style must not add a second one.
      style.setUnderlined(false);
    }
    if (over)
    {
      decorationLine((record.getOverlineOffset() * size + style.textSize()) / c, record.getOverlineColor(),
                     record.getOverlineWeight(), record.getOverlineLineStyle());
      style.setOverlined(false);
    }
  }
  m_wd->geometry().text(p, n, d, text.c_str(), static_cast<OdInt32>(text.getLength()), false, &style);
}

// Draws one kind of point display: it copies the options into locals, gathers the points for the
// code, then draws the symbols and, if asked for, the elevation labels. Another code, missing
// options or a display that is off draws nothing.
void OdDgTerrainDrawing::drawPointFeature(OdUInt32 code, const OdGePoint3dArray& vertices)
{
  if (code != kOdDgTerrainOptionTriangleVertices && code != kOdDgTerrainOptionLowPoints &&
      code != kOdDgTerrainOptionHighPoints && code != kOdDgTerrainOptionSourceVertices)
    return;
  OdDgTerrainOptionsPtr held = m_terrain.getOptions(code);
  if (held.isNull() || !held->getDisplayOn())
    return;
  // The settings every point kind shares, read through the kind's own
  // interface.
  bool text = false;
  OdGeScale3d scale;
  OdUInt32 kind = 0, character = 0, style = 0;
  OdString cell, prefix, suffix;
  double depth = 0.0;
  auto read = [&](const auto& o) {
    text = o.getDisplayText();
    scale = o.getScale();
    kind = o.getDisplayKind();
    character = o.getCharacter();
    style = o.getTextStyleEntryId();
    cell = o.getCellName();
    prefix = o.getTextPrefix();
    suffix = o.getTextSuffix();
  };
  if (const auto* o = dynamic_cast<const OdDgTerrainOptionsTriangleVertices*>(held.get()))
    read(*o);
  else if (const auto* o = dynamic_cast<const OdDgTerrainOptionsHighPoints*>(held.get()))
    read(*o);
  else if (const auto* o = dynamic_cast<const OdDgTerrainOptionsSourceVertices*>(held.get()))
    read(*o);
  else if (const auto* o = dynamic_cast<const OdDgTerrainOptionsLowPoints*>(held.get()))
  {
    read(*o);
    // Low points alone have a depth limit, which getLowPoints takes below.
    depth = o->getMinimumDepth();
  }
  else
    throw OdError(eNotThatKindOfClass);

  OdGePoint3dArray points;
  // Triangle vertices are used as passed in, while the other kinds come from the control and are
  // moved by m_transformation here. Moving `vertices` as well would apply whatever transformation
  // the caller has used a second time.
  if (code == kOdDgTerrainOptionTriangleVertices)
    points = vertices;
  else if (code == kOdDgTerrainOptionSourceVertices)
    points = transformed(m_control.getSourceVertices(), m_transformation);
  else if (code == kOdDgTerrainOptionLowPoints)
    points = transformed(m_control.getLowPoints(depth), m_transformation);
  else
    points = transformed(m_control.getHighPoints(), m_transformation);

  inOptionFrame(*held, [&]() {
    // The x scale alone sets the size; the y and z scales are not used.
    const double size = scale.sx * m_unitsScale;
    if (kind == 1)
      drawPointCharacters(points, character, style, size);
    else if (kind == 0 && !text)
      drawPointDots(points);
    else if (kind == 2)
      drawPointCells(points, cell, size);
    if (text)
      drawElevationLabels(points, style, prefix, suffix, size);
  });
}

void OdDgTerrainDrawing::drawPointDots(const OdGePoint3dArray& points)
{
  for (const OdGePoint3d& p : points)
  {
    // A line from the point to itself stands for the dot, so it has no size of its own and takes
    // the current traits.
    const OdGePoint3d dot[2] = {p, p};
    m_wd->geometry().polyline(2, dot);
  }
}

void OdDgTerrainDrawing::drawPointCells(const OdGePoint3dArray& points, const OdString& cellName, double size)
{
  if (!m_wd || !m_terrain.database())
    return;
  // Opened once for the whole array, and an unknown cell name draws nothing.
  OdDgElementPtr definition = cellDefinitionOf(m_terrain.database(), cellName);
  if (definition.isNull())
    return;
  for (const OdGePoint3d& p : points)
  {
    // The cell is scaled about its own origin first and then moved to the point. At size 2 and
    // point (10,5,0), the cell's (1,0,0) lands on (12,5,0); the other order would scale the
    // point's position too.
    m_wd->geometry().pushModelTransform(OdGeMatrix3d::translation(p.asVector()) * OdGeMatrix3d::scaling(size));
    m_wd->geometry().draw(definition.get());
    // Each push needs its pop before the next point, or the transforms would pile up.
    m_wd->geometry().popModelTransform();
  }
}

void OdDgTerrainDrawing::drawPointCharacters(const OdGePoint3dArray& points, OdUInt32 character,
                                             OdUInt32 textStyleEntryId, double size)
{
  // One character of the stored code: a character holds all 32 bits.
  const OdChar chars[2] = {static_cast<OdChar>(character), 0};
  const OdString text(chars);
  // The text is the same at every point and is centred on it.
  drawPointTexts(points, textStyleEntryId, size, [&](const OdGePoint3d&) { return text; }, true);
}

void OdDgTerrainDrawing::drawElevationLabels(const OdGePoint3dArray& points, OdUInt32 textStyleEntryId,
                                             const OdString& prefix, const OdString& suffix, double size)
{
  // The label shows the z of the point as it is drawn, which for low, high and source points is
  // the height after m_transformation. It starts at the point instead of being centred.
  drawPointTexts(
      points, textStyleEntryId, size,
      [&](const OdGePoint3d& p) { return prefix + odDgTerrainPointLabel(p.z) + suffix; }, false);
}

// Shared by characters and elevation labels: it resolves the style once, asks `textAt` for the
// string at each point, and restores the traits' colour at the end. The texts lie in the xy plane
// and read along x, whatever the transformation.
void OdDgTerrainDrawing::drawPointTexts(const OdGePoint3dArray& points, OdUInt32 textStyleEntryId, double size,
                                        const std::function<OdString(const OdGePoint3d&)>& textAt, bool centred)
{
  if (!m_wd)
    return;
  OdSmartPtr<OdDgTextStyleTableRecord> record = textStyleOf(textStyleEntryId);
  if (record.isNull())
    return;
  OdGiSubEntityTraits& traits = m_wd->subEntityTraits();
  OdDgElementPtr level = traitsLevel();
  // Read before the style's colour is applied, as it is what the last line sets back.
  const OdCmEntityColor before = traits.trueColor();
  if (record->getColorIndex() != kColorByCell)
    OdDgTerrainDrawOps::applyColorIndex(odDgTerrainDgnContext(m_wd), record->getColorIndex(), level.get(), traits,
                               m_terrain.database());
  OdGiTextStyle style;
  OdGeVector3d offset;
  makeGiTextStyle(style, *record, offset, size);
  for (const OdGePoint3d& p : points)
  {
    const OdString text = textAt(p);
    OdGeVector3d at = offset;
    // The text is placed by its lower left corner, so centring moves it back by half its width and
    // down by half its size. A width of 4 and a size of 2 shift it by (-2,-1), on top of the
    // style's offset.
    if (centred)
      at -= OdGeVector3d(0.5 * textWidth(style, *record, size, text), 0.5 * style.textSize(), 0);
    // The decorations switch the style's own underline and overline off:
    // each text starts from the style as made.
    OdGiTextStyle one = style;
    drawStyledText(text, p + at, OdGeVector3d::kXAxis, OdGeVector3d::kZAxis, one, size, *record, level.get());
  }
  setTraitsTrueColorUnlessLocked(before, &traits);
}

// Always five decimals, so 12.3456789 reads 12.34568. A text longer than 63 characters is cut at
// the buffer's end.
OdString odDgTerrainPointLabel(double z)
{
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.5f", z);
  return OdString(buffer);
}

// Calls `body` for each triangle that has a direction of flow, with its centroid, its unit
// direction of steepest descent, the unit axis across that and the unit normal. These are in the
// control's own coordinates, so the callers apply m_transformation themselves. Flat, collapsed and
// wrongly indexed triangles are skipped and the rest still drawn.
void OdDgTerrainDrawing::forEachSlopingTriangle(
    const std::function<void(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdGeVector3d&)>&
        body) const
{
  const OdGePoint3dArray& v = m_control.vertices();
  const OdUInt32 count = m_control.getTriangleCount();
  for (OdUInt32 i = 0; i < count; ++i)
  {
    const OdDgTerrainTriangle t = m_control.getTriangle(i);
    if (t.vertex0 >= v.size() || t.vertex1 >= v.size() || t.vertex2 >= v.size())
    {
      // warnOnce is not const while this method is, hence the cast.
      const_cast<OdDgTerrainDrawing*>(this)->warnOnce(
          "Terrain triangle with a vertex index beyond the vertices has no flow arrow");
      continue;
    }
    const OdGePoint3d a = v[t.vertex0], b = v[t.vertex1], c = v[t.vertex2];
    if (std::fabs(a.z - b.z) <= kZero && std::fabs(a.z - c.z) <= kZero)
      continue;
    OdGePoint3d g;
    // Two medians cross at the centroid: (0,0,0), (3,0,0) and (0,3,3) give (1,1,1). Where they do
    // not meet in one point the triangle is passed over.
    const OdGeLine3d m1(a + (b - a) / 2.0, c), m2(a + (c - a) / 2.0, b);
    if (!m1.intersectWith(m2, g))
      continue;
    OdGeVector3d ab = b - a, ac = c - a;
    if (ab.isZeroLength(OdGeTol(kZero)) || ac.isZeroLength(OdGeTol(kZero)))
      continue;
    ab.normalize();
    ac.normalize();
    // Corners in one line have no normal to take.
    if (ab.isParallelTo(ac))
      continue;
    OdGeVector3d n = ab.crossProduct(ac);
    n.normalize();
    // A horizontal axis lying in the triangle's plane. It vanishes when the normal is vertical,
    // which still happens after the height test: a drop of 1e-9 over a length of 100 passes that
    // test but is far too slight for a direction.
    OdGeVector3d w = n.crossProduct(OdGeVector3d::kZAxis);
    if (w.isZeroLength(OdGeTol(kZero)))
      continue;
    w.normalize();
    OdGeVector3d d = n;
    // Turning the normal back about the horizontal axis always gives the downhill side, whichever
    // way the triangle winds. For (0,0,0), (1,0,1), (0,1,0) the normal is (-0.707,0,0.707) and the
    // descent is (-0.707,0,-0.707).
    d.rotateBy(-M_PI / 2, w);
    OdGeVector3d e = d;
    e.rotateBy(M_PI / 2, n);
    body(g, d, e, n);
  }
}

void OdDgTerrainDrawing::drawFlowArrows()
{
  OdDgTerrainOptionsPtr held = m_terrain.getOptions(kOdDgTerrainOptionFlowArrows);
  // The cast also gives null when there are no options, so one test covers both cases.
  const OdDgTerrainOptionsFlowArrows* option = dynamic_cast<const OdDgTerrainOptionsFlowArrows*>(held.get());
  if (!option)
    return;
  inOptionFrame(*option, [&]() {
    const double sx = option->getScale().sx;
    // The branches treat the size differently: the lines divide it by the transformation's scale,
    // the characters multiply it by that scale, and the cells get it in the drawing's units. An
    // unknown kind draws nothing.
    switch (option->getDisplayKind())
    {
    case 0: drawFlowArrowLines(sx); break;
    case 1: drawFlowArrowCharacters(option->getCharacter(), sx); break;
    case 2: drawFlowArrowCells(option->getCellName(), m_unitsScale * sx); break;
    default: break;
    }
  });
}

void OdDgTerrainDrawing::drawFlowArrowLines(double size)
{
  const double mScale = m_transformation.scale();
  // Written as a negated comparison so that a scale that is no number is turned away too.
  if (!(mScale > kZero) || !std::isfinite(size))
    return;
  // The ends are worked out before the transformation, so dividing by its scale leaves the arrow
  // `size` long once drawn. A size of 5 under a scale of 0.001 gives 5000 here and 5 on the
  // drawing.
  const double l = size / mScale;
  const OdGeMatrix3d& m = m_transformation;
  forEachSlopingTriangle([&](const OdGePoint3d& g, const OdGeVector3d& d, const OdGeVector3d& e, const OdGeVector3d&) {
    // The tip is at the centroid and the tail lies uphill, so the arrow points along the flow. At
    // a length of 10 the two barbs end 3 back from the tip and 2 to either side.
    const OdGePoint3d ends[3] = {g - d * l, g - d * (0.3 * l) + e * (0.2 * l), g - d * (0.3 * l) - e * (0.2 * l)};
    for (const OdGePoint3d& end : ends)
    {
      const OdGePoint3d line[2] = {m * g, m * end};
      m_wd->geometry().polyline(2, line);
    }
  });
}

void OdDgTerrainDrawing::drawFlowArrowCharacters(OdUInt32 character, double size)
{
  OdDgDatabase* db = m_control.database();
  if (!db)
    return;
  OdGiTextStyle style;
  OdDgFontTableRecordPtr font;
  OdSmartPtr<OdDgFontTable> fonts = db->getFontTable(kDgOpenForRead);
  if (!fonts.isNull() && db->appServices())
  {
    // The default font is tried first and the fast font next. With neither in the table, the style
    // comes from the database's default text style instead.
    font = fonts->getFontByName(db->appServices()->getDefaultFontName());
    if (font.isNull())
      font = fonts->getFontByName(db->appServices()->getFastFontName());
  }
  if (font.isNull())
  {
    // The new object already holds one reference, which the attach takes over without adding
    // another.
    OdSmartPtr<TextStyleContext> made(new OdRxObjectImpl<TextStyleContext>(), kOdRxAttach);
    made->setDatabase(db, false);
    made->getDefaultTextStyle(style);
  }
  else if (font->getType() == kTrueTypeFontType)
    style.setFont(font->getName(), false, false, 0, 0);
  else
    style.setFileName(font->getName());
  const double h = m_transformation.scale() * size;
  // Set after the font is chosen, because the default text style may bring a size of its own.
  style.setTextSize(h);
  style.loadStyleRec(m_wd->context());
  const OdChar chars[2] = {static_cast<OdChar>(character), 0};
  const OdString text(chars);
  // The character's width with a DGN drawing context, else its height.
  double f = h;
  if (odDgTerrainDgnContext(m_wd))
  {
    const double measured = odDgTerrainMeasuredWidth(text, style, m_wd->context());
    if (measured >= 0.0)
      f = measured;
  }
  const OdGeMatrix3d& m = m_transformation;
  forEachSlopingTriangle([&](const OdGePoint3d& g, const OdGeVector3d& d, const OdGeVector3d&, const OdGeVector3d& n) {
    OdGeVector3d d2, e2, n2;
    if (!movedFlowAxes(m, d, n, d2, e2, n2))
      return;
    // The text starts at its lower left corner, so it is moved back half its width and down half
    // its height to centre it on the centroid. With f = 4 and h = 2 that is 2 along the descent
    // and 1 across it.
    const OdGePoint3d at = m * g - d2 * (0.5 * f) - e2 * (0.5 * h);
    m_wd->geometry().text(at, n2, d2, text.c_str(), 1, false, &style);
  });
}

void OdDgTerrainDrawing::drawFlowArrowCells(const OdString& cellName, double size)
{
  OdDgElementPtr definition = cellDefinitionOf(m_control.database(), cellName);
  if (definition.isNull())
    return;
  const OdGeMatrix3d& m = m_transformation;
  forEachSlopingTriangle([&](const OdGePoint3d& g, const OdGeVector3d& d, const OdGeVector3d&, const OdGeVector3d& n) {
    OdGeVector3d d2, e2, n2;
    if (!movedFlowAxes(m, d, n, d2, e2, n2))
      return;
    const OdGePoint3d g2 = m * g;
    OdGeMatrix3d cs;
    cs.setCoordSystem(g2, d2, e2, n2);
    // The cell's x axis is laid downhill with its origin on the centroid, then scaled about that
    // point so it stays there. At size 3 the cell's (1,0,0) lands 3 down the slope. The axes are
    // unit vectors, so the transformation's scale does not enter the size.
    m_wd->geometry().pushModelTransform(OdGeMatrix3d::scaling(size, g2) * cs);
    m_wd->geometry().draw(definition.get());
    m_wd->geometry().popModelTransform();
  });
}
