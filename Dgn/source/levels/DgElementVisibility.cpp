/*
 * Decides whether an element is drawn, and with which transparency, colour and line-style scale.
 * Two display paths exist: levelAndViewShow answers for a view id by opening the view and its
 * level mask, and reaches the element base through a registered hook, while odDgIsElementDisplayed
 * works from an OdDgDisplaySwitches snapshot and opens no view. The resolvers take the element's
 * own value first, then fold in the level, the plot style or drawing data, and the reference
 * scales. Nothing is cached: levels, views and children are opened on each call, and the smart
 * pointer that opened one must outlive the raw pointer cast from it.
 */
#include "levels/DgElementVisibility.h"

#include <cmath>

#include "cells/DgCellHeaderElements.h"
#include "database/DgDatabase.h"
#include "geometry/DgColorTableElement.h"
#include "levels/DgLevelClasses.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "references/DgReferenceRecord.h"
#include "cells/DgSmartSolid.h"
#include "models/DgViewClasses.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "OdError.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgSurfaceSolid.h"
#include "elements/DgElementHooks.h"
#include "references/DgReferenceAttachment.h"

namespace
{
constexpr OdUInt32 kOpaque = 0x020000FF;


const OdDgCellHeaderElement* asCell(const OdDgElement& element)
{
  return dynamic_cast<const OdDgCellHeaderElement*>(&element);
}

// A cell that the area filters leave shown: one that bounds no area.
bool isOpenCell(const OdDgElement& element)
{
  const OdDgCellHeaderElement* cell = asCell(element);
  return cell && !cell->boundsArea();
}

// A value not by alpha counts as 255/255 = 1.0, so it is neutral when fractions are multiplied.
// 0x02000080 gives 128/255, about 0.502.
double alphaFraction(OdUInt32 transparency)
{
  return ((transparency >> 24) == 2 ? (transparency & 0xFF) : 255) / 255.0;
}

OdUInt32 byAlpha(double t)
{
  // Without this test a fraction above 1 would wrap in the 8-bit mask: 1.01 x 255 truncates to
  // 257, and 257 & 0xFF is alpha 1, almost invisible instead of opaque.
  if (t > 1.0)
    return kOpaque;
  return 0x02000000u | (static_cast<OdUInt32>(t * 255.0) & 0xFFu);
}

// Construction elements follow the view's construction switch.
bool passesClassTest(const OdDgElement& element, const OdDgElementId& viewId)
{
  const OdUInt32 cls = element.getElementClass();
  if (cls != 2 && cls != 6)
    return true;
  // A null view id, or one that opens to nothing, lets the element pass. An id that opens to
  // something other than a view throws from odDgOpenDisplayView.
  OdSmartPtr<OdDgView> view = odDgOpenDisplayView(viewId);
  return view.isNull() || view->getViewFlag(12);
}

bool isByAlpha(OdUInt32 transparency)
{
  return (transparency >> 24) == 2;
}

// Markers stored in place of a real colour or line-style entry. They have to be compared before a
// value is used as an index or looked up in a table.
constexpr OdUInt32 kColorByLevel = 0xFFFFFFFFu;
constexpr OdUInt32 kColorByCell = 0xFFFFFFFEu;
constexpr OdInt32 kStyleByLevel = 0x7FFFFFFF;

const OdDgLevelTableRecord* asLevel(const OdDgElementPtr& e)
{
  return e.isNull() ? nullptr : dynamic_cast<const OdDgLevelTableRecord*>(e.get());
}

// A colour value as the drawing takes it, before the by-cell rule.
bool colorOfValue(const OdDgElement& element, OdUInt32 value, OdCmEntityColor& color)
{
  if (value == kColorByLevel)
  {
    color = OdCmEntityColor(OdCmEntityColor::kByLayer);
    return true;
  }
  if (value == kColorByCell)
  {
    color = OdCmEntityColor(OdCmEntityColor::kByBlock);
    return true;
  }
  // A palette index needs no database: the method goes in the high byte and the index stays in the
  // low bits. Other values need the colour table, so an element without a database fails below
  // with the colour untouched.
  if (OdDgColorTable::isPaletteIndex(value))
  {
    color.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | value);
    return true;
  }
  const OdDgDatabase* db = element.database();
  if (!db || !OdDgColorTable::isCorrectIndex(db, value))
    return false;
  color = OdDgColorTable::lookupTrueColor(db, value);
  return true;
}

// By cell draws as DGN index 0, except where a cell placing the element
// gives it its colour: a database element that belongs to no model.
void replaceByCell(const OdDgElement& element, OdCmEntityColor& color)
{
  if (color.colorMethod() != OdCmEntityColor::kByBlock)
    return;
  // Both conditions are needed to keep by-block. An element that is not in a database also gets
  // index 0, even though it may have no model either.
  if (element.getRootModelId().isNull() && element.database())
    return;
  color.setColor(OdUInt32(OdCmEntityColor::kByDgnIndex) << 24);
}

// Null when the extension class is not registered or the element's class carries none. The
// line-style code then reads the scale from the element itself and takes default modifiers.
OdDgLineStyleDataElementPE* lineStyleData(const OdDgElement& element)
{
  OdRxClass* pe = OdDgLineStyleDataElementPE::desc();
  OdRxClass* cls = element.isA();
  if (!pe || !cls)
    return nullptr;
  OdRxObjectPtr x = cls->getX(pe);
  return x.isNull() ? nullptr : static_cast<OdDgLineStyleDataElementPE*>(x.get());
}

bool allDefault(const OdDgLineStyleModifierValues& m)
{
  // Compares exactly, without a tolerance, against a default-constructed set, so the slightest
  // departure in one field makes the modifiers count as set.
  const OdDgLineStyleModifierValues d;
  return m.flags == d.flags && m.dashScale == d.dashScale && m.gapScale == d.gapScale &&
         m.startWidth == d.startWidth && m.endWidth == d.endWidth && m.shift == d.shift;
}
} // namespace

OdSmartPtr<OdDgView> odDgOpenDisplayView(const OdDgElementId& viewId)
{
  if (viewId.isNull())
    return OdSmartPtr<OdDgView>();
  OdDgElementPtr e = viewId.openObject();
  if (e.isNull())
    return OdSmartPtr<OdDgView>();
  OdSmartPtr<OdDgView> view = OdDgView::cast(e.get());
  if (view.isNull())
    throw OdError(eNotThatKindOfClass);
  return view;
}

OdDgDisplaySwitches OdDgDisplaySwitches::fromDrawing(const OdGiAuxDataForDgDatabase* auxData, const OdDgView* view)
{
  typedef OdGiAuxDataForDgDatabase Data;
  // Each field is overwritten below, so the struct's own initialisers do not survive this
  // function. With neither data nor view, the values come from the getters.
  OdDgDisplaySwitches s;
  s.dimensionsShown = Data::getDisplayFlag13(auxData, view);
  s.textHidden = Data::getDisplayFlag1(auxData, view);
  s.patternComponentsShown = Data::getDisplayFlag4(auxData, view);
  s.constructionShown = Data::getDisplayFlag12(auxData, view);
  s.fillShown = Data::getDisplayFlag16(auxData, view);
  s.lineWeightsShown = Data::getDisplayFlag3(auxData, view);
  s.byCellResolution = Data::getDisplayFlag10(auxData, view);
  s.tagsShown = Data::getDisplayFlagB12Clear(auxData, view);
  s.transparencyShown = Data::getDisplayFlagB6(auxData, view);
  s.primaryAreaFilter = Data::getDisplayFlagC0(auxData, view);
  return s;
}

OdDgElementPtr odDgFindMasterLevelMask(const OdDgElement& view)
{
  for (const OdDgElementId& id : view.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    OdDgLevelMask* mask = e.isNull() ? nullptr : dynamic_cast<OdDgLevelMask*>(e.get());
    // Masks that carry a reference attachment id are passed over, since they speak for an
    // attachment and not for the master file.
    if (mask && mask->getReferenceAttachId().isNull())
      return e;
  }
  return OdDgElementPtr();
}

namespace
{
// What the level and the view say of an element that is not invisible
// itself (OdDgElement::isVisibleInView).
bool levelAndViewShow(const OdDgElement& element, const OdDgElementId& viewId)
{
  // Holds the level open for the whole function, because `level` points into it. An element for
  // which no level is found skips the level and mask tests and is judged by its class alone.
  OdDgElementPtr levelElement = odDgLevelForDraw(element);
  if (const OdDgLevelTableRecord* level =
          levelElement.isNull() ? nullptr : dynamic_cast<const OdDgLevelTableRecord*>(levelElement.get()))
  {
    // A host may let a level's own override answer show everything on it,
    // whatever the level's display state and the view's mask.
    const OdDgDatabase* db = level->database();
    // The override bypasses the level's display state and the view's mask but not the class test,
    // so a construction element on such a level still follows view flag 12.
    if (db && db->appServices() && db->appServices()->getLevelOverrideSwitch() && level->getRunTimeSwitch2())
      return passesClassTest(element, viewId);
    // A level that is not drawn hides everything on it.
    if (level->getFlagBit14() || !level->getIsDisplayed())
      return false;
    if (OdSmartPtr<OdDgView> view = odDgOpenDisplayView(viewId))
    {
      OdDgElementPtr maskElement = odDgFindMasterLevelMask(*view);
      const OdDgLevelMask* mask = maskElement.isNull() ? nullptr : dynamic_cast<const OdDgLevelMask*>(maskElement.get());
      // Only the answer 2 hides the level here. A view without a master mask hides nothing by
      // level.
      if (mask && mask->getLevelIsVisible(levelElement->elementId()) == 2)
        return false;
    }
  }
  return passesClassTest(element, viewId);
}
} // namespace

void odDgRegisterElementVisibilityInView()
{
  // The function has internal linkage, so this pointer is how code outside gets to call it.
  odDgElementHooks().levelAndViewShow = &levelAndViewShow;
}

bool odDgIsElementDisplayed(const OdDgElement& element, const OdDgDisplaySwitches* switches)
{
  // The element's own test comes first and its refusal is final: switches can hide an element but
  // never bring one back.
  if (!odDgIsElementDisplayed(element) || !switches)
    return odDgIsElementDisplayed(element);
  // Passing the type test is not yet the answer, as control goes on to the class test. A dimension
  // of class 2 with dimensionsShown on and constructionShown off is still hidden.
  switch (element.getElementType())
  {
  case 33:
    if (!switches->dimensionsShown || std::fabs(element.getThickness()) > 1e-10)
      return false;
    break;
  case 37:
    if (!switches->tagsShown)
      return false;
    break;
  case 17:
    if (switches->textHidden)
      return false;
    break;
  default:
    break;
  }
  switch (element.getElementClass())
  {
  case 1:
    return switches->patternComponentsShown;
  // With construction hidden, the cell and 3D-cell checks must stay ahead of the B-rep query,
  // which throws for a class lacking that extension. Ordinary construction geometry fails
  // isOpenCell because it is no cell.
  case 2:
    if (switches->constructionShown)
      return true;
    // A body stands for a solid, not for construction geometry.
    if (asCell(element) && element.isKindOf(OdDgCellHeader3d::desc()) &&
        odDgBRepEntityPE(&element)->getBRepType(&element) != OdDgBRepEntityPE::eNotBRepEntity)
      return false;
    return isOpenCell(element);
  case 0:
    return !switches->primaryAreaFilter || isOpenCell(element);
  default:
    return true;
  }
}

OdUInt32 odDgResolveDrawTransparency(const OdDgElement& element, const OdDgDisplaySwitches* switches)
{
  if (switches && !switches->transparencyShown)
    return kOpaque;
  OdUInt32 t = element.getTransparency();
  OdDgElementPtr levelElement = odDgLevelForDraw(element);
  const OdDgLevelTableRecord* level =
      levelElement.isNull() ? nullptr : dynamic_cast<const OdDgLevelTableRecord*>(levelElement.get());
  // Element alpha 200 on a level with alpha 100 gives 200/255 x 100/255 x 255 = 78.4, cut to 78,
  // or 0x0200004E. Without a level transparency the element's value is returned as stored, which
  // may not be by alpha.
  if (level && level->hasTransparency())
    t = byAlpha(alphaFraction(t) * alphaFraction(level->getTransparency()));
  return t;
}

OdUInt32 odDgPlotStyleTransparency(double percent)
{
  // 30 percent gives a = 0.7 and 178.5, cut to alpha 178. 120 percent gives -0.2 and so alpha 0;
  // -10 percent gives 1.1 and so opaque.
  const double a = 1.0 - percent / 100.0;
  // A percentage that is no number is no override.
  if (std::isnan(a))
    return kOpaque;
  // Must precede the conversion at the end: turning a negative double into an unsigned integer is
  // undefined in C++.
  if (a < 0.0)
    return 0x02000000u;
  if (a > 1.0)
    return kOpaque;
  return 0x02000000u | (static_cast<OdUInt32>(a * 255.0) & 0xFFu);
}

OdUInt32 odDgResolveDrawTransparency(const OdDgElement& element, const OdDgDisplaySwitches* switches,
                                     OdUInt32 auxTransparency)
{
  // Needed although the two-argument overload makes the same test. That one returns kOpaque, which
  // is itself by alpha, so the auxiliary alpha would be multiplied in and show despite the switch.
  if (switches && !switches->transparencyShown)
    return kOpaque;
  const OdUInt32 t = odDgResolveDrawTransparency(element, switches);
  if (isByAlpha(t))
    return byAlpha(alphaFraction(t) * alphaFraction(auxTransparency));
  return isByAlpha(auxTransparency) ? byAlpha(alphaFraction(auxTransparency)) : kOpaque;
}

bool odDgIsElementDisplayedUnlessSkipped(const OdDgElement& element, const OdDgDisplaySwitches* switches,
                                         bool plotStyleSkips)
{
  return !plotStyleSkips && odDgIsElementDisplayed(element, switches);
}

bool odDgIsFillVisible(const OdDgDisplaySwitches* switches, int mode, bool plotStyleFillOn)
{
  if (!switches)
    return false;
  // With fillShown off, mode 2 and a plot style that turns fill on give true; the same plot style
  // in another mode gives false.
  return switches->fillShown || (mode == 2 && plotStyleFillOn);
}

void odDgReplaceByCellColor(const OdDgElement& element, OdCmEntityColor& color)
{
  replaceByCell(element, color);
}

bool odDgResolveDrawColor(const OdDgElement& element, OdCmEntityColor& color)
{
  // Works on a local so that the caller's colour stays as it was when the lookup fails.
  OdCmEntityColor c;
  if (!colorOfValue(element, element.getColorIndex(), c))
    return false;
  replaceByCell(element, c);
  color = c;
  return true;
}

bool odDgResolveDrawFillColor(const OdDgElement& element, OdCmEntityColor& color, bool& indexZero)
{
  if (element.getFillType() != 1)
    return false;
  OdCmEntityColor c;
  if (!colorOfValue(element, element.getFillColor(), c))
    return false;
  replaceByCell(element, c);
  color = c;
  // Evaluated after the by-cell rule, so a by-cell fill turned into DGN index 0 counts as zero.
  // The method check keeps a true colour whose low 16 bits are 0 from being taken for index 0.
  indexZero = (c.colorMethod() == OdCmEntityColor::kByACI || c.colorMethod() == OdCmEntityColor::kByDgnIndex) &&
              (c.color() & 0xFFFFu) == 0;
  return true;
}

double odDgReferenceScaleProduct(const std::vector<OdDgElementId>& parents, double contextScale)
{
  double product = contextScale;
  for (const OdDgElementId& id : parents)
  {
    OdDgElementPtr e = id.openObject();
    if (e.isNull() || !e->isKindOf(OdDgReferenceAttachmentHeader::desc()))
      continue;
    const OdDgReferenceAttachment attachment(*e);
    const double scale = attachment.isValid() ? attachment.getScale() : 0.0;
    // A zero or non-finite scale is skipped so that it cannot wipe out the product: context scale
    // 2 with attachment scales 0.5, 0 and 10 gives 10. Negative scales are multiplied in.
    if (std::isfinite(scale) && scale != 0.0)
      product *= scale;
  }
  return product;
}

bool odDgResolveLineStyleScale(const OdDgElement& element, double referenceScaleProduct, double& scale,
                               bool useGiven, OdDgLineStyleModifierValues& modifiers)
{
  // Leaves `scale` untouched as well. For other types `scale` is written even when the result is
  // false, because the result speaks only for the modifiers.
  if (element.getElementType() == 36)
    return false;
  OdDgLineStyleDataElementPE* data = lineStyleData(element);
  const double own = data ? data->getLineStyleScale(&element) : element.getLineStyleScale();
  double result = useGiven ? scale : own;

  // The effective style: the level's for by level.
  OdInt32 entry = element.getLineStyleEntryId();
  if (entry == kStyleByLevel)
  {
    OdDgElementPtr levelElement = odDgLevelForDraw(element);
    const OdDgLevelTableRecord* level = asLevel(levelElement);
    // Without a level the entry becomes -1, which fails the `entry >= 0` test below and so skips
    // the table lookup.
    entry = level ? static_cast<OdInt32>(level->getElementLineStyleEntryId()) : -1;
  }
  if (referenceScaleProduct > 0.0 && entry >= 0 && element.database())
  {
    OdSmartPtr<OdDgLineStyleTable> table = element.database()->getLineStyleTable();
    OdDgElementPtr style = table.isNull() ? OdDgElementPtr()
                                          : table->getAt(static_cast<OdUInt32>(entry), false).openObject();
    const OdDgLineStyleTableRecord* record =
        style.isNull() ? nullptr : dynamic_cast<const OdDgLineStyleTableRecord*>(style.get());
    // Divides the element's own scale, not the given one: own 2 and product 4 give 0.5 even when
    // useGiven passed in 3.
    if (record && record->getFlagB7())
      result = own / referenceScaleProduct;
  }
  scale = result;
  const OdDgLineStyleModifierValues values = data ? data->getLineStyleModifiers(&element) : OdDgLineStyleModifierValues();
  if (allDefault(values))
    return false;
  modifiers = values;
  return true;
}

OdUInt32 odDgFirstComponentColorIndex(const OdDgElement& element, OdUInt32 fallback)
{
  if (!element.isKindOf(OdDgSolid::desc()) && !element.isKindOf(OdDgSurface::desc()))
    return fallback;
  // The first live graphic child settles the answer and later ones are not consulted. If its
  // colour is neither a palette index nor by level, or its level cannot be opened, the fallback is
  // returned.
  for (const OdDgElementId& id : element.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull() || !child->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    const OdUInt32 value = child->getColorIndex();
    if (OdDgColorTable::isPaletteIndex(value))
      return value;
    if (value == kColorByLevel)
    {
      OdDgElementPtr levelElement = child->getLevelId().openObject();
      // The level's colour index is passed on as it is, without the palette check applied to the
      // child's own colour.
      if (const OdDgLevelTableRecord* level = asLevel(levelElement))
        return level->getElementColorIndex();
    }
    return fallback;
  }
  return fallback;
}
