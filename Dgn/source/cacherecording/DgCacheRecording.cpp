// The recording vectorizer: construction, the routing of the kit's
// primitives and the drawing of one element, and the tool around it.
#include "cacherecording/DgCacheRecording.h"

#include <cmath>
#include <new>

#include "database/DgDatabase.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "geometry/DgColorTableElement.h"
#include "geometry/DgMeshElements.h"
#include "elements/DgCmColor.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgTableRecordClasses.h"
#include "models/DgViewClasses.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "tables/DgTables.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"

OdDgCreateGraphicsCacheTool::~OdDgCreateGraphicsCacheTool() = default;

// Runs a fresh vectorizer over the element and moves its actions, in drawing order, into a new
// X-attribute. A failed or empty recording comes back as null, while trouble in creating or
// filling the X-attribute is thrown as an OdError.
OdSmartPtr<OdDgXAttribute> OdDgCreateGraphicsCacheTool::createGraphicsCache(const OdDgGraphicsElementPtr& element,
                                                                            OdInt32 regenType, OdUInt16 cacheVersion)
{
  OdStaticRxObject<OdGiDrawDgnElementToCreateCache> vectorizer;
  vectorizer.setCacheRegenType(regenType);
  // Recording comes first, so no X-attribute is created for an element that yields no drawing.
  if (vectorizer.recordElement(element) != eOk)
    return OdSmartPtr<OdDgXAttribute>();
  OdRxClass* cls = OdDgGeometryCacheXAttribute::desc();
  // The class description is null until the class has been registered.
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr made = cls->create();
  OdDgGeometryCacheXAttributePtr cache = OdDgGeometryCacheXAttribute::cast(made.get());
  if (cache.isNull())
    throw OdError(eNotThatKindOfClass);
  cache->setHeaderWord(cacheVersion);
  try
  {
    for (const OdDgGeometryCacheActionPtr& action : vectorizer.recordedActions())
      cache->addAction(action);
  }
  catch (const std::bad_alloc&)
  {
    // Running out of memory is turned into an OdError, so that callers meet the same error type as
    // from the checks above.
    throw OdError(eOutOfMemory);
  }
  return OdSmartPtr<OdDgXAttribute>(cache.get());
}

OdGiDrawDgnElementToCreateCache::OdGiDrawDgnElementToCreateCache()
  : m_color(OdCmEntityColor::kByLayer), m_fillColor(OdCmEntityColor::kByLayer)
{
  drawContextFlags() |= 0x0Eu;
  // The object is connected to itself in several roles. It has several base classes, so the
  // qualified calls choose which base's setter runs and the casts choose which base's interface is
  // handed over.
  OdGiBaseVectorizer::setDrawContext(static_cast<OdGiContextForDgDatabase*>(this));
  OdGiGeometrySimplifier::setDrawContext(static_cast<OdGiConveyorContext*>(this));
  OdGiGeometrySimplifier::setDeviation(static_cast<const OdGiDeviation*>(this));
  // With itself as the destination, geometry that the kit breaks down arrives at this object's own
  // simplifier overrides and is recorded there.
  setDestGeometry(static_cast<OdGiGeometrySimplifier*>(this));
  // The cache carries line styles in its traits: dashes laid by the kit
  // would be recorded as geometry of their own.
  setLinetypesEnabled(false);
}

OdGiDrawDgnElementToCreateCache::~OdGiDrawDgnElementToCreateCache()
{
  m_actions.clear();
  m_edgeSet.clear();
  m_pPendingMesh.release();
}

namespace
{
// Clears a flag for the duration of a scope and gives it back on every
// path out of it.
class FlagOff
{
public:
  // The old value is saved before the flag is cleared, which depends on the initializers running
  // ahead of the body.
  explicit FlagOff(bool& flag) : m_flag(flag), m_saved(flag) { m_flag = false; }
  // The saved value is put back and not simply true, so nested scopes on one flag unwind
  // correctly.
  ~FlagOff() { m_flag = m_saved; }
  // A copy would write the flag a second time at its own end of scope, so copying is ruled out.
  FlagOff(const FlagOff&) = delete;
  FlagOff& operator=(const FlagOff&) = delete;

private:
  bool& m_flag;
  bool m_saved;
};

// The view the recording draws for: in the first view group that shows the
// active model, its first view that is on.
OdDgElementPtr chooseView(OdDgDatabase* database)
{
  // Without a database, an active model or a view group table there is no view to choose. The null
  // result is accepted by recordElement, which then draws without a view.
  if (!database)
    return OdDgElementPtr();
  const OdDgElementId active = database->getActiveModelId();
  if (active.isNull())
    return OdDgElementPtr();
  OdDgViewGroupTablePtr groups = database->getViewGroupTable();
  if (groups.isNull())
    return OdDgElementPtr();
  for (OdDgElementIteratorPtr it = groups->createIterator(); !it->done(); it->step())
  {
    OdDgElementPtr opened = it->item().openObject();
    OdSmartPtr<OdDgViewGroup> group = OdDgViewGroup::cast(opened.get());
    // The exception is raised inside recordElement's try block and ends there as a warning and a
    // result code.
    if (group.isNull())
      throw OdError(eNotThatKindOfClass);
    if (!(group->getModelId() == active))
      continue;
    for (const OdDgElementId& viewId : group->getViewIds())
    {
      OdDgElementPtr view = viewId.openObject();
      // A view id that does not open is passed over, but one that opens as something other than a
      // view is an error.
      if (view.isNull())
        continue;
      OdSmartPtr<OdDgView> typed = OdDgView::cast(view.get());
      if (typed.isNull())
        throw OdError(eNotThatKindOfClass);
      if (typed->getViewOn())
        return view;
    }
    // Only the first group of the active model counts. If none of its views is on, the result is
    // null, and later groups of the same model are not searched.
    break;
  }
  return OdDgElementPtr();
}
} // namespace

OdResult OdGiDrawDgnElementToCreateCache::recordElement(const OdDgGraphicsElementPtr& element)
{
  // Actions of an earlier call are dropped first, so the list holds one element's drawing at most.
  m_actions.clear();
  if (element.isNull())
    return eCannotExplodeEntity;
  // The drawing data the recording draws with: a private copy with the
  // pattern components switched off, so that neither the view nor a
  // caller's data ever sees the switch change.
  struct AuxDataBack
  {
    // This guard stands outside the try block, so the previous auxiliary data comes back on
    // success, on a caught error and on an early return alike.
    OdGiDrawDgnElementToCreateCache& v;
    // Holding a smart pointer keeps the replaced data alive until it is put back.
    OdGiAuxiliaryDataPtr saved;
    ~AuxDataBack() { v.OdGiBaseVectorizer::setAuxData(saved.get()); }
  } auxBack{*this, OdGiAuxiliaryDataPtr(OdGiBaseVectorizer::auxData())};
  try
  {
    OdDgDatabase* database = element->database();
    // The database is set before the view is chosen and the auxiliary data is built, because both
    // are taken from it.
    setDatabase(database, true);
    OdDgElementPtr view = chooseView(database);
    setView(view.get());

    // Data already attached to the traits wins over the view's settings. With neither at hand, the
    // new object keeps the values createForDatabase gave it.
    OdGiAuxDataForDgDatabasePtr found = OdGiAuxDataForDgDatabase::fromSubEntityTraits(this);
    OdGiAuxDataForDgDatabasePtr own = OdGiAuxDataForDgDatabase::createForDatabase(database);
    if (!found.isNull())
      own->copyFrom(found.get());
    else if (OdSmartPtr<OdDgView> typed = OdDgView::cast(view.get()); !typed.isNull())
      own->setFromView(*typed);
    // The switch is cleared after the copy is filled, since filling it later could bring the old
    // value back.
    OdGiAuxDataForDgDatabase::setDisplayFlag4(false, own.get(), nullptr);
    OdGiBaseVectorizer::setAuxData(own.get());

    // The element first puts its attributes on the vectorizer, then the starting traits are
    // recorded, and only then is geometry drawn. Later primitives are compared with those starting
    // traits.
    element->setAttributes(this);
    initTraitsFromElement(element);
    drawDgnElement(element);
    // A section still open when the drawing ends is closed here, and the flag is reset so that it
    // matches the recorded actions.
    if (m_extraDataSectionOpen)
    {
      appendAction<OdDgGeometryCacheAction>(44);
      m_extraDataSectionOpen = false;
    }
  }
  catch (const OdError& error)
  {
    // The cause travels on: a failure inside the drawing keeps its code.
    warn(OdString("graphics cache recording failed: ") + error.description());
    // A partly recorded drawing is thrown away, so no caller can pick up half an element from
    // recordedActions.
    m_actions.clear();
    // An error that carries the code eOk would read as success, so it is replaced by a real
    // failure code.
    return error.code() == eOk ? eCannotExplodeEntity : error.code();
  }
  catch (const std::exception& error)
  {
    warn(OdString("graphics cache recording failed: ") + OdString(error.what()));
    m_actions.clear();
    // Standard exceptions carry no result code, so they share the general one.
    return eCannotExplodeEntity;
  }
  // Symbology alone (the initial traits are always written) is no
  // drawing.
  for (const OdDgGeometryCacheActionPtr& action : m_actions)
  {
    const OdUInt32 type = action->getType();
    // One action outside these four types is enough for success: a list of types 28 and 1 gives
    // eOk, while 28, 28, 44 counts as empty.
    if (type != 28 && type != 40 && type != 41 && type != 44)
      return eOk;
  }
  m_actions.clear();
  return eCannotExplodeEntity;
}

void OdGiDrawDgnElementToCreateCache::drawDgnElement(const OdDgGraphicsElementPtr& element)
{
  if (element.isNull())
    return;
  // True means the element is already recorded in the cache's own terms, and drawing it as well
  // would record it twice.
  if (convertElement(OdDgElementPtr(element.get())))
    return;
  // World drawing, then viewport drawing when the element leaves it to the
  // viewport.
  OdGiBaseVectorizer::draw(element.get());
}

void OdGiDrawDgnElementToCreateCache::polyline(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                               const OdGeVector3d* pNormal, const OdGeVector3d* pExtrusion,
                                               OdGiSelectionMarker baseSubEntMarker)
{
  if (numVertices <= 1 || !vertexList)
    return;
  if (m_clipActive)
  {
    // The kit cuts the polyline and its pieces come back through polylineOut. With the flag off, a
    // call the kit makes to this override meanwhile is recorded directly and does not enter the
    // clipping branch again.
    FlagOff off(m_clipActive);
    OdGiBaseVectorizer::polyline(numVertices, vertexList, pNormal, pExtrusion, baseSubEntMarker);
    return;
  }
  recordPolyline(numVertices, vertexList, pNormal);
}

void OdGiDrawDgnElementToCreateCache::polygon(OdInt32 numVertices, const OdGePoint3d* vertexList)
{
  // Forwarding to the form with a normal keeps the clip test for polygons in one place.
  polygon(numVertices, vertexList, nullptr);
}

void OdGiDrawDgnElementToCreateCache::polygon(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                              const OdGeVector3d* pNormal)
{
  if (m_clipActive)
  {
    // As for polylines, the flag is off only while the kit clips. The resulting polygons return
    // through polygonOut.
    FlagOff off(m_clipActive);
    OdGiBaseVectorizer::polygon(numVertices, vertexList, pNormal);
    return;
  }
  recordPolygon(numVertices, vertexList);
}

void OdGiDrawDgnElementToCreateCache::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                                           const OdGeVector3d& direction, double height, double width,
                                           double oblique, const OdString& msg)
{
  recordText(position, normal, direction, height, width, oblique, msg);
}

void OdGiDrawDgnElementToCreateCache::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                                           const OdGeVector3d& direction, const OdChar* msg, OdInt32 length,
                                           bool raw, const OdGiTextStyle* pTextStyle)
{
  recordStyledText(position, normal, direction, msg, length, raw, pTextStyle);
}

void OdGiDrawDgnElementToCreateCache::nurbs(const OdGeNurbCurve3d& nurbsCurve)
{
  if (m_clipActive)
  {
    // The kit breaks the clipped curve down into simpler output, so the curve is recorded as a
    // NURBS curve only when no clip is active.
    FlagOff off(m_clipActive);
    OdGiBaseVectorizer::nurbs(nurbsCurve);
    return;
  }
  recordNurbs(nurbsCurve);
}

void OdGiDrawDgnElementToCreateCache::pushClipBoundary(OdGiClipBoundary* pBoundary)
{
  // The kit holds the boundary and does the cutting. The flag set afterwards only steers the
  // primitives of this class through the kit.
  OdGiBaseVectorizer::pushClipBoundary(pBoundary);
  m_clipActive = true;
}

void OdGiDrawDgnElementToCreateCache::pushClipBoundary(OdGiClipBoundary* pBoundary,
                                                       OdGiAbstractClipBoundary* pClipInfo)
{
  OdGiBaseVectorizer::pushClipBoundary(pBoundary, pClipInfo);
  m_clipActive = true;
}

void OdGiDrawDgnElementToCreateCache::popClipBoundary()
{
  OdGiBaseVectorizer::popClipBoundary();
  m_clipActive = false;
}

// The kit's own transform stack is not told, so points keep their local coordinates and the
// transform is not applied twice. Under a shift of 10 along x, the point (1,0,0) is recorded as
// (1,0,0) after the push and not as (11,0,0).
void OdGiDrawDgnElementToCreateCache::pushModelTransform(const OdGeMatrix3d& xMat) { recordPushTransform(xMat); }

// The normal form is the plane's frame: recorded as that matrix, so that
// every recorded pop has its push.
void OdGiDrawDgnElementToCreateCache::pushModelTransform(const OdGeVector3d& normal)
{
  recordPushTransform(OdGeMatrix3d::planeToWorld(normal));
}

void OdGiDrawDgnElementToCreateCache::popModelTransform() { recordPopTransform(); }

void OdGiDrawDgnElementToCreateCache::circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                                                 const OdGeVector3d* pExtrusion)
{
  if (m_clipActive)
  {
    // The qualified call runs the simplifier's version and not this override. Its pieces reach the
    // recorders through the output methods further down.
    OdGiGeometrySimplifier::circleProc(center, radius, normal, pExtrusion);
    return;
  }
  recordCircle(center, normal, radius);
}

void OdGiDrawDgnElementToCreateCache::circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                                                 const OdGePoint3d& thirdPoint, const OdGeVector3d* pExtrusion)
{
  if (m_clipActive)
  {
    OdGiGeometrySimplifier::circleProc(firstPoint, secondPoint, thirdPoint, pExtrusion);
    return;
  }
  OdGeCircArc3d circle;
  // Three points such as (0,0,0), (1,0,0) and (2,0,0) define no circle, and set reports that by
  // throwing.
  try
  {
    circle.set(firstPoint, secondPoint, thirdPoint);
  }
  catch (const OdError&)
  {
    // Points on one line make no circle: the simplifier draws what they
    // are.
    OdGiGeometrySimplifier::circleProc(firstPoint, secondPoint, thirdPoint, pExtrusion);
    return;
  }
  // The points (1,0,0), (0,1,0) and (-1,0,0) give centre (0,0,0), radius 1 and normal (0,0,1).
  recordCircle(circle.center(), circle.normal(), circle.radius());
}

void OdGiDrawDgnElementToCreateCache::circularArcProc(const OdGePoint3d& center, double radius,
                                                      const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                                      double sweepAngle, OdGiArcType arcType,
                                                      const OdGeVector3d* pExtrusion)
{
  // An extruded arc sweeps out a surface, which the arc action does not describe, so the
  // simplifier takes it apart just as it does for a clipped one.
  if (pExtrusion || m_clipActive)
  {
    OdGiGeometrySimplifier::circularArcProc(center, radius, normal, startVector, sweepAngle, arcType, pExtrusion);
    return;
  }
  recordCircularArc(center, normal, startVector, radius, sweepAngle);
}

void OdGiDrawDgnElementToCreateCache::circularArcProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                                                      const OdGePoint3d& thirdPoint, OdGiArcType arcType,
                                                      const OdGeVector3d* pExtrusion)
{
  OdGeCircArc3d arc;
  try
  {
    arc.set(firstPoint, secondPoint, thirdPoint);
  }
  catch (const OdError&)
  {
    OdGiGeometrySimplifier::circularArcProc(firstPoint, secondPoint, thirdPoint, arcType, pExtrusion);
    return;
  }
  // The centre form takes over, including its tests for extrusion and clipping. The start vector
  // points at the first point, so the sweep counts from there: (1,0,0), (0,1,0), (-1,0,0) gives
  // the start vector (1,0,0) and a sweep of pi.
  circularArcProc(arc.center(), arc.radius(), arc.normal(), firstPoint - arc.center(),
                  arc.endAng() - arc.startAng(), arcType, pExtrusion);
}

void OdGiDrawDgnElementToCreateCache::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                                   const OdGePoint3d* endPointOverrides, OdGiArcType arcType,
                                                   const OdGeVector3d* pExtrusion)
{
  // Extrusion and clipping are tested before recording, since neither can be expressed by the
  // ellipse and arc actions that recordEllipticalArc writes.
  if (pExtrusion || m_clipActive)
  {
    OdGiGeometrySimplifier::ellipArcProc(ellipArc, endPointOverrides, arcType, pExtrusion);
    return;
  }
  recordEllipticalArc(ellipArc);
}

void OdGiDrawDgnElementToCreateCache::meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                                               const OdGiEdgeData* pEdgeData, const OdGiFaceData* pFaceData,
                                               const OdGiVertexData* pVertexData)
{
  recordMesh(numRows, numColumns, vertexList, pEdgeData, pFaceData, pVertexData);
}

void OdGiDrawDgnElementToCreateCache::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                                OdInt32 faceListSize, const OdInt32* faceList,
                                                const OdGiEdgeData* pEdgeData, const OdGiFaceData* pFaceData,
                                                const OdGiVertexData* pVertexData)
{
  recordShell(numVertices, vertexList, faceListSize, faceList, pEdgeData, pFaceData, pVertexData);
}

void OdGiDrawDgnElementToCreateCache::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList)
{
  // This is the end of the simplifier's path, so it goes straight to the recorder. The clip flag
  // can still be on here, as in the circle and arc branches above, and calling polyline would send
  // finished output back into the clipping.
  recordPolyline(numPoints, vertexList);
}

void OdGiDrawDgnElementToCreateCache::polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                                 const OdGeVector3d*)
{
  // The recorder is called directly for the same reason as in polylineOut. The normal is dropped
  // because the recorded polygon keeps only its points.
  recordPolygon(numPoints, vertexList);
}

// ---------------------------------------------------------------------------
// Shared routines.

OdCmEntityColor OdGiDrawDgnElementToCreateCache::dgnColorToEntityColor(OdUInt32 colorIndex, OdDgDatabase* database)
{
  // The special values are stored as unsigned: 0xFFFFFFFF becomes -1 and 0xFFFFFFFE becomes -2.
  // Both must be handled before the test for 256 and above, which they would otherwise pass.
  const OdInt32 value = static_cast<OdInt32>(colorIndex);
  if (value == -1)
    return OdCmEntityColor(OdCmEntityColor::kByLayer);
  if (value == -2)
    return OdCmEntityColor(OdCmEntityColor::kByBlock);
  OdCmEntityColor color;
  if (colorIndex >= 256)
  {
    // The table's value has red in its low byte.
    const OdUInt32 rgb = OdDgColorTable::lookupRGB(database, colorIndex);
    // Splits the value from the low byte upwards: 0x00FF8040 gives red 0x40, green 0x80 and blue
    // 0xFF.
    color.setRGB(OdUInt8(rgb & 0xFF), OdUInt8((rgb >> 8) & 0xFF), OdUInt8((rgb >> 16) & 0xFF));
    return color;
  }
  // Only the values 0 to 255 get this far, and they stay colour indexes without a table lookup.
  odDgEntityColorFromIndex(color, value);
  return color;
}

OdInt32 OdGiDrawDgnElementToCreateCache::lineStyleNumberOf(const OdDgElementId& lineStyleId)
{
  if (lineStyleId.isNull())
    return 0;
  OdDgElementPtr opened = lineStyleId.openObject();
  if (opened.isNull())
    return 0;
  OdSmartPtr<OdDgLineStyleTableRecord> record = OdDgLineStyleTableRecord::cast(opened.get());
  if (record.isNull())
    throw OdError(eNotThatKindOfClass);
  return static_cast<OdInt32>(record->getEntryId());
}

OdUInt32 OdGiDrawDgnElementToCreateCache::levelNumberOf(const OdDgElementId& levelId)
{
  if (levelId.isNull())
    return 64;
  OdDgElementPtr opened = levelId.openObject();
  if (opened.isNull())
    return 64;
  OdSmartPtr<OdDgLevelTableRecord> record = OdDgLevelTableRecord::cast(opened.get());
  if (record.isNull())
    throw OdError(eNotThatKindOfClass);
  return record->getEntryId();
}

OdDgGraphicsElementPtr OdGiDrawDgnElementToCreateCache::firstGraphicChild(const OdDgElement& complex)
{
  OdDgElementIteratorPtr it = complex.newChildIterator(true, true);
  if (it.isNull())
    return OdDgGraphicsElementPtr();
  for (; !it->done(); it->step(true, true))
  {
    OdDgElementPtr child = it->item().openObject();
    if (child.isNull())
      continue;
    // The cast gives null for a child of another kind, and the walk goes on to the next one. The
    // returned smart pointer keeps the child that was found open.
    OdDgGraphicsElementPtr graphic = OdDgGraphicsElement::cast(child.get());
    if (!graphic.isNull())
      return graphic;
  }
  return OdDgGraphicsElementPtr();
}
