// Loading referenced files: each file read once per host database and
// name, a file that does not read remembered until its attachment lets it
// go, the registry's own answers, the parent a measured file shows, and
// the walk that decides how deep nested attachments are followed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgRecordOnlyElements.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgLevelClasses.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "module/DgModule.h"
#include "OdMutex.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferencedFiles.h"

#include "ReferenceTestKit.h"

namespace fs = std::filesystem;
using R = OdDgReferenceResolution;

namespace
{
// The string is built from the path's narrow-character form, so a test path takes that route on
// its way into readFile and writeFile.
OdString str(const fs::path& p)
{
  return OdString(p.string().c_str());
}

// One attachment to be made by attach(). A null hostModel leaves the host model linkage off. An
// empty file name together with a host model name makes an attachment that shows a model of its
// own file.
struct Attach
{
  const char* file;
  const char* hostModel;
  OdUInt16 nestDepth;
};

// Most tests here write small DGN files into the fixture's folder and read them back. The host
// under test then starts with what its file holds and with no referenced database loaded yet.
class ReferenceLoading : public reftest::FileTest
{
protected:
  ReferenceLoading() : FileTest("vt_refload_") {}

  // The attachment joins the model before it is returned, so callers can use its element id at
  // once, for instance to register it as a user in the registry.
  static OdDgElementPtr attach(OdDgModel* model, const Attach& a)
  {
    OdDgReferenceFields f;
    // Bit 1 of flags2 is what getDisplayFlag() reads back. The walk passes over attachments that
    // are not displayed, so attachments made here start out shown.
    f.flags2 = 1u << 1;
    f.nestDepth = a.nestDepth;
    OdDgElementPtr e = odDgNewReferenceAttachment(f);
    e->setStringLinkageText(kDgRefFileName, OdString(a.file));
    // With a null host model the linkage is not written at all, which is not the same as writing
    // an empty name.
    if (a.hostModel)
      e->setStringLinkageText(kDgRefHostModelName, OdString(a.hostModel));
    model->addElement(e.get());
    return e;
  }

  // Gives a model some graphic content: a line along x from the origin.
  static void addLine(OdDgModel* m, double length)
  {
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(0, 0, 0));
    line->setEndPoint(OdGePoint3d(length, 0, 0));
    m->addElement(line.get());
  }

  // A file whose default model holds a line and the given attachments.
  void writeFile(const fs::path& path, const std::vector<Attach>& attachments)
  {
    // This database goes at the end of the call. A test that reads the file gets a new host, with
    // its own registry and no state left over from the writing.
    OdDgDatabasePtr db = newDatabase();
    OdDgModelPtr m = db->models().front();
    addLine(m.get(), 10);
    for (const Attach& a : attachments)
      attach(m.get(), a);
    db->writeFile(str(path));
  }

  // Each call makes another database, so reading one path twice gives two hosts that remember
  // nothing of each other.
  OdDgDatabasePtr read(const fs::path& path)
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(str(path));
    return db;
  }

  // Collects the attachments over all models in the order of their control elements. Tests rely on
  // that order when they take a[0], a[1] and a[2] for the attachments as listed in writeFile.
  static std::vector<OdDgElementPtr> attachments(OdDgDatabase* db)
  {
    std::vector<OdDgElementPtr> out;
    for (const OdDgModelPtr& m : db->models())
      for (const OdDgElementId& id : m->controlElementIds())
      {
        OdDgElementPtr e = id.openObject();
        // Type 100 marks an attachment. An id that does not open gives null and is skipped before
        // its type is asked for.
        if (!e.isNull() && e->getElementType() == 100)
          out.push_back(e);
      }
    return out;
  }
};
} // namespace

TEST_F(ReferenceLoading, AFileThatDoesNotReadIsNotReadAgainUntilItsNameChanges)
{
  std::ofstream(dir / "bad.dgn") << "this is no compound file";
  // Two attachments share one name, so a failure met through the first can be asked about through
  // the second.
  writeFile(dir / "host.dgn", {{"bad.dgn", nullptr, 1}, {"bad.dgn", nullptr, 1}});
  OdDgDatabasePtr host = read(dir / "host.dgn");
  std::vector<OdDgElementPtr> a = attachments(host.get());
  ASSERT_EQ(2u, a.size());
  // `why` starts with a value no check here expects, so a call that leaves it untouched cannot
  // pass by chance.
  R why = R::kNotAttachment;
  EXPECT_TRUE(odDgReferenceGetReferencedDatabase(*a[0], &why).isNull());
  EXPECT_EQ(R::kLoadFailed, why);
  OdDgReferenceDatabaseRegistry& registry = OdDgReferenceDatabaseRegistry::of(*host);
  EXPECT_TRUE(registry.hasFailed(OdString("bad.dgn")));
  OdDgDatabasePtr held;
  // A failed name is known to the registry: lookup answers kUnusable, not the kAbsent of a name it
  // has not met.
  EXPECT_EQ(OdDgReferenceDatabaseRegistry::kUnusable, registry.lookup(OdString("bad.dgn"), held));

  // The file becomes readable: the name is not read again, for this
  // attachment or another of the same name.
  fs::remove(dir / "bad.dgn");
  // From here on the file is a readable DGN, so a null result below can come only from the
  // remembered failure.
  writeFile(dir / "bad.dgn", {});
  for (int i = 0; i < 3; ++i)
    for (const OdDgElementPtr& e : a)
    {
      EXPECT_TRUE(odDgReferenceGetReferencedDatabase(*e, &why).isNull());
      EXPECT_EQ(R::kLoadFailed, why);
    }
  // Six requests, three through each attachment, have loaded nothing into the host.
  EXPECT_EQ(0u, host->numReferencedDatabases());

  // A new file name lets the failure go; the name set back is tried anew.
  odDgReferenceSetFileName(*a[0], OdString("other.dgn"));
  // The failure goes although a[1] still carries the name bad.dgn: the change at one attachment is
  // enough.
  EXPECT_FALSE(registry.hasFailed(OdString("bad.dgn")));
  odDgReferenceSetFileName(*a[0], OdString("bad.dgn"));
  EXPECT_FALSE(odDgReferenceGetReferencedDatabase(*a[0], &why).isNull());
  EXPECT_EQ(R::kLoaded, why);
  // The load ran through a[0] alone. That a[1] finds the same database shows that the result is
  // kept by name and not by attachment.
  EXPECT_EQ(OdDgReferenceAttachmentHeader::findReferencedDatabase(*a[0]).get(),
            OdDgReferenceAttachmentHeader::findReferencedDatabase(*a[1]).get());
}

TEST_F(ReferenceLoading, ConditionsOfTheAskingHostAreNotRememberedAsFailures)
{
  writeFile(dir / "site.dgn", {});
  writeFile(dir / "host.dgn", {{"site.dgn", nullptr, 1}});
  OdDgDatabasePtr host = read(dir / "host.dgn");
  OdDgElementPtr a = attachments(host.get()).front();
  // Suspended loading is a state of the host and says nothing about the file. The name must stay
  // free of a failure mark, or switching loading back on would not be enough to get the file.
  host->setNestedLoadAllowed(false);
  R why = R::kNotAttachment;
  EXPECT_TRUE(odDgReferenceGetReferencedDatabase(*a, &why).isNull());
  EXPECT_EQ(R::kLoadingSuspended, why);
  EXPECT_FALSE(OdDgReferenceDatabaseRegistry::of(*host).hasFailed(OdString("site.dgn")));
  host->setNestedLoadAllowed(true);
  EXPECT_FALSE(odDgReferenceGetReferencedDatabase(*a, &why).isNull());
  // A missing file is searched again (a search, not a read): it shows once
  // it is there.
  writeFile(dir / "host2.dgn", {{"later.dgn", nullptr, 1}});
  // A second host has its own registry, so nothing learned by the first one can answer here.
  OdDgDatabasePtr host2 = read(dir / "host2.dgn");
  OdDgElementPtr b = attachments(host2.get()).front();
  EXPECT_TRUE(odDgReferenceGetReferencedDatabase(*b, &why).isNull());
  EXPECT_EQ(R::kNotFound, why);
  // The file appears only after the first request has answered kNotFound. The same attachment,
  // with its name unchanged, must then find it.
  writeFile(dir / "later.dgn", {});
  EXPECT_FALSE(odDgReferenceGetReferencedDatabase(*b, &why).isNull());
}

TEST_F(ReferenceLoading, AFullFileNameOfAnotherFolderIsNeverOpenedAsItStands)
{
  // The folder lies next to `dir`, not below it, so a search beside the host file does not come
  // across it.
  const fs::path elsewhere = dir.string() + "_elsewhere";
  fs::create_directories(elsewhere);
  writeFile(elsewhere / "site.dgn", {});
  OdDgDatabasePtr db = newDatabase();
  // The plain file name matches no file in either folder. What the attachment knows of site.dgn
  // comes from its full file name alone.
  OdDgElementPtr e = attach(db->models().front().get(), {"missing.dgn", nullptr, 1});
  e->setStringLinkageText(kDgRefFullFileName, str(elsewhere / "site.dgn"));
  db->writeFile(str(dir / "host.dgn"));
  OdDgDatabasePtr host = read(dir / "host.dgn");
  OdDgElementPtr a = attachments(host.get()).front();
  R why = R::kNotAttachment;
  EXPECT_TRUE(odDgReferenceGetReferencedDatabase(*a, &why).isNull());
  // The full name points at a file that exists, so kNotFound shows that this path was not opened.
  EXPECT_EQ(R::kNotFound, why);
  // Beside the host, the same leaf name is found.
  fs::copy_file(elsewhere / "site.dgn", dir / "site.dgn");
  // The attachment still says missing.dgn. The match comes from the last part of its full file
  // name, looked for in the host's folder.
  OdDgDatabasePtr found = odDgReferenceGetReferencedDatabase(*a, &why);
  ASSERT_FALSE(found.isNull());
  // Both copies are called site.dgn, so only the parent folder tells which of them was opened.
  EXPECT_EQ(fs::path(found->getFilename().toUtf8()).parent_path(), dir);
  // This folder is outside `dir` and is therefore removed here.
  fs::remove_all(elsewhere);
}

TEST_F(ReferenceLoading, TheAttachmentsOwnOperationsAnswerAsTheLookup)
{
  writeFile(dir / "site.dgn", {});
  // Three kinds of name: an ordinary DGN file, a drawing with an upper-case extension, and a name
  // of three characters.
  writeFile(dir / "host.dgn", {{"site.dgn", nullptr, 1}, {"plan.DXF", nullptr, 1}, {"a.x", nullptr, 1}});
  std::ofstream(dir / "plan.DXF") << "0\nSECTION\n";
  std::ofstream(dir / "a.x") << "short name, read as a DGN file";
  OdDgDatabasePtr host = read(dir / "host.dgn");
  std::vector<OdDgElementPtr> a = attachments(host.get());
  ASSERT_EQ(3u, a.size());
  OdDgReferenceAttachmentHeaderPtr site = OdDgReferenceAttachmentHeader::cast(a[0].get());
  ASSERT_FALSE(site.isNull());
  OdDgDatabasePtr db = site->getReferencedDatabase();
  ASSERT_FALSE(db.isNull());
  EXPECT_EQ(db.get(), OdDgReferenceAttachmentHeader::findReferencedDatabase(*a[0]).get());
  // The attachment names no model, so it shows the default model of the referenced file.
  EXPECT_EQ(db->getDefaultModelId(), site->getReferencedModel()->elementId());
  // The attachment was the one user of site.dgn, so its release brings the count down to 0.
  OdDgReferenceAttachmentHeader::releaseReferencedDatabase(*a[0]);
  EXPECT_EQ(0u, OdDgReferenceDatabaseRegistry::of(*host).numUsers(OdString("site.dgn")));

  // By extension, in any case: a drawing of the other kind is unloadable
  // and marked so; a name of four characters or fewer is a DGN file.
  R why = R::kNotAttachment;
  // The path to read and the name for the registry are passed separately. The answer below is
  // looked up under the name, not under the path.
  EXPECT_TRUE(OdDgReferenceAttachmentHeader::loadReferencedDatabase(*a[1], str(dir / "plan.DXF"),
                                                                    OdString("plan.DXF"), &why)
                  .isNull());
  // kUnloadable is decided by the extension, while kLoadFailed stands for a file that was tried
  // and did not read.
  EXPECT_EQ(R::kUnloadable, why);
  OdDgDatabasePtr held;
  EXPECT_EQ(OdDgReferenceDatabaseRegistry::kUnusable,
            OdDgReferenceDatabaseRegistry::of(*host).lookup(OdString("plan.DXF"), held));
  EXPECT_TRUE(
      OdDgReferenceAttachmentHeader::loadReferencedDatabase(*a[2], str(dir / "a.x"), OdString("a.x"), &why).isNull());
  // The content is plain text. That the answer is kLoadFailed and not kUnloadable shows that "a.x"
  // was tried as a DGN file.
  EXPECT_EQ(R::kLoadFailed, why);
  // The failure belongs to the name "a.x" and not to the attachment, so a[2] can still load
  // another file.
  EXPECT_FALSE(OdDgReferenceAttachmentHeader::loadReferencedDatabase(*a[2], str(dir / "site.dgn"),
                                                                     OdString("site.dgn"), &why)
                   .isNull());
  EXPECT_EQ(R::kLoaded, why);
}

// Drives the registry directly, without any file: entries are stored, marked, counted by user and
// dropped with their last user.
TEST_F(ReferenceLoading, TheRegistryAnswersByName)
{
  OdDgDatabasePtr host = newDatabase();
  OdDgDatabasePtr other = newDatabase();
  OdDgReferenceDatabaseRegistry& r = OdDgReferenceDatabaseRegistry::of(*host);
  OdDgDatabasePtr out;
  // An empty name can never be loaded, so it is unusable from the start and not merely absent.
  EXPECT_EQ(OdDgReferenceDatabaseRegistry::kUnusable, r.lookup(OdString(), out));
  EXPECT_EQ(OdDgReferenceDatabaseRegistry::kAbsent, r.lookup(OdString("a.dgn"), out));
  r.store(OdString("a.dgn"), other.get());
  EXPECT_EQ(OdDgReferenceDatabaseRegistry::kFound, r.lookup(OdString("a.dgn"), out));
  EXPECT_EQ(other.get(), out.get());
  // Keys keep their case.
  EXPECT_EQ(OdDgReferenceDatabaseRegistry::kAbsent, r.lookup(OdString("A.dgn"), out));
  // A name can be marked without having been stored. Its entry then holds no database, which
  // matters for the mode calls at the end.
  r.markUnloadable(OdString("b.dwg"));
  EXPECT_EQ(OdDgReferenceDatabaseRegistry::kUnusable, r.lookup(OdString("b.dwg"), out));

  OdDgModelPtr m = host->models().front();
  OdDgElementPtr e1 = attach(m.get(), {"a.dgn", nullptr, 1});
  OdDgElementPtr e2 = attach(m.get(), {"a.dgn", nullptr, 1});
  // A null id is not counted as a user.
  r.addUser(OdString("a.dgn"), OdDgElementId());
  EXPECT_EQ(0u, r.numUsers(OdString("a.dgn")));
  r.addUser(OdString("a.dgn"), e1->elementId());
  // Adding e1 a second time changes nothing: three calls leave two users, e1 and e2.
  r.addUser(OdString("a.dgn"), e1->elementId());
  r.addUser(OdString("a.dgn"), e2->elementId());
  EXPECT_EQ(2u, r.numUsers(OdString("a.dgn")));
  // Starting from two users, releasing e1 leaves one and the database stays stored. Releasing e1
  // again answers false and changes nothing. Releasing e2 leaves none, and the entry goes with it.
  const struct
  {
    OdDgElementPtr who;
    bool released;
    std::size_t users;
    bool stored;
  } steps[] = {{e1, true, 1, true}, {e1, false, 1, true}, {e2, true, 0, false}, {e2, false, 0, false}};
  for (const auto& s : steps)
  {
    EXPECT_EQ(s.released, r.releaseUser(OdString("a.dgn"), s.who->elementId()));
    EXPECT_EQ(s.users, r.numUsers(OdString("a.dgn")));
    EXPECT_EQ(s.stored, r.lookup(OdString("a.dgn"), out) == OdDgReferenceDatabaseRegistry::kFound);
  }
  // A failure no user registered for stays.
  EXPECT_EQ(OdDgReferenceDatabaseRegistry::kUnusable, r.lookup(OdString("b.dwg"), out));

  // Modes reach the stored DGN databases; the null entry is passed over.
  r.store(OdString("c.dgn"), other.get());
  // The registry now holds b.dwg without a database and c.dgn with one, so the mode has to pass
  // the first and reach the second.
  r.setMultithreadingMode(2);
  EXPECT_EQ(2, other->getMultithreadingMode());
  r.setMultithreadingMode(0);
  EXPECT_EQ(0, other->getMultithreadingMode());
}

TEST_F(ReferenceLoading, OneNamesLockLeavesOtherNamesFree)
{
  writeFile(dir / "site.dgn", {});
  writeFile(dir / "host.dgn", {{"site.dgn", nullptr, 1}});
  OdDgDatabasePtr host = read(dir / "host.dgn");
  OdDgReferenceDatabaseRegistry& registry = OdDgReferenceDatabaseRegistry::of(*host);
  // `held` tells that the lock is taken, `done` lets the other thread give it back. The order of
  // events thus does not depend on timing.
  std::promise<void> held, done;
  std::future<void> finished = done.get_future();
  // Another thread holds the lock of a name being read.
  std::thread other([&] {
    OdDgReferenceDatabaseRegistry::NameLock lock(registry, OdString("busy.dgn"));
    held.set_value();
    finished.wait();
  });
  // Without this wait the request could run before the lock exists and would prove nothing.
  held.get_future().wait();
  EXPECT_EQ(1u, registry.numNameLocks());
  // The request runs on its own thread, so one that blocks shows up as a timeout in the next
  // statement.
  auto request = std::async(std::launch::async, [&] {
    return !odDgReferenceGetReferencedDatabase(*attachments(host.get()).front()).isNull();
  });
  const bool answered = request.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  EXPECT_TRUE(answered);
  // The other thread waits for this promise, so it must be set before the join or the join would
  // not return.
  done.set_value();
  other.join();
  if (answered)
    EXPECT_TRUE(request.get());
  // Entries for name locks go when their holders do, both for busy.dgn and for the name the
  // request read.
  EXPECT_EQ(0u, registry.numNameLocks());
}

TEST_F(ReferenceLoading, AKeeperShowsAParentOnlyWhereNoLoopResults)
{
  OdDgDatabasePtr master = newDatabase(), middle = newDatabase(), leaf = newDatabase();
  {
    // A keeper sets the parent when it is made and takes it away when its scope ends, as the
    // checks after each block show.
    OdDgReferenceDatabaseKeeper keepMiddle(middle.get(), master.get());
    EXPECT_TRUE(keepMiddle.isParentSet());
    EXPECT_EQ(master.get(), middle->getParentDatabase());
    {
      OdDgReferenceDatabaseKeeper keepLeaf(leaf.get(), middle.get());
      EXPECT_TRUE(keepLeaf.isParentSet());
      // The master lies above the leaf: it cannot show the leaf's chain.
      OdDgReferenceDatabaseKeeper loop(master.get(), leaf.get());
      // With leaf below middle and middle below master, giving master the parent leaf would close
      // a ring, so the keeper sets nothing.
      EXPECT_FALSE(loop.isParentSet());
      EXPECT_EQ(nullptr, master->getParentDatabase());
      // A database with a parent keeps it.
      OdDgReferenceDatabaseKeeper again(middle.get(), leaf.get());
      EXPECT_FALSE(again.isParentSet());
      // The refused keeper has not replaced the parent that keepMiddle set.
      EXPECT_EQ(master.get(), middle->getParentDatabase());
      OdDgReferenceDatabaseKeeper self(leaf.get(), leaf.get());
      EXPECT_FALSE(self.isParentSet());
    }
    EXPECT_EQ(nullptr, leaf->getParentDatabase());
  }
  EXPECT_EQ(nullptr, middle->getParentDatabase());
  // A null database is accepted and leaves the keeper without a parent to set.
  OdDgReferenceDatabaseKeeper none(nullptr, master.get());
  EXPECT_FALSE(none.isParentSet());
}

TEST_F(ReferenceLoading, FilesThatShowEachOtherLoadOnceAtNestDepthTen)
{
  // Each file shows the other with depth 10, so depth alone would allow ten rounds between them.
  writeFile(dir / "a.dgn", {{"b.dgn", nullptr, 10}});
  writeFile(dir / "b.dgn", {{"a.dgn", nullptr, 10}});
  OdDgDatabasePtr a = read(dir / "a.dgn");
  OdDgElementPtr toB = attachments(a.get()).front();
  // The walk ends: b's attachment back to a stops at the loop rule.
  EXPECT_TRUE(odDgReferenceNestingAllows(*toB));
  OdDgDatabasePtr b = odDgReferenceGetReferencedDatabase(*toB);
  ASSERT_FALSE(b.isNull());
  // a holds b, and b holds nothing: the way back to a did not load a second copy of a below b.
  EXPECT_EQ(1u, a->numReferencedDatabases());
  EXPECT_EQ(0u, b->numReferencedDatabases());
  R why = R::kNotAttachment;
  // Asked directly, b's attachment names the reason: its file already lies above it in the chain.
  EXPECT_TRUE(odDgReferenceGetReferencedDatabase(*attachments(b.get()).front(), &why).isNull());
  EXPECT_EQ(R::kCycle, why);
  // Asked ten more times, nothing more is read.
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(odDgReferenceNestingAllows(*toB));
  EXPECT_EQ(1u, a->numReferencedDatabases());
  EXPECT_EQ(b.get(), odDgReferenceGetReferencedDatabase(*toB).get());
}

TEST_F(ReferenceLoading, TheWalkStopsAtARepeatedStepTheDepthAndTheNotFollowedMark)
{
  // Two models of one file that show each other.
  OdDgDatabasePtr db = newDatabase();
  OdDgModelPtr first = db->models().front();
  OdDgModelPtr plan = addModel(db.get(), "Plan");
  // An empty file name with a host model name points into the attachment's own file, so the ring
  // needs no files on disk.
  OdDgElementPtr toPlan = attach(first.get(), {"", "Plan", 10});
  OdDgElementPtr back = attach(plan.get(), {"", nullptr, 10});
  // The default model's name is not fixed here, so the linkage is filled in from the model itself.
  back->setStringLinkageText(kDgRefHostModelName, first->getName());
  // Both attachments must lead to their models first, or a refusal by the walk could not be put
  // down to the ring.
  ASSERT_EQ(plan->elementId(), odDgReferenceGetReferencedModel(*toPlan)->elementId());
  ASSERT_EQ(first->elementId(), odDgReferenceGetReferencedModel(*back)->elementId());
  // From toPlan the walk goes to Plan, over `back` to the first model and meets toPlan again,
  // which ends it with a refusal.
  EXPECT_FALSE(odDgReferenceNestingAllows(*toPlan));

  OdDgAttachmentFileKey key;
  ASSERT_TRUE(odDgAttachmentFileKey(*toPlan, key));
  EXPECT_EQ(toPlan->elementId().getHandle(), key.handle);
  const std::vector<std::vector<OdUInt64>> none;
  // Depth 0 holds while no attachment has a model to follow; the models
  // that show each other loop unless one of them is not displayed.
  const struct
  {
    // The walk starts in Plan. Depth 0 with `back` shown fails since there is a model to follow;
    // with `back` hidden there is none, and it passes. At depth 5 the ring fails, but passes once
    // toPlan is hidden, since the first model then leads nowhere.
    OdUInt32 depth;
    bool backShown;
    bool toPlanShown;
    // Bit 19 of the nested attachment. The last case differs from the third in this bit alone, and
    // it turns the pass into a refusal.
    bool notFollowed;
    bool allowed;
  } cases[] = {{0, true, true, false, false},  {5, true, true, false, false}, {5, true, false, false, true},
               {0, false, true, false, true},  {5, true, false, true, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.depth << c.backShown << c.toPlanShown << c.notFollowed);
    odDgReferenceSetDisplayFlag(*back, c.backShown);
    odDgReferenceSetDisplayFlag(*toPlan, c.toPlanShown);
    // The fields are read after the display flags are set. The write that follows then changes bit
    // 19 and carries the other bits along as they are now.
    OdDgReferenceFields f = OdDgReferenceAttachment(*back).fields();
    odDgReferenceSetFlags2(*back, c.notFollowed ? (f.flags2 | (1u << 19)) : (f.flags2 & ~(1u << 19)));
    OdDgAttachmentPath path;
    EXPECT_EQ(c.allowed, odDgWalkNestedAttachments(c.depth, path, none, *plan));
    // The path comes back as it went in, even after a refusal, so one vector can serve several
    // walks.
    EXPECT_TRUE(path.empty());
  }
  // The last case left `back` marked and toPlan hidden. Both are undone, so that the walk below
  // stops because of the override and not for an older reason.
  odDgReferenceSetFlags2(*back, OdDgReferenceAttachment(*back).fields().flags2 & ~(1u << 19));
  odDgReferenceSetDisplayFlag(*back, true);
  odDgReferenceSetDisplayFlag(*toPlan, true);

  // An override under the first attachment that switches the nested one
  // off stops the walk at it.
  OdDgReferenceOverridePtr off = OdDgReferenceOverride::createObject();
  static_cast<OdDgReferenceAttachmentHeader&>(*toPlan).add(off.get());
  // An override's path starts right below the attachment that owns it, so it holds the handle of
  // `back` and not that of toPlan.
  ASSERT_EQ(eOk, off->setPath({back->elementId().getHandle()}));
  std::vector<std::vector<OdUInt64>> paths;
  odDgCollectSwitchedOffPaths(*toPlan, paths);
  // The override exists but has no display value in force yet, so it switches nothing off.
  EXPECT_TRUE(paths.empty());
  off->setDisplay(false, true);
  odDgCollectSwitchedOffPaths(*toPlan, paths);
  ASSERT_EQ(1u, paths.size());
  // The collected path includes the owning attachment: toPlan first, then `back`.
  EXPECT_EQ((std::vector<OdUInt64>{toPlan->elementId().getHandle(), back->elementId().getHandle()}), paths[0]);
  // The walk begins one step down, with toPlan already on the path. Together with `back` this
  // gives the two handles of the switched-off path.
  OdDgAttachmentPath path{key};
  EXPECT_FALSE(odDgWalkNestedAttachments(10, path, paths, *plan));
  // The caller's own first step is still there; what the walk added is gone.
  ASSERT_EQ(1u, path.size());
  // Shown again, the override no longer switches it off.
  off->setDisplay(true, true);
  // Cleared first, so that the check below speaks about this call alone.
  paths.clear();
  odDgCollectSwitchedOffPaths(*toPlan, paths);
  EXPECT_TRUE(paths.empty());
}

TEST(ReferenceLoadingCorpus, ReferenceDgnReadsTagsDgnOnceAcrossTenRequests)
{
  const fs::path folder = fs::path(VT_TESTDATA) / "dgn" / "v8" / "mspython";
  if (!fs::exists(folder / "Reference.dgn") || !fs::exists(folder / "tags.dgn"))
    GTEST_SKIP() << "no Reference.dgn and tags.dgn below " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  const fs::path dir = fs::temp_directory_path() / ("vt_refload_corpus_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // Clears what an earlier run under the same folder name may have left behind.
  fs::remove_all(dir);
  fs::create_directories(dir / "alone");
  fs::copy_file(folder / "Reference.dgn", dir / "Reference.dgn");
  fs::copy_file(folder / "tags.dgn", dir / "tags.dgn");
  // This copy lies in a folder without tags.dgn, for the second half.
  fs::copy_file(folder / "Reference.dgn", dir / "alone" / "Reference.dgn");

  // Finds the attachment named tags.dgn in any model, or gives a null pointer, which the callers
  // check before going on.
  auto tagAttachment = [](OdDgDatabase* db) {
    for (const OdDgModelPtr& m : db->models())
      for (const OdDgElementId& id : m->controlElementIds())
      {
        OdDgElementPtr e = id.openObject();
        if (!e.isNull() && e->getElementType() == 100 && OdDgReferenceAttachment(*e).getFileName() == OdString("tags.dgn"))
          return e;
      }
    return OdDgElementPtr();
  };
  {
    OdDgDatabasePtr host = services->createDatabase();
    host->readFile(OdString((dir / "Reference.dgn").string().c_str()));
    OdDgElementPtr tag = tagAttachment(host.get());
    ASSERT_FALSE(tag.isNull());
    EXPECT_EQ(OdString("Tag"), OdDgReferenceAttachment(*tag).getLogicalName());
    OdDgDatabasePtr first = odDgReferenceGetReferencedDatabase(*tag);
    ASSERT_FALSE(first.isNull());
    for (int i = 0; i < 10; ++i)
    {
      // The same pointer on each request means that the file was not read again.
      EXPECT_EQ(first.get(), odDgReferenceGetReferencedDatabase(*tag).get());
      EXPECT_FALSE(odDgReferenceGetReferencedModel(*tag).isNull());
    }
    EXPECT_EQ(1u, OdDgReferenceDatabaseRegistry::of(*host).numDatabases());
    EXPECT_EQ(1u, host->numReferencedDatabases());
    EXPECT_EQ(OdString("tags.dgn"), fs::path(first->getFilename().toUtf8()).filename().string().c_str());
    // Its levels read through a table the host file does not take in.
    const std::size_t before = host->nonModelElementIds().size();
    OdDgReferenceAttachmentHeaderPtr header = OdDgReferenceAttachmentHeader::cast(tag.get());
    ASSERT_FALSE(header.isNull());
    OdSmartPtr<OdDgLevelTable> levels = header->getLevelTable(kDgForRead);
    // When the host keeps a level table of its own for this attachment, that one may differ from
    // the file's, so the counts are compared only without it.
    if (host->getReferenceLevelTable(tag->elementId()).isNull())
    {
      ASSERT_FALSE(levels.isNull());
      EXPECT_EQ(first->getLevelTable()->getLevelCount(), levels->getLevelCount());
    }
    EXPECT_EQ(before, host->nonModelElementIds().size());
    EXPECT_EQ(1u, host->numReferencedDatabases());
  }
  {
    // Without tags.dgn beside it nothing loads and nothing is raised.
    OdDgDatabasePtr host = services->createDatabase();
    host->readFile(OdString((dir / "alone" / "Reference.dgn").string().c_str()));
    OdDgElementPtr tag = tagAttachment(host.get());
    ASSERT_FALSE(tag.isNull());
    R why = R::kNotAttachment;
    for (int i = 0; i < 10; ++i)
    {
      EXPECT_NO_THROW(EXPECT_TRUE(odDgReferenceGetReferencedDatabase(*tag, &why).isNull()));
      // The answer stays kNotFound over all ten requests and does not turn into a remembered
      // kLoadFailed.
      EXPECT_EQ(R::kNotFound, why);
    }
    EXPECT_EQ(0u, host->numReferencedDatabases());
  }
  // Both hosts went with their blocks, so the folder is removed after the databases that used its
  // files.
  fs::remove_all(dir);
}

TEST_F(ReferenceLoading, AWalkWithTooManyPathsIsRefusedInsteadOfMade)
{
  // Seven models of one file, each showing the next through `fan`
  // attachments: the walk from the first follows fan^6 paths at the
  // deepest level.
  const struct
  {
    // At the deepest level this means 2^6 = 64, 4^6 = 4096 and 10^6 = 1000000 paths. The first two
    // are walked and the last is refused.
    int fan;
    bool allowed;
  } cases[] = {{2, true}, {4, true}, {10, false}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.fan);
    OdDgDatabasePtr db = newDatabase();
    std::vector<OdDgModelPtr> models{db->models().front()};
    std::vector<std::string> names;
    for (int k = 1; k <= 6; ++k)
    {
      // names[k] belongs to models[k + 1], because models[0] is the default model and has no entry
      // in `names`.
      names.push_back("L" + std::to_string(k));
      models.push_back(addModel(db.get(), names.back().c_str()));
    }
    for (int k = 0; k < 6; ++k)
      for (int i = 0; i < c.fan; ++i)
        attach(models[k].get(), {"", names[k].c_str(), 6});
    OdDgAttachmentPath path;
    // The models form a plain chain without a ring, and depth 6 reaches the last one. The refusal
    // at fan 10 therefore comes from the number of paths.
    EXPECT_EQ(c.allowed, odDgWalkNestedAttachments(6, path, {}, *models[0]));
    EXPECT_TRUE(path.empty());
  }
}

TEST_F(ReferenceLoading, AnAttachmentThatGoesWithoutItsDatabaseLeavesTheFileToTheOthers)
{
  writeFile(dir / "site.dgn", {});
  writeFile(dir / "host.dgn", {{"site.dgn", nullptr, 1}});
  OdDgDatabasePtr host = read(dir / "host.dgn");
  std::vector<OdDgElementPtr> a = attachments(host.get());
  ASSERT_EQ(1u, a.size());
  ASSERT_FALSE(odDgReferenceGetReferencedDatabase(*a[0]).isNull());
  OdDgReferenceDatabaseRegistry& registry = OdDgReferenceDatabaseRegistry::of(*host);
  // The name under which the attachment is registered. A non-empty key shows that the load above
  // recorded it as a user.
  const OdString key = registry.keyOf(a[0]->elementId());
  ASSERT_FALSE(key.isEmpty());
  EXPECT_EQ(1u, registry.numUsers(key));
  // A copy, and an attachment that never joined a database, go without
  // touching the registration of the one they were made like.
  {
    // The copy lives in this block alone. Its end must not release the source's use of site.dgn,
    // although both carry the same file name.
    OdDgReferenceAttachmentHeaderPtr source = OdDgReferenceAttachmentHeader::cast(a[0].get());
    OdDgElementPtr copy = source->clone();
    ASSERT_FALSE(copy.isNull());
    EXPECT_NE(a[0]->elementId(), copy->elementId());
  }
  {
    // Given the same file name but never added to a database, so it has no registration to give
    // up.
    OdDgReferenceAttachmentHeaderPtr loose = OdDgReferenceAttachmentHeader::createObject();
    loose->setFileName(OdString("site.dgn"));
  }
  EXPECT_EQ(1u, registry.numUsers(key));
  EXPECT_EQ(1u, host->numReferencedDatabases());
  // The database going takes its attachments along without asking its
  // registry, which goes with it.
  a.clear();
  // The opened attachments were let go just before, so this vector keeps none of them alive while
  // the host is torn down.
  EXPECT_NO_THROW(host = nullptr);
}

TEST_F(ReferenceLoading, MultithreadedAccessLoadsAnAttachmentUnderItsLock)
{
  writeFile(dir / "site.dgn", {});
  writeFile(dir / "host.dgn", {{"site.dgn", nullptr, 1}});
  struct Case
  {
    const char* what;
    int mode;
    bool waits;   // whether the load waits for the other thread's lock
  } cases[] = {{"multi-threaded access", 2, true}, {"no multi-threading", 0, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdDgDatabasePtr host = read(dir / "host.dgn");
    host->setMultithreadingMode(c.mode);
    // Mode 2 loads what the attachments show at once: let it go, so that
    // the request below loads it again.
    OdDgElementPtr attachment = attachments(host.get()).front();
    odDgReferenceReleaseReferencedDatabase(*attachment);
    // The other thread stands for a worker of the kit's pool.
    odThreadsCounterIncrease();
    // Carries the result of lockAttachment back to the main thread, which goes on only once the
    // attempt has been made.
    std::promise<bool> held;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Another thread loads the same attachment: it holds the key's lock.
    std::thread other([&] {
      // With mode 0 no lock is taken and the call answers false. The unlock below is therefore
      // made for mode 2 alone.
      held.set_value(host->lockAttachment(OdString("site.dgn")));
      released.wait();
      if (c.mode == 2)
        host->unlockAttachment(OdString("site.dgn"));
    });
    EXPECT_EQ(held.get_future().get(), c.waits);
    auto request = std::async(std::launch::async, [&] {
      return !odDgReferenceGetReferencedDatabase(*attachment).isNull();
    });
    // The request must still be waiting after 300 ms where the lock is held, and must be finished
    // by then where there is no lock.
    const bool early = request.wait_for(std::chrono::milliseconds(300)) == std::future_status::ready;
    EXPECT_EQ(early, !c.waits);
    // Lets the other thread unlock and end. It comes before the join and before the longer wait
    // for the request, which both depend on it.
    release.set_value();
    other.join();
    odThreadsCounterDecrease();
    ASSERT_EQ(request.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(request.get());
    // Once both threads are through, no lock entry for the attachment's key is left in the pool.
    EXPECT_EQ(host->mutexPool().numAttachmentLocks(), 0u);
    host->setMultithreadingMode(0);
  }
}
