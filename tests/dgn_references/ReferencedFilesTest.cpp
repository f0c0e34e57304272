// Referenced files: the stored names found through the host services'
// confined search, the files read into databases of their own and shared
// by name, and every way an attachment stays unresolved without a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "cells/DgCellHeaderElements.h"
#include "cells/DgSharedCellElements.h"
#include "compaction/DgCompaction.h"
#include "references/DgReferenceCells.h"
#include "database/DgHostAppServices.h"
#include "elements/DgUnitDefinition.h"
#include "extensions/DgExtensionClasses.h"
#include "geometry/DgLinearElements.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "module/DgModule.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"
#include "references/DgReferenceClip.h"
#include "references/DgReferenceAttachment.h"
#include "models/DgReferenceMerge.h"
#include "models/DgViewClasses.h"
#include "levels/DgLevelMaskGroupElement.h"
#include "levels/DgLevelClasses.h"
#include "levels/DgLevelTable.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "tables/DgTables.h"

#include "ReferenceTestKit.h"

namespace fs = std::filesystem;
using R = OdDgReferenceResolution;

namespace
{
OdString str(const fs::path& p)
{
  return OdString(p.string().c_str());
}

// Attachments stored in the first model of a host file; the files they
// name are made by the tests in one folder.
class ReferencedFiles : public reftest::FileTest
{
protected:
  ReferencedFiles() : FileTest("vt_reffiles_") {}

  void SetUp() override
  {
    FileTest::SetUp();
    fs::create_directories(dir / "sub");
  }

  static void addLevel(OdDgDatabase* db, const char* name, OdUInt32 entry)
  {
    OdDgElementPtr table = db->getLevelTable(kDgOpenForWrite);
    OdDgElementPtr level = odDgCreateLevelRecord(OdString(name), entry);
    db->addElement(level.get(), 0, table->elementId());
    odDgAppendTableRecord(table.get(), level.get());
  }

  static void addLine(OdDgModel* m, double length)
  {
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(length, 0, 0));
    m->addElement(line.get());
  }

  // A file whose default model ("Model") holds one line of that length.
  void writeReferenced(const fs::path& path, double length)
  {
    OdDgDatabasePtr db = newDatabase();
    addLine(db->models().front().get(), length);
    db->writeFile(str(path));
  }

  struct Names
  {
    const char* file;
    const char* model;
    const char* full;
  };

  // A host file at `path` whose default model holds one attachment per
  // entry, then read back.
  OdDgDatabasePtr writeHost(const fs::path& path, const std::vector<Names>& names)
  {
    OdDgDatabasePtr db = newDatabase();
    OdDgModelPtr host = db->models().front();
    for (const Names& n : names)
    {
      OdDgReferenceFields f;
      f.flags2 = 1u << 1;
      f.nestDepth = 1;
      OdDgElementPtr a = odDgNewReferenceAttachment(f);
      a->setStringLinkageText(kDgRefFileName, OdString(n.file));
      if (n.model)
        a->setStringLinkageText(kDgRefModelName, OdString(n.model));
      if (n.full)
        a->setStringLinkageText(kDgRefFullFileName, OdString(n.full));
      host->addElement(a.get());
    }
    db->writeFile(str(path));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(str(path));
    return back;
  }

  static std::vector<OdDgElementPtr> attachments(OdDgDatabase* db)
  {
    std::vector<OdDgElementPtr> out;
    for (const OdDgModelPtr& m : db->models())
      for (const OdDgElementId& id : m->controlElementIds())
      {
        OdDgElementPtr e = id.openObject();
        if (!e.isNull() && e->getElementType() == 100)
          out.push_back(e);
      }
    return out;
  }

  static double lineLength(const OdDgModelPtr& m)
  {
    if (m.isNull())
      return -1;
    for (const OdDgElementId& id : m->graphicElementIds())
    {
      OdSmartPtr<OdDgLine3d> line = OdDgLine3d::cast(id.openObject().get());
      if (!line.isNull())
        return line->getEndPoint().x - line->getStartPoint().x;
    }
    return -1;
  }
};
} // namespace

TEST_F(ReferencedFiles, StoredNamesResolveToTheFileAndModelTheyName)
{
  writeReferenced(dir / "site.dgn", 10);
  writeReferenced(dir / "sub" / "deep.dgn", 3);
  std::ofstream(dir / "bad.dgn") << "this is no compound file";
  std::ofstream(dir / "plan.dwg") << "anything";
  writeReferenced(dir.parent_path() / "vt_reffiles_outside.dgn", 7);
  struct Case
  {
    Names names;
    R why;
    double length;  // of the line in the model shown; -1 for none
  } cases[] = {
      {{"site.dgn", nullptr, nullptr}, R::kLoaded, 10},
      {{"site.dgn", "Model", nullptr}, R::kLoaded, 10},
      {{"site", nullptr, nullptr}, R::kLoaded, 10},  // the extension is added
      {{"C:\\projects\\site.dgn", nullptr, nullptr}, R::kLoaded, 10},
      {{"sub\\deep.dgn", nullptr, nullptr}, R::kLoaded, 3},
      {{"site.dgn", "NoSuchModel", nullptr}, R::kLoaded, -1},  // no fall-back to the default model
      {{"missing.dgn", nullptr, nullptr}, R::kNotFound, -1},
      {{"missing.dgn", nullptr, "site.dgn"}, R::kLoaded, 10},  // the full file name is tried next
      {{"missing.dgn", nullptr, "/etc/passwd"}, R::kNotFound, -1},
      {{"../vt_reffiles_outside.dgn", nullptr, nullptr}, R::kNotFound, -1},
      {{"bad.dgn", nullptr, nullptr}, R::kLoadFailed, -1},
      {{"plan.dwg", nullptr, nullptr}, R::kUnloadable, -1},
  };
  std::vector<Names> names;
  for (const Case& c : cases)
    names.push_back(c.names);
  OdDgDatabasePtr host = writeHost(dir / "host.dgn", names);
  std::vector<OdDgElementPtr> found = attachments(host.get());
  ASSERT_EQ(names.size(), found.size());
  for (std::size_t i = 0; i < found.size(); ++i)
  {
    SCOPED_TRACE(cases[i].names.file);
    R why = R::kNotAttachment;
    OdDgDatabasePtr db = odDgReferenceGetReferencedDatabase(*found[i], &why);
    EXPECT_EQ(cases[i].why, why);
    EXPECT_EQ(why == R::kLoaded, !db.isNull());
    if (!db.isNull())
    {
      EXPECT_NE(host.get(), db.get());
      // A parent only while a keeper lives; the read links the host all
      // the same.
      EXPECT_EQ(nullptr, db->getParentDatabase());
      EXPECT_EQ(host.get(), OdDgReferenceDatabaseRegistry::of(*db).loadedBy());
    }
    EXPECT_EQ(cases[i].length, lineLength(odDgReferenceGetReferencedModel(*found[i])));
  }
  fs::remove(dir.parent_path() / "vt_reffiles_outside.dgn");
}

namespace
{
struct DrawingReads
{
  int calls = 0;
  OdString path;
  int shareMode = -1;
  bool multiThreaded = true;
  bool fail = false;
  OdDgDatabasePtr answer;
};
DrawingReads g_reads;

class ReadingDwgExtension : public OdDgDwgReferenceAttachmentPE
{
public:
  void drawReferencedDrawing(OdDgDatabase*, OdDgDatabase*, const OdString&, bool, OdGiWorldDraw*) const override {}
  double getDrawingUnitsFactor(OdDgDatabase*, OdDgDatabase*) const override { return 1.0; }
  void applyLevelsToLayers(OdDgDatabase*, OdDgLevelTable*) const override {}
  void importLayersAsLevels(OdDgDatabase* referenced, OdDgLevelTable* levels) const override
  {
    EXPECT_EQ(g_reads.answer.get(), referenced);
    OdDgElementPtr layer = odDgCreateLevelRecord(OdString("Layer 0"), 10);
    levels->database()->addElement(layer.get(), 0, levels->elementId());
    odDgAppendTableRecord(levels, layer.get());
  }
  OdDgDatabasePtr loadReferencedDrawing(OdDgDatabase*, const OdString& path, int shareMode,
                                        bool multiThreaded) const override
  {
    ++g_reads.calls;
    g_reads.path = path;
    g_reads.shareMode = shareMode;
    g_reads.multiThreaded = multiThreaded;
    if (g_reads.fail)
      throw OdError(eFileNotFound);
    return g_reads.answer;
  }
};
} // namespace

TEST_F(ReferencedFiles, ADrawingIsReadByItsModuleWhenOneIsRegistered)
{
  std::ofstream(dir / "plan.dwg") << "anything";
  std::ofstream(dir / "other.DXF") << "anything";
  OdDgDatabasePtr read = services->createDatabase();
  const struct
  {
    const char* file;
    bool registered;
    bool fail;
    OdDgDatabase* answer;
    R why;
  } cases[] = {
      {"plan.dwg", true, false, read.get(), R::kLoaded},
      {"other.DXF", true, true, nullptr, R::kUnloadable},   // the module throws
      {"plan.dwg", true, false, nullptr, R::kUnloadable},   // the module reads nothing
      {"plan.dwg", false, false, read.get(), R::kUnloadable}, // no module
  };
  OdRxObjectPtr extension = OdRxObjectImpl<ReadingDwgExtension>::createObject();
  for (const auto& c : cases)
  {
    SCOPED_TRACE(std::string(c.file) + (c.registered ? " registered" : ""));
    g_reads = DrawingReads();
    g_reads.fail = c.fail;
    g_reads.answer = c.answer;
    OdDgDatabasePtr host = writeHost(dir / "host.dgn", {{c.file, nullptr, nullptr}});
    OdDgElementPtr a = attachments(host.get()).front();
    if (c.registered)
      OdDgReferenceAttachmentHeader::desc()->addX(OdDgDwgReferenceAttachmentPE::desc(), extension.get());
    R why = R::kNotAttachment;
    OdDgDatabasePtr shown = odDgReferenceGetReferencedDatabase(*a, &why);
    // Asked again: the database kept, or the failure; the module is not
    // asked a second time.
    R again = R::kNotAttachment;
    OdDgDatabasePtr second = odDgReferenceGetReferencedDatabase(*a, &again);
    // A drawing shows no DGN model; its layers fill a level table only
    // asked for to be changed, known by the attachment's names.
    EXPECT_TRUE(odDgReferenceGetReferencedModel(*a).isNull());
    OdDgReferenceAttachmentHeader& header = static_cast<OdDgReferenceAttachmentHeader&>(*a);
    if (c.why == R::kLoaded)
    {
      EXPECT_TRUE(header.getLevelTable(kDgForRead).isNull());
      OdDgLevelTablePtr layers = header.getLevelTable(kDgForWrite);
      ASSERT_FALSE(layers.isNull());
      EXPECT_FALSE(odDgLevelTableGetAt(layers.get(), OdString("Layer 0")).isNull());
      EXPECT_EQ(OdString(c.file), layers->getReferenceFileName());
      EXPECT_TRUE(layers->getReferenceModelName().isEmpty());
      // The host's mode does not reach a drawing the module read.
      shown->setMultithreadingMode(1);
      host->setMultithreadingMode(1);
      host->setMultithreadingMode(0);
      EXPECT_EQ(1, shown->getMultithreadingMode());
    }
    if (c.registered)
      OdDgReferenceAttachmentHeader::desc()->delX(OdDgDwgReferenceAttachmentPE::desc());
    EXPECT_EQ(c.why, why);
    EXPECT_EQ(c.why, again);
    EXPECT_EQ(c.why == R::kLoaded ? c.answer : nullptr, shown.get());
    EXPECT_EQ(shown.get(), second.get());
    EXPECT_EQ(c.registered ? 1 : 0, g_reads.calls);
    if (c.registered)
    {
      EXPECT_EQ(32, g_reads.shareMode);
      EXPECT_EQ(services->multiThreadedLoad(), g_reads.multiThreaded);
      EXPECT_NE(std::wstring::npos, g_reads.path.toStdWString().find(OdString(c.file).toStdWString()));
    }
  }
  g_reads = DrawingReads();
}

TEST_F(ReferencedFiles, AttachmentsOfTheHostFileShowTheHost)
{
  writeReferenced(dir / "site.dgn", 10);
  // The names that show the host are those whose search finds the host's
  // own file; the links of a read take the same names for the host's own.
  const struct
  {
    const char* file;
    bool host;
  } named[] = {{"", true}, {"host.dgn", true}, {"D:\\elsewhere\\host.dgn", true}, {"host", true},
               {"HOST.dgn", false},  // another file where names keep their case
               {"host.dgn.dgn", false}};
  std::vector<Names> names;
  for (const auto& n : named)
    names.push_back({n.file, nullptr, nullptr});
  OdDgDatabasePtr host = writeHost(dir / "host.dgn", names);
  const std::vector<OdDgElementPtr> hosted = attachments(host.get());
  ASSERT_EQ(hosted.size(), names.size());
  for (std::size_t i = 0; i < hosted.size(); ++i)
  {
    SCOPED_TRACE(named[i].file);
    R why = R::kNotAttachment;
    OdDgDatabasePtr shown = odDgReferenceGetReferencedDatabase(*hosted[i], &why);
    EXPECT_EQ(named[i].host, shown.get() == host.get());
    EXPECT_EQ(named[i].host ? R::kHostFile : R::kNotFound, why);
    EXPECT_EQ(named[i].host, odDgReferenceNamesHostFile(OdString(named[i].file), host->getFilename()));
  }
  // A file of the bare name beside the host is found before the host, and
  // shown, though the name reads like the host's.
  const fs::path beside = dir / "beside";
  fs::create_directories(beside);
  writeReferenced(beside / "host", 7);
  for (const char* file : {"host", "D:\\elsewhere\\host"})
  {
    SCOPED_TRACE(file);
    OdDgDatabasePtr again = writeHost(beside / "host.dgn", {{file, nullptr, nullptr}});
    OdDgElementPtr near = attachments(again.get()).front();
    R why = R::kNotAttachment;
    OdDgDatabasePtr shown = odDgReferenceGetReferencedDatabase(*near, &why);
    ASSERT_FALSE(shown.isNull());
    EXPECT_NE(again.get(), shown.get());
    EXPECT_EQ(R::kLoaded, why);
    EXPECT_EQ(7, lineLength(odDgReferenceGetReferencedModel(*near)));
  }
  fs::remove_all(beside);
  // Without a file of its own the host is named by no name but the empty
  // one.
  EXPECT_TRUE(odDgReferenceNamesHostFile(OdString(), OdString()));
  EXPECT_FALSE(odDgReferenceNamesHostFile(OdString("host.dgn"), OdString()));
  // A host model named by key 36 wins over the file name.
  addModel(host.get(), "Plan");
  OdDgElementPtr a = attachments(host.get()).front();
  a->setStringLinkageText(kDgRefFileName, OdString("site.dgn"));
  a->setStringLinkageText(kDgRefHostModelName, OdString("Plan"));
  R why = R::kNotAttachment;
  EXPECT_EQ(host.get(), odDgReferenceGetReferencedDatabase(*a, &why).get());
  EXPECT_EQ(R::kHostFile, why);
  EXPECT_EQ(OdString("Plan"), odDgReferenceGetReferencedModel(*a)->getName());
  EXPECT_EQ(0u, OdDgReferenceDatabaseRegistry::of(*host).numDatabases());

  // Outside a database, or another kind of element: nothing.
  OdDgElementPtr loose = odDgNewReferenceAttachment(OdDgReferenceFields());
  EXPECT_TRUE(odDgReferenceGetReferencedDatabase(*loose, &why).isNull());
  EXPECT_EQ(R::kNotAttachment, why);
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  EXPECT_TRUE(odDgReferenceGetReferencedModel(*line, &why).isNull());
}

TEST_F(ReferencedFiles, OneFileIsReadOncePerNameAndGoesWithItsLastUser)
{
  writeReferenced(dir / "site.dgn", 10);
  OdDgDatabasePtr host = writeHost(dir / "host.dgn", {{"site.dgn", nullptr, nullptr},
                                                     {"site.dgn", "Model", nullptr},
                                                     {"C:\\x\\site.dgn", nullptr, nullptr}});
  std::vector<OdDgElementPtr> a = attachments(host.get());
  OdDgDatabasePtr first = odDgReferenceGetReferencedDatabase(*a[0]);
  OdDgDatabasePtr second = odDgReferenceGetReferencedDatabase(*a[1]);
  OdDgDatabasePtr third = odDgReferenceGetReferencedDatabase(*a[2]);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.get(), second.get());
  // Another stored name that finds the same file is another database.
  EXPECT_NE(first.get(), third.get());
  OdDgReferenceDatabaseRegistry& registry = OdDgReferenceDatabaseRegistry::of(*host);
  EXPECT_EQ(2u, registry.numDatabases());
  EXPECT_EQ(2u, registry.numUsers(OdString("site.dgn")));
  EXPECT_EQ(2u, host->numReferencedDatabases());
  // The same attachment again: the same database, no second user.
  EXPECT_EQ(first.get(), odDgReferenceGetReferencedDatabase(*a[0]).get());
  EXPECT_EQ(2u, registry.numUsers(OdString("site.dgn")));

  odDgReferenceReleaseReferencedDatabase(*a[0]);
  odDgReferenceReleaseReferencedDatabase(*a[0]);
  EXPECT_EQ(1u, registry.numUsers(OdString("site.dgn")));
  EXPECT_EQ(2u, registry.numDatabases());
  odDgReferenceReleaseReferencedDatabase(*a[1]);
  EXPECT_EQ(1u, registry.numDatabases());
  EXPECT_EQ(1u, host->numReferencedDatabases());
  // Let go, the database no longer points at the host.
  EXPECT_EQ(nullptr, first->getParentDatabase());
  // The next request reads the file again.
  OdDgDatabasePtr again = odDgReferenceGetReferencedDatabase(*a[0]);
  ASSERT_FALSE(again.isNull());
  EXPECT_NE(first.get(), again.get());

  // A new file name withdraws the old registration first.
  writeReferenced(dir / "other.dgn", 5);
  odDgReferenceSetFileName(*a[0], OdString("other.dgn"));
  EXPECT_EQ(0u, registry.numUsers(OdString("site.dgn")));
  EXPECT_EQ(5, lineLength(odDgReferenceGetReferencedModel(*a[0])));
  EXPECT_EQ(1u, registry.numUsers(OdString("other.dgn")));
}

TEST_F(ReferencedFiles, AKeeperSetsTheParentOfALoadedFileForItsLifetimeOnly)
{
  writeReferenced(dir / "site.dgn", 10);
  OdDgDatabasePtr host = writeHost(dir / "host.dgn", {{"site.dgn", nullptr, nullptr}});
  OdDgElementPtr a = attachments(host.get()).front();
  OdDgDatabasePtr site = odDgReferenceGetReferencedDatabase(*a);
  ASSERT_FALSE(site.isNull());
  ASSERT_EQ(nullptr, site->getParentDatabase());
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    {
      OdDgReferenceDatabaseKeeper keeper(site.get(), host.get());
      EXPECT_TRUE(keeper.isParentSet());
      EXPECT_EQ(host.get(), site->getParentDatabase());
      EXPECT_EQ(host.get(), odDgGetMasterDatabase(site.get()));
      // The host does not take the file it shows as its parent.
      OdDgReferenceDatabaseKeeper back(host.get(), site.get());
      EXPECT_FALSE(back.isParentSet());
      EXPECT_EQ(nullptr, host->getParentDatabase());
    }
    EXPECT_EQ(nullptr, site->getParentDatabase());
    EXPECT_EQ(site.get(), odDgGetMasterDatabase(site.get()));
  }
  // Let go by its last user, the file no longer names the host as its reader.
  odDgReferenceReleaseReferencedDatabase(*a);
  EXPECT_EQ(nullptr, OdDgReferenceDatabaseRegistry::of(*site).loadedBy());
}

TEST_F(ReferencedFiles, FilesThatShowEachOtherStopAtTheFirstRepeat)
{
  // a.dgn shows b.dgn, which shows a.dgn again.
  writeHost(dir / "b.dgn", {{"a.dgn", nullptr, nullptr}});
  OdDgDatabasePtr a = writeHost(dir / "a.dgn", {{"b.dgn", nullptr, nullptr}});
  OdDgDatabasePtr b = odDgReferenceGetReferencedDatabase(*attachments(a.get()).front());
  ASSERT_FALSE(b.isNull());
  R why = R::kNotAttachment;
  EXPECT_TRUE(odDgReferenceGetReferencedDatabase(*attachments(b.get()).front(), &why).isNull());
  EXPECT_EQ(R::kCycle, why);
  // Modes pass down the chain without looping.
  a->setMultithreadingMode(2);
  EXPECT_EQ(2, b->getMultithreadingMode());
  a->setMultithreadingMode(0);
  EXPECT_EQ(0, b->getMultithreadingMode());
}

TEST_F(ReferencedFiles, ModesReachFilesNotLoadedYetAndLoadsWaitForTheHostsOwnRead)
{
  writeReferenced(dir / "site.dgn", 10);
  OdDgDatabasePtr host = writeHost(dir / "host.dgn", {{"site.dgn", nullptr, nullptr}});
  EXPECT_EQ(0u, host->numReferencedDatabases());
  host->setMultithreadingMode(2);
  ASSERT_EQ(1u, host->numReferencedDatabases());
  OdDgDatabasePtr site = odDgReferenceGetReferencedDatabase(*attachments(host.get()).front());
  ASSERT_FALSE(site.isNull());
  EXPECT_EQ(2, site->getMultithreadingMode());
  host->setMultithreadingMode(0);
  EXPECT_EQ(0, site->getMultithreadingMode());

  OdDgDatabasePtr other = writeHost(dir / "other.dgn", {{"site.dgn", nullptr, nullptr}});
  other->setNestedLoadAllowed(false);
  R why = R::kNotAttachment;
  EXPECT_TRUE(odDgReferenceGetReferencedDatabase(*attachments(other.get()).front(), &why).isNull());
  EXPECT_EQ(R::kLoadingSuspended, why);
  other->setNestedLoadAllowed(true);
  EXPECT_FALSE(odDgReferenceGetReferencedDatabase(*attachments(other.get()).front(), &why).isNull());
  EXPECT_EQ(R::kLoaded, why);
}

TEST_F(ReferencedFiles, ScaleTransformAndBlockThroughTheLoadedFile)
{
  writeReferenced(dir / "site.dgn", 10);
  OdDgDatabasePtr host = writeHost(dir / "host.dgn", {{"site.dgn", nullptr, nullptr}, {"gone.dgn", nullptr, nullptr}});
  std::vector<OdDgElementPtr> a = attachments(host.get());
  OdDgReferenceFields f = OdDgReferenceAttachment(*a[0]).fields();
  f.scale = 2.0;
  f.referenceOrigin = OdGePoint3d(1, 2, 0);
  f.masterOrigin = OdGePoint3d(10, 10, 0);
  ASSERT_EQ(eOk, odDgReferenceSetFields(*a[0], f));
  EXPECT_EQ(2.0, odDgReferenceGetEffectiveScale(*a[0]));
  const OdGeMatrix3d m = odDgReferenceToMasterTransform(*a[0]);
  EXPECT_TRUE(OdGePoint3d(1, 2, 0).transformBy(m).isEqualTo(OdGePoint3d(10, 10, 0)));
  EXPECT_TRUE(OdGePoint3d(2, 2, 0).transformBy(m).isEqualTo(OdGePoint3d(12, 10, 0)));
  OdDgModelPtr shown = odDgReferenceGetReferencedModel(*a[0]);
  EXPECT_EQ(shown->elementId(), odDgReferenceBlockId(*a[0]));
  // Unresolved: the scale has nothing to go by, the transform is the
  // identity and no block is shown.
  EXPECT_THROW(odDgReferenceGetEffectiveScale(*a[1]), OdError);
  EXPECT_TRUE(odDgReferenceToMasterTransform(*a[1]).isEqualTo(OdGeMatrix3d()));
  EXPECT_TRUE(odDgReferenceBlockId(*a[1]).isNull());
  EXPECT_FALSE(odDgReferenceIsCircular(*a[0]));
}

TEST_F(ReferencedFiles, AnAttachmentOfAnotherFileMergesItsContentWhereItShowsIt)
{
  writeReferenced(dir / "site.dgn", 10);
  OdDgDatabasePtr host = writeHost(dir / "host.dgn", {{"site.dgn", nullptr, nullptr}, {"gone.dgn", nullptr, nullptr}});
  std::vector<OdDgElementPtr> a = attachments(host.get());
  OdDgReferenceFields f = OdDgReferenceAttachment(*a[0]).fields();
  f.masterOrigin = OdGePoint3d(100, 50, 0);
  ASSERT_EQ(eOk, odDgReferenceSetFields(*a[0], f));
  OdDgModelPtr model = host->models().front();
  const std::size_t before = model->graphicElementIds().size();
  ASSERT_TRUE(model->mergeReferenceAttachment(a[0].get(), OdDgElementId(), 1, true, false, false));
  ASSERT_EQ(before + 1, model->graphicElementIds().size());
  // The referenced model has no attachments of its own: one cell named
  // after it holds the copy, placed at the master origin.
  OdDgElementPtr cellElement = model->graphicElementIds().back().openObject();
  OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(cellElement.get());
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(OdString("Model"), cell->getName());
  ASSERT_EQ(1u, cell->childIds().size());
  OdSmartPtr<OdDgLine3d> copy = OdDgLine3d::cast(cell->childIds()[0].openObject().get());
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(host.get(), copy->database());
  EXPECT_TRUE(copy->getStartPoint().isEqualTo(OdGePoint3d(100, 50, 0)));
  EXPECT_TRUE(copy->getEndPoint().isEqualTo(OdGePoint3d(110, 50, 0)));
  // The referenced file itself is unchanged.
  EXPECT_EQ(10, lineLength(odDgReferenceGetReferencedModel(*a[0])));

  // An unresolved one still becomes a cell named after its file.
  ASSERT_TRUE(model->mergeReferenceAttachment(a[1].get(), OdDgElementId(), 1, true, false, true));
  OdDgElementPtr kept = model->graphicElementIds().back().openObject();
  OdDgCellHeaderElement* named = dynamic_cast<OdDgCellHeaderElement*>(kept.get());
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(OdString("gone"), named->getName());
}

// The copied levels take the symbology the attachment shows them with:
// that of the level table the host keeps for the attachment.
TEST_F(ReferencedFiles, MergedLevelsTakeTheSymbologyOfTheHostsTableForTheAttachment)
{
  auto setSymbology = [](OdDgDatabase* db, const OdDgElementId& id, OdUInt32 weight, OdInt32 priority) {
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(id.openObject(kDgForWrite).get());
    ASSERT_FALSE(level.isNull());
    level->setElementLineWeight(weight);
    level->setPriority(priority);
    (void)db;
  };
  {
    OdDgDatabasePtr site = newDatabase();
    addLevel(site.get(), "Road", 99);
    setSymbology(site.get(), site->getLevelTable()->getAt(OdString("Road")), 3, 7);
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setEndPoint(OdGePoint3d(10, 0, 0));
    site->models().front()->addElement(line.get());
    line->setLevelEntryId(99, false);
    site->writeFile(str(dir / "site.dgn"));
  }
  OdDgDatabasePtr host = writeHost(dir / "host.dgn", {{"site.dgn", nullptr, nullptr}});
  std::vector<OdDgElementPtr> a = attachments(host.get());
  ASSERT_EQ(1u, a.size());
  // The host shows the referenced level with symbology of its own.
  OdDgElementPtr shown;
  host->getOrCreateReferenceLevelTable(a[0]->elementId(), shown);
  ASSERT_FALSE(shown.isNull());
  OdDgElementPtr road = odDgCreateLevelRecord(OdString("Road"), 99);
  host->addElement(road.get(), 0, shown->elementId());
  odDgAppendTableRecord(shown.get(), road.get());
  setSymbology(host.get(), road->elementId(), 6, 2);

  OdDgModelPtr model = host->models().front();
  ASSERT_TRUE(model->mergeReferenceAttachment(a[0].get(), OdDgElementId(), 1, true, false, false));
  OdDgLevelTableRecordPtr copy =
      OdDgLevelTableRecord::cast(host->getLevelTable()->getAt(OdString("Road")).openObject().get());
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(6u, copy->getElementLineWeight());
  EXPECT_EQ(2, copy->getPriority());
  // Written back, the copy keeps it.
  host->writeFile(str(dir / "merged.dgn"));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(str(dir / "merged.dgn"));
  OdDgLevelTableRecordPtr stored =
      OdDgLevelTableRecord::cast(back->getLevelTable()->getAt(OdString("Road")).openObject().get());
  ASSERT_FALSE(stored.isNull());
  EXPECT_EQ(6u, stored->getElementLineWeight());
  EXPECT_EQ(2, stored->getPriority());
}

TEST_F(ReferencedFiles, NestedAttachmentsCopiedAlongResolveInTheHostAndGoOneLevelLessDeep)
{
  writeReferenced(dir / "leaf.dgn", 1);
  {
    OdDgDatabasePtr site = newDatabase();
    OdDgModelPtr m = site->models().front();
    addLine(m.get(), 10);
    for (OdUInt16 level : {2, 0})
    {
      OdDgReferenceFields f;
      f.flags2 = 1u << 1;
      f.nestLevel = level;
      OdDgElementPtr a = odDgNewReferenceAttachment(f);
      a->setStringLinkageText(kDgRefFileName, OdString("leaf.dgn"));
      m->addElement(a.get());
    }
    site->writeFile(str(dir / "site.dgn"));
  }
  OdDgDatabasePtr host = writeHost(dir / "host.dgn", {{"site.dgn", nullptr, nullptr}});
  OdDgModelPtr model = host->models().front();
  OdDgElementPtr outer = attachments(host.get()).front();
  ASSERT_TRUE(model->mergeReferenceAttachment(outer.get(), OdDgElementId(), 1, false, false, false));
  std::vector<int> levels;
  for (const OdDgElementId& id : model->controlElementIds())
  {
    OdDgElementPtr e = id.openObject();
    if (e.isNull() || e->getElementType() != 100 || e->elementId() == outer->elementId() || id.isErased())
      continue;
    levels.push_back(OdDgReferenceAttachment(*e).getNestingDepth());
    EXPECT_EQ(1, lineLength(odDgReferenceGetReferencedModel(*e)));
  }
  // The copy at 0 went; the other counts down.
  EXPECT_EQ(std::vector<int>({1}), levels);
}

TEST_F(ReferencedFiles, CompactionTakesOutOnlyTheAttachmentsWhoseFilesCannotBeResolved)
{
  writeReferenced(dir / "site.dgn", 10);
  OdDgDatabasePtr host = writeHost(dir / "host.dgn", {{"site.dgn", nullptr, nullptr},
                                                     {"gone.dgn", nullptr, nullptr},
                                                     {"", nullptr, nullptr}});
  std::vector<OdDgElementPtr> a = attachments(host.get());
  ASSERT_EQ(3u, a.size());
  // Level tables the file keeps for two of them.
  OdDgElementPtr goneLevels, siteLevels;
  host->getOrCreateReferenceLevelTable(a[1]->elementId(), goneLevels);
  host->getOrCreateReferenceLevelTable(a[0]->elementId(), siteLevels);
  ASSERT_FALSE(goneLevels.isNull());
  // Report mode: the unresolved one and its level table, nothing erased.
  OdDgCompressDatabaseResult result;
  OdUInt32 flags = kRemoveUnresolvedReferences;
  host->compressDatabase(flags, &result);
  ASSERT_EQ(2u, result.numElements());
  OdDgElementId id, table;
  OdUInt16 reasons = 0;
  ASSERT_TRUE(result.getElementAt(0, id, reasons));
  EXPECT_EQ(a[1]->elementId(), id);
  EXPECT_EQ(kRemoveUnresolvedReferences, reasons);
  ASSERT_TRUE(result.getElementAt(1, table, reasons));
  EXPECT_EQ(goneLevels->elementId(), table);
  EXPECT_FALSE(id.isErased());
  // Erase mode: it goes, the others stay.
  OdUInt32 again = kRemoveUnresolvedReferences;
  host->compressDatabase(again);
  EXPECT_TRUE(a[1]->elementId().isErased());
  EXPECT_TRUE(goneLevels->elementId().isErased());
  EXPECT_FALSE(siteLevels->elementId().isErased());
  EXPECT_FALSE(a[0]->elementId().isErased());
  EXPECT_FALSE(a[2]->elementId().isErased());
}

TEST_F(ReferencedFiles, ACellFilledFromAModelHoldsWhatItsAttachmentsShowAsNestedCells)
{
  writeReferenced(dir / "site.dgn", 10);
  OdDgDatabasePtr host = writeHost(dir / "host.dgn", {{"site.dgn", nullptr, nullptr}, {"gone.dgn", nullptr, nullptr}});
  OdDgModelPtr source = host->models().front();
  addLine(source.get(), 5);
  std::vector<OdDgElementPtr> a = attachments(host.get());
  OdDgReferenceFields f = OdDgReferenceAttachment(*a[0]).fields();
  f.masterOrigin = OdGePoint3d(100, 0, 0);
  ASSERT_EQ(eOk, odDgReferenceSetFields(*a[0], f));

  OdDgModelPtr target = addModel(host.get(), "Cells");
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  target->addElement(cell.get());
  ASSERT_TRUE(cell->addModelContents(source.get(), 1));
  // The line of the model, then one nested cell for the attachment that
  // resolves; none for the one that does not.
  std::vector<OdDgElementPtr> children;
  for (const OdDgElementId& id : cell->childIds())
    if (!id.isErased())
      children.push_back(id.openObject());
  ASSERT_EQ(2u, children.size());
  OdSmartPtr<OdDgLine3d> own = OdDgLine3d::cast(children[0].get());
  ASSERT_FALSE(own.isNull());
  EXPECT_TRUE(own->getEndPoint().isEqualTo(OdGePoint3d(5, 0, 0)));
  OdSmartPtr<OdDgCellHeader3d> nested = OdDgCellHeader3d::cast(children[1].get());
  ASSERT_FALSE(nested.isNull());
  ASSERT_EQ(1u, nested->childIds().size());
  OdSmartPtr<OdDgLine3d> shown = OdDgLine3d::cast(nested->childIds()[0].openObject().get());
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(host.get(), shown->database());
  EXPECT_TRUE(shown->getStartPoint().isEqualTo(OdGePoint3d(100, 0, 0))) << shown->getStartPoint().x;
  EXPECT_TRUE(shown->getEndPoint().isEqualTo(OdGePoint3d(110, 0, 0))) << shown->getEndPoint().x;
  // The expansion is back on once the fill is over.
  OdDgDatabasePtr site = odDgReferenceGetReferencedDatabase(*a[0]);
  EXPECT_TRUE(odDgModelContentsExpanded(site.get()));
}

TEST_F(ReferencedFiles, BodiesInANestedCellTakeBothFillsUnitChanges)
{
  writeReferenced(dir / "site.dgn", 10);
  OdDgDatabasePtr host = writeHost(dir / "host.dgn", {{"site.dgn", nullptr, nullptr}});
  OdDgModelPtr source = host->models().front();
  std::vector<OdDgElementPtr> a = attachments(host.get());
  ASSERT_EQ(1u, a.size());
  OdDgModelPtr site = odDgReferenceGetReferencedModel(*a[0]);
  ASSERT_FALSE(site.isNull());
  // A solid of body scale 2 in the referenced model.
  OdSmartPtr<OdDgCellHeader3d> body = OdDgCellHeader3d::createObject();
  site->addElement(body.get());
  OdDgLinkageBytes data;
  OdDgBrepLinkage::createObject(4, 2, 2.0)->getData(data);
  ASSERT_EQ(eOk, body->addRawLinkage(OdDgBrepLinkage::kPrimaryId, data.data(), data.size()));

  // Master units: the cell's model 4, the attachment's model 2, the
  // referenced model 1 (all solid sizes alike).
  OdDgModelPtr target = addModel(host.get(), "Cells");
  struct Units
  {
    OdDgModel* model;
    double numerator;
  };
  for (const Units& u : {Units{target.get(), 4.0}, Units{source.get(), 2.0}, Units{site.get(), 1.0}})
  {
    UnitDefinition unit = u.model->getMasterUnit();
    unit.numerator = u.numerator;
    unit.denominator = 1.0;
    u.model->setMasterUnit(unit);
  }
  ASSERT_DOUBLE_EQ(source->getSolidSize(), site->getSolidSize());

  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  target->addElement(cell.get());
  ASSERT_TRUE(cell->addModelContents(source.get(), 1));
  OdSmartPtr<OdDgCellHeader3d> nested;
  for (const OdDgElementId& id : cell->childIds())
    if (!id.isErased())
      nested = OdDgCellHeader3d::cast(id.openObject().get());
  ASSERT_FALSE(nested.isNull());
  // The nested fill measures the referenced units against the attachment's
  // model (1 / 2), the outer fill its model's against the cell's (2 / 4):
  // 2 x 1/2 x 1/2.
  double scale = -1.0;
  for (const OdDgElementId& id : nested->childIds())
    if (OdDgElementPtr e = id.openObject())
      for (const OdSmartPtr<OdDgAttributeLinkage>& l : e->getLinkageObjects())
        if (const OdDgBrepLinkage* b = dynamic_cast<const OdDgBrepLinkage*>(l.get()))
          scale = b->getValue();
  EXPECT_NEAR(0.5, scale, 1e-12);
  // The nested cell and its members belong to the cell's model again.
  EXPECT_EQ(target->elementId(), nested->getRootModelId());
  // The source keeps its own body scale.
  for (const OdSmartPtr<OdDgAttributeLinkage>& l : body->getLinkageObjects())
    if (const OdDgBrepLinkage* b = dynamic_cast<const OdDgBrepLinkage*>(l.get()))
      EXPECT_DOUBLE_EQ(2.0, b->getValue());
}

TEST_F(ReferencedFiles, ADefinitionFilledFromAModelHoldsWhatItsAttachmentsShowAsNestedCells)
{
  writeReferenced(dir / "site.dgn", 10);
  OdDgDatabasePtr host = writeHost(dir / "host.dgn", {{"site.dgn", nullptr, nullptr}, {"gone.dgn", nullptr, nullptr}});
  OdDgModelPtr source = host->models().front();
  addLine(source.get(), 5);
  std::vector<OdDgElementPtr> a = attachments(host.get());
  OdDgReferenceFields f = OdDgReferenceAttachment(*a[0]).fields();
  f.masterOrigin = OdGePoint3d(100, 0, 0);
  ASSERT_EQ(eOk, odDgReferenceSetFields(*a[0], f));

  OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::createObject();
  host->addElement(def.get(), 0);
  def->setName(OdString("SITE"));
  ASSERT_TRUE(def->addModelContents(source.get(), 1));
  // The model's line, then one nested 3D cell for the attachment that
  // resolves, none for the one that does not.
  std::vector<OdDgElementPtr> children;
  for (const OdDgElementId& id : def->childIds())
    if (!id.isErased())
      children.push_back(id.openObject());
  ASSERT_EQ(2u, children.size());
  ASSERT_FALSE(OdDgLine3d::cast(children[0].get()).isNull());
  OdSmartPtr<OdDgCellHeader3d> nested = OdDgCellHeader3d::cast(children[1].get());
  ASSERT_FALSE(nested.isNull());
  EXPECT_EQ(def->elementId(), nested->ownerId());
  ASSERT_EQ(1u, nested->childIds().size());
  OdSmartPtr<OdDgLine3d> shown = OdDgLine3d::cast(nested->childIds()[0].openObject().get());
  ASSERT_FALSE(shown.isNull());
  EXPECT_TRUE(shown->getStartPoint().isEqualTo(OdGePoint3d(100, 0, 0))) << shown->getStartPoint().x;
  EXPECT_TRUE(shown->getEndPoint().isEqualTo(OdGePoint3d(110, 0, 0))) << shown->getEndPoint().x;
  OdDgDatabasePtr site = odDgReferenceGetReferencedDatabase(*a[0]);
  EXPECT_TRUE(odDgModelContentsExpanded(site.get()));
}

TEST_F(ReferencedFiles, AClippedModelWithAttachmentsBecomesAModelOfTheHostShownThroughANewAttachment)
{
  writeReferenced(dir / "leaf.dgn", 1);
  {
    OdDgDatabasePtr site = newDatabase();
    OdDgModelPtr m = site->models().front();
    addLine(m.get(), 10);
    OdDgReferenceFields f;
    f.flags2 = 1u << 1;
    f.nestLevel = 2;
    OdDgElementPtr a = odDgNewReferenceAttachment(f);
    a->setStringLinkageText(kDgRefFileName, OdString("leaf.dgn"));
    m->addElement(a.get());
    addLevel(site.get(), "Road", 99);
    site->writeFile(str(dir / "site.dgn"));
  }
  OdDgDatabasePtr host = writeHost(dir / "host.dgn", {{"site.dgn", nullptr, nullptr}});
  // The host has the level too, under another entry id.
  addLevel(host.get(), "Road", 70);
  OdDgLevelTableRecordPtr hostDefault =
      OdDgLevelTableRecord::cast(host->getLevelTable()->getAt(OdString("Default")).openObject().get());
  ASSERT_FALSE(hostDefault.isNull());
  hostDefault->setDescription(OdString("host default"));
  OdDgModelPtr model = host->models().front();
  OdDgElementPtr outer = attachments(host.get()).front();
  OdDgReferenceAttachmentHeader* header = OdDgReferenceAttachmentHeader::cast(outer.get()).get();
  ASSERT_NE(header, nullptr);
  ASSERT_EQ(eOk, header->setClipPointsCount(4));
  const OdGePoint2d corners[] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  for (OdUInt32 i = 0; i < 4; ++i)
    header->setClipPoint(i, corners[i]);
  // View 1 keeps a mask for the attachment that hides its level Road.
  OdDgViewGroupPtr views = OdDgViewGroup::cast(model->getViewGroup(true).openObject().get());
  ASSERT_FALSE(views.isNull());
  OdDgViewPtr view = OdDgView::cast(views->getAt(1).openObject().get());
  ASSERT_FALSE(view.isNull());
  OdDgLevelMaskPtr hidden = OdDgLevelMask::createObject();
  view->add(hidden.get());
  hidden->setLevelTableHandle(outer->elementId().getHandle());
  hidden->setLevelIsVisible(99, false);
  // And in a group of the attachment, a mask for its nested attachment.
  OdDgModelPtr siteModel = odDgReferenceGetReferencedModel(*outer);
  ASSERT_FALSE(siteModel.isNull());
  OdUInt64 leafHandle = 0;
  for (const OdDgElementId& id : siteModel->controlElementIds())
    if (id.openObject()->getElementType() == 100)
      leafHandle = id.getHandle();
  ASSERT_NE(0u, leafHandle);
  OdDgReferenceAttachmentLevelMaskGroupPtr nestedMasks = OdDgReferenceAttachmentLevelMaskGroup::createObject();
  view->add(nestedMasks.get());
  nestedMasks->setReferenceAttachHandle(outer->elementId().getHandle());
  OdDgLevelMaskPtr leafMask = OdDgLevelMask::createObject();
  nestedMasks->add(leafMask.get());
  leafMask->setLevelTableHandle(leafHandle);
  const std::size_t viewChildren = view->childIds().size();
  const std::size_t graphicBefore = model->graphicElementIds().size();
  {
    OdGiClipBoundary clip;
    OdGiComplexClipBoundary loops;
    ASSERT_TRUE(odDgGetReferenceClipBoundary(*outer, clip, loops, true, nullptr, true, 1e-6, OdGeMatrix3d::kIdentity));
  }

  ASSERT_TRUE(model->mergeReferenceAttachment(outer.get(), OdDgElementId(), 1, false, true, false));
  // Nothing of the content lands in the host model itself.
  EXPECT_EQ(graphicBefore, model->graphicElementIds().size());
  EXPECT_TRUE(odDgModelTableGetAt(host.get(), OdString("host|Model1")).isNull());
  OdDgModelPtr made = OdDgModel::cast(odDgModelTableGetAt(host.get(), OdString("host|Model")).openObject().get());
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(10, lineLength(made));
  // The nested attachment came along into the new model.
  std::size_t nested = 0;
  for (const OdDgElementId& id : made->controlElementIds())
    nested += (!id.isErased() && id.openObject()->getElementType() == 100) ? 1 : 0;
  EXPECT_EQ(1u, nested);
  // A new attachment of the host model shows it, with the old clip.
  OdDgElementPtr shown;
  for (const OdDgElementPtr& a : attachments(host.get()))
    if (a->ownerId() == model->elementId() && a->elementId() != outer->elementId())
      shown = a;
  ASSERT_FALSE(shown.isNull());
  OdDgReferenceAttachment ref(*shown);
  EXPECT_TRUE(ref.getFileName().isEmpty());
  EXPECT_EQ(OdString("host|Model"), ref.getModelName());
  EXPECT_EQ(4u, ref.getClipPointCount());
  OdDgModelPtr resolved = odDgReferenceGetReferencedModel(*shown);
  ASSERT_FALSE(resolved.isNull());
  EXPECT_EQ(made->elementId(), resolved->elementId());
  // Its level table holds the host's levels.
  OdDgLevelTablePtr levels = OdDgLevelTable::cast(host->getReferenceLevelTable(shown->elementId()).get());
  ASSERT_FALSE(levels.isNull());
  EXPECT_FALSE(levels->getAt(OdString("Default")).isNull());
  // The default level is a copy of the host's under the table's own id.
  OdDgLevelTableRecordPtr newDefault = OdDgLevelTableRecord::cast(levels->getAt(64, true).openObject().get());
  ASSERT_FALSE(newDefault.isNull());
  EXPECT_EQ(OdString("host default"), newDefault->getDescription());
  EXPECT_FALSE(newDefault->elementId().isErased());
  EXPECT_EQ(levels->elementId(), newDefault->ownerId());
  // The view keeps a mask for the new attachment that hides Road under the
  // host's entry id, as the old one hid it under the referenced file's.
  ASSERT_EQ(viewChildren + 2, view->childIds().size());
  // The group comes along for the new attachment; its mask names the copy
  // of the nested attachment in the new model.
  OdDgReferenceAttachmentLevelMaskGroupPtr carriedGroup =
      OdDgReferenceAttachmentLevelMaskGroup::cast(view->childIds().back().openObject().get());
  ASSERT_FALSE(carriedGroup.isNull());
  EXPECT_EQ(shown->elementId().getHandle(), carriedGroup->getReferenceAttachHandle());
  ASSERT_EQ(1u, carriedGroup->childIds().size());
  OdDgLevelMaskPtr carriedLeaf = OdDgLevelMask::cast(carriedGroup->childIds()[0].openObject().get());
  ASSERT_FALSE(carriedLeaf.isNull());
  OdUInt64 leafCopy = 0;
  for (const OdDgElementId& id : made->controlElementIds())
    if (!id.isErased() && id.openObject()->getElementType() == 100)
      leafCopy = id.getHandle();
  EXPECT_NE(0u, leafCopy);
  EXPECT_EQ(leafCopy, carriedLeaf->getLevelTableHandle());
  EXPECT_EQ(leafHandle, leafMask->getLevelTableHandle());
  // The mask joins the view before the group.
  OdDgLevelMaskPtr carried = OdDgLevelMask::cast(view->childIds()[viewChildren].openObject().get());
  ASSERT_FALSE(carried.isNull());
  EXPECT_EQ(shown->elementId(), carried->getReferenceAttachId());
  EXPECT_FALSE(carried->getLevelIsVisibleByEntryId(70));
  EXPECT_TRUE(carried->getLevelIsVisibleByEntryId(64));
  // And by its name.
  EXPECT_EQ(2u, carried->getLevelIsVisibleByName(OdString("Road")));

  // Merged again, the name is taken: the next model is numbered.
  ASSERT_TRUE(model->mergeReferenceAttachment(outer.get(), OdDgElementId(), 1, false, true, false));
  EXPECT_FALSE(odDgModelTableGetAt(host.get(), OdString("host|Model1")).isNull());
}

TEST_F(ReferencedFiles, ANestedAttachmentCopyTakesOverTheMasksTheHostsViewsKeptForIt)
{
  writeReferenced(dir / "leaf.dgn", 1);
  {
    OdDgDatabasePtr site = newDatabase();
    OdDgModelPtr m = site->models().front();
    addLine(m.get(), 10);
    OdDgReferenceFields f;
    f.flags2 = 1u << 1;
    f.nestLevel = 2;
    OdDgElementPtr a = odDgNewReferenceAttachment(f);
    a->setStringLinkageText(kDgRefFileName, OdString("leaf.dgn"));
    m->addElement(a.get());
    site->writeFile(str(dir / "site.dgn"));
  }
  OdDgDatabasePtr host = writeHost(dir / "host.dgn", {{"site.dgn", nullptr, nullptr}});
  OdDgModelPtr model = host->models().front();
  OdDgElementPtr outer = attachments(host.get()).front();
  OdDgModelPtr site = odDgReferenceGetReferencedModel(*outer);
  ASSERT_FALSE(site.isNull());
  OdUInt64 sourceHandle = 0;
  for (const OdDgElementId& id : site->controlElementIds())
    if (id.openObject()->getElementType() == 100)
      sourceHandle = id.getHandle();
  ASSERT_NE(0u, sourceHandle);

  // View 1 of the host model keeps, in the outer attachment's group, a mask
  // for the nested attachment and a group of the nested one's own masks.
  OdDgViewGroupPtr views = OdDgViewGroup::cast(model->getViewGroup(true).openObject().get());
  ASSERT_FALSE(views.isNull());
  OdDgViewPtr view = OdDgView::cast(views->getAt(1).openObject().get());
  ASSERT_FALSE(view.isNull());
  OdDgReferenceAttachmentLevelMaskGroupPtr group = OdDgReferenceAttachmentLevelMaskGroup::createObject();
  view->add(group.get());
  group->setReferenceAttachHandle(outer->elementId().getHandle());
  OdDgLevelMaskPtr mask = OdDgLevelMask::createObject();
  group->add(mask.get());
  mask->setLevelTableHandle(sourceHandle);
  OdDgReferenceAttachmentLevelMaskGroupPtr inner = OdDgReferenceAttachmentLevelMaskGroup::createObject();
  host->addElement(inner.get(), 0, group->elementId());
  group->appendChildId(inner->elementId());
  inner->setReferenceAttachHandle(sourceHandle);
  OdDgLevelMaskPtr innerMask = OdDgLevelMask::createObject();
  inner->add(innerMask.get());

  const std::size_t childrenBefore = view->childIds().size();
  ASSERT_TRUE(model->mergeReferenceAttachment(outer.get(), OdDgElementId(), 1, false, false, false));
  OdDgElementId copy;
  for (const OdDgElementId& id : model->controlElementIds())
    if (!id.isErased() && id != outer->elementId() && id.openObject()->getElementType() == 100)
      copy = id;
  ASSERT_FALSE(copy.isNull());
  ASSERT_EQ(childrenBefore + 2, view->childIds().size());
  OdDgLevelMaskPtr taken = OdDgLevelMask::cast(view->childIds()[childrenBefore].openObject().get());
  ASSERT_FALSE(taken.isNull());
  EXPECT_EQ(copy, taken->getReferenceAttachId());
  OdDgReferenceAttachmentLevelMaskGroupPtr nested =
      OdDgReferenceAttachmentLevelMaskGroup::cast(view->childIds()[childrenBefore + 1].openObject().get());
  ASSERT_FALSE(nested.isNull());
  EXPECT_EQ(copy.getHandle(), nested->getReferenceAttachHandle());
  ASSERT_EQ(1u, nested->childIds().size());
  EXPECT_NE(innerMask->elementId(), nested->childIds()[0]);
  // The outer group keeps its own mask.
  EXPECT_EQ(sourceHandle, mask->getLevelTableHandle());
}
