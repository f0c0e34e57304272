// Texts as drawables: the element's record laid out with the tables of its
// database (cached per database) and drawn into the draw object's geometry.
#include "DgElement.h"
#include "DgElementDrawSymbology.h"
#include "DgTextDraw.h"
#include "DgTextEnvironmentCache.h"
#include "DgGiContextForDgDatabase.h"
#include "DgPoolLock.h"
#include "DgTextNodeRecord.h"
#include "DgTextRecord.h"
#include "DgViewClasses.h"

#include <cmath>

namespace
{
constexpr double kZero = 1e-10;

bool drawTextElement(const OdDgTextElement& element, OdGiGeometry& geometry, const OdGiContext* context,
                     const OdGiSubEntityTraits* traits = nullptr)
{
  std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(element.database());
  if (!tables)
    return true;   // a text outside a database draws nothing
  // A print style that substitutes texts prints its text in their place.
  OdString printed;
  if (traits && odDgPrintStyleTextOverride(context, *traits, printed))
  {
    OdDgTextRecord substituted = element.textRecord();
    if (substituted.setText(printed) == eOk)
      return odDgDrawText(substituted, tables->environment(context), geometry);
  }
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
  drawTextElement(*this, wd->geometry(), wd->context(), &wd->subEntityTraits());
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
    drawTextElement(*this, vd->geometry(), vd->context(), &vd->subEntityTraits());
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

namespace
{
constexpr OdUInt16 kNoteLinkageId = 0x562E;

// The text-node switch of the DGN view being drawn (its flag 5). A drawing
// that names no view shows no marks: they are an editing aid, and a file
// read for its drawing alone should look as its views show it.
bool nodeMarksShown(const OdGiContext* context)
{
  const OdGiContextForDgDatabase* dg = dynamic_cast<const OdGiContextForDgDatabase*>(context);
  if (!dg)
    return false;
  const OdDgViewPtr view = dg->openView();
  return !view.isNull() && view->getViewFlag5();
}

// Where the number starts for the node's justification: offsets along the
// node's axes by the number's width tw and the height h.
OdGePoint3d numberStart(const OdGePoint3d& o, OdUInt16 code, const OdGeVector3d& x, const OdGeVector3d& y, double tw,
                        double h)
{
  double ax = 0.0, ay = 0.0;
  switch (code)
  {
  case 0: case 3: ay = -h; break;
  case 1: case 4: ay = -h / 2; break;
  case 6: ax = -tw / 2; ay = -h; break;
  case 7: ax = -tw / 2; ay = -h / 2; break;
  case 8: ax = -tw / 2; break;
  case 9: case 12: ax = -tw; ay = -h; break;
  case 10: case 13: ax = -tw; ay = -h / 2; break;
  case 11: case 14: ax = -tw; break;
  case 16: ay = 0.3 * h; break;
  case 20: ax = -tw / 2; ay = 0.3 * h; break;
  case 24: ax = -tw; ay = 0.3 * h; break;
  default: break;
  }
  return o + x * ax + y * ay;
}
} // namespace

bool odDgDrawTextNodeMark(const OdDgTextNodeElement& node, const OdDgTextEnvironment& env, OdGiGeometry& geometry)
{
  const OdDgTextNodeRecord& r = node.textNodeRecord();
  const double w = r.getLengthMultiplier() * 0.006, h = r.getHeightMultiplier() * 0.006;
  if (!node.database() || node.getNodeDrawFlag() || std::fabs(w) <= kZero || std::fabs(h) <= kZero ||
      !node.linkages().linkages(kNoteLinkageId).empty())
    return false;
  OdGeVector3d x, y;
  if (r.is3d())
  {
    const OdGeMatrix3d m = r.getRotation().getMatrix();
    x.set(m(0, 0), m(0, 1), m(0, 2));
    y.set(m(1, 0), m(1, 1), m(1, 2));
  }
  else
  {
    const double a = r.getRotationAngle();
    x.set(std::cos(a), std::sin(a), 0.0);
    y.set(-std::sin(a), std::cos(a), 0.0);
  }
  const OdGePoint3d o = r.getOrigin();
  const OdGePoint3d across[2] = {o - x * (w / 2), o + x * (w / 2)};
  const OdGePoint3d up[2] = {o - y * (h / 2), o + y * (h / 2)};
  geometry.polyline(2, across);
  geometry.polyline(2, up);

  // The number in the node's font, sizes (signs mirror it) and attributes,
  // without underline or overline.
  OdDgTextRecord number(r.is3d());
  OdString digits;
  digits.format(L"%d", static_cast<int>(r.getNodeNumber()));
  number.setFontEntryId(r.getFontEntryId());
  if (number.setText(digits) != eOk)
    return true;
  number.setLengthMultiplier(r.getLengthMultiplier());
  number.setHeightMultiplier(r.getHeightMultiplier());
  if (r.is3d())
    number.setRotation(r.getRotation());
  else
    number.setRotationAngle(r.getRotationAngle());
  OdDgTextPropertyBlock b = r.textPropertyBlock();
  b.flag2 = 0;
  b.extFlag0 = 0;
  number.setTextPropertyBlock(b);
  const bool upsideDown = b.extFlag26 || h < 0.0;
  const double tw = odDgMeasureText(number, env).boxWidth;
  number.setOrigin(numberStart(o, r.getJustification(), x, y, tw, upsideDown ? 0.0 : std::fabs(h)));
  odDgDrawText(number, env, geometry);
  return true;
}

namespace
{
void drawNode(const OdDgTextNodeElement& node, OdGiGeometry& geometry, const OdGiContext* context)
{
  if (nodeMarksShown(context))
    if (std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(node.database()))
      odDgDrawTextNodeMark(node, tables->environment(context), geometry);
  // An annotative node is drawn under its element lock when several
  // threads draw the database.
  std::unique_ptr<OdDgElementPoolLock> lock;
  if (node.getAnnotationFlag())
    lock.reset(new OdDgElementPoolLock(node.elementId(), node.database()));
  drawNodeChildren(node, geometry);
}
} // namespace

bool OdDgTextNodeElement::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  if (displayHeader().getPropertyBit(12) && std::fabs(getThickness()) <= kZero)
    return false;
  drawNode(*this, wd->geometry(), wd->context());
  return true;
}

void OdDgTextNodeElement::subViewportDraw(OdGiViewportDraw* vd) const
{
  if (!vd)
    return;
  vd->geometry().pushModelTransform(facingTheView(*vd, getOrigin()));
  try
  {
    drawNode(*this, vd->geometry(), vd->context());
  }
  catch (...)
  {
    vd->geometry().popModelTransform();
    throw;
  }
  vd->geometry().popModelTransform();
}
