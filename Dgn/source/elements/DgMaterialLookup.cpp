#include "elements/DgMaterialLookup.h"

#include <algorithm>
#include <cmath>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgOwnRecordElements.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"

namespace
{
bool isMaterial(const OdDgElementId& id)
{
  if (id.isNull() || id.isErased())
    return false;
  OdDgElementPtr e = id.openObject();
  return !e.isNull() && e->isKindOf(OdDgMaterialTableRecord::desc());
}
// The material's mapper over the points' own plane: the first point, the
// first segment of some length as u, the normal of the outline as w.
bool planeMapper(const OdDgMaterialTableRecord& record, const OdGePoint3d* points, std::size_t count, double scale,
                 OdGiMapper& mapper)
{
  const OdGePoint3d& origin = points[0];
  OdGeVector3d u, normal;
  for (std::size_t i = 1; i < count && u.length() <= 1e-10; ++i)
    u = points[i] - origin;
  for (std::size_t i = 0; i < count; ++i)
  {
    const OdGePoint3d& p = points[i];
    const OdGePoint3d& q = points[(i + 1) % count];
    normal.x += (p.y - q.y) * (p.z + q.z);
    normal.y += (p.z - q.z) * (p.x + q.x);
    normal.z += (p.x - q.x) * (p.y + q.y);
  }
  if (u.length() <= 1e-10 || normal.length() <= 1e-10)
    return false;
  const OdGeVector3d w = normal.normal();
  u = (u - w * u.dotProduct(w));
  if (u.length() <= 1e-10)
    return false;
  const OdGeVector3d v = w.crossProduct(u.normal());
  return record.computeMapper(nullptr, mapper, scale, origin, origin, u.normal(), v, w);
}

// The material record behind `material` when it has a map on and the
// drawing is one that shows textures at all (not extents, not explode).
const OdDgMaterialTableRecord* mappedRecord(const OdDgElementId& material, int regenType, OdDgElementPtr& held)
{
  if (regenType == kOdGiForExtents || regenType == kOdGiForExplode || material.isNull() || material.isErased())
    return nullptr;
  held = material.openObject();
  const OdDgMaterialTableRecord* record = dynamic_cast<const OdDgMaterialTableRecord*>(held.get());
  return record && record->hasEnabledMap() ? record : nullptr;
}
} // namespace

bool odDgMaterialForDrawing(const OdDgElement& element, const OdDgMaterialSources& sources,
                            const OdDgElementId& levelId, OdUInt32 levelColor, OdUInt32 color,
                            OdDgElementId& material)
{
  material = OdDgElementId();
  const OdDgGraphicsElement* graphic = dynamic_cast<const OdDgGraphicsElement*>(&element);
  if (!graphic || !graphic->isMaterialSupported())
    return false;
  if (sources.hasDisplayStyleOverride())
  {
    const OdDgElementId id = sources.displayStyleMaterial();
    if (isMaterial(id))
      material = id;
    return true;
  }
  OdDgDatabase* db = element.database();
  // The element's own material, by handle or by name; a handle that leads
  // to something else is no material of the element's.
  material = graphic->getMaterial();
  if (!material.isNull())
    return true;
  if (!db)
    return true;
  // The assignment table is asked by level and colour: an index where the
  // colour is one, a true colour otherwise.
  OdUInt32 index = 0;
  bool byIndex = true;
  OdUInt32 rgb = 0;
  switch (color >> 24)
  {
  case 0xC3:
  case 0xC7:
    index = color & 0xFFFFFF;
    break;
  case 0xC0:
    index = sources.mapLevelColor(levelColor);
    break;
  case 0xC2:
    byIndex = false;
    // Assignments keep true colours with red in the low byte.
    rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    break;
  default:
    index = color & 0xFFFFFF;
    break;
  }
  if (byIndex && index > 255)
  {
    byIndex = false;
    if (!sources.trueColorOf(index, rgb))
      rgb = 0;
  }
  material = byIndex ? sources.assignedByIndex(levelId, index) : sources.assignedByTrueColor(levelId, rgb);
  return true;
}

bool odDgComputeMaterialMapper(const OdDgElementId& material, const OdGePoint3d* points, std::size_t count,
                               int regenType, const OdGiSubEntityTraits& traits, std::vector<OdGePoint3d>& coords)
{
  coords.clear();
  if (!points || count == 0 || regenType == kOdGiForExtents || regenType == kOdGiForExplode)
    return false;
  if (material.isNull() || material.isErased())
    return false;
  OdDgElementPtr e = material.openObject();
  const OdDgMaterialTableRecord* record = dynamic_cast<const OdDgMaterialTableRecord*>(e.get());
  if (!record || !record->hasEnabledMap())
    return false;
  OdGiMapper own;
  const OdGiMapper* mapper = traits.mapper();
  if (!mapper)
  {
    if (!planeMapper(*record, points, count, 1.0, own))
      return false;
    mapper = &own;
  }
  coords.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    coords.push_back(mapper->transform() * points[i]);
  return true;
}

const OdDgMaterialTableRecord* odDgMappedMaterial(const OdGiSubEntityTraits& traits, int regenType,
                                                  OdDgElementPtr& held)
{
  if (!traits.material() || regenType == kOdGiStandardDisplay || regenType == kOdGiForExplode ||
      regenType == kOdGiForExtents)
    return nullptr;
  const OdDgElementId id(reinterpret_cast<OdDgElementStub*>(traits.material()));
  held = id.isNull() || id.isErased() ? OdDgElementPtr() : id.openObject();
  const OdDgMaterialTableRecord* m = dynamic_cast<const OdDgMaterialTableRecord*>(held.get());
  return m && m->hasEnabledMap() ? m : nullptr;
}

double odDgModelToWorldScale(const OdGiGeometry& geometry, bool worldToModel)
{
  const OdGeMatrix3d m = worldToModel ? geometry.getWorldToModelTransform() : geometry.getModelToWorldTransform();
  double s = 0.0;
  for (unsigned c = 0; c < 3; ++c)
    s = std::max(s, std::sqrt(m(0, c) * m(0, c) + m(1, c) * m(1, c) + m(2, c) * m(2, c)));
  return s > 0.0 ? s : 1.0;
}

OdDgMapperScope::OdDgMapperScope(OdGiSubEntityTraits& traits) : m_traits(traits), m_old(traits.mapper()) {}

OdDgMapperScope::~OdDgMapperScope()
{
  if (m_lent)
    m_traits.setMapper(m_old);
}

void OdDgMapperScope::set(const OdGiMapper& mapper)
{
  m_mapper = mapper;
  m_traits.setMapper(&m_mapper);
  m_lent = true;
}

bool odDgApplyMaterialMapping(const OdDgElementId& material, const OdGePoint3d* points, std::size_t count,
                              int regenType, double scale, OdDgMapperScope& scope, std::vector<OdGePoint3d>& coords)
{
  coords.clear();
  if (!points || count == 0)
    return false;
  OdDgElementPtr held;
  const OdDgMaterialTableRecord* record = mappedRecord(material, regenType, held);
  OdGiMapper mapper;
  if (!record || !planeMapper(*record, points, count, scale, mapper))
    return false;
  scope.set(mapper);
  coords.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    coords.push_back(mapper.transform() * points[i]);
  return true;
}
