/*
 * Gives views the general abstract-view interface through protocol extensions, sets up a view's
 * style and background as it is drawn, and zooms a view to its model's extents. Parameter getters
 * read a copy of the view parameters; the matching setters go through changeParameters, which
 * opens the view for write, edits a copy and commits it. odDgViewExtensionsInit has to run first,
 * because both drawing and zooming look the extensions up on the view's class. A zoom measures the
 * model in view axes, derives eye, target, field and clip distances, and applies them through the
 * same setters.
 */
#include "models/DgViewExtensions.h"

#include "OdGiViewportTraits.h"

#include <cmath>

#include "database/DgDatabase.h"
#include "displaystyles/DgDisplayStyleRecord.h"
#include "geometry/DgColorTableElement.h"
#include "lights/DgImageBackground.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "models/DgGiExtCalcSkipInvisible.h"
#include "models/DgViewRecord.h"
#include "OdError.h"
#include "models/DgViewClasses.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgAbstractViewPE, OdAbstractViewPE)
RX_NO_CONS_DEFINE_MEMBERS(OdDgDisplayStyleViewPE, OdRxObject)

namespace
{
typedef std::array<double, 3> V3;

// The view parameters hold points and vectors as plain arrays; these helpers convert them to and
// from the geometry types.
OdGePoint3d point(const V3& v) { return OdGePoint3d(v[0], v[1], v[2]); }
OdGeVector3d vector(const V3& v) { return OdGeVector3d(v[0], v[1], v[2]); }
V3 arr(const OdGePoint3d& p) { return {{p.x, p.y, p.z}}; }
V3 arr(const OdGeVector3d& v) { return {{v.x, v.y, v.z}}; }

const OdDgView* viewOf(const OdRxObject* object)
{
  // A null object fails the cast as well, so it raises the same error as an object of another
  // class, and the view returned is never null.
  const OdDgView* view = dynamic_cast<const OdDgView*>(object);
  if (!view)
    throw OdError(eNotThatKindOfClass);
  return view;
}

OdDgViewParameters parametersOf(const OdRxObject* object)
{
  // The caller gets a copy: editing it leaves the view as it was. A lasting change has to go
  // through changeParameters.
  return viewOf(object)->getViewParameters();
}

// Runs one change of the display parameters: the view is opened for write
// when it is not, and given back afterwards also when the change fails, in
// the open state it had: a view nobody had opened stays free to change, not
// left opened for read where every later change would be refused.
template <class F> void changeParameters(OdRxObject* object, F edit)
{
  OdDgView* view = dynamic_cast<OdDgView*>(object);
  if (!view)
    throw OdError(eNotThatKindOfClass);
  const OdDgOpenMode before = view->openMode();
  const bool upgraded = before != kDgForWrite;
  // Runs once on either way out. A view that came in open for write is left alone, so nested or
  // repeated changes by a caller that holds it open do not close it under him.
  const auto giveBack = [&] {
    if (!upgraded)
      return;
    view->downgradeOpen();
    view->setOpenMode(before);
  };
  if (upgraded)
    view->setOpenMode(kDgForWrite);
  try
  {
    view->assertWriteEnabled();
    OdDgViewParameters p = view->getViewParameters();
    // The edit works on a copy and returns false to drop it; setting a lens length on a parallel
    // view thus commits nothing.
    if (edit(p))
      view->commitViewParameters(p);
  }
  catch (...)
  {
    // The open mode is restored before the exception goes on unchanged to the caller.
    giveBack();
    throw;
  }
  giveBack();
}

// The static instances; reference counting does nothing for them.
OdStaticRxObject<OdDgAbstractViewPE>* g_abstractView = nullptr;
OdStaticRxObject<OdDgDisplayStyleViewPE>* g_displayStyleView = nullptr;
} // namespace

OdGePoint3d OdDgAbstractViewPE::target(const OdRxObject* view) const { return point(parametersOf(view).target); }
OdGeVector3d OdDgAbstractViewPE::direction(const OdRxObject* view) const { return vector(parametersOf(view).direction); }
OdGeVector3d OdDgAbstractViewPE::upVector(const OdRxObject* view) const { return vector(parametersOf(view).upVector); }
double OdDgAbstractViewPE::fieldWidth(const OdRxObject* view) const { return parametersOf(view).fieldWidth; }
double OdDgAbstractViewPE::fieldHeight(const OdRxObject* view) const { return parametersOf(view).fieldHeight; }
bool OdDgAbstractViewPE::isPerspective(const OdRxObject* view) const { return parametersOf(view).perspective; }
double OdDgAbstractViewPE::twistAngle(const OdRxObject* view) const { return parametersOf(view).twistAngle; }
double OdDgAbstractViewPE::lensLength(const OdRxObject* view) const { return parametersOf(view).lensLength; }
double OdDgAbstractViewPE::frontClipDistance(const OdRxObject* view) const { return parametersOf(view).frontClip; }
double OdDgAbstractViewPE::backClipDistance(const OdRxObject* view) const { return parametersOf(view).backClip; }
OdUInt32 OdDgAbstractViewPE::renderMode(const OdRxObject* view) const { return parametersOf(view).renderMode; }
OdDgElementId OdDgAbstractViewPE::visualStyle(const OdRxObject* view) const { return parametersOf(view).displayStyleId; }

OdGePoint2d OdDgAbstractViewPE::lowerLeftCorner(const OdRxObject* view) const
{
  const OdDgViewParameters p = parametersOf(view);
  // Stored corners count only in perspective; a parallel view reports the unit square from (0, 0)
  // to (1, 1) whatever its record holds.
  return p.perspective ? OdGePoint2d(p.lowerLeft[0], p.lowerLeft[1]) : OdGePoint2d(0, 0);
}

OdGePoint2d OdDgAbstractViewPE::upperRightCorner(const OdRxObject* view) const
{
  const OdDgViewParameters p = parametersOf(view);
  return p.perspective ? OdGePoint2d(p.upperRight[0], p.upperRight[1]) : OdGePoint2d(1, 1);
}

void OdDgAbstractViewPE::setViewCorners(OdRxObject* view, const OdGePoint2d& lowerLeft,
                                        const OdGePoint2d& upperRight) const
{
  changeParameters(view, [&](OdDgViewParameters& p) {
    // A parallel view ignores new corners without an error, in step with the getters, which do not
    // read them for such a view.
    if (!p.perspective)
      return false;
    p.lowerLeft = {{lowerLeft.x, lowerLeft.y}};
    p.upperRight = {{upperRight.x, upperRight.y}};
    return true;
  });
}

void OdDgAbstractViewPE::setView(OdRxObject* view, const OdGePoint3d& target, const OdGeVector3d& direction,
                                 const OdGeVector3d& upVector, double fieldWidth, double fieldHeight,
                                 bool isPerspective) const
{
  // Leaving out the offset means a zero offset: an earlier one is reset, not kept.
  setView(view, target, direction, upVector, fieldWidth, fieldHeight, isPerspective, OdGeVector2d(0, 0));
}

void OdDgAbstractViewPE::setView(OdRxObject* view, const OdGePoint3d& target, const OdGeVector3d& direction,
                                 const OdGeVector3d& upVector, double fieldWidth, double fieldHeight,
                                 bool isPerspective, const OdGeVector2d& viewOffset) const
{
  changeParameters(view, [&](OdDgViewParameters& p) {
    p.target = arr(target);
    p.direction = arr(direction);
    // The direction runs from the target to the eye and its length is the eye's distance. Target
    // (1, 0, 0) with direction (0, 0, 10) puts the eye at (1, 0, 10).
    p.position = {{target.x + direction.x, target.y + direction.y, target.z + direction.z}};
    p.upVector = arr(upVector);
    p.fieldWidth = fieldWidth;
    p.fieldHeight = fieldHeight;
    p.viewOffset = {{viewOffset.x, viewOffset.y}};
    // A view that becomes perspective starts with the whole window.
    if (isPerspective && !p.perspective)
    {
      p.lowerLeft = {{0, 0}};
      p.upperRight = {{1, 1}};
    }
    // Set after the test above, which needs the mode the view had before; a view that already was
    // in perspective keeps its corners.
    p.perspective = isPerspective;
    return true;
  });
}

void OdDgAbstractViewPE::setLensLength(OdRxObject* view, double length) const
{
  changeParameters(view, [&](OdDgViewParameters& p) {
    if (!p.perspective)
      return false;
    p.lensLength = length;
    return true;
  });
}

// Whether a clip plane is on comes from a flag of the view, while its distance comes from the view
// parameters; the two are set by separate calls.
bool OdDgAbstractViewPE::isFrontClipped(const OdRxObject* view) const { return viewOf(view)->getViewFlagB18Clear(); }
bool OdDgAbstractViewPE::isBackClipped(const OdRxObject* view) const { return viewOf(view)->getViewFlagB19Clear(); }

void OdDgAbstractViewPE::setFrontClipping(OdRxObject* view, bool on) const
{
  OdDgView* v = dynamic_cast<OdDgView*>(view);
  if (!v)
    throw OdError(eNotThatKindOfClass);
  // The flag is set directly and not through changeParameters, so the view's open mode stays as
  // the caller has it.
  v->setViewFlagB18Clear(on);
}

void OdDgAbstractViewPE::setBackClipping(OdRxObject* view, bool on) const
{
  OdDgView* v = dynamic_cast<OdDgView*>(view);
  if (!v)
    throw OdError(eNotThatKindOfClass);
  v->setViewFlagB19Clear(on);
}

void OdDgAbstractViewPE::setFrontClipDistance(OdRxObject* view, double distance) const
{
  changeParameters(view, [&](OdDgViewParameters& p) {
    p.frontClip = distance;
    return true;
  });
}

void OdDgAbstractViewPE::setBackClipDistance(OdRxObject* view, double distance) const
{
  changeParameters(view, [&](OdDgViewParameters& p) {
    p.backClip = distance;
    return true;
  });
}

void OdDgAbstractViewPE::setRenderMode(OdRxObject* view, OdUInt32 mode) const
{
  changeParameters(view, [&](OdDgViewParameters& p) {
    p.renderMode = mode;
    return true;
  });
}

void OdDgAbstractViewPE::setVisualStyle(OdRxObject* view, const OdDgElementId& style) const
{
  changeParameters(view, [&](OdDgViewParameters& p) {
    p.displayStyleId = style;
    return true;
  });
}

bool OdDgAbstractViewPE::viewExtents(const OdRxObject* object, OdGeExtents3d& eyeExtents) const
{
  const OdDgView* view = viewOf(object);
  const OdDgElementId modelId = view->getModelId();
  // A view without a model, or with an id that names something else, has no extents. On each false
  // return eyeExtents is left untouched.
  OdDgModelPtr model = OdDgModel::cast(modelId.isNull() ? nullptr : modelId.openObject().get());
  if (model.isNull())
    return false;
  OdGeExtents3d world;
  if (model->getGeomExtentsForView(view->elementId(), world) != eOk || !world.isValidExtents())
    return false;
  const OdGeMatrix3d toEye = eyeToWorld(object).inverse();
  OdGeExtents3d eye;
  const OdGePoint3d& lo = world.minPoint();
  const OdGePoint3d& hi = world.maxPoint();
  // The bits of i choose the corner: i = 5 takes hi.x, lo.y and hi.z. All eight are needed, since
  // after a turn any of them may be the outermost.
  for (int i = 0; i < 8; ++i)
    eye.addPoint(toEye * OdGePoint3d(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z));
  eyeExtents = eye;
  return true;
}

OdDgElementId OdDgAbstractViewPE::compatibleObject(const OdRxObject* view, const OdDgElementId& id) const
{
  if (id.isNull())
    return OdDgElementId();
  // Only an id from the view's own database passes; one from another database comes back as a null
  // id rather than as an error.
  return id.database() == viewOf(view)->database() ? id : OdDgElementId();
}

OdDgElementId OdDgDisplayStyleViewPE::getDisplayStyleId(const OdDgView* view) const
{
  return view ? view->getDisplayStyleId() : OdDgElementId();
}

void OdDgDisplayStyleViewPE::setDisplayStyle(OdDgView* view, const OdDgElementId& style) const
{
  if (!view)
    return;
  // The view must already be open for write here, unlike in setVisualStyle, which opens it for the
  // length of the change.
  view->assertWriteEnabled();
  view->setDisplayStyleId(style);
}

namespace
{
// Red, green and blue parts in [0, 1] as the bytes of a 24-bit colour, red
// lowest.
OdUInt32 odDgColorBytes(const double rgb[3])
{
  // Parts are cut to whole bytes, not rounded: (1.0, 0.5, 0.0) gives 255 and 127, packed as
  // 0x007FFF.
  OdUInt32 value = 0;
  for (int i = 0; i < 3; ++i)
    value |= (OdUInt32(rgb[i] * 255.0) & 0xFFu) << (8 * i);
  return value;
}
} // namespace

OdCmEntityColor odDgScaledBackgroundColor(const OdDgHeaderColor& color)
{
  // Each part is the factor times the part, as a byte: a bright factor
  // saturates rather than wrapping around.
  auto part = [&](double value) {
    // Intensity 0.5 on a part of 0.5 makes 63.75 and gives 63; intensity 2 on 0.75 makes 382.5 and
    // gives 255.
    const double scaled = color.intensity * value * 255.0;
    // The negated test sends a value that is not a number to 0 along with negative ones, before
    // the cast to a byte.
    if (!(scaled > 0.0))
      return OdUInt8(0);
    return scaled >= 255.0 ? OdUInt8(255) : OdUInt8(scaled);
  };
  return OdCmEntityColor(part(color.red), part(color.green), part(color.blue));
}

OdUInt32 OdDgView::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  const OdUInt32 flags = OdDgElement::subSetAttributes(traits) | 0x02;
  // Traits of another kind get only what the base class sets; everything below is for a viewport.
  OdGiViewportTraits* viewport = dynamic_cast<OdGiViewportTraits*>(traits);
  if (!viewport)
    return flags;
  // The viewport traits take untyped database stubs, so ids are handed over by their stub pointer.
  auto stubOf = [](const OdDgElementId& id) { return reinterpret_cast<OdDbStub*>(id.stub()); };
  viewport->setVisualStyle(stubOf(getDisplayStyleId()));
  OdDgDatabase* db = database();
  if (!db)
    return flags;
  if (db->isBackgroundColorOn())
    viewport->setBackgroundColor(odDgScaledBackgroundColor(db->getBackgroundColor()));
  // The style that decides the background is asked of the extension registered on the view class,
  // so drawing fails with an error when none has been registered.
  OdRxObjectPtr x = OdDgView::desc() ? OdDgView::desc()->getX(OdDgDisplayStyleViewPE::desc()) : OdRxObjectPtr();
  const OdDgDisplayStyleViewPE* pe = dynamic_cast<const OdDgDisplayStyleViewPE*>(x.get());
  if (!pe)
    throw OdError(eNotThatKindOfClass);
  const OdDgElementId styleId = pe->getDisplayStyleId(this);
  OdDgDisplayStyleTableRecordPtr style;
  if (!styleId.isNull())
  {
    // An id that opens to an element of another class is an error; one that opens to nothing
    // counts as no style.
    OdDgElementPtr element = styleId.openObject();
    style = OdDgDisplayStyleTableRecord::cast(element.get());
    if (!element.isNull() && style.isNull())
      throw OdError(eNotThatKindOfClass);
  }
  // The database keeps one image background for all its views; each view
  // sets it up for itself as it is drawn, so the views of one database are
  // set up one after the other.
  const OdDgElementId pictureId = db->getDefaultImageBackgroundId();
  OdDgElementPtr pictureElement = pictureId.isNull() ? OdDgElementPtr() : pictureId.openObject();
  OdDgImageBackground* picture = dynamic_cast<OdDgImageBackground*>(pictureElement.get());
  if (!style.isNull() && style->isBackgroundColorOverridden())
  {
    if (picture)
    {
      // Cleared first, because the background object is shared and may still carry what another
      // view set. It is turned on again below only if this view's style needs it.
      picture->setUseEnvironmentFlag(false);
      if (style->getEnvironmentTypeDisplayed() != 0)
      {
        picture->setUseEnvironmentFlag(true);
        picture->setEnvironmentName(style->getEnvironmentName());
        picture->setGroundPlaneFlag(style->getDisplayGroundPlaneFlag());
        double ground[3];
        style->getGroundPlaneColor(ground[0], ground[1], ground[2]);
        picture->setGroundColor(odDgColorBytes(ground));
      }
      else if (!(!picture->getImageFileName().isEmpty() && picture->getExtraFlag() && !getViewFlag29()))
      {
        // The style's colour is used unless three things hold together: the background names an
        // image file, its extra flag is set and view flag 29 is clear. The colour goes through the
        // database's colour table to become RGB.
        picture->setUseEnvironmentFlag(true);
        picture->setSolidColor(OdDgColorTable::lookupRGB(db, OdUInt32(style->getBackgroundColor())));
      }
    }
    viewport->setBackground(stubOf(pictureId));
    return flags;
  }
  // Without an override the flag left by another view is cleared, and the background is handed to
  // the viewport only when view flag 29 is set.
  if (picture)
    picture->setUseEnvironmentFlag(false);
  if (getViewFlag29())
    viewport->setBackground(stubOf(pictureId));
  return flags;
}

void odDgViewExtensionsInit()
{
  // The classes are registered first, since the instances and the descriptors used below depend on
  // them.
  OdDgAbstractViewPE::rxInit();
  OdDgDisplayStyleViewPE::rxInit();
  // The instances are created once and used again if the module is initialised anew after an
  // uninit.
  if (!g_abstractView)
    g_abstractView = new OdStaticRxObject<OdDgAbstractViewPE>();
  if (!g_displayStyleView)
    g_displayStyleView = new OdStaticRxObject<OdDgDisplayStyleViewPE>();
  if (OdDgView::desc())
  {
    // Registered under the general class's descriptor, so code that knows only OdAbstractViewPE
    // finds the Dgn implementation.
    OdDgView::desc()->addX(OdAbstractViewPE::desc(), g_abstractView);
    OdDgView::desc()->addX(OdDgDisplayStyleViewPE::desc(), g_displayStyleView);
  }
}

void odDgViewExtensionsUninit()
{
  // The extensions come off the view class while their descriptors still exist; the classes are
  // unregistered after that.
  if (OdDgView::desc())
  {
    OdDgView::desc()->delX(OdAbstractViewPE::desc());
    if (OdDgDisplayStyleViewPE::desc())
      OdDgView::desc()->delX(OdDgDisplayStyleViewPE::desc());
  }
  OdDgDisplayStyleViewPE::rxUninit();
  OdDgAbstractViewPE::rxUninit();
}

void OdDgView::zoomExtents(double factor)
{
  assertWriteEnabled();
  // The factor scales the fitted field: 1.0 fits the content exactly and 1.1 leaves a tenth more
  // in width and height.
  odDgViewZoomExtents(this, factor);
}

namespace
{
// The model's box in view axes. A view along a world axis takes the
// model's extents for the view, turned; any other view measures what the
// view shows by drawing the model turned into its axes, since the corners
// of a world box turned askew enclose far more than the content.
bool odDgViewExtentsInViewAxes(OdDgView* view, const OdDgModel& model, V3& lo, V3& hi)
{
  // Nine numbers row by row, taking world to view axes: r[3] to r[5] are the view's y axis in
  // world coordinates.
  const std::array<double, 9> r = view->fields().getRotation();
  OdGeMatrix3d toView;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      toView.entry[i][j] = r[3 * i + j];
  // World z as the view sees it. In a top view it stays on z and in a front view it falls on y, so
  // both take the short way; in an isometric view it lies along no axis and the model is drawn.
  const OdGeVector3d viewZ = toView * OdGeVector3d::kZAxis;
  OdGeExtents3d box;
  if (viewZ.isParallelTo(OdGeVector3d::kXAxis) || viewZ.isParallelTo(OdGeVector3d::kYAxis) ||
      viewZ.isParallelTo(OdGeVector3d::kZAxis))
  {
    OdGeExtents3d world;
    if (model.getGeomExtentsForView(view->elementId(), world) != eOk || !world.isValidExtents())
      return false;
    for (int i = 0; i < 8; ++i)
      box.addPoint(toView * OdGePoint3d(i & 1 ? world.maxPoint().x : world.minPoint().x,
                                        i & 2 ? world.maxPoint().y : world.minPoint().y,
                                        i & 4 ? world.maxPoint().z : world.minPoint().z));
  }
  else
  {
    OdGiContextForDgDatabasePtr context = OdRxObjectImpl<OdGiContextForDgDatabase>::createObject();
    context->setDatabase(view->database());
    context->setView(view->elementId());
    OdRxObjectPtr data;
    // Having no auxiliary data is accepted, but data of another class is an error.
    if (OdDgDatabase* master = odDgGetMasterDatabase(view->database()))
      data = master->getAuxData();
    OdGiAuxiliaryData* aux = dynamic_cast<OdGiAuxiliaryData*>(data.get());
    if (!data.isNull() && !aux)
      throw OdError(eNotThatKindOfClass);
    OdDgGiExtCalcSkipInvisible calc;
    calc.setDrawContext(context.get());
    calc.setAuxData(aux);
    // With the turn pushed before the draw, the extents are gathered in view axes from the
    // geometry itself and not from the corners of a world box.
    calc.pushModelTransform(toView);
    calc.draw(&model);
    calc.popModelTransform();
    // A model that draws nothing gives no box, and the zoom then leaves the view as it is.
    if (!calc.getExtents(box))
      return false;
  }
  if (!box.isValidExtents())
    return false;
  lo = arr(box.minPoint());
  hi = arr(box.maxPoint());
  return true;
}
} // namespace

void odDgViewZoomExtents(OdDgView* view, double factor)
{
  if (!view)
    return;
  // A missing view, model or extent ends the zoom quietly, before anything has been changed.
  const OdDgElementId modelId = view->getModelId();
  if (modelId.isNull())
    return;
  OdDgModelPtr model = OdDgModel::cast(modelId.openObject().get());
  if (model.isNull())
    return;
  const std::array<double, 9> r = view->fields().getRotation();
  const auto rotate = [&](const V3& v) {
    return V3{{r[0] * v[0] + r[1] * v[1] + r[2] * v[2], r[3] * v[0] + r[4] * v[1] + r[5] * v[2],
               r[6] * v[0] + r[7] * v[1] + r[8] * v[2]}};
  };
  // Multiplies by the transpose, which for a rotation is its inverse: this takes view axes back to
  // world.
  const auto rotateBack = [&](const V3& v) {
    return V3{{r[0] * v[0] + r[3] * v[1] + r[6] * v[2], r[1] * v[0] + r[4] * v[1] + r[7] * v[2],
               r[2] * v[0] + r[5] * v[1] + r[8] * v[2]}};
  };
  V3 lo{}, hi{};
  if (!odDgViewExtentsInViewAxes(view, *model, lo, hi))
    return;
  const V3 centre = rotateBack({{(lo[0] + hi[0]) * 0.5, (lo[1] + hi[1]) * 0.5, (lo[2] + hi[2]) * 0.5}});
  const OdDgViewParameters p = view->getViewParameters();
  const OdGePoint3d T = point(p.target), P = point(p.position);
  OdGeVector3d U = vector(p.upVector);
  // An up vector of almost no length has no direction to keep and is passed on unscaled.
  if (U.length() > 1e-10)
    U.normalize();
  // The centre onto the plane through the eye across the line of sight.
  OdGeVector3d n = P - T;
  OdGePoint3d eye = point(centre);
  if (n.length() > 1e-10)
  {
    n.normalize();
    // Moves the point along the line of sight only. With the eye at (0, 0, 10), the target at the
    // origin and a centre of (3, 4, 2), the dot product is 8 and the new eye is (3, 4, 10).
    eye = eye + n * n.dotProduct(P - eye);
  }
  // Extent in one direction is enough: a level line has no height but can be zoomed to, while a
  // single point leaves the view unchanged.
  if (!(hi[0] > lo[0]) && !(hi[1] > lo[1]))
    return;
  // The target moves with the eye, so viewing direction and distance stay; in the example above it
  // becomes (3, 4, 0).
  OdGePoint3d newTarget = eye + (T - P);
  const V3 tv = rotate(arr(newTarget)), pv = rotate(arr(eye));
  // Depth margin from the same factor: a depth of 100 at 1.1 gives 10. A flat model would give 0
  // and put both clip planes at one depth, so one unit is used; a factor of 1 gets the same.
  double w = (hi[2] - lo[2]) * (factor - 1.0);
  if (std::fabs(w) <= 1e-10)
    w = 1.0;
  double front, back;
  if (tv[2] - pv[2] >= 0.0)
  {
    front = lo[2] - tv[2] + w;
    back = hi[2] - tv[2] - w;
  }
  else
  {
    // Distances count from the target along view z, here positive towards the eye. A box from -5
    // to 15 at factor 1.1 has w = 2; with the target at depth 0 that makes front 17 and back -7.
    front = hi[2] - tv[2] + w;
    back = lo[2] - tv[2] - w;
  }
  double d = (eye - newTarget).length();
  // An eye on its target gives no direction and would make d a zero divisor below. Lowering the
  // target by one unit gives a view straight down world z.
  if (d <= 1e-7)
  {
    newTarget.z -= 1.0;
    d = (eye - newTarget).length();
  }
  const double t = newTarget.asVector().length();
  // For a target 1e9 from the origin and d = 50 the ratio is 5e-8, so the direction is stretched
  // to a length of 1e9; at 1e6 the ratio is 5e-5 and the plain difference is used.
  OdGeVector3d dir;
  // Far from the origin the direction keeps the target's scale, so that
  // it does not vanish against the coordinates.
  if (t > 1e20)
    dir = eye.asVector() * (t / d) - newTarget.asVector();
  else if (t <= 1.0 || std::fabs(d / t) > 1e-7)
    dir = eye - newTarget;
  else
    dir = (eye - newTarget) * (t / d);
  // A view that cannot take the new volume keeps what it took of it: the
  // zoom is a request of the user's, and a failure to show it is no
  // failure of the drawing. The display parameters are derived from the
  // record at every read, so no stale copy of them is left behind.
  try
  {
    // x holds the extension for as long as the plain pointer pe is in use. If none is registered,
    // the error thrown below is caught at the end and the view stays as it was.
    const OdRxObjectPtr x = view->isA()->getX(OdAbstractViewPE::desc());
    const OdDgAbstractViewPE* pe = dynamic_cast<const OdDgAbstractViewPE*>(x.get());
    if (!pe)
      throw OdError(eNotThatKindOfClass);
    pe->setView(view, newTarget, dir, U, (hi[0] - lo[0]) * factor, (hi[1] - lo[1]) * factor, view->isCameraOn(),
                OdGeVector2d(0, 0));
    // Each setter is a change of its own with its own commit, so when a clip distance is refused
    // the new target and field remain.
    pe->setFrontClipDistance(view, front);
    pe->setBackClipDistance(view, back);
  }
  catch (const OdError&)
  {
  }
}
