// Texts: single-line text with its alignments, attribute definitions and
// attributes, and multi-line text through the text engine.
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "DbDrawKit.h"
#include "OdDbDatabase.h"
#include "OdDbFontServices.h"
#include "OdRxDictionary.h"
#include "OdGiConveyorGeometry.h"
#include "OdGiMText.h"

namespace dbdraw
{
namespace
{
// The height when the entity gives none: the drawing's default text size.
double usableHeight(double h, const OdDbObject* o, const OdGiTextStyle& style)
{
  if (std::isfinite(h) && h > 0)
    return h;
  if (std::isfinite(style.textSize()) && style.textSize() > 0)
    return style.textSize();
  OdDbDatabase* pDb = o->database();
  const double d = pDb ? pDb->getTEXTSIZE() : 0.2;
  return std::isfinite(d) && d > 0 ? d : 0.2;
}

// Loads the cached style's fonts once, so that the copies made per text
// share them.
OdGiTextStyle loadedStyle(const OdGiCommonDraw* pWd, const OdDbObjectId& styleId)
{
  if (const OdGiContextForDbDatabase* ctx = dbContext(pWd))
  {
    const OdGiTextStyle* cached = ctx->textStyle(styleId.stub());
    cached->loadStyleRec(ctx);
    return *cached;
  }
  OdGiTextStyle style = textStyleOf(pWd, styleId);
  style.loadStyleRec(pWd ? pWd->context() : nullptr);
  return style;
}

// The text's style as drawn: height, width factor, slant and mirrors.
void prepareStyle(const OdDbText* e, OdGiTextStyle& style, double& h, double& wf)
{
  h = usableHeight(e->height(), e, style);
  wf = e->widthFactor();
  if (!std::isfinite(wf) || wf <= 0)
    wf = 1.0;
  const double oblique = std::isfinite(e->oblique()) ? e->oblique() : 0.0;
  style.setTextSize(h);
  style.setXScale(wf);
  style.setObliquingAngle(oblique);
  if (e->isMirroredInX())
    style.setBackward(!style.isBackward());
  if (e->isMirroredInY())
    style.setUpsideDown(!style.isUpsideDown());
}

// Where the text starts and which way it runs, by its justification: the
// insertion point for left on the base line, else from the alignment point
// and the text's width in the style (aligned and fitted texts fill the
// span between their two points, changing the style's size or width).
OdGePoint3d justifiedStart(const OdDbText* e, const OdString& str, OdGiTextStyle& style, double h, double wf,
                           const OdGiContext* ctx, const OdGePoint3d& position, OdGeVector3d& dir)
{
  const OdGeVector3d n = safeNormal(e->normal());
  const double rot = std::isfinite(e->rotation()) ? e->rotation() : 0.0;
  dir = OdGeMatrix3d::planeToWorld(n) * OdGeVector3d(std::cos(rot), std::sin(rot), 0.0);
  OdGePoint3d p = position;
  const OdDb::TextHorzMode hm = e->horizontalMode();
  const OdDb::TextVertMode vm = e->verticalMode();
  if (hm != OdDb::kTextLeft || vm != OdDb::kTextBase)
  {
    const double width = odgiMeasureText(str, style, h, ctx);
    // A text moved by the view keeps its alignment: both points move.
    const OdGePoint3d align = e->alignmentPoint() + (position - e->position());
    if (hm == OdDb::kTextAlign || hm == OdDb::kTextFit)
    {
      // Between the two points: aligned scales the whole text, fit only
      // its width.
      const OdGeVector3d d = align - p;
      const double len = d.length();
      if (len > 1e-12 && std::isfinite(len))
      {
        dir = d / len;
        if (width > 0 && std::isfinite(width))
        {
          if (hm == OdDb::kTextAlign)
            style.setTextSize(h * len / width);
          else
            style.setXScale(wf * len / width);
        }
      }
    }
    else if (finite(align))
    {
      const OdGeVector3d up = n.crossProduct(dir);
      double dx = 0.0, dy = 0.0;
      if (hm == OdDb::kTextCenter || hm == OdDb::kTextMid)
        dx = -width / 2;
      else if (hm == OdDb::kTextRight)
        dx = -width;
      if (hm == OdDb::kTextMid)
        dy = -h / 2;
      else if (vm == OdDb::kTextTop)
        dy = -h;
      else if (vm == OdDb::kTextVertMid)
        dy = -h / 2;
      else if (vm == OdDb::kTextBottom)
        dy = h / 3;
      if (std::isfinite(dx) && std::isfinite(dy))
        p = align + dir * dx + up * dy;
    }
  }
  return p;
}

void drawSingleLine(const OdDbText* e, const OdString& str, OdGiWorldDraw* pWd, const OdGePoint3d& position)
{
  if (str.isEmpty())
    return;
  OdGiTextStyle style = loadedStyle(pWd, e->textStyle());
  double h = 0.0, wf = 1.0;
  prepareStyle(e, style, h, wf);
  const OdGeVector3d n = safeNormal(e->normal());
  OdGeVector3d dir;
  const OdGePoint3d p = justifiedStart(e, str, style, h, wf, pWd->context(), position, dir);
  if (!finite(p) || !finite(dir))
    return;
  auto draw = [&] { pWd->geometry().text(p, n, dir, str.c_str(), -1, false, &style); };
  draw();
  const double thickness = e->thickness();
  if (thickness != 0.0 && std::isfinite(thickness))
  {
    const double h = style.textSize(), ob = style.obliquingAngle();
    const OdGeVector3d u = dir * (h * style.xScale());
    const OdGeVector3d v = n.crossProduct(dir) * (h * std::cos(ob)) + dir * (h * std::sin(ob));
    const auto joins = strokeJoins(pWd, h / 50.0, [&](OdGiGeometrySimplifier& s) {
      s.textProc(p, u, v, str.c_str(), str.getLength(), false, &style);
    });
    drawThickness(pWd, n * thickness, joins, draw);
  }
}

void drawTextAsMText(const OdDbText* e, OdGiWorldDraw* pWd, const OdGiDrawOverrides& ov);

bool drawText(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* e = static_cast<const OdDbText*>(o);
  // A view may show other text (a filled-in field) at another place.
  const OdGiDrawOverrides* ov = pWd->drawOverrides();
  if (ov && ov->mtextAttachment > 0)
    drawTextAsMText(e, pWd, *ov);
  else if (ov && ov->hasText)
    drawSingleLine(e, ov->text, pWd, ov->textPosition);
  else
    drawSingleLine(e, e->textString(), pWd, e->position());
  return true;
}

bool drawAttributeDefinition(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  // Where it is defined, a definition shows its tag.
  const auto* e = static_cast<const OdDbAttributeDefinition*>(o);
  drawSingleLine(e, blockScopes().empty() || !e->isConstant() ? e->tag() : e->textString(), pWd, e->position());
  return true;
}

// What the multi-line text's own groups say of its lines and columns. Its
// column settings follow a "101 Embedded Object" group, whose codes reuse
// numbers of the text's own (44 is also the line spacing): only the groups
// before it count for the text.
struct MTextLayout
{
  double lineSpacing = 1.0;
  int columnType = 0;      // 0 none, 1 static, 2 dynamic
  double columnWidth = 0.0;
  double gutter = 0.0;
  double definedHeight = 0.0;
  bool autoHeight = false;
  std::vector<double> heights;   // of dynamic columns of their own heights
};

MTextLayout mtextLayout(const OdDbMText* e)
{
  MTextLayout out;
  const OdDbDxfGroups& g = e->dxfGroups();
  const OdDbDxfGroups::Section s = g.section("AcDbMText");
  if (!s.found())
    return out;
  bool embedded = false;
  for (std::size_t pos = s.begin; pos < s.end;)
  {
    const OdDbDxfGroups::Group grp = g.at(pos);
    pos += OdDbDxfGroups::kHeader + grp.value.size();
    if (grp.code == 101)
    {
      embedded = true;
      continue;
    }
    double d = 0.0;
    if (!OdDbDxfGroups::parseDouble(grp.value, d) || !std::isfinite(d))
      continue;
    if (!embedded && grp.code == 44)
      out.lineSpacing = d;
    else if (!embedded && grp.code == 46)
      out.definedHeight = d;
    else if (embedded && grp.code == 73)
      out.autoHeight = d != 0;
    else if (embedded && grp.code == 46 && out.heights.size() < 1000)
      out.heights.push_back(d);
    else if (embedded && grp.code == 71)
      // Static (1) and dynamic (2) columns; any other value, however large,
      // is no column layout.
      out.columnType = (d == 1.0 || d == 2.0) ? int(d) : 0;
    else if (embedded && grp.code == 44)
      out.columnWidth = d;
    else if (embedded && grp.code == 45)
      out.gutter = d;
  }
  return out;
}

// Multi-line text content laid out into runs at a height: answers the
// width and height of the laid-out text; col is the column of the
// attachment (1 to 9), which also aligns every line.
OdGePoint2d layoutMText(std::vector<OdGiMTextRun>& runs, const OdString& contents, OdGiTextStyle& style, double h,
                        double refWidth, const MTextLayout& layout, int att, const OdGiContext* ctx)
{
  style.setTextSize(h);
  if (!std::isfinite(refWidth) || refWidth < 0)
    refWidth = 0;
  double spacing = layout.lineSpacing;
  if (!std::isfinite(spacing) || spacing <= 0 || spacing > 100)
    spacing = 1.0;
  // Columns stand a column width and a gutter apart; the width also
  // breaks the lines within a column.
  double stride = 0.0;
  if (layout.columnType != 0 && layout.columnWidth > 0 && layout.gutter >= 0 &&
      std::isfinite(layout.columnWidth + layout.gutter))
  {
    stride = layout.columnWidth + layout.gutter;
    refWidth = layout.columnWidth;
  }
  const int col = att >= 1 && att <= 9 ? (att - 1) % 3 : 0;
  runs = odgiParseMText(contents, h);
  // Dynamic columns flow at the text's height, or at each column's own.
  std::vector<double> heights;
  if (layout.columnType == 2 && stride > 0)
  {
    if (layout.autoHeight && layout.definedHeight > 0)
      heights.push_back(layout.definedHeight);
    else if (!layout.autoHeight)
      heights = layout.heights;
  }
  return odgiLayoutMText(runs, style, refWidth, spacing, ctx, col, stride, heights);
}

// Multi-line text content laid out at a location: the attachment (1 to 9)
// says where the location sits on the text's box.
void drawMTextContents(OdGiWorldDraw* pWd, const OdString& contents, OdGiTextStyle style, double h, double refWidth,
                       const MTextLayout& layout, int att, const OdGePoint3d& location, const OdGeVector3d& normal,
                       OdGeVector3d dir)
{
  const int col = att >= 1 && att <= 9 ? (att - 1) % 3 : 0;
  const int row = att >= 1 && att <= 9 ? (att - 1) / 3 : 0;
  std::vector<OdGiMTextRun> runs;
  const OdGePoint2d size = layoutMText(runs, contents, style, h, refWidth, layout, att, pWd->context());
  const OdGeVector3d n = safeNormal(normal);
  dir = dir - n * dir.dotProduct(n);
  if (!finite(dir) || dir.isZeroLength())
    dir = OdGeMatrix3d::planeToWorld(n) * OdGeVector3d::kXAxis;
  dir.normalize();
  const OdGeVector3d up = n.crossProduct(dir);
  const double w = std::isfinite(size.x) ? size.x : 0.0, ht = std::isfinite(size.y) ? size.y : 0.0;
  const OdGePoint3d topLeft = location - dir * (col * w / 2) + up * (row * ht / 2);
  if (!finite(topLeft))
    return;
  odgiDrawMText(*pWd, runs, style, topLeft, n, dir);
}

// A single-line text a view shows as multi-line text (with the text's style
// or the drawing's standard one), in the text's plane and direction.
void drawTextAsMText(const OdDbText* e, OdGiWorldDraw* pWd, const OdGiDrawOverrides& ov)
{
  const OdString contents = ov.hasText ? ov.text : e->textString();
  if (contents.isEmpty())
    return;
  const OdGiTextStyle style = loadedStyle(pWd, ov.mtextOwnStyle ? e->textStyle() : OdDbObjectId());
  const double h = usableHeight(e->height(), e, style);
  const OdGeVector3d n = safeNormal(e->normal());
  const double rot = std::isfinite(e->rotation()) ? e->rotation() : 0.0;
  const OdGeVector3d dir = OdGeMatrix3d::planeToWorld(n) * OdGeVector3d(std::cos(rot), std::sin(rot), 0.0);
  drawMTextContents(pWd, contents, style, h, 0.0, MTextLayout(), ov.mtextAttachment,
                    ov.hasText ? ov.textPosition : e->position(), n, dir);
}

bool drawMText(const OdDbObject* o, OdGiWorldDraw* pWd)
{
  const auto* e = static_cast<const OdDbMText*>(o);
  const OdGiDrawOverrides* ov = pWd->drawOverrides();
  const bool replaced = ov && ov->hasText;
  const OdString contents = replaced ? ov->text : e->contents();
  if (contents.isEmpty())
    return true;
  const OdGiTextStyle style = loadedStyle(pWd, e->textStyle());
  MTextLayout layout = mtextLayout(e);
  if (ov && ov->lineSpacing > 0.0)
    layout.lineSpacing = ov->lineSpacing;
  drawMTextContents(pWd, contents, style, usableHeight(e->textHeight(), e, style), e->width(), layout,
                    int(e->attachment()), replaced ? ov->textPosition : e->location(), e->normal(), e->direction());
  return true;
}
} // namespace

void registerText()
{
  registerDrawFn(OdDbText::desc(), drawText);
  registerDrawFn(OdDbAttribute::desc(), drawText);
  registerDrawFn(OdDbAttributeDefinition::desc(), drawAttributeDefinition);
  registerDrawFn(OdDbMText::desc(), drawMText);
}
} // namespace dbdraw

namespace
{
// Fonts for measuring outside a drawing: those the text's database finds,
// through a drawing context of its own. A database with host services
// finds its fonts where they look (their font folders), as its drawing
// will: measured with a stand-in font, an aligned text would be placed by
// the stand-in's widths.
struct Measuring
{
  OdGiContextForDbDatabasePtr context;
  OdGiTextStyle style;
};
} // namespace

// The loaded style a text style record keeps for measuring, while the
// database stays as it was when the fonts were found.
class DbMeasuringStyles
{
public:
  static std::shared_ptr<const OdGiTextStyle> kept(const OdDbTextStyleTableRecord* record, OdUInt64 stamp,
                                                   const OdString& fallback)
  {
    std::lock_guard<std::mutex> hold(lock());
    if (record->m_measured && record->m_measuredStamp == stamp && record->m_measuredFallback == fallback)
      return record->m_measured;
    return nullptr;
  }
  static void keep(const OdDbTextStyleTableRecord* record, std::shared_ptr<const OdGiTextStyle> style,
                   OdUInt64 stamp, const OdString& fallback)
  {
    std::lock_guard<std::mutex> hold(lock());
    record->m_measured = std::move(style);
    record->m_measuredStamp = stamp;
    record->m_measuredFallback = fallback;
  }

private:
  // Texts may be measured on several threads at once.
  static std::mutex& lock()
  {
    static std::mutex m;
    return m;
  }
};

namespace
{
Measuring measuring(OdDbDatabase* pDb, const OdDbObjectId& styleId)
{
  Measuring m;
  if (pDb)
  {
    m.context = OdGiContextForDbDatabase::createObject();
    m.context->setDatabase(pDb);
    const OdDbObjectPtr object = styleId.isNull() ? OdDbObjectPtr() : styleId.openObject();
    const OdDbTextStyleTableRecord* record =
        object.isNull() ? nullptr : OdDbTextStyleTableRecord::cast(object.get()).get();
    const OdUInt64 stamp = pDb->changeStamp();
    const OdString fallback = odgiFallbackFont();
    if (record)
      if (const std::shared_ptr<const OdGiTextStyle> kept = DbMeasuringStyles::kept(record, stamp, fallback))
      {
        m.style = *kept;
        return m;
      }
    m.style = *m.context->textStyle(styleId.stub());
    const OdDbFontServicesPtr fonts =
        OdDbFontServices::cast(odrxSysRegistry()->getAt(OdString(L"OdDbFontServices")).get());
    if (pDb->appServices() && !fonts.isNull())
      fonts->loadStyleRec(m.style, pDb);
    else
      m.style.loadStyleRec(m.context.get());
    if (record)
      DbMeasuringStyles::keep(record, std::make_shared<const OdGiTextStyle>(m.style), stamp, fallback);
  }
  else
  {
    m.style = dbdraw::textStyleOf(nullptr, styleId);
    m.style.loadStyleRec(nullptr);
  }
  return m;
}

OdGePoint2d mtextSize(const OdDbMText* e)
{
  const OdString contents = e->contents();
  if (contents.isEmpty())
    return OdGePoint2d();
  Measuring m = measuring(e->database(), e->textStyle());
  std::vector<OdGiMTextRun> runs;
  const OdGePoint2d size =
      dbdraw::layoutMText(runs, contents, m.style, dbdraw::usableHeight(e->textHeight(), e, m.style), e->width(),
                          dbdraw::mtextLayout(e), int(e->attachment()), m.context.get());
  return OdGePoint2d(std::isfinite(size.x) ? size.x : 0.0, std::isfinite(size.y) ? size.y : 0.0);
}
} // namespace

double OdDbMText::actualWidth() const { return mtextSize(this).x; }
double OdDbMText::actualHeight() const { return mtextSize(this).y; }

void OdDbText::adjustAlignment(OdDbDatabase* pDb)
{
  assertWriteEnabled();
  const OdDb::TextHorzMode hm = horizontalMode();
  const OdDb::TextVertMode vm = verticalMode();
  // Left on the base line and the two-point modes place themselves.
  if ((hm == OdDb::kTextLeft && vm == OdDb::kTextBase) || hm == OdDb::kTextAlign || hm == OdDb::kTextFit)
    return;
  const OdString str = textString();
  Measuring m = measuring(database() ? database() : pDb, textStyle());
  double h = 0.0, wf = 1.0;
  dbdraw::prepareStyle(this, m.style, h, wf);
  OdGeVector3d dir;
  const OdGePoint3d p = dbdraw::justifiedStart(this, str, m.style, h, wf, m.context.get(), position(), dir);
  if (dbdraw::finite(p))
    setPosition(p);
}
