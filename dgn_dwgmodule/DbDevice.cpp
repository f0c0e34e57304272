/*
 * Draws a DWG drawing into a DGN drawing target by running a vectorizing device whose output is
 * passed on as geometry calls instead of being rendered. odDwgDbDrawDrawing prepares the database,
 * device, palette and linetype map, then a single update runs the views. A view looks up the
 * device's target at each call and hands it transforms, traits and primitives; with no target they
 * are dropped. A view that depends on the overall view is clipped and moved into that view's world
 * between beginViewVectorization and endViewVectorization, whose pushes and pops must match.
 */
#include "OdDbDevice.h"

#include <cmath>

#include "DbGiContext.h"
#include "DwgDbModuleParts.h"
#include "OdError.h"
#include "OdGiTextStyle.h"
#include "OdGsLayoutHelper.h"
#include "OdRxObjectImpl.h"
#include "database/DgDatabase.h"
#include "elements/DgGiContextForDgDatabase.h"

// ---------------------------------------------------------------------------
// Device

OdDbDevice::~OdDbDevice()
{
  m_lineTypes.clear();
}

OdGsViewPtr OdDbDevice::createView(const OdGsClientViewInfo* pViewInfo, bool enableLayerVisibilityPerView)
{
  OdGsViewPtr view = OdRxObjectImpl<OdDbView, OdGsView>::createObject();
  static_cast<OdDbView*>(view.get())->init(this, pViewInfo, enableLayerVisibilityPerView);
  return view;
}

void OdDbDevice::update(OdGsDCRect* pUpdatedRect)
{
  OdGsBaseVectorizeDevice::update(pUpdatedRect);
}

OdDgElementId OdDbDevice::findMappedLineStyle(OdDbStub* linetypeId) const
{
  return linetypeId ? m_lineTypes.lookup(OdDbObjectId(linetypeId)) : OdDgElementId();
}

// ---------------------------------------------------------------------------
// View

OdDbDevice* OdDbView::dbDevice() const
{
  return static_cast<OdDbDevice*>(baseDevice());
}

// The target is looked up anew at each call, so a view follows the device's current target. Null,
// for a view without a device or a device without a target, means that the caller must drop its
// output.
OdGiGeometry* OdDbView::targetGeometry() const
{
  OdDbDevice* device = dbDevice();
  OdGiCommonDraw* draw = device ? device->drawTarget() : nullptr;
  return draw ? &draw->rawGeometry() : nullptr;
}

void OdDbView::loadViewport()
{
  OdGsBaseVectorizeViewDef::loadViewport();
  // The target applies its own view: primitives keep the drawing's world
  // coordinates and only the target's clips apply.
  setWorldToDeviceTransform(OdGeMatrix3d());
  setViewClipRegion(OdGiClipRegion());
}

// Sets up the target for this view and then starts the base vectorization. For a view that depends
// on the overall view, its own matrix, target and field must be read before setView below replaces
// its camera with the overall view's.
void OdDbView::beginViewVectorization()
{
  OdDbDevice* device = dbDevice();
  OdGiGeometry* out = targetGeometry();
  if (dependsOnOverallView() && device && out && device->numViews() > 0)
  {
    OdGsView* overall = device->viewAt(0);
    const OdGeMatrix3d m0 = overall->worldToDeviceMatrix();
    const OdGeMatrix3d m = worldToDeviceMatrix();
    // C takes this view's world through its own matrix and back through the overall view's into
    // that view's world. If M maps x to 10x + 100 and M0 maps x to 2x, C maps x to 5x + 50: the
    // point 1 goes to 110 and then to 55.
    const OdGeMatrix3d c = m0.inverse() * m;
    std::vector<int> counts;
    std::vector<OdGePoint2d> points;
    viewportClipRegion(counts, points);
    OdArray<OdGePoint2d> clip;
    if (!counts.empty() && counts[0] > 0)
    {
      if (std::size_t(counts[0]) > points.size())
        throw OdError(eInvalidIndex);
      for (int i = 0; i < counts[0]; ++i)
        clip.push_back(points[std::size_t(i)]);
    }
    else
    {
      // The view's rectangle: its target under M, plus and minus half its
      // field along x and y brought into the same space by C.
      const OdGePoint3d centre = m * target();
      const OdGeVector3d half = c * OdGeVector3d(fieldWidth() / 2, 0, 0) + c * OdGeVector3d(0, fieldHeight() / 2, 0);
      // Two points stand for the opposite corners of a rectangle. With a centre of (300, 200) and
      // a half of (50, 25) they are (350, 225) and (250, 175).
      clip.push_back(OdGePoint2d(centre.x + half.x, centre.y + half.y));
      clip.push_back(OdGePoint2d(centre.x - half.x, centre.y - half.y));
    }
    if (!clip.empty())
    {
      OdGiClipBoundary boundary;
      boundary.m_vNormal = overall->position() - overall->target();
      boundary.m_ptPoint = overall->target();
      boundary.m_Points = clip;
      boundary.m_xToClipSpace = OdGeMatrix3d();
      boundary.m_xInverseBlockRefXForm = m0;
      boundary.m_bClippingFront = false;
      boundary.m_bClippingBack = false;
      boundary.m_bDrawBoundary = false;
      out->pushClipBoundary(&boundary);
      // Remembered for endViewVectorization, which must not pop a clip that was never pushed.
      m_clipPushed = true;
    }
    out->pushModelTransform(c);
    setView(overall->position(), overall->target(), overall->upVector(), overall->fieldWidth(),
            overall->fieldHeight(), overall->isPerspective() ? kPerspective : kParallel);
  }
  OdGsBaseVectorizeViewDef::beginViewVectorization();
  // The view is its own conveyor context and its own destination: simplified primitives come back
  // to the Proc overrides below, which pass them to the target.
  OdGiGeometrySimplifier::setDrawContext(static_cast<OdGiConveyorContext*>(this));
  setDestGeometry(static_cast<OdGiGeometrySimplifier*>(this));
}

// Undoes beginViewVectorization in reverse: the model transform was pushed last and so goes first,
// then the clip, if there was one.
void OdDbView::endViewVectorization()
{
  OdGiGeometry* out = targetGeometry();
  if (dependsOnOverallView() && out)
  {
    out->popModelTransform();
    if (m_clipPushed)
    {
      out->popClipBoundary();
      m_clipPushed = false;
    }
  }
  OdGsBaseVectorizeViewDef::endViewVectorization();
  OdGiGeometrySimplifier::setDrawContext(nullptr);
}

// Turns a line weight into a DGN weight number by rounding it in steps of 14.1 and taking one off:
// 25 gives 1.77, rounded to 2, so 1; 50 gives 3.55, rounded to 4, so 3. Zero and negative values,
// which include special weights such as ByLayer, pass unchanged.
int OdDbView::dgnDisplayWeight(int lineWeight)
{
  if (lineWeight <= 0)
    return lineWeight;
  return int(std::floor(lineWeight / 14.1 + 0.5)) - 1;
}

void OdDbView::onTraitsModified()
{
  OdGsBaseVectorizeViewDef::onTraitsModified();
  OdDbDevice* device = dbDevice();
  OdGiCommonDraw* draw = device ? device->drawTarget() : nullptr;
  if (!draw)
    return;
  const OdGiSubEntityTraitsData& traits = effectiveTraits();
  OdGiSubEntityTraits& out = draw->subEntityTraits();
  // A mapped linetype is drawn by the target's DGN line style, so the
  // drawing's own dashes must not be made as well.
  const OdDgElementId style = device->findMappedLineStyle(traits.lineType);
  setLinetypesEnabled(style.isNull());
  out.setLineType(reinterpret_cast<OdDbStub*>(style.stub()));
  if (traits.trueColor.isByColor())
  {
    out.setTrueColor(traits.trueColor);
  }
  else
  {
    // Indexed colours are resolved here with the device's palette, so the target gets plain RGB.
    // An index must lie in 0..count - 1: with 256 entries, 255 is the last accepted and 256
    // throws.
    int count = 0;
    const ODCOLORREF* palette = device->getLogicalPalette(count);
    const int index = traits.trueColor.colorIndex();
    if (!palette || index < 0 || index >= count)
      throw OdError(eInvalidIndex);
    const ODCOLORREF entry = palette[index];
    out.setTrueColor(OdCmEntityColor(ODGETRED(entry), ODGETGREEN(entry), ODGETBLUE(entry)));
  }
  // Three cases: a drawing with LWDISPLAY off sends weight 0; otherwise a DGN target that does not
  // keep the drawing's weights gets the converted number, and other targets get the weight as it
  // is.
  int weight = traits.lineWeight;
  const OdGiContextForDbDatabase* own = dynamic_cast<const OdGiContextForDbDatabase*>(OdGiBaseVectorizer::giContext());
  if (own && own->getDatabase() && !own->getDatabase()->getLWDISPLAY())
    weight = 0;
  else if (const OdGiContextForDgDatabase* dgn = OdGiContextForDgDatabase::fromContext(draw->context()))
  {
    if (!dgn->keepsDrawingLineWeights())
      weight = dgnDisplayWeight(weight);
  }
  out.setLineWeight(weight);
  out.setFillType(traits.fillType);
}

// The transform goes to the target and the base class is not called, so points reach the target in
// the block's own coordinates and are transformed once, there. Pushes and pops must stay paired.
void OdDbView::pushModelTransform(const OdGeMatrix3d& xMat)
{
  if (OdGiGeometry* out = targetGeometry())
    out->pushModelTransform(xMat);
}

void OdDbView::pushModelTransform(const OdGeVector3d& normal)
{
  if (OdGiGeometry* out = targetGeometry())
    out->pushModelTransform(normal);
}

void OdDbView::popModelTransform()
{
  if (OdGiGeometry* out = targetGeometry())
    out->popModelTransform();
}

// Circles and arcs are passed on as curves, not as chords, so the target chooses how finely to
// draw them. The extrusion argument is left out, here and in the overrides below.
void OdDbView::circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal, const OdGeVector3d*)
{
  if (OdGiGeometry* out = targetGeometry())
    out->circle(center, radius, normal);
}

void OdDbView::circleProc(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3, const OdGeVector3d*)
{
  if (OdGiGeometry* out = targetGeometry())
    out->circle(p1, p2, p3);
}

void OdDbView::circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                               const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType,
                               const OdGeVector3d*)
{
  if (OdGiGeometry* out = targetGeometry())
    out->circularArc(center, radius, normal, startVector, sweepAngle, arcType);
}

void OdDbView::circularArcProc(const OdGePoint3d& p1, const OdGePoint3d& p2, const OdGePoint3d& p3,
                               OdGiArcType arcType, const OdGeVector3d*)
{
  if (OdGiGeometry* out = targetGeometry())
    out->circularArc(p1, p2, p3, arcType);
}

void OdDbView::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal,
                            const OdGeVector3d*, OdGiSelectionMarker baseSubEntMarker)
{
  if (OdGiGeometry* out = targetGeometry())
    out->polyline(numPoints, vertexList, pNormal, nullptr, baseSubEntMarker);
}

void OdDbView::polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d*,
                           const OdGeVector3d*)
{
  if (OdGiGeometry* out = targetGeometry())
    out->polygon(numPoints, vertexList);
}

void OdDbView::plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d*, OdUInt32 fromIndex, OdUInt32 numSegs)
{
  if (OdGiGeometry* out = targetGeometry())
    out->pline(polyline, fromIndex, numSegs);
}

void OdDbView::meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                        const OdGiEdgeData* pEdgeData, const OdGiFaceData* pFaceData,
                        const OdGiVertexData* pVertexData)
{
  if (OdGiGeometry* out = targetGeometry())
    out->mesh(numRows, numColumns, vertexList, pEdgeData, pFaceData, pVertexData);
}

void OdDbView::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                         const OdInt32* faceList, const OdGiEdgeData* pEdgeData, const OdGiFaceData* pFaceData,
                         const OdGiVertexData* pVertexData)
{
  if (OdGiGeometry* out = targetGeometry())
    out->shell(numVertices, vertexList, faceListSize, faceList, pEdgeData, pFaceData, pVertexData);
}

// Splits the text's two vectors into the values a text style takes: u gives direction and width, v
// gives height and slant. For u = (1, 0, 0) and v = (1, 1, 0) the height is 1.414, the width
// factor 0.707 and the obliquing angle pi/4. If either vector is near zero length there is no
// direction to take, and only the height is set.
OdDbView::TextPlacement OdDbView::placeText(const OdGeVector3d& u, const OdGeVector3d& v)
{
  TextPlacement p;
  p.height = v.length();
  const double uLength = u.length();
  if (uLength > 1e-10 && p.height > 1e-10)
  {
    p.normal = u.crossProduct(v).normal();
    p.direction = u.normal();
    p.widthFactor = uLength / p.height;
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives no
    // number, hence the clamp.
    const double cosine = std::max(-1.0, std::min(1.0, v.normal().dotProduct(p.direction)));
    p.oblique = M_PI / 2 - std::acos(cosine);
  }
  return p;
}

void OdDbView::textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                        const OdChar* msg, OdInt32 length, bool raw, const OdGiTextStyle* pTextStyle,
                        const OdGeVector3d*)
{
  OdGiGeometry* out = targetGeometry();
  if (!out)
    return;
  const TextPlacement p = placeText(u, v);
  OdGiTextStyle style = pTextStyle ? *pTextStyle : OdGiTextStyle();
  style.setTextSize(p.height);
  style.setXScale(p.widthFactor);
  style.setObliquingAngle(p.oblique);
  out->text(position, p.normal, p.direction, msg, length, raw, &style);
}

void OdDbView::xlineProc(const OdGePoint3d& p1, const OdGePoint3d& p2)
{
  if (OdGiGeometry* out = targetGeometry())
    out->xline(p1, p2);
}

void OdDbView::rayProc(const OdGePoint3d& p1, const OdGePoint3d& p2)
{
  if (OdGiGeometry* out = targetGeometry())
    out->ray(p1, p2);
}

void OdDbView::nurbsProc(const OdGeNurbCurve3d& nurbsCurve)
{
  if (OdGiGeometry* out = targetGeometry())
    out->nurbs(nurbsCurve);
}

void OdDbView::ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                            OdGiArcType arcType, const OdGeVector3d*)
{
  if (OdGiGeometry* out = targetGeometry())
    out->ellipArc(ellipArc, endPointOverrides, arcType);
}

void OdDbView::rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                               const OdGiRasterImage* pImage, const OdGePoint2d* uvBoundary, OdUInt32 numBoundPts,
                               bool transparency, double brightness, double contrast, double fade)
{
  OdDbDevice* device = dbDevice();
  // Only a viewport draw has raster output; a world draw gets no image.
  OdGiViewportDraw* vd = device ? dynamic_cast<OdGiViewportDraw*>(device->drawTarget()) : nullptr;
  if (vd)
    vd->geometry().rasterImage(origin, u, v, pImage, uvBoundary, numBoundPts, transparency, brightness, contrast,
                               fade);
}

// ---------------------------------------------------------------------------
// Drawing a referenced drawing

bool odDwgDbDrawDrawing(OdDgDatabase* dgn, OdRxObject* drawing, const OdString& layoutName, bool lineWeightDisplay,
                        OdGiCommonDraw* target)
{
  if (!odDwgDbDrawingServices(dgn))
    return false;
  OdDbDatabase* db = dynamic_cast<OdDbDatabase*>(drawing);
  if (!db)
    return false;
  // An empty layout name selects model space through TILEMODE. This choice and the LWDISPLAY value
  // below are written to the database itself and remain there after the call.
  if (!layoutName.isEmpty())
    db->setCurrentLayout(layoutName);
  else
    db->setTILEMODE(true);
  OdSmartPtr<OdGiContextForDbDatabase> context = OdGiContextForDbDatabase::createObject();
  context->setDatabase(db);
  db->setLWDISPLAY(lineWeightDisplay);
  const OdDwgDbInternalLineTypeMap lineTypes(dgn, db);
  OdGsDevicePtr device = OdRxObjectImpl<OdDbDevice, OdGsDevice>::createObject();
  device->setUserGiContext(context.get());
  OdSmartPtr<OdGsLayoutHelper> layout = OdGsLayoutHelper::setupActiveLayoutViews(device.get(), context.get());
  layout->onSize(OdGsDCRect(0, 1000, 0, 1000));
  OdDbDevice* dbDevice = dynamic_cast<OdDbDevice*>(layout->underlyingDevice());
  if (!dbDevice)
    throw OdError(eNotThatKindOfClass);
  // Target and linetype map must be set before update: without the target the views drop their
  // primitives, and the map is what onTraitsModified searches for DGN line styles.
  dbDevice->setDrawTarget(target);
  dbDevice->setLineTypeMap(lineTypes);
  const OdGiContextForDgDatabase* dgnContext =
      target ? OdGiContextForDgDatabase::fromContext(target->context()) : nullptr;
  if (dgnContext)
  {
    const OdUInt32 background = dgnContext->getBackgroundColor();
    // One channel of 128 or more makes the background light: 0x800000 counts as light, 0x7F7F7F as
    // dark. The palette then decides which RGB an indexed colour gets in onTraitsModified.
    const bool light = (background & 0xFF) >= 128 || ((background >> 8) & 0xFF) >= 128 ||
                       ((background >> 16) & 0xFF) >= 128;
    layout->setLogicalPalette(light ? odcmLightPalette() : odcmDarkPalette(), 256);
    layout->setBackgroundColor(background);
  }
  else
  {
    layout->setLogicalPalette(odcmDarkPalette(), 256);
  }
  if (OdGsView* view = layout->activeView())
  {
    // A camera on its target has no direction: the view looks down at the
    // origin from just above it (the view's camera is not used for output,
    // OdDbView::loadViewport).
    view->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d::kYAxis, 1000, 1000);
  }
  layout->update();
  dbDevice->clearLineTypeMap();
  return true;
}
