// Reference attachments in the import: referenced DGN models as blocks
// (nest depths, cycles, self references), missing files reported, display
// flag, underlays under mode 3, DXF drawings as external references, the
// rectangle-in-boundary test of the clip crop. The
// DGN and DXF fixtures are written by the test into a folder of its own;
// the real drawings of the test data run when present.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "../dgn_testkit/AttachPathProxy.h"
#include "../dgn_testkit/DgSharedCellBuild.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDimAssoc.h"
#include "dimensions/DgnDimensionImport.h"
#include "importer/DgnImportRegistry.h"
#include "importer/DgnImporter.h"
#include "protocol/OdDgnImportPE.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServicesObject.h"
#include "OdDbSpatialFilter.h"
#include "OdDbSymbolTable.h"
#include "OdDbUnderlay.h"
#include "OdGePlane.h"
#include "OdRxDynamicLinker.h"
#include "OdAnsiString.h"
#include "OdRxObjectImpl.h"
#include "OdVariant.h"
#include "context/DgnImportContext.h"
#include "context/DgnImportScopes.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgRecordOnlyElements.h"
#include "levels/DgLevelClasses.h"
#include "linkages/DgAssociations.h"
#include "levels/DgLevelMaskGroupElement.h"
#include "linkages/DgLinkageKinds.h"
#include "linkages/DgValueLinkages.h"
#include "models/DgViewClasses.h"
#include "tables/DgTables.h"
#include "module/DgModule.h"
#include "module/OdDgnImport.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgnClipLoops.h"
#include "references/DgnReferenceImport.h"

using namespace TD_DGN_IMPORT;
namespace fs = std::filesystem;

namespace
{
// The importer's property dictionary holds objects, so a plain bool, integer or string is wrapped
// in a variant object before putAt. Callers pass the raw pointer of the returned temporary, which
// lives until the end of the full expression and so covers the putAt call.
OdRxObjectPtr box(const OdVariant& v)
{
  return OdRxObjectPtr(OdRxVariant::createObject(v));
}

// DGN services that answer one name with another file.
class RedirectingServices : public OdDgHostAppServices
{
public:
  // Answers a name equal to `asked` with `answer` as it stands, without looking whether that file
  // exists; other names go to the base class. A test can so hand the importer a file whose name
  // differs from the one the attachment asks for.
  OdString findFile(const OdString& fileName, const OdDgDatabase* database, FindFileHint hint) const override
  {
    if (fileName == asked)
      return answer;
    return OdDgHostAppServices::findFile(fileName, database, hint);
  }
  // Set by the test before a run and changed between runs on the same object; findFile reads them
  // at each call.
  OdString asked, answer;
};

// What a file holds besides its lines: a shared cell "Door" of one line,
// placed once.
struct Extras
{
  // Puts the "Door" definition and one reference to it into the file. The frame below is built
  // inside this branch of writeDgn, so without this flag `frameAroundDoor` has no effect.
  bool door = false;
  // A "_Frame" definition that places the "Door" definition, and a
  // reference to "_Frame" in the model (with `door`).
  bool frameAroundDoor = false;
  // The colour index of the lines (their default when negative).
  int lineColor = -1;
  // A linear dimension whose two points are associated with the ends of
  // the first line.
  bool dimensionOnFirstLine = false;
};

// One attachment as writeDgn writes it. The defaults describe a whole model shown at scale 1 at
// the origin, unclipped and on no level. Fields left at their "none" value (an empty string, units
// 0, a negative adjustment) are not written at all, so the attachment element keeps what it was
// created with.
struct Attach
{
  std::string file;
  // How far the references of the referenced file are followed: with 0 its own content comes
  // without them, with 1 those it attaches directly come as well.
  int nestDepth = 1;
  bool displayed = true;
  OdGePoint3d masterOrigin;
  // Written point by point as given, so a loop has to repeat its first point at the end to be
  // closed. A point with the coordinate 2e200 is a separator, and the loop after it is a mask.
  std::vector<OdGePoint2d> clip;
  // The host level the attachment is on (none when empty) and whether it
  // is displayed.
  std::string level;
  bool levelDisplayed = true;
  // The model name, for a DWG or DXF drawing the layout shown.
  std::string model;
  double scale = 1.0;
  // The unit code of the attachment, such as 1 for metres or 12 for feet; 0 leaves the units
  // unset.
  int units = 0;
  // The colour adjustment's value percent (none when negative) and the
  // named group shown (the whole model when empty).
  double valueAdjustment = -1.0;
  std::string group;
  // Display flags of its own for host view 0 (texts hidden).
  bool ownViewFlags = false;
};

// Loads the import module, gives each test an empty folder and collects the warnings of its runs.
// A typical test writes the referenced files with writeDgn or writeDxf, writes the host last,
// passes the path it gets back to run and then looks at the entities of the drawing that comes
// out.
class ReferenceImport : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The registration ties the module name to its creating function inside this program. It has
    // to come before loadModule, which finds the module by that name.
    odrxDynamicLinker()->registerStaticModule(kOdDgnImportModuleName, odDgnImportCreateModule);
    module = OdDgnImportModule::cast(odrxDynamicLinker()->loadModule(kOdDgnImportModuleName).get());
    ASSERT_FALSE(module.isNull());
    services = OdDbHostAppServicesObject::create(&dbServices);
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    folder = fs::temp_directory_path() / ("vt_reference_import_" + std::to_string(::getpid()));
    // Process ids are used again, so a folder left by an earlier process that died before TearDown
    // may still be here; its files could be found as references and change a result.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override
  {
    fs::remove_all(folder);
    // The fixture's pointer to the module goes before the linker is told to unload it, so no
    // reference from here outlives the module.
    module.release();
    odrxDynamicLinker()->unloadModule(kOdDgnImportModuleName);
  }

  // a.dgn in the folder: an attachment of b.dgn with a level mask for
  // view 3 that hides level `hidden`, and with `unmaskedToo` a second one
  // of the same file without a mask.
  std::string writeMaskedHost(OdUInt32 hidden, bool unmaskedToo)
  {
    // The host is first written as a plain file without lines or attachments and then read back,
    // changed and written over itself. The two attachments are added here rather than through
    // `Attach`, which has no field for level masks.
    const std::string host = writeDgn("a.dgn", 0, {});
    OdDgModuleScope dgnModule;
    OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
    OdDgDatabasePtr dgnDb = dgnServices->createDatabase();
    dgnDb->readFile(OdString(host.c_str()));
    OdSmartPtr<OdDgModel> model = OdDgModel::cast(dgnDb->getDefaultModelId().openObject().get());
    // The masked attachment is added first. Tests rely on that order: the first block reference in
    // model space belongs to the masked attachment and the second to the one without a mask.
    for (bool masked : {true, false})
    {
      if (!masked && !unmaskedToo)
        break;
      OdSmartPtr<OdDgReferenceAttachmentHeader> reference = OdDgReferenceAttachmentHeader::createObject();
      model->addElement(reference.get());
      reference->setFileName(OdString("b.dgn"));
      reference->setNestDepth(1);
      reference->setDisplayFlag(true);
      if (!masked)
        continue;
      OdSmartPtr<OdDgLevelMask> mask = OdDgLevelMask::createObject();
      // The mask counts for view 3, so a run shows its effect when it is given view index 3.
      mask->setViewIndex(3);
      reference->addLevelMask(mask.get());
      // `hidden` is the entry id of a level in b.dgn, as writeWallsAndDoors returns it, not an id
      // in this host file.
      mask->setLevelIsVisible(hidden, false);
    }
    dgnDb->writeFile(OdString(host.c_str()));
    return host;
  }

  // A DGN file of one model with `lines` lines and the attachments.
  std::string writeDgn(const std::string& name, int lines, const std::vector<Attach>& attachments,
                       Extras extras = Extras())
  {
    // Builds the file from an initialized empty database: lines first, then the optional dimension
    // and shared cells, then the attachments in the order given. That order carries through to the
    // import, so tests match block reference i with attachment i. Only the names of referenced
    // files are stored, so a file may name itself or one that is written later.
    OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
    OdDgDatabasePtr dgnDb = dgnServices->createDatabase();
    dgnDb->initialize();
    OdSmartPtr<OdDgModel> model = OdDgModel::cast(dgnDb->getDefaultModelId().openObject().get());
    OdDgElementId first;
    for (int i = 0; i < lines; ++i)
    {
      OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
      // Line i runs from (i, 0) to (i + 1, 2). Three lines therefore cover the box from (0, 0) to
      // (3, 2), the numbers the clip test works with.
      line->setStartPoint(OdGePoint2d(i, 0));
      line->setEndPoint(OdGePoint2d(i + 1, 2));
      model->addElement(line.get());
      // The element id is read after the line has been added to the model, and only the first
      // line's is kept; the dimension below refers to that line through the handle of this id.
      if (first.isNull())
        first = line->elementId();
      if (extras.lineColor >= 0)
        line->setColorIndex(OdUInt32(extras.lineColor));
    }
    // The dimension needs a line to hold on to, so it is left out when the file has no lines.
    if (extras.dimensionOnFirstLine && lines > 0)
    {
      OdSmartPtr<OdDgDimension> dim = OdDgDimSizeArrow::createObject();
      // The record is a copy: the text sizes are changed in it and the whole record is then put
      // back with setDimensionRecord.
      EDimension r = dim->dimensionRecord();
      EDimensionFixedPart& f = r.fixedPartForChange();
      f.textHeight = 0.2;
      f.textWidth = 0.2;
      EXPECT_EQ(dim->setDimensionRecord(r), eOk);
      for (OdUInt16 vertex : {0, 1})
      {
        OdSmartPtr<OdDgLinearAssociation> association = OdDgLinearAssociation::createObject();
        // The association names the line by its handle. Vertex 0 is the start of the line and
        // vertex 1 its end, with a fraction of 0/1, so the point sits on the vertex and not part
        // of the way along the segment.
        association->setElementId(first.getHandle());
        association->setVertexIndex(vertex);
        association->setNumerator(0);
        association->setDivisor(1);
        OdDgDimPoint p;
        // The stored coordinates agree with the associated ends of the first line, which runs from
        // (0, 0) to (1, 2). The dimension therefore measures the same with its associations or
        // without them.
        p.setPoint(vertex == 0 ? OdGePoint3d(0, 0, 0) : OdGePoint3d(1, 2, 0));
        p.setOffset(1.0);
        p.setDimAssoc(association);
        dim->appendPoint(p);
      }
      model->addElement(dim.get());
    }
    if (extras.door)
    {
      OdDgSharedCellDefinitionPtr door = dgntest::addSharedCellDefinition(*dgnDb, OdString("Door"));
      OdSmartPtr<OdDgLine3d> leaf = OdDgLine3d::createObject();
      leaf->setEndPoint(OdGePoint3d(1, 2, 0));
      door->add(leaf.get());
      // This reference goes straight into the model, since no owner is passed. With the frame as
      // well, the model ends up with two cell references, one to "Door" and one to "_Frame", while
      // a second "Door" reference sits inside the frame.
      dgntest::addSharedCellReference(*dgnDb, *model, OdString("Door"));
      if (extras.frameAroundDoor)
      {
        OdDgSharedCellDefinitionPtr frame = dgntest::addSharedCellDefinition(*dgnDb, OdString("_Frame"));
        OdSmartPtr<OdDgLine3d> side = OdDgLine3d::createObject();
        side->setEndPoint(OdGePoint3d(0, 4, 0));
        frame->add(side.get());
        // The last argument makes the "_Frame" definition the owner of this reference instead of
        // the model, which gives a shared cell nested in another.
        dgntest::addSharedCellReference(*dgnDb, *model, OdString("Door"), frame.get());
        dgntest::addSharedCellReference(*dgnDb, *model, OdString("_Frame"));
      }
    }
    for (const Attach& a : attachments)
    {
      OdSmartPtr<OdDgReferenceAttachmentHeader> reference = OdDgReferenceAttachmentHeader::createObject();
      // The attachment joins the model before its properties are set, so the setters below work on
      // an element that already belongs to the database.
      model->addElement(reference.get());
      reference->setFileName(OdString(a.file.c_str()));
      if (!a.model.empty())
        reference->setModelName(OdString(a.model.c_str()));
      reference->setNestDepth(OdUInt16(a.nestDepth));
      reference->setDisplayFlag(a.displayed);
      reference->setScale(a.scale);
      if (a.units != 0)
        reference->setReferenceUnits(a.units);
      reference->setMasterOrigin(a.masterOrigin);
      if (a.valueAdjustment >= 0.0)
        reference->setValueAdjustment(a.valueAdjustment);
      if (!a.group.empty())
        reference->setNamedGroupName(OdString(a.group.c_str()));
      // Two things make the attachment carry view switches of its own: the flag on the attachment
      // and an entry for view index 0. A run shows the effect when it imports view 0.
      if (a.ownViewFlags)
      {
        reference->setAttachFlag1Bit24(true);
        reference->setViewEntry(0, 1u << 1, 0, 0);
      }
      if (!a.level.empty())
      {
        // The level is made in the host's table, because an attachment lies on a level of the file
        // that holds it. It is added to the table before its entry id is read and handed to the
        // attachment.
        OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::createObject();
        level->setName(OdString(a.level.c_str()));
        level->setIsDisplayed(a.levelDisplayed);
        dgnDb->getLevelTable(kDgOpenForWrite)->add(level.get());
        reference->setLevelEntryId(level->getEntryId());
      }
      if (!a.clip.empty())
      {
        // The number of points is set first and the points are then filled in by index; an
        // attachment without a clip gets neither call.
        reference->setClipPointsCount(OdUInt32(a.clip.size()));
        for (size_t i = 0; i < a.clip.size(); ++i)
          reference->setClipPoint(OdUInt32(i), a.clip[i]);
      }
    }
    const std::string path = (folder / name).string();
    dgnDb->writeFile(OdString(path.c_str()));
    return path;
  }

  // Writes a drawing whose model space holds a single line from the origin to (10, 10), enough for
  // a foreign file to attach.
  void writeDxf(const std::string& name)
  {
    OdDbDatabasePtr db = dbServices.createDatabase();
    OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
    OdDbLinePtr line = OdDbLine::createObject();
    line->setEndPoint(OdGePoint3d(10, 10, 0));
    space->appendOdDbEntity(line.get());
    db->writeFile(OdString((folder / name).string().c_str()), OdDb::kDxf, db->originalFileVersion());
  }

  // Runs one import the way a client does, through the property dictionary, and returns the output
  // drawing. Mode 0 leaves references out, 1 writes them as separate drawings, 2 makes blocks and
  // 3 makes underlays. `into` hands the importer an existing drawing to fill; without it the
  // drawing is the one found under "Database" after the run.
  OdDbDatabasePtr run(const std::string& path, int mode = 2, bool crop = true, bool dropInvisible = false,
                      int viewIndex = 255, OdDgHostAppServices* dgnServices = nullptr,
                      OdDbDatabase* into = nullptr)
  {
    OdDgnImportPtr importer = module->create();
    OdRxDictionaryPtr props = importer->properties();
    if (into)
      props->putAt(OdString("Database"), into);
    if (dgnServices)
      props->putAt(OdString("DgnServices"), dgnServices);
    props->putAt(OdString("Services"), services.get());
    props->putAt(OdString("DgnPath"), box(OdVariant(OdString(path.c_str()))).get());
    props->putAt(OdString("XRefImportMode"), box(OdVariant(OdInt8(mode))).get());
    props->putAt(OdString("CropXRefExtraClipByExtents"), box(OdVariant(crop)).get());
    props->putAt(OdString("DontImportInvisibleElements"), box(OdVariant(dropInvisible)).get());
    // The view index travels as a signed byte. The default 255 becomes -1 there with the same
    // eight bits, while views such as 0 or 3 pass unchanged.
    props->putAt(OdString("ImportViewIndex"), box(OdVariant(OdInt8(viewIndex))).get());
    EXPECT_EQ(importer->import(), 0);
    // The nesting list and the current context are shared by the whole process. An entry left
    // behind would make the next run start as if it were already inside a reference, so each run
    // is checked to end with none.
    EXPECT_EQ(getXRefImportDepth(), 0u);
    EXPECT_EQ(currentImportContext(), nullptr);
    return OdDbDatabase::cast(props->getAt(OdString("Database")).get());
  }

  // An empty drawing read from `name` in the folder: the output of a run
  // that has a file.
  OdDbDatabasePtr outputDrawing(const std::string& name)
  {
    // The empty drawing is written and read back so that it carries a file name, which mode 1
    // needs to find the folder for referenced drawings. The content is written as DXF whatever the
    // extension of `name`, even for "plan.dwg".
    OdDbDatabasePtr empty = dbServices.createDatabase();
    const OdString path((folder / name).string().c_str());
    empty->writeFile(path, OdDb::kDxf, empty->originalFileVersion());
    return dbServices.readFile(path);
  }

  // Looks for the text in the warnings of all runs since SetUp. In a test with several runs a
  // warning of the first run is still found after the second, so a positive answer there does not
  // show which run gave it.
  bool warned(const std::string& part) const
  {
    for (const std::string& w : services->warnings())
      if (w.find(part) != std::string::npos)
        return true;
    return false;
  }

  fs::path folder;
  // `services` is created with a pointer to this object and is declared after it, so it is
  // destroyed first and does not outlive what it points to.
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr services;
  OdDgnImportModulePtr module;
};

// The entities of kind T in the order of the block, derived classes included: asking for
// OdDbDimension also finds rotated dimensions. An id that does not open as a block gives an empty
// vector. Callers check the size with ASSERT_EQ before they index into it.
template <class T> std::vector<OdSmartPtr<T>> entitiesOf(const OdDbObjectId& blockId)
{
  std::vector<OdSmartPtr<T>> out;
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObject().get());
  if (block.isNull())
    return out;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    if (OdSmartPtr<T> e = T::cast(it->entity().get()))
      out.push_back(e);
  return out;
}

// Counts the lines lying directly in the block. Lines inside block references are not followed,
// which is how the tests tell content kept in a nested block from content copied into the outer
// one.
size_t linesIn(const OdDbObjectId& blockId)
{
  return entitiesOf<OdDbLine>(blockId).size();
}
} // namespace

// The host has one line and the referenced file three, so the two counts show that the referenced
// lines are in the block and have not been copied into model space.
TEST_F(ReferenceImport, AReferencedModelBecomesABlockPlacedAtTheMasterOrigin)
{
  writeDgn("b.dgn", 3, {});
  Attach a;
  a.file = "b.dgn";
  // With scale 1 and the global origin of b at 0, the insertion point of the block reference is
  // the master origin itself.
  a.masterOrigin = OdGePoint3d(100, 50, 0);
  const std::string host = writeDgn("a.dgn", 1, {a});
  OdDbDatabasePtr db = run(host);
  ASSERT_FALSE(db.isNull());
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 1u);
  EXPECT_EQ(linesIn(inserts[0]->blockTableRecord()), 3u);
  EXPECT_EQ(inserts[0]->visibility(), OdDb::kVisible);
  EXPECT_TRUE(inserts[0]->position().isEqualTo(OdGePoint3d(100, 50, 0), OdGeTol(1e-6)))
      << inserts[0]->position().x << " " << inserts[0]->position().y;
  EXPECT_EQ(linesIn(db->getModelSpaceId()), 1u);
}

TEST_F(ReferenceImport, TheNestDepthDecidesWhetherAReferencedFilesOwnReferencesCome)
{
  writeDgn("c.dgn", 2, {});
  // Only the nest depth on a's attachment of b changes between the two passes. The attachment b
  // holds for c is the same in both, so the missing inner reference at depth 0 comes from the
  // outer attachment.
  for (int depth : {0, 1})
  {
    SCOPED_TRACE(depth);
    Attach toC;
    toC.file = "c.dgn";
    writeDgn("b.dgn", 3, {toC});
    Attach toB;
    toB.file = "b.dgn";
    toB.nestDepth = depth;
    OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {toB}));
    ASSERT_FALSE(db.isNull());
    auto outer = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(linesIn(outer[0]->blockTableRecord()), 3u);
    auto inner = entitiesOf<OdDbBlockReference>(outer[0]->blockTableRecord());
    ASSERT_EQ(inner.size(), depth == 0 ? 0u : 1u);
    if (depth == 1)
      EXPECT_EQ(linesIn(inner[0]->blockTableRecord()), 2u);
  }
}

TEST_F(ReferenceImport, AFileThatReferencesItselfIsNotImportedAgain)
{
  Attach self;
  self.file = "self.dgn";
  // The depth is far beyond what is needed to follow the reference once more, so it is the cycle
  // check that stops the import and not the depth limit.
  self.nestDepth = 99;
  OdDbDatabasePtr db = run(writeDgn("self.dgn", 2, {self}));
  ASSERT_FALSE(db.isNull());
  EXPECT_EQ(linesIn(db->getModelSpaceId()), 2u);
  // The file being imported counts as already open from the start, so its attachment of itself
  // gives no block reference at all, not one with an empty block.
  EXPECT_TRUE(entitiesOf<OdDbBlockReference>(db->getModelSpaceId()).empty());
  EXPECT_TRUE(warned("Reference cycle not followed: "));
  EXPECT_TRUE(warned("self.dgn"));
}

TEST_F(ReferenceImport, ACycleThroughTwoFilesEndsAndTheRunGoesOn)
{
  Attach toA, toB;
  toA.file = "a.dgn";
  toA.nestDepth = 999;
  toB.file = "b.dgn";
  toB.nestDepth = 999;
  // b.dgn names a.dgn before that file has been written. This works because the name is looked up
  // during the import, when both files are there.
  writeDgn("b.dgn", 3, {toA});
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 1, {toB}));
  ASSERT_FALSE(db.isNull());
  auto outer = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(outer.size(), 1u);
  EXPECT_EQ(linesIn(outer[0]->blockTableRecord()), 3u);
  // Whatever stops it, a shows b once and b does not show a again.
  EXPECT_TRUE(entitiesOf<OdDbBlockReference>(outer[0]->blockTableRecord()).empty());
  // A reference dropped because of a cycle is not to be mistaken for one whose file could not be
  // found.
  EXPECT_FALSE(warned("not found"));
}

// The missing attachment comes first in the model, so the block reference of the second one shows
// that the walk went on after the failure.
TEST_F(ReferenceImport, AMissingFileIsReportedAndTheOtherReferencesStillCome)
{
  writeDgn("b.dgn", 3, {});
  Attach missing, present;
  missing.file = "nowhere.dgn";
  present.file = "b.dgn";
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 1, {missing, present}));
  ASSERT_FALSE(db.isNull());
  EXPECT_TRUE(warned("Reference file not found: nowhere.dgn"));
  EXPECT_FALSE(warned("b.dgn"));
  EXPECT_EQ(entitiesOf<OdDbBlockReference>(db->getModelSpaceId()).size(), 1u);
}

TEST_F(ReferenceImport, AnAttachmentNotDisplayedGivesAnInvisibleReference)
{
  writeDgn("b.dgn", 3, {});
  Attach hidden;
  hidden.file = "b.dgn";
  hidden.displayed = false;
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {hidden}));
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 1u);
  // The reference is still made, as run leaves invisible elements in by default; the display flag
  // only switches the visibility of the block reference.
  EXPECT_EQ(inserts[0]->visibility(), OdDb::kInvisible);
}

TEST_F(ReferenceImport, TwoAttachmentsOfOneModelShareTheirBlock)
{
  writeDgn("b.dgn", 3, {});
  Attach first, second;
  first.file = second.file = "b.dgn";
  // The second attachment differs only in its placement. Placement belongs to the block reference,
  // so it does not call for another block.
  second.masterOrigin = OdGePoint3d(20, 0, 0);
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {first, second}));
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 2u);
  EXPECT_EQ(inserts[0]->blockTableRecord(), inserts[1]->blockTableRecord());
}

TEST_F(ReferenceImport, ModeZeroLeavesReferencesOutAndModeThreeMakesUnderlays)
{
  writeDgn("b.dgn", 3, {});
  Attach first, second;
  first.file = second.file = "b.dgn";
  second.masterOrigin = OdGePoint3d(10, 0, 0);
  const std::string host = writeDgn("a.dgn", 1, {first, second});

  // The host has a line and two attachments, and mode 0 drops the attachments only as far as block
  // references go: none may appear in model space.
  OdDbDatabasePtr none = run(host, 0);
  EXPECT_TRUE(entitiesOf<OdDbBlockReference>(none->getModelSpaceId()).empty());

  OdDbDatabasePtr db = run(host, 3);
  EXPECT_TRUE(entitiesOf<OdDbBlockReference>(db->getModelSpaceId()).empty());
  auto underlays = entitiesOf<OdDbDgnReference>(db->getModelSpaceId());
  ASSERT_EQ(underlays.size(), 2u);
  // The two underlays differ in position and share one definition, because both attachments name
  // the same model of the same file.
  EXPECT_EQ(underlays[0]->definitionId(), underlays[1]->definitionId());
  EXPECT_TRUE(underlays[1]->position().isEqualTo(OdGePoint3d(10, 0, 0), OdGeTol(1e-6)));
  // Underlay definitions are kept in a dictionary of their own inside the named objects
  // dictionary. The first definition made gets the number 0 in its name, and the second attachment
  // adds no "dgnUnderlay_1".
  OdDbDictionaryPtr named = OdDbDictionary::cast(db->getNamedObjectsDictionaryId().openObject().get());
  OdDbDictionaryPtr definitions =
      OdDbDictionary::cast(named->getAt(OdDbDgnDefinition::dictionaryKey()).openObject().get());
  ASSERT_FALSE(definitions.isNull());
  EXPECT_EQ(definitions->numEntries(), 1u);
  OdDbDgnDefinitionPtr definition = OdDbDgnDefinition::cast(definitions->getAt(L"dgnUnderlay_0").openObject().get());
  ASSERT_FALSE(definition.isNull());
  // Only the file name is compared, as the folder in front of it differs from process to process.
  EXPECT_EQ(fs::path(OdAnsiString(definition->sourceFileName()).c_str()).filename(), "b.dgn");

  // A DXF copy keeps both underlays on their one definition.
  const OdString copy((folder / "copy.dxf").string().c_str());
  // The round trip shows that the handles linking underlays and definition are written and
  // resolved again: after reading, both underlays still lead to one definition with the same
  // source file and item name.
  db->writeFile(copy, OdDb::kDxf, db->originalFileVersion());
  OdDbDatabasePtr back = dbServices.readFile(copy);
  auto read = entitiesOf<OdDbDgnReference>(back->getModelSpaceId());
  ASSERT_EQ(read.size(), 2u);
  OdDbDgnDefinitionPtr readDefinition = OdDbDgnDefinition::cast(read[0]->definitionId().openObject().get());
  ASSERT_FALSE(readDefinition.isNull());
  EXPECT_EQ(read[1]->definitionId(), read[0]->definitionId());
  EXPECT_EQ(readDefinition->sourceFileName(), definition->sourceFileName());
  EXPECT_EQ(readDefinition->itemName(), definition->itemName());
  // The second underlay is the one compared because it has a placement that is not the identity,
  // with an offset of 10 along x.
  EXPECT_TRUE(read[1]->transform().isEqualTo(underlays[1]->transform(), OdGeTol(1e-9)));
}

TEST_F(ReferenceImport, ADxfDrawingBecomesOneExternalReferenceUsedByEachAttachment)
{
  writeDxf("site.dxf");
  Attach first, second;
  first.file = second.file = "site.dxf";
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {first, second}));
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 2u);
  // One block stands for the external file, however many attachments show it; they differ in their
  // block references.
  EXPECT_EQ(inserts[0]->blockTableRecord(), inserts[1]->blockTableRecord());
  OdDbBlockTableRecordPtr xref = OdDbBlockTableRecord::cast(inserts[0]->blockTableRecord().openObject().get());
  ASSERT_FALSE(xref.isNull());
  EXPECT_TRUE(xref->isFromExternalReference());
  // The block is named after the file without its folder and extension, so "site.dxf" gives
  // "site".
  EXPECT_EQ(xref->getName(), OdString(L"site"));
  EXPECT_EQ(fs::path(OdAnsiString(xref->pathName()).c_str()).filename(), "site.dxf");

  // A DXF copy of the drawing keeps the external reference.
  const OdString copy((folder / "copy.dxf").string().c_str());
  db->writeFile(copy, OdDb::kDxf, db->originalFileVersion());
  OdDbDatabasePtr back = dbServices.readFile(copy);
  OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(back->getBlockTableId().openObject().get());
  // The block is looked up again by name in the copy, and both its marking as an external
  // reference and its stored path have to have come through the file.
  OdDbBlockTableRecordPtr site = OdDbBlockTableRecord::cast(blocks->getAt(L"site").openObject().get());
  ASSERT_FALSE(site.isNull());
  EXPECT_TRUE(site->isFromExternalReference());
  EXPECT_EQ(site->pathName(), xref->pathName());
}

TEST_F(ReferenceImport, ARectangularClipAroundTheWholeContentShrinksToTheContentWhenCropping)
{
  // b's three lines cover (0, 0) to (3, 2).
  writeDgn("b.dgn", 3, {});
  typedef std::vector<OdGePoint2d> Points;
  // Five points make a closed rectangle, the last repeating the first. It has room on all sides of
  // the content, so the crop may replace it.
  const Points around = {OdGePoint2d(-100, -100), OdGePoint2d(100, -100), OdGePoint2d(100, 100),
                         OdGePoint2d(-100, 100), OdGePoint2d(-100, -100)};
  // The left edge at x = 1 runs through the content, which reaches from 0 to 3. Shrinking this
  // clip to the content's box would bring back what lies left of 1, so it has to stay.
  const Points cutting = {OdGePoint2d(1, -100), OdGePoint2d(100, -100), OdGePoint2d(100, 100),
                          OdGePoint2d(1, 100), OdGePoint2d(1, -100)};
  // This boundary also encloses the whole content, so it passes the containment test. What keeps
  // it from being cropped is that it is not a rectangle of five points.
  const Points sevenPoints = {OdGePoint2d(-100, -100), OdGePoint2d(100, -100), OdGePoint2d(100, 100),
                              OdGePoint2d(0, 120),     OdGePoint2d(-100, 100), OdGePoint2d(-110, 0),
                              OdGePoint2d(-100, -100)};
  // The content's box grown by a thousandth of its size on each side.
  const Points content = {OdGePoint2d(-0.003, -0.002), OdGePoint2d(3.003, -0.002), OdGePoint2d(3.003, 2.002),
                          OdGePoint2d(-0.003, 2.002), OdGePoint2d(-0.003, -0.002)};
  struct Case
  {
    const char* name;
    Points clip;
    bool crop;
    Points expected;
  };
  const Case cases[] = {
      {"cropped to the content", around, true, content},
      {"cropping off keeps the rectangle", around, false, around},
      {"a clip through the content stays", cutting, true, cutting},
      {"seven points are never cropped", sevenPoints, true, sevenPoints},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Attach clipped;
    clipped.file = "b.dgn";
    clipped.clip = c.clip;
    OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {clipped}), 2, c.crop);
    auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
    ASSERT_EQ(inserts.size(), 1u);
    // The clip is not in the block but in a spatial filter attached to the block reference.
    // Attachments can so share a block and still be cut differently.
    OdDbSpatialFilterPtr filter =
        OdDbSpatialFilter::cast(OdDbSpatialFilter::filterOf(inserts[0].get()).openObject().get());
    ASSERT_FALSE(filter.isNull());
    EXPECT_TRUE(filter->isEnabled());
    EXPECT_FALSE(filter->isInverted());
    OdGiClipBoundary boundary;
    ASSERT_TRUE(filter->getDefinition(boundary));
    // The closing point is kept in the filter, so a rectangle comes back with five points. The
    // sizes are asserted because the loop below indexes both lists together.
    ASSERT_EQ(boundary.m_Points.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_TRUE(boundary.m_Points[i].isEqualTo(c.expected[i], OdGeTol(1e-9)))
          << i << ": " << boundary.m_Points[i].x << " " << boundary.m_Points[i].y;
  }
}

TEST_F(ReferenceImport, AMaskClipGivesAnInvertedFilter)
{
  writeDgn("b.dgn", 3, {});
  Attach masked;
  masked.file = "b.dgn";
  // A separator first: the loop after it is a mask, what it covers hidden.
  masked.clip = {OdGePoint2d(2e200, 0), OdGePoint2d(1, 0.5), OdGePoint2d(2, 0.5), OdGePoint2d(2, 1.5),
                 OdGePoint2d(1, 1.5), OdGePoint2d(1, 0.5)};
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {masked}));
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 1u);
  OdDbSpatialFilterPtr filter =
      OdDbSpatialFilter::cast(OdDbSpatialFilter::filterOf(inserts[0].get()).openObject().get());
  ASSERT_FALSE(filter.isNull());
  // A loop that hides what it covers has the same boundary form as one that shows it; the inverted
  // flag is what tells the two apart.
  EXPECT_TRUE(filter->isInverted());
}

TEST_F(ReferenceImport, TheReferenceIsOnTheLayerOfItsAttachmentsLevel)
{
  writeDgn("b.dgn", 3, {});
  Attach onLevel, onNone;
  onLevel.file = onNone.file = "b.dgn";
  onLevel.level = "Refs";
  onNone.masterOrigin = OdGePoint3d(50, 0, 0);
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {onLevel, onNone}));
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 2u);
  EXPECT_EQ(inserts[0]->layer(), OdString(L"Refs"));
  // An attachment without a level has no layer to take, so its reference lands on layer "0". The
  // two attachments in one file show that the layer of the first does not carry over to the
  // second.
  EXPECT_EQ(inserts[1]->layer(), OdString(L"0"));
}

TEST_F(ReferenceImport, AnAttachmentOnALevelSwitchedOffComesOnlyWhileInvisibleElementsAreImported)
{
  writeDgn("b.dgn", 3, {});
  Attach hidden;
  hidden.file = "b.dgn";
  hidden.level = "Off";
  hidden.levelDisplayed = false;
  const std::string host = writeDgn("a.dgn", 0, {hidden});
  // The display flag of the attachment itself is on in both passes; only its level is switched
  // off. The same host file is used twice, so the import setting alone decides between no
  // reference and one.
  for (bool dropInvisible : {true, false})
  {
    SCOPED_TRACE(dropInvisible);
    OdDbDatabasePtr db = run(host, 2, true, dropInvisible, 0);
    EXPECT_EQ(entitiesOf<OdDbBlockReference>(db->getModelSpaceId()).size(), dropInvisible ? 0u : 1u);
  }
}

TEST_F(ReferenceImport, AnAttachmentWithoutClipIsNotFiltered)
{
  writeDgn("b.dgn", 3, {});
  Attach plain;
  plain.file = "b.dgn";
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {plain}));
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 1u);
  // No filter object is made when there are no clip points, rather than one with an empty
  // boundary.
  EXPECT_TRUE(OdDbSpatialFilter::filterOf(inserts[0].get()).isNull());
}

TEST_F(ReferenceImport, AFoundDrawingOfAnotherNameIsNotAttached)
{
  // Both drawings exist, so the refusal further down cannot come from a file that fails to open;
  // it comes from the name of the file found.
  writeDxf("other.dxf");
  writeDxf("plan.dxf");
  // kOdRxAttach makes the smart pointer take over the reference the new object starts with instead
  // of adding another. This local hides the fixture's `services` within the test; run and warned
  // still use the fixture's.
  OdSmartPtr<RedirectingServices> services(new OdRxObjectImpl<RedirectingServices>(), kOdRxAttach);
  services->asked = L"plan.dxf";
  services->answer = OdString((folder / "other.dxf").string().c_str());
  Attach redirected;
  redirected.file = "plan.dxf";
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {redirected}), 2, true, false, 255, services.get());
  ASSERT_FALSE(db.isNull());
  // A file of another name counts as not found: "other.dxf" answers for "plan.dxf", so nothing is
  // attached and the warning gives the name that was asked for.
  EXPECT_TRUE(entitiesOf<OdDbBlockReference>(db->getModelSpaceId()).empty());
  EXPECT_TRUE(warned("Reference file not found: plan.dxf"));

  // The same name in other letters is the file named.
  services->answer = OdString((folder / "plan.dxf").string().c_str());
  // The comparison of names ignores case: "plan.dxf" is accepted for "PLAN.DXF". `asked` has to
  // change together with the attachment, since RedirectingServices compares the name as it is
  // written.
  redirected.file = "PLAN.DXF";
  services->asked = L"PLAN.DXF";
  db = run(writeDgn("a.dgn", 0, {redirected}), 2, true, false, 255, services.get());
  EXPECT_EQ(entitiesOf<OdDbBlockReference>(db->getModelSpaceId()).size(), 1u);
}

TEST_F(ReferenceImport, ALayoutTheDrawingLacksSkipsThatAttachmentOnly)
{
  writeDxf("site.dxf");
  Attach badLayout, whole;
  // The attachment with the unknown layout comes first, so the one reference that is made shows
  // that the second attachment was still handled.
  badLayout.file = whole.file = "site.dxf";
  badLayout.model = "NoSuchLayout";
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {badLayout, whole}));
  ASSERT_FALSE(db.isNull());
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 1u);
  OdDbBlockTableRecordPtr xref = OdDbBlockTableRecord::cast(inserts[0]->blockTableRecord().openObject().get());
  EXPECT_TRUE(xref->isFromExternalReference());
  // The failure is reported under the class name of the element that could not be imported, which
  // is what the warning is searched for.
  EXPECT_TRUE(warned("OdDgReferenceAttachmentHeader"));
}

TEST_F(ReferenceImport, ALayoutOfADxfDrawingBecomesABlockOfItsViewportsClipped)
{
  const fs::path source = fs::path(VT_TESTDATA) / "dxf/ezdxf/uncommon.dxf";
  if (!fs::is_regular_file(source))
    GTEST_SKIP() << "no test data";
  // The attachment names the file without a folder, so the copy goes beside the host file, where
  // the other fixtures also lie.
  fs::copy_file(source, folder / "uncommon.dxf");
  // The floating viewport of the layout, as the drawing holds it.
  OdDbDatabasePtr drawing = dbServices.readFile(OdString(source.string().c_str()));
  OdDbLayoutPtr sheet = OdDbLayout::cast(drawing->findLayoutNamed(L"Layout1").openObject().get());
  ASSERT_FALSE(sheet.isNull());
  auto sheetViewports = entitiesOf<OdDbViewport>(sheet->getBlockTableRecordId());
  // The first viewport of the layout is the one of the sheet itself and the second the floating
  // one. The expected rectangle below is computed from the second.
  ASSERT_EQ(sheetViewports.size(), 2u);
  const OdDbViewportPtr sheetViewport = sheetViewports[1];
  Attach first, second;
  first.file = second.file = "uncommon.dxf";
  first.model = second.model = "Layout1";
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {first, second}));
  ASSERT_FALSE(db.isNull());
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 2u);
  // Two attachments of the same layout do not share a block: the first gets the plain name of the
  // file and the second the name with "_2" added.
  const char* const names[] = {"uncommon", "uncommon_2"};
  for (int i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    OdDbBlockTableRecordPtr layout = OdDbBlockTableRecord::cast(inserts[i]->blockTableRecord().openObject().get());
    ASSERT_FALSE(layout.isNull());
    EXPECT_EQ(layout->getName(), OdString(names[i]));
    EXPECT_FALSE(layout->isFromExternalReference());
    // The sheet's own viewport shows nothing; the floating one an external
    // reference cut to its rectangle.
    auto views = entitiesOf<OdDbBlockReference>(layout->objectId());
    // Although the layout has two viewports, its block holds one reference, as the sheet's own
    // viewport gives none.
    ASSERT_EQ(views.size(), 1u);
    OdDbBlockTableRecordPtr xref = OdDbBlockTableRecord::cast(views[0]->blockTableRecord().openObject().get());
    EXPECT_TRUE(xref->isFromExternalReference());
    // The external reference inside a layout block is named after that block with "_viewport_1"
    // added, so the two layout blocks have "uncommon_viewport_1" and "uncommon_2_viewport_1".
    EXPECT_EQ(xref->getName(), OdString(names[i]) + L"_viewport_1");
    OdDbSpatialFilterPtr filter =
        OdDbSpatialFilter::cast(OdDbSpatialFilter::filterOf(views[0].get()).openObject().get());
    ASSERT_FALSE(filter.isNull());
    OdGiClipBoundary boundary;
    ASSERT_TRUE(filter->getDefinition(boundary));
    // The boundary of a viewport has its four corners without a closing point, unlike the five
    // points that come from the clip of an attachment.
    ASSERT_EQ(boundary.m_Points.size(), 4u);
    // The corners of the viewport on the sheet, lower left first, turning
    // clockwise.
    const OdGePoint2d lo(sheetViewport->centerPoint().x - sheetViewport->width() / 2,
                         sheetViewport->centerPoint().y - sheetViewport->height() / 2);
    const OdGePoint2d hi(lo.x + sheetViewport->width(), lo.y + sheetViewport->height());
    // The corners follow from centre and size. With centre (5, 4), width 6 and height 2, lo is (2,
    // 3) and hi is (8, 5), and the order is (2, 3), (2, 5), (8, 5), (8, 3).
    const OdGePoint2d corners[4] = {lo, OdGePoint2d(lo.x, hi.y), hi, OdGePoint2d(hi.x, lo.y)};
    for (int k = 0; k < 4; ++k)
      EXPECT_TRUE(boundary.m_Points[k].isEqualTo(corners[k], OdGeTol(1e-9))) << k;
  }
}

TEST_F(ReferenceImport, AnUnderlayTakesTheAttachmentsScaleAndMasterOrigin)
{
  writeDgn("b.dgn", 3, {});
  Attach scaled;
  scaled.file = "b.dgn";
  scaled.scale = 2.0;
  scaled.masterOrigin = OdGePoint3d(10, 0, 0);
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {scaled}), 3);
  auto underlays = entitiesOf<OdDbDgnReference>(db->getModelSpaceId());
  ASSERT_EQ(underlays.size(), 1u);
  // The reference origin of b (its global origin: 0 here) lands on the
  // master origin, and lengths double.
  const OdGeMatrix3d m = underlays[0]->transform();
  // transformBy changes the point in place, so the message prints the transformed origin and not
  // the zero point.
  OdGePoint3d origin = OdGePoint3d::kOrigin;
  EXPECT_TRUE(origin.transformBy(m).isEqualTo(OdGePoint3d(10, 0, 0), OdGeTol(1e-6))) << origin.x << " " << origin.y;
  OdGeVector3d unit = OdGeVector3d::kXAxis;
  // The length of the transformed x axis gives the scale without the offset, because a vector is
  // not affected by the translation part of the matrix.
  EXPECT_NEAR(unit.transformBy(m).length(), 2.0, 1e-9);
}

TEST_F(ReferenceImport, AForeignReferenceInFeetIsScaledByAFootAgainstOneInMetres)
{
  writeDxf("site.dxf");
  Attach metres, feet;
  metres.file = feet.file = "site.dxf";
  metres.units = 1;
  feet.units = 12;
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {metres, feet}));
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 2u);
  // The quotient of the two factors is compared rather than each one. Whatever the host's units
  // contribute is the same in both and cancels, which leaves the length of a foot in metres.
  EXPECT_NEAR(inserts[1]->scaleFactors().sx / inserts[0]->scaleFactors().sx, 0.3048, 1e-12);
}

TEST_F(ReferenceImport, WithoutAnImporterAReferenceBecomesABlock)
{
  writeDgn("b.dgn", 3, {});
  Attach plain;
  plain.file = "b.dgn";
  const std::string host = writeDgn("a.dgn", 0, {plain});
  // There is no importer here that would load the DGN module, so the test holds a scope of its own
  // for as long as it uses the database.
  OdDgModuleScope dgnModule;
  OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
  OdDgDatabasePtr dgnDb = dgnServices->createDatabase();
  dgnDb->readFile(OdString(host.c_str()));
  OdSmartPtr<OdDgModel> model = OdDgModel::cast(dgnDb->getDefaultModelId().openObject().get());
  OdDgElementPtr attachment;
  // Attachments are found among the control elements of the model. The loop ends at the first one,
  // and `attachment` keeps it open for the call below.
  for (OdDgElementIteratorPtr it = model->createControlElementsIterator(); !it->done() && attachment.isNull();
       it->step())
  {
    OdDgElementPtr e = it->item().openObject();
    if (!e.isNull() && e->isKindOf(OdDgReferenceAttachmentHeader::desc()))
      attachment = e;
  }
  ASSERT_FALSE(attachment.isNull());
  OdDbDatabasePtr db = dbServices.createDatabase();
  OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
  ASSERT_EQ(currentImporter(), nullptr);
  // Without an importer to ask, the mode falls back to 2, which is why the attachment becomes a
  // block in this test.
  EXPECT_EQ(referenceImportMode(), 2);
  referenceAttachmentImporter()->runImport(attachment.get(), space.get());
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 1u);
  // Outside a run no element carries an importer, so the block stays
  // empty; it is named after the referenced model all the same.
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(inserts[0]->blockTableRecord().openObject().get());
  ASSERT_FALSE(block.isNull());
  EXPECT_FALSE(block->isFromExternalReference());
  EXPECT_FALSE(block->getName().isEmpty());
  EXPECT_EQ(getXRefImportDepth(), 0u);
  EXPECT_EQ(currentImportContext(), nullptr);
}

TEST_F(ReferenceImport, TheBlockOfAModelTakesTheModelsNameOrTheNextFreeNumberedOne)
{
  const std::string referenced = writeDgn("b.dgn", 1, {});
  std::string modelName;
  {
    // The name of the default model is chosen by the library, so it is read back from the file
    // instead of being written into the test. The inner scope closes the database and the module
    // before the imports begin.
    OdDgModuleScope dgnModule;
    OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
    OdDgDatabasePtr dgnDb = dgnServices->createDatabase();
    dgnDb->readFile(OdString(referenced.c_str()));
    OdSmartPtr<OdDgModel> model = OdDgModel::cast(dgnDb->getDefaultModelId().openObject().get());
    modelName = OdAnsiString(model->getName()).c_str();
  }
  ASSERT_FALSE(modelName.empty());
  struct Case
  {
    std::vector<std::string> present;
    std::string expected;
  };
  // With only the model's name taken, the block gets "_1" after it; with that taken too, it gets
  // "_2". The numbering takes the first free number, and the block already present under the plain
  // name is left alone and not filled.
  const Case cases[] = {
      {{}, modelName},
      {{modelName}, modelName + "_1"},
      {{modelName, modelName + "_1"}, modelName + "_2"},
  };
  Attach plain;
  plain.file = "b.dgn";
  const std::string host = writeDgn("a.dgn", 0, {plain});
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.expected);
    // Each case starts from a new drawing. A block made by an earlier case would otherwise count
    // as a taken name and shift the number.
    OdDbDatabasePtr db = dbServices.createDatabase();
    OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
    for (const std::string& name : c.present)
    {
      OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
      block->setName(OdString(name.c_str()));
      blocks->add(block.get());
    }
    // The result is not needed, since the run fills the drawing passed in.
    run(host, 2, true, false, 255, nullptr, db.get());
    auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
    ASSERT_EQ(inserts.size(), 1u);
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(inserts[0]->blockTableRecord().openObject().get());
    EXPECT_EQ(std::string(OdAnsiString(block->getName()).c_str()), c.expected);
  }
}

TEST_F(ReferenceImport, ADwgDrawingIsAttachedUnderItsNameWithoutTheExtension)
{
  // Attaching the whole drawing reads nothing of it.
  { std::ofstream(folder / "Site Plan.dwg") << "not read"; }
  // The file holds plain text and not a drawing, so the import could not pass if it tried to open
  // it. Its presence under the right name is enough.
  Attach dwg;
  dwg.file = "Site Plan.dwg";
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {dwg}));
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 1u);
  OdDbBlockTableRecordPtr xref = OdDbBlockTableRecord::cast(inserts[0]->blockTableRecord().openObject().get());
  EXPECT_TRUE(xref->isFromExternalReference());
  // The space in the file name is kept in the block name; only the extension goes.
  EXPECT_EQ(std::string(OdAnsiString(xref->getName()).c_str()), "Site Plan");
}

TEST_F(ReferenceImport, AReferencedFilesSharedCellsComeWithIt)
{
  Extras withDoor;
  withDoor.door = true;
  // The file has no lines of its own in the model, so the line counted at the end can only come
  // from the shared cell.
  writeDgn("b.dgn", 0, {}, withDoor);
  Attach plain;
  plain.file = "b.dgn";
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {plain}));
  auto outer = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(outer.size(), 1u);
  auto cells = entitiesOf<OdDbBlockReference>(outer[0]->blockTableRecord());
  // The content is nested: the host's reference leads to the block of b, which holds a reference
  // to "Door", whose block holds the line.
  ASSERT_EQ(cells.size(), 1u);
  OdDbBlockTableRecordPtr door = OdDbBlockTableRecord::cast(cells[0]->blockTableRecord().openObject().get());
  ASSERT_FALSE(door.isNull());
  EXPECT_EQ(std::string(OdAnsiString(door->getName()).c_str()), "Door");
  EXPECT_EQ(linesIn(door->objectId()), 1u);
}

TEST_F(ReferenceImport, AReferencedUnitSizeSharedCellPlacesTheOtherSharedCellsItHolds)
{
  Extras withFrame;
  withFrame.door = true;
  withFrame.frameAroundDoor = true;
  writeDgn("b.dgn", 0, {}, withFrame);
  Attach plain;
  plain.file = "b.dgn";
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {plain}));
  auto outer = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(outer.size(), 1u);
  OdDbObjectId frameId;
  // The block of b holds a reference to "Door" as well as one to "_Frame", so the frame is picked
  // by its name and not by its position.
  for (const auto& cell : entitiesOf<OdDbBlockReference>(outer[0]->blockTableRecord()))
  {
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(cell->blockTableRecord().openObject().get());
    if (!block.isNull() && std::string(OdAnsiString(block->getName()).c_str()) == "_Frame")
      frameId = block->objectId();
  }
  ASSERT_FALSE(frameId.isNull());
  // The frame has one line of its own. A count of two would mean that the door's line had been
  // copied into it instead of being reached through a reference.
  EXPECT_EQ(linesIn(frameId), 1u);
  // The door inside the frame is a reference to the door's own block, with
  // the door's line in it.
  auto inner = entitiesOf<OdDbBlockReference>(frameId);
  ASSERT_EQ(inner.size(), 1u);
  OdDbBlockTableRecordPtr door = OdDbBlockTableRecord::cast(inner[0]->blockTableRecord().openObject().get());
  ASSERT_FALSE(door.isNull());
  EXPECT_EQ(std::string(OdAnsiString(door->getName()).c_str()), "Door");
  EXPECT_EQ(linesIn(door->objectId()), 1u);
}

namespace
{
// Stands in for the importer of linear dimensions: a drawing dimension
// between the first two points and the association record of its
// associated points, left in the import context as a dimension's import
// leaves them for the association step.
class RecordingDimensionImportPE : public OdDgnImportPE
{
public:
  // The ASSERT macros leave this function at once when they fail, which works because it returns
  // nothing. The points are read by index, so the dimension needs at least two.
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override
  {
    OdDgDimension* dim = dynamic_cast<OdDgDimension*>(element);
    ASSERT_TRUE(dim);
    OdDbRotatedDimensionPtr made = OdDbRotatedDimension::createObject();
    made->setXLine1Point(dim->getPoint(0).getPoint());
    made->setXLine2Point(dim->getPoint(1).getPoint());
    // The dimension goes into its block first, because the pending record is filed under its
    // object id, which it gets there.
    const OdDbObjectId id = owner->appendOdDbEntity(made.get());
    std::map<OdUInt32, OdDgAssocPointRootPtr> roots;
    ASSERT_TRUE(collectAssocPointRoots(element, roots));
    PendingDimAssociation record;
    // The roots are keyed by the index of the dimension point. An index past the slots of the
    // record is passed over instead of being written out of range.
    for (const auto& root : roots)
      if (root.first < record.slots.size())
        record.slots[root.first] = root.second;
    // No association object is made here. The id and the record wait in the import context until
    // the association step of the referenced file takes them up.
    addPendingDimAssociation(id, record);
  }
};
} // namespace

TEST_F(ReferenceImport, AReferencedFilesAssociatedDimensionIsAssociatedInsideItsBlockOnce)
{
  Extras withDimension;
  withDimension.dimensionOnFirstLine = true;
  writeDgn("b.dgn", 2, {}, withDimension);
  Attach a;
  a.file = "b.dgn";
  // The same file is attached twice in different places. The block is shared, so the dimension in
  // it must be imported and associated once and not once per attachment.
  Attach again = a;
  again.masterOrigin = OdGePoint3d(50, 0, 0);
  const std::string hostPath = writeDgn("a.dgn", 1, {a, again});
  // Registered on the class by its address, so it is declared outside the loop and outlives both
  // registrations.
  RecordingDimensionImportPE recorder;
  for (const bool breakThem : {false, true})
  {
    SCOPED_TRACE(breakThem ? "associations broken" : "associations kept");
    OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
    OdDgDatabasePtr host = dgnServices->readFile(OdString(hostPath.c_str()));
    ASSERT_FALSE(host.isNull());
    OdDbDatabasePtr db = dbServices.createDatabase();
    OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
    // The importer is built directly and not through the module, so that the test can replace the
    // handling of one dimension class between registering and walking the references.
    DgnImporter importer;
    importer.properties()->putAt(OdString("BreakDimensionAssociation"), box(OdVariant(breakThem)).get());
    {
      DgnImportContextScope run(&importer, false);
      registerElementImportPEs(false);
      // The extension now on this class is taken off and the recorder put in its place. This comes
      // after registerElementImportPEs, so the recorder is what the class carries when the
      // references are walked.
      OdDgDimSizeArrow::desc()->delX(OdDgnImportPE::desc());
      OdDgDimSizeArrow::desc()->addX(OdDgnImportPE::desc(), &recorder);
      // An association the host itself left pending is the host's: the
      // referenced file's step neither makes nor drops it.
      addPendingDimAssociation(OdDbObjectId(), PendingDimAssociation());
      OdSmartPtr<OdDgModel> model = OdDgModel::cast(host->getDefaultModelId().openObject().get());
      // The run is reduced to the attachments: the host's own line is not imported, so the
      // entities examined below all come from b.
      for (OdDgElementIteratorPtr it = model->createControlElementsIterator(); !it->done(); it->step())
      {
        OdDgElementPtr e = it->item().openObject();
        if (OdDgReferenceAttachmentHeader::cast(e.get()).get())
          referenceAttachmentImporter()->runImport(e.get(), space.get());
      }
      // The count covers the empty record added above. Zero would mean the referenced file had
      // consumed the host's pending work, and more than one that it had left its own behind.
      EXPECT_EQ(getPendingDimAssociationCount(), 1u);
      // The leftover record and the registrations are removed inside the context scope, so the
      // second pass starts from the same state as the first.
      clearPendingDimAssociations();
      unregisterElementImportPEs();
    }
    auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
    ASSERT_EQ(inserts.size(), 2u);
    ASSERT_EQ(inserts[0]->blockTableRecord(), inserts[1]->blockTableRecord());
    const OdDbObjectId blockId = inserts[0]->blockTableRecord();
    auto dimensions = entitiesOf<OdDbDimension>(blockId);
    ASSERT_EQ(dimensions.size(), 1u);
    ASSERT_EQ(entitiesOf<OdDbLine>(blockId).size(), 2u);
    // The association is looked up from the dimension. When associations are to be broken there is
    // none, although the dimension itself is still in the block.
    const OdDbObjectId assocId = OdDbDimAssoc::dimAssocOf(dimensions[0].get());
    if (breakThem)
    {
      EXPECT_TRUE(assocId.isNull());
      continue;
    }
    OdDbDimAssocPtr assoc = OdDbDimAssoc::cast(assocId.openObject().get());
    ASSERT_FALSE(assoc.isNull());
    // Both points name the line of the block, which carries the association.
    OdDbObjectId named;
    for (int i = 0; i < 2; ++i)
    {
      OdDbOsnapPointRefPtr ref = OdDbOsnapPointRef::cast(assoc->pointRef(i).get());
      ASSERT_FALSE(ref.isNull()) << i;
      const OdDbObjectIdArray& path = ref->mainEntity().objectIds();
      // A path of one id names the line directly. A line seen from outside through the block
      // reference would need a longer path, so this shows that the association lies within the
      // block.
      ASSERT_EQ(path.size(), 1u) << i;
      // On the second pass `named` still holds the line found for the first point. Both points
      // were associated with the ends of one line, so the two ids must agree.
      if (i == 1)
        EXPECT_EQ(path.last(), named);
      named = path.last();
      OdDbLinePtr target = OdDbLine::cast(named.openObject().get());
      ASSERT_FALSE(target.isNull()) << i;
      EXPECT_EQ(target->ownerId(), blockId) << i;
    }
    // The line has to know the association in order to notify it when it changes. Both points
    // refer to the same line, yet the association may be registered there only once.
    const OdDbObjectIdArray reactors = named.openObject()->getPersistentReactors();
    EXPECT_EQ(std::count(reactors.begin(), reactors.end(), assocId), 1);
  }
}

TEST(ReferenceClip, ARectangleIsInsideABoundaryOnlyWhenNoEdgeCrossesAndItLiesWithin)
{
  // Adds the first point again at the end, the closed form in which the clip loops are stored. It
  // reads the first element, so the list must not be empty.
  auto closed = [](std::initializer_list<OdGePoint2d> pts) {
    OdArray<OdGePoint2d> out;
    for (const OdGePoint2d& p : pts)
      out.append(p);
    out.append(*pts.begin());
    return out;
  };
  const OdArray<OdGePoint2d> square =
      closed({OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 10), OdGePoint2d(0, 10)});
  // An L whose notch cuts into the box of the rectangle below.
  const OdArray<OdGePoint2d> ell = closed({OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 5),
                                           OdGePoint2d(5, 5), OdGePoint2d(5, 10), OdGePoint2d(0, 10)});
  struct Case
  {
    const char* name;
    OdArray<OdGePoint2d> rectangle;
    OdArray<OdGePoint2d> boundary;
    bool inside;
  };
  // Both halves of the rule are needed. The far rectangle is crossed by no edge and fails only
  // because it lies outside. In the L, the rectangle from (2, 2) to (8, 8) starts within the
  // boundary, but the edge at y = 5 between x = 5 and x = 10 cuts it at x = 8. The one up to (9,
  // 4) stays below that edge.
  const Case cases[] = {
      {"well inside", closed({OdGePoint2d(2, 2), OdGePoint2d(8, 2), OdGePoint2d(8, 8), OdGePoint2d(2, 8)}), square,
       true},
      {"sticking out", closed({OdGePoint2d(2, 2), OdGePoint2d(12, 2), OdGePoint2d(12, 8), OdGePoint2d(2, 8)}),
       square, false},
      {"far away", closed({OdGePoint2d(20, 20), OdGePoint2d(30, 20), OdGePoint2d(30, 30), OdGePoint2d(20, 30)}),
       square, false},
      {"crossed by the notch", closed({OdGePoint2d(2, 2), OdGePoint2d(8, 2), OdGePoint2d(8, 8), OdGePoint2d(2, 8)}),
       ell, false},
      {"in the foot of the L", closed({OdGePoint2d(1, 1), OdGePoint2d(9, 1), OdGePoint2d(9, 4), OdGePoint2d(1, 4)}),
       ell, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isRectangleInsideBoundary(c.rectangle, c.boundary), c.inside);
  }
  // A boundary without points cannot be answered with yes or no, so it is an error instead of
  // false.
  EXPECT_THROW(isRectangleInsideBoundary(square, OdArray<OdGePoint2d>()), OdError);
}

TEST(ReferenceUnderlay, TheTransformReadsBackAsSetAndSkewIsRefused)
{
  OdDbDgnReferencePtr underlay = OdDbDgnReference::createObject();
  // The placements combine offset, uniform scale, rotation about z, rotation about a slanted axis
  // and a mirroring. The mirrored one changes handedness, which a position, a rotation and a
  // positive scale alone could not give back.
  const OdGeMatrix3d placements[] = {
      OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)) * OdGeMatrix3d::scaling(2.0),
      OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3)) * OdGeMatrix3d::rotation(0.7, OdGeVector3d::kZAxis) *
          OdGeMatrix3d::scaling(0.5),
      OdGeMatrix3d::rotation(0.3, OdGeVector3d(1, 1, 0)) * OdGeMatrix3d::mirroring(OdGePlane(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis)),
  };
  for (const OdGeMatrix3d& m : placements)
  {
    underlay->setTransform(m);
    EXPECT_TRUE(underlay->transform().isEqualTo(m, OdGeTol(1e-9)));
  }
  OdGeMatrix3d skew;
  // The matrix starts as the identity. This entry sends the y axis to (0.5, 1, 0), which is no
  // longer perpendicular to the x axis.
  skew(0, 1) = 0.5;
  // At this point the underlay holds the last placement of the loop. The comparison after the
  // throw shows that a refused matrix leaves the earlier one whole and not half overwritten.
  const OdGeMatrix3d before = underlay->transform();
  EXPECT_THROW(underlay->setTransform(skew), OdError);
  EXPECT_TRUE(underlay->transform().isEqualTo(before, OdGeTol(1e-12)));
}

TEST(ReferenceUnits, ForeignUnitCodesGiveTheirLengthInMetres)
{
  // Codes the function has no length for, such as 0, 3 and 99, give 1.0, so the scale of the
  // attachment is then left as it is. Code 12 gives 0.3048, the quotient seen in the test with
  // metres and feet.
  const std::pair<int, double> cases[] = {{2, 0.1},     {4, 1e-6},      {5, 0.001},  {6, 0.01},
                                          {8, 1000.0},  {9, 2.54e-8},   {10, 2.54e-5}, {11, 0.0254},
                                          {12, 0.3048}, {13, 0.9144},   {14, 1609.344}, {3, 1.0},
                                          {1, 1.0},     {0, 1.0},       {99, 1.0}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(referenceUnitToMeters(c.first), c.second) << c.first;
}

TEST_F(ReferenceImport, RealDrawingsWithReferencesConvertAndReportWhatIsMissing)
{
  const std::string dir = std::string(VT_TESTDATA) + "/dgn/v8/mspython/";
  if (!fs::is_directory(dir))
    GTEST_SKIP() << "no test data";
  struct Case
  {
    const char* file;
    size_t attachmentsMissing;
  };
  // ref4's two and problem_dims's and leader_only's one reference lie
  // outside the test data. leader's 21 attachments lie in its first model,
  // not the active one that fills model space; its sheet "Sheet", which the
  // run (paper models on) makes a layout, attaches one file that lies
  // outside the test data.
  const Case cases[] = {{"ref4.dgn", 2}, {"problem_dims.dgn", 1}, {"leader_only.dgn", 1}, {"leader.dgn", 1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.file);
    // Warnings pile up over the cases, so each case counts from the number there were before its
    // run.
    const size_t before = services->warnings().size();
    OdDbDatabasePtr db = run(dir + c.file);
    ASSERT_FALSE(db.isNull());
    size_t reported = 0;
    std::string missing;
    for (size_t i = before; i < services->warnings().size(); ++i)
      if (services->warnings()[i].find("Reference file not found") != std::string::npos)
      {
        ++reported;
        // Collected only to be printed with a failure, which then names the files that were
        // reported.
        missing += services->warnings()[i] + "\n";
      }
    EXPECT_EQ(reported, c.attachmentsMissing) << missing;
  }
  // Reference.dgn shows a model of its own file: one block reference to it.
  OdDbDatabasePtr db = run(dir + "Reference.dgn");
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 1u);
  // The number of entities is left open; the point is that the block was filled even though the
  // reference leads back to the file being imported.
  EXPECT_GT(entitiesOf<OdDbEntity>(inserts[0]->blockTableRecord()).size(), 0u);
}

TEST(ReferenceClipLoops, PolylinesJoinWhereTheyMeetAndMeshesAndShellsGiveTheirOutlines)
{
  typedef std::vector<OdGePoint3d> Points;
  // a to d are the corners of the unit square in order, and e lies apart from them, so a stroke
  // that starts there cannot continue one that ends at a corner.
  const OdGePoint3d a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0), e(5, 5, 0);
  struct Case
  {
    const char* name;
    std::function<void(OdClippingBoundaryCreate::Loops&)> feed;
    std::vector<OdUInt32> counts;
    Points points;
  };
  // `counts` holds the number of points of each loop and `points` holds the points of all loops
  // one after another. Counts of 2 and 3 therefore split five points into the first two and the
  // last three.
  const Case cases[] = {
      {"a stroke going on extends the loop",
       [&](OdClippingBoundaryCreate::Loops& l) {
         // The second stroke begins at b, where the first ends. The shared point is stored once,
         // so two and three points give a single loop of four.
         const OdGePoint3d p1[] = {a, b}, p2[] = {b, c, d};
         l.polylineProc(2, p1);
         l.polylineProc(3, p2);
       },
       {4},
       {a, b, c, d}},
      {"a stroke elsewhere starts a loop",
       [&](OdClippingBoundaryCreate::Loops& l) {
         // The end c of the second stroke plays no part: the join is decided by its start e, which
         // is not the end of the first stroke.
         const OdGePoint3d p1[] = {a, b}, p2[] = {e, c};
         l.polylineProc(2, p1);
         l.polylineProc(2, p2);
       },
       {2, 2},
       {a, b, e, c}},
      {"a closed stroke from the end starts a loop",
       [&](OdClippingBoundaryCreate::Loops& l) {
         // The second stroke starts at the end of the first, but it also returns to its own start.
         // It is a loop in itself and joining it would lose that, so b appears twice.
         const OdGePoint3d p1[] = {a, b}, p2[] = {b, c, b};
         l.polylineProc(2, p1);
         l.polylineProc(3, p2);
       },
       {2, 3},
       {a, b, b, c, b}},
      {"single points are ignored",
       [&](OdClippingBoundaryCreate::Loops& l) { l.polylineProc(1, &a); },
       {},
       {}},
      {"a mesh of three by two gives the outline of its first cell",
       [&](OdClippingBoundaryCreate::Loops& l) {
         // The grid is stored row by row with two points a row: a b, d c, e e. The first cell is
         // walked around as a, b, c, d and closed with a, which makes five points; the row of e is
         // not used.
         const OdGePoint3d grid[] = {a, b, d, c, e, e};
         l.meshProc(3, 2, grid);
       },
       {5},
       {a, b, c, d, a}},
      {"a shell gives a loop per face; a face past the list ends it",
       [&](OdClippingBoundaryCreate::Loops& l) {
         const OdGePoint3d vertices[] = {a, b, c, d, e};
         // Each face is its number of vertices followed by their indices. The first reads 3: 0 1 2
         // and gives a, b, c, a; the second 3: 2 3 4 and gives c, d, e, c. The third announces
         // nine indices with one entry left in the list of ten, so reading stops there and the
         // first two loops are kept.
         const OdInt32 faces[] = {3, 0, 1, 2, 3, 2, 3, 4, 9, 0};
         l.shellProc(5, vertices, 10, faces);
       },
       {4, 4},
       {a, b, c, a, c, d, e, c}},
  };
  for (const Case& k : cases)
  {
    SCOPED_TRACE(k.name);
    OdClippingBoundaryCreate::Loops loops;
    // A new collector is used for each case, since strokes fed to the same one would join or add
    // to the loops already there.
    k.feed(loops);
    EXPECT_EQ(loops.counts(), k.counts);
    ASSERT_EQ(loops.points().size(), k.points.size());
    for (size_t i = 0; i < k.points.size(); ++i)
      EXPECT_TRUE(loops.points()[i].isEqualTo(k.points[i])) << i;
  }
}

TEST(ReferenceClipLoops, AClipEntityDrawnThroughTheCollectorGivesItsOutline)
{
  OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setCenter(OdGePoint3d(10, 10, 0));
  circle->setRadius(5);
  OdClippingBoundaryCreate outline(0.005);
  outline.draw(circle.get());
  ASSERT_EQ(outline.loops().loopCount(), 1u);
  // More than 16 points rules out a coarse polygon, which could also have all its corners on the
  // circle and so pass the distance check below.
  ASSERT_GT(outline.loops().points().size(), 16u);
  for (const OdGePoint3d& p : outline.loops().points())
    EXPECT_NEAR(p.distanceTo(OdGePoint3d(10, 10, 0)), 5.0, 0.006);
}

TEST(ReferenceExtents, TheDrawnContentOfAReferenceGrowsByAThousandthOnEachSide)
{
  OdDbHostAppServices dbServices;
  OdDbDatabasePtr db = dbServices.createDatabase();
  OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(L"content");
  const OdDbObjectId blockId = blocks->add(block.get());
  OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(OdGePoint3d(0, 0, 0));
  line->setEndPoint(OdGePoint3d(10, 20, 0));
  block->appendOdDbEntity(line.get());
  OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
  OdDbBlockReferencePtr placed = OdDbBlockReference::createObject();
  space->appendOdDbEntity(placed.get());
  placed->setBlockTableRecord(blockId);
  // The line spans 10 by 20 in the block and is moved by 100 along x, so the drawn box runs from
  // (100, 0) to (110, 20). A thousandth of each size is 0.01 and 0.02, which gives (99.99, -0.02)
  // to (110.01, 20.02).
  placed->setPosition(OdGePoint3d(100, 0, 0));

  const OdGeExtents3d e = computeXRefBlockExtents(placed.get());
  EXPECT_TRUE(e.minPoint().isEqualTo(OdGePoint3d(99.99, -0.02, 0), OdGeTol(1e-9)))
      << e.minPoint().x << " " << e.minPoint().y;
  EXPECT_TRUE(e.maxPoint().isEqualTo(OdGePoint3d(110.01, 20.02, 0), OdGeTol(1e-9)))
      << e.maxPoint().x << " " << e.maxPoint().y;

  // An empty block draws nothing: the extents stay invalid.
  OdDbBlockTableRecordPtr empty = OdDbBlockTableRecord::createObject();
  empty->setName(L"empty");
  placed->setBlockTableRecord(blocks->add(empty.get()));
  const OdGeExtents3d none = computeXRefBlockExtents(placed.get());
  // Invalid extents have their maximum below their minimum. Growing them by a margin would not
  // make sense, and a caller has to recognise them before using the box.
  EXPECT_LT(none.maxPoint().x, none.minPoint().x);
}

TEST(ReferenceLevelMasks, AnAttachmentsMaskIsFoundByViewAndANestedOnesThroughTheOutermostOverride)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgModel> model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  OdSmartPtr<OdDgReferenceAttachmentHeader> outer = OdDgReferenceAttachmentHeader::createObject();
  OdSmartPtr<OdDgReferenceAttachmentHeader> inner = OdDgReferenceAttachmentHeader::createObject();
  model->addElement(outer.get());
  model->addElement(inner.get());
  // A mask that is told apart by its view alone; the tests compare the pointers to see which of
  // them was found.
  auto maskFor = [&](OdUInt16 view) {
    OdSmartPtr<OdDgLevelMask> mask = OdDgLevelMask::createObject();
    mask->setViewIndex(view);
    return mask;
  };
  OdSmartPtr<OdDgLevelMask> view0 = maskFor(0), view3 = maskFor(3);
  outer->addLevelMask(view0.get());
  outer->addLevelMask(view3.get());

  OdSmartPtr<OdDgLevelMask> found;
  EXPECT_TRUE(getReferenceLevelMask(outer.get(), 3, found));
  EXPECT_EQ(found.get(), view3.get());
  EXPECT_TRUE(getReferenceLevelMask(outer.get(), 0, found));
  EXPECT_EQ(found.get(), view0.get());
  // Cleared so that the two failing lookups can be seen to leave the result untouched instead of
  // returning the mask found last.
  found = nullptr;
  EXPECT_FALSE(getReferenceLevelMask(outer.get(), 5, found));
  // A negative view index matches none of the attachment's masks, even though masks for views 0
  // and 3 exist.
  EXPECT_FALSE(getReferenceLevelMask(outer.get(), -1, found));
  EXPECT_TRUE(found.isNull());

  // Nested below `outer`, `inner` is named by an override of `outer` whose
  // path ends with `inner`; its own masks no longer count.
  OdSmartPtr<OdDgReferenceOverride> override = OdDgReferenceOverride::createObject();
  outer->add(override.get());
  // The path holds the handle of `inner`, so the masks added to this override are those the outer
  // attachment keeps for it.
  ASSERT_EQ(override->setPath({inner->elementId().getHandle()}), eOk);
  OdSmartPtr<OdDgLevelMask> nested2 = maskFor(2);
  override->add(nested2.get());
  // A mask for the same view on `inner` itself. If an attachment's own masks still counted while
  // it is nested, this one could be returned instead of `nested2`.
  OdSmartPtr<OdDgLevelMask> own2 = maskFor(2);
  inner->addLevelMask(own2.get());
  DgnReferenceNestingScope entry(L"outer", OdDgElementId(), OdDgElementId(), outer->elementId(), 1, OdString(),
                                 OdDgElementId());
  ASSERT_TRUE(entry.entered());
  EXPECT_TRUE(getReferenceLevelMask(inner.get(), 2, found));
  EXPECT_EQ(found.get(), nested2.get());
  // `outer` has a mask for view 3 of its own, but it speaks for `outer` and is not handed down to
  // `inner`.
  EXPECT_FALSE(getReferenceLevelMask(inner.get(), 3, found));

  // While `inner`'s own model is walked it is the last entry: its mask is
  // looked for with that entry set aside, which is back afterwards.
  pushXRefImport(L"inner", OdDgElementId(), OdDgElementId(), inner->elementId(), 1, OdString());
  found = nullptr;
  // With `inner` itself as the last entry, the lookup takes it for the enclosing attachment and
  // finds nothing. getCurrentReferenceLevelMask sets that entry aside first, so `outer` is the
  // enclosing one again.
  EXPECT_FALSE(getReferenceLevelMask(inner.get(), 2, found));
  EXPECT_TRUE(getCurrentReferenceLevelMask(inner.get(), 2, found));
  EXPECT_EQ(found.get(), nested2.get());
  // The entry that was set aside has to return with its attachment, as the walk of `inner`'s model
  // goes on after the lookup.
  ASSERT_EQ(getXRefImportDepth(), 2u);
  EXPECT_EQ(getXRefImportAttachment(1), inner->elementId());
  // Pairs with the explicit push above. It has to come before the end of the test, where the scope
  // object `entry` gives up its own place below it.
  popXRefImport();
}

TEST(ReferenceLevelMasks, InAViewANestedMaskIsFoundInsideTheGroupOrProxyOfTheEnclosingAttachment)
{
  enum class Holder
  {
    group,
    proxy
  };
  // The view can keep nested masks in either of two kinds of element. Both are built from the same
  // parts and have to lead to the same answer.
  for (Holder holder : {Holder::group, Holder::proxy})
  {
    SCOPED_TRACE(holder == Holder::group ? "mask group" : "complex proxy");
    OdDgModuleScope module;
    OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
    OdDgDatabasePtr db = services->createDatabase();
    db->initialize();
    OdSmartPtr<OdDgModel> model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
    OdSmartPtr<OdDgReferenceAttachmentHeader> outer = OdDgReferenceAttachmentHeader::createObject();
    OdSmartPtr<OdDgReferenceAttachmentHeader> inner = OdDgReferenceAttachmentHeader::createObject();
    OdSmartPtr<OdDgReferenceAttachmentHeader> other = OdDgReferenceAttachmentHeader::createObject();
    model->addElement(outer.get());
    model->addElement(inner.get());
    model->addElement(other.get());
    OdDgViewGroupPtr group = OdDgViewGroup::cast(model->getViewGroup(true).openObject().get());
    ASSERT_FALSE(group.isNull());
    OdDgViewPtr view = OdDgView::cast(group->getAt(0).openObject().get());
    ASSERT_FALSE(view.isNull());
    const OdUInt64 outerHandle = outer->elementId().getHandle();
    const OdUInt64 innerHandle = inner->elementId().getHandle();

    // What the view keeps for `other` comes first and holds a mask for
    // `inner` as well: only the holder of the enclosing attachment counts.
    auto addHolder = [&](OdUInt64 handle) {
      OdDgElementPtr e;
      if (holder == Holder::group)
      {
        // In the group form the attachment is named by a handle property; in the proxy form its
        // handle is the last entry of the path.
        OdDgReferenceAttachmentLevelMaskGroupPtr g = OdDgReferenceAttachmentLevelMaskGroup::createObject();
        view->add(g.get());
        g->setReferenceAttachHandle(handle);
        e = g.get();
      }
      else
      {
        e = dgntest::newAttachPathProxy({0x99, handle});
        view->add(e.get());
      }
      OdSmartPtr<OdDgLevelMask> mask = OdDgLevelMask::createObject();
      // Here the mask says which nested attachment it is for through this handle. The view needs
      // no index, as the mask already lies inside the view.
      mask->setLevelTableHandle(innerHandle);
      // The mask is added with the holder as its owner and is then also listed among the holder's
      // children, so it can be reached from either side.
      db->addElement(mask.get(), 0, e->elementId());
      e->appendChildId(mask->elementId());
      return mask;
    };
    // Added first on purpose: a search that took the first mask for `inner` in the view, without
    // asking whose holder it is in, would return this one.
    OdSmartPtr<OdDgLevelMask> decoy = addHolder(other->elementId().getHandle());
    OdSmartPtr<OdDgLevelMask> kept = addHolder(outerHandle);
    ASSERT_NE(decoy.get(), kept.get());

    DgnImportContextScope run(nullptr, false);
    // The lookup reads the current view from the import context, so the context scope has to be
    // open by now. The view index passed below is -1, which leaves this view as the place to
    // search.
    setCurrentView(view.get());
    DgnReferenceNestingScope entry(L"outer", OdDgElementId(), OdDgElementId(), outer->elementId(), 1, OdString(),
                                   OdDgElementId());
    ASSERT_TRUE(entry.entered());
    OdSmartPtr<OdDgLevelMask> found;
    EXPECT_TRUE(getReferenceLevelMask(inner.get(), -1, found));
    EXPECT_EQ(found.get(), kept.get());
    // Inside the holder of `outer` no mask is kept for `outer` itself.
    found = nullptr;
    EXPECT_FALSE(getReferenceLevelMask(outer.get(), -1, found));
    EXPECT_TRUE(found.isNull());
    // The context must not go on pointing to a view whose database is closed at the end of this
    // pass.
    setCurrentView(nullptr);
  }
}

TEST(ReferenceClip, AnInvertedFilterHidesWhatLiesInsideItsBoundary)
{
  OdDbHostAppServices dbServices;
  OdDbDatabasePtr db = dbServices.createDatabase();
  OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(L"content");
  const OdDbObjectId blockId = blocks->add(block.get());
  // One line lies within the square from 0 to 3 and the other well outside. Neither touches the
  // boundary, so each is drawn whole or not at all.
  const OdGePoint3d ends[2][2] = {{OdGePoint3d(1, 1, 0), OdGePoint3d(2, 2, 0)},
                                  {OdGePoint3d(10, 10, 0), OdGePoint3d(11, 11, 0)}};
  for (const auto& e : ends)
  {
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(e[0]);
    line->setEndPoint(e[1]);
    block->appendOdDbEntity(line.get());
  }
  OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject(OdDb::kForWrite).get());
  OdDbBlockReferencePtr placed = OdDbBlockReference::createObject();
  space->appendOdDbEntity(placed.get());
  placed->setBlockTableRecord(blockId);

  // The square is given by its four corners without a closing point.
  OdGiClipBoundary square;
  for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(3, 0), OdGePoint2d(3, 3), OdGePoint2d(0, 3)})
    square.m_Points.append(p);
  for (bool inverted : {false, true})
  {
    SCOPED_TRACE(inverted);
    // The second pass sets a filter on a reference that already has one from the first, so the new
    // setting has to take the place of the old.
    setSpatialFilter(placed.get(), square, inverted);
    OdDbSpatialFilterPtr filter = OdDbSpatialFilter::cast(OdDbSpatialFilter::filterOf(placed.get()).openObject(OdDb::kForWrite).get());
    filter->setInverted(inverted);
    // The extents are taken from what is drawn through the filter, which makes them a measure of
    // which line came through.
    const OdGeExtents3d drawn = computeXRefBlockExtents(placed.get());
    // Only the line the clip keeps is drawn: inside the square, or outside.
    const OdGePoint3d& kept = inverted ? ends[1][0] : ends[0][0];
    // The kept line runs over 1 in x, from 1 to 2 or from 10 to 11. The tolerance of 0.01 leaves
    // room for the thousandth by which the extents are enlarged.
    EXPECT_NEAR(drawn.minPoint().x, kept.x, 0.01) << drawn.minPoint().x << " " << drawn.maxPoint().x;
    EXPECT_NEAR(drawn.maxPoint().x, kept.x + 1, 0.01);
  }
}

TEST(ReferencePalette, AdjustmentsDarkenAndGreyEveryEntryAndValuesOutOfRangeChangeNothing)
{
  // (200, 100, 50) with red in the low byte.
  const OdUInt32 colour = 200u | (100u << 8) | (50u << 16);
  struct Case
  {
    double a, b;
    OdUInt32 expected;
  };
  // The first percentage darkens: 50 halves (200, 100, 50) to (100, 50, 25), and 50.9 does the
  // same because the fraction is dropped. The second draws the channels towards the largest: 50
  // takes 100 halfway to 200, giving 150, and 50 to 125. With both, 62.5 is cut to 62. A
  // percentage of 101 or -1 leaves the colours as they are.
  const Case cases[] = {
      {50.0, 0.0, 100u | (50u << 8) | (25u << 16)},
      {50.9, 0.0, 100u | (50u << 8) | (25u << 16)},
      {0.0, 100.0, 200u | (200u << 8) | (200u << 16)},
      {0.0, 50.0, 200u | (150u << 8) | (125u << 16)},
      {50.0, 50.0, 100u | (75u << 8) | (62u << 16)},
      {101.0, 0.0, colour},
      {0.0, -1.0, colour},
      {0.0, 0.0, colour},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
    // The function works on a bare pointer and changes the palette in place, so the buffer must
    // have room for all 256 entries.
    std::vector<OdUInt32> palette(256, colour);
    adjustReferencePalette(palette.data(), c.a, c.b);
    for (OdUInt32 v : palette)
      ASSERT_EQ(v, c.expected);
  }
}

TEST(ReferencePalette, TheAttachmentsValueAdjustmentHalvesTheReferencedFilesPalette)
{
  OdDgModuleScope dgnModule;
  OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
  OdDgDatabasePtr host = dgnServices->createDatabase();
  host->initialize();
  OdDgDatabasePtr referenced = dgnServices->createDatabase();
  referenced->initialize();
  OdSmartPtr<OdDgModel> model = OdDgModel::cast(host->getDefaultModelId().openObject(kDgForWrite).get());
  OdSmartPtr<OdDgReferenceAttachmentHeader> plain = OdDgReferenceAttachmentHeader::createObject();
  model->addElement(plain.get());
  OdSmartPtr<OdDgReferenceAttachmentHeader> darker = OdDgReferenceAttachmentHeader::createObject();
  model->addElement(darker.get());
  ASSERT_TRUE(darker->setValueAdjustment(50.0));

  std::vector<OdUInt32> own(256), halved(256);
  // A null attachment, a null database or a null buffer is answered with false, so a caller has to
  // look at the result before using the palette.
  EXPECT_FALSE(getAdjustedReferencePalette(nullptr, referenced.get(), own.data()));
  EXPECT_FALSE(getAdjustedReferencePalette(plain.get(), nullptr, own.data()));
  EXPECT_FALSE(getAdjustedReferencePalette(plain.get(), referenced.get(), nullptr));
  ASSERT_TRUE(getAdjustedReferencePalette(plain.get(), referenced.get(), own.data()));
  ASSERT_TRUE(getAdjustedReferencePalette(darker.get(), referenced.get(), halved.data()));
  int coloured = 0;
  for (int i = 0; i < 256; ++i)
    for (int shift : {0, 8, 16})
    {
      const OdUInt32 c = (own[i] >> shift) & 0xFF;
      // Halving is done per channel in whole numbers, so an odd value loses its remainder: 255
      // becomes 127.
      EXPECT_EQ((halved[i] >> shift) & 0xFF, c / 2) << i;
      coloured += c != 0;
    }
  // Zero halves to zero, so a palette that is all black would pass the comparison without showing
  // anything. The count of non-zero channels rules that out.
  EXPECT_GT(coloured, 100);
}

TEST(ReferenceColours, AFileWithItsOwnTableKeepsTheHostColoursOnlyWhenV7OrNestedTwice)
{
  OdDgModuleScope dgnModule;
  OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
  OdDgDatabasePtr referenced = dgnServices->createDatabase();
  referenced->initialize();
  EXPECT_TRUE(keepsHostColors(nullptr, 1));
  // Whether a new database has a colour table element depends on the library, so the test takes
  // the branch that fits. With a table, the host's colours are kept from depth 2 on and not at
  // depth 1.
  if (referenced->getColorTableElement().isNull())
  {
    // Without a table of its own the file brings the default palette at
    // any depth.
    EXPECT_FALSE(keepsHostColors(referenced.get(), 1));
    EXPECT_FALSE(keepsHostColors(referenced.get(), 3));
  }
  else
  {
    EXPECT_FALSE(keepsHostColors(referenced.get(), 1));
    EXPECT_TRUE(keepsHostColors(referenced.get(), 2));
  }
}

TEST(ReferenceLineStyles, TheScaleFollowsTheScaleFlagOrTheTwoBitMode)
{
  OdDgModuleScope dgnModule;
  OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
  OdDgDatabasePtr db = dgnServices->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgModel> model = OdDgModel::cast(db->getDefaultModelId().openObject(kDgForWrite).get());
  model->setAnnotationScale(2.0);
  OdSmartPtr<OdDgReferenceAttachmentHeader> a = OdDgReferenceAttachmentHeader::createObject();
  model->addElement(a.get());
  struct Case
  {
    bool byScale;
    int mode;
    double attachmentScale, hostScale, expected;
  };
  // With the flag set, the result is the annotation scale over the attachment's scale, 2 / 4 = 0.5
  // and 2 / 0.5 = 4, and mode and host scale do not matter. Without it the mode decides: 0 gives
  // the host scale 3, 1 gives 1, 2 gives the product 3 * 2 = 6 and 3 gives the annotation scale 2.
  // The attachment's scale is then not used.
  const Case cases[] = {
      {true, 0, 4.0, 3.0, 0.5}, {true, 2, 0.5, 3.0, 4.0}, {false, 0, 4.0, 3.0, 3.0},
      {false, 1, 4.0, 3.0, 1.0}, {false, 2, 4.0, 3.0, 6.0}, {false, 3, 4.0, 3.0, 2.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.byScale) + " mode " + std::to_string(c.mode));
    a->setLineStyleScaleByScaleFlag(c.byScale);
    a->setLineStyleScaleMode(c.mode);
    ASSERT_EQ(a->setScale(c.attachmentScale), eOk);
    EXPECT_DOUBLE_EQ(referenceLineStyleScale(a.get(), model.get(), c.hostScale), c.expected);
  }
}

TEST(ReferencedDrawings, TheDrawingGoesBesideTheOutputWithItsExtensionReplaced)
{
  struct Case
  {
    const char* referenced;
    const char* output;
    const char* expected;
  };
  // The folder comes from the output and the name from the referenced file, with either kind of
  // slash taken as a separator. An empty result means there is no place to write to, which is the
  // case without an output file and for the bare name "abc".
  const Case cases[] = {
      {"/data/in/plan.dgn", "/out/result.dxf", "/out/plan.dwg"},
      {"C:\\drawings\\plan.dgn", "/out/result.dxf", "/out/plan.dwg"},
      {"/data/in/plan.dgn", "", ""},
      {"abc", "/out/result.dxf", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(referencedDrawingPath(OdString(c.referenced), OdString(c.output)), OdString(c.expected)) << c.referenced;
}

TEST_F(ReferenceImport, ModeOneWritesTheReferencedFileAsADrawingAndAttachesIt)
{
  writeDgn("plan.dgn", 3, {});
  Attach a;
  a.file = "plan.dgn";
  // Three folders are kept apart, for the host, the referenced file and the output, so that the
  // place of the written drawing shows which of them was used.
  fs::create_directories(folder / "in");
  fs::create_directories(folder / "out");
  // writeDgn writes into the test folder, so the file is moved afterwards. The attachment names it
  // relative to the folder of the host.
  fs::rename(folder / "plan.dgn", folder / "in" / "plan.dgn");
  a.file = "in/plan.dgn";
  const std::string host = writeDgn("a.dgn", 1, {a});
  OdDbDatabasePtr db = outputDrawing("out/result.dxf");
  ASSERT_FALSE(db.isNull());
  // Mode 1 starts another import inside the running one. The number of loads is compared before
  // and after to show that this inner run leaves none behind.
  const OdUInt32 loads = odrxDynamicLinker()->numLoads(kOdDgnImportModuleName);
  run(host, 1, true, false, 255, nullptr, db.get());
  // The nested run gives back the module load it took.
  EXPECT_EQ(odrxDynamicLinker()->numLoads(kOdDgnImportModuleName), loads);
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 1u);
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(inserts[0]->blockTableRecord().openObject().get());
  ASSERT_FALSE(block.isNull());
  EXPECT_TRUE(block->isFromExternalReference());
  EXPECT_EQ(block->getName(), OdString("plan"));
  // Beside the output, not beside the referenced file nor the host file.
  EXPECT_FALSE(fs::exists(folder / "in" / "plan.dwg"));
  EXPECT_FALSE(fs::exists(folder / "plan.dwg"));
  const fs::path written = folder / "out" / "plan.dwg";
  // The external reference stores the full path of the drawing that was written, not just its
  // name.
  EXPECT_EQ(block->pathName(), OdString(written.string().c_str()));
  ASSERT_TRUE(fs::exists(written));
  OdDbDatabasePtr drawing = dbServices.readFile(OdString(written.string().c_str()));
  ASSERT_FALSE(drawing.isNull());
  // The drawing is opened on its own to show that it is complete: the three lines are in its model
  // space and not in a block.
  EXPECT_EQ(linesIn(drawing->getModelSpaceId()), 3u);
}

TEST_F(ReferenceImport, ModeOneAttachesADrawingTheServicesFindWithoutANestedRun)
{
  writeDgn("plan.dgn", 3, {});
  Attach a;
  a.file = "plan.dgn";
  const std::string host = writeDgn("a.dgn", 1, {a});
  OdDbDatabasePtr db = outputDrawing("result.dxf");
  ASSERT_FALSE(db.isNull());
  // The drawing that mode 1 would write is already there, beside the host and the output.
  const fs::path existing = folder / "plan.dwg";
  {
    // The inner braces close the stream, so the text is on disk before the import looks for the
    // file.
    std::ofstream marker(existing, std::ios::binary);
    marker << "kept as it is";
  }
  run(host, 1, true, false, 255, nullptr, db.get());
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 1u);
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(inserts[0]->blockTableRecord().openObject().get());
  EXPECT_TRUE(block->isFromExternalReference());
  std::ifstream in(existing, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The unchanged text proves two things: the file was not written over by a nested run, and
  // attaching it did not need it to be a valid drawing.
  EXPECT_EQ(content, "kept as it is");
}

TEST_F(ReferenceImport, ModeOneWithANamedGroupImportsTheModelAsABlock)
{
  writeDgn("plan.dgn", 3, {});
  Attach a;
  a.file = "plan.dgn";
  // A separate drawing would hold the whole model. An attachment that shows a named group is
  // therefore made as a block even with an output file, and no drawing is written for it.
  a.group = "Walls";
  OdDbDatabasePtr db = outputDrawing("result.dxf");
  ASSERT_FALSE(db.isNull());
  run(writeDgn("a.dgn", 1, {a}), 1, true, false, 255, nullptr, db.get());
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 1u);
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(inserts[0]->blockTableRecord().openObject().get());
  EXPECT_FALSE(block->isFromExternalReference());
  EXPECT_FALSE(fs::exists(folder / "plan.dwg"));
}

TEST_F(ReferenceImport, ModeOneWithoutAnOutputFileImportsTheModelAsABlockAndWritesNothing)
{
  writeDgn("plan.dgn", 3, {});
  Attach a;
  a.file = "plan.dgn";
  // No drawing is passed in, so the output has no file name and there is no folder to put a
  // separate drawing in. Mode 1 then gives the same result as mode 2.
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 1, {a}), 1);
  ASSERT_FALSE(db.isNull());
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 1u);
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(inserts[0]->blockTableRecord().openObject().get());
  EXPECT_FALSE(block->isFromExternalReference());
  EXPECT_EQ(linesIn(inserts[0]->blockTableRecord()), 3u);
  EXPECT_FALSE(fs::exists(folder / "plan.dwg"));
}

TEST_F(ReferenceImport, ModeOneEndsACycleThroughTwoFiles)
{
  Attach toB, toA;
  toB.file = "b.dgn";
  toA.file = "a.dgn";
  // The depth allows the files to follow each other many times over, so the end must come from the
  // cycle being recognised across the nested run.
  toB.nestDepth = toA.nestDepth = 99;
  writeDgn("b.dgn", 2, {toA});
  const std::string host = writeDgn("a.dgn", 1, {toB});
  OdDbDatabasePtr db = outputDrawing("result.dxf");
  ASSERT_FALSE(db.isNull());
  run(host, 1, true, false, 255, nullptr, db.get());
  EXPECT_EQ(linesIn(db->getModelSpaceId()), 1u);
  // The drawing of b is still written with its own two lines. What is dropped is the reference
  // from b back to a.
  ASSERT_TRUE(fs::exists(folder / "b.dwg"));
  OdDbDatabasePtr drawing = dbServices.readFile(OdString((folder / "b.dwg").string().c_str()));
  ASSERT_FALSE(drawing.isNull());
  EXPECT_EQ(linesIn(drawing->getModelSpaceId()), 2u);
}

TEST_F(ReferenceImport, AttachmentsThatDifferOnlyInTheirColourAdjustmentShareTheBlockMadeFirst)
{
  writeDgn("b.dgn", 1, {});
  Attach plain, darker;
  plain.file = darker.file = "b.dgn";
  darker.valueAdjustment = 50.0;
  // The plain attachment is first in the model, so the shared block is the one imported without an
  // adjustment.
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {plain, darker}));
  ASSERT_FALSE(db.isNull());
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 2u);
  // Both show the same model with the same levels and switches: the
  // colours are not part of the key, so they share the block made first.
  EXPECT_EQ(inserts[0]->blockTableRecord(), inserts[1]->blockTableRecord());
}

TEST_F(ReferenceImport, AValueAdjustmentDarkensTheColoursOfTheReferencedContent)
{
  Extras red;
  red.lineColor = 3;
  writeDgn("b.dgn", 1, {}, red);
  // The brightness (sum of the channels) of the colour the referenced line
  // gets under an attachment with the given value adjustment.
  auto brightness = [&](double valueAdjustment) {
    Attach a;
    a.file = "b.dgn";
    a.valueAdjustment = valueAdjustment;
    // The host is written again for each adjustment, while b.dgn stays the same, so a difference
    // in colour can only come from the attachment.
    OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {a}));
    EXPECT_FALSE(db.isNull());
    auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
    EXPECT_EQ(inserts.size(), 1u);
    // The lambda returns a value, so it cannot use the ASSERT macros and goes on after a failed
    // check. An empty list of references is therefore caught here, and missing lines give -1.
    auto lines = entitiesOf<OdDbLine>(inserts.empty() ? OdDbObjectId() : inserts[0]->blockTableRecord());
    EXPECT_EQ(lines.size(), 1u);
    if (lines.empty())
      return -1;
    const OdCmEntityColor c = lines[0]->entityColor();
    // The adjusted palette can only show in a colour stored on the line itself; a colour taken
    // from the layer would say nothing about it.
    EXPECT_TRUE(c.isByColor() || c.isByACI());
    return int(c.red()) + int(c.green()) + int(c.blue());
  };
  const int plain = brightness(-1.0);
  const int darker = brightness(60.0);
  // This stops the test when the lambda returned -1, and also when the colour is black, which no
  // adjustment could make darker.
  ASSERT_GT(plain, 0);
  EXPECT_LT(darker, plain);
}

namespace
{
// The properties of a level in which the comparison tests let two tables agree or differ; `name`
// is what pairs levels of different tables.
struct LevelFixture
{
  const char* name;
  OdUInt32 color;
  bool displayed;
};

// Adds the levels beside those the database already has after initialize. The table is open for
// writing until the function returns, so callers open it for reading afterwards.
void addLevels(OdDgDatabase* db, const std::vector<LevelFixture>& levels)
{
  OdSmartPtr<OdDgLevelTable> table = db->getLevelTable(kDgForWrite);
  for (const LevelFixture& l : levels)
  {
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::createObject();
    level->setName(OdString(l.name));
    level->setElementColorIndex(l.color);
    level->setIsDisplayed(l.displayed);
    table->add(level.get());
  }
}

// Returns a null pointer for a name the table does not have, so a test can check that a level is
// absent as well as present.
OdDgLevelTableRecordPtr levelNamed(const OdDgLevelTable* table, const char* name)
{
  const OdDgElementId id = table->getAt(OdString(name));
  return id.isNull() ? OdDgLevelTableRecordPtr() : OdDgLevelTableRecord::cast(id.openObject().get());
}

// b.dgn in `folder`: one line on "Walls", one on "Doors"; the result
// is the entry id of "Doors" (0 when it was not made).
OdUInt32 writeWallsAndDoors(const fs::path& folder)
{
  // Stays 0 when a level cannot be found, because the function then returns early without writing
  // the file. Callers check for that before they go on.
  OdUInt32 doors = 0;
  OdDgModuleScope dgnModule;
  OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
  OdDgDatabasePtr dgnDb = dgnServices->createDatabase();
  dgnDb->initialize();
  OdSmartPtr<OdDgModel> model = OdDgModel::cast(dgnDb->getDefaultModelId().openObject().get());
  addLevels(dgnDb.get(), {{"Walls", 1, true}, {"Doors", 1, true}});
  OdSmartPtr<OdDgLevelTable> levels = dgnDb->getLevelTable(kDgForRead);
  for (const char* name : {"Walls", "Doors"})
  {
    OdDgLevelTableRecordPtr level = levelNamed(levels.get(), name);
    EXPECT_FALSE(level.isNull()) << name;
    if (level.isNull())
      return 0;
    OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
    line->setEndPoint(OdGePoint2d(1, 1));
    model->addElement(line.get());
    // The two lines have the same points and differ only in their level, so hiding "Doors" shows
    // as one visible line less.
    line->setLevelEntryId(level->getEntryId());
    if (std::string(name) == "Doors")
      doors = level->getEntryId();
  }
  dgnDb->writeFile(OdString((folder / "b.dgn").string().c_str()));
  return doors;
}
} // namespace

TEST(ReferenceLevels, ATableEqualsTheFilesLevelsOnlyWhenEveryLevelAgreesWithItsNamesake)
{
  OdDgModuleScope dgnModule;
  OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
  OdDgDatabasePtr referenced = dgnServices->createDatabase();
  referenced->initialize();
  addLevels(referenced.get(), {{"Walls", 3, true}, {"Doors", 4, true}});
  struct Case
  {
    std::vector<LevelFixture> levels;
    bool equal;
  };
  // The comparison starts from the table's levels: a table with only "Walls" is equal although the
  // file also has "Doors". One level with another colour, with its display switched off or without
  // a namesake in the file is enough to make it unequal.
  const Case cases[] = {
      {{{"Walls", 3, true}}, true},
      {{{"Walls", 3, true}, {"Doors", 4, true}}, true},
      {{{"Walls", 5, true}}, false},
      {{{"Doors", 4, false}}, false},
      {{{"Windows", 3, true}}, false},
  };
  // The file's own table agrees with itself, and a missing database or table counts as unequal and
  // not as an error.
  EXPECT_TRUE(compareReferenceLevels(referenced.get(), referenced->getLevelTable(kDgForRead).get()));
  EXPECT_FALSE(compareReferenceLevels(nullptr, referenced->getLevelTable(kDgForRead).get()));
  EXPECT_FALSE(compareReferenceLevels(referenced.get(), nullptr));
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.levels.front().name + std::to_string(c.levels.front().color));
    OdDgDatabasePtr other = dgnServices->createDatabase();
    other->initialize();
    addLevels(other.get(), c.levels);
    OdSmartPtr<OdDgLevelTable> table = other->getLevelTable(kDgForRead);
    // The default level both files have agrees as well.
    EXPECT_EQ(compareReferenceLevels(referenced.get(), table.get()), c.equal);
  }
}

TEST(ReferenceLevels, AnOverriddenTableTakesTheSecondTablesNamesakesInTheFirstTablesOrder)
{
  OdDgModuleScope dgnModule;
  OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
  OdDgDatabasePtr host = dgnServices->createDatabase();
  host->initialize();
  OdDgDatabasePtr referenced = dgnServices->createDatabase();
  referenced->initialize();
  addLevels(host.get(), {{"Walls", 3, true}, {"Doors", 4, false}});
  addLevels(referenced.get(), {{"Doors", 9, true}, {"Roof", 2, true}});
  OdSmartPtr<OdDgLevelTable> first = host->getLevelTable(kDgForRead);
  OdSmartPtr<OdDgLevelTable> second = referenced->getLevelTable(kDgForRead);
  // "Walls" is only in the first table and keeps its colour 3. "Doors" is in both, so the second
  // table's version is taken, with colour 9 and displayed. "Roof" is only in the second and is
  // left out, which keeps the number of levels at that of the first.
  OdSmartPtr<OdDgLevelTable> merged = copyOverriddenLevelTable(first.get(), second.get());
  ASSERT_FALSE(merged.isNull());
  // The merged table belongs to the referenced file and not to the host, although the host's table
  // decides which levels it has.
  EXPECT_EQ(merged->database(), referenced.get());
  EXPECT_EQ(merged->getLevelCount(), first->getLevelCount());
  OdDgLevelTableRecordPtr walls = levelNamed(merged.get(), "Walls");
  OdDgLevelTableRecordPtr doors = levelNamed(merged.get(), "Doors");
  ASSERT_FALSE(walls.isNull());
  ASSERT_FALSE(doors.isNull());
  EXPECT_EQ(walls->getElementColorIndex(), 3u);
  EXPECT_EQ(doors->getElementColorIndex(), 9u);
  EXPECT_TRUE(doors->getIsDisplayed());
  EXPECT_TRUE(levelNamed(merged.get(), "Roof").isNull());
  EXPECT_THROW(copyOverriddenLevelTable(nullptr, second.get()), OdError);
  // Outside a nested reference the file's own table describes the levels.
  OdSmartPtr<OdDgModel> model = OdDgModel::cast(host->getDefaultModelId().openObject(kDgForWrite).get());
  OdSmartPtr<OdDgReferenceAttachmentHeader> a = OdDgReferenceAttachmentHeader::createObject();
  model->addElement(a.get());
  // The pointers are equal, so this is the file's table itself and not a copy of it.
  EXPECT_EQ(getReferenceLevelTable(a.get(), referenced.get()).get(), second.get());
}

TEST_F(ReferenceImport, TheAttachmentsLevelMaskForTheImportViewHidesLevelsAndGivesABlockOfItsOwn)
{
  // b.dgn: one line on "Walls", one on "Doors".
  const OdUInt32 doors = writeWallsAndDoors(folder);
  ASSERT_NE(doors, 0u);
  // a.dgn: the same file twice, once with a mask for view 3 that hides
  // "Doors".
  const std::string host = writeMaskedHost(doors, true);
  // The run is for view 3, the view of the mask, with invisible elements left out.
  OdDbDatabasePtr db = run(host, 2, true, true, 3);
  ASSERT_FALSE(db.isNull());
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 2u);
  // What a block holds depends on the levels shown, so the masked attachment cannot use the block
  // of the other even though file and model are the same.
  EXPECT_NE(inserts[0]->blockTableRecord(), inserts[1]->blockTableRecord());
  // Counts visible lines only, so the result is the same whether a line on a hidden level is left
  // out or imported as invisible.
  auto visibleLines = [](const OdDbObjectId& block) {
    size_t n = 0;
    for (const auto& line : entitiesOf<OdDbLine>(block))
      n += line->visibility() == OdDb::kVisible;
    return n;
  };
  EXPECT_EQ(visibleLines(inserts[0]->blockTableRecord()), 1u);
  EXPECT_EQ(visibleLines(inserts[1]->blockTableRecord()), 2u);
}

TEST_F(ReferenceImport, ModeOnesSeparateDrawingTakesTheAttachmentsLevelMaskForTheImportView)
{
  // b.dgn: one line on "Walls", one on "Doors".
  const OdUInt32 doors = writeWallsAndDoors(folder);
  ASSERT_NE(doors, 0u);
  // a.dgn: b.dgn once, with a mask for view 3 that hides "Doors". The
  // nested run that writes b.dwg walks b's model with the attachment as the
  // last entry of the list, set aside while its mask is looked for.
  const std::string host = writeMaskedHost(doors, false);
  fs::create_directories(folder / "out");
  OdDbDatabasePtr db = outputDrawing("out/result.dxf");
  ASSERT_FALSE(db.isNull());
  // View 3 and the setting for invisible elements are given to the outer run; the drawing below
  // shows that they also reach the nested run that writes b.dwg.
  run(host, 1, true, true, 3, nullptr, db.get());
  const fs::path written = folder / "out" / "b.dwg";
  ASSERT_TRUE(fs::exists(written));
  OdDbDatabasePtr drawing = dbServices.readFile(OdString(written.string().c_str()));
  ASSERT_FALSE(drawing.isNull());
  size_t visible = 0;
  for (const auto& line : entitiesOf<OdDbLine>(drawing->getModelSpaceId()))
    visible += line->visibility() == OdDb::kVisible;
  // Of the two lines in b, the one on "Doors" is hidden by the mask that the host's attachment
  // holds, not by anything in b itself.
  EXPECT_EQ(visible, 1u);
}

TEST_F(ReferenceImport, RealDrawingsUnderModeOneWriteTheirReferencesBesideTheOutputOnly)
{
  const std::string dir = std::string(VT_TESTDATA) + "/dgn/v8/mspython/";
  if (!fs::is_directory(dir))
    GTEST_SKIP() << "no test data";
  // The order of a directory listing is not defined, so the names are sorted before two listings
  // are compared.
  auto listing = [&]() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = listing();
  // What the references of a drawing became: per block reference, the
  // number of entities its block holds (-1 for an external reference).
  auto shown = [&](const std::string& file, int mode, OdDbDatabase* into) {
    // As the converter runs: view 0, invisible elements left out.
    OdDbDatabasePtr db = run(dir + file, mode, true, true, 0, nullptr, into);
    // The sizes come in the order of the references, so two runs can be compared as whole vectors.
    // This function returns a value, so a failed run is reported with EXPECT and ends in an empty
    // vector.
    std::vector<long> sizes;
    EXPECT_FALSE(db.isNull());
    if (db.isNull())
      return sizes;
    for (const auto& insert : entitiesOf<OdDbBlockReference>(db->getModelSpaceId()))
    {
      OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(insert->blockTableRecord().openObject().get());
      if (block->isFromExternalReference())
      {
        // The path is taken out as UTF-8 and read as such, so that names outside ASCII still lead
        // to the file. The drawing must exist and lie in the test's own folder.
        EXPECT_TRUE(fs::exists(fs::u8path(OdAnsiString(block->pathName(), CP_UTF_8).c_str())));
        EXPECT_EQ(fs::u8path(OdAnsiString(block->pathName(), CP_UTF_8).c_str()).parent_path(), folder);
        sizes.push_back(-1);
      }
      else
        sizes.push_back(long(entitiesOf<OdDbEntity>(insert->blockTableRecord()).size()));
    }
    return sizes;
  };
  for (const char* file : {"Reference.dgn", "AnnotationAttachment_Section_Plan_Elevantion.dgn"})
  {
    SCOPED_TRACE(file);
    const std::vector<long> blocks = shown(file, 2, nullptr);
    ASSERT_FALSE(blocks.empty());
    // At least one block must hold something; otherwise two runs that both import nothing would
    // agree in the comparison that follows.
    EXPECT_GT(*std::max_element(blocks.begin(), blocks.end()), 0);
    // Without an output file mode 1 has no place for drawings: blocks.
    EXPECT_EQ(shown(file, 1, nullptr), blocks);
  }
  // Reference.dgn shows another file: under mode 1 with an output file it
  // becomes a drawing beside that output.
  OdDbDatabasePtr output = outputDrawing("result.dxf");
  ASSERT_FALSE(output.isNull());
  const std::vector<long> drawings = shown("Reference.dgn", 1, output.get());
  // Exactly one of the references became an external drawing, counted by the -1 that stands for
  // it.
  EXPECT_EQ(std::count(drawings.begin(), drawings.end(), -1L), 1);
  // The real drawings are used where they lie, so a file written beside the referenced one instead
  // of beside the output would show up here.
  EXPECT_EQ(listing(), before);
}

TEST_F(ReferenceImport, AnAttachmentWithViewSwitchesOfItsOwnGetsABlockOfItsOwn)
{
  writeDgn("b.dgn", 2, {});
  Attach plain, own, ownAgain;
  plain.file = own.file = ownAgain.file = "b.dgn";
  own.ownViewFlags = ownAgain.ownViewFlags = true;
  // The own switches were written for host view 0, so the run has to import that view for them to
  // count.
  OdDbDatabasePtr db = run(writeDgn("a.dgn", 0, {plain, own, ownAgain}), 2, true, false, 0);
  ASSERT_FALSE(db.isNull());
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 3u);
  EXPECT_NE(inserts[0]->blockTableRecord(), inserts[1]->blockTableRecord());
  // The two attachments with the same switches share one block. The switches are thus part of what
  // identifies a block, and not a reason to make a new one for each attachment.
  EXPECT_EQ(inserts[1]->blockTableRecord(), inserts[2]->blockTableRecord());
  EXPECT_EQ(linesIn(inserts[1]->blockTableRecord()), 2u);
}

TEST(ReferenceLevels, ANestedAttachmentsLevelsComeFromTheTableTheHostKeepsForIt)
{
  OdDgModuleScope dgnModule;
  OdDgHostAppServicesPtr dgnServices = odDgCreateHostAppServices();
  OdDgDatabasePtr host = dgnServices->createDatabase();
  host->initialize();
  OdDgDatabasePtr referenced = dgnServices->createDatabase();
  referenced->initialize();
  addLevels(referenced.get(), {{"Walls", 3, true}});
  OdSmartPtr<OdDgModel> model = OdDgModel::cast(host->getDefaultModelId().openObject(kDgForWrite).get());
  OdSmartPtr<OdDgReferenceAttachmentHeader> a = OdDgReferenceAttachmentHeader::createObject();
  model->addElement(a.get());
  // This table is stored with the attachment in the host and is separate from the referenced
  // file's own. "Walls" is given another colour in it and "Extra" exists nowhere else, so it can
  // be told which table a level came from.
  OdSmartPtr<OdDgLevelTable> kept = a->getLevelTable(kDgForWrite);
  ASSERT_FALSE(kept.isNull());
  for (const LevelFixture& l : std::vector<LevelFixture>{{"Walls", 7, true}, {"Extra", 5, true}})
  {
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::createObject();
    level->setName(OdString(l.name));
    level->setElementColorIndex(l.color);
    kept->add(level.get(), true);
  }
  // The table was opened for writing and is let go before the lookups below read it.
  kept.release();

  // At the top of the chain the file's own table.
  EXPECT_EQ(getReferenceLevelTable(a.get(), referenced.get()).get(), referenced->getLevelTable(kDgForRead).get());
  // One entry in the nesting list is enough to make the attachment count as nested; from here on
  // the host's table for it is taken into account.
  DgnReferenceNestingScope entry(L"outer", OdDgElementId(), OdDgElementId(), OdDgElementId(), 1, OdString(),
                                 OdDgElementId());
  ASSERT_TRUE(entry.entered());
  OdSmartPtr<OdDgLevelTable> levels = getReferenceLevelTable(a.get(), referenced.get());
  ASSERT_FALSE(levels.isNull());
  EXPECT_NE(levels.get(), referenced->getLevelTable(kDgForRead).get());
  // The file's levels win over their namesakes; levels only the host keeps
  // come from its table.
  ASSERT_FALSE(levelNamed(levels.get(), "Walls").isNull());
  ASSERT_FALSE(levelNamed(levels.get(), "Extra").isNull());
  // Colour 3 is the file's and 7 the host's, so 3 shows that the file wins for a level both have.
  // "Extra" keeps the host's 5.
  EXPECT_EQ(levelNamed(levels.get(), "Walls")->getElementColorIndex(), 3u);
  EXPECT_EQ(levelNamed(levels.get(), "Extra")->getElementColorIndex(), 5u);
  // The merged table has "Extra", for which the file has no namesake, so it does not equal the
  // file's levels.
  EXPECT_FALSE(compareReferenceLevels(referenced.get(), levels.get()));
}

TEST(ReferenceProperties, ByteValuesKeepTheirUnsignedBitsAndOnlyVariantsAreVariants)
{
  // Values above 127 do not fit a signed byte as they are: 200 is held as -56, and the cast back
  // to unsigned gives 200 again. The list has values on both sides of that limit.
  for (OdUInt8 v : {OdUInt8(0), OdUInt8(3), OdUInt8(200), OdUInt8(255)})
  {
    OdRxObjectPtr boxed = makeUInt8Variant(v);
    EXPECT_EQ(static_cast<OdUInt8>(castToVariant(boxed.get())->getInt8()), v);
  }
  OdDbHostAppServices dbServices;
  OdDbHostAppServicesObjectPtr notAVariant = OdDbHostAppServicesObject::create(&dbServices);
  // An object of another class and a null pointer are both refused with an error, so a caller does
  // not get a null variant back.
  EXPECT_THROW(castToVariant(notAVariant.get()), OdError);
  EXPECT_THROW(castToVariant(nullptr), OdError);
}

TEST_F(ReferenceImport, ModeOneNeverAttachesTheOutputToItself)
{
  writeDgn("plan.dgn", 3, {});
  Attach a;
  a.file = "plan.dgn";
  const std::string host = writeDgn("a.dgn", 1, {a});
  // The output has the very path the drawing of plan.dgn would get: the same folder, the same name
  // and the extension dwg.
  OdDbDatabasePtr db = outputDrawing("plan.dwg");
  ASSERT_FALSE(db.isNull());
  // The case depends on the output knowing its own file name, so this is checked before the run.
  ASSERT_EQ(db->getFilename(), OdString((folder / "plan.dwg").string().c_str()));
  run(host, 1, true, false, 255, nullptr, db.get());
  auto inserts = entitiesOf<OdDbBlockReference>(db->getModelSpaceId());
  ASSERT_EQ(inserts.size(), 1u);
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(inserts[0]->blockTableRecord().openObject().get());
  // The model is brought in as a block with its three lines, as it is without an output file,
  // because writing or attaching "plan.dwg" would make the drawing refer to itself.
  EXPECT_FALSE(block->isFromExternalReference());
  EXPECT_EQ(linesIn(inserts[0]->blockTableRecord()), 3u);
}
