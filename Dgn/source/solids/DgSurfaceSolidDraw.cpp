#include "solids/DgSurfaceSolidDraw.h"
#include "solids/DgSolidTessDraw.h"
#include "solids/DgSolidGeometry.h"
#include "solids/DgSurfaceSolid.h"

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgCmColor.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgOwnRecordElements.h"
#include "materials/DgMaterialMapperData.h"
#include "levels/DgElementDrawSymbology.h"
#include "levels/DgLevelClasses.h"
#include "symbology/DgDrawUtilities.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "OdError.h"
#include "OdGeExtents3d.h"

#include <algorithm>
#include <vector>

namespace
{
// The first component that is not erased, open for read; null without one.
OdDgElementPtr firstLiveChild(const OdDgElement& element)
{
  for (const OdDgElementId& id : element.childIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    return id.openObject();
  }
  return OdDgElementPtr();
}

// The DGN colour value of a component: -1 (by level) without a display
// block.
OdUInt32 colorValueOf(const OdDgGraphicsElement& child)
{
  return child.displayHeader().hasDisplayBlock() ? child.getColorIndex() : 0xFFFFFFFFu;
}

OdDgElementId idOf(OdDbStub* stub)
{
  return OdDgElementId(reinterpret_cast<OdDgElementStub*>(stub));
}

// Gives the traits back the mapper they had once the body is drawn: the
// one set here lives only as long as the drawing.
class MapperScope
{
public:
  explicit MapperScope(OdGiSubEntityTraits& traits) : m_traits(traits), m_before(traits.mapper()) {}
  ~MapperScope()
  {
    if (m_set)
      m_traits.setMapper(m_before);
  }
  MapperScope(const MapperScope&) = delete;
  MapperScope& operator=(const MapperScope&) = delete;
  void set(const OdGiMapper& mapper)
  {
    m_mapper = mapper;
    m_traits.setMapper(&m_mapper);
    m_set = true;
  }

private:
  OdGiSubEntityTraits& m_traits;
  const OdGiMapper* m_before;
  OdGiMapper m_mapper;
  bool m_set = false;
};
} // namespace

void odDgSetSurfaceSolidAttributes(const OdDgGraphicsElement& element, OdGiSubEntityTraits* traits)
{
  if (!traits)
    return;
  OdDgElementPtr held = firstLiveChild(element);
  if (held.isNull() || !held->isKindOf(OdDgGraphicsElement::desc()))
    return;
  const OdDgGraphicsElement& child = static_cast<const OdDgGraphicsElement&>(*held);

  OdGiContextForDgDatabase* context = OdGiContextForDgDatabase::fromDrawContext(traits);
  OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(traits);

  const OdDgElementId levelId = translateIdForDrawing(child.getLevelId(), aux.get());
  OdDgElementPtr level;
  if (!levelId.isNull())
  {
    level = levelId.openObject();
    if (!level.isNull() && !level->isKindOf(OdDgLevelTableRecord::desc()))
      throw OdError(eNotThatKindOfClass);
  }
  if (!context || level.isNull())
    return;

  const OdUInt32 value = colorValueOf(child);
  OdCmEntityColor color(OdCmEntityColor::kByColor);

  // A print style that overrides the colour wins over the component's. The
  // cached symbology counts while it overrides something, as for the
  // graphic element (the stack marks that by calling itself invalid).
  const OdDgSymbologyCacheEntry* cached = element.isSymbologyCacheInvalid() ? element.getSymbologyCache() : nullptr;
  if (cached && dynamic_cast<OdGiContextForDgDatabaseToPlotStyleSupport*>(context) &&
      cached->plotStyle.hasColorOverride())
  {
    const OdDgPlotStyleData plotStyle = cached->plotStyle;
    bool notHandled = false;
    if (!plotStyle.resolveColor(color, notHandled))
      context->resolveColor(value, color, level.get(), aux.get(), true, element.database());
    traits->setTrueColor(color);
    return;
  }

  if (!context->resolveColor(value, color, level.get(), aux.get(), true, element.database()))
    return;
  // By cell means the body itself here: inside a model that is DGN colour
  // 0; a definition kept in the database outside any model stays by cell.
  if (color.colorMethod() == OdCmEntityColor::kByBlock &&
      !(element.getRootModelId().isNull() && element.isPersistent()))
    odDgEntityColorFromIndex(color, 0);
  traits->setTrueColor(color);
}

bool odDgComputeSurfaceSolidMapper(const OdDgGraphicsElement& element, const OdDgElementId& materialId,
                                   const OdGeMatrix3d& worldToModel, OdGiMapper& mapper)
{
  if (materialId.isNull() || materialId.isErased())
    return false;
  OdDgElementPtr held = materialId.openObject();
  if (held.isNull() || !held->isKindOf(OdDgMaterialTableRecord::desc()))
    return false;
  const OdDgMaterialTableRecord& material = static_cast<const OdDgMaterialTableRecord&>(*held);
  if (!material.hasEnabledMap())
    return false;

  OdDgElementId modelId = element.getRootModelId();
  if (modelId.isNull() && element.database())
    modelId = element.database()->getActiveModelId();
  OdDgElementPtr model;
  if (!modelId.isNull() && !modelId.isErased())
  {
    model = modelId.openObject();
    if (!model.isNull() && !model->isKindOf(OdDgModel::desc()))
      throw OdError(eNotThatKindOfClass);
  }

  // The texture sits on the body's geometric centre: its stored range can
  // lie off it (a V7 range is rounded outwards). The extents drawing asks
  // for no mapper, so this does not come back here.
  OdGeExtents3d box(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
  const bool measured = element.getGeomExtents(box) == eOk;
  const OdGePoint3d lo = box.minPoint(), hi = box.maxPoint();
  OdGePoint3d origin(0, 0, 0);
  if (measured && hi.x >= lo.x && hi.y >= lo.y && hi.z >= lo.z)
    origin = OdGePoint3d(lo.x + (hi.x - lo.x) / 2, lo.y + (hi.y - lo.y) / 2, lo.z + (hi.z - lo.z) / 2);

  const double scale = std::max({worldToModel.getCsXAxis().length(), worldToModel.getCsYAxis().length(),
                                 worldToModel.getCsZAxis().length()});
  OdGiMapper computed;
  computed.setProjection(1);
  computed.setUTiling(1);
  computed.setVTiling(1);
  computed.setAutoTransform(1);
  computed.setTransform(OdGeMatrix3d());
  if (!material.getMapper(static_cast<const OdDgModel*>(model.get()), computed, scale,
                          OdDgMaterialMapperPlacement{origin, origin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                                                      OdGeVector3d::kZAxis}))
    return false;
  mapper = computed;
  return true;
}

void odDgDrawSurfaceSolidWorld(const OdDgGraphicsElement& element, OdGiWorldDraw* wd, bool solid)
{
  if (!wd)
    return;
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  const OdDgContextSymbologyFix printing(&traits, true);
  MapperScope mapperScope(traits);
  const OdInt32 regen = static_cast<OdInt32>(wd->regenType());
  const OdDgElementId material = idOf(traits.material());
  if (!material.isNull() && regen != kOdDgRegenForExtents && regen != kOdDgRegenForExplode &&
      regen != kOdDgRegenStandardDisplay)
  {
    OdGiMapper mapper;
    if (odDgComputeSurfaceSolidMapper(element, material, wd->geometry().getWorldToModelTransform(), mapper))
      mapperScope.set(mapper);
  }
  // Its result is not used: a body that cannot be drawn as shells shows
  // nothing rather than something else.
  const OdSmartPtr<OdDgGraphicsElement> self(const_cast<OdDgGraphicsElement*>(&element));
  odDgDrawSurfaceOrSolid(self, wd, solid ? 1 : 0);
}

#define DG_SURFACE_SOLID_DRAW(Class, isSolid)                                                     \
  OdUInt32 Class::subSetAttributes(OdGiSubEntityTraits* traits) const                             \
  {                                                                                               \
    constexpr OdUInt32 kDependsOnRegenType = 0x40;                                                \
    const OdUInt32 flags = OdDgGraphicsElement::subSetAttributes(traits) | kDependsOnRegenType;   \
    odDgSetSurfaceSolidAttributes(*this, traits);                                                 \
    return flags;                                                                                 \
  }                                                                                               \
  bool Class::subWorldDraw(OdGiWorldDraw* wd) const                                               \
  {                                                                                               \
    odDgDrawSurfaceSolidWorld(*this, wd, isSolid);                                                \
    return true;                                                                                  \
  }

DG_SURFACE_SOLID_DRAW(OdDgSurface, false)
DG_SURFACE_SOLID_DRAW(OdDgSolid, true)

#undef DG_SURFACE_SOLID_DRAW
