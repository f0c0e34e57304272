/*
 * Turns DGN solids, surfaces, B-spline surfaces and cones into modeler entities. When the import
 * mode allows it, a convertElement override calls its public conversion, which runs inside one
 * error handler. That conversion takes boundary data from the extension attached to the element's
 * class, translates it to the platform's form, lets a builder finish a body and wraps the body in
 * an entity in the owner block. Revolution bodies are swept from their profiles instead. New
 * entities are held by a local ImportedEntities that is kept only on success, so after a false the
 * base class conversion starts from an untouched owner.
 */
#include "solids/DgnSolidImport.h"

#include <cmath>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbModelerEntities.h"
#include "OdError.h"
#include "OdGeCone.h"
#include "OdGeCylinder.h"
#include "OdGeEllipCylinder.h"
#include "OdGeInterval.h"
#include "OdGePlane.h"
#include "OdRxDictionary.h"
#include "OdRxDynamicLinker.h"
#include "curves/DgnImportedEntities.h"
#include "database/DgDatabase.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgConeBrep.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgnLevelMasks.h"
#include "polylines/DgnChainPolylines.h"
#include "solids/DgSolidBrep.h"
#include "solids/DgSurfaceSolid.h"
#include "solids/DgSurfaceSolidAccessor.h"
#include "symbology/DgnElementSymbology.h"
#include "viewflags/OdDgnImportViewFlags.h"
#include "context/DgnImportContext.h"

namespace TD_DGN_IMPORT
{
namespace
{
// Upper end of the angular range given to cylinders and cones: the surface covers the full turn,
// and the loops of the face cut it to size.
constexpr double kTwoPi = 6.28318530717958647692;

// The element's builder-input extension as the kind its class attaches.
template <class Extension>
const Extension& brepExtensionOf(const OdDgElement* element)
{
  // A null element, or a class without the extension, leaves this pointer null and ends in the
  // throw below. The lookup therefore belongs inside a guarded conversion, where the throw becomes
  // the fall-back.
  OdRxObjectPtr x;
  if (element && element->isA() && OdDgBrepBuilderInitialDataPE::desc())
    x = element->isA()->getX(OdDgBrepBuilderInitialDataPE::desc());
  const Extension* extension = dynamic_cast<const Extension*>(x.get());
  if (!extension)
    throw OdError(eNotThatKindOfClass);
  // The extensions are attached for the life of the DGN module.
  return *extension;
}

// Builds the platform surface under a face. The analytic kinds are made anew with an unbounded
// height interval, while a NURBS surface is shared with the source data and not copied.
std::shared_ptr<OdGeSurface> surfaceOf(const OdDgBrepSurface& s)
{
  switch (s.kind)
  {
  case OdDgBrepSurface::kPlane: return std::make_shared<OdGePlane>(s.origin, s.axis);
  case OdDgBrepSurface::kCylinder:
    return std::make_shared<OdGeCylinder>(s.radius, s.origin, s.axis, s.refAxis, OdGeInterval(), 0.0, kTwoPi);
  case OdDgBrepSurface::kCone:
    return std::make_shared<OdGeCone>(s.cosHalfAngle, s.sinHalfAngle, s.origin, s.radius, s.axis, s.refAxis,
                                      OdGeInterval(), 0.0, kTwoPi);
  // The minor radius comes first in this constructor and `radius` serves as the major one along
  // refAxis. Swapping them would turn the ellipse by a quarter turn.
  case OdDgBrepSurface::kEllipCylinder:
    return std::make_shared<OdGeEllipCylinder>(s.minorRadius, s.radius, s.origin, s.axis, s.refAxis, OdGeInterval(),
                                               0.0, kTwoPi);
  case OdDgBrepSurface::kNurbs: return s.nurbs;
  }
  // A kind outside the switch gives null, which convertBrepBuilderData turns into a refusal of the
  // whole body.
  return std::shared_ptr<OdGeSurface>();
}

// A modeler entity made from a built body, appended to the owner with the
// element's symbology and scaled back to the element's size. False when
// the body cannot be scaled (the entity is taken out again by `added`).
template <class Entity>
bool appendBodyEntity(const OdDgGraphicsElement* element, OdSmartPtr<Entity> entity,
                      const OdModelerGeometryPtr& body, OdDbBlockTableRecord* owner, double scale,
                      ImportedEntities& added)
{
  entity->setBody(body);
  // The entity is recorded before it is scaled, so that a failed transformBy, or an exception from
  // it, still finds it in `added` to be taken out.
  added.add(addImportedEntity(element, entity.get(), owner, false));
  return entity->transformBy(OdGeMatrix3d::scaling(scale)) == eOk;
}

// Last step of a successful conversion. Until keep() runs, leaving the conversion removes what it
// appended, so nothing that can fail may follow a call to this. The element is registered under
// its first entity: a revolution that gave three solids is known by the first of them.
bool finish(ImportedEntities& added, const OdDgElement* element)
{
  added.keep();
  if (!added.ids().empty())
    registerCreatedObjects(element->elementId(), added.ids().front());
  return true;
}

// The level whose display decides: the first boundary element's, else the
// element's own. A body whose children cannot be grouped keeps its own
// level, so that its explode still gets the chance to show it.
OdUInt32 profileLevelOf(OdDgElement* element, const OdDgGraphicsElement& graphics)
{
  try
  {
    // Profiles and their boundaries are searched in order, and the first one that is not null
    // decides. An element on level 5 whose first boundary lies on level 9 is thus judged by level
    // 9.
    OdDgSurfaceSolidAccessor accessor{OdDgElementPtr(element)};
    OdDgProfileElementPairArray profiles;
    accessor.collectProfiles(profiles);
    for (const OdDgProfileElementPair& profile : profiles)
      for (const OdSmartPtr<OdDgGraphicsElement>& boundary : profile.boundaryElements)
        if (!boundary.isNull())
          return boundary->getLevelEntryId();
  }
  catch (const OdError&)
  {
  }
  return graphics.getLevelEntryId();
}

// The revolution path: one entity per part (solids) or per profile entity
// (surfaces).
bool revolveParts(const OdDg3dSolidBrepBuilderInitialDataPE& extension, OdDgGraphicsElement* element,
                  OdDbBlockTableRecord* owner, bool solid, OdModelerGeometryCreator* creator)
{
  OdDgRevolutionPartArray parts;
  if (!extension.getRevolutionParts(element, parts))
    return false;
  // Shared by all parts: if the third part fails, the return false also drops the entities made
  // from the first two.
  ImportedEntities added;
  for (const OdDgRevolutionPart& part : parts)
  {
    std::vector<OdDbEntityPtr> profiles;
    OdModelerGeometryPtr regionBody;
    OdDgBrepBuilderInitialData face;
    // A profile without curves is refused by an index error: the part
    // then has no region, as when the builder fails.
    try
    {
      // `face` may be half filled when this throws, but it is not read again. What counts
      // afterwards is whether regionBody is null.
      if (odDgProfileToBrepData(part.profile, part.capNormal, face))
        regionBody = buildModelerBody(creator, OdBrepBuilder::kOpenShell, face);
    }
    catch (const OdError&)
    {
      regionBody.release();
    }
    if (!regionBody.isNull())
    {
      // The region and the curves below are sweep input and are not added to the owner themselves;
      // addImportedEntity is called for the swept result alone.
      OdDbRegionPtr region = OdDbRegion::createObject();
      region->setBody(regionBody);
      setImportedEntityDefaults(region.get(), owner);
      profiles.push_back(region);
    }
    else if (solid)
      return false;
    else
    {
      // Without a region a surface is still possible from the bare outline. Each loop becomes one
      // polyline if its curves allow it, otherwise one entity per curve. A loop that fits a
      // polyline plus a loop of three curves that does not gives 1 + 3 = 4 profiles, hence four
      // revolved surfaces.
      for (const OdDgProfileLoop& loop : part.profile)
      {
        OdGeCurve3dPtrArray curves;
        for (const std::shared_ptr<OdGeCurve3d>& curve : loop.curves)
          curves.append(curve);
        OdDbPolylinePtr polyline = OdDbPolyline::createObject();
        if (fillPolylineFromCurves(curves, polyline.get()))
        {
          setImportedEntityDefaults(polyline.get(), owner);
          profiles.push_back(polyline);
          continue;
        }
        for (const std::shared_ptr<OdGeCurve3d>& curve : loop.curves)
        {
          OdDbCurvePtr drawn;
          // One missing or undrawable curve gives up the element, since a surface with a gap would
          // pass for a complete conversion.
          if (!curve || odDbCreateCurveFromGeCurve(*curve, drawn, &part.capNormal, OdGeGlobals::tolerance) != eOk)
            return false;
          setImportedEntityDefaults(drawn.get(), owner);
          profiles.push_back(drawn);
        }
      }
    }
    // A part that does not revolve fails the element: its explode then
    // stands for all of it, and the parts revolved so far go again.
    const OdDbRevolveOptions options;
    // For a solid the list holds just the region, because a solid part without one has already
    // returned false.
    for (const OdDbEntityPtr& profile : profiles)
    {
      OdResult r;
      OdDbEntityPtr made;
      if (solid)
      {
        OdDb3dSolidPtr body = OdDb3dSolid::createObject();
        r = body->createRevolvedSolid(profile.get(), part.axisOrigin, part.axisDirection, part.sweepAngle, 0.0,
                                      options);
        made = body;
      }
      else
      {
        OdDbRevolvedSurfacePtr surface = OdDbRevolvedSurface::createObject();
        r = surface->createRevolvedSurface(profile.get(), part.axisOrigin, part.axisDirection, part.sweepAngle, 0.0,
                                           options, nullptr);
        made = surface;
      }
      // Tested before the entity is added, so a failed sweep never reaches the owner; entities
      // from earlier sweeps are removed as `added` goes out of scope.
      if (r != eOk)
        return false;
      added.add(addImportedEntity(element, made.get(), owner, false));
      // A solid is swept from the first profile entity only.
      if (solid)
        break;
    }
  }
  return finish(added, element);
}

bool convertSurfaceOrSolid(OdDgElement* element, OdDbBlockTableRecord* owner, bool solid)
{
  OdDgGraphicsElement* graphics = dynamic_cast<OdDgGraphicsElement*>(element);
  if (!graphics || !owner)
    return false;
  const OdDg3dSolidBrepBuilderInitialDataPE& extension =
      brepExtensionOf<OdDg3dSolidBrepBuilderInitialDataPE>(element);
  OdModelerGeometryCreatorPtr creator = modelerGeometryCreator();
  if (creator.isNull())
    return false;
  const int kind = solid ? OdBrepBuilder::kSolid : OdBrepBuilder::kOpenShell;
  // Initialised before the sweep type is known, so a creator that refuses the builder also stops
  // revolutions here. revolveParts does not use this builder: its regions get their own through
  // buildModelerBody.
  OdBrepBuilder builder;
  if (creator->initBrepBuilder(builder, kind) != eOk)
    return false;
  switch (extension.getSweepType(element))
  {
  case 0: break;
  case 1: return revolveParts(extension, graphics, owner, solid, creator.get());
  // Rules that mix lines with arcs give no body the builder takes; the
  // explode shows the element as it is drawn.
  default: return false;
  }
  OdDgBrepBuilderInitialData data;
  if (!extension.getBrepBuilderInitialData(element, data))
    return false;
  OdModelerGeometryPtr body = finishModelerBody(builder, data);
  if (body.isNull())
    return false;
  ImportedEntities added;
  // The entity class must match the builder kind chosen above: solid with OdDb3dSolid, open shell
  // with OdDbSurface. The scale of 1.0 leaves the body at the size of the data, yet the result of
  // the transform still decides.
  const bool placed = solid ? appendBodyEntity(graphics, OdDb3dSolid::createObject(), body, owner, 1.0, added)
                            : appendBodyEntity(graphics, OdDbSurface::createObject(), body, owner, 1.0, added);
  return placed && finish(added, element);
}

bool convertBSplineSurface(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgBSplineSurface* surface = dynamic_cast<OdDgBSplineSurface*>(element);
  const OdDgBSplineSurfaceBrepBuilderInitialDataPE& extension =
      brepExtensionOf<OdDgBSplineSurfaceBrepBuilderInitialDataPE>(element);
  if (!surface || !owner)
    return false;
  OdModelerGeometryCreatorPtr creator = modelerGeometryCreator();
  if (creator.isNull())
    return false;
  OdDgBrepBuilderInitialData data;
  // Set by the extension along with the data, and applied to the finished entity about the world
  // origin. With a scale of 1000, a data point at (0.002, 0, 0) ends at (2, 0, 0).
  double scale = 1.0;
  if (!extension.getBrepBuilderInitialData(element, data, scale))
    return false;
  OdModelerGeometryPtr body = buildModelerBody(creator.get(), OdBrepBuilder::kOpenShell, data);
  if (body.isNull())
    return false;
  OdDbSurfacePtr entity = OdDbSurface::createObject();
  OdUInt32 u = 0, v = 0;
  surface->getNumberOfRuleLinesU(u);
  surface->getNumberOfRuleLinesV(v);
  entity->setUIsolineDensity(OdUInt16(u));
  entity->setVIsolineDensity(OdUInt16(v));
  ImportedEntities added;
  // The order matters: finish() runs only if the scaling worked, otherwise `added` is not kept and
  // the surface goes again.
  return appendBodyEntity(surface, entity, body, owner, scale, added) && finish(added, element);
}

bool convertCone(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgCone* cone = dynamic_cast<OdDgCone*>(element);
  const OdDgConeBrepBuilderInitialDataPE& extension = brepExtensionOf<OdDgConeBrepBuilderInitialDataPE>(element);
  // This test can follow the extension lookup because brepExtensionOf handles a null element
  // itself, by throwing.
  if (!cone || !owner)
    return false;
  OdModelerGeometryCreatorPtr creator = modelerGeometryCreator();
  if (creator.isNull())
    return false;
  // An open cone has no end caps: a shell, not a solid.
  const bool open = cone->getSurfaceFlag();
  OdDgBrepBuilderInitialData data;
  double scale = 1.0;
  if (!extension.getBrepBuilderInitialData(element, data, scale))
    return false;
  // `open` picks the builder kind here and the entity class below; both must follow the same flag,
  // or a shell would be put into a solid.
  OdModelerGeometryPtr body =
      buildModelerBody(creator.get(), open ? OdBrepBuilder::kOpenShell : OdBrepBuilder::kSolid, data);
  if (body.isNull())
    return false;
  ImportedEntities added;
  const bool placed = open ? appendBodyEntity(cone, OdDbSurface::createObject(), body, owner, scale, added)
                           : appendBodyEntity(cone, OdDb3dSolid::createObject(), body, owner, scale, added);
  return placed && finish(added, element);
}

// Every conversion runs inside one handler: any error means the fall-back.
template <class Conversion>
bool guarded(Conversion conversion)
{
  // The conversion's locals are destroyed before a handler is entered, so its unkept entities are
  // already out of the owner when false is returned.
  try
  {
    return conversion();
  }
  catch (const OdError&)
  {
  }
  catch (const std::bad_alloc&)
  {
  }
  catch (const std::exception&)
  {
  }
  return false;
}

// Asked for each element before a conversion is tried; with any mode other than 1 the elements go
// straight to the base class conversion.
bool modelerModeOn()
{
  return get3dObjectImportMode() == 1;
}
} // namespace

OdModelerGeometryCreatorPtr modelerGeometryCreator()
{
  const OdString service(kOdModelerGeometryCreatorService);
  // The lookup is repeated on each call, so a module that did not publish the service is asked for
  // again with the next element. Failure to load is not tested here; callers test the returned
  // creator for null.
  if (odrxServiceDictionary()->getAt(service).isNull())
    odrxDynamicLinker()->loadModule(OdString(kOdModelerGeometryModuleName), true);
  return odDbCreateModelerGeometryCreator();
}

bool convertBrepBuilderData(const OdDgBrepBuilderInitialData& source, BrepBuilderInitialData& target)
{
  // Filled apart and moved into `target` at the very end, so a refused face leaves the caller's
  // data as it was.
  BrepBuilderInitialData out;
  // Edges go over one for one and in order, because the coedges below carry their `edge` value
  // across unchanged.
  for (const OdDgBrepEdge& edge : source.edges)
    out.edges.push_back(edge.curve);
  for (const std::vector<OdDgBrepShell>& complex : source.complexes)
  {
    std::vector<OdBrepBuilderShell> shells;
    for (const OdDgBrepShell& shell : complex)
    {
      OdBrepBuilderShell s;
      for (const OdDgBrepFace& face : shell.faces)
      {
        OdBrepBuilderFace f;
        f.surface = surfaceOf(face.surface);
        if (!f.surface)
          return false;
        f.forward = face.forward;
        for (const OdDgBrepLoop& loop : face.loops)
        {
          OdBrepBuilderLoop l;
          for (const OdDgBrepCoedge& coedge : loop.coedges)
            l.coedges.push_back(OdBrepBuilderCoedge{coedge.edge, coedge.reversed, coedge.paramCurve});
          f.loops.push_back(std::move(l));
        }
        s.faces.push_back(std::move(f));
      }
      shells.push_back(std::move(s));
    }
    out.complexes.push_back(std::move(shells));
  }
  target = std::move(out);
  return true;
}

OdModelerGeometryPtr buildModelerBody(OdModelerGeometryCreator* creator, int brepKind,
                                      const OdDgBrepBuilderInitialData& data)
{
  if (!creator)
    return OdModelerGeometryPtr();
  OdBrepBuilder builder;
  if (creator->initBrepBuilder(builder, brepKind) != eOk)
    return OdModelerGeometryPtr();
  return finishModelerBody(builder, data);
}

OdModelerGeometryPtr finishModelerBody(OdBrepBuilder& builder, const OdDgBrepBuilderInitialData& data)
{
  // Covers callers that initialised the builder themselves, as convertSurfaceOrSolid does, as well
  // as buildModelerBody.
  if (!builder.isValid())
    return OdModelerGeometryPtr();
  BrepBuilderInitialData input;
  if (!convertBrepBuilderData(data, input) || OdBrepBuilderFiller().initFrom(builder, input) != eOk)
    return OdModelerGeometryPtr();
  const OdRxObjectPtr result = builder.finish();
  if (result.isNull())
    return OdModelerGeometryPtr();
  OdModelerGeometry* body = dynamic_cast<OdModelerGeometry*>(result.get());
  // A null result is an ordinary failure, but an object of another class is an error. Within the
  // conversions here both end in the fall-back; a caller outside guarded() has to expect the
  // exception.
  if (!body)
    throw OdError(eNotThatKindOfClass);
  return OdModelerGeometryPtr(body);
}

bool canImportSurfaceOrSolid(OdDgElement* element)
{
  // Comes first and overrides all the rest: with invisible elements imported, neither the level's
  // state nor the level mask keeps anything out.
  if (getImportInvisibleElements())
    return true;
  OdDgGraphicsElement* graphics = dynamic_cast<OdDgGraphicsElement*>(element);
  if (!graphics)
    return true;
  if (graphics->getInvisibleFlag())
    return false;
  const OdUInt32 level = profileLevelOf(element, *graphics);
  if (OdDgDatabase* database = element->database())
  {
    OdSmartPtr<OdDgLevelTable> levels = database->getLevelTable();
    const OdDgElementId id = levels.isNull() ? OdDgElementId() : levels->getAt(level);
    // A level number without a record in the table is not a reason to refuse; the element then
    // depends on the mask alone.
    if (!id.isNull())
    {
      OdDgElementPtr record = id.openObject();
      const OdDgLevelTableRecord* levelRecord = dynamic_cast<const OdDgLevelTableRecord*>(record.get());
      if (!levelRecord)
        throw OdError(eNotThatKindOfClass);
      if (!levelRecord->getIsDisplayed() || levelRecord->getFlagBit14())
        return false;
    }
  }
  // Reached also when the element has no database, so the mask applies to such elements too.
  if (hasLevelMask())
    return isLevelVisible(level, true);
  return true;
}

bool convertSurfaceOrSolidToBrep(OdDgElement* element, OdDbBlockTableRecord* owner, bool solid)
{
  return guarded([&] { return convertSurfaceOrSolid(element, owner, solid); });
}

bool convertBSplineSurfaceToBrep(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  return guarded([&] { return convertBSplineSurface(element, owner); });
}

bool convertConeToBrep(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  return guarded([&] { return convertCone(element, owner); });
}

bool OdDgnSolidImportPE::canImportElement(OdDgElement* element)
{
  return canImportSurfaceOrSolid(element);
}

void OdDgnSolidImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  // The mode is tested first, so no creator is looked up or loaded while it is off. The filter
  // above does not depend on the mode and holds for the generic conversion as well.
  if (modelerModeOn() && convertSurfaceOrSolidToBrep(element, owner, true))
    return;
  OdDgnImportPE::convertElement(element, owner);
}

bool OdDgnSurfaceImportPE::canImportElement(OdDgElement* element)
{
  return canImportSurfaceOrSolid(element);
}

void OdDgnSurfaceImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  if (modelerModeOn() && convertSurfaceOrSolidToBrep(element, owner, false))
    return;
  OdDgnImportPE::convertElement(element, owner);
}

// Unlike solids and surfaces, this class and the cone importer do not override canImportElement,
// so the profile level plays no part for them.
void OdDgnBSplineSurfaceImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  if (modelerModeOn() && convertBSplineSurfaceToBrep(element, owner))
    return;
  OdDgnImportPE::convertElement(element, owner);
}

void OdDgnConeImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  if (modelerModeOn() && convertConeToBrep(element, owner))
    return;
  OdDgnImportPE::convertElement(element, owner);
}

// This and the three functions below each return one shared instance, created on the first call
// and kept until the program ends. The caller does not own it and must not delete it.
OdDgnImportPE* solidImporter()
{
  static OdDgnSolidImportPE importer;
  return &importer;
}

OdDgnImportPE* surfaceImporter()
{
  static OdDgnSurfaceImportPE importer;
  return &importer;
}

OdDgnImportPE* bsplineSurfaceImporter()
{
  static OdDgnBSplineSurfaceImportPE importer;
  return &importer;
}

OdDgnImportPE* coneImporter()
{
  static OdDgnConeImportPE importer;
  return &importer;
}
} // namespace TD_DGN_IMPORT
