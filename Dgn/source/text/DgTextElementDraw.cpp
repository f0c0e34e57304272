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

namespace
{
// The view's axes in model space, as a rotation about `origin`: what is
// drawn in the element's own frame then faces the view.
OdGeMatrix3d facingTheView(const OdGiViewportDraw& vd, const OdGePoint3d& origin)
{
  const OdGeMatrix3d eyeToModel = vd.viewport().getEyeToModelTransform();
  OdGeVector3d x = OdGeVector3d::kXAxis, y = OdGeVector3d::kYAxis, z = OdGeVector3d::kZAxis;
  x.transformBy(eyeToModel);
  y.transformBy(eyeToModel);
  z.transformBy(eyeToModel);
  for (OdGeVector3d* v : {&x, &y, &z})
    if (v->length() > kZero)
      v->normalize();
  OdGeMatrix3d rotation;
  rotation.setCoordSystem(OdGePoint3d::kOrigin, x, y, z);
  OdGePoint3d turned = origin;
  turned.transformBy(rotation);
  return OdGeMatrix3d::translation(origin - turned) * rotation;
}
} // namespace

void OdDgTextElement::subViewportDraw(OdGiViewportDraw* vd) const
{
  if (!vd)
    return;
  // Only a view-independent text comes here: it turns about its origin to
  // face the view.
  vd->geometry().pushModelTransform(facingTheView(*vd, getOrigin()));
  try
  {
    drawTextElement(*this, vd->geometry(), vd->context());
  }
  catch (...)
  {
    vd->geometry().popModelTransform();
    throw;
  }
  vd->geometry().popModelTransform();
}

namespace
{
// The node's live children, each drawn as the drawable it is.
void drawNodeChildren(const OdDgTextNodeElement& node, OdGiGeometry& geometry)
{
  for (const OdDgElementId& id : node.childIds())
  {
    if (id.isErased())
      continue;
    OdDgElementPtr child = id.openObject();
    if (!child.isNull())
      geometry.draw(child.get());
  }
}
} // namespace

bool OdDgTextNodeElement::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  if (displayHeader().getPropertyBit(12) && std::fabs(getThickness()) <= kZero)
    return false;
  drawNodeChildren(*this, wd->geometry());
  return true;
}

void OdDgTextNodeElement::subViewportDraw(OdGiViewportDraw* vd) const
{
  if (!vd)
    return;
  vd->geometry().pushModelTransform(facingTheView(*vd, getOrigin()));
  try
  {
    drawNodeChildren(*this, vd->geometry());
  }
  catch (...)
  {
    vd->geometry().popModelTransform();
    throw;
  }
  vd->geometry().popModelTransform();
}
