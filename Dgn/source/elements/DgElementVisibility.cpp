/*
 * Decides whether an element is drawn and how transparent it is. isVisibleInView opens the level
 * and the view through ids on every call, while the switch-based test works from an
 * OdDgDisplaySwitches, which fromView fills from a view's flags. The transparency functions handle
 * packed values, 2 in the high byte and alpha in the low one, and truncate when a fraction becomes
 * an alpha again.
 */
#include "DgElementVisibility.h"

#include <cmath>

#include "DgLevelClasses.h"
#include "DgViewClasses.h"
#include "OdError.h"

namespace
{
constexpr OdUInt16 kInvisibleBit = 0x0080;
constexpr OdUInt32 kOpaque = 0x020000FF;

// The view behind an id: null for a null id or one that opens to nothing;
// anything else that is no view is refused.
OdSmartPtr<OdDgView> openView(const OdDgElementId& viewId)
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

bool isCell(const OdDgElement& element)
{
  return element.getElementType() == 2 && element.displayHeader().hasDisplayBlock();
}

double alphaFraction(OdUInt32 transparency)
{
  return ((transparency >> 24) == 2 ? (transparency & 0xFF) : 255) / 255.0;
}

OdUInt32 byAlpha(double t)
{
  if (t > 1.0)
    return kOpaque;
  return 0x02000000u | (static_cast<OdUInt32>(t * 255.0) & 0xFFu);
}
} // namespace

OdDgDisplaySwitches OdDgDisplaySwitches::fromView(const OdDgView& view)
{
  OdDgDisplaySwitches s;
  s.dimensionsShown = view.getViewFlag(13);
  s.textHidden = view.getViewFlag(1);
  s.patternComponentsShown = view.getViewFlag(4);
  s.constructionShown = view.getViewFlag(12);
  s.fillShown = view.getViewFlag(16);
  s.tagsShown = !view.getViewFlagB(12);
  s.transparencyShown = view.getViewFlagB(6);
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
    if (mask && mask->getReferenceAttachId().isNull())
      return e;
  }
  return OdDgElementPtr();
}

// The element's own invisible bit is tested first, then its level, then the view, and the first
// that hides it ends the test. An id that opens to something other than a view makes openView
// throw, but only when the test gets that far.
bool OdDgElement::isVisibleInView(const OdDgElementId& viewId) const
{
  if (m_disp.hasDisplayBlock() && (m_disp.getProperties() & kInvisibleBit))
    return false;
  OdDgElementPtr levelElement = odDgLevelForDraw(*this);
  if (const OdDgLevelTableRecord* level =
          levelElement.isNull() ? nullptr : dynamic_cast<const OdDgLevelTableRecord*>(levelElement.get()))
  {
    // A level that is not drawn hides everything on it.
    if (level->getFlagBit14() || !level->getIsDisplayed())
      return false;
    if (OdSmartPtr<OdDgView> view = openView(viewId))
    {
      OdDgElementPtr maskElement = odDgFindMasterLevelMask(*view);
      const OdDgLevelMask* mask = maskElement.isNull() ? nullptr : dynamic_cast<const OdDgLevelMask*>(maskElement.get());
      if (mask && mask->getLevelIsVisible(levelElement->elementId()) == 2)
        return false;
    }
  }
  // Reached with or without a level: classes 2 and 6 also need the view's flag 12, the one
  // fromView reads as the construction switch. Without a view they are shown.
  const OdUInt32 cls = getElementClass();
  if (cls != 2 && cls != 6)
    return true;
  OdSmartPtr<OdDgView> view = openView(viewId);
  return view.isNull() || view->getViewFlag(12);
}

bool odDgIsElementDisplayed(const OdDgElement& element, const OdDgDisplaySwitches* switches)
{
  if (!odDgIsElementDisplayed(element) || !switches)
    return odDgIsElementDisplayed(element);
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
  // Passing the type's switch is not enough: a shown dimension (type 33) of class 2 is still
  // hidden when constructions are off.
  switch (element.getElementClass())
  {
  case 1:
    return switches->patternComponentsShown;
  case 2:
    // Cells count as open cells here (see the header).
    return switches->constructionShown || isCell(element);
  case 0:
    return !switches->primaryAreaFilter || isCell(element);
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
  // With 0x02000080 on both, 128 / 255 x 128 / 255 is about 0.252, times 255 is 64.25, cut to 64:
  // 0x02000040. Without a level transparency the element's value is returned unchanged, even when
  // its high byte is not 2.
  if (level && level->hasTransparency())
    t = byAlpha(alphaFraction(t) * alphaFraction(level->getTransparency()));
  return t;
}

OdUInt32 odDgPlotStyleTransparency(double percent)
{
  // 50 percent gives 0.5, then 127.5, cut to 127: 0x0200007F. 120 percent gives -0.2, so alpha 0;
  // -10 percent gives 1.1, so opaque.
  const double a = 1.0 - percent / 100.0;
  if (a < 0.0)
    return 0x02000000u;
  if (a > 1.0)
    return kOpaque;
  return 0x02000000u | (static_cast<OdUInt32>(a * 255.0) & 0xFFu);
}
