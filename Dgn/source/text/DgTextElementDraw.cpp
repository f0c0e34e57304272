// Texts as drawables: the element's record laid out with the tables of its
// database (cached per database) and drawn into the draw object's geometry.
#include "elements/DgElement.h"
#include "elements/DgTextJustification.h"
#include "levels/DgElementDrawSymbology.h"
#include "text/DgTextDraw.h"
#include "text/DgTextEnvironmentCache.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgPoolLock.h"
#include "elements/DgTextNodeRecord.h"
#include "text/DgTextLayout.h"
#include "text/DgTextNodeLayout.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextTransform.h"
#include "symbology/DgDrawUtilities.h"
#include "OdError.h"
#include "models/DgViewClasses.h"
#include "extensions/DgXAttributesTextStyle.h"

#include <array>
#include <algorithm>
#include <cmath>
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
constexpr double kZero = 1e-10;

// The enter-data-field switch: the display flags the traits carry, else
// the DGN view being drawn, else on.
bool fieldUnderscoresShown(const OdGiContext* context, const OdGiSubEntityTraits* traits)
{
  const OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(traits);
  const OdGiContextForDgDatabase* dg = dynamic_cast<const OdGiContextForDgDatabase*>(context);
  const OdDgViewPtr view = (aux.isNull() && dg) ? dg->openView() : OdDgViewPtr();
  return OdGiAuxDataForDgDatabase::getDisplayFlag6(aux.get(), view.get());
}

// The record drawn at the drawing's annotation scale: sizes, stored
// lengths and the attribute distances by the drawing's scale over the
// text's own, the placement kept. A copy is scaled, never the element:
// other threads may draw the same text at the same time.
void scaleForAnnotation(OdDgTextRecord& text, double factor)
{
  const OdGePoint3d origin = text.getOrigin();
  scaleBy(text, factor);
  text.setOrigin(origin);
}

// The annotative node whose scaling this thread draws its texts in: the
// node scales them about its justification point, so a text drawn inside
// it must not scale its characters again (they would grow by the square
// of the factor). A text drawn on its own scales itself.
thread_local const OdDgTextNodeElement* t_scalingNode = nullptr;

bool scaledByItsNode(const OdDgTextElement& element)
{
  return t_scalingNode && !element.ownerId().isNull() && element.ownerId() == t_scalingNode->elementId();
}

bool drawTextElement(const OdDgTextElement& element, OdGiGeometry& geometry, const OdGiCommonDraw& draw)
{
  std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(element.database());
  if (!tables)
    return true;   // a text outside a database draws nothing
  const OdGiContext* context = draw.context();
  OdGiSubEntityTraits* traits = &draw.subEntityTraits();
  OdDgTextEnvironment env = tables->environment(context);
  env.fieldUnderscores = fieldUnderscoresShown(context, traits);
  OdDgTextDrawParts parts;
  parts.element = &element;
  parts.traits = traits;
  parts.context = context;
  parts.textField = element.hasXAttribute(OdDgTextFieldXAttribute::kHandlerId);
  OdDgTextRecord text = element.textRecord();
  if (OdDgGraphicsElement::usesAnnotationScale(&element, &draw) && !scaledByItsNode(element))
  {
    const double own = std::fabs(text.getAnnotationScale()) <= kZero ? 1.0 : text.getAnnotationScale();
    const double factor = OdDgGraphicsElement::getDrawAnnotationScale(&element, &draw) / own;
    if (std::fabs(factor) > kZero)
      scaleForAnnotation(text, factor);
  }
  // A print style that substitutes texts prints its text in their place.
  OdString printed;
  if (odDgPrintStyleTextOverride(context, *traits, printed))
  {
    OdDgTextRecord substituted = text;
    if (substituted.setText(printed) == eOk)
      return odDgDrawText(substituted, env, geometry, &parts);
  }
  return odDgDrawText(text, env, geometry, &parts);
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
    OdDgElementPtr owner = storedOwnerId().openObject();
    if (owner.isNull() || owner->getElementType() != 7)
      return false;
  }
  drawTextElement(*this, wd->geometry(), *wd);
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
    drawTextElement(*this, vd->geometry(), *vd);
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
  for (const OdDgElementPtr& child : node.getChildren())
    geometry.draw(child.get());
}
} // namespace

namespace
{
constexpr OdUInt16 kNoteLinkageId = 0x562E;

// The text-node switch of the drawing: the display flags its traits carry,
// else the DGN view being drawn (its flag 5), else on, as for any view
// that says nothing.
bool nodeMarksShown(const OdGiCommonDraw& draw)
{
  const OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&draw.subEntityTraits());
  const OdGiContextForDgDatabase* dg = dynamic_cast<const OdGiContextForDgDatabase*>(draw.context());
  const OdDgViewPtr view = dg ? dg->openView() : OdDgViewPtr();
  return OdGiAuxDataForDgDatabase::getDisplayFlag5(aux.get(), view.get());
}

// Where the number starts for the node's justification: offsets along the
// node's axes by the number's width tw and the height h.
OdGePoint3d numberStart(const OdGePoint3d& o, OdUInt16 code, const OdGeVector3d& x, const OdGeVector3d& y, double tw,
                        double h)
{
  double ax = 0.0, ay = 0.0;
  switch (code)
  {
  case kLeftTop: case kLeftTop2: ay = -h; break;
  case kLeftMiddle: case kLeftMiddle2: ay = -h / 2; break;
  case kCenterTop: ax = -tw / 2; ay = -h; break;
  case kCenterMiddle: ax = -tw / 2; ay = -h / 2; break;
  case kCenterBottom: ax = -tw / 2; break;
  case kRightTop2: case kRightTop: ax = -tw; ay = -h; break;
  case kRightMiddle2: case kRightMiddle: ax = -tw; ay = -h / 2; break;
  case kRightBottom2: case kRightBottom: ax = -tw; break;
  case kLeftDescender: ay = 0.3 * h; break;
  case kCenterDescender: ax = -tw / 2; ay = 0.3 * h; break;
  case kRightDescender: ax = -tw; ay = 0.3 * h; break;
  default: break;
  }
  return o + x * ax + y * ay;
}
} // namespace

namespace
{
// The node's axes: 2D by its angle, 3D the rows of its rotation.
void nodeAxes(const OdDgTextNodeRecord& r, OdGeVector3d& x, OdGeVector3d& y)
{
  if (r.is3d())
  {
    const OdGeMatrix3d m = r.getOrientation().getMatrix();
    x.set(m(0, 0), m(0, 1), m(0, 2));
    y.set(m(1, 0), m(1, 1), m(1, 2));
  }
  else
  {
    const double a = r.getRotationAngle();
    x.set(std::cos(a), std::sin(a), 0.0);
    y.set(-std::sin(a), std::cos(a), 0.0);
  }
}
} // namespace

namespace
{
// Whether a text style keeps the slant: from 0 to 85 degrees and from 275
// to 360 degrees (the angle taken round to one turn); it keeps no other.
bool slantKept(double angle)
{
  const double turn = 2.0 * 3.14159265358979323846;
  double a = std::fmod(angle, turn);
  if (a < 0.0)
    a += turn;
  const double degrees = a * 180.0 / 3.14159265358979323846;
  return degrees <= 85.0 + 1e-10 || degrees >= 275.0 - 1e-10;
}

// The traits' fill type for the time the number is drawn.
class FillScope
{
public:
  explicit FillScope(OdGiSubEntityTraits* traits) : m_traits(traits)
  {
    if (!m_traits)
      return;
    m_kept = m_traits->fillType();
    m_traits->setFillType(kOdGiFillAlways);
  }
  ~FillScope()
  {
    if (m_traits)
      m_traits->setFillType(m_kept);
  }
  FillScope(const FillScope&) = delete;
  FillScope& operator=(const FillScope&) = delete;

private:
  OdGiSubEntityTraits* m_traits;
  OdGiFillType m_kept = kOdGiFillNever;
};
} // namespace

bool odDgDrawTextNodeMark(const OdDgTextNodeElement& node, const OdDgTextEnvironment& env, OdGiGeometry& geometry,
                          OdGiSubEntityTraits* traits)
{
  const OdDgTextNodeRecord& r = node.textNodeRecord();
  const double w = r.getStoredLengthMultiplier() * 0.006, h = r.getStoredHeightMultiplier() * 0.006;
  if (!node.database() || node.getNodeDrawFlag() || !node.linkages().linkages(kNoteLinkageId).empty())
    return false;
  // A node of no character height or width has no size to draw its mark
  // at: neither the cross nor the number.
  if (std::fabs(h) <= kZero || std::fabs(w) <= kZero)
    return false;
  OdGeVector3d x, y;
  nodeAxes(r, x, y);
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
  number.setLengthMultiplier(r.getStoredLengthMultiplier());
  number.setHeightMultiplier(r.getStoredHeightMultiplier());
  if (r.is3d())
    number.setOrientation(r.getOrientation());
  else
    number.setRotationAngle(r.getRotationAngle());
  CDGTextParams b = r.textPropertyBlock();
  b.underline = 0;
  b.overline = 0;
  // A slant the style cannot keep leaves the number upright (and not
  // italic: its angle was no zero).
  if (b.slant && std::fabs(b.slantAngle) > kZero && !slantKept(b.slantAngle))
  {
    b.slant = 0;
    b.slantAngle = 0.0;
  }
  // A tracking factor is what a text style keeps of it: 1 for none, else
  // within 0.75 to 4. The number is measured and drawn with that factor.
  if (b.factorSpacing)
    b.characterSpacing =
        std::fabs(b.characterSpacing) <= kZero ? 1.0 : std::min(4.0, std::max(0.75, b.characterSpacing));
  number.setTextPropertyBlock(b);
  const bool upsideDown = b.upsideDown || h < 0.0;
  const double tw = measureText(number, env).boxWidth;
  number.setOrigin(numberStart(o, r.getJustification(), x, y, tw, upsideDown ? 0.0 : std::fabs(h)));
  FillScope filled(traits);
  odDgDrawText(number, env, geometry);
  return true;
}

namespace
{
// The scaling that draws (or measures) an annotative node's texts at the
// drawing's annotation scale: about the node's justification point, by the
// drawing's scale over the node's own. The children themselves are never
// changed for it, so drawing threads share them as they are. Identity for a
// node that keeps its size.
OdGeMatrix3d annotationScaling(const OdDgTextNodeElement& node, const OdGiCommonDraw* draw,
                               const OdGiContext* context)
{
  if (!OdDgGraphicsElement::usesAnnotationScale(&node, draw))
    return OdGeMatrix3d();
  const double own = std::fabs(node.getAnnotationScale()) <= kZero ? 1.0 : node.getAnnotationScale();
  const double k = OdDgGraphicsElement::getDrawAnnotationScale(&node, draw) / own;
  if (std::fabs(k - 1.0) <= kZero || std::fabs(k) <= kZero)
    return OdGeMatrix3d();
  std::vector<OdSmartPtr<OdDgTextElement>> texts = node.getTexts();
  std::vector<const OdDgTextRecord*> records;
  for (const OdSmartPtr<OdDgTextElement>& t : texts)
    records.push_back(&t->textRecord());
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(node.database());
  const OdDgTextEnvironment env = tables ? tables->environment(context) : OdDgTextEnvironment{};
  return OdGeMatrix3d::scaling(k, getJustificationPoint(node.textNodeRecord(), records, env));
}

void drawNode(const OdDgTextNodeElement& node, OdGiGeometry& geometry, const OdGiCommonDraw* draw)
{
  const OdGiContext* context = draw->context();
  if (nodeMarksShown(*draw))
    if (std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(node.database()))
      odDgDrawTextNodeMark(node, tables->environment(context), geometry, &draw->subEntityTraits());
  // An annotative node is drawn under its element lock when several
  // threads draw the database.
  std::unique_ptr<OdDgElementPoolLock> lock;
  if (node.hasAnnotationScale())
    lock.reset(new OdDgElementPoolLock(node.elementId(), node.database()));
  const OdGeMatrix3d scaling = annotationScaling(node, draw, context);
  if (scaling.isEqualTo(OdGeMatrix3d()))
  {
    drawNodeChildren(node, geometry);
    return;
  }
  geometry.pushModelTransform(scaling);
  const OdDgTextNodeElement* outer = t_scalingNode;
  t_scalingNode = &node;
  try
  {
    drawNodeChildren(node, geometry);
  }
  catch (...)
  {
    t_scalingNode = outer;
    geometry.popModelTransform();
    throw;
  }
  t_scalingNode = outer;
  geometry.popModelTransform();
}

// The mark's box along the node's axes: the cross (2D); a box that holds
// the number for any justification (3D).
void addMarkBox(const OdDgTextNodeRecord& r, const OdGeVector3d& x, const OdGeVector3d& y, OdGeExtents3d& ext)
{
  const double w = r.getStoredLengthMultiplier() * 0.006, h = r.getStoredHeightMultiplier() * 0.006;
  const OdGePoint3d o = r.getOrigin();
  double along = w / 2, across = h / 2;
  if (r.is3d())
  {
    OdString digits;
    digits.format(L"%d", static_cast<int>(r.getNodeNumber()));
    along = digits.getLength() * w;
    across = h;
  }
  for (const OdGePoint3d& p : {o - x * along, o + x * along, o - y * across, o + y * across})
    ext.addPoint(p);
}

bool validInEveryCoordinate(const OdGeExtents3d& e)
{
  const OdGePoint3d lo = e.minPoint(), hi = e.maxPoint();
  return lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z;
}

// The node's live texts of its dimension, each measured for the view (or
// without one) and scaled as it is drawn; other children add nothing.
void addChildExtents(const OdDgTextNodeElement& node, const OdDgElementId& view, OdGeExtents3d& ext)
{
  const OdGeMatrix3d scaling = annotationScaling(node, nullptr, nullptr);
  for (const OdSmartPtr<OdDgTextElement>& t : node.getTexts())
  {
    OdGeExtents3d box;
    if (view.isNull())
      t->getGeomExtents(box);
    else
      t->getGeomExtentsForView(view, box);
    if (!validInEveryCoordinate(box))
      continue;
    box.transformBy(scaling);
    ext.addExt(box);
  }
}

// The view of the id, null for the null id or one that does not open;
// OdError(eNotThatKindOfClass) for another kind of element.
OdDgViewPtr viewOf(const OdDgElementId& id)
{
  if (id.isNull())
    return OdDgViewPtr();
  const OdDgElementPtr e = id.openObject();
  if (e.isNull())
    return OdDgViewPtr();
  if (!e->isKindOf(OdDgView::desc()))
    throw OdError(eNotThatKindOfClass);
  return OdDgView::cast(e.get());
}

// The turn from the view's axes to the model's: the transpose of the
// view's rotation (its camera's while the camera is on).
OdGeMatrix3d viewToModel(const OdDgView& view)
{
  const std::array<double, 9> rows = view.isCameraOn() ? view.getCameraRotation() : view.getRotation();
  OdGeMatrix3d back;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      back(i, j) = rows[3 * j + i];
  return back;
}
} // namespace

bool OdDgTextNodeElement::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  if (displayHeader().getPropertyBit(12) && std::fabs(getThickness()) <= kZero)
    return false;
  // A print style the node's traits name prints its texts too.
  const OdDgContextSymbologyFix printing(&wd->subEntityTraits(), false, wd->context());
  drawNode(*this, wd->geometry(), wd);
  return true;
}

OdResult OdDgTextNodeElement::subGetGeomExtents(OdGeExtents3d& extents) const
{
  extents = OdGeExtents3d();
  if (!is3d())
    return subGetGeomExtentsForView(OdDgElementId(), extents);
  // A 3D node's world box always holds its mark.
  OdGeVector3d x, y;
  nodeAxes(textNodeRecord(), x, y);
  addMarkBox(textNodeRecord(), x, y, extents);
  addChildExtents(*this, OdDgElementId(), extents);
  return eOk;
}

OdResult OdDgTextNodeElement::subGetGeomExtentsForView(const OdDgElementId& viewId, OdGeExtents3d& extents) const
{
  const OdDgViewPtr view = viewOf(viewId);
  if (is3d() && view.isNull())
    return subGetGeomExtents(extents);
  extents = OdGeExtents3d();
  // The mark counts where views show text nodes, and without a view.
  if (view.isNull() || view->getViewFlag5())
  {
    OdGeVector3d x, y;
    nodeAxes(textNodeRecord(), x, y);
    if (is3d() && displayHeader().getPropertyBit(12))
    {
      // A view-independent node faces the view: its axes turn with it.
      const OdGeMatrix3d back = viewToModel(*view);
      x.transformBy(back);
      y.transformBy(back);
    }
    addMarkBox(textNodeRecord(), x, y, extents);
  }
  addChildExtents(*this, view.isNull() ? OdDgElementId() : viewId, extents);
  return eOk;
}

void OdDgTextNodeElement::subViewportDraw(OdGiViewportDraw* vd) const
{
  if (!vd)
    return;
  vd->geometry().pushModelTransform(facingTheView(*vd, getOrigin()));
  try
  {
    drawNode(*this, vd->geometry(), vd);
  }
  catch (...)
  {
    vd->geometry().popModelTransform();
    throw;
  }
  vd->geometry().popModelTransform();
}

// ---------------------------------------------------------------------------
// Text extents and box points

namespace
{
bool validBox(const OdGeExtents3d& e)
{
  const OdGePoint3d& lo = e.minPoint();
  const OdGePoint3d& hi = e.maxPoint();
  return hi.x >= lo.x && hi.y >= lo.y && hi.z >= lo.z;
}

// The box of the sizes alone: from the origin the stored length of the
// whole text (without one, the characters one width apart) and one height,
// each with its sign, laid along the text's rotation. A negative size
// already puts the box on the other side, so no mirroring is added.
// `turn` first turns the box in the text's own frame.
OdGeExtents3d characterBox(const OdDgTextRecord& text, const OdGeMatrix3d& turn = OdGeMatrix3d::kIdentity)
{
  OdGeVector3d u, v, n;
  odDgTextRotationAxes(text, u, v, n);
  const double stored = text.getTextWidth();
  const double length = std::fabs(stored) > kZero ? stored : text.getText().getLength() * text.getCharacterWidth();
  const double height = text.getCharacterHeight();
  const OdGePoint3d o = text.is3d() ? text.getOrigin() : OdGePoint3d(text.getOrigin().x, text.getOrigin().y, 0.0);
  OdGeExtents3d box;
  for (OdGePoint3d p : {OdGePoint3d(0, 0, 0), OdGePoint3d(length, 0, 0), OdGePoint3d(0, height, 0),
                        OdGePoint3d(length, height, 0)})
  {
    p.transformBy(turn);
    box.addPoint(o + u * p.x + v * p.y + n * p.z);
  }
  return box;
}
} // namespace

OdResult OdDgTextElement::subGetGeomExtents(OdGeExtents3d& extents) const
{
  // The text as drawn; a drawing that leaves nothing (a blank text) still
  // has the box of its sizes.
  OdGeExtents3d drawn;
  const OdResult res = OdDgGraphicsElement::subGetGeomExtents(drawn);
  if (validBox(drawn))
  {
    extents = drawn;
    return res;
  }
  extents = characterBox(textRecord());
  return eOk;
}

OdResult OdDgTextElement::subGetGeomExtentsForView(const OdDgElementId& view, OdGeExtents3d& extents) const
{
  // A text the view does not show has no extents in it, whether a view is
  // named or not (without one only the text itself decides).
  if (!isVisibleInView(view))
    return eInvalidExtents;
  if (!view.isNull() && is3d() && displayHeader().getPropertyBit(12))
  {
    // A view-independent text faces the view: its box turns with it. An id
    // of another kind of element is refused as no view.
    const OdDgViewPtr v = viewOf(view);
    if (!v.isNull())
    {
      extents = characterBox(textRecord(), viewToModel(*v));
      return eOk;
    }
  }
  // The text as drawn in that view, else the box of its sizes.
  OdGeExtents3d drawn;
  const OdResult res = OdDgGraphicsElement::subGetGeomExtentsForView(view, drawn);
  if (validBox(drawn))
  {
    extents = drawn;
    return res;
  }
  extents = characterBox(textRecord());
  return eOk;
}

void OdDgTextElement::textBoxCorners(OdGePoint3d corners[4]) const
{
  const OdDgTextRecord& text = textRecord();
  const OdGePoint3d origin = text.getOrigin();
  for (int i = 0; i < 4; ++i)
    corners[i] = origin;
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(database());
  if (!tables || std::fabs(text.getCharacterHeight()) <= kZero || std::fabs(text.getCharacterWidth()) <= kZero ||
      text.getText().isEmpty())
    return;
  // Measured with the font the drawing takes; without one there is
  // nothing to measure.
  const OdDgTextEnvironment env = tables->environment(nullptr);
  OdDgTextFont font;
  if (!odDgResolveTextFont(env, text.getFontEntryId(), font) || font.font.isNull())
    return;
  OdGePoint3d box[4];
  odDgTextBoxPoints(text, env, box);
  // Lower left, upper left, upper right, lower right.
  corners[0] = box[0];
  corners[1] = box[3];
  corners[2] = box[2];
  corners[3] = box[1];
}

void OdDgText2d::getTextBoxPoints(OdGePoint2dArray& points) const
{
  OdGePoint3d corners[4];
  textBoxCorners(corners);
  for (const OdGePoint3d& p : corners)
    points.push_back(OdGePoint2d(p.x, p.y));
}

void OdDgText3d::getTextBoxPoints(OdGePoint3dArray& points) const
{
  OdGePoint3d corners[4];
  textBoxCorners(corners);
  for (const OdGePoint3d& p : corners)
    points.push_back(p);
}
