// What texts do where the element base answers for other elements: they
// explode through a collector that keeps their strings, and a view that
// hides text shows none of them.
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "geometry/DgExplodeCollector.h"
#include "geometry/DgExplodeThroughDrawing.h"
#include "levels/DgElementVisibility.h"
#include "models/DgViewClasses.h"
#include "OdRxObjectImpl.h"

void OdDgTextElement::subExplodeGeometry(OdDgObjectArray& pieces) const
{
  OdStaticRxObject<OdGiDrawDgnTextForExplodeGeometry> collector;
  odDgExplodeWithCollector(collector, *this, pieces);
}

bool OdDgTextElement::isVisibleInView(const OdDgElementId& viewId) const
{
  if (!OdDgElement::isVisibleInView(viewId))
    return false;
  OdSmartPtr<OdDgView> view = odDgOpenDisplayView(viewId);
  if (!view.isNull() && view->getViewFlag(1))
    return false;
  return hasVisibleText();
}
