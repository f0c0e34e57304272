// The extents of reference attachments (element type 100): the model road
// measures the referenced model with the nested drawing data in force and
// takes its box through the placement; the drawing road draws a clipped
// attachment into OdGiDrawXRefForExtents.
#include "references/DgReferenceExtents.h"

#include <cmath>
#include <cstdlib>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "references/DgReferenceClip.h"
#include "references/DgReferenceImages.h"
#include "models/DgViewClasses.h"
#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceDraw.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"

namespace
{
constexpr double kSeparator = 1e200;
constexpr OdUInt16 kClipElementLinkage = 0x56D0;

double nonZeroScale(double s) { return std::fabs(s) <= 1e-10 ? 1.0 : s; }

// The clip the attachment would be drawn through, asked only whether there
// is one: no drawing, no extents tolerance, 1e-6, no placement.
bool hasReferenceClip(const OdDgElement& attachment)
{
  OdGiClipBoundary clip;
  OdGiComplexClipBoundary loops;
  odDgReferenceClipBoundaryPE(attachment);
  const OdDgReferenceAttachment ref(attachment);
  return odDgGetReferenceClipBoundary(attachment, clip, loops, !ref.getFlag2Bit(7), nullptr, false, 1e-6,
                                      OdGeMatrix3d());
}

// The master data of the attachment's database is the working data while
// the referenced model is measured, and what it was before afterwards, on
// every way out.
class MasterDataSwap
{
public:
  MasterDataSwap(OdDgDatabase* database, const OdGiAuxDataForDgDatabasePtr& previous)
    : m_database(database), m_previous(previous)
  {
  }
  void install(OdGiAuxDataForDgDatabase* working)
  {
    OdGiAuxDataForDgDatabase::setForMasterDatabase(m_database, working);
    m_installed = true;
  }
  ~MasterDataSwap()
  {
    if (m_installed)
      OdGiAuxDataForDgDatabase::setForMasterDatabase(m_database, m_previous.get());
  }

private:
  OdDgDatabase* m_database;
  OdGiAuxDataForDgDatabasePtr m_previous;
  bool m_installed = false;
};

// Measurements nested in one another on this thread: the chain on the
// master data stops cycles, this bounds what it cannot see (a referenced
// file that keeps a parent of its own).
constexpr int kMaxMeasureNesting = 256;
thread_local int t_measureDepth = 0;

struct MeasureDepth
{
  MeasureDepth() { ++t_measureDepth; }
  ~MeasureDepth() { --t_measureDepth; }
  MeasureDepth(const MeasureDepth&) = delete;
  MeasureDepth& operator=(const MeasureDepth&) = delete;
};

enum class Road
{
  kMeasured, // the box is in the caller's box
  kEnded,    // nothing measured: the caller's box stays
  kNoHost    // no host model
};

// The extents redirect the referenced file's level ids while they measure;
// this gives them back once, on the normal road or when an error passes.
class LevelsRedirected
{
public:
  explicit LevelsRedirected(OdDgNestedReferenceContext& context) : m_context(context) {}
  ~LevelsRedirected()
  {
    if (m_pending)
      try
      {
        m_context.restoreLevelOverrides(nullptr);
      }
      catch (...)
      {
      }
  }
  void restore()
  {
    m_pending = false;
    m_context.restoreLevelOverrides(nullptr);
  }
  LevelsRedirected(const LevelsRedirected&) = delete;
  LevelsRedirected& operator=(const LevelsRedirected&) = delete;

private:
  OdDgNestedReferenceContext& m_context;
  bool m_pending = true;
};

// The model road: the referenced model (or the named group in it) asked
// for its own box with the nested drawing data installed, that box taken
// through the placement. With a view, through the view.
Road modelRoad(const OdDgElement& attachment, const OdDgModel& referenced, const OdDgElementId* viewId,
               OdGeExtents3d& extents)
{
  const OdDgModelPtr host = odDgReferenceHostModel(attachment, false);
  if (host.isNull())
    return Road::kNoHost;
  if (t_measureDepth >= kMaxMeasureNesting)
    return Road::kEnded;
  MeasureDepth depth;
  OdDgDatabase* db = attachment.database();
  // The referenced database answers to the host's drawing data while it is
  // measured, unless it shows a parent already (or is the host's own).
  OdDgReferenceDatabaseKeeper keeper(referenced.database(), db);
  const OdGiAuxDataForDgDatabasePtr previous = OdGiAuxDataForDgDatabase::fromMasterDatabase(db);
  OdGiAuxDataForDgDatabasePtr working;
  if (!previous.isNull())
    working = previous->clone();
  else
  {
    working = OdGiAuxDataForDgDatabase::createForDatabase(db);
    working->setScale(host->getLineStyleScale());
  }
  const bool sameModel = referenced.elementId() == host->elementId();
  working->pushReferenceAttachment(&attachment, sameModel);
  if (!odDgCheckReferenceNesting(attachment, working.get(), host.get(), &referenced))
    return Road::kEnded;

  const OdDgReferenceAttachment ref(attachment);
  OdDgViewPtr view;
  if (viewId && !viewId->isNull())
  {
    OdDgElementPtr e = viewId->openObject();
    view = OdDgView::cast(e.get());
    if (!e.isNull() && view.isNull())
      throw OdError(eNotThatKindOfClass);
  }
  OdDgNestedReferenceContext context(working.get(), 0, view.get());
  if (viewId && !context.isDisplayed())
    return Road::kEnded;
  if (ref.getFlag2Bit(19) && odDgIsLastReferenceInDatabase(previous.get(), db))
    return Road::kEnded;
  // The attachment's own display switches for the view go on the working
  // data, which every element reads before the view; the view itself is
  // left as it is.
  if (view.get() && ref.getFlag1Bit(24))
  {
    const OdDgReferenceFields::ViewEntry entry = ref.getViewEntry(0);
    working->setFromViewFlags(entry.flags1, entry.flags2);
  }
  // The level ids are given back on every way out, an error included.
  LevelsRedirected redirected(context);
  context.applyLevelOverrides(nullptr);

  working->setExtraSwitch(2, false);
  const OdDgElementPtr measured = odDgReferenceDrawnElement(attachment, referenced);
  const double s = nonZeroScale(ref.getScale());
  if (previous.isNull() || previous->isElementStackEmpty())
    working->setScale(host->getLineStyleScale() / s);
  else
    working->setScale(working->getScale() / s);
  working->setExtraSwitch(3, ref.getFlag1Bit(27));

  {
    MasterDataSwap swap(db, previous);
    swap.install(working.get());
    if (viewId)
      measured->getGeomExtentsForView(*viewId, extents);
    else
      measured->getGeomExtents(extents);
  }
  redirected.restore();
  if (extents.isValidExtents())
    extents.transformBy(odDgReferenceDrawPlacement(attachment, referenced, false, host.get()));
  return Road::kMeasured;
}

// A clip the attachment holds: its own clip points that begin with a
// vertex (not a separator), or an element that bounds it.
bool isClipCandidate(const OdDgElement& attachment)
{
  const OdDgReferenceAttachment ref(attachment);
  if (ref.getClipPointCount() > 0 && !(ref.getClipPoint(0).x > kSeparator))
    return true;
  return attachment.hasLinkage(kClipElementLinkage);
}
} // namespace

// ---------------------------------------------------------------------------
// the vectorizer

OdGiDrawXRefForExtents::OdGiDrawXRefForExtents()
  : m_context(OdRxObjectImpl<OdGiContextForDgDatabase>::createObject()), m_sink(*this)
{
  setDrawContext(m_context.get());
  m_sink.setDrawContext(this);
  m_sink.setDeviation(static_cast<const OdGiDeviation*>(this));
  setDestGeometry(&m_sink);
  setRegenType(kOdGiForExtents);
}

OdGiDrawXRefForExtents::~OdGiDrawXRefForExtents() = default;

OdResult OdGiDrawXRefForExtents::calculate(const OdDgElement& attachment, const OdDgElementId& viewId,
                                           OdGeExtents3d& extents)
{
  m_sink.box = OdGeExtents3d();
  try
  {
    if (!viewId.isNull())
    {
      OdDgElementPtr e = viewId.openObject();
      if (OdDgView::cast(e.get()).isNull())
        throw OdError(eNotThatKindOfClass);
      m_context->setView(e.get());
    }
    m_context->setDatabase(attachment.database(), true);
    OdGiBaseVectorizer::draw(&attachment);
  }
  catch (const OdError&)
  {
    return eInvalidExtents;
  }
  catch (...)
  {
    // Whatever fails inside the drawing measures nothing.
    return eInvalidExtents;
  }
  extents = m_sink.box;
  return eOk;
}

void OdGiDrawXRefForExtents::draw(const OdGiDrawable* drawable)
{
  if (dynamic_cast<const OdDgElement*>(drawable))
    OdGiBaseVectorizer::draw(drawable);
}

void OdGiDrawXRefForExtents::pushClipBoundary(OdGiClipBoundary* boundary)
{
  OdGiBaseVectorizer::pushClipBoundary(boundary);
  // The form with loops may end here for loops it cannot use: one push.
  if (!m_pushingLoops)
    ++m_clipDepth;
}

void OdGiDrawXRefForExtents::pushClipBoundary(OdGiClipBoundary* boundary, OdGiAbstractClipBoundary* loops)
{
  m_pushingLoops = true;
  try
  {
    OdGiBaseVectorizer::pushClipBoundary(boundary, loops);
  }
  catch (...)
  {
    m_pushingLoops = false;
    throw;
  }
  m_pushingLoops = false;
  ++m_clipDepth;
}

void OdGiDrawXRefForExtents::popClipBoundary()
{
  OdGiBaseVectorizer::popClipBoundary();
  if (m_clipDepth > 0)
    --m_clipDepth;
}

void OdGiDrawXRefForExtents::Sink::addPoints(OdInt32 n, const OdGePoint3d* points)
{
  for (OdInt32 i = 0; points && i < n; ++i)
    box.addPoint(points[i]);
}

void OdGiDrawXRefForExtents::Sink::addCurve(OdGeExtents3d curve, const OdGeVector3d& normal)
{
  const double t = m_owner.thickness();
  if (curve.isValidExtents() && std::fabs(t) > 1e-10 && !normal.isZeroLength())
  {
    const OdGeVector3d along = normal.normal() * t;
    const OdGePoint3d low = curve.minPoint() + along, high = curve.maxPoint() + along;
    curve.addPoint(low);
    curve.addPoint(high);
  }
  if (curve.isValidExtents())
    box.addExt(curve);
}

void OdGiDrawXRefForExtents::Sink::polylineOut(OdInt32 numPoints, const OdGePoint3d* points)
{
  addPoints(numPoints, points);
}

void OdGiDrawXRefForExtents::Sink::polygonOut(OdInt32 numPoints, const OdGePoint3d* points, const OdGeVector3d*)
{
  addPoints(numPoints, points);
}

void OdGiDrawXRefForExtents::Sink::meshProc(OdInt32 rows, OdInt32 columns, const OdGePoint3d* vertices,
                                            const OdGiEdgeData* edges, const OdGiFaceData* faces,
                                            const OdGiVertexData* vertexData)
{
  if (clipped())
  {
    OdGiGeometrySimplifier::meshProc(rows, columns, vertices, edges, faces, vertexData);
    return;
  }
  if (rows > 0 && columns > 0 && static_cast<OdInt64>(rows) * columns <= (1ll << 31))
    addPoints(rows * columns, vertices);
}

void OdGiDrawXRefForExtents::Sink::shellProc(OdInt32 numVertices, const OdGePoint3d* vertices, OdInt32 faceListSize,
                                             const OdInt32* faceList, const OdGiEdgeData* edges,
                                             const OdGiFaceData* faces, const OdGiVertexData* vertexData)
{
  if (clipped())
  {
    OdGiGeometrySimplifier::shellProc(numVertices, vertices, faceListSize, faceList, edges, faces, vertexData);
    return;
  }
  // Only the vertices the faces use; a hole (negative count) uses its own.
  for (OdInt32 at = 0; faceList && at < faceListSize;)
  {
    const OdInt32 count = std::abs(faceList[at++]);
    if (count == 0)
      continue;
    for (OdInt32 k = 0; k < count && at < faceListSize; ++k, ++at)
      if (faceList[at] >= 0 && faceList[at] < numVertices)
        box.addPoint(vertices[faceList[at]]);
  }
}

void OdGiDrawXRefForExtents::Sink::circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                                              const OdGeVector3d* extrusion)
{
  if (clipped() || normal.isZeroLength())
  {
    OdGiGeometrySimplifier::circleProc(center, radius, normal, extrusion);
    return;
  }
  addCurve(OdGeCircArc3d(center, normal, radius).getGeomExtents(), normal);
}

void OdGiDrawXRefForExtents::Sink::circleProc(const OdGePoint3d& first, const OdGePoint3d& second,
                                              const OdGePoint3d& third, const OdGeVector3d* extrusion)
{
  if (clipped())
  {
    OdGiGeometrySimplifier::circleProc(first, second, third, extrusion);
    return;
  }
  try
  {
    OdGeCircArc3d arc(first, second, third);
    arc.setAngles(0.0, Od2PI);
    addCurve(arc.getGeomExtents(), arc.normal());
  }
  catch (const OdError&)
  {
    // Points on one line define no circle: their own box.
    box.addPoint(first);
    box.addPoint(second);
    box.addPoint(third);
  }
}

void OdGiDrawXRefForExtents::Sink::circularArcProc(const OdGePoint3d& center, double radius,
                                                   const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                                   double sweepAngle, OdGiArcType arcType,
                                                   const OdGeVector3d* extrusion)
{
  if (extrusion || clipped() || normal.isZeroLength() || startVector.isZeroLength())
  {
    OdGiGeometrySimplifier::circularArcProc(center, radius, normal, startVector, sweepAngle, arcType, extrusion);
    return;
  }
  const double start = 0.0, end = sweepAngle;
  OdGeCircArc3d arc(center, normal, startVector, radius, std::min(start, end), std::max(start, end));
  OdGeExtents3d curve = arc.getGeomExtents();
  if (arcType == kOdGiArcSector)
    curve.addPoint(center);
  addCurve(curve, normal);
}

void OdGiDrawXRefForExtents::Sink::circularArcProc(const OdGePoint3d& first, const OdGePoint3d& second,
                                                   const OdGePoint3d& third, OdGiArcType arcType,
                                                   const OdGeVector3d* extrusion)
{
  try
  {
    OdGeCircArc3d arc(first, second, third);
    circularArcProc(arc.center(), arc.radius(), arc.normal(), first - arc.center(), arc.endAng() - arc.startAng(),
                    arcType, extrusion);
  }
  catch (const OdError&)
  {
    box.addPoint(first);
    box.addPoint(second);
    box.addPoint(third);
  }
}

void OdGiDrawXRefForExtents::Sink::ellipArcProc(const OdGeEllipArc3d& arc, const OdGePoint3d* endPointOverrides,
                                                OdGiArcType arcType, const OdGeVector3d* extrusion)
{
  if (clipped())
  {
    OdGiGeometrySimplifier::ellipArcProc(arc, endPointOverrides, arcType, nullptr);
    return;
  }
  (void)extrusion;
  OdGeExtents3d curve = arc.getGeomExtents();
  if (arcType == kOdGiArcSector)
    curve.addPoint(arc.center());
  addCurve(curve, arc.normal());
}

// ---------------------------------------------------------------------------
// the element's extents

OdResult OdDgReferenceAttachmentHeader::subGetGeomExtents(OdGeExtents3d& extents) const
{
  OdDgDatabase* db = database();
  if (db && db->appServices() && db->appServices()->getReferenceExtentsByDrawing())
  {
    // Measured by drawing, as the host asks.
    return computeExtents(this, OdDgElementId(), extents);
  }
  const OdDgReferenceAttachment ref(*this);
  if (!ref.getDisplayFlag())
    return eOk;
  OdGeExtents3d local;
  const OdDgModelPtr referenced = odDgReferenceGetReferencedModel(*this);
  // Without a referenced model a DWG or DXF drawing is measured by the
  // extension that reads it, an image or PDF file by drawing the outline of
  // its frame; a missing file (or a drawing for which no extension is
  // attached) leaves the box empty.
  if (referenced.isNull())
  {
    OdString path;
    const OdDgModelPtr host = odDgReferenceHostModel(*this, false);
    if (!odDgDwgReferenceExtents(*this, host.get(), local) && odDgFindImageReferenceFile(*this, path))
    {
      OdGiDrawXRefForExtents vectorizer;
      OdGeExtents3d drawn;
      if (vectorizer.calculate(*this, OdDgElementId(), drawn) == eOk && drawn.isValidExtents())
        local = drawn;
    }
  }
  else
  {
    OdGeExtents3d measured = extents;
    const Road road = modelRoad(*this, *referenced, nullptr, measured);
    if (road == Road::kEnded)
      return eOk;
    if (road == Road::kMeasured)
      local = measured;
  }
  extents = local;
  return eOk;
}

OdResult OdDgReferenceAttachmentHeader::subGetGeomExtentsForView(const OdDgElementId& viewId,
                                                                 OdGeExtents3d& extents) const
{
  OdDgDatabase* db = database();
  if (db && db->appServices() && db->appServices()->getReferenceExtentsByDrawing())
  {
    return computeExtents(this, viewId, extents);
  }
  const OdDgReferenceAttachment ref(*this);
  if (!ref.getDisplayFlag())
    return eOk;
  if (getLevelEntryId() != 0 && !isVisibleInView(viewId))
    return eOk;
  const OdDgModelPtr referenced = odDgReferenceGetReferencedModel(*this);
  if (referenced.isNull() || viewId.isNull())
    return getGeomExtents(extents);
  if (isClipCandidate(*this) && hasReferenceClip(*this))
  {
    // The drawn box, empty when nothing shows inside the clip; a drawing
    // that fails leaves the box as it was.
    OdGiDrawXRefForExtents vectorizer;
    if (vectorizer.calculate(*this, viewId, extents) != eOk || !extents.isValidExtents())
      return eInvalidExtents;
    return eOk;
  }
  if (modelRoad(*this, *referenced, &viewId, extents) == Road::kNoHost)
    return getGeomExtents(extents);
  return eOk;
}
