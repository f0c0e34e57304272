// The modeler services and the body entities. No modeler kit is linked into
// this program: the module "ModelerGeometry" publishes a creator that builds
// nothing, and the entities keep what they are handed (a body object made
// by some other creator, or SAT text read from a stream).

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "DbEntityHelpers.h"
#include "OdDbModelerEntities.h"
#include "OdError.h"
#include "OdGeCircArc3d.h"
#include "OdGeEllipArc3d.h"
#include "OdGeLineSeg3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdRxClass.h"
#include "OdRxDictionary.h"
#include "OdRxDynamicLinker.h"
#include "OdRxModule.h"
#include "OdRxObjectImpl.h"
#include "OdStreamBuf.h"

// Connects body entities and surfaces to whatever modeler is published under a service name, and
// turns geometric curves into drawing curves. The service dictionary holds a class rather than an
// object, so the lookup makes a new creator for each request, and the module has to be initialised
// before that lookup finds the built-in one. A sweep goes from an entity through that creator, and
// the entity takes the resulting body only on success. Reading SAT goes another way: the text is
// stored line by line with the entity and the body it held is dropped. The builder classes check
// their input before passing it to a backend that a creator has set.
const OdChar* const kOdModelerGeometryModuleName = L"ModelerGeometry";
const OdChar* const kOdModelerGeometryCreatorService = L"OdModelerGeometryCreator";

RX_DEFINE_BUILTIN_MEMBERS(OdModelerGeometry, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdModelerGeometryCreator, OdRxObject, nullptr)

namespace
{
OdRxObjectPtr newNoModelerCreator()
{
  // This is the factory that the class descriptor runs when odDbCreateModelerGeometryCreator calls
  // create() on it.
  return OdRxObjectPtr(OdNoModelerGeometryCreator::createObject().get());
}
} // namespace

RX_DEFINE_BUILTIN_MEMBERS(OdNoModelerGeometryCreator, OdModelerGeometryCreator, &newNoModelerCreator)

// ---------------------------------------------------------------------------
// Builder and filler

void OdBrepBuilder::set(std::unique_ptr<OdBrepBuilderBackend> backend, int brepType)
{
  // The builder becomes the sole owner of the backend, and a backend set earlier is destroyed
  // here.
  m_backend = std::move(backend);
  m_type = brepType;
}

// Throws instead of returning a reference to nothing, so callers that want a result code test
// isValid() first, as both initFrom overloads do.
OdBrepBuilderBackend& OdBrepBuilder::backend() const
{
  if (!m_backend)
    throw OdError(eNotInitializedYet);
  return *m_backend;
}

// Ends the build: the backend is dropped once it has delivered, so a second finish() or a later
// backend() throws until set() is called again. If the backend's own finish() throws, the reset is
// not reached and the backend stays in place.
OdRxObjectPtr OdBrepBuilder::finish()
{
  if (!m_backend)
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr result = m_backend->finish();
  m_backend.reset();
  return result;
}

// Both setters return the filler so that calls can be chained. The two kinds are passed on only by
// the overload that takes a boundary representation.
OdBrepBuilderFiller& OdBrepBuilderFiller::setSourceKind(int kind)
{
  m_source = kind;
  return *this;
}

OdBrepBuilderFiller& OdBrepBuilderFiller::setDestinationKind(int kind)
{
  m_destination = kind;
  return *this;
}

// Checks the whole description before the backend sees any of it, so refused data leaves the
// backend untouched. Null edges, null surfaces and data without a single face give eInvalidInput.
OdResult OdBrepBuilderFiller::initFrom(OdBrepBuilder& builder, const BrepBuilderInitialData& data) const
{
  if (!builder.isValid())
    return eNotInitializedYet;
  bool anyFace = false;
  for (const std::shared_ptr<OdGeCurve3d>& edge : data.edges)
    if (!edge)
      return eInvalidInput;
  // A modeler trusts the indices it is given; one past the edges would
  // read outside them.
  for (const std::vector<OdBrepBuilderShell>& complex : data.complexes)
    for (const OdBrepBuilderShell& shell : complex)
      for (const OdBrepBuilderFace& face : shell.faces)
      {
        if (!face.surface)
          return eInvalidInput;
        anyFace = true;
        for (const OdBrepBuilderLoop& loop : face.loops)
          for (const OdBrepBuilderCoedge& coedge : loop.coedges)
            if (coedge.edge >= data.edges.size())
              return eInvalidInput;
      }
  if (!anyFace)
    return eInvalidInput;
  return builder.backend().addData(data);
}

OdResult OdBrepBuilderFiller::initFrom(OdBrepBuilder& builder, const OdBrBrep& brep) const
{
  if (!builder.isValid())
    return eNotInitializedYet;
  if (!brep.isValid())
    return eInvalidInput;
  return builder.backend().addBrep(brep, m_source, m_destination);
}

// ---------------------------------------------------------------------------
// The creator without a modeler and its module

OdSmartPtr<OdNoModelerGeometryCreator> OdNoModelerGeometryCreator::createObject()
{
  return OdRxObjectImpl<OdNoModelerGeometryCreator>::createObject();
}

OdResult OdNoModelerGeometryCreator::initBrepBuilder(OdBrepBuilder&, int)
{
  return eNotImplementedYet;
}

OdResult OdNoModelerGeometryCreator::revolve(const OdDbEntity*, const OdGePoint3d&, const OdGeVector3d&, double,
                                             double, const OdDbRevolveOptions&, bool, OdModelerGeometryPtr& result)
{
  // The result is cleared even though nothing is built, so a caller reusing a pointer can't take
  // its earlier body for a new one.
  result.release();
  return eNotImplementedYet;
}

namespace
{
class ModelerGeometryModule : public OdRxModule
{
public:
  void initApp() override
  {
    // The class descriptor is published, not an instance. Whoever looks it up must call create()
    // on it.
    odrxServiceDictionary()->putAt(OdString(kOdModelerGeometryCreatorService), OdNoModelerGeometryCreator::desc());
  }
  void uninitApp() override
  {
    // A creator published by someone else since stays theirs.
    OdRxDictionaryPtr services = odrxServiceDictionary();
    const OdString name(kOdModelerGeometryCreatorService);
    // Comparing the published object with this class's own descriptor decides whose entry it is.
    if (services->getAt(name).get() == OdNoModelerGeometryCreator::desc())
      services->remove(name);
  }
};
} // namespace

void odDbRegisterModelerGeometryModule()
{
  const OdString name(kOdModelerGeometryModuleName);
  // The test makes repeated registration harmless: a second call finds the module known and does
  // nothing.
  if (!odrxDynamicLinker()->isStaticModule(name))
    odrxDynamicLinker()->registerStaticModule(name, &OdRxStaticModule<ModelerGeometryModule>::createModule);
}

// Gives a null pointer when nothing is published, when the published object is not a class, or
// when that class makes something other than a creator. Callers must test for null before using
// the result.
OdModelerGeometryCreatorPtr odDbCreateModelerGeometryCreator()
{
  const OdRxObjectPtr service = odrxServiceDictionary()->getAt(OdString(kOdModelerGeometryCreatorService));
  OdRxClass* cls = dynamic_cast<OdRxClass*>(service.get());
  if (!cls)
    return OdModelerGeometryCreatorPtr();
  OdRxObjectPtr made = cls->create();
  return OdModelerGeometryCreatorPtr(dynamic_cast<OdModelerGeometryCreator*>(made.get()));
}

// ---------------------------------------------------------------------------
// The body entities

namespace
{
const char* const kSurface = "AcDbSurface";
const char* const kRevolvedSurface = "AcDbRevolvedSurface";

// SAT text opens with its release number and three counts, and holds only
// printable characters and line ends.
bool isSatText(const std::string& text)
{
  std::size_t i = 0;
  // Leading blanks and line ends are skipped, so text made only of them runs to the end and fails
  // the next test. For "\n 400 0 1 0" the scan stops at the 4.
  while (i < text.size() && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n'))
    ++i;
  // The cast is needed because isdigit is undefined for negative values, which a plain char may
  // hold for bytes from 0x80 up.
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
    return false;
  for (unsigned char c : text)
    if (c < 0x20 && c != '\r' && c != '\n' && c != '\t')
      return false;
  return true;
}

// Reads from the stream's current position to its end, not from its start. The entity is changed
// only after the text has passed the checks, so input refused by them leaves both its stored text
// and its body as they were.
OdResult readSat(OdDbEntity* entity, OdModelerGeometryPtr& body, OdStreamBuf* stream)
{
  if (!stream)
    return eInvalidInput;
  const OdUInt64 at = stream->tell();
  const OdUInt64 length = stream->length();
  // The first test also protects the second: the values are unsigned, so a position past the end
  // would wrap to a huge difference. An empty remainder is refused here too, which gives &text[0]
  // below a real character to point at.
  if (at >= length || length - at > kOdDbMaxModelerDataBytes)
    return eInvalidInput;
  std::string text(static_cast<std::size_t>(length - at), '\0');
  stream->getBytes(&text[0], text.size());
  if (!isSatText(text))
    return eInvalidInput;
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size())
  {
    std::size_t end = text.find('\n', start);
    // A last line without a line end runs to the end of the text; start then becomes size + 1 and
    // the loop stops.
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    // Both line end styles give the same lines, and empty ones are dropped: "400 0 1 0\r\n\r\nEnd"
    // yields "400 0 1 0" and "End".
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!line.empty())
      lines.push_back(std::move(line));
    start = end + 1;
  }
  odDbWriteModelerText(entity, lines);
  // The text now stands for the entity, so an earlier body would contradict it. From here
  // transformBy returns eNotApplicable, since it moves only a body object.
  body.release();
  return eOk;
}

OdResult moveBody(OdModelerGeometryPtr& body, const OdGeMatrix3d& xform)
{
  if (body.isNull())
    return eNotApplicable;
  return body->transformBy(xform);
}

// The body the creator published under "OdModelerGeometryCreator" sweeps.
OdResult revolveWithModeler(OdDbEntity* profile, const OdGePoint3d& axisPoint, const OdGeVector3d& axisDir,
                            double angle, double startAngle, const OdDbRevolveOptions& options, bool solid,
                            OdModelerGeometryPtr& body)
{
  // A zero axis has no direction to turn about, and the angles must be finite. Refusing the zero
  // axis here also lets createRevolvedSurface normalise it later.
  if (!profile || axisDir.isZeroLength() || !std::isfinite(angle) || !std::isfinite(startAngle))
    return eInvalidInput;
  OdModelerGeometryCreatorPtr creator = odDbCreateModelerGeometryCreator();
  if (creator.isNull())
    return eNotInitializedYet;
  // The creator fills a local pointer, so a failed sweep leaves the entity's earlier body in
  // place. Success without a body is treated as invalid input.
  OdModelerGeometryPtr made;
  const OdResult r = creator->revolve(profile, axisPoint, axisDir, angle, startAngle, options, solid, made);
  if (r != eOk)
    return r;
  if (made.isNull())
    return eInvalidInput;
  body = made;
  return eOk;
}
} // namespace

// Gives three entity classes the same members over their own m_body. hasModelerData asks only for
// stored text, so it does not look at a body made by a sweep.
#define DB_DEFINE_MODELER_ENTITY_MEMBERS(ClassName)                                                   \
  OdResult ClassName::acisIn(OdStreamBuf* stream) { return readSat(this, m_body, stream); }          \
  bool ClassName::hasModelerData() const { return odDbHasModelerText(this); }                        \
  OdResult ClassName::transformBy(const OdGeMatrix3d& xform) { return moveBody(m_body, xform); }
DB_DEFINE_MODELER_ENTITY_MEMBERS(OdDb3dSolid)
DB_DEFINE_MODELER_ENTITY_MEMBERS(OdDbBody)
DB_DEFINE_MODELER_ENTITY_MEMBERS(OdDbSurface)
#undef DB_DEFINE_MODELER_ENTITY_MEMBERS

OdResult OdDb3dSolid::createRevolvedSolid(OdDbEntity* profile, const OdGePoint3d& axisPoint,
                                          const OdGeVector3d& axisDir, double angle, double startAngle,
                                          const OdDbRevolveOptions& options)
{
  return revolveWithModeler(profile, axisPoint, axisDir, angle, startAngle, options, true, m_body);
}

// The densities live in groups 71 and 72 of the surface's subclass section and read as 0 when
// absent. Setters go through dxfGroupsForWrite, which demands that the entity is open for write.
OdUInt16 OdDbSurface::uIsolineDensity() const { return OdUInt16(m_groups.getInt(71, 0, kSurface)); }
void OdDbSurface::setUIsolineDensity(OdUInt16 density) { dxfGroupsForWrite().setInt(71, density, kSurface); }
OdUInt16 OdDbSurface::vIsolineDensity() const { return OdUInt16(m_groups.getInt(72, 0, kSurface)); }
void OdDbSurface::setVIsolineDensity(OdUInt16 density) { dxfGroupsForWrite().setInt(72, density, kSurface); }

OdResult OdDbRevolvedSurface::createRevolvedSurface(OdDbEntity* profile, const OdGePoint3d& axisPoint,
                                                    const OdGeVector3d& axisDir, double angle, double startAngle,
                                                    const OdDbRevolveOptions& options, OdStreamBuf*)
{
  // The parameters are recorded only after the sweep succeeds, so a failure leaves the groups
  // describing the earlier surface.
  const OdResult r = revolveWithModeler(profile, axisPoint, axisDir, angle, startAngle, options, false, m_body);
  if (r != eOk)
    return r;
  OdDbDxfGroups& g = dxfGroupsForWrite();
  g.setPoint(10, axisPoint, kRevolvedSurface);
  // The axis is stored as a unit vector, so its length is lost: (0, 0, 5) comes back from
  // axisVector() as (0, 0, 1).
  const OdGeVector3d unit = axisDir.normal();
  g.setPoint(11, OdGePoint3d(unit.x, unit.y, unit.z), kRevolvedSurface);
  g.setDouble(40, angle, kRevolvedSurface);
  g.setDouble(41, startAngle, kRevolvedSurface);
  return eOk;
}

OdGePoint3d OdDbRevolvedSurface::axisPoint() const { return m_groups.getPoint(10, OdGePoint3d(), kRevolvedSurface); }
OdGeVector3d OdDbRevolvedSurface::axisVector() const
{
  // Without a stored axis the surface reports the Z axis, so callers don't get a zero vector for a
  // missing group.
  const OdGePoint3d p = m_groups.getPoint(11, OdGePoint3d(0, 0, 1), kRevolvedSurface);
  return OdGeVector3d(p.x, p.y, p.z);
}
double OdDbRevolvedSurface::revolveAngle() const { return m_groups.getDouble(40, 0.0, kRevolvedSurface); }
double OdDbRevolvedSurface::startAngle() const { return m_groups.getDouble(41, 0.0, kRevolvedSurface); }

// ---------------------------------------------------------------------------
// Geometric curves as drawing curves

OdResult odDbCreateCurveFromGeCurve(const OdGeCurve3d& curve, OdDbCurvePtr& result, const OdGeVector3d* normal,
                                    const OdGeTol& tol)
{
  // Cleared first, so each eNotApplicable below leaves the caller with a null result.
  result.release();
  switch (curve.type())
  {
  case OdGe::kLineSeg3d:
  {
    const OdGeLineSeg3d& seg = static_cast<const OdGeLineSeg3d&>(curve);
    // A segment whose ends coincide within the tolerance has no direction and makes no line.
    if (seg.startPoint().isEqualTo(seg.endPoint(), tol))
      return eNotApplicable;
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(seg.startPoint());
    line->setEndPoint(seg.endPoint());
    // The caller's normal is used only if it is perpendicular to the segment; otherwise the line
    // keeps the normal it was created with. The other curve kinds ignore this argument.
    if (normal && !normal->isZeroLength() && normal->isPerpendicularTo(seg.endPoint() - seg.startPoint(), tol))
      line->setNormal(normal->normal());
    result = line;
    return eOk;
  }
  case OdGe::kCircArc3d:
  {
    // An arc about any normal, from any reference direction: the ellipse of
    // ratio 1 holds both without a plane's own X axis.
    const OdGeCircArc3d& arc = static_cast<const OdGeCircArc3d&>(curve);
    if (arc.radius() <= tol.equalPoint() || arc.normal().isZeroLength() || arc.refVec().isZeroLength())
      return eNotApplicable;
    OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
    // The reference direction scaled to the radius becomes the major axis, so the arc's angles
    // carry over unchanged. Radius 3 with reference (0, 2, 0) gives the major axis (0, 3, 0).
    ellipse->set(arc.center(), arc.normal().normal(), arc.refVec().normal() * arc.radius(), 1.0, arc.startAng(),
                 arc.endAng());
    result = ellipse;
    return eOk;
  }
  case OdGe::kEllipArc3d:
  {
    const OdGeEllipArc3d& arc = static_cast<const OdGeEllipArc3d&>(curve);
    // Both radii must exceed the tolerance, which also keeps the divisor of the ratio below away
    // from zero.
    if (arc.majorRadius() <= tol.equalPoint() || arc.minorRadius() <= tol.equalPoint() ||
        arc.normal().isZeroLength())
      return eNotApplicable;
    // The drawing's ellipse measures from its longer axis.
    const bool swap = arc.minorRadius() > arc.majorRadius();
    const double kHalfPi = 1.57079632679489661923;
    const OdGeVector3d major = swap ? arc.minorAxis().normal() * arc.minorRadius() : arc.majorAxis().normal() * arc.majorRadius();
    const double ratio = swap ? arc.majorRadius() / arc.minorRadius() : arc.minorRadius() / arc.majorRadius();
    // Angles now count from the old minor axis, a quarter turn further on, so each loses half of
    // pi. With radii 2 and 5 the ratio is 2 / 5 = 0.4, and a start at half of pi becomes 0.
    const double shift = swap ? -kHalfPi : 0.0;
    OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
    ellipse->set(arc.center(), arc.normal().normal(), major, ratio, arc.startAng() + shift, arc.endAng() + shift);
    result = ellipse;
    return eOk;
  }
  case OdGe::kNurbCurve3d:
  {
    const OdGeNurbCurve3d& nurbs = static_cast<const OdGeNurbCurve3d&>(curve);
    if (nurbs.numControlPoints() < 2)
      return eNotApplicable;
    OdGePoint3dArray points;
    OdGeDoubleArray knots, weights;
    for (int i = 0; i < nurbs.numControlPoints(); ++i)
    {
      points.append(nurbs.controlPointAt(i));
      // Weights are collected beside the points, so weight i belongs to point i. For a
      // non-rational curve the array stays empty.
      if (nurbs.isRational())
        weights.append(nurbs.weightAt(i));
    }
    for (int i = 0; i < nurbs.knots().length(); ++i)
      knots.append(nurbs.knots()[i]);
    double period = 0.0;
    OdDbSplinePtr spline = OdDbSpline::createObject();
    spline->setNurbsData(nurbs.degree(), nurbs.isRational(), nurbs.isClosed(tol), nurbs.isPeriodic(period), points,
                         knots, weights);
    result = spline;
    return eOk;
  }
  default: return eNotApplicable;
  }
}
