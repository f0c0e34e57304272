// The module's life (classes and extensions come and go with it), its place
// in the program's module table, and what users see: lines of a linetype
// with a DGN line style drawn with its dashes, also after a DWG round trip,
// and with the modifiers an entity keeps.

#include <cmath>
#include <fstream>
#include <functional>
#include <vector>

#include "../platform_gi/GiTestKit.h"
#include "DbGiContext.h"
#include "LsDrawKit.h"
#include "OdDbHostAppServicesObject.h"
#include "OdImportModules.h"
#include "OdVariant.h"
#include "module/OdDgnImport.h"
#include "OdRxDynamicLinker.h"
#include "OdGiDgLinetyper.h"
#include "OdGiDgLinetypeModifiers.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"
#include "module/DgModule.h"

using namespace lsdraw;

namespace
{
StartedModule* const g_module = startedModule();

// The DGN line-style renderer with what it draws symbols with: the DGN
// library's module started, as the DGN import starts it.
struct Renderer
{
  OdRxModulePtr module;
  Renderer()
  {
    odDgRegisterStaticModule();
    module = odrxDynamicLinker()->loadModule(L"" OD_DGN_MODULE_NAME, false);
  }
  ~Renderer()
  {
    module.release();
    odrxDynamicLinker()->unloadModule(L"" OD_DGN_MODULE_NAME);
  }
};

// A database drawn into a recorder through the database's own context.
struct Scene
{
  OdGiContextForDbDatabasePtr ctx = OdGiContextForDbDatabase::createObject();
  OdGiBaseVectorizer vec;
  gitest::Recorder rec;

  explicit Scene(OdDbDatabase* pDb)
  {
    ctx->setDatabase(pDb);
    vec.setDrawContext(ctx.get());
    vec.setDestGeometry(&rec);
    rec.ctx = &vec;
  }
  // The drawn pieces of line: each polyline's length.
  std::vector<double> pieces(const OdGiDrawable* d)
  {
    rec.prims.clear();
    vec.draw(d);
    std::vector<double> out;
    for (const gitest::Prim& p : rec.prims)
    {
      double length = 0.0;
      for (std::size_t i = 1; i < p.points.size(); ++i)
        length += p.points[i - 1].distanceTo(p.points[i]);
      if (p.kind == "polyline")
        out.push_back(length);
    }
    return out;
  }
};

OdDbLinePtr addLine(OdDbDatabase* pDb, const OdDbObjectId& linetype, double length)
{
  OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(length, 0, 0));
  line->setLinetype(linetype);
  OdDbBlockTableRecordPtr ms = pDb->getModelSpaceId().safeOpenObject(OdDb::kForWrite);
  ms->appendOdDbEntity(line.get());
  return line;
}

// Dashes along a line several patterns long: at least four, none longer
// than a dash, the first a whole one.
void expectDashes(const std::vector<double>& pieces, double dash)
{
  ASSERT_GE(pieces.size(), 4u);
  for (double p : pieces)
    EXPECT_LE(p, dash + 1e-6);
  EXPECT_NEAR(pieces[0], dash, 1e-6);
}
} // namespace

TEST(LsModule, ClassesCanBeMadeByNameWhileItIsStarted)
{
  OdRxObjectPtr made = odrxClassDictionary()->getAt(L"AcDbLSStrokePatternComponent").isNull()
                         ? OdRxObjectPtr()
                         : OdRxClass::cast(odrxClassDictionary()->getAt(L"AcDbLSStrokePatternComponent").get())->create();
  ASSERT_FALSE(made.isNull());
  EXPECT_FALSE(OdDbLSStrokePatternComponent::cast(made.get()).isNull());
  OdRxClass* abstract = OdRxClass::cast(odrxClassDictionary()->getAt(L"AcDbLSComponent").get()).get();
  ASSERT_NE(abstract, nullptr);
  EXPECT_TRUE(abstract->create().isNull());
  EXPECT_EQ(OdDbLinetypeTableRecord::desc()->getX(OdDbDgnLSPE::desc()).get(),
            static_cast<OdRxObject*>(&OdDbDgnLSDraw::instance()));
  EXPECT_EQ(OdDbLine::desc()->getX(OdDbDgnLSModifiersPE::desc()).get(),
            static_cast<OdRxObject*>(&OdDbDgnLSXData::instance()));
}

TEST(LsModule, StoppingTakesTheExtensionsAwayAndStartingAgainWorks)
{
  LsDrawing d;
  d.define(d.strokePattern({{true, 1.0}, {false, 1.0}}));
  EXPECT_EQ(d.linetype()->setAttributes(nullptr) & 0x400000u, 0x400000u);
  // A second start without a stop fails at the first class.
  EXPECT_EQ(errorOf([] { g_module->module()->initApp(); }), eExtendedError);

  g_module->module()->uninitApp();
  EXPECT_TRUE(OdDbLinetypeTableRecord::desc()->getX(OdDbDgnLSPE::desc()).isNull());
  EXPECT_TRUE(OdDbEntity::desc()->getX(OdDbDgnLSModifiersPE::desc()).isNull());
  EXPECT_EQ(OdDbLSDefinition::desc(), nullptr);
  EXPECT_TRUE(odrxClassDictionary()->getAt(L"AcDbLSObject").isNull());
  // The linetype is an ordinary one now.
  EXPECT_EQ(d.linetype()->setAttributes(nullptr), 0u);

  g_module->module()->initApp();
  EXPECT_NE(OdDbLSDefinition::desc(), nullptr);
  EXPECT_FALSE(OdDbLinetypeTableRecord::desc()->getX(OdDbDgnLSPE::desc()).isNull());
}

TEST(LsModule, TheProgramsModuleTableListsItAndTheDgnImportLoadsIt)
{
  std::size_t count = 0;
  const OdRxStaticModuleEntry* entries = odImportStaticModules(count);
  bool listed = false;
  for (std::size_t i = 0; i < count; ++i)
    listed = listed || OdString(entries[i].moduleName) == OdString(L"AcDgnLS");
  EXPECT_TRUE(listed);

  // The test's own start holds the classes: loading through the linker
  // would start a second copy. Give them back for the time of the load.
  g_module->module()->uninitApp();
  odImportRegisterStaticModules();
  {
    OdRxModulePtr import = odrxDynamicLinker()->loadModule(L"TD_DgnImport", false);
    ASSERT_FALSE(import.isNull());
    EXPECT_NE(OdDbLSDefinition::desc(), nullptr);
    EXPECT_FALSE(OdDbLinetypeTableRecord::desc()->getX(OdDbDgnLSPE::desc()).isNull());
    import.release();
    odrxDynamicLinker()->unloadModule(L"TD_DgnImport");
  }
  // The import keeps its load of the line-style module: what it made stays
  // readable and drawable after it stopped.
  EXPECT_NE(OdDbLSDefinition::desc(), nullptr);
  EXPECT_TRUE(odrxDynamicLinker()->unloadModule(L"AcDgnLS"));
  EXPECT_EQ(OdDbLSDefinition::desc(), nullptr);
  g_module->module()->initApp();
}

TEST(LsDrawing, ALineOfADgnLineStyleIsDrawnWithItsDashes)
{
  Renderer renderer;
  LsDrawing d;
  d.define(d.strokePattern({{true, 2.0}, {false, 1.0}}));
  OdDbLinePtr line = addLine(d.pDb.get(), d.linetypeId, 11.0);
  Scene scene(d.pDb.get());
  expectDashes(scene.pieces(line.get()), 2.0);

  // An ordinary continuous line draws as one piece.
  OdDbLinePtr plain = addLine(d.pDb.get(), d.pDb->getLinetypeContinuousId(), 11.0);
  const std::vector<double> whole = scene.pieces(plain.get());
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_NEAR(whole[0], 11.0, 1e-9);
}

TEST(LsDrawing, AStyleThatCannotBeBuiltDrawsTheLineWhole)
{
  Renderer renderer;
  LsDrawing d;
  OdDbLSSymbolComponentPtr symbol = OdDbLSSymbolComponent::createObject();
  d.define(d.addComponent(symbol, 1));
  OdDbLinePtr line = addLine(d.pDb.get(), d.linetypeId, 11.0);
  Scene scene(d.pDb.get());
  const std::vector<double> pieces = scene.pieces(line.get());
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_NEAR(pieces[0], 11.0, 1e-9);
}

TEST(LsDrawing, TheModifiersAnEntityKeepsChangeItsDashes)
{
  Renderer renderer;
  LsDrawing d;
  const OdDbObjectId pattern = d.strokePattern({{true, 2.0}, {false, 1.0}});
  {
    // Only stretchable strokes take an element's scales.
    OdDbLSStrokePatternComponentPtr p = pattern.safeOpenObject(OdDb::kForWrite);
    p->strokeAt(0)->strokeOption2 = true;
    p->strokeAt(1)->strokeOption2 = true;
  }
  d.define(pattern);
  OdDbLinePtr line = addLine(d.pDb.get(), d.linetypeId, 30.0);
  Scene scene(d.pDb.get());
  const std::vector<double> before = scene.pieces(line.get());
  expectDashes(before, 2.0);

  OdGiDgLinetypeModifiers m;
  m.setDashScaleFlag(true);
  m.setDashScale(2.0);
  ASSERT_TRUE(OdDbDgnLSXData::instance().setModifiers(line.get(), m));
  const std::vector<double> after = scene.pieces(line.get());
  ASSERT_FALSE(after.empty());
  EXPECT_NEAR(after[0], 4.0, 1e-6);
  EXPECT_LT(after.size(), before.size());
}

TEST(LsDrawing, ADwgRoundTripKeepsTheStyleAndItsDrawing)
{
  Renderer renderer;
  LsDrawing d;
  const OdDbObjectId pattern = d.strokePattern({{true, 2.0}, {false, 1.0}});
  d.define(d.compound({{pattern, 0.5}}), 1.5);
  addLine(d.pDb.get(), d.linetypeId, 30.0);
  const std::vector<OdGiDgLinetypeComponent> original = d.patterns();
  ASSERT_EQ(original.size(), 1u);

  const DwgWriteResult written = odDbWriteDwg(d.pDb.get(), OdDb::vAC18);
  ASSERT_FALSE(written.bytes.empty());
  OdDbDatabasePtr back = odDbReadDwg(written.bytes.data(), written.bytes.size());
  ASSERT_FALSE(back.isNull());
  OdDbSymbolTablePtr linetypes = back->getLinetypeTableId().safeOpenObject();
  OdDbLinetypeTableRecordPtr lt = linetypes->getAt(L"DGNSTYLE").safeOpenObject();
  ASSERT_FALSE(OdDbDgnLSDraw::getDefinition(lt.get()).isNull());
  EXPECT_FALSE(getLineStyleComponentDictionaryId(back.get(), false).isNull());
  std::vector<OdGiDgLinetypeComponent> list;
  ASSERT_TRUE(OdDbDgnLSDraw::buildPatternList(OdDbDgnLSDraw::getDefinition(lt.get()).get(), list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_DOUBLE_EQ(list[0].offset, original[0].offset);
  EXPECT_DOUBLE_EQ(list[0].length, original[0].length);
  ASSERT_EQ(list[0].strokes.size(), 2u);

  OdDbBlockTableRecordPtr ms = back->getModelSpaceId().safeOpenObject();
  OdDbObjectIteratorPtr it = ms->newIterator();
  ASSERT_FALSE(it->done());
  OdDbEntityPtr line = it->entity();
  Scene scene(back.get());
  expectDashes(scene.pieces(line.get()), 3.0);
}

// A real DGN drawing through the import module: the import starts the
// line-style module, so the classes and the drawing extension are there
// while it runs and after it, and every linetype of the result that carries
// a DGN line style draws from its definition.
TEST(LsRealFiles, TheDgnImportRunsWithTheLineStyleModuleStarted)
{
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/ref4.dgn";
  if (!std::ifstream(path).good())
    GTEST_SKIP() << "test data not present: " << path;

  g_module->module()->uninitApp();
  odImportRegisterStaticModules();
  WarningServices services;
  OdDbDatabasePtr pDb;
  {
    OdRxModulePtr loaded = odrxDynamicLinker()->loadModule(L"TD_DgnImport", false);
    TD_DGN_IMPORT::OdDgnImportModulePtr module = TD_DGN_IMPORT::OdDgnImportModule::cast(loaded.get());
    ASSERT_FALSE(module.isNull());
    TD_DGN_IMPORT::OdDgnImportPtr importer = module->create();
    OdRxDictionaryPtr props = importer->properties();
    props->putAt(L"Services", OdDbHostAppServicesObject::create(&services).get());
    props->putAt(L"DgnPath", OdRxVariant::createObject(OdVariant(OdString(path.c_str()))).get());
    ASSERT_EQ(importer->import(), TD_DGN_IMPORT::kDgnImportSuccess);
    pDb = OdDbDatabase::cast(props->getAt(L"Database").get());
  }
  odrxDynamicLinker()->unloadModule(L"TD_DgnImport");
  ASSERT_FALSE(pDb.isNull());
  EXPECT_NE(OdDbLSDefinition::desc(), nullptr);
  EXPECT_FALSE(OdDbLinetypeTableRecord::desc()->getX(OdDbDgnLSPE::desc()).isNull());
  EXPECT_FALSE(OdDbEntity::desc()->getX(OdDbDgnLSModifiersPE::desc()).isNull());

  OdDbSymbolTablePtr linetypes = pDb->getLinetypeTableId().safeOpenObject();
  OdDbSymbolTableIteratorPtr it = linetypes->newIterator();
  int records = 0;
  for (; !it->done(); it->step(), ++records)
  {
    OdDbLinetypeTableRecordPtr lt = it->getRecord();
    OdDbLSDefinitionPtr def = OdDbDgnLSDraw::getDefinition(lt.get());
    EXPECT_EQ(OdDbDgnLSDraw::instance().isDgnLineStyle(lt.get()), !def.isNull());
    if (def.isNull())
      continue;
    PatternTraits traits;
    OdUInt32 flags = 0;
    EXPECT_TRUE(OdDbDgnLSDraw::instance().setAttributes(lt.get(), flags, &traits));
    EXPECT_NE(flags & 0x680000u, 0u);
  }
  EXPECT_GT(records, 0);

  EXPECT_TRUE(odrxDynamicLinker()->unloadModule(L"AcDgnLS"));
  g_module->module()->initApp();
}

// A point component's symbol is a block of the drawing: its geometry is
// placed along the line.
TEST(LsDrawing, SymbolsOfAPointComponentAreDrawnFromTheirBlocks)
{
  Renderer renderer;
  LsDrawing d;
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(L"TICK");
  OdDbSymbolTablePtr blocks = d.pDb->getBlockTableId().safeOpenObject(OdDb::kForWrite);
  const OdDbObjectId blockId = blocks->add(block.get());
  OdDbLinePtr tick = OdDbLine::createObject();
  tick->setStartPoint(OdGePoint3d(0, -0.5, 0));
  tick->setEndPoint(OdGePoint3d(0, 0.5, 0));
  block->appendOdDbEntity(tick.get());

  OdDbLSSymbolComponentPtr symbol = OdDbLSSymbolComponent::createObject();
  symbol->setSymbolBlock(blockId);
  const OdDbObjectId symbolId = d.addComponent(symbol, 1);
  const OdDbObjectId base = d.strokePattern({{true, 2.0}, {false, 1.0}});
  OdDbLSPointComponentPtr point = OdDbLSPointComponent::createObject();
  point->setBaseStrokeComponent(base);
  // Mode 1: the symbol stands at the start of its stroke.
  point->setSymbolAtStroke(symbolId, 0)->symbolMode = 1;
  const OdDbObjectId pointId = d.addComponent(point, 4);
  d.define(pointId);

  OdDbLinePtr line = addLine(d.pDb.get(), d.linetypeId, 9.0);
  Scene scene(d.pDb.get());
  scene.pieces(line.get());
  // A tick across the line at the start of every dash: 0, 3 and 6 (the
  // pattern's repetitions on 9).
  std::vector<double> ticks;
  for (const gitest::Prim& p : scene.rec.prims)
    if (p.points.size() == 2 && std::fabs(p.points[0].x - p.points[1].x) < 1e-9 &&
        std::fabs(std::fabs(p.points[0].y - p.points[1].y) - 1.0) < 1e-9)
      ticks.push_back(p.points[0].x);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_NEAR(ticks[0], 0.0, 1e-9);
  EXPECT_NEAR(ticks[1], 3.0, 1e-9);
  EXPECT_NEAR(ticks[2], 6.0, 1e-9);
  // The point component's own dashes carry the symbols and are not drawn.
  EXPECT_EQ(scene.rec.prims.size(), 3u);
}
