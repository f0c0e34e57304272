#include "geometry/DgBrepBuilderData.h"

#include "geometry/DgConeBrep.h"
#include "elements/DgElement.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineSurfaceElements.h"

namespace
{
// One instance per element class. It lives while it is attached and is
// detached at stop, before its class goes: no exit handler frees it while
// a class still points at it.
template <class Element, class Extension>
void attach(std::vector<std::function<void()>>& undo)
{
  Extension::rxInit();
  undo.push_back([] { Extension::rxUninit(); });
  OdRxObjectPtr instance(new OdRxObjectImpl<Extension>(), kOdRxAttach);
  Element::desc()->addX(OdDgBrepBuilderInitialDataPE::desc(), instance.get());
  undo.push_back([] {
    if (Element::desc() && OdDgBrepBuilderInitialDataPE::desc())
      Element::desc()->delX(OdDgBrepBuilderInitialDataPE::desc());
  });
}
} // namespace

void odDgRegisterBrepBuilderExtensions(std::vector<std::function<void()>>& undo)
{
  attach<OdDgCone, OdDgConeBrepBuilderInitialDataPE>(undo);
  attach<OdDgBSplineSurface, OdDgBSplineSurfaceBrepBuilderInitialDataPE>(undo);
  odDgRegisterGeometryConversionExtensions(undo);
}
