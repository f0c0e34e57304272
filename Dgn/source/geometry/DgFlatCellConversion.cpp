// Cones and B-spline surfaces have no 2D record: their classes carry a
// conversion extension of their own whose 2D form is the flat cell. Callers
// keep using the one conversion entry and reach it through the element's
// class.
#include "geometry/DgBrepBuilderData.h"
#include "geometry/DgConeRecord.h"
#include "elements/DgElement.h"
#include "geometry/DgFlatCell.h"
#include "elements/DgGraphicsElementPE.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgBSplineSurfaceImpl.h"
#include "geometry/DgMultilineElements.h"

namespace
{
class OdDgFlatCellConversionPE : public OdDg2d3dConversionGraphicsElementPE
{
public:
  // A 3D cone or surface becomes its flat cell, which joins the source's
  // database (OdError(eNoDatabase) outside one, before anything is made);
  // everything else converts as any graphic element does.
  OdDgElementPtr convertTo2d(const OdDgElement* element) const override
  {
    if (element && is3d(element))
    {
      if (dynamic_cast<const OdDgCone*>(element))
        return odDgConvertConeTo2d(element);
      if (dynamic_cast<const OdDgBSplineSurface*>(element))
        return OdDgBSplineSurfaceImpl::convertTo2d(element);
    }
    return OdDg2d3dConversionGraphicsElementPE::convertTo2d(element);
  }
};

template <class Element>
void attachConversion(std::vector<std::function<void()>>& undo)
{
  OdRxObjectPtr instance(new OdRxObjectImpl<OdDgFlatCellConversionPE>(), kOdRxAttach);
  Element::desc()->addX(OdDg2d3dConversionGraphicsElementPE::desc(), instance.get());
  undo.push_back([] {
    if (Element::desc() && OdDg2d3dConversionGraphicsElementPE::desc())
      Element::desc()->delX(OdDg2d3dConversionGraphicsElementPE::desc());
  });
}
} // namespace

void odDgRegisterGeometryConversionExtensions(std::vector<std::function<void()>>& undo)
{
  if (!OdDg2d3dConversionGraphicsElementPE::desc())
    throw OdError(eNotInitializedYet);
  attachConversion<OdDgCone>(undo);
  attachConversion<OdDgBSplineSurface>(undo);
  // A host attaches its own recompute of multiline vertices; the library
  // only names the class.
  OdDgRecomputeMLinePointsPE::rxInit();
  undo.push_back([] {
    if (OdDgMultiline::desc() && OdDgRecomputeMLinePointsPE::desc())
      OdDgMultiline::desc()->delX(OdDgRecomputeMLinePointsPE::desc());
    OdDgRecomputeMLinePointsPE::rxUninit();
  });
}
