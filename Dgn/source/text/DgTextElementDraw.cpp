// Texts as drawables: the element's record laid out with the tables of its
// database (cached per database) and drawn into the draw object's geometry.
#include "DgElement.h"
#include "DgTextDraw.h"
#include "DgTextEnvironmentCache.h"
#include "DgTextRecord.h"

#include <cmath>

namespace
{
constexpr double kZero = 1e-10;

bool drawTextElement(const OdDgTextElement& element, OdGiGeometry& geometry, const OdGiContext* context)
{
  std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(element.database());
  if (!tables)
    return true;   // a text outside a database draws nothing
  return odDgDrawText(element.textRecord(), tables->environment(context), geometry);
}
} // namespace

bool OdDgTextElement::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  // A view-independent text faces every view: without thickness it is
  // drawn per viewport, unless a text node places it.
  if (displayHeader().getPropertyBit(12) && std::fabs(getThickness()) <= kZero)
  {
    OdDgElementPtr owner = ownerId().openObject();
    if (owner.isNull() || owner->getElementType() != 7)
      return false;
  }
  drawTextElement(*this, wd->geometry(), wd->context());
  return true;
}

void OdDgTextElement::subViewportDraw(OdGiViewportDraw* vd) const
{
  if (!vd)
    return;
  drawTextElement(*this, vd->geometry(), vd->context());
}
