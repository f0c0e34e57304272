// The plane an element lies in, as a transform asks for it: the in-plane
// stretch decides how far its size-dependent values scale, and the stretch
// of the normal how deep its extrusion becomes. The plane of a 3D element
// is its kind's (geometry/DgKindPlaneNormal.h).
#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"

bool OdDgElement::getTransformPlaneNormal(OdGeVector3d& normal) const
{
  if (!m_disp.hasDisplayBlock())
    return false;
  // A 2D element lies in the XY plane whatever its kind.
  if ((m_disp.getProperties() & OdDgRecord::k3dProperty) == 0)
  {
    normal = OdGeVector3d::kZAxis;
    return true;
  }
  auto kindPlane = odDgElementHooks().transformPlaneNormal;
  return kindPlane && kindPlane(*this, normal);
}
