#include "dimensions/DgDimTextGeometryDraw.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <map>
#include <memory>
#include <mutex>

#include "database/DgDatabase.h"
#include "database/DgHostFontSearch.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimTextMeasurer.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgUnitDefinition.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgTableRecordClasses.h"
#include "models/DgViewClasses.h"
#include "symbology/DgDrawUtilities.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "text/DgTextEnvironmentCache.h"
#include "text/DgTextTableClasses.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGiGeometry.h"

namespace
{
constexpr double kZero = 1e-10;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;
const OdChar kSquare = 0x25A1;

// Runs a step at the end of a scope, also when the scope is left by an
// exception: a drawing step must never leave the traits changed.
template <class F> class AtScopeEnd
{
public:
  explicit AtScopeEnd(F f) : m_f(f) {}
  ~AtScopeEnd() { m_f(); }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
  F m_f;
};
template <class F> AtScopeEnd<F> atScopeEnd(F f)
{
  return AtScopeEnd<F>(f);
}

// The element of the id when it is a level; null for a null id or one
// that does not open. OdError(eNotThatKindOfClass) for another element.
OdDgElementPtr openLevelOf(const OdDgElementId& id)
{
  if (id.isNull())
    return OdDgElementPtr();
  OdDgElementPtr e = id.openObject();
  if (!e.isNull() && !e->isKindOf(OdDgLevelTableRecord::desc()))
    throw OdError(eNotThatKindOfClass);
  return e;
}

// The line style record of a resolved entry number; null for a number
// the table neither holds nor knows as a standard style (the table answers
// solid for those).
OdDgElementId lineStyleRecordOf(OdDgDatabase* database, OdInt32 entry)
{
  OdSmartPtr<OdDgLineStyleTable> table = database ? database->getLineStyleTable() : OdSmartPtr<OdDgLineStyleTable>();
  if (table.isNull() || entry < 0)
    return OdDgElementId();
  const OdDgElementId id = table->getAtByEntryId(static_cast<OdUInt32>(entry), false);
  if (entry != 0 && id == table->getAtByEntryId(0u, false))
    return OdDgElementId();
  return id;
}

OdDbStub* stubOf(const OdDgElementId& id)
{
  return reinterpret_cast<OdDbStub*>(id.stub());
}

OdGeVector3d upOf(const OdGeVector3d& X, const OdGeVector3d& N)
{
  OdGeVector3d Y = X;
  Y.rotateBy(kHalfPi, N);
  return Y;
}

// The first index of `what` in `s` from `from`, -1 when none.
int findFrom(const OdString& s, const OdString& what, int from)
{
  if (from < 0 || from > s.getLength())
    return -1;
  return s.find(what.c_str(), from);
}
int findCharFrom(const OdString& s, OdChar c, int from)
{
  for (int i = from < 0 ? 0 : from; i < s.getLength(); ++i)
    if (s[i] == c)
      return i;
  return -1;
}
} // namespace

OdDgTextDecorations::OdDgTextDecorations()
{
  std::memset(switches, 0, sizeof switches);
}

void drawUnlessAborted(OdGiSubEntityTraits& traits, const OdCmEntityColor& color)
{
  if (!(traits.lockFlags() & 0x1u))
    traits.setTrueColor(color);
}

void applyDimTextFont(const OdDgFontTableRecord& font, OdDgDatabase* database, bool bold, bool italic,
                      OdGiTextStyle& style)
{
  if (font.getType() == 2)
  {
    // The face names the font: a file or big font the text style named
    // for another font would stand in its way.
    style.setFileName(OdString());
    style.setBigFontFileName(OdString());
    style.setFont(font.getName(), bold, italic, 0, 0);
  }
  else
  {
    // Named by file, without a typeface; only an SHX font keeps the
    // style's big font.
    const OdString bigFont = style.bigFontFileName();
    style.setFont(OdString(), false, false, 0, 0);
    style.setFileName(font.getName());
    style.setBigFontFileName(font.getType() == 1 ? bigFont : OdString());
  }
  if (database)
  {
    const OdDgHostFontSearch context(database);
    style.loadStyleRec(&context);
  }
}

namespace
{
double textStyleLengthFactor(const OdDgModel* model)
{
  // The style keeps its lengths in the units of the file's first model;
  // the dimension lives in its own.
  double f = 1.0;
  OdDgDatabase* db = model ? model->database() : nullptr;
  OdDgModelTablePtr models = db ? db->getModelTable() : OdDgModelTablePtr();
  if (model && !models.isNull())
  {
    OdDgModelPtr reference;
    for (const OdDgElementId& id : models->members())
    {
      if (id.isNull() || id.isErased())
        continue;
      reference = OdDgModel::cast(id.openObject().get());
      break;
    }
    if (!reference.isNull())
    {
      const UnitDefinition own = model->getMasterUnit(), ref = reference->getMasterUnit();
      const double u = reference->convertUORsToWorkingUnits(1.0);
      const double g = u * (own.numerator / own.denominator) * (ref.denominator / ref.numerator);
      if (std::isfinite(g) && g > 0.0)
        f = g;
    }
  }
  return f;
}

// The decorations a style gives, its lengths as stored.
void fillStoredTextStyleDecorations(const OdDgTextStyleTableRecord& textStyle, OdDgTextDecorations& d)
{
  d.set(OdDgTextDecorations::kOverline, textStyle.getOverlineFlag());
  d.set(OdDgTextDecorations::kBackground, textStyle.getBackgroundFlag());
  d.fillColor = textStyle.getBackgroundFillColor();
  d.borderColor = textStyle.getBackgroundColor();
  d.borderWeight = textStyle.getBackgroundWeight();
  d.borderLineStyle = textStyle.getBackgroundLineStyle();
  const OdGePoint2d border = textStyle.getBackgroundBorder();
  d.borderMarginX = border.x;
  d.borderMarginY = border.y;
  d.underlineOffset = textStyle.getUnderlineOffset();
  d.set(OdDgTextDecorations::kUnderlineStyle, textStyle.getUnderlineStyleFlag());
  d.underlineColor = textStyle.getUnderlineColor();
  d.underlineWeight = textStyle.getUnderlineWeight();
  d.underlineLineStyle = textStyle.getUnderlineLineStyle();
  d.overlineOffset = textStyle.getOverlineOffset();
  d.set(OdDgTextDecorations::kOverlineStyle, textStyle.getOverlineStyleFlag());
  d.overlineColor = textStyle.getOverlineColor();
  d.overlineWeight = textStyle.getOverlineWeight();
  d.overlineLineStyle = textStyle.getOverlineLineStyle();
}

// The lengths are taken scaled: the style element itself is never changed
// while a dimension draws.
void scaleTextStyleLengths(OdDgTextDecorations& d, double f)
{
  d.borderMarginX *= f;
  d.borderMarginY *= f;
  d.underlineOffset *= f;
  d.overlineOffset *= f;
}
} // namespace

void fillTextStyleDecorations(const OdDgTextStyleTableRecord* textStyle, OdDgTextDecorations& d,
                              const OdDgModel* model)
{
  if (!textStyle)
    return;
  fillStoredTextStyleDecorations(*textStyle, d);
  scaleTextStyleLengths(d, textStyleLengthFactor(model));
}

namespace
{
// A kit style set up from a text style and a font entry depends on the
// database's text style and font tables, the style's own fields and name
// and the values of the block, never on the dimension: it is kept with the
// tables (dropped when one of them changes) and every later string with
// the same values takes it from here instead of reading the style and
// looking up and loading the fonts again. A dimension's own style is a
// record of no table, made anew with each layout: it is known by what it
// holds, not by where it lives.
struct DimTextStyleKey
{
  bool ownStyle = false; // false: the database's default style
  OdDgByteArray styleData;
  std::wstring styleName;
  OdUInt32 fontEntryId = 0;
  // Sizes are told apart by their bits: a NaN is a key like any other.
  std::uint64_t textHeight = 0, textWidth = 0;
  unsigned switches = 0;

  bool operator<(const DimTextStyleKey& o) const
  {
    return std::tie(ownStyle, styleData, styleName, fontEntryId, textHeight, textWidth, switches) <
           std::tie(o.ownStyle, o.styleData, o.styleName, o.fontEntryId, o.textHeight, o.textWidth, o.switches);
  }
};

std::uint64_t bitsOf(double v)
{
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

struct DimTextStyleEntry
{
  OdGiTextStyle style;
  // What a style of the block's own gives, lengths as stored.
  OdDgTextDecorations storedDecorations;
};

struct DimTextStyleCache
{
  // Enough for every distinct block of a large drawing; beyond it the
  // cache starts over rather than grow without bound.
  static constexpr std::size_t kMostEntries = 4096;
  std::mutex lock;
  std::map<DimTextStyleKey, DimTextStyleEntry> entries;
};

// The key of a block's style set-up; false when the set-up cannot be kept:
// no database, or a style whose values come from elsewhere than its fields
// and the database's tables (a kind of its own, another database's).
bool dimTextStyleKeyOf(OdDgDatabase* db, const OdDgDimTextStyleSource& source, DimTextStyleKey& key)
{
  if (!db)
    return false;
  if (const OdDgTextStyleTableRecord* style = source.textStyle)
  {
    if (style->isA() != OdDgTextStyleTableRecord::desc() || style->recordDatabase() != db)
      return false;
    key.ownStyle = true;
    key.styleData = style->ownData();
    key.styleName = style->getName().c_str();
  }
  key.fontEntryId = source.fontEntryId;
  key.textHeight = bitsOf(source.textHeight);
  key.textWidth = bitsOf(source.textWidth);
  key.switches = (source.textStyleFlag ? 1u : 0u) | (source.ownBoldItalic ? 2u : 0u) | (source.bold ? 4u : 0u) |
                 (source.italic ? 8u : 0u) | (source.verticalOffWithTrueType ? 16u : 0u);
  return true;
}

// The kit style of a block as the tables give it; false when there is no
// style element to set it up from (the drawing context's default style
// is then in `style`).
bool makeDimTextStyle(OdDgDatabase* db, const OdGiCommonDraw* drawContext, const OdDgDimTextStyleSource& source,
                      OdGiTextStyle& style)
{
  const OdDgTextStyleTableRecord* textStyle = source.textStyle;
  const OdDgTextStyleTableRecordPtr defaultStyle =
    textStyle ? OdDgTextStyleTableRecordPtr() : OdDgTextStyleTable::defaultStyleOf(db);
  if (!textStyle)
    textStyle = defaultStyle.get();
  OdDgFontTableRecordPtr font = db ? OdDgFontTable::getFontOrDefault(db, source.fontEntryId) : OdDgFontTableRecordPtr();

  style = OdGiTextStyle();
  if (textStyle)
    textStyle->getGiTextStyle(style);
  else if (const OdGiContextForDgDatabase* dg =
             OdGiContextForDgDatabase::fromContext(drawContext ? drawContext->context() : nullptr))
    dg->getDefaultTextStyle(style);
  style.setTextSize(source.textHeight);
  const double widthFactor = source.textWidth / source.textHeight;
  style.setXScale(std::isfinite(widthFactor) && widthFactor > 0.0 ? widthFactor : 1.0);
  style.setUnderlined(source.textStyleFlag);

  if (!font.isNull())
  {
    const bool trueType = font->getType() == 2;
    const bool bold = source.ownBoldItalic ? source.bold : (textStyle && textStyle->getBoldFlag());
    const bool italic = source.ownBoldItalic ? source.italic : (textStyle && textStyle->getItalicFlag());
    applyDimTextFont(*font, db, trueType && bold, trueType && italic, style);
    if (trueType && source.verticalOffWithTrueType)
      style.setVertical(false);
  }
  style.setBackward(false);
  style.setUpsideDown(false);
  return textStyle != nullptr;
}
} // namespace

bool setUpDimTextStyle(const OdDgDimension* dimension, const OdGiCommonDraw* drawContext,
                       const OdDgDimTextStyleSource& source, OdGiTextStyle& style, OdDgTextDecorations& decorations)
{
  OdDgDatabase* db = dimension ? dimension->database() : nullptr;
  decorations = OdDgTextDecorations();
  bool fromStyle = false;
  DimTextStyleKey key;
  const std::shared_ptr<const OdDgTextTables> tables =
    dimTextStyleKeyOf(db, source, key) ? odDgTextTablesOf(db) : nullptr;
  DimTextStyleCache* cache = tables ? &tables->derived<DimTextStyleCache>() : nullptr;
  bool found = false;
  if (cache)
  {
    std::lock_guard<std::mutex> lock(cache->lock);
    const auto it = cache->entries.find(key);
    if (it != cache->entries.end())
    {
      style = it->second.style;
      decorations = it->second.storedDecorations;
      fromStyle = found = true;
    }
  }
  if (!found)
  {
    fromStyle = makeDimTextStyle(db, drawContext, source, style);
    if (source.textStyle)
      fillStoredTextStyleDecorations(*source.textStyle, decorations);
    // Without a style element the drawing context gave the style: that is
    // not the tables' to keep.
    if (cache && fromStyle)
    {
      std::lock_guard<std::mutex> lock(cache->lock);
      if (cache->entries.size() >= DimTextStyleCache::kMostEntries)
        cache->entries.clear();
      cache->entries.emplace(key, DimTextStyleEntry{style, decorations});
    }
  }

  decorations.set(OdDgTextDecorations::kUnderline, source.textStyleFlag);
  // Only a style of the block's own gives decorations: the default style
  // found through the table does not. Their lengths follow the model the
  // dimension lives in, which is no part of the tables.
  bool decorated = false;
  if (source.textStyle && dimension)
  {
    OdDgElementId modelId = dimension->getRootModelId();
    if (modelId.isNull() && db)
      modelId = db->getActiveModelId();
    if (!modelId.isNull())
    {
      OdDgElementPtr e = modelId.openObject();
      if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(e.get()))
      {
        scaleTextStyleLengths(decorations, textStyleLengthFactor(model));
        decorated = true;
      }
    }
  }
  if (!decorated)
  {
    const bool underline = decorations.is(OdDgTextDecorations::kUnderline);
    decorations = OdDgTextDecorations();
    decorations.set(OdDgTextDecorations::kUnderline, underline);
  }
  return fromStyle;
}

void applyDimensionSymbology(const OdGiCommonDraw* drawContext, const OdDgElementId& levelId, OdDgDatabase* database,
                             OdUInt32 colorIndex, OdUInt32 weight, OdInt32 lineStyle, bool& applyColor,
                             bool& applyWeight, bool& applyLineStyle)
{
  const OdGiContextForDgDatabase* context =
    drawContext && database ? OdGiContextForDgDatabase::fromContext(drawContext->context()) : nullptr;
  if (!context)
  {
    applyColor = applyWeight = applyLineStyle = false;
    return;
  }
  OdGiSubEntityTraits& traits = drawContext->subEntityTraits();
  const OdSmartPtr<OdGiAuxDataForDgDatabase> aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&traits);
  const OdDgElementPtr level = openLevelOf(translateIdForDrawing(levelId, aux.get()));
  const OdDgViewPtr view = context->openView();

  if (applyColor)
  {
    OdCmEntityColor color(OdCmEntityColor::kByColor);
    const bool parentColor = OdGiAuxDataForDgDatabase::getDisplayFlag10(aux.get(), view.get());
    if (context->resolveColor(colorIndex, color, level.get(), aux.get(), parentColor, database))
      drawUnlessAborted(traits, color);
    else
      applyColor = false;
  }
  if (applyWeight)
  {
    OdInt32 resolved = 0;
    if (OdGiAuxDataForDgDatabase::getDisplayFlag3(aux.get(), view.get()) &&
        context->resolveLineWeight(static_cast<OdInt32>(weight), resolved, level.get(), aux.get(), true, true))
      traits.setLineWeight(resolved);
    else
      applyWeight = false;
  }
  if (applyLineStyle)
  {
    OdInt32 entry = 0;
    const OdDgElementId id = context->resolveLineStyle(lineStyle, entry, level.get(), aux.get(), true)
                               ? lineStyleRecordOf(database, entry)
                               : OdDgElementId();
    if (!id.isNull())
      traits.setLineType(stubOf(id));
    else
      applyLineStyle = false;
  }
}

// ---------------------------------------------------------------------------
// The string drawer

// What a trait change resolves its value with: the DGN context behind the
// traits, the drawing data they carry and the level.
struct OdDgDimTextGeometryDraw::Resolution
{
  const OdGiContextForDgDatabase* context = nullptr;
  OdSmartPtr<OdGiAuxDataForDgDatabase> aux;
  OdDgElementPtr level;
};

OdDgDimTextGeometryDraw::OdDgDimTextGeometryDraw() = default;

OdDgDimTextGeometryDraw::~OdDgDimTextGeometryDraw() = default;

void OdDgDimTextGeometryDraw::takeDiameterSymbol(const OdDgDimension* dimension)
{
  if (!dimension)
    return;
  OdSmartPtr<OdDgDimOption> option = dimension->getOption(OdDgDimOption::kDiameterSymbol);
  if (option.isNull())
    return;
  if (!option->isKindOf(OdDgDimOptionDiameterSymbol::desc()))
    throw OdError(eNotThatKindOfClass);
  const OdDgDimOptionSymbol* symbol = static_cast<const OdDgDimOptionSymbol*>(option.get());
  m_symbolFont = static_cast<OdUInt32>(symbol->getSymbolFont());
  m_symbolChar = symbol->getSymbolChar();
  m_defaultDiameterSymbol = false;
}

bool OdDgDimTextGeometryDraw::resolution(OdGiSubEntityTraits& traits, Resolution& r) const
{
  r.context = OdGiContextForDgDatabase::fromDrawContext(&traits);
  if (!r.context)
    return false;
  r.aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&traits);
  r.level = openLevelOf(m_level);
  return true;
}

void OdDgDimTextGeometryDraw::resetChanges()
{
  m_color.reset();
  m_lineType.reset();
  m_lineWeight.reset();
  m_fillType.reset();
}

void OdDgDimTextGeometryDraw::setColor(OdUInt32 colorIndex, bool parentColor)
{
  if (!m_worldDraw)
    return;
  OdGiSubEntityTraits& traits = m_worldDraw->subEntityTraits();
  Resolution r;
  if (!resolution(traits, r))
    return;
  OdCmEntityColor color(OdCmEntityColor::kByColor);
  if (!r.context->resolveColor(colorIndex, color, r.level.get(), r.aux.get(), parentColor, m_database))
    return;
  if (traits.lockFlags() & 0x1u)
    return;
  m_color.changing(traits.trueColor());
  drawUnlessAborted(traits, color);
}

void OdDgDimTextGeometryDraw::restoreColor()
{
  m_color.restore([this](const OdCmEntityColor& c) {
    if (m_worldDraw)
      drawUnlessAborted(m_worldDraw->subEntityTraits(), c);
  });
}

void OdDgDimTextGeometryDraw::setLineWeight(OdUInt32 weight)
{
  if (!m_worldDraw)
    return;
  OdGiSubEntityTraits& traits = m_worldDraw->subEntityTraits();
  Resolution r;
  if (!resolution(traits, r))
    return;
  OdInt32 resolved = 0;
  if (!r.context->resolveLineWeight(static_cast<OdInt32>(weight), resolved, r.level.get(), r.aux.get(), true, true))
    return;
  m_lineWeight.changing(traits.lineWeight());
  traits.setLineWeight(resolved);
}

void OdDgDimTextGeometryDraw::restoreLineWeight()
{
  m_lineWeight.restore([this](int weight) {
    if (m_worldDraw)
      m_worldDraw->subEntityTraits().setLineWeight(weight);
  });
}

void OdDgDimTextGeometryDraw::setLineStyle(OdInt32 lineStyle)
{
  if (!m_worldDraw || !m_database)
    return;
  OdGiSubEntityTraits& traits = m_worldDraw->subEntityTraits();
  Resolution r;
  if (!resolution(traits, r))
    return;
  OdInt32 entry = 0;
  if (!r.context->resolveLineStyle(lineStyle, entry, r.level.get(), r.aux.get(), true))
    return;
  const OdDgElementId id = lineStyleRecordOf(m_database, entry);
  if (id.isNull())
    return;
  m_lineType.changing(traits.lineType());
  traits.setLineType(stubOf(id));
}

void OdDgDimTextGeometryDraw::restoreLineStyle()
{
  m_lineType.restore([this](OdDbStub* lineType) {
    if (m_worldDraw)
      m_worldDraw->subEntityTraits().setLineType(lineType);
  });
}

void OdDgDimTextGeometryDraw::setFillType(OdGiFillType fillType)
{
  if (!m_worldDraw)
    return;
  OdGiSubEntityTraits& traits = m_worldDraw->subEntityTraits();
  m_fillType.changing(traits.fillType());
  traits.setFillType(fillType);
}

void OdDgDimTextGeometryDraw::restoreFillType()
{
  m_fillType.restore([this](OdGiFillType fillType) {
    if (m_worldDraw)
      m_worldDraw->subEntityTraits().setFillType(fillType);
  });
}

double OdDgDimTextGeometryDraw::slantDivisor(const OdDgTextDecorations& d)
{
  // Slanted italic text is drawn along a tilted Y, so its heights grow.
  if (d.is(OdDgTextDecorations::kItalic) && std::fabs(d.slantAngle - kHalfPi) > kZero)
  {
    const double c = std::cos(d.slantAngle);
    if (std::fabs(c) > kZero)
      return c;
  }
  return 1.0;
}

void OdDgDimTextGeometryDraw::drawBackground(const OdDgTextDecorations& d, double length, double height,
                                             const OdGePoint3d& P, const OdGeVector3d& X, const OdGeVector3d& Y)
{
  const double k = slantDivisor(d);
  const double mx = d.borderMarginX, my = d.borderMarginY / k;
  const double W = length + 2.0 * mx, V = height / k + 2.0 * my;
  const OdGePoint3d A = P - mx * X - my * Y;
  const OdGePoint3d pts[5] = {A, A + W * X, A + W * X + V * Y, A + V * Y, A};

  // Colour 255 is the background colour itself: it must not be replaced
  // by a parent cell's colour.
  setColor(d.fillColor, d.fillColor != 255);
  setFillType(kOdGiFillAlways);
  m_worldDraw->geometry().polygon(5, pts);
  restoreFillType();

  const LineSymbology border{d.borderColor, d.borderColor != 255, d.borderWeight,
                             static_cast<OdInt32>(d.borderLineStyle)};
  drawDecorationLine(5, pts, &border);
}

void OdDgDimTextGeometryDraw::drawUnderline(const OdDgTextDecorations& d, double length, const OdGePoint3d& P,
                                            const OdGeVector3d& X, const OdGeVector3d& Y)
{
  const OdGePoint3d S = P - (d.underlineOffset / slantDivisor(d)) * Y;
  const OdGePoint3d pts[2] = {S, S + length * X};
  const LineSymbology own{d.underlineColor, true, d.underlineWeight, static_cast<OdInt32>(d.underlineLineStyle)};
  drawDecorationLine(2, pts, d.is(OdDgTextDecorations::kUnderlineStyle) ? &own : nullptr);
}

void OdDgDimTextGeometryDraw::drawOverline(const OdDgTextDecorations& d, double length, double height,
                                           const OdGePoint3d& P, const OdGeVector3d& X, const OdGeVector3d& Y)
{
  const OdGePoint3d S = P + ((height + d.overlineOffset) / slantDivisor(d)) * Y;
  const OdGePoint3d pts[2] = {S, S + length * X};
  const LineSymbology own{d.overlineColor, true, d.overlineWeight, static_cast<OdInt32>(d.overlineLineStyle)};
  drawDecorationLine(2, pts, d.is(OdDgTextDecorations::kOverlineStyle) ? &own : nullptr);
}

void OdDgDimTextGeometryDraw::drawDecorationLine(OdInt32 n, const OdGePoint3d* pts, const LineSymbology* s)
{
  if (s)
  {
    setColor(s->color, s->parentColor);
    setLineWeight(s->weight);
    setLineStyle(s->lineStyle);
  }
  m_worldDraw->geometry().polyline(n, pts, nullptr, nullptr, -1);
  restoreColor();
  restoreLineWeight();
  restoreLineStyle();
}

void OdDgDimTextGeometryDraw::drawSlash(double charWidth, double height, const OdGePoint3d& P, const OdGeVector3d& X,
                                        const OdGeVector3d& Y)
{
  const OdGePoint3d pts[2] = {P - (charWidth / 2) * X + (height / 2) * Y,
                              P + (charWidth / 2) * X + (1.5 * height) * Y};
  m_worldDraw->geometry().polyline(2, pts, nullptr, nullptr, -1);
}

double OdDgDimTextGeometryDraw::measureMaxX(const OdString& string, double height, const OdGiTextStyle& style) const
{
  if (m_worldDraw && m_database)
  {
    OdDgDimTextMeasurer measurer;
    measurer.setUpFromStyle(m_worldDraw, m_database, style, m_measuringFont);
    OdGeExtents3d box;
    if (measurer.measure(string, false, box, false, height, 0.0))
      return box.maxPoint().x;
  }
  const double xScale = style.xScale() > 0.0 ? style.xScale() : 1.0;
  return static_cast<double>(string.getLength()) * height * xScale;
}

int OdDgDimTextGeometryDraw::symbolBlankCount(const OdString& string, double height, const OdGiTextStyle& style) const
{
  const bool diameter = string.find(L"%%c") >= 0;
  const bool square = findCharFrom(string, kSquare, 0) >= 0;
  // Without a symbol nothing is replaced, whatever the count: most strings
  // are spared measuring a blank.
  if (!diameter && !square)
    return 1;
  // The option's character takes the place of one character.
  if (diameter && !square && !m_defaultDiameterSymbol)
    return 1;
  return height * 0.5 > measureMaxX(OdString(L" "), height, style) ? 2 : 1;
}

OdString OdDgDimTextGeometryDraw::replaceSymbols(const OdString& string, int n, std::vector<int>& diameterPositions,
                                                 std::vector<int>& squarePositions)
{
  const OdString code(L"%%c");
  int p1 = findFrom(string, code, 0), p2 = findCharFrom(string, kSquare, 0), s = 0;
  while (p1 != -1 || p2 != -1)
  {
    if (p1 != -1 && (p1 < p2 || p2 == -1))
    {
      diameterPositions.push_back(p1 - s);
      p1 = findFrom(string, code, p1 + 3);
      s += 3 - n;
    }
    else
    {
      squarePositions.push_back(p2 - s);
      p2 = findCharFrom(string, kSquare, p2 + 1);
      s = s - n + 1;
    }
  }
  const OdString run = n == 2 ? OdString(L"  ") : OdString(L" ");
  OdString out = string;
  const int len = string.getLength();
  if (len > 4 && string.left(3) == code)
    out = run + OdString(L" ") + string.mid(3);
  else if (len > 5 && string.left(4) == OdString(L"S%%c"))
    out = OdString(L"S") + run + OdString(L" ") + string.mid(4);
  else if (len > 1 && string[0] == kSquare)
    out = run + OdString(L" ") + string.mid(1);
  out.replace(code.c_str(), run.c_str());
  OdString square;
  square += kSquare;
  out.replace(square.c_str(), run.c_str());
  return out;
}

void OdDgDimTextGeometryDraw::drawSymbols(int kind, const std::vector<int>& positions, const OdGePoint3d& P,
                                          const OdGeVector3d& X, const OdGeVector3d& N, double H,
                                          const OdGiTextStyle& style, const OdString& string)
{
  if (positions.empty() || !m_worldDraw)
    return;
  const OdGeVector3d Y = upOf(X, N);
  double w = 0.0;
  for (std::size_t i = 0; i < positions.size(); ++i)
  {
    const int p = positions[i];
    double x0 = p > 0 ? measureMaxX(string.left(p), H, style) : 0.0;
    if (i == 0)
    {
      const OdString probe = p == string.getLength() - 1 ? string : string.left(p + 1);
      const double d = measureMaxX(probe, H, style) - x0;
      w = 2.0 * d < H ? 2.0 * d : d;
    }
    // A symbol at the very start moves left by a fifth of its width.
    if (std::fabs(x0) <= kZero)
      x0 -= 0.2 * w;
    const OdGePoint3d Q = P + x0 * X;
    const OdGePoint3d C = p <= 1 ? Q + (0.5 * w) * X + (0.5 * H) * Y : Q + (w - 1.2 * H * 0.5) * X + (0.5 * H) * Y;
    double size = H > w ? 0.9 * w : 0.9 * H;
    if (p <= 1)
      size = 0.9 * H;
    const double r = 0.5 * size;
    if (kind == 0)
    {
      if (m_defaultDiameterSymbol)
      {
        m_worldDraw->geometry().circularArc(C, r, N, X, kTwoPi, kOdGiArcSimple);
        const OdGePoint3d slash[2] = {C - r * X - r * Y, C + r * X + r * Y};
        m_worldDraw->geometry().polyline(2, slash, nullptr, nullptr, -1);
      }
      else
        drawOptionSymbol(Q, X, N, style);
    }
    else
    {
      const OdGePoint3d box[5] = {C - r * X - r * Y, C - r * X + r * Y, C + r * X + r * Y, C + r * X - r * Y,
                                  C - r * X - r * Y};
      m_worldDraw->geometry().polyline(5, box, nullptr, nullptr, -1);
    }
  }
}

void OdDgDimTextGeometryDraw::drawOptionSymbol(const OdGePoint3d& Q, const OdGeVector3d& X, const OdGeVector3d& N,
                                               const OdGiTextStyle& style)
{
  if (!m_worldDraw)
    return;
  OdGiTextStyle symbolStyle = style;
  OdSmartPtr<OdDgFontTable> fonts = m_database ? m_database->getFontTable(kDgOpenForRead) : OdSmartPtr<OdDgFontTable>();
  if (!fonts.isNull())
    if (OdDgFontTableRecordPtr font = fonts->getFont(m_symbolFont))
      applyDimTextFont(*font, m_database, symbolStyle.isBold(), symbolStyle.isItalic(), symbolStyle);
  const OdChar c = static_cast<OdChar>(m_symbolChar);
  m_worldDraw->geometry().text(Q, N, X, &c, 1, false, &symbolStyle);
}

void OdDgDimTextGeometryDraw::drawString(OdDgDatabase* database, const OdDgElementId& levelId, OdGiWorldDraw* worldDraw,
                                         OdUInt32 colorIndex, bool colorFlag, double length, double charWidth,
                                         double height, const OdGePoint3d& P, const OdGeVector3d& X,
                                         const OdGeVector3d& Y, const OdGeVector3d& N, OdGiTextStyle& style,
                                         OdString string, OdDgTextDecorations decorations)
{
  if (!worldDraw)
    return;
  m_database = database;
  m_worldDraw = worldDraw;
  const OdSmartPtr<OdGiAuxDataForDgDatabase> aux =
    OdGiAuxDataForDgDatabase::fromSubEntityTraits(&worldDraw->subEntityTraits());
  m_level = translateIdForDrawing(levelId, aux.get());

  style.setVertical(false);
  resetChanges();
  // Whatever happens below, the traits leave as they came.
  const auto restore = atScopeEnd([this] {
    restoreLineStyle();
    restoreLineWeight();
    restoreFillType();
    restoreColor();
  });
  if (colorFlag)
    setColor(colorIndex, true);
  setLineStyle(0);

  if (decorations.is(OdDgTextDecorations::kBackground))
    drawBackground(decorations, length, height, P, X, Y);
  // The kit's own underline and overline are never used: the decorations
  // draw them with their own symbology.
  style.setUnderlined(false);
  if (decorations.is(OdDgTextDecorations::kUnderline))
    drawUnderline(decorations, length, P, X, Y);
  style.setOverlined(false);
  if (decorations.is(OdDgTextDecorations::kOverline))
    drawOverline(decorations, length, height, P, X, Y);
  if (decorations.switches[OdDgTextDecorations::kSlashCodeA] == 2 &&
      decorations.switches[OdDgTextDecorations::kSlashCodeB] == 2)
    drawSlash(charWidth, height, P, X, Y);

  if (colorFlag)
    setColor(colorIndex, true);
  setLineStyle(0);
  setFillType(kOdGiFillAlways);

  std::vector<int> diameters, squares;
  const OdString drawn = replaceSymbols(string, symbolBlankCount(string, height, style), diameters, squares);
  worldDraw->geometry().text(P, N, X, drawn.c_str(), drawn.getLength(), false, &style);
  drawSymbols(0, diameters, P, X, N, height, style, drawn);
  drawSymbols(1, squares, P, X, N, height, style, drawn);
}
