#include "elements/DgEditorServices.h"

#include "elements/DgElement.h"

#include <cmath>

#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgUnitsFormatter, OdUnitsFormatter)
RX_CONS_DEFINE_MEMBERS(OdDgUnitsFormatterImpl, OdDgUnitsFormatter, OdDgUnitsFormatterImpl)
RX_NO_CONS_DEFINE_MEMBERS(OdDgCommandContext, OdEdCommandContext)
RX_NO_CONS_DEFINE_MEMBERS(OdDgUserIO, OdEdBaseUserIO)
RX_CONS_DEFINE_MEMBERS(OdDgBrepBuilderInitialDataPE, OdRxObject, OdDgBrepBuilderInitialDataPE)
RX_NO_CONS_DEFINE_MEMBERS(OdDgModelerGeometry, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgModelerGeometryCreator, OdRxObject)

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

// The fixed settings: decimal lengths (unit code 2) with four places, whole
// decimal degrees (unit code 0), trailing zeros dropped.
constexpr int kDecimalUnits = 2;
constexpr int kLinearPrecision = 4;
constexpr int kDegreeUnits = 0;
constexpr int kAnglePrecision = 0;
} // namespace

OdString OdDgUnitsFormatterImpl::formatColor(const OdCmColorBase& color) const
{
  const OdDgCmColor checked(color);
  (void)checked;
  return OdString();
}

OdCmColorBasePtr OdDgUnitsFormatterImpl::unformatColor(const OdString&) const
{
  return OdCmColorBasePtr(new OdDgCmColor(OdDgCmColor::kByLevel));
}

OdString OdDgUnitsFormatterImpl::formatLinear(double value) const
{
  return OdUnitsFormatterTool::formatLinear(value, kDecimalUnits, kLinearPrecision,
                                            OdUnitsFormatterTool::kSuppressTrailingZeros);
}

double OdDgUnitsFormatterImpl::unformatLinear(const OdString& text) const
{
  return OdUnitsFormatterTool::unformatLinear(text);
}

OdString OdDgUnitsFormatterImpl::formatAngle(double radians) const
{
  double turns = radians / kTwoPi;
  turns -= std::trunc(turns);
  if (turns < 0)
    turns += 1.0;
  return OdUnitsFormatterTool::formatAngle(turns * kTwoPi, kDegreeUnits, kAnglePrecision,
                                           OdUnitsFormatterTool::kSuppressTrailingZeros);
}

double OdDgUnitsFormatterImpl::unformatAngle(const OdString& text) const
{
  double r = OdUnitsFormatterTool::unformatAngle(text);
  r = std::fmod(r, kTwoPi);
  if (r < 0)
    r += kTwoPi;
  // A remainder a rounding below zero comes back as a whole turn.
  return r >= kTwoPi ? 0.0 : r;
}

OdCmColorBasePtr OdDgUserIO::getColor(const OdString& prompt, int options, const OdCmColorBase* defaultColor)
{
  OdCmColorBasePtr made(new OdDgCmColor(OdDgCmColor::kByLevel));
  const OdDgCmColor answer = getDgColor(prompt, options, dynamic_cast<const OdDgCmColor*>(defaultColor));
  made->setColor(answer.color());
  made->setNames(answer.colorName(), answer.bookName());
  return made;
}

bool OdDgBrepBuilderInitialDataPE::getBrepBuilderInitialData(const OdDgElement*, OdRxObject*) const
{
  throw OdError(eNotImplementedYet);
}

#include "elements/DgECClassInstanceElementPE.h"
#include "elements/DgECInstance.h"
#include "elements/DgElementXData.h"
#include "elements/DgLinkNodes.h"
#include "elements/DgSelectionSet.h"

namespace
{
template <class T>
void registerServiceClass(std::vector<std::function<void()>>& undo)
{
  T::rxInit();
  undo.push_back([] { T::rxUninit(); });
}
} // namespace

void odDgRegisterElementCoreServices(std::vector<std::function<void()>>& undo)
{
  registerServiceClass<OdDgUnitsFormatter>(undo);
  registerServiceClass<OdDgUnitsFormatterImpl>(undo);
  registerServiceClass<OdDgCommandContext>(undo);
  registerServiceClass<OdDgUserIO>(undo);
  registerServiceClass<OdDgBrepBuilderInitialDataPE>(undo);
  registerServiceClass<OdDgModelerGeometry>(undo);
  registerServiceClass<OdDgModelerGeometryCreator>(undo);
  registerServiceClass<OdDgSelectionSet>(undo);
  registerServiceClass<OdDgSelectionSetIterator>(undo);
  registerServiceClass<OdDgSelectionFilter>(undo);
  registerServiceClass<OdEdDgSSetTracker>(undo);
  registerServiceClass<OdDgElementXDataPE>(undo);
  odDgRegisterECInstanceClasses(undo);
  registerServiceClass<OdDgLinkNodeElementPE>(undo);
  // One extension for every element. Its references never free it: it is
  // detached at stop, before its class goes, and freed then, so no exit
  // handler frees it while a class still points at it.
  OdDgLinkNodeElementPE* linkNodes = new OdDgLinkNodeElementPE();
  OdDgElement::desc()->addX(OdDgLinkNodeElementPE::desc(), linkNodes);
  undo.push_back([linkNodes] {
    if (OdDgElement::desc())
      OdDgElement::desc()->delX(OdDgLinkNodeElementPE::desc());
    delete linkNodes;
  });
  registerServiceClass<OdDgECClassInstanceElementPE>(undo);
  // The attached object does not count references (it outlives every
  // element class that points at it).
  OdDgElement::desc()->addX(OdDgECClassInstanceElementPE::desc(), &OdDgECClassInstanceElementPE::attached());
  undo.push_back([] {
    if (OdDgElement::desc())
      OdDgElement::desc()->delX(OdDgECClassInstanceElementPE::desc());
  });
}
