// Tags as drawables: the value text placed by the tag's origin, offset,
// orientation and justification, drawn with the tag's font and sizes, and
// an underline and overline of the tag's own; their extents and when a
// view shows them.
#include <cmath>

#include "cells/DgSharedCellElements.h"
#include "database/DgDatabase.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "symbology/DgDrawUtilities.h"
#include "elements/DgTextRecord.h"
#include "levels/DgElementDrawSymbology.h"
#include "levels/DgLevelClasses.h"
#include "models/DgViewClasses.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "tags/DgTagElements.h"
#include "text/DgTextDraw.h"
#include "storage/DgElementIterator.h"
#include "text/DgTextEnvironmentCache.h"
#include "text/DgTextTableClasses.h"
#include "elements/DgUnitDefinition.h"
#include "OdGeMatrix3d.h"
#include "OdGiGeometry.h"
#include "OdGiDrawable.h"
#include "OdGiTextStyle.h"
#include "tables/DgTables.h"

OdGeMatrix3d odDgTagRotationRows(const double q[4]);

namespace
{
constexpr double kZero = 1e-10;
constexpr double kSizeUnit = 0.006;

// The text's axes: along, across and its normal.
struct TagAxes
{
  OdGeVector3d x, y, normal;
};

// 3D: the rows of the quaternion's matrix (four zeros count as the
// identity); 2D: the rotation by the stored angle.
TagAxes axesOf(const OdDgTagElement::Fields& f, bool threeD)
{
  TagAxes a;
  if (threeD)
  {
    double q[4] = {f.rotation[0], f.rotation[1], f.rotation[2], f.rotation[3]};
    if (q[0] == 0 && q[1] == 0 && q[2] == 0 && q[3] == 0)
      q[0] = 1;
    const OdGeMatrix3d r = odDgTagRotationRows(q);
    a.x = OdGeVector3d(r.entry[0][0], r.entry[0][1], r.entry[0][2]);
    a.y = OdGeVector3d(r.entry[1][0], r.entry[1][1], r.entry[1][2]);
    a.normal = OdGeVector3d(r.entry[2][0], r.entry[2][1], r.entry[2][2]);
  }
  else
  {
    const double angle = f.rotation[0];
    a.x = OdGeVector3d(std::cos(angle), std::sin(angle), 0);
    a.y = OdGeVector3d(-std::sin(angle), std::cos(angle), 0);
    a.normal = OdGeVector3d::kZAxis;
  }
  return a;
}

// The tag's text as a text record at the origin, facing along its axes:
// what the text subsystem measures and draws with the tag's font.
OdDgTextRecord textRecordOf(const OdDgTagElement::Fields& f, bool threeD, const OdString& text, double height,
                            double width)
{
  OdDgTextRecord r(threeD);
  r.setFontEntryId(f.fontEntryId);
  r.setText(text);
  r.setCharacterHeight(height);
  r.setCharacterWidth(width);
  if (threeD)
  {
    double q[4] = {f.rotation[0], f.rotation[1], f.rotation[2], f.rotation[3]};
    if (q[0] == 0 && q[1] == 0 && q[2] == 0 && q[3] == 0)
      q[0] = 1;
    r.setOrientation(OdGeQuaternion(q[0], q[1], q[2], q[3]));
  }
  else
    r.setRotationAngle(f.rotation[0]);
  return r;
}

// The measured length of the text along its x direction; 0 for no text.
double measuredLength(const OdDgTextRecord& text, const OdDgTextEnvironment& env, const TagAxes& axes)
{
  if (text.getText().isEmpty())
    return 0.0;
  OdGePoint3d corners[4];
  odDgTextBoxPoints(text, env, corners);
  return std::fabs((corners[1] - corners[0]).dotProduct(axes.x));
}

// The shift of the text position for a justification code (low 5 bits),
// along the text's axes, with dx and dy the text's extent beyond the
// mirror shifts.
OdGeVector3d justificationShift(int code, const TagAxes& a, double dx, double dy, double h, double my)
{
  const OdGeVector3d centre = a.y * (0.3 * h - my);
  switch (code)
  {
  case 0: case 9: return -a.y * dy;
  case 1: case 10: return -a.y * (dy / 2);
  case 3: case 12: return -a.x * dx - a.y * dy;
  case 4: case 13: return -a.x * dx - a.y * (dy / 2);
  case 5: case 14: return -a.x * dx;
  case 6: return -a.x * (dx / 2) - a.y * dy;
  case 7: return -a.x * (dx / 2) - a.y * (dy / 2);
  case 8: return -a.x * (dx / 2);
  case 16: return centre;
  case 20: return -a.x * (dx / 2) + centre;
  case 24: return -a.x * dx + centre;
  default: return OdGeVector3d();
  }
}

// The same, for the extents: along the world axes with the width estimate.
OdGeVector3d extentsShift(int code, double W, double H)
{
  switch (code)
  {
  case 0: case 9: return OdGeVector3d(0, -H, 0);
  case 1: case 10: return OdGeVector3d(0, -H / 2, 0);
  case 3: case 12: return OdGeVector3d(-W, -H, 0);
  case 4: case 13: return OdGeVector3d(-W, -H / 2, 0);
  case 5: case 14: return OdGeVector3d(-W, 0, 0);
  case 6: return OdGeVector3d(-W / 2, -H, 0);
  case 7: return OdGeVector3d(-W / 2, -H / 2, 0);
  case 8: return OdGeVector3d(-W / 2, 0, 0);
  case 16: return OdGeVector3d(0, 0.3 * H, 0);
  case 20: return OdGeVector3d(-W / 2, 0.3 * H, 0);
  case 24: return OdGeVector3d(-W, 0.3 * H, 0);
  default: return OdGeVector3d();
  }
}

// The level of a tag's host that decides whether the tags on it show: the
// host's level as the drawing maps it (a reference drawn with level
// overrides), a redirected id replaced by its target.
OdDgLevelTableRecordPtr hostLevelForTags(const OdDgElement& host, const OdGiAuxDataForDgDatabase* aux)
{
  OdDgElementId levelId = translateIdForDrawing(host.getLevelId(), aux);
  odDgResolveRedirectedId(levelId);
  return OdDgLevelTableRecord::cast(levelId.openObject().get());
}

// Whether the tag's host is a shared cell reference whose level hides the
// tags on it (level flag bit 14).
bool hostLevelHidesTags(const OdDgTagElement& tag, const OdGiAuxDataForDgDatabase* aux)
{
  OdDgElementPtr host = tag.getAssociationId().openObject();
  if (host.isNull() || !host->isKindOf(OdDgSharedCellReference::desc()))
    return false;
  OdDgLevelTableRecordPtr level = hostLevelForTags(*host, aux);
  return !level.isNull() && level->getFlagBit14();
}

// A tag on the default level hung on a shared cell reference of another
// level is drawn on its host's level, with that level's symbology; the
// traits as they were come back on every way out.
class HostLevelTraits
{
public:
  HostLevelTraits(const OdDgTagElement& tag, OdGiSubEntityTraits& traits) : m_traits(traits)
  {
    if (tag.getLevelEntryId() != 64)
      return;
    OdDgElementPtr host = tag.getAssociationId().openObject();
    if (host.isNull() || host->getElementType() != 35 || host->getLevelEntryId() == tag.getLevelEntryId())
      return;
    const OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&traits);
    const OdDgElementId levelId = translateIdForDrawing(host->getLevelId(), aux.get());
    OdDgElementPtr level = levelId.openObject();
    if (level.isNull())
      return;
    m_layer = traits.layer();
    m_color = traits.trueColor();
    m_saved = true;
    traits.setLayer(reinterpret_cast<OdDbStub*>(levelId.stub()));
    OdCmEntityColor color;
    if (odDgResolveDrawColor(OdGiContextForDgDatabase::fromDrawContext(&traits), aux.get(), tag, level.get(), color))
      traits.setTrueColor(color);
  }
  ~HostLevelTraits()
  {
    if (!m_saved)
      return;
    m_traits.setLayer(m_layer);
    m_traits.setTrueColor(m_color);
  }
  HostLevelTraits(const HostLevelTraits&) = delete;
  HostLevelTraits& operator=(const HostLevelTraits&) = delete;

private:
  OdGiSubEntityTraits& m_traits;
  OdDbStub* m_layer = nullptr;
  OdCmEntityColor m_color;
  bool m_saved = false;
};

// The tables a tag draws with: its database's, or for a tag outside any
// database (a copy handed out by an explode or a conversion) tables of its
// own that hold no fonts or styles, where its font number still finds the
// resource fonts, so that it draws its value as a text does in a drawing
// without a font table.
std::shared_ptr<const OdDgTextTables> tagTextTables(OdDgDatabase* db)
{
  if (db)
    return odDgTextTablesOf(db);
  static const std::shared_ptr<const OdDgTextTables> detached = std::make_shared<OdDgTextTables>(nullptr);
  return detached;
}

// While another element is drawn around the tag (a cell, a reference), a
// tag that shows its definition's name stays out of it.
bool insideAnotherElement(const OdGiAuxDataForDgDatabase* aux) { return aux && !aux->isElementStackEmpty(); }
} // namespace

bool OdDgTagElement::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  Fields f;
  if (!readFields(f) || f.hidden != 0)
    return true;
  if ((f.tagFlags & 0x10) && isInSharedCellDefinition())
    return true;
  OdGiSubEntityTraits* traits = &wd->subEntityTraits();
  if (hostLevelHidesTags(*this, OdGiAuxDataForDgDatabase::fromSubEntityTraits(traits).get()))
    return true;
  if ((f.tagFlags & 1) == 0 && insideAnotherElement(OdGiAuxDataForDgDatabase::fromSubEntityTraits(traits).get()))
    return true;
  std::shared_ptr<const OdDgTextTables> tables = tagTextTables(database());
  const HostLevelTraits hostLevel(*this, *traits);
  const OdGiContext* context = wd->context();
  const OdDgTextEnvironment env = tables->environment(context);

  OdString text = getValueText();
  OdString printed;
  if (odDgPrintStyleTextOverride(context, *traits, printed))
    text = printed;
  OdDgTextFont font;
  if (!odDgResolveTextFont(env, f.fontEntryId, font))
    return false;

  const bool threeD = is3d() || getPropertyBit11();
  double h = std::fabs(kSizeUnit * f.heightMultiplier);
  const double w = std::fabs(kSizeUnit * f.lengthMultiplier);
  if (h <= kZero || w <= kZero)
    return true;   // a text of no size draws nothing
  const TagAxes axes = axesOf(f, threeD);
  OdGePoint3d p = f.origin;
  OdDgTextRecord measured = textRecordOf(f, threeD, text, h, w);
  double L = measuredLength(measured, env, axes);
  // Mirrors, 2D only: the text runs back (or down) from its position.
  double mx = 0, my = 0;
  if (!threeD)
  {
    if ((f.styleFlags & (1u << 24)) || f.lengthMultiplier < 0)
      mx = L;
    if ((f.styleFlags & (1u << 25)) || f.heightMultiplier < 0)
      my = h;
  }
  if (f.tagFlags & 0x08)
    p += justificationShift(f.justification & 0x1F, axes, L - mx, h - my, h, my);
  if (f.tagFlags & 0x02)
    p += f.offset;
  double size = h;
  if (f.textFlags & (1u << 12))
  {
    size = 0.3 * h;
    p += axes.y * (h * -0.25);
  }
  else if (f.textFlags & (1u << 13))
  {
    size = 0.3 * h;
    p += axes.y * (h * 0.75);
  }
  if (f.textFlags & ((1u << 12) | (1u << 13)))
  {
    h *= 0.3;
    L *= 0.3;
  }
  const bool slanted = (f.textFlags & 0x08) != 0;
  const double cosSlant = std::cos(f.slant);
  const bool divide = slanted && std::fabs(f.slant - M_PI / 2) > kZero && std::fabs(cosSlant) > kZero;
  OdGiGeometry& geometry = wd->geometry();
  if (f.textFlags & 0x04)
  {
    double d = std::fabs(f.underlineSpacing);
    if (divide)
      d /= cosSlant;
    const OdGePoint3d line[2] = {p - axes.y * d, p - axes.y * d + axes.x * L};
    geometry.polyline(2, line);
  }
  if (f.styleFlags & 1u)
  {
    double d = 1.1 * h;
    if (divide)
      d /= cosSlant;
    const OdGePoint3d line[2] = {p + axes.y * d, p + axes.y * d + axes.x * L};
    geometry.polyline(2, line);
  }
  if (text.isEmpty())
    return true;
  // One text primitive: the tag's text style (its own entry, else the
  // table's default) with the tag's font, size, width, spacing, slant and
  // mirrors; its own underline and overline are the lines above.
  OdGiTextStyle style;
  if (OdDgDatabase* db = database())
  {
    OdSmartPtr<OdDgTextStyleTable> styles = db->getTextStyleTable();
    OdDgTextStyleTableRecordPtr record;
    if (!styles.isNull() && static_cast<OdInt32>(f.textStyleEntryId) > 0)
      record = OdDgTextStyleTableRecord::cast(odDgTableGetAtEntryId(styles.get(), f.textStyleEntryId).openObject().get());
    if (record.isNull() && !styles.isNull())
      record = styles->getDefaultStyle();
    if (!record.isNull())
      record->getGiTextStyle(style);
  }
  if (font.trueType)
    style.setFont(font.style.typeface(), (f.styleFlags & (1u << 15)) != 0, slanted && std::fabs(f.slant) <= kZero, 0, 0);
  else
  {
    const OdString bigFont = style.bigFontFileName();
    style = font.style;
    style.setVertical((f.textFlags & 0x10) != 0);
    if (!bigFont.isEmpty())
      style.setBigFontFileName(bigFont);
  }
  if (!font.font.isNull())
    style.setLoadedFont(font.font);
  style.setTextSize(size);
  const double fullHeight = std::fabs(kSizeUnit * f.heightMultiplier);
  style.setXScale(w / fullHeight > 0 ? w / fullHeight : 1.0);
  style.setBackward(mx != 0);
  style.setUpsideDown(my != 0);
  if (f.textFlags & 0x01)
  {
    style.setUseInterCharSpacing(true);
    style.setInterCharSpacing(f.characterSpacing / fullHeight);
    style.setFixedInterCharSpacing((f.textFlags & 0x02) != 0);
  }
  if (slanted && std::fabs(f.slant) > kZero)
    style.setObliquingAngle(f.slant);
  style.setUnderlined(false);
  style.setOverlined(false);
  geometry.text(p, axes.normal, axes.x, text.c_str(), text.getLength(), true, &style);
  return true;
}

OdResult OdDgTagElement::subGetGeomExtents(OdGeExtents3d& extents) const
{
  Fields f;
  if (!readFields(f) || f.hidden != 0)
    return eInvalidExtents;
  const double width = kSizeUnit * f.lengthMultiplier;
  const double height = kSizeUnit * f.heightMultiplier;
  if (std::fabs(width) <= kZero || std::fabs(height) <= kZero)
    return eInvalidExtents;
  const bool threeD = is3d() || getPropertyBit11();
  const OdString text = getValueText();
  const int n = text.getLength();
  // The text box, unturned at the origin: width and height as measured.
  double dx = 0, dy = 0;
  std::shared_ptr<const OdDgTextTables> tables = tagTextTables(database());
  const bool hiddenInParent =
      (f.tagFlags & 1) == 0 && insideAnotherElement(OdGiAuxDataForDgDatabase::fromMasterDatabase(database()).get());
  if (tables && !hiddenInParent && n > 0)
  {
    const OdDgTextEnvironment env = tables->environment(nullptr);
    OdDgTextFont font;
    if (odDgResolveTextFont(env, f.fontEntryId, font))
    {
      Fields flat = f;
      flat.rotation[0] = threeD ? 1 : 0;
      flat.rotation[1] = flat.rotation[2] = flat.rotation[3] = 0;
      OdGePoint3d corners[4];
      odDgTextBoxPoints(textRecordOf(flat, threeD, text, std::fabs(height), std::fabs(width)), env, corners);
      dx = corners[1].x - corners[0].x;
      dy = corners[2].y - corners[1].y;
    }
  }
  if (width < 0)
    dx = -dx;
  if (height < 0)
    dy = -dy;
  OdGeExtents3d box(OdGePoint3d::kOrigin, OdGePoint3d::kOrigin);
  box.addPoint(OdGePoint3d(dx, 0, 0));
  box.addPoint(OdGePoint3d(0, dy, 0));
  box.addPoint(OdGePoint3d(dx, dy, 0));
  OdGeMatrix3d m;
  if (threeD)
  {
    double q[4] = {f.rotation[0], f.rotation[1], f.rotation[2], f.rotation[3]};
    if (q[0] == 0 && q[1] == 0 && q[2] == 0 && q[3] == 0)
      q[0] = 1;
    m = odDgTagRotationRows(q).transpose();
  }
  else
    m = OdGeMatrix3d::rotation(f.rotation[0], OdGeVector3d::kZAxis);
  OdGePoint3d position = f.origin;
  if (f.tagFlags & 0x08)
    position += extentsShift(f.justification & 0x1F, std::fabs(width) * n, std::fabs(height));
  if (f.tagFlags & 0x02)
    position += f.offset;
  m.setTranslation(position.asVector());
  box.transformBy(m);
  extents = box;
  return eOk;
}

OdResult OdDgTagElement::subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const
{
  if (!isVisibleInView(view) || getValueText().isEmpty())
    return eInvalidExtents;
  return subGetGeomExtents(extents);
}

bool OdDgTagElement::isVisibleInView(const OdDgElementId& viewId) const
{
  const bool generic = OdDgGraphicsElement::isVisibleInView(viewId);
  Fields f;
  readFields(f);
  if (!generic || f.hidden != 0 || isInSharedCellDefinition())
    return false;
  if (!viewId.isNull())
  {
    OdDgElementPtr e = viewId.openObject();
    if (!e.isNull())
    {
      OdDgViewPtr view = OdDgView::cast(e.get());
      if (view.isNull())
        throw OdError(eNotThatKindOfClass);
      if (!view->getViewFlagB12Clear())
        return false;
    }
  }
  if ((f.tagFlags & 1) == 0 && insideAnotherElement(OdGiAuxDataForDgDatabase::fromMasterDatabase(database()).get()))
    return false;
  OdDgElementPtr host = getAssociationId().openObject();
  if (!host.isNull() && host->isKindOf(OdDgSharedCellReference::desc()))
  {
    OdDgLevelTableRecordPtr level = hostLevelForTags(*host, nullptr);
    return level.isNull() || !level->getFlagBit14();
  }
  return true;
}

bool OdDgTagElement::applyTextStyle(const OdDgElementId& textStyleId)
{
  assertWriteEnabled();
  OdDgDatabase* db = database();
  OdDgTextStyleTableRecordPtr style;
  if (textStyleId.isNull())
  {
    if (!db)
      return false;
    OdSmartPtr<OdDgTextStyleTable> table = db->getTextStyleTable();
    style = table.isNull() ? OdDgTextStyleTableRecordPtr() : table->getDefaultStyle();
    if (style.isNull())
      return false;
  }
  else
  {
    style = OdDgTextStyleTableRecord::cast(textStyleId.safeOpenObject().get());
    if (style.isNull())
      throw OdError(eNotThatKindOfClass);
  }
  const OdUInt32 entryId = style->getEntryId();
  change([&](Fields& f) { f.textStyleEntryId = entryId; });
  if (!db)
    return false;
  OdDgElementId modelId = getRootModelId();
  if (modelId.isNull())
    modelId = db->getActiveModelId();
  OdDgModelPtr model = OdDgModel::cast(modelId.openObject().get());
  if (model.isNull())
    return false;
  // The style's sizes are in the units of the first model; the tag's model
  // may count in others.
  double factor = 1.0;
  OdDgModelTablePtr models = db->getModelTable();
  OdDgElementIteratorPtr it = models.isNull() ? OdDgElementIteratorPtr() : models->createIterator();
  if (!it.isNull() && !it->done())
    if (OdDgModelPtr first = OdDgModel::cast(it->item().openObject().get()))
    {
      const UnitDefinition own = model->getMasterUnit(), base = first->getMasterUnit();
      if (own.denominator != 0 && base.numerator != 0)
        factor = first->convertUORsToWorkingUnits(1.0) * (own.numerator / own.denominator) *
                 (base.denominator / base.numerator);
      if (!std::isfinite(factor) || factor == 0)
        factor = 1.0;
    }
  const double width = style->getWidth() * factor;
  const double height = style->getHeight() * factor;
  const OdUInt16 justification = style->getJustification();
  setFontEntryId(style->getFontEntryId());
  setJustification(justification);
  change([&](Fields& f) {
    if (std::fabs(width) > kZero)
      f.lengthMultiplier = width / kSizeUnit;
    if (std::fabs(height) > kZero)
      f.heightMultiplier = height / kSizeUnit;
    f.slant = style->getSlant();
    f.textFlags = static_cast<OdUInt16>(style->getItalicFlag() ? (f.textFlags | 0x08) : (f.textFlags & ~0x08u));
    f.underlineSpacing = style->getUnderlineOffset() * factor;
  });
  const OdUInt16 direction = style->getTextDirection();
  setMirroredInX((direction & 0x20) != 0);
  setMirroredInY((direction & 0x10) != 0);
  setVerticalFlag((direction & 0x04) != 0);
  const bool colour = style->getColorFlag();
  if (colour)
    setColorIndex(style->getColorIndex(), false);
  change([&](Fields& f) {
    f.bigFontEntryId = style->getBigFontEntryId();
    auto put = [](OdUInt32 word, int bit, bool on) { return on ? (word | (1u << bit)) : (word & ~(1u << bit)); };
    f.styleFlags = put(f.styleFlags, 21, colour);
    f.styleFlags = put(f.styleFlags, 15, style->getBoldFlag());
    f.textFlags = static_cast<OdUInt16>(put(f.textFlags, 12, style->getSubscriptFlag()));
    f.textFlags = static_cast<OdUInt16>(put(f.textFlags, 13, style->getSuperscriptFlag()));
  });
  return true;
}
