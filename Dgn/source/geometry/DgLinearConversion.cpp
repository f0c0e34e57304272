// Conversion of lines and multi-vertex elements between their 2D and 3D
// forms (the conversion extension of graphic elements reaches them), and
// the registration of the curve extension classes.
#include "elements/DgElement.h"

#include "elements/DgGraphicsElementPE.h"
#include "geometry/DgMultiVertexRecord.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgCurveElement.h"
#include "geometry/DgLinearElements.h"

namespace
{
// The twin class of a multi-vertex kind in the other dimension.
OdRxClass* twinClass(int type, bool threeD)
{
  switch (type)
  {
  case 4:
    return threeD ? OdDgLineString3d::desc() : OdDgLineString2d::desc();
  case 6:
    return threeD ? OdDgShape3d::desc() : OdDgShape2d::desc();
  case 11:
    return threeD ? OdDgCurve3d::desc() : OdDgCurve2d::desc();
  case 13:
    return threeD ? OdDgConic3d::desc() : OdDgConic2d::desc();
  case 22:
    return threeD ? OdDgPointString3d::desc() : OdDgPointString2d::desc();
  default:
    return nullptr;
  }
}

bool hasTwin(int type) { return type == 4 || type == 6 || type == 11 || type == 13 || type == 22; }

template <class Target> OdSmartPtr<Target> newTwin(int type, bool threeD)
{
  // A kind without a twin is refused as such; a kind whose twin class is
  // not registered yet is a start-up fault.
  if (!hasTwin(type))
    throw OdError(eBadObjType);
  OdRxClass* cls = twinClass(type, threeD);
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr made = cls->create();
  Target* typed = dynamic_cast<Target*>(made.get());
  if (!typed)
    throw OdError_NotThatKindOfClass(made.get() ? made->isA() : nullptr, cls);
  return OdSmartPtr<Target>(typed);
}

// The fields of the twin: the same vertices (z 0 or dropped), the same
// orientations and second word; a 2D rotation becomes the quaternion of
// the rotation about z and back.
OdDgMultiVertexRecord twinFields(const OdDgMultiVertexRecord& from, bool threeD)
{
  OdDgMultiVertexRecord to = from.withDimension(threeD);
  return to;
}
} // namespace

OdDgElementPtr OdDgMultiVertex2d::convertTo3d() const
{
  const OdDgMultiVertexRecord& r = vertexRecord();
  if (r.damaged)
    throw OdError(eInvalidInput);
  OdSmartPtr<OdDgMultiVertex3d> made = newTwin<OdDgMultiVertex3d>(getElementType(), true);
  const OdResult res = made->takeTwinOf(*this, twinFields(r, true).toBytes());
  if (res != eOk)
    throw OdError(res);
  return OdDgElementPtr(made.get());
}

OdDgElementPtr OdDgMultiVertex3d::convertTo2d() const
{
  const OdDgMultiVertexRecord& r = vertexRecord();
  if (r.damaged)
    throw OdError(eInvalidInput);
  OdSmartPtr<OdDgMultiVertex2d> made = newTwin<OdDgMultiVertex2d>(getElementType(), false);
  const OdResult res = made->takeTwinOf(*this, twinFields(r, false).toBytes());
  if (res != eOk)
    throw OdError(res);
  return OdDgElementPtr(made.get());
}

namespace
{
template <class T> void registerClass(std::vector<std::function<void()>>& undo)
{
  T::rxInit();
  undo.push_back([] { T::rxUninit(); });
}
} // namespace

void odDgRegisterCurveElementExtensions(std::vector<std::function<void()>>& undo)
{
  registerClass<OdDgCurveElement2dPE>(undo);
  registerClass<OdDgCurveElement3dPE>(undo);
  registerClass<OdDgBSplineCurve2dPE>(undo);
  registerClass<OdDgBSplineCurve3dPE>(undo);
  // Whatever a host attached to the curve classes goes at stop, before the
  // extension classes do.
  undo.push_back([] {
    for (OdRxClass* cls : {OdDgLine2d::desc(), OdDgLine3d::desc(), OdDgArc2d::desc(), OdDgArc3d::desc(),
                           OdDgEllipse2d::desc(), OdDgEllipse3d::desc()})
      if (cls)
      {
        cls->delX(OdDgCurveElement2dPE::desc());
        cls->delX(OdDgCurveElement3dPE::desc());
      }
  });
}
