// The explode vectorizer: the per-element set-up, the transform repair, the
// common last step of every conversion and the drawing traits carried onto
// the entities.
#include <gtest/gtest.h>

#include <cmath>

#include "../dgn_testkit/LevelDatabaseFixture.h"
#include "DgnImport.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdGiClipRegion.h"
#include "OdRxDynamicLinker.h"
#include "OdRxModule.h"
#include "OdRxObjectImpl.h"
#include "cells/DgCellHeaderElements.h"
#include "dimensions/DgDimension.h"
#include "elements/DgRecordOnlyElements.h"
#include "solids/DgModelerGeometry.h"
#include "solids/DgSurfaceSolid.h"
#include "geometry/DgColorTableElement.h"
#include "geometry/DgLinearElements.h"
#include "text/DgTextElements.h"
#include "linestyles/DgTableRecordClasses.h"
#include "text/DgTextTableClasses.h"

using namespace TD_DGN_IMPORT;

namespace
{
// A stored range (low corner, sizes): elements without one draw as hidden.
const OdInt64 kSomeRange[6] = {0, 0, 0, 1000, 1000, 1000};
// Lets a test keep the vectorizer on the stack, so it ends with its scope and not with a reference
// count.
typedef OdStaticRxObject<OdTGDrawObjectForExplode> Explode;

// Joins the two ends of a conversion: `db` from the base class is the DGN source, `drawing` the
// target database. The tests change the current import context in place to set up colours, masks
// and modes.
class ExplodeFixture : public levelfixture::DatabaseTest
{
protected:
  void SetUp() override
  {
    DatabaseTest::SetUp();
    // A new context for each test, so a colour map, level mask or import mode written by one test
    // does not reach the next. It must be there before a test calls currentImportContext().
    pushImportContext(&importer, false);
    drawing = OdDbDatabase::createObject();
  }
  void TearDown() override
  {
    // Pops down to depth zero and not just once, so a context that a test pushed and did not pop
    // goes too.
    while (importContextDepth() > 0)
      popImportContext();
  }

  // The layer a level became, as the level import records it.
  OdDbObjectId addLayerFor(const OdDgLevelTableRecord* level, const OdString& name)
  {
    // Opened for write because the new layer is added to the table. The id that add() hands back
    // is what the level is then tied to.
    OdDbSymbolTablePtr layers = drawing->getLayerTableId().safeOpenObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(name);
    const OdDbObjectId id = layers->add(layer.get());
    OdDgnImportPathData record;
    record.objectIds.push_back(id);
    // The record is keyed by the level's element id, which is how the explode gets from an
    // element's level to this layer. TextDrawnWithTheElementsTraits checks that link through
    // layerId().
    registerCreatedObjects(level->elementId(), record);
    return id;
  }
  // The name matters to the callers: line code 3 is expected to find the linetype named DGN3, and
  // a code without such a linetype falls back to continuous.
  OdDbObjectId addLinetype(const OdString& name)
  {
    OdDbSymbolTablePtr linetypes = drawing->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
    OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
    linetype->setName(name);
    return linetypes->add(linetype.get());
  }

  // Its address is handed to the context in SetUp, so it is a member, which outlives the pops in
  // TearDown.
  DgnImporter importer;
  OdDbDatabasePtr drawing;

  // A TrueType entry of the font table: such texts draw as texts, not as
  // the strokes of a resource font.
  OdUInt32 trueTypeFont()
  {
    OdSmartPtr<OdDgFontTable> table = db->getFontTable(kDgOpenForWrite);
    // Looks the font up before adding it, so the tests that call this once per case share one
    // Arial entry.
    OdDgFontTableRecordPtr byName = table->getFontByName(OdString("Arial"));
    if (!byName.isNull())
      return byName->getNumber();
    OdSmartPtr<OdDgFontTableRecord> font = OdDgFontTableRecord::createObject();
    font->setName(OdString("Arial"));
    font->setType(2);
    // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns one.
    EXPECT_FALSE(table->add(font.get()).isNull());
    return font->getNumber();
  }
};

// An absolute tolerance, small against the least value compared with it, 5.0 / 8000 = 0.000625.
bool near(double a, double b)
{
  return std::fabs(a - b) < 1e-9;
}
} // namespace

// The repair turns a skewed or unevenly scaled matrix into perpendicular axes of one common
// length. Which rule applies depends on the element that is open, so each case begins a 2D or a 3D
// line first.
TEST_F(ExplodeFixture, UniformScaleRepairOfTransformsEntitiesCannotTake)
{
  // In 2D the common length is the longer of X and Y, and Z has no say: lengths 3, 2 and 5 give 3.
  // In 3D all three count: 1, 2 and 4 give 4. In the skewed 2D case Y is (1, 1, 0), length about
  // 1.41, so X with its 2 sets the scale.
  struct Case
  {
    const char* name;
    bool twoDimensional;
    OdGeVector3d x, y, z;
    double scale;
    OdGeVector3d ex, ey, ez;  // the repaired axes, unit length
  } cases[] = {
    {"2D, Y longer", true, {2, 0, 0}, {0, 3, 0}, {0, 0, 1}, 3, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {"2D, X longer", true, {3, 0, 0}, {0, 2, 0}, {0, 0, 5}, 3, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {"2D, skewed Y", true, {2, 0, 0}, {1, 1, 0}, {0, 0, 1}, 2, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {"3D, largest of three", false, {1, 0, 0}, {0, 2, 0}, {0, 0, 4}, 4, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    // X is perpendicular to Z but not to Y: Y is made from Z and X.
    {"3D, skewed Y", false, {1, 0, 0}, {1, 1, 0}, {0, 0, 2}, 2, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
  };
  auto flat = make<OdDgLine2d>();
  auto solid = make<OdDgLine3d>();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Explode explode;
    // The two lines have unrelated pointer types, so one arm is cast to the base class to give the
    // conditional a common type.
    explode.beginElement(c.twoDimensional ? static_cast<OdDgElement*>(flat.get()) : solid.get());
    ASSERT_EQ(explode.isTwoDimensional(), c.twoDimensional);
    OdGeMatrix3d m;
    m.setCoordSystem(OdGePoint3d(5, 6, 7), c.x, c.y, c.z);
    const OdGeMatrix3d r = explode.uniformScaleRepair(m);
    OdGePoint3d o;
    OdGeVector3d x, y, z;
    r.getCoordSystem(o, x, y, z);
    // Only the axes are repaired; the origin has to come through as it went in.
    EXPECT_EQ(o, OdGePoint3d(5, 6, 7));
    EXPECT_TRUE(x.isEqualTo(c.ex * c.scale)) << x.x << " " << x.y << " " << x.z;
    EXPECT_TRUE(y.isEqualTo(c.ey * c.scale)) << y.x << " " << y.y << " " << y.z;
    EXPECT_TRUE(z.isEqualTo(c.ez * c.scale)) << z.x << " " << z.y << " " << z.z;
    explode.endElement();
  }
}

TEST_F(ExplodeFixture, TraitsColoursThroughTheColourMap)
{
  // The expected colours are looked up and not written out, so the cases test the path through the
  // map and not the contents of the palette.
  const OdUInt32 rgb3 = OdDgColorTable::lookupRGB(db.get(), 3);
  const OdUInt32 rgb300 = OdDgColorTable::lookupRGB(db.get(), 300);
  auto dgnIndex = [](OdUInt16 index) {
    OdCmEntityColor c;
    // The colour method sits in the top byte and the index in the bits below. Index 300 is 0x12C
    // and needs more than eight bits, so it runs into the second byte.
    c.setColor((OdUInt32(OdCmEntityColor::kByDgnIndex) << 24) | index);
    return c;
  };
  // Takes red from the lowest byte: 0x332211 becomes red 0x11, green 0x22, blue 0x33.
  auto rgbOf = [](OdUInt32 rgb) {
    return OdCmEntityColor(OdUInt8(rgb & 0xFF), OdUInt8((rgb >> 8) & 0xFF), OdUInt8((rgb >> 16) & 0xFF));
  };
  OdCmEntityColor aci3;
  aci3.setColorIndex(3);
  const OdCmEntityColor byLayer(OdCmEntityColor::kByLayer);
  const OdCmEntityColor plain(10, 20, 30);
  // An index becomes an ACI colour only when the map holds an exact entry for it and true colours
  // are not asked for. In the other index cases it becomes the RGB value of the palette, and
  // colours that are not DGN indices pass through unchanged.
  struct Case
  {
    const char* name;
    OdCmEntityColor traits;
    int mapEntry;  // -1 none, 0 exact, 1 inexact
    bool trueColors;
    OdCmEntityColor expected;
  } cases[] = {
    {"index beyond the palette", dgnIndex(300), 0, false, rgbOf(rgb300)},
    {"exact map entry", dgnIndex(3), 0, false, aci3},
    {"inexact map entry", dgnIndex(3), 1, false, rgbOf(rgb3)},
    {"no map entry", dgnIndex(3), -1, false, rgbOf(rgb3)},
    {"true colours asked for", dgnIndex(3), 0, true, rgbOf(rgb3)},
    {"by layer as it is", byLayer, 0, false, byLayer},
    {"true colour as it is", plain, 0, false, plain},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    DgnImportContext* context = currentImportContext();
    // Entries stay in the context between cases, so without this the "no map entry" case would
    // still find the entry for 3.
    context->colorIndexMap.clear();
    // The key is 3 in every case, so index 300 finds no entry even where mapEntry is 0. The last
    // field is true for an inexact match.
    if (c.mapEntry >= 0)
      context->colorIndexMap[3] = DgnColorMapEntry{3, rgb3, c.mapEntry == 1};
    // Set in every case because the setting lasts: the rows after "true colours asked for" need it
    // off again.
    setConvertColorIndicesToTrueColors(c.trueColors);
    EXPECT_EQ(convertTraitsColor(c.traits, db.get()).color(), c.expected.color());
  }
  // A shared cell's colour stands for whatever the traits carry.
  setConvertColorIndicesToTrueColors(false);
  // Written again as an exact entry, so what follows does not depend on what the last row left in
  // the map.
  currentImportContext()->colorIndexMap[3] = DgnColorMapEntry{3, rgb3, false};
  DgnSharedCellOverridesScope overrides;
  // The overriding index takes the same way through the map as an element's own, so both a true
  // colour and index 300 end as ACI 3 and not as the RGB of entry 3.
  overrides.overrideColor(3);
  EXPECT_EQ(convertTraitsColor(plain, db.get()).color(), aci3.color());
  EXPECT_EQ(convertTraitsColor(dgnIndex(300), db.get()).color(), aci3.color());
}

TEST_F(ExplodeFixture, AddEntityTransformsOnlyWhenAskedAndRepairsScale)
{
  auto flat = make<OdDgLine2d>();
  // A circle cannot take different scales in X and Y. For the scale (2, 3, 1) the repair uses 3
  // throughout, so the centre (1, 2) goes to (3, 6) and the radius 1 to 3.
  struct Case
  {
    const char* name;
    OdGeMatrix3d transform;
    bool apply;
    OdGePoint3d center;
    double radius;
  } cases[] = {
    {"identity", OdGeMatrix3d(), true, {1, 2, 0}, 1},
    {"uniform", OdGeMatrix3d::scaling(2.0), true, {2, 4, 0}, 2},
    {"output stage keeps world coordinates", OdGeMatrix3d::scaling(2.0), false, {1, 2, 0}, 1},
    {"non-uniform, repaired to the larger scale", OdGeMatrix3d::scaling(OdGeScale3d(2, 3, 1)), true, {3, 6, 0}, 3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Explode explode;
    explode.beginElement(flat.get());
    // addEntity applies the model transform in force at the time of the call, so this push comes
    // before it, and the pop below keeps the stack balanced.
    explode.pushModelTransform(c.transform);
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(OdGePoint3d(1, 2, 0));
    circle->setRadius(1);
    // With `apply` false the transform is still on the stack but must leave the circle alone,
    // since its coordinates count as world coordinates already.
    explode.addEntity(circle.get(), c.apply);
    OdRxObjectPtrArray out;
    explode.collectEntities(out);
    ASSERT_EQ(out.size(), 1u);
    const OdDbCircle* result = dynamic_cast<const OdDbCircle*>(out[0].get());
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->center().isEqualTo(c.center));
    EXPECT_TRUE(near(result->radius(), c.radius));
    explode.popModelTransform();
    explode.endElement();
  }
}

// Four calls to addEntity, one entity kept: the lines before and after the clip are dropped in
// symbol mode, and the null pointer is passed over without an error.
TEST_F(ExplodeFixture, SymbolModeKeepsOnlyWhatIsDrawnInsideAClip)
{
  Explode explode;
  explode.setSymbolMode(true);
  explode.addEntity(OdDbLine::createObject().get(), false);
  // Three points make a triangle. The line added under it is a default one, so the test is about a
  // boundary being pushed and not about geometry being cut.
  OdGiClipBoundary boundary;
  boundary.m_Points.push_back(OdGePoint2d(0, 0));
  boundary.m_Points.push_back(OdGePoint2d(1, 0));
  boundary.m_Points.push_back(OdGePoint2d(1, 1));
  explode.pushClipBoundary(&boundary);
  EXPECT_TRUE(explode.clipSwitchA());
  explode.addEntity(OdDbLine::createObject().get(), false);
  explode.popClipBoundary();
  // The switch follows the clip stack: popping the only boundary turns it off, and the next line
  // is dropped again.
  EXPECT_FALSE(explode.clipSwitchA());
  explode.addEntity(OdDbLine::createObject().get(), false);
  explode.addEntity(nullptr, false);
  OdRxObjectPtrArray out;
  explode.collectEntities(out);
  EXPECT_EQ(out.size(), 1u);
  // The list stays: a second collection hands the same entity again.
  explode.collectEntities(out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].get(), out[1].get());
}

TEST_F(ExplodeFixture, EntitiesThatCannotBeCopiedTransformedBreakUp)
{
  Explode explode;
  OdRxObjectPtrArray pieces;
  // A null entity is reported as a result code and not thrown. It adds no pieces either, as the
  // count of two below shows with the same array.
  EXPECT_EQ(explode.explodeEntity(nullptr, pieces), eNullObjectPointer);

  // With a bulge: the polyline's own explode, a line and an arc.
  OdDbPolylinePtr bent = OdDbPolyline::createObject();
  // A bulge belongs to the segment that starts at its vertex and is the tangent of a quarter of
  // the arc's angle. So 0.0 makes (0, 0) to (1, 0) a line, and 1.0 makes (1, 0) to (2, 0) a half
  // circle. The last bulge has no segment in an open polyline.
  bent->addVertexAt(0, OdGePoint2d(0, 0), 0.0);
  bent->addVertexAt(1, OdGePoint2d(1, 0), 1.0);
  bent->addVertexAt(2, OdGePoint2d(2, 0), 0.0);
  ASSERT_EQ(explode.explodeEntity(bent.get(), pieces), eOk);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_NE(dynamic_cast<OdDbLine*>(pieces[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<OdDbArc*>(pieces[1].get()), nullptr);

}

TEST_F(ExplodeFixture, ShapeModesAndFilledKindsDrawForShading)
{
  // A closed 3-4-5 triangle: its extents are 3 by 4 with a diagonal of 5, which gives the round
  // deviation 5.0 / 2000 = 0.0025 in the cases below.
  auto shape = make<OdDgShape3d>();
  shape->addVertex(OdGePoint3d(0, 0, 0));
  shape->addVertex(OdGePoint3d(3, 0, 0));
  shape->addVertex(OdGePoint3d(3, 4, 0));
  shape->addVertex(OdGePoint3d(0, 0, 0));
  // Mode 0 leaves the shape at regeneration type 2 with no deviation. Modes 1 and 2 both raise the
  // type to 3 and set a deviation; only mode 2 also forces polyfaces.
  struct Case
  {
    OdUInt8 mode;
    OdUInt32 regen;
    bool polyface;
    double deviation;
  } cases[] = {{0, 2, false, 0.0}, {1, 3, false, 5.0 / 2000}, {2, 3, true, 5.0 / 2000}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(int(c.mode));
    DgnImportContext* context = currentImportContext();
    // Goes with the mode set on the next line: both must be in the context before beginElement,
    // which works out the regeneration type from them.
    context->importModesRead = true;
    context->importModes[k3dShapeImportMode] = c.mode;
    Explode explode;
    explode.beginElement(shape.get());
    EXPECT_EQ(OdUInt32(explode.regenType()), c.regen);
    EXPECT_EQ(explode.shapeMode(), c.mode);
    EXPECT_EQ(explode.forcePolyface(), c.polyface);
    EXPECT_TRUE(near(explode.deviation(kOdGiMaxDevForCurve, OdGePoint3d()), c.deviation));
    // A nested plain element keeps the enclosing regeneration type and
    // sets its own shape values; its end gives the enclosing ones back.
    auto line = make<OdDgLine3d>();
    explode.beginElement(line.get());
    EXPECT_EQ(OdUInt32(explode.regenType()), c.regen);
    EXPECT_EQ(explode.shapeMode(), 0);
    explode.endElement();
    EXPECT_EQ(OdUInt32(explode.regenType()), c.regen);
    explode.endElement();
    // After the outermost end the vectorizer is back at its starting values, type 2 and no
    // deviation, whatever the shape's mode was.
    EXPECT_EQ(OdUInt32(explode.regenType()), 2u);
    EXPECT_EQ(explode.deviation(kOdGiMaxDevForCurve, OdGePoint3d()), 0.0);
  }
  // A separate vectorizer, so that type 3 can come only from the solid and not from a shape begun
  // earlier.
  Explode explode;
  OdDgElementPtr solid = make<OdDgSolid>();
  explode.beginElement(solid.get());
  EXPECT_EQ(OdUInt32(explode.regenType()), 3u);
  explode.endElement();
}

namespace
{
// A modeler that only keeps its settings.
class SettingsModeler : public DgModelerModule
{
public:
  // Static because the linker creates the module and the test holds no instance. The values can
  // also still be read after the module has been unloaded, which the last checks of the test rely
  // on.
  static OdDgModelerRenderParams s_settings;
  static int s_sets;
  void initApp() override {}
  void uninitApp() override {}
  void getRenderParams(OdDgModelerRenderParams& settings) const override { settings = s_settings; }
  OdResult setRenderParams(const OdDgModelerRenderParams* settings) override
  {
    s_settings = *settings;
    ++s_sets;
    return eOk;
  }
};
OdDgModelerRenderParams SettingsModeler::s_settings;
int SettingsModeler::s_sets = 0;

// A module of another kind under the modeler's name.
class OtherModule : public OdRxModule
{
public:
  void initApp() override {}
  void uninitApp() override {}
};
} // namespace

// Three modules take turns under one name: one of a foreign class, the library's own and the
// recording one. Each has to be unloaded before the next is registered, or the explode would go on
// finding the old one; the getModule checks between the blocks make sure of that.
TEST_F(ExplodeFixture, CellWithABodyTessellatesFinerAndGivesTheSettingsBack)
{
  auto cell = add<OdDgCellHeader3d>();
  // This name is the one mark of a body the test gives the cell, whose content is a single plain
  // line.
  ASSERT_EQ(cell->setName(OdString("Smart Solid")), eOk);
  auto line = make<OdDgLine3d>();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  // The line is 5 long, so the expected deviation is 5.0 / 8000 = 0.000625, four times finer than
  // the 5.0 / 2000 of a shape.
  line->setEndPoint(OdGePoint3d(0, 3, 4));
  cell->add(line.get());

  // A module of another class under the name counts as no modeler: the
  // cell still tessellates finer, and the module's load is given back.
  odrxDynamicLinker()->registerStaticModule(OdString("TG_ModelerGeometry"),
                                            &OdRxStaticModule<OtherModule>::createModule);
  {
    Explode explode;
    EXPECT_NO_THROW(explode.beginElement(cell.get()));
    EXPECT_EQ(OdUInt32(explode.regenType()), 3u);
    EXPECT_TRUE(near(explode.deviation(kOdGiMaxDevForCurve, OdGePoint3d()), 5.0 / 8000));
    explode.endElement();
    EXPECT_EQ(OdUInt32(explode.regenType()), 2u);
  }
  // The vectorizer is gone by now, so a module still loaded here would mean that beginElement took
  // a load which nobody gave back.
  EXPECT_TRUE(odrxDynamicLinker()->getModule(OdString("TG_ModelerGeometry")).isNull());

  // The DGN library's own module is the modeler module: without a modeler
  // kit it keeps the parameters, which come back at the end.
  odDgRegisterModelerGeometryModule();
  {
    // Keeps the module loaded for the whole block. The raw pointer `library` is taken from it and
    // would not outlast an unload when the vectorizer gives back its own load.
    OdRxModulePtr held = odrxDynamicLinker()->loadModule(OdString("TG_ModelerGeometry"), true);
    DgModelerModule* library = dynamic_cast<DgModelerModule*>(held.get());
    ASSERT_NE(library, nullptr);
    OdDgModelerRenderParams mine;
    // Differs from the 10000 that a body's cell puts in force, so the checks can tell the caller's
    // settings from the temporary ones.
    mine.gridLineLimit = 55;
    library->setRenderParams(&mine);
    {
      Explode explode;
      explode.beginElement(cell.get());
      // Read between begin and end, the only time the finer settings are in force.
      OdDgModelerRenderParams during;
      library->getRenderParams(during);
      EXPECT_EQ(during.gridLineLimit, 10000u);
      EXPECT_EQ(during.maxEdgeLength, 100000.0);
      EXPECT_TRUE(explode.savedTessellationSettings() == mine);
      explode.endElement();
    }
    OdDgModelerRenderParams after;
    library->getRenderParams(after);
    EXPECT_TRUE(after == mine);
    // Puts default parameters in place of the 55 before the module is let go.
    const OdDgModelerRenderParams defaults;
    library->setRenderParams(&defaults);
    // The test's own reference has to go before the unload, and `library` must not be used from
    // here on.
    held.release();
    odrxDynamicLinker()->unloadModule(OdString("TG_ModelerGeometry"));
  }
  EXPECT_TRUE(odrxDynamicLinker()->getModule(OdString("TG_ModelerGeometry")).isNull());

  odrxDynamicLinker()->registerStaticModule(OdString("TG_ModelerGeometry"),
                                            &OdRxStaticModule<SettingsModeler>::createModule);
  OdDgModelerRenderParams before;
  // Both values differ from those checked during the explode (77 against 10000, 30 against 360),
  // so a missing restore shows.
  before.gridLineLimit = 77;
  before.angleTolerance = 30.0;
  SettingsModeler::s_settings = before;
  {
    Explode explode;
    explode.beginElement(cell.get());
    EXPECT_EQ(OdUInt32(explode.regenType()), 3u);
    EXPECT_TRUE(near(explode.deviation(kOdGiMaxDevForCurve, OdGePoint3d()), 5.0 / 8000));
    EXPECT_EQ(SettingsModeler::s_settings.gridLineLimit, 10000u);
    EXPECT_EQ(SettingsModeler::s_settings.maxEdgeLength, 100000.0);
    EXPECT_EQ(SettingsModeler::s_settings.angleTolerance, 360.0);
    EXPECT_TRUE(SettingsModeler::s_settings.deviationFromContext && !SettingsModeler::s_settings.extraFlag &&
                SettingsModeler::s_settings.useForShading);
    EXPECT_TRUE(explode.savedTessellationSettings() == before);
    // The element begins again as its own nested drawable: the settings in
    // force before the explode still come back at the outer end.
    explode.beginElement(cell.get());
    explode.endElement();
    explode.endElement();
  }
  // Had the inner begin saved the settings anew, it would have kept the 10000 already in force,
  // and the outer end would have brought that back in place of 77.
  EXPECT_TRUE(SettingsModeler::s_settings == before);
  EXPECT_TRUE(odrxDynamicLinker()->getModule(OdString("TG_ModelerGeometry")).isNull());
}

TEST_F(ExplodeFixture, TextDrawnWithTheElementsTraits)
{
  auto level = addLevel("Walls");
  const OdDbObjectId layer = addLayerFor(level.get(), OdString("Walls"));
  const OdDbObjectId dgn3 = addLinetype(OdString("DGN3"));
  const OdUInt32 rgb3 = OdDgColorTable::lookupRGB(db.get(), 3);
  // An exact entry, so the text's colour index 3 arrives as ACI 3 and not as a true colour.
  currentImportContext()->colorIndexMap[3] = DgnColorMapEntry{3, rgb3, false};

  // Each row changes one thing against the first: the line style, the element's invisible flag or
  // the level's state in the mask. Layer, colour and line weight are expected to be the same in
  // every row, for hidden entities too.
  struct Case
  {
    const char* name;
    OdUInt32 lineStyle;  // through the shared-cell override
    bool invisible;
    int mask;  // -1 none, else the level's state
    OdDbObjectId expectedLinetype;
    bool visible;
  } cases[] = {
    {"continuous", 0, false, -1, drawing->getLinetypeContinuousId(), true},
    {"line code", 3, false, -1, dgn3, true},
    {"line code the drawing lacks", 5, false, -1, drawing->getLinetypeContinuousId(), true},
    {"by level", 0x7FFFFFFF, false, -1, drawing->getLinetypeByLayerId(), true},
    {"by cell", 0x7FFFFFFE, false, -1, drawing->getLinetypeByBlockId(), true},
    {"invisible element", 0, true, -1, drawing->getLinetypeContinuousId(), false},
    {"level off in the mask", 0, false, 0, drawing->getLinetypeContinuousId(), false},
    {"level on in the mask", 0, false, 1, drawing->getLinetypeContinuousId(), true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto text = add<OdDgText3d>();
    ASSERT_EQ(text->setText(OdString("Door")), eOk);
    ASSERT_EQ(text->setCharacterHeight(2.0), eOk);
    ASSERT_EQ(text->setCharacterWidth(2.0), eOk);
    ASSERT_EQ(text->setFontEntryId(trueTypeFont()), eOk);
    ASSERT_EQ(text->setRange(kSomeRange, false), eOk);
    ASSERT_EQ(text->setLevelEntryId(level->getEntryId()), eOk);
    ASSERT_EQ(text->setColorIndex(3), eOk);
    ASSERT_EQ(text->setLineWeight(5), eOk);
    ASSERT_EQ(text->setInvisibleFlag(c.invisible, false), eOk);
    // The line style comes from the override and not from the text, which has none set here.
    // LinetypesFromTheElementsLineStyleRecords covers the element's own style.
    setOverrideLineStyle(true);
    setOverrideLineStyleValue(c.lineStyle);
    if (c.mask >= 0)
      currentImportContext()->levelMasks.push_back(DgnLevelVisibilityMap{{level->getEntryId(), c.mask == 1}});

    Explode explode;
    OdRxObjectPtrArray out;
    // Does the whole run in one call: begins the element, draws it and appends the entities to
    // `out`.
    ASSERT_EQ(explode.explodeElement(text.get(), db.get(), drawing.get(), out), eOk);
    ASSERT_EQ(out.size(), 1u);
    const OdDbEntity* entity = dynamic_cast<const OdDbEntity*>(out[0].get());
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->layerId(), layer);
    EXPECT_TRUE(entity->entityColor().isByACI());
    EXPECT_EQ(entity->entityColor().colorIndex(), 3);
    EXPECT_EQ(entity->linetypeId(), c.expectedLinetype);
    // Compared with the converter's own result, so this checks that the weight reaches the entity
    // and not which weight 5 becomes.
    EXPECT_EQ(int(entity->lineWeight()), convertLineWeight(5));
    EXPECT_EQ(entity->visibility() == OdDb::kVisible, c.visible);
    // A text of unit width, no tracking, slant or lines keeps the plain
    // codes behind its font.
    const OdDbMText* mtext = dynamic_cast<const OdDbMText*>(entity);
    ASSERT_NE(mtext, nullptr);
    EXPECT_EQ(mtext->contents().toUtf8(), "\\fArial|b0|i0|c0|p0;\\W1.0000000000;\\T1.0000000000;\\o\\lDoor");
    // Masks pile up in the context, so one left here would decide the visibility in the next row
    // as well.
    currentImportContext()->levelMasks.clear();
  }
}

TEST_F(ExplodeFixture, AnElementThatDrawsNothingGivesNoEntities)
{
  auto text = add<OdDgText3d>();
  ASSERT_EQ(text->setText(OdString("   ")), eOk);
  ASSERT_EQ(text->setCharacterHeight(2.0), eOk);
  ASSERT_EQ(text->setCharacterWidth(2.0), eOk);
  ASSERT_EQ(text->setFontEntryId(trueTypeFont()), eOk);
  ASSERT_EQ(text->setRange(kSomeRange, false), eOk);
  Explode explode;
  OdRxObjectPtrArray out;
  // Something already in the array, to show that a failed explode neither clears it nor adds to
  // it.
  out.push_back(OdRxObjectPtr(OdDbLine::createObject().get()));
  EXPECT_EQ(explode.explodeElement(text.get(), db.get(), drawing.get(), out), eCannotExplodeEntity);
  EXPECT_EQ(out.size(), 1u);
  // Entities are appended behind what the array held.
  ASSERT_EQ(text->setText(OdString("Door ")), eOk);
  // A second vectorizer, because one keeps its list of entities after handing it out.
  Explode second;
  EXPECT_EQ(second.explodeElement(text.get(), db.get(), drawing.get(), out), eOk);
  EXPECT_EQ(out.size(), 2u);
}

namespace
{
// Draws a text as the given part of a dimension.
class PartDrawer : public OdDgDimensionExportPE
{
public:
  // Mutable because drawDimensionPart is const and still has to note the number it was given.
  mutable OdUInt32 lastPart = 0;
  // Counting does nothing because the drawer lives on the test's stack: releasing the last
  // reference must not delete it.
  void addRef() override {}
  void release() override {}
  void drawDimensionPart(OdDgDimension*, OdGiCommonDraw* draw, OdUInt32 partNumber) const override
  {
    lastPart = partNumber;
    draw->rawGeometry().text(OdGePoint3d(0, 0, 0), OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, 1.0, 1.0, 0.0,
                             OdString("12.5"));
  }
};
} // namespace

TEST_F(ExplodeFixture, DimensionPartsDrawThroughTheDimensionsExtension)
{
  OdSmartPtr<OdDgDimension> dimension = OdDgDimSizeArrow::createObject();
  dimension->set3dFlag(true);
  OdSmartPtr<OdDgElement> line = add<OdDgLine3d>();
  {
    // The library's extension draws the part of a dimension with no
    // points: nothing.
    Explode explode;
    OdRxObjectPtrArray out;
    EXPECT_EQ(explode.explodeDimensionPart(dimension.get(), 2, db.get(), drawing.get(), out), eCannotExplodeEntity);
  }
  // Holds the library's extension while the test's drawer stands in for it, so that it can be put
  // back at the end.
  const OdRxObjectPtr library = dimension->isA()->getX(OdDgDimensionExportPE::desc());
  ASSERT_FALSE(library.isNull());
  PartDrawer drawer;
  // The extension is set on the class and not on this one dimension, so all dimensions of the
  // class draw through the drawer until the library's is restored.
  dimension->isA()->addX(OdDgDimensionExportPE::desc(), &drawer);
  {
    Explode explode;
    OdRxObjectPtrArray out;
    EXPECT_EQ(explode.explodeDimensionPart(dimension.get(), 2, db.get(), drawing.get(), out), eOk);
    EXPECT_EQ(drawer.lastPart, 2u);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(dynamic_cast<OdDbText*>(out[0].get()), nullptr);
  }
  {
    Explode explode;
    OdRxObjectPtrArray out;
    // An element that is no dimension is an error that is thrown, unlike a part that draws
    // nothing, which comes back as a result code.
    EXPECT_EQ(levelfixture::errorOf([&] { explode.explodeDimensionPart(line.get(), 2, db.get(), drawing.get(), out); }),
              eNotThatKindOfClass);
    EXPECT_TRUE(out.empty());
  }
  // Must run before `drawer` goes out of scope, or the class would be left with a pointer to a
  // dead stack object.
  dimension->isA()->addX(OdDgDimensionExportPE::desc(), library.get());
}

TEST_F(ExplodeFixture, LinetypesFromTheElementsLineStyleRecords)
{
  // A style of the file: the line-style import keeps its handle for the
  // linetype it makes.
  OdSmartPtr<OdDgLineStyleTable> styles = db->getLineStyleTable(kDgOpenForWrite);
  OdDgLineStyleTableRecordPtr dashes = OdDgLineStyleTableRecord::createObject();
  dashes->setName(OdString("Dashes"));
  // A handle the drawing has not used.
  db->addElement(dashes.get(), 0x7000);
  ASSERT_EQ(styles->add(dashes.get()), eOk);
  // Set after the record is in the table, so that it carries the number 12 used in the cases; the
  // lookup that follows confirms the table finds it by that number.
  dashes->setEntryId(12);
  ASSERT_EQ(styles->getAt(12u), dashes->elementId());
  OdDbLinetypeTableRecordPtr made = OdDbLinetypeTableRecord::createObject();
  made->setName(OdString("Dashes"));
  // The linetype is given the very handle of the style record. That shared handle is the link by
  // which style 12 finds its linetype.
  const OdDbObjectId madeId =
    drawing->addOdDbObject(made.get(), drawing->getLinetypeTableId(), OdDbHandle(dashes->elementId().getHandle()));
  const OdDbObjectId dgn3 = addLinetype(OdString("DGN3"));

  struct Case
  {
    OdUInt32 style;
    OdDbObjectId expected;
  } cases[] = {
    {0, drawing->getLinetypeContinuousId()},
    {3, dgn3},
    {12, madeId},
    {0x7FFFFFFF, drawing->getLinetypeByLayerId()},
    {0x7FFFFFFE, drawing->getLinetypeByBlockId()},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.style);
    auto text = add<OdDgText3d>();
    ASSERT_EQ(text->setText(OdString("Door")), eOk);
    ASSERT_EQ(text->setCharacterHeight(2.0), eOk);
    ASSERT_EQ(text->setCharacterWidth(2.0), eOk);
    ASSERT_EQ(text->setFontEntryId(trueTypeFont()), eOk);
    ASSERT_EQ(text->setRange(kSomeRange, false), eOk);
    ASSERT_EQ(text->setLineWeight(0), eOk);
    // Here the style is the text's own entry, with no override. The two large values still fit a
    // signed 32-bit number, so the cast keeps them as they are.
    ASSERT_EQ(text->setLineStyleEntryId(OdInt32(c.style)), eOk);
    Explode explode;
    OdRxObjectPtrArray out;
    ASSERT_EQ(explode.explodeElement(text.get(), db.get(), drawing.get(), out), eOk);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(static_cast<const OdDbEntity*>(out[0].get())->linetypeId(), c.expected);
  }
}

namespace
{
// Keeps what reaches the centre form of the arc output.
class ArcRecorder : public OdTGDrawObjectForExplode
{
public:
  struct Arc
  {
    OdGePoint3d center;
    double radius;
    OdGeVector3d normal, start;
    double sweep;
    OdGiArcType type;
  };
  std::vector<Arc> arcs;
  // Overriding this overload would hide the three-point one of the base class, so the
  // using-declaration below brings it back for the test to call.
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType,
                       const OdGeVector3d*) override
  {
    arcs.push_back(Arc{center, radius, normal, startVector, sweepAngle, arcType});
  }
  using OdTGDrawObjectForExplode::circularArcProc;
};
} // namespace

TEST_F(ExplodeFixture, ThreePointArcsTakeTheCentreForm)
{
  OdStaticRxObject<ArcRecorder> explode;
  // A quarter circle of radius 2 about (1, 1) from (3, 1) to (1, 3).
  const double h = std::sqrt(2.0);
  explode.circularArcProc(OdGePoint3d(3, 1, 0), OdGePoint3d(1 + h, 1 + h, 0), OdGePoint3d(1, 3, 0), kOdGiArcSector);
  // Collinear points are no arc.
  explode.circularArcProc(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 1, 0), OdGePoint3d(2, 2, 0), kOdGiArcSimple);
  // One arc for two calls: the collinear points were dropped without reaching the centre form.
  ASSERT_EQ(explode.arcs.size(), 1u);
  const ArcRecorder::Arc& arc = explode.arcs[0];
  EXPECT_TRUE(arc.center.isEqualTo(OdGePoint3d(1, 1, 0)));
  EXPECT_TRUE(near(arc.radius, 2.0));
  // Parallel in either direction will do, and the sweep below is compared without its sign, so the
  // test leaves open which way round the arc is described.
  EXPECT_TRUE(arc.normal.isParallelTo(OdGeVector3d::kZAxis));
  // The start vector runs from the centre to the first point and keeps the radius as its length:
  // (3, 1) less (1, 1) is (2, 0).
  EXPECT_TRUE(arc.start.isEqualTo(OdGeVector3d(2, 0, 0)));
  EXPECT_TRUE(near(std::fabs(arc.sweep), M_PI / 2));
  EXPECT_EQ(arc.type, kOdGiArcSector);
}

namespace
{
// A drawable whose drawing fails.
class FailingDrawable : public OdGiDrawable
{
public:
  void addRef() override {}
  void release() override {}
  OdUInt32 setAttributes(OdGiDrawableTraits*) const override { return 0; }
  // Throws from inside the drawing, when the drawable has been begun but not yet ended.
  bool worldDraw(OdGiWorldDraw*) const override { throw OdError(eInvalidInput); }
};
} // namespace

TEST_F(ExplodeFixture, ANestedDrawableThatFailsGivesBackWhatItsBeginSaved)
{
  DgnImportContext* context = currentImportContext();
  context->importModesRead = true;
  // Mode 1 gives the shape regeneration type 3, which differs from the starting 2, so a wrong
  // restore can be seen at either level.
  context->importModes[k3dShapeImportMode] = 1;
  auto shape = make<OdDgShape3d>();
  shape->addVertex(OdGePoint3d(0, 0, 0));
  shape->addVertex(OdGePoint3d(1, 0, 0));
  shape->addVertex(OdGePoint3d(1, 1, 0));
  Explode explode;
  explode.beginElement(shape.get());
  ASSERT_EQ(OdUInt32(explode.regenType()), 3u);
  FailingDrawable failing;
  // The error still reaches the caller after the clean-up; draw() does not swallow it.
  EXPECT_EQ(levelfixture::errorOf([&] { explode.draw(&failing); }), eInvalidInput);
  // The failed drawable's end ran: the shape's values are in force, and
  // the shape's own end still finds what its begin saved.
  EXPECT_EQ(OdUInt32(explode.regenType()), 3u);
  explode.endElement();
  EXPECT_EQ(OdUInt32(explode.regenType()), 2u);
}

TEST_F(ExplodeFixture, LevelMaskLeavesEntitiesWithoutALevelShown)
{
  OdDgLevelTableRecordPtr level = addLevel("Hidden");
  currentImportContext()->levelMasks.push_back(DgnLevelVisibilityMap{{level->getEntryId(), false}});
  // No element is begun, so the line has no level to look up. The mask names only the level
  // "Hidden" as off, and that must not spread to entities it says nothing about.
  Explode explode;
  explode.addEntity(OdDbLine::createObject().get(), false);
  OdRxObjectPtrArray out;
  explode.collectEntities(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(static_cast<const OdDbEntity*>(out[0].get())->visibility(), OdDb::kVisible);
}
