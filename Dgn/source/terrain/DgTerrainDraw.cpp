/*
 * Draws a terrain element through OdGi and measures its extents. Drawing opens the control element
 * that holds the model, transforms one copy of its vertices, and then goes through triangles,
 * point features, source features, flow arrows and contours in a fixed order. Triangles and source
 * features are drawn inside a frame that saves the traits, applies the symbology of their option
 * and puts the saved values back, also after an exception. The frame's saved traits, reached
 * through m_saved, also own the material mapper while the triangles are drawn.
 */
#include "terrain/DgTerrainDraw.h"

#include <algorithm>
#include <cmath>

#include "database/DgDatabase.h"
#include "displaystyles/DgDisplayStyleTable.h"
#include "elements/DgElementRedirection.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "elements/DgOwnRecordElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "geometry/DgExplodeThroughDrawing.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgTableRecordClasses.h"
#include "materials/DgMaterialMapperData.h"
#include "models/DgViewClasses.h"
#include "symbology/DgDrawUtilities.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "OdError.h"

namespace
{
// The three by-cell values make the apply functions below leave the traits as they are, so what
// the surrounding drawing has set stays in force.
constexpr OdUInt32 kColorByCell = 0xFFFFFFFEu;
constexpr OdInt32 kLineStyleByCell = 0x7FFFFFFE;
constexpr OdUInt32 kWeightByCell = 0xFFFFFFFEu;
constexpr OdUInt32 kSecondaryColorFlag = 0x8000u;
// For these three regeneration types applyTriangleMaterial sets the material but works out no
// mapper.
constexpr OdInt32 kRegenExtents = 7;
constexpr OdInt32 kRegenExplode = 5;
constexpr OdInt32 kRegenStandard = 2;

OdDbStub* stubOf(const OdDgElementId& id) { return reinterpret_cast<OdDbStub*>(id.stub()); }
OdDgElementId idOf(OdDbStub* stub) { return OdDgElementId(reinterpret_cast<OdDgElementStub*>(stub)); }

// Falls back to the database's active model only for a persistent terrain without a root model.
// The result can be null, and odDgTerrainUnitsScale then answers 1.0.
OdDgElementId modelIdOf(const OdDgTerrain& terrain)
{
  OdDgElementId id = terrain.getRootModelId();
  if (id.isNull() && terrain.database() && terrain.isPersistent())
    id = terrain.database()->getActiveModelId();
  return id;
}
} // namespace

// Asks the draw context first and the traits second. The result can be null, so callers have to
// test it before use.
OdGiContextForDgDatabase* odDgTerrainDgnContext(OdGiWorldDraw* wd)
{
  if (!wd)
    return nullptr;
  if (OdGiContextForDgDatabase* c = OdGiContextForDgDatabase::fromContext(wd->context()))
    return c;
  return OdGiContextForDgDatabase::fromDrawContext(&wd->subEntityTraits());
}

// A null or erased id, or one that does not open, gives a null pointer, while an object of another
// class throws. Callers rely on this when they cast the result statically after testing at most
// for null.
OdDgElementPtr odDgTerrainOpenChecked(const OdDgElementId& id, const OdRxClass* cls)
{
  if (id.isNull() || id.isErased())
    return OdDgElementPtr();
  OdDgElementPtr e = id.openObject();
  if (!e.isNull() && !e->isKindOf(cls))
    throw OdError(eNotThatKindOfClass);
  return e;
}

void OdDgTerrainDrawOps::saveTraits(OdGiWorldDraw* wd, OdDgTerrainSavedTraits& saved)
{
  if (!wd)
    return;
  const OdGiSubEntityTraits& t = wd->subEntityTraits();
  saved.layer = t.layer();
  saved.trueColor = t.trueColor();
  saved.lineType = t.lineType();
  saved.lineWeight = t.lineWeight();
  saved.transparency = t.transparency();
}

void OdDgTerrainDrawOps::restoreTraits(OdGiWorldDraw* wd, const OdDgTerrainSavedTraits& saved)
{
  if (!wd)
    return;
  OdGiSubEntityTraits& t = wd->subEntityTraits();
  t.setLayer(saved.layer);
  // Goes through the same helper that applyColorIndex sets the colour with, so a locked colour is
  // treated alike on the way in and on the way back.
  setTraitsTrueColorUnlessLocked(saved.trueColor, &t);
  t.setLineType(saved.lineType);
  t.setLineWeight(saved.lineWeight);
  t.setTransparency(saved.transparency);
}

namespace
{
// The colour a DGN colour index gives the traits; false without a DGN
// context, for "by cell" and for an index that does not resolve.
bool resolvedColor(OdGiContextForDgDatabase* context, OdUInt32 colorIndex, const OdDgElement* level,
                   OdGiSubEntityTraits& traits, OdDgDatabase* db, OdCmEntityColor& resolved)
{
  if (!context || colorIndex == kColorByCell)
    return false;
  OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&traits);
  resolved = OdCmEntityColor(OdCmEntityColor::kByColor);
  return context->resolveColor(colorIndex, resolved, level, aux.get(), true, db);
}
} // namespace

// Returns the colour the traits had before, also when nothing was changed, so a caller can put it
// back without asking whether the index resolved.
OdCmEntityColor OdDgTerrainDrawOps::applyColorIndex(OdGiContextForDgDatabase* context, OdUInt32 colorIndex,
                                           const OdDgElement* level, OdGiSubEntityTraits& traits, OdDgDatabase* db)
{
  const OdCmEntityColor before = traits.trueColor();
  OdCmEntityColor resolved;
  if (resolvedColor(context, colorIndex, level, traits, db, resolved))
    setTraitsTrueColorUnlessLocked(resolved, &traits);
  return before;
}

OdCmEntityColor OdDgTerrainDrawOps::applySecondaryColorIndex(OdGiContextForDgDatabase* context, OdUInt32 colorIndex,
                                                    const OdDgElement* level, OdGiSubEntityTraits& traits,
                                                    OdDgDatabase* db)
{
  const OdCmEntityColor before = traits.trueColor();
  OdCmEntityColor resolved;
  if (resolvedColor(context, colorIndex, level, traits, db, resolved))
  {
    traits.setSecondaryTrueColor(resolved);
    // The flag is added to the draw flags already set, so the others survive. The colour returned
    // is the main one, which this method does not change.
    traits.setDrawFlags(traits.drawFlags() | kSecondaryColorFlag);
  }
  return before;
}

OdDbStub* OdDgTerrainDrawOps::applyLineStyle(OdGiContextForDgDatabase* context, OdInt32 entryId, const OdDgElement* level,
                                    OdGiSubEntityTraits& traits)
{
  OdDbStub* const before = traits.lineType();
  if (!context || entryId == kLineStyleByCell || !context->getDatabase())
    return before;
  OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&traits);
  OdInt32 resolved = entryId;
  if (!context->resolveLineStyle(entryId, resolved, level, aux.get(), true))
    return before;
  OdSmartPtr<OdDgLineStyleTable> styles = context->getDatabase()->getLineStyleTable(kDgOpenForRead);
  // Without a line style table the id is null and is still set on the traits, whereas the early
  // returns above keep the line type that was there.
  const OdDgElementId id = styles.isNull() ? OdDgElementId()
                                           : styles->getAtEntryId(static_cast<OdUInt32>(resolved), false);
  traits.setLineType(stubOf(id));
  return before;
}

OdInt32 OdDgTerrainDrawOps::applyLineWeight(OdGiContextForDgDatabase* context, OdUInt32 weight, const OdDgElement* level,
                                   OdGiSubEntityTraits& traits)
{
  const OdInt32 before = traits.lineWeight();
  if (!context || weight == kWeightByCell)
    return before;
  OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&traits);
  OdInt32 resolved = static_cast<OdInt32>(weight);
  // The weight changes only when it resolves; otherwise the traits keep theirs.
  if (context->resolveLineWeight(static_cast<OdInt32>(weight), resolved, level, aux.get(), true, true))
    traits.setLineWeight(resolved);
  return before;
}

// Puts an option's level, colour, line style, weight and transparency on the traits and tells
// through `draw` whether the level lets it show. The traits are changed even when `draw` ends up
// false, so the caller has to restore them either way. Without a database, draw object or DGN
// context nothing changes and `draw` stays true.
void OdDgTerrainDrawOps::applyOptionSymbology(const OdDgTerrain& terrain, OdGiWorldDraw* wd, const OdDgTerrainOptions& option,
                                     bool& draw)
{
  draw = true;
  OdDgDatabase* db = terrain.database();
  OdGiContextForDgDatabase* context = odDgTerrainDgnContext(wd);
  if (!db || !wd || !context)
    return;
  OdGiSubEntityTraits& traits = wd->subEntityTraits();
  OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::fromSubEntityTraits(&traits);
  OdDgViewPtr view = context->openView();

  OdDgElementId levelId;
  OdSmartPtr<OdDgLevelTable> levels = db->getLevelTable(kDgOpenForRead);
  if (!levels.isNull())
    levelId = translateIdForDrawing(levels->getAt(option.getLevelEntryId()), aux.get());
  // A level standing in for another while a reference is drawn is the
  // traits' layer itself.
  const OdDgElementId redirected = odDgElementIdRedirection(levelId);
  if (!redirected.isNull())
    levelId = redirected;
  // `held` keeps the level open for as long as the bare pointer `level` is used below. Without a
  // level the layer is set to null and the part is still drawn.
  OdDgElementPtr held = odDgTerrainOpenChecked(levelId, OdDgLevelTableRecord::desc());
  const OdDgLevelTableRecord* level = static_cast<const OdDgLevelTableRecord*>(held.get());
  traits.setLayer(level ? stubOf(levelId) : nullptr);

  if (!level)
    draw = true;
  else if (level->getFlagBit11() || level->getFlagBit14())
    draw = false;
  else
    draw = view.isNull() || view->isLevelVisible(level->getEntryId());

  // The level is handed to all three calls because a by-level value is resolved through it; it may
  // be null here.
  OdDgTerrainDrawOps::applyColorIndex(context, option.getColorIndex(), level, traits, db);
  OdDgTerrainDrawOps::applyLineStyle(context, option.getLineStyleEntryId(), level, traits);
  OdDgTerrainDrawOps::applyLineWeight(context, option.getLineWeight(), level, traits);

  if (OdGiAuxDataForDgDatabase::getDisplayFlag6(aux.get(), view.get()))
  {
    // t is the opacity. A transparency of 0.25 gives 0.75 * 255 = 191.25 and so alpha 191; 1.5
    // gives t = -0.5 and alpha 0; -1 gives t = 2, which passes neither test and stays at 255.
    const double t = 1.0 - option.getTransparency();
    // A stored value that is not a number counts as opaque.
    OdUInt8 alpha = 255;
    if (t < 0.0)
      alpha = 0;
    else if (t <= 1.0)
      alpha = static_cast<OdUInt8>(static_cast<OdUInt32>(t * 255.0) & 0xFF);
    traits.setTransparency(OdGiTransparency::alpha(alpha));
  }

  // The white material stays only with colour index 0, given directly or
  // through the level; with a colour by level and no level it goes.
  // Any white material counts, not only the database's default one.
  OdDbStub* material = traits.material();
  const OdDgElementId materialId = material ? idOf(material) : OdDgElementId();
  OdDgElementPtr white = materialId.isNull() || materialId.isErased() ? OdDgElementPtr() : materialId.openObject();
  if (!white.isNull() && white->isKindOf(OdDgWhiteMaterial::desc()))
  {
    // This has to come after applyColorIndex, since it judges the colour the option has just put
    // on the traits.
    const OdCmEntityColor color = traits.trueColor();
    bool remove = true;
    if (color.colorMethod() == OdCmEntityColor::kByDgnIndex)
      remove = static_cast<OdInt16>(color.color() & 0xFFFF) != 0;
    else if (color.colorMethod() == OdCmEntityColor::kByLayer ||
             (color.colorMethod() == OdCmEntityColor::kByACI && (color.color() & 0xFFFF) == 256))
      remove = !level || level->getElementColorIndex() != 0;
    if (remove)
      traits.setMaterial(nullptr);
  }
}

// Gives null when the terrain names no control element that can be opened. The static cast needs
// no test of its own, because odDgTerrainOpenChecked has already thrown for another class.
OdDgTerrainControlElementPtr odDgTerrainOpenControl(const OdDgTerrain& terrain)
{
  const OdDgElementId id = terrain.getTerrainControlElementId();
  OdDgElementPtr e = odDgTerrainOpenChecked(id, OdDgTerrainControlElement::desc());
  return OdDgTerrainControlElementPtr(static_cast<OdDgTerrainControlElement*>(e.get()));
}

// The working units in one UOR of the terrain's model. A scale that is zero, negative or not
// finite is replaced by 1.0, so callers can divide by the result.
double odDgTerrainUnitsScale(const OdDgTerrain& terrain)
{
  OdDgElementPtr model = odDgTerrainOpenChecked(modelIdOf(terrain), OdDgModel::desc());
  if (model.isNull())
    return 1.0;
  const double scale = static_cast<const OdDgModel&>(*model).convertUORsToWorkingUnits(1.0);
  return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

// Grows the box it is given instead of starting afresh, so a caller who wants the terrain alone
// has to pass an empty one. Each vertex is transformed before it is added, which keeps the box
// tight under a rotation. Without a control element the box is left alone and the result is still
// eOk.
OdResult OdDgTerrain::getTerrainExtents(OdGeExtents3d& extents) const
{
  OdDgTerrainControlElementPtr control = odDgTerrainOpenControl(*this);
  if (control.isNull())
    return eOk;
  const OdGeMatrix3d m = getTransformation();
  for (const OdGePoint3d& v : control->vertices())
  {
    const OdGePoint3d p = m * v;
    const OdGePoint3d lo = extents.minPoint(), hi = extents.maxPoint();
    // A box whose minimum exceeds its maximum on any axis counts as empty and is replaced by the
    // point, so its placeholder corners do not enter the result.
    if (hi.x < lo.x || hi.y < lo.y || hi.z < lo.z)
      extents.set(p, p);
    else
      extents.addPoint(p);
  }
  return eOk;
}

// The matrix and the units scale are fetched once here, so the model is not opened again for each
// part that needs the scale.
OdDgTerrainDrawing::OdDgTerrainDrawing(const OdDgTerrain& terrain, const OdDgTerrainControlElement& control,
                                       OdGiWorldDraw* wd)
  : m_terrain(terrain), m_control(control), m_wd(wd), m_transformation(terrain.getTransformation()),
    m_unitsScale(odDgTerrainUnitsScale(terrain))
{
}

void OdDgTerrainDrawing::warnOnce(const char* what)
{
  // One flag serves all messages: after a warning about a triangle, a bad feature index in the
  // same drawing is skipped without another one.
  if (m_warned)
    return;
  m_warned = true;
  if (OdDgDatabase* db = m_terrain.database())
    db->warning(OdString(what));
}

// Runs `body` with the option's symbology on the traits, or not at all when the option is switched
// off or its level is hidden. Symbology that `body` should see must be set inside it, because the
// saved traits come back as soon as it ends.
void OdDgTerrainDrawing::inOptionFrame(const OdDgTerrainOptions& option, const std::function<void()>& body)
{
  if (!option.getDisplayOn())
    return;
  OdDgTerrainSavedTraits saved;
  OdDgTerrainDrawOps::saveTraits(m_wd, saved);
  bool draw = true;
  OdDgTerrainSavedTraits* outer = m_saved;
  // m_saved points to a local of this call, so it is valid only while `body` runs. The outer value
  // is put back on both ways out, which lets frames nest.
  m_saved = &saved;
  try
  {
    OdDgTerrainDrawOps::applyOptionSymbology(m_terrain, m_wd, option, draw);
    if (draw)
      body();
  }
  catch (...)
  {
    // The traits belong to the draw object and outlive this call, so they are restored before the
    // exception goes on; otherwise whatever is drawn next would inherit this option's symbology.
    m_saved = outer;
    OdDgTerrainDrawOps::restoreTraits(m_wd, saved);
    throw;
  }
  m_saved = outer;
  OdDgTerrainDrawOps::restoreTraits(m_wd, saved);
}

void OdDgTerrainDrawing::drawAll()
{
  // One shared copy, detached by the first change.
  OdGePoint3dArray vertices;
  m_control.getVertices(vertices);
  OdGeVector3dArray normals;
  m_control.getVertexNormals(normals);
  // From here on the vertices are in their final place, and the functions that receive them must
  // not apply the matrix again. The control element's own points stay untouched.
  for (OdGePoint3d& v : vertices)
    v.transformBy(m_transformation);

  drawTriangles(vertices, normals);
  for (OdUInt32 code : {2u, 8u, 3u, 4u})
    drawPointFeature(code, vertices);
  for (OdUInt32 code : {9u, 10u, 12u, 11u, 13u, 14u})
    drawSourceFeatures(code, vertices);
  drawFlowArrows();
  drawContours(vertices, false);
  drawContours(vertices, true);
}

void OdDgTerrainDrawing::drawTriangles(const OdGePoint3dArray& vertices, const OdGeVector3dArray& normals)
{
  OdDgTerrainOptionsPtr held = m_terrain.getOptions(kOdDgTerrainOptionTriangles);
  // The cast gives null for a missing option as well as for one of another class, and in both
  // cases no triangles are drawn.
  const OdDgTerrainOptionsTriangles* option = dynamic_cast<const OdDgTerrainOptionsTriangles*>(held.get());
  if (!option)
    return;
  inOptionFrame(*option, [&]() {
    const OdUInt64 handle = option->getMaterialHandle();
    OdDbStub* kept = nullptr;
    // The traits keep only a pointer to the mapper, which lives in this
    // frame: the one they had comes back with the material.
    const OdGiMapper* const mapperBefore = m_wd->subEntityTraits().mapper();
    // Handle 0 means the option names no material, and the one on the traits stays in use. m_saved
    // is set at this point because the body runs inside the frame.
    if (handle != 0)
      kept = applyTriangleMaterial(handle, *m_saved);
    OdArray<OdInt32, OdArrayBytewiseAllocator<OdInt32>> faces;
    const OdUInt32 count = m_control.getTriangleCount();
    for (OdUInt32 i = 0; i < count; ++i)
    {
      const OdDgTerrainTriangle t = m_control.getTriangle(i);
      if (!t.visible)
        continue;
      // The shell call reads the vertex array by these indexes without knowing the model, so one
      // past the end must never get into the face list. Just the triangle concerned is left out.
      if (t.vertex0 >= vertices.size() || t.vertex1 >= vertices.size() || t.vertex2 >= vertices.size())
      {
        warnOnce("Terrain triangle with a vertex index beyond the vertices not drawn");
        continue;
      }
      faces.push_back(3);
      faces.push_back(static_cast<OdInt32>(t.vertex0));
      faces.push_back(static_cast<OdInt32>(t.vertex1));
      faces.push_back(static_cast<OdInt32>(t.vertex2));
    }
    // One triangle takes four entries, its count and three indexes, so two triangles make eight.
    // With fewer than three vertices or no complete face there is nothing to pass on.
    if (vertices.size() > 2 && faces.size() > 3)
    {
      OdGiVertexData data;
      // The shell reads one normal per vertex, so an array of another length would be read out of
      // step or past its end. In that case the shell is drawn without normals.
      const bool withNormals = normals.size() == vertices.size();
      if (withNormals)
        data.setNormals(normals.getPtr());
      m_wd->geometry().shell(static_cast<OdInt32>(vertices.size()), vertices.getPtr(),
                             static_cast<OdInt32>(faces.size()), faces.getPtr(), nullptr, nullptr,
                             withNormals ? &data : nullptr);
    }
    if (handle != 0)
    {
      // This has to wait until the shell is drawn, since the geometry call takes material and
      // mapper from the traits at that moment.
      restoreTriangleMaterial(kept);
      if (m_wd->subEntityTraits().mapper() != mapperBefore)
        m_wd->subEntityTraits().setMapper(mapperBefore);
    }
  });
}

// Returns the material the traits had before on every path, so drawTriangles can restore it
// whether or not a mapper was set.
OdDbStub* OdDgTerrainDrawing::applyTriangleMaterial(OdUInt64 materialHandle, OdDgTerrainSavedTraits& saved)
{
  OdGiSubEntityTraits& traits = m_wd->subEntityTraits();
  OdDbStub* const before = traits.material();
  OdDgDatabase* db = m_terrain.database();
  if (!db)
    return before;
  const OdDgElementId id = db->getElementId(materialHandle);
  // The material is set before the checks that follow; they decide only whether a mapper is worked
  // out for it as well.
  traits.setMaterial(stubOf(id));
  if (id.isNull() || id.isErased())
    return before;
  const OdInt32 regen = static_cast<OdInt32>(m_wd->regenType());
  if (regen == kRegenExtents || regen == kRegenExplode || regen == kRegenStandard)
    return before;
  OdDgElementPtr held = id.openObject();
  if (held.isNull() || !held->isKindOf(OdDgMaterialTableRecord::desc()))
    return before;
  const OdDgMaterialTableRecord& material = static_cast<const OdDgMaterialTableRecord&>(*held);
  // A mapper places an image on the surface, so a material without an enabled map needs none and
  // the extents are not computed.
  if (!material.hasEnabledMap())
    return before;
  OdDgElementPtr model = odDgTerrainOpenChecked(modelIdOf(m_terrain), OdDgModel::desc());

  // The box starts inverted, so getTerrainExtents replaces it with the first vertex. With no
  // vertex it stays as it is, and the midpoint below comes out as 1e20 + (-2e20) / 2 = 0 on each
  // axis.
  OdGeExtents3d box(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
  m_terrain.getTerrainExtents(box);
  const OdGePoint3d lo = box.minPoint(), hi = box.maxPoint();
  // The midpoint of the box: corners (0, 0, 0) and (10, 20, 4) give (5, 10, 2).
  OdGePoint3d origin = lo + (hi - lo) / 2.0;
  // The map with an image decides the origin: the pattern map's mapper
  // data when it names an image file, else the bump map's, else plain
  // mapper data; a mapper of projection 3 starts at the lower corner.
  OdGiMaterialColor colour;
  OdDgMaterialMapperData first, second, chosen;
  material.getDiffuse(colour, first, false);
  material.getBump(second, false);
  if (!first.sourceFileName().isEmpty())
    chosen = first;
  else if (!second.sourceFileName().isEmpty())
    chosen = second;
  if (chosen.mapper().projection() == OdDgMapperProjection::kCylinder)
    origin = lo;
  const double scale = m_wd->geometry().getWorldToModelTransform().scale();
  saved.mapper = OdGiMapper();
  // The mapper is written into the frame's saved traits because the traits keep just its address.
  // A local one would be gone when this method returns, before the shell is drawn.
  if (material.getMapper(dynamic_cast<const OdDgModel*>(model.get()), saved.mapper, scale,
                         OdDgMaterialMapperPlacement{origin, origin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis,
                                                     OdGeVector3d::kZAxis}))
    traits.setMapper(&saved.mapper);
  return before;
}

void OdDgTerrainDrawing::restoreTriangleMaterial(OdDbStub* material)
{
  m_wd->subEntityTraits().setMaterial(material);
}

// Draws the line features of one type, or the boundary ring, as polylines with the symbology of
// the option `code`. An unknown code or a missing option draws nothing.
void OdDgTerrainDrawing::drawSourceFeatures(OdUInt32 code, const OdGePoint3dArray& vertices)
{
  OdInt32 kind = 0;
  switch (code)
  {
  case kOdDgTerrainOptionSourceBreakLine: kind = OdDgTerrainFeatureType::kBreakLine; break;
  case kOdDgTerrainOptionSourceHole: kind = OdDgTerrainFeatureType::kHole; break;
  case kOdDgTerrainOptionSourceIsland: kind = OdDgTerrainFeatureType::kIsland; break;
  case kOdDgTerrainOptionSourceVoid: kind = OdDgTerrainFeatureType::kVoid; break;
  // The boundary keeps kind 0 because it comes from the control element's ring and not from the
  // features; the body handles it before `kind` is looked at.
  case kOdDgTerrainOptionSourceBoundary: break;
  case kOdDgTerrainOptionSourceContour: kind = OdDgTerrainFeatureType::kContour; break;
  default: return;
  }
  OdDgTerrainOptionsPtr option = m_terrain.getOptions(code);
  if (option.isNull())
    return;
  // The points of the indexes in order; an index beyond the vertices
  // leaves the line out, with one warning per drawing.
  auto gather = [&](const OdDgTerrainIndexArray& indexes, OdGePoint3dArray& points) {
    points.reserve(indexes.size());
    for (OdUInt32 i : indexes)
    {
      if (i >= vertices.size())
      {
        warnOnce("Terrain feature with a vertex index beyond the vertices not drawn");
        return false;
      }
      points.push_back(vertices[i]);
    }
    return true;
  };
  inOptionFrame(*option, [&]() {
    if (code == kOdDgTerrainOptionSourceBoundary)
    {
      OdGePoint3dArray points;
      // A polyline needs two points, so a shorter ring is passed over, as is one with an index
      // that gather refused.
      if (gather(m_control.getBoundary(), points) && points.size() > 1)
        m_wd->geometry().polyline(static_cast<OdInt32>(points.size()), points.getPtr());
      return;
    }
    const OdUInt32 count = m_control.getFeatureCount();
    for (OdUInt32 i = 0; i < count; ++i)
    {
      const OdDgTerrainFeature f = m_control.getFeature(i);
      if (f.isCorrupted() || f.getType() != kind)
        continue;
      // The array has to be new for each feature, since gather appends to it; a shared one would
      // join separate lines. A feature that gather refuses does not stop the ones after it.
      OdGePoint3dArray points;
      if (gather(f.getVertexIndices(), points) && points.size() > 1)
        m_wd->geometry().polyline(static_cast<OdInt32>(points.size()), points.getPtr());
    }
  });
}

OdUInt32 OdDgTerrain::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  // The base class goes first, so the visual style set below replaces any it may have put on the
  // traits. Its flags are returned unchanged.
  const OdUInt32 flags = OdDgGraphicsElement::subSetAttributes(traits);
  // No visual style of its own, unless the triangles name a display style
  // the database has.
  if (traits)
    traits->setVisualStyleId(nullptr);
  OdDgTerrainOptionsPtr triangles = getOptions(kOdDgTerrainOptionTriangles);
  const auto* t = dynamic_cast<const OdDgTerrainOptionsTriangles*>(triangles.get());
  OdDgDatabase* db = database();
  if (t && t->getDisplayStyleEntryId() != 0 && db)
  {
    OdSmartPtr<OdDgDisplayStyleTable> table = db->getDisplayStyleTable(kDgOpenForRead);
    const OdDgElementId id = table.isNull() ? OdDgElementId() : table->getAtEntryId(t->getDisplayStyleEntryId(), false);
    // A display style that is not found leaves the null style set above. `traits` is tested again
    // because it may be null throughout this method.
    if (!id.isNull() && traits)
      traits->setVisualStyleId(stubOf(id));
  }
  return flags;
}

// The answer is true on every path, which tells OdGi that no separate drawing per viewport is
// needed. A terrain without a control element draws nothing and is not treated as an error.
bool OdDgTerrain::subWorldDraw(OdGiWorldDraw* wd) const
{
  if (!wd)
    return true;
  OdDgTerrainControlElementPtr control = odDgTerrainOpenControl(*this);
  if (control.isNull())
    return true;
  // `control` holds the element open until drawAll is done, so it has to outlive the drawing
  // object that works on it.
  OdDgTerrainDrawing drawing(*this, *control, wd);
  drawing.drawAll();
  return true;
}

OdResult OdDgTerrain::subGetGeomExtents(OdGeExtents3d& extents) const
{
  // Options are not consulted, so the box also covers vertices whose triangles or features are
  // switched off or hidden.
  return getTerrainExtents(extents);
}

void OdDgTerrain::subExplodeGeometry(OdDgObjectArray& out) const
{
  // The terrain has no conversion of its own here; the helper receives the whole element and fills
  // `out`.
  odDgExplodeThroughDrawing(*this, out);
}
