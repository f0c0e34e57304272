/*
 * Resolves the material an element is drawn with and helps drawing code apply its map. The lookup
 * goes from the display style's override to the element's own material and then to the assignment
 * table, and the first stage that applies ends it. The other helpers open the material named by
 * the traits, measure a transform's largest scale and lend a mapper to the traits for the life of
 * a scope.
 */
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
// Opens the object to test its class; null and erased ids are turned away first.
bool isMaterial(const OdDgElementId& id)
{
  if (id.isNull() || id.isErased())
    return false;
  OdDgElementPtr e = id.openObject();
  return !e.isNull() && e->isKindOf(OdDgMaterialTableRecord::desc());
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
  // An override ends the lookup even when its id is no material: the result is then null, and the
  // element's own material is not tried.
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
    // By level: the level's colour index, as the context maps it, stands in for the element's
    // colour.
    index = sources.mapLevelColor(levelColor);
    break;
  case 0xC2:
    // Red and blue change places: 0xC2FF8000 holds red FF, green 80 and blue 00, and is asked for
    // as 0x0080FF.
    byIndex = false;
    // Assignments keep true colours with red in the low byte.
    rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    break;
  default:
    index = color & 0xFFFFFF;
    break;
  }
  // An index above 255 is looked up as a true colour: 0xC3000005 asks by index 5, while 0xC3000100
  // is index 256 and goes through trueColorOf, with 0 when that fails.
  if (byIndex && index > 255)
  {
    byIndex = false;
    if (!sources.trueColorOf(index, rgb))
      rgb = 0;
  }
  material = byIndex ? sources.assignedByIndex(levelId, index) : sources.assignedByTrueColor(levelId, rgb);
  return true;
}

const OdDgMaterialTableRecord* odDgMappedMaterial(const OdGiSubEntityTraits& traits, int regenType,
                                                  OdDgElementPtr& held, bool inWireframe)
{
  // `inWireframe` lifts the standard display test alone. On this early return `held` is left as it
  // was.
  if (!traits.material() || (regenType == kOdGiStandardDisplay && !inWireframe) || regenType == kOdGiForExplode ||
      regenType == kOdGiForExtents)
    return nullptr;
  const OdDgElementId id(reinterpret_cast<OdDgElementStub*>(traits.material()));
  held = id.isNull() || id.isErased() ? OdDgElementPtr() : id.openObject();
  const OdDgMaterialTableRecord* m = dynamic_cast<const OdDgMaterialTableRecord*>(held.get());
  // The result points into the object that `held` keeps, so it is good for as long as `held` is.
  // `held` may be set although null is returned, when the material has no map switched on.
  return m && m->hasEnabledMap() ? m : nullptr;
}

double odDgModelToWorldScale(const OdGiGeometry& geometry, bool worldToModel)
{
  const OdGeMatrix3d m = worldToModel ? geometry.getWorldToModelTransform() : geometry.getModelToWorldTransform();
  double s = 0.0;
  // The length of a column is the scale along that axis, whatever the rotation; scales 2, 3 and 1
  // give 3. Translation plays no part.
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

// The copy lives in the scope because the traits get its address. A second call reuses that
// address, and the mapper given back is still the one found at construction.
void OdDgMapperScope::set(const OdGiMapper& mapper)
{
  m_mapper = mapper;
  m_traits.setMapper(&m_mapper);
  m_lent = true;
}
