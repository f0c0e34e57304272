// The module's life and the referenced drawing: its place in the program's
// module table, the extensions it attaches while loaded, reading a DXF file
// a DGN file attaches, its units and extents, and its drawing into the DGN
// draw context through the module's device (line styles for the DGN line
// codes, colours through the palette, line weights, text placement).
#include <cmath>
#include <filesystem>
#include <fstream>

#include "DwgModuleTestKit.h"
#include "DbGiContext.h"
#include "OdDbDevice.h"
#include "OdDwgDbInternalLineTypeMap.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "elements/DgElementXData.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "linestyles/DgTableRecordClasses.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceClip.h"
#include "references/DgReferenceImages.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"
#include "tables/DgTables.h"

namespace fs = std::filesystem;
using namespace dwgtest;

namespace
{
// Looks the extension up on the attachment header's class. Null means that nothing is attached,
// which the life test expects before loading and again after unloading.
OdRxObjectPtr referenceExtension()
{
  return OdDgReferenceAttachmentHeader::desc()->getX(OdDgDwgReferenceAttachmentPE::desc());
}

// Asks the base class of the elements, so a single answer tells whether elements have an XData
// reader at all.
OdRxObjectPtr xdataExtension()
{
  return OdDgElement::desc()->getX(OdDgElementXDataPE::desc());
}

// The services are created at the first call and live until the program ends, so they outlast the
// databases made from them. All drawings made here share them.
OdDbDatabasePtr newDrawing()
{
  static OdDbHostAppServices services;
  return services.createDatabase();
}

// Gives the id in the form in which the target records a line type. The pointer serves for
// comparison only and is never followed here.
OdDbStub* stubOf(const OdDgElementId& id)
{
  return reinterpret_cast<OdDbStub*>(id.stub());
}
} // namespace

// Goes through three states in order: registered but not loaded, loaded, and unloaded again. The
// class descriptor and both extensions must appear and vanish together with the module.
TEST(DwgModuleLife, TheProgramsTableListsItAndItsExtensionsLiveOnlyWhileItIsLoaded)
{
  OdDgModuleScope library;
  std::size_t count = 0;
  const OdRxStaticModuleEntry* entries = odImportStaticModules(count);
  bool listed = false;
  for (std::size_t i = 0; i < count; ++i)
    listed = listed || OdString(entries[i].moduleName) == OdString(kOdDwgDbModuleName);
  EXPECT_TRUE(listed);
  odImportRegisterStaticModules();

  // Not loaded: DWG and DXF attachments have no reader, elements no XData.
  EXPECT_TRUE(referenceExtension().isNull());
  EXPECT_TRUE(xdataExtension().isNull());
  // The descriptor exists only between the module's start and its stop, so it tells whether the
  // class is registered.
  EXPECT_EQ(OdDwgDbModule::desc(), nullptr);

  {
    OdRxModulePtr module = odrxDynamicLinker()->loadModule(kOdDwgDbModuleName, false);
    ASSERT_FALSE(module.isNull());
    EXPECT_NE(dynamic_cast<OdDwgDbModule*>(module.get()), nullptr);
    ASSERT_NE(OdDwgDbModule::desc(), nullptr);
    EXPECT_EQ(OdDwgDbModule::desc()->name(), OdString(L"OdDwgDbModule"));
    EXPECT_EQ(OdDwgDbModule::desc()->myParent(), OdRxModule::desc());
    EXPECT_FALSE(referenceExtension().isNull());
    EXPECT_FALSE(xdataExtension().isNull());
    // A second start without a stop refuses at the class.
    try
    {
      // Called directly, past the linker, on a module that is already started. The refusal must
      // leave the first start intact, which the successful unload and the vanished extensions
      // further down confirm.
      module->initApp();
      ADD_FAILURE() << "a second start was accepted";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eExtendedError);
    }
    // The test's own reference has to go before the unload that follows the block.
    module.release();
  }
  EXPECT_TRUE(odrxDynamicLinker()->unloadModule(kOdDwgDbModuleName));
  EXPECT_TRUE(referenceExtension().isNull());
  EXPECT_TRUE(xdataExtension().isNull());
  EXPECT_EQ(OdDwgDbModule::desc(), nullptr);
}

namespace
{
// Another module under the module's name.
class StrangerModule : public OdRxModule
{
public:
  // Start and stop do nothing, so the type is all that sets this module apart from the expected
  // one.
  void initApp() override {}
  void uninitApp() override {}
};
} // namespace

TEST(DwgModuleLife, AnotherModuleUnderItsNameIsRefusedAndKeepsItsLoads)
{
  OdDgModuleScope library;
  // The name must be free at first, otherwise the load count checked at the end would include
  // loads made elsewhere.
  ASSERT_TRUE(odrxDynamicLinker()->getModule(kOdDwgDbModuleName).isNull());
  OdRxModulePtr stranger =
      odrxDynamicLinker()->addModule(OdRxStaticModule<StrangerModule>::createModule(kOdDwgDbModuleName));
  ASSERT_FALSE(stranger.isNull());
  // From here the linker alone holds the stranger, and its count of one load comes from addModule.
  stranger.release();
  try
  {
    // The name is found in the linker, but the module behind it has the wrong type, so the load
    // has to end in an error instead of a pointer cast to the wrong class.
    odDwgDbLoadModule();
    ADD_FAILURE() << "another module was taken for the DWG reference module";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
  // The refused attempt may not leave a load of its own behind. With a count of 2, the single
  // unload below would not remove the module.
  EXPECT_EQ(odrxDynamicLinker()->numLoads(kOdDwgDbModuleName), 1u);
  EXPECT_TRUE(odrxDynamicLinker()->unloadModule(kOdDwgDbModuleName));
  EXPECT_TRUE(odrxDynamicLinker()->getModule(kOdDwgDbModuleName).isNull());
}

// ---------------------------------------------------------------------------
// Line-type map

TEST_F(ModuleTest, TheLineTypeMapNamesTheDgnLineCodesOneToSevenOnly)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn = services->createDatabase();
  dgn->initialize();
  OdSmartPtr<OdDgLineStyleTable> styles = dgn->getLineStyleTable(kDgOpenForRead);
  ASSERT_FALSE(styles.isNull());
  const struct
  {
    // The cases cover both ends of the range: DGN1 and DGN7 map, while DGN0 and DGN8 have the
    // right form but a digit outside it. The case without names shows that whatever a new drawing
    // holds by itself adds nothing to the map.
    std::vector<const wchar_t*> linetypes;
    std::vector<int> mapped;  // the line codes that map, in the order given
  } cases[] = {
      {{L"DGN2", L"DGN5"}, {2, 5}},
      {{L"DGN8", L"DASHED"}, {}},
      {{}, {}},
      {{L"DGN1", L"DGN7", L"DGN0"}, {1, 7}},
  };
  for (const auto& c : cases)
  {
    OdDbDatabasePtr drawing = newDrawing();
    // Kept in the order of the case's names, so that ids[i] belongs to linetypes[i] in the loop
    // below.
    std::vector<OdDbObjectId> ids;
    for (const wchar_t* name : c.linetypes)
      ids.push_back(addLinetype(drawing.get(), name));
    const OdDwgDbInternalLineTypeMap map(dgn.get(), drawing.get());
    EXPECT_EQ(map.size(), c.mapped.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
      const OdString name(c.linetypes[i]);
      // Works the rule out from the name independently of the map. The length is tested first, so
      // name[3] is read only when it exists. "DGN5" passes and gives the line code L'5' - L'0' =
      // 5, whereas "DASHED" already fails on its six characters.
      const bool mapped = name.getLength() == 4 && name.left(3) == OdString(L"DGN") && name[3] >= L'1' && name[3] <= L'7';
      // An unmapped linetype must answer with the null id. A mapped one must give the very record
      // that the line style table holds under that number.
      EXPECT_EQ(map.lookup(ids[i]), mapped ? styles->getAt(OdUInt32(name[3] - L'0')) : OdDgElementId()) << name.toUtf8();
    }
    // Either database missing: empty.
    EXPECT_TRUE(OdDwgDbInternalLineTypeMap(nullptr, drawing.get()).empty());
    EXPECT_TRUE(OdDwgDbInternalLineTypeMap(dgn.get(), nullptr).empty());
  }
}

// ---------------------------------------------------------------------------
// Units, extents, reading

TEST_F(ModuleTest, TheUnitsFactorIsTheMetresOfTheDrawingsInsertionUnit)
{
  OdDgHostAppServicesPtr withDrawings = drawingHostServices();
  // A host without drawing-side services. For its databases the factor stays 1 whatever the
  // drawing's unit, as the last case shows with INSUNITS 4.
  OdDgHostAppServicesPtr plain = odDgCreateHostAppServices();
  OdDgDatabasePtr dgn = withDrawings->createDatabase();
  OdDgDatabasePtr plainDgn = plain->createDatabase();
  const struct
  {
    // The factor is metres per unit: 0.001 for millimetres, 0.0254 for inches, 0.3048 for feet.
    // Code 24 is the US survey mile, 5280 feet of 1200/3937 m, which makes 6336000/3937 or about
    // 1609.347. Unitless 0 and the out-of-range 25 both fall back to 1.
    int insunits;
    bool services;
    double factor;
  } cases[] = {{4, true, 0.001},  {0, true, 1.0},          {6, true, 1.0},    {1, true, 0.0254},
               {2, true, 0.3048}, {24, true, 6336000.0 / 3937.0}, {25, true, 1.0}, {4, false, 1.0}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.insunits);
    OdDbDatabasePtr drawing = newDrawing();
    drawing->setINSUNITS(OdInt16(c.insunits));
    EXPECT_DOUBLE_EQ(dwg()->getDrawingUnitsFactor(c.services ? dgn.get() : plainDgn.get(), drawing.get()), c.factor);
  }
  // A DGN database passed as the drawing is no drawing, and it gives the neutral factor instead of
  // an error.
  EXPECT_DOUBLE_EQ(dwg()->getDrawingUnitsFactor(dgn.get(), dgn.get()), 1.0);
}

TEST_F(ModuleTest, TheDrawingsExtentsExtendTheGivenOnesAndAnEmptyDrawingGivesTheUnitBox)
{
  const struct
  {
    // The unit box of an empty drawing is added to the given extents and does not replace them:
    // (-4, -4, -4) to (-2, -2, -2) grows to (-4, -4, -4) to (1, 1, 1). With a line present the box
    // is not added, or the upper z would be 1 and not 0.
    const char* what;
    bool line;          // a line (2, 3, 0) to (10, 5, 0) in model space
    bool givenValid;    // given extents (-4, -4, -4) to (-2, -2, -2)
    OdGePoint3d lo, hi;
  } cases[] = {
      {"empty drawing, no extents", false, false, {0, 0, 0}, {1, 1, 1}},
      {"empty drawing over extents", false, true, {-4, -4, -4}, {1, 1, 1}},
      {"a line, no extents", true, false, {2, 3, 0}, {10, 5, 0}},
      {"a line over extents", true, true, {-4, -4, -4}, {10, 5, 0}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDbDatabasePtr drawing = newDrawing();
    if (c.line)
      addLine(drawing.get(), OdGePoint3d(2, 3, 0), OdGePoint3d(10, 5, 0));
    // Extents start out invalid, which is the case without given ones; set makes them valid.
    OdGeExtents3d extents;
    if (c.givenValid)
      extents.set(OdGePoint3d(-4, -4, -4), OdGePoint3d(-2, -2, -2));
    dwg()->extendByDrawingExtents(drawing.get(), extents);
    EXPECT_TRUE(extents.minPoint().isEqualTo(c.lo));
    EXPECT_TRUE(extents.maxPoint().isEqualTo(c.hi));
  }
  // Not a drawing: left as it was.
  OdGeExtents3d untouched;
  dwg()->extendByDrawingExtents(nullptr, untouched);
  EXPECT_FALSE(untouched.isValidExtents());
}

namespace
{
// A DXF file holding one line (0, 0) to (10, 0) on a layer "WALLS".
void writeDrawingFile(const fs::path& path)
{
  OdDbDatabasePtr drawing = newDrawing();
  OdDbObjectPtr layers = drawing->getLayerTableId().openObject(OdDb::kForWrite);
  OdDbLayerTableRecordPtr walls = OdDbLayerTableRecord::createObject();
  walls->setName(L"WALLS");
  // The lock is what the level test reads back later as an element access of 1.
  walls->setIsLocked(true);
  static_cast<OdDbSymbolTable*>(layers.get())->add(walls.get());
  addLine(drawing.get(), OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete when the function returns. Binary mode keeps the line ends as the writer made
  // them.
  std::ofstream(path, std::ios::binary) << odDbWriteDxf(drawing.get(), false, OdDb::kDHL_CURRENT);
}

// A scratch directory for one test. The tests declare it before their databases, so it is removed
// only after these have been destroyed.
struct Folder
{
  fs::path dir;
  Folder()
  {
    // The running test's name keeps the directories of different tests apart. It also means that a
    // Folder can be made only while a test is running.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / (std::string("vt_dwgmodule_") + info->name());
    // Clears what an interrupted earlier run may have left, so that the test starts with an empty
    // directory.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Folder() { fs::remove_all(dir); }
};
} // namespace

TEST_F(ModuleTest, AReferencedDrawingIsReadOnlyThroughDrawingSideServices)
{
  Folder folder;
  const fs::path file = folder.dir / "plan.dxf";
  writeDrawingFile(file);
  OdDgHostAppServicesPtr drawingServices = drawingHostServices();
  OdDgHostAppServicesPtr plainServices = odDgCreateHostAppServices();
  OdDgDatabasePtr withDrawings = drawingServices->createDatabase();
  OdDgDatabasePtr plain = plainServices->createDatabase();
  const OdString path(file.string().c_str());
  OdDbDatabasePtr read = dwg()->loadReferencedDrawing(withDrawings.get(), path, 32, false);
  ASSERT_FALSE(read.isNull());
  OdDbObjectPtr space = read->getModelSpaceId().openObject();
  EXPECT_EQ(static_cast<OdDbBlockTableRecord*>(space.get())->entityIds().size(), 1u);
  // A host without drawing-side services gets a null pointer and no exception. Callers must
  // therefore tell two outcomes apart: null for no reader, an OdError for a read that failed.
  EXPECT_TRUE(dwg()->loadReferencedDrawing(plain.get(), path, 32, false).isNull());
  // A failed read is the platform's error.
  EXPECT_THROW(dwg()->loadReferencedDrawing(withDrawings.get(), OdString((folder.dir / "missing.dxf").string().c_str()), 32, false),
               OdError);
}

namespace
{
// A host file in `folder` whose default model attaches "plan.dxf" beside
// it, written and read back through `services`; the attachment as read.
// `back` keeps the read database.
OdDgReferenceAttachmentHeaderPtr attachPlan(const Folder& folder, OdDgHostAppServices* services,
                                            OdDgDatabasePtr& back, OdDgModelPtr& hostModel)
{
  // Builds the host file in memory, writes it, and reads it into a second database, so the
  // attachment returned has gone through the file format and is not the object made here.
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = db->models().front();
  // Displayed (bit 1 of the second flag word), as attachments are drawn.
  OdDgReferenceFields fields;
  fields.flags2 = 1u << 1;
  // If the cast fails, the null pointer is returned at once and neither back nor hostModel has
  // been set, so callers check the result before using them.
  OdDgReferenceAttachmentHeaderPtr a = OdDgReferenceAttachmentHeader::cast(odDgNewReferenceAttachment(fields).get());
  if (a.isNull())
    return a;
  a->setFileName(OdString("plan.dxf"));
  a->setMasterOrigin(OdGePoint3d(100, 200, 0));
  model->addElement(a.get());
  const OdString host((folder.dir / "host.dgn").string().c_str());
  db->writeFile(host);
  back = services->createDatabase();
  back->readFile(host);
  OdDgReferenceAttachmentHeaderPtr attachment;
  hostModel = back->models().front();
  // The attachment is looked for among the model's control elements. If there were several the
  // last one would be returned, and if there were none, null.
  for (const OdDgElementId& id : hostModel->controlElementIds())
  {
    OdDgElementPtr e = id.openObject();
    // The assignment takes a reference of its own, so the attachment stays alive when e goes out
    // of scope at the end of the pass.
    if (OdDgReferenceAttachmentHeader* r = dynamic_cast<OdDgReferenceAttachmentHeader*>(e.get()))
      attachment = r;
  }
  return attachment;
}

// Drawing-side services that note how they were asked to read.
class NotingDrawingServices : public OdDbHostAppServices
{
public:
  OdDbDatabasePtr readFile(const OdString& path, bool allowCPConversion, bool partialLoad, OdUInt32 shareMode,
                           const OdString& password) override
  {
    // Noted before the base class reads, so that a read ending in an exception is recorded as
    // well. The two vectors grow together, one entry for each read.
    sharedAs.push_back(shareMode);
    onThreads.push_back(multiThreadedLoading());
    return OdDbHostAppServices::readFile(path, allowCPConversion, partialLoad, shareMode, password);
  }
  std::vector<OdUInt32> sharedAs;
  std::vector<bool> onThreads;
};

class NotingHostServices : public OdDgHostAppServices
{
public:
  // This method is const but hands out a pointer through which the services can be changed, which
  // is why the member is mutable. The pointer is valid as long as the host services live.
  OdDbHostAppServices* drawingHostServices() const override { return &drawing; }
  mutable NotingDrawingServices drawing;
};
} // namespace

// The drawing is read denying writes to others, with the drawing services'
// loading thread switch set from the host's.
TEST_F(ModuleTest, TheReferenceCodeReadsADrawingDenyingWritesWithTheHostsThreadSwitch)
{
  for (const bool threads : {false, true})
  {
    SCOPED_TRACE(threads);
    Folder folder;
    writeDrawingFile(folder.dir / "plan.dxf");
    // The attach flag makes the smart pointer take over the reference the new object starts with,
    // instead of adding a second one that nobody would release.
    OdSmartPtr<NotingHostServices> services(new OdRxObjectImpl<NotingHostServices>(), kOdRxAttach);
    services->setOption(OdDgHostAppServices::kMtLoading, threads);
    OdDgDatabasePtr back;
    OdDgModelPtr hostModel;
    OdDgReferenceAttachmentHeaderPtr attachment = attachPlan(folder, services.get(), back, hostModel);
    ASSERT_FALSE(attachment.isNull());
    // Drops whatever was noted while the host file was written and read back, so that the count of
    // one below belongs to the referenced drawing alone.
    services->drawing.sharedAs.clear();
    services->drawing.onThreads.clear();
    // The switch starts the other way, so that the read shows it was set.
    services->drawing.setMultiThreadedLoading(!threads);
    // Starts at a value the test does not expect, so kLoaded can only come from the call.
    OdDgReferenceResolution why = OdDgReferenceResolution::kNotAttachment;
    OdDgDatabasePtr standIn = odDgReferenceGetReferencedDatabase(*attachment, &why);
    EXPECT_EQ(why, OdDgReferenceResolution::kLoaded);
    // Fatal, because the next checks index the first entry of both vectors. It also shows that
    // resolving the attachment reads the drawing once.
    ASSERT_EQ(services->drawing.sharedAs.size(), 1u);
    EXPECT_EQ(services->drawing.sharedAs[0], OdUInt32(OdFileMode::kShareDenyWrite));
    EXPECT_EQ(services->drawing.onThreads[0], threads);
  }
}

// The DGN fixture: a host file whose default model attaches the DXF file.
TEST_F(ModuleTest, ADgnFileAttachingADxfFileShowsTheDrawingAndItsLayersAsLevels)
{
  Folder folder;
  writeDrawingFile(folder.dir / "plan.dxf");
  OdDgHostAppServicesPtr services = drawingHostServices();
  OdDgDatabasePtr back;
  OdDgModelPtr hostModel;
  OdDgReferenceAttachmentHeaderPtr attachment = attachPlan(folder, services.get(), back, hostModel);
  ASSERT_FALSE(attachment.isNull());

  OdDgReferenceResolution why = OdDgReferenceResolution::kNotAttachment;
  // What comes back is a DGN database standing in for the drawing. The drawing itself is reached
  // from it through the registry.
  OdDgDatabasePtr standIn = odDgReferenceGetReferencedDatabase(*attachment, &why);
  EXPECT_EQ(why, OdDgReferenceResolution::kLoaded);
  ASSERT_FALSE(standIn.isNull());
  OdDbDatabasePtr drawing = OdDbDatabase::cast(OdDgReferenceDatabaseRegistry::drawingOf(*standIn).get());
  ASSERT_FALSE(drawing.isNull());

  RecordingTarget target;
  EXPECT_TRUE(odDgDrawDwgReference(*attachment, hostModel.get(), nullptr, nullptr, &target));
  std::vector<Drawn> lines;
  for (const Drawn& d : target.drawn)
    if (d.kind == "polyline")
      lines.push_back(d);
  // Fatal like the next check, since the element and both its points are indexed below.
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].points.size(), 2u);
  // The drawing's own coordinates, placed by the target's transform at the
  // master origin.
  EXPECT_TRUE(lines[0].points[0].isEqualTo(OdGePoint3d(0, 0, 0)));
  EXPECT_TRUE(lines[0].points[1].isEqualTo(OdGePoint3d(10, 0, 0)));
  EXPECT_TRUE((lines[0].transform * lines[0].points[0]).isEqualTo(OdGePoint3d(100, 200, 0), OdGeTol(1e-6)));
  EXPECT_EQ(target.depth, 0);
  // The attachment's extents are the drawing's box, placed the same way.
  OdGeExtents3d extents;
  ASSERT_EQ(attachment->getGeomExtents(extents), eOk);
  ASSERT_TRUE(extents.isValidExtents());
  // The far end is computed with the recorded transform, so the test does not assume a scale. Only
  // the origin's place, (100, 200, 0), is known in advance from attachPlan.
  const OdGePoint3d far = lines[0].transform * OdGePoint3d(10, 0, 0);
  EXPECT_TRUE(extents.minPoint().isEqualTo(OdGePoint3d(100, 200, 0), OdGeTol(1e-6)));
  EXPECT_TRUE(extents.maxPoint().isEqualTo(far, OdGeTol(1e-6)));

  // The drawing's layers become the attachment's levels, locked as they are.
  OdDgLevelTablePtr levels = attachment->getLevelTable(kDgForWrite);
  ASSERT_FALSE(levels.isNull());
  const OdDgElementId wallsId = levels->getAt(OdString("WALLS"));
  ASSERT_FALSE(wallsId.isNull());
  OdDgElementPtr walls = wallsId.openObject();
  // The WALLS layer was locked when writeDrawingFile made it, and that lock arrives as the level's
  // element access.
  EXPECT_EQ(static_cast<OdDgLevelTableRecord*>(walls.get())->getElementAccess(), 1u);
}

// ---------------------------------------------------------------------------
// Drawing through the device

namespace
{
// Pairs an initialised DGN database with an empty drawing for the device tests. Each test fills
// the drawing itself and reads the result from a recording target.
struct DrawCase : public ModuleTest
{
  // Declared before dgn, so it is destroyed after the database made from it.
  OdDgHostAppServicesPtr services = drawingHostServices();
  OdDgDatabasePtr dgn;
  OdDbDatabasePtr drawing = newDrawing();
  void SetUp() override
  {
    // The base fixture is set up first, and the DGN database is made only afterwards.
    ModuleTest::SetUp();
    dgn = services->createDatabase();
    dgn->initialize();
  }
  // Callers use the result within a single statement, so the write access has ended before the
  // drawing is drawn. An id that is no entity would give null, which the callers do not test.
  OdDbEntityPtr lineForWrite(const OdDbObjectId& id)
  {
    return OdDbEntity::cast(id.openObject(OdDb::kForWrite).get());
  }
  // Returns copies in drawing order, leaving out the other kinds the target records, so that tests
  // can count lines alone.
  std::vector<Drawn> polylines(const RecordingTarget& t) const
  {
    std::vector<Drawn> out;
    for (const Drawn& d : t.drawn)
      if (d.kind == "polyline")
        out.push_back(d);
    return out;
  }
};
} // namespace

TEST_F(DrawCase, AMappedLinetypeReachesTheTargetAsItsDgnLineStyleUndashed)
{
  // The linetype has a dash pattern of its own, one unit on and one off. A line that still arrives
  // with just two points shows that the pattern was not applied and the DGN style was passed on in
  // its place.
  const OdDbObjectId dgn2 = addLinetype(drawing.get(), L"DGN2", {1.0, -1.0});
  const OdDbObjectId dashed = addLinetype(drawing.get(), L"DASHED", {1.0, -1.0});
  lineForWrite(addLine(drawing.get(), OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)))->setLinetype(dgn2);
  RecordingTarget first;
  ASSERT_TRUE(dwg()->drawReferencedDrawing(dgn.get(), drawing.get(), OdString(), true, &first));
  OdSmartPtr<OdDgLineStyleTable> styles = dgn->getLineStyleTable(kDgOpenForRead);
  std::vector<Drawn> lines = polylines(first);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].points.size(), 2u);
  EXPECT_EQ(lines[0].lineType, stubOf(styles->getAt(2)));

  // The first line stays in the drawing and is drawn again, so the new one lies at y = 5, where
  // its pieces can be told from the other's.
  lineForWrite(addLine(drawing.get(), OdGePoint3d(0, 5, 0), OdGePoint3d(10, 5, 0)))->setLinetype(dashed);
  RecordingTarget second;
  ASSERT_TRUE(dwg()->drawReferencedDrawing(dgn.get(), drawing.get(), OdString(), true, &second));
  lines = polylines(second);
  std::size_t dashes = 0;
  for (const Drawn& d : lines)
    if (d.points.front().y == 5)
    {
      ++dashes;
      // A linetype outside the map arrives already cut into dashes. Passing a line style along
      // with the pieces would dash them a second time.
      EXPECT_EQ(d.lineType, nullptr);
    }
  // Ten units of one-unit dashes and gaps: the drawing's own dashes.
  EXPECT_GE(dashes, 5u);
}

TEST_F(DrawCase, ColourIndexOneReachesTheTargetAsTheTrueColourOfThePaletteEntry)
{
  lineForWrite(addLine(drawing.get(), OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)))->setColorIndex(1);
  RecordingTarget target;
  ASSERT_TRUE(dwg()->drawReferencedDrawing(dgn.get(), drawing.get(), OdString(), true, &target));
  std::vector<Drawn> lines = polylines(target);
  ASSERT_EQ(lines.size(), 1u);
  // The expected colour is taken from the palette itself, so the test checks the path through it
  // and not fixed colour values.
  const ODCOLORREF entry = odcmDarkPalette()[1];
  EXPECT_TRUE(lines[0].color.isByColor());
  EXPECT_EQ(lines[0].color.red(), ODGETRED(entry));
  EXPECT_EQ(lines[0].color.green(), ODGETGREEN(entry));
  EXPECT_EQ(lines[0].color.blue(), ODGETBLUE(entry));
}

TEST_F(DrawCase, LineWeightsFollowTheDrawingsDisplaySwitchAndTheTargetsContext)
{
  // The two DGN contexts differ only in class: both are set to the same database, yet the display
  // one has weights converted and the plot-style one has them passed through.
  OdSmartPtr<OdGiContextForDgDatabase> display = OdGiContextForDgDatabase::createObject();
  display->setDatabase(dgn.get());
  OdSmartPtr<OdGiContextForDgDatabase> plot = OdGiContextForDgDatabaseToPlotStyleSupport::createObject();
  plot->setDatabase(dgn.get());
  const struct
  {
    // In the display context the drawing weights become DGN weights: 25 gives 1, 50 gives 3 and
    // 211 gives 14. With the display switch off, even 50 arrives as 0. The plot-style context and
    // a target without a context keep the drawing's number.
    const char* what;
    int weight;
    bool lwDisplay;
    OdGiContext* context;
    int expected;
  } cases[] = {
      {"display off", 50, false, display.get(), 0},
      {"DGN display context, 25", 25, true, display.get(), 1},
      {"DGN display context, 50", 50, true, display.get(), 3},
      {"DGN display context, 211", 211, true, display.get(), 14},
      {"DGN plot-style context keeps drawing weights", 25, true, plot.get(), 25},
      {"another context", 50, true, nullptr, 50},
  };
  // One line serves all the cases; each pass sets its weight anew before drawing, so no case
  // depends on the one before.
  const OdDbObjectId id = addLine(drawing.get(), OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    lineForWrite(id)->setLineWeight(OdDb::LineWeight(c.weight));
    RecordingTarget target;
    // A plain pointer that owns nothing; the contexts are locals declared earlier and so outlive
    // the target.
    target.giContext = c.context;
    ASSERT_TRUE(dwg()->drawReferencedDrawing(dgn.get(), drawing.get(), OdString(), c.lwDisplay, &target));
    std::vector<Drawn> lines = polylines(target);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].lineWeight, c.expected);
  }
}

TEST_F(DrawCase, ModelSpacePushesNothingAndAMissingLayoutIsThePlatformsError)
{
  addLine(drawing.get(), OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
  RecordingTarget target;
  ASSERT_TRUE(dwg()->drawReferencedModelSpace(dgn.get(), drawing.get(), &target));
  // Model space is drawn straight into the target, in contrast to the view that lies on an overall
  // view in the last test of this file.
  EXPECT_EQ(target.pushedTransforms, 0);
  EXPECT_EQ(target.pushedClips, 0);
  EXPECT_EQ(polylines(target).size(), 1u);
  RecordingTarget none;
  EXPECT_THROW(dwg()->drawReferencedDrawing(dgn.get(), drawing.get(), OdString(L"No such layout"), true, &none),
               OdError);
  // Without drawing-side services, or for something that is no drawing,
  // nothing is drawn.
  OdDgHostAppServicesPtr plainServices = odDgCreateHostAppServices();
  OdDgDatabasePtr plain = plainServices->createDatabase();
  // Both refusals are a plain false, unlike the missing layout, which throws.
  EXPECT_FALSE(dwg()->drawReferencedDrawing(plain.get(), drawing.get(), OdString(), true, &none));
  EXPECT_FALSE(dwg()->drawReferencedDrawing(dgn.get(), dgn.get(), OdString(), true, &none));
  // The same target went through the failed layout and both refusals, so this one check covers all
  // three.
  EXPECT_TRUE(none.drawn.empty());
}

TEST(DbView, TextIsPlacedFromItsVectorsAndDegenerateVectorsGiveThePlainPlacement)
{
  const struct
  {
    // The first vector runs along the text and the second up it. Height is the length of v, and
    // the width factor is the length of u divided by that height: 4 / 2 = 2 when upright, 3 / 3 =
    // 1 when turned, 2 / sqrt(2) = sqrt(2) when slanted. When either vector is degenerate, normal,
    // direction, width factor and slant take plain values, and the height remains the length of v.
    const char* what;
    OdGeVector3d u, v;
    OdGeVector3d normal, direction;
    double height, width, oblique;
  } cases[] = {
      {"upright", {4, 0, 0}, {0, 2, 0}, {0, 0, 1}, {1, 0, 0}, 2, 2, 0},
      {"turned", {0, 3, 0}, {-3, 0, 0}, {0, 0, 1}, {0, 1, 0}, 3, 1, 0},
      {"slanted 45 degrees", {2, 0, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 0}, std::sqrt(2.0), std::sqrt(2.0), M_PI / 4},
      {"no width", {0, 0, 0}, {0, 2, 0}, {0, 0, 1}, {1, 0, 0}, 2, 1, 0},
      {"no height", {2, 0, 0}, {0, 1e-12, 0}, {0, 0, 1}, {1, 0, 0}, 1e-12, 1, 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    const OdDbView::TextPlacement p = OdDbView::placeText(c.u, c.v);
    EXPECT_TRUE(p.normal.isEqualTo(c.normal));
    EXPECT_TRUE(p.direction.isEqualTo(c.direction));
    EXPECT_NEAR(p.height, c.height, 1e-12);
    EXPECT_NEAR(p.widthFactor, c.width, 1e-12);
    EXPECT_NEAR(p.oblique, c.oblique, 1e-12);
  }
}

TEST_F(DrawCase, TheTargetsBackgroundChoosesTheLightOrTheDarkPalette)
{
  // Index 7 is the colour conventionally shown white on dark and black on light backgrounds, so it
  // tells the two palettes apart.
  lineForWrite(addLine(drawing.get(), OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0)))->setColorIndex(7);
  OdSmartPtr<OdGiContextForDgDatabase> context = OdGiContextForDgDatabase::createObject();
  context->setDatabase(dgn.get());
  const struct
  {
    // The cases lie on both sides of the limit. One channel at 0x80 is enough for the light
    // palette, even in 0x000080, while 0x7F in all three channels still gives the dark one.
    OdUInt32 background;
    const ODCOLORREF* palette;
  } cases[] = {{0xFFFFFF, odcmLightPalette()}, {0x000080, odcmLightPalette()}, {0x7F7F7F, odcmDarkPalette()},
               {0x000000, odcmDarkPalette()}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.background);
    // The same context is used for every case, so the background has to be set before each
    // drawing.
    context->setBackgroundColor(c.background);
    RecordingTarget target;
    target.giContext = context.get();
    ASSERT_TRUE(dwg()->drawReferencedDrawing(dgn.get(), drawing.get(), OdString(), true, &target));
    std::vector<Drawn> lines = polylines(target);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].color.red(), ODGETRED(c.palette[7]));
    EXPECT_EQ(lines[0].color.blue(), ODGETBLUE(c.palette[7]));
  }
}

// Builds the device by hand instead of going through the module, because it needs two views, the
// second of which is drawn in terms of the first.
TEST_F(DrawCase, AViewOnTheOverallViewPushesItsTransformAndClipAndTakesThemBack)
{
  addLine(drawing.get(), OdGePoint3d(0, 0, 0), OdGePoint3d(10, 0, 0));
  OdSmartPtr<OdGiContextForDbDatabase> context = OdGiContextForDbDatabase::createObject();
  context->setDatabase(drawing.get());
  OdGsDevicePtr device = OdRxObjectImpl<OdDbDevice, OdGsDevice>::createObject();
  OdDbDevice* dbDevice = static_cast<OdDbDevice*>(device.get());
  device->setUserGiContext(context.get());
  device->setLogicalPalette(odcmDarkPalette(), 256);
  device->onSize(OdGsDCRect(0, 1000, 0, 1000));
  RecordingTarget target;
  // The device keeps a plain pointer's worth of access to a local target, so the target is set up
  // before anything can be drawn.
  dbDevice->setDrawTarget(&target);
  OdGsClientViewInfo overallInfo;
  OdGsViewPtr overall = device->createView(&overallInfo);
  overall->setView(OdGePoint3d(0, 0, 1), OdGePoint3d(0, 0, 0), OdGeVector3d::kYAxis, 100, 100);
  // The overall view is added first, before the view that is expressed through it.
  device->addView(overall.get());
  OdGsClientViewInfo dependentInfo;
  // The flag has to be set before createView, which is handed this info.
  dependentInfo.viewportFlags = 1;
  OdGsViewPtr dependent = device->createView(&dependentInfo);
  // Centred on x = 5 with a field of 20 units, against the origin and 100 units for the overall
  // view. The two differ in both place and scale, so the transform between them cannot be the
  // identity.
  dependent->setView(OdGePoint3d(5, 0, 1), OdGePoint3d(5, 0, 0), OdGeVector3d::kYAxis, 20, 20);
  OdDbObjectPtr space = drawing->getModelSpaceId().openObject();
  OdDbObjectPtr line = static_cast<OdDbBlockTableRecord*>(space.get())->entityIds().front().openObject();
  dependent->add(dynamic_cast<OdGiDrawable*>(line.get()), nullptr);
  device->addView(dependent.get());
  // Taken before drawing: the dependent view then takes the overall view's
  // parameters.
  const OdGeMatrix3d c = overall->worldToDeviceMatrix().inverse() * dependent->worldToDeviceMatrix();
  // With an identity here, the later comparison of transforms would hold even if nothing had been
  // pushed.
  ASSERT_FALSE(c.isEqualTo(OdGeMatrix3d()));
  // Nothing has been recorded up to this point; the update does the drawing, and the checks below
  // look at what it left in the target.
  device->update();
  EXPECT_EQ(target.pushedTransforms, 1);
  // This counter only grows, whereas pushedClips below falls again when a clip is taken back.
  // Together they tell a clip pushed and removed from one that was never pushed.
  EXPECT_EQ(target.clipsEverPushed, 1);
  // End took back exactly what begin pushed.
  EXPECT_EQ(target.depth, 0);
  EXPECT_EQ(target.pushedClips, 0);
  std::vector<Drawn> lines = polylines(target);
  ASSERT_EQ(lines.size(), 1u);
  // The line went through the dependent view's transform to the overall one.
  EXPECT_TRUE(lines[0].transform.isEqualTo(c));
  // The dependent view started with its target at (5, 0, 0) and now has the overall view's (0, 0,
  // 0), so computing c after the update would give a different matrix.
  EXPECT_TRUE(dependent->target().isEqualTo(overall->target()));
}
