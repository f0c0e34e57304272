#include "DgElement.h"

bool OdDgCellHeaderElement::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  const bool threeD = isKindOf(OdDgCellHeader3d::desc());
  for (const OdDgElementId& id : childIds())
  {
    if (wd->regenAbort())
      break;
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (child.isNull())
      continue;
    // A three-dimensional cell draws only its graphic members.
    if (threeD && !child->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    wd->geometry().draw(child.get());
  }
  return true;
}
