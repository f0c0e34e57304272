// Surfaces and solids over untrusted bytes: the input is a whole DGN file.
// Each surface and solid of it (the first few hundred, so that a large
// file keeps a unit short) has its attributes set and is drawn in every
// regeneration type, shaded and with the wireframe switch, with a material
// that asks for a mapper, and is measured by an extents drawing.
//
// Seeds: small drawings, each a new drawing holding one surface or solid of
// a real drawing (cloned with what it names), up to a few of each class
// over all drawings; the program writes them itself when started with
// VT_FUZZ_EXTRACT_SEEDS naming a folder and the drawings as arguments.
// Only the smaller drawings come whole: the large ones made most of a short
// stage's time the reading of their seeds, one byte mutated of hundreds of
// kilobytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzDgnFile.h"
#include "FuzzDgnSmallDrawings.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "elements/DgOwnRecordElements.h"
#include "solids/DgSurfaceSolid.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGeExtents3d.h"
#include "OdGiBaseVectorizer.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "OdMemoryStream.h"

namespace
{
constexpr std::size_t kBodyLimit = 300;

// A drawing that takes every primitive and drops it, whose traits carry
// the material it is given.
struct Draw : OdGiWorldDraw
{
  struct Geometry : OdGiWorldGeometry
  {
    void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override
    {
    }
    void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                     const OdGeVector3d*) override
    {
    }
    void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
    void draw(const OdGiDrawable* drawable) override
    {
      if (drawable)
        drawable->worldDraw(owner);
    }
    Draw* owner = nullptr;
  };
  explicit Draw(OdGiRegenType r) : regen(r) { g.owner = this; }
  mutable Geometry g;
  mutable OdGiDummySubEntityTraits traits;
  OdGiRegenType regen;
  OdGiWorldGeometry& geometry() const override { return g; }
  OdGiGeometry& rawGeometry() const override { return g; }
  OdGiRegenType regenType() const override { return regen; }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  double deviation(OdGiDeviationType, const OdGePoint3d&) const override { return 0.01; }
};

OdDgElementId mappedMaterial(OdDgDatabase* db)
{
  OdSmartPtr<OdDgMaterialTableRecord> material =
      OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
  if (material.isNull())
    return OdDgElementId();
  OdDgMaterialMap map;
  map.exists = true;
  map.enabled = true;
  map.mode = OdDgMaterialMap::kPlanar;
  map.scaleU = map.scaleV = 2.0;
  material->setPatternMap(map);
  return db->addElement(material.get(), 0);
}

void drawBody(const OdSmartPtr<OdDgGraphicsElement>& body, const OdDgElementId& material)
{
  static const OdGiRegenType regens[] = {kOdGiStandardDisplay, kOdGiHideOrShadeCommand, kOdGiRenderCommand,
                                         kOdGiForExplode, kOdGiForExtents};
  for (OdGiRegenType regen : regens)
  {
    Draw draw(regen);
    draw.traits.setMaterial(reinterpret_cast<OdDbStub*>(material.stub()));
    try
    {
      body->setAttributes(static_cast<OdGiSubEntityTraits*>(&draw.traits));
      body->worldDraw(&draw);
    }
    catch (const OdError&)
    {
      // Refused cleanly.
    }
  }
  try
  {
    OdGiExtCalc calc;
    calc.setRegenType(kOdGiForExtents);
    calc.draw(body.get());
    OdGeExtents3d box;
    calc.getExtents(box);
  }
  catch (const OdError&)
  {
  }
}

bool isBody(const OdDgElement& e)
{
  return e.isKindOf(OdDgSolid::desc()) || e.isKindOf(OdDgSurface::desc());
}

void extractSeeds(const char* folder, int argc, char** argv)
{
  OdDgSeedPlan plan;
  plan.groupOf = [](OdDgGraphicsElement& e) { return isBody(e) ? dgnClassGroup(e) : std::string(); };
  // Each drawing's surfaces and solids differ in their kind of boundary and
  // in the profiles they sweep: more variants of a class than the default.
  plan.seedsPerGroup = 24;
  extractSmallDgnDrawings(services(), folder, argc, argv, plan);
}

void file(const std::uint8_t* data, std::size_t size)
{
  OdDgDatabasePtr db = readDgnFile(data, size);
  if (db.isNull())
    return;
  OdDgElementId material;
  try
  {
    material = mappedMaterial(db.get());
  }
  catch (const OdError&)
  {
  }
  const std::vector<OdDgElementId> ids = elementIds(db.get());
  std::size_t drawn = 0;
  for (const OdDgElementId& id : ids)
  {
    if (drawn >= kBodyLimit)
      break;
    OdDgElementPtr opened;
    try
    {
      opened = id.openObject();
    }
    catch (const OdError&)
    {
      continue;
    }
    if (opened.isNull() || !isBody(*opened))
      continue;
    ++drawn;
    const OdSmartPtr<OdDgGraphicsElement> body = OdDgGraphicsElement::cast(opened.get());
    services()->setDrawSurfaceWireframe(false);
    drawBody(body, material);
    services()->setDrawSurfaceWireframe(true);
    drawBody(body, material);
  }
  services()->setDrawSurfaceWireframe(false);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  extractFuzzSeedsWhenAsked(*argc, *argv, extractSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  services();
  file(data, size);
  services()->clearWarnings();
  return 0;
}
