/*
 * Takes level masks through their byte form, their bits per level, their states per name and the
 * linkage that stores those states, then repeats the byte and linkage checks on DGN files from
 * disk. The hand-made cases build their input with put and maskFields, and codeOf turns a thrown
 * error into a value, so short data and oversized counts can be compared by result. The file test
 * reads a mask, writes it again and compares the bytes with the record they came from. The
 * hidden-level list belongs to no mask object, so its test clears it at the start and at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <functional>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "record/DgElementRecord.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelMask.h"
#include "module/DgModule.h"
#include "OdError.h"

namespace
{
// Only OdError becomes a result code; another kind of exception passes through and fails the test.
// eOk means that f returned normally.
OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

// Appends the lowest bytes of v, least significant first: put(d, 0x1234, 2) adds 0x34 and then
// 0x12.
void put(OdDgByteArray& out, OdUInt64 v, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}

// Lays out 20 fixed bytes (2 + 4 + 2 + 8 + 4) and then the 16-bit words. The count is not compared
// with the number of words, which lets a test claim more levels than the data holds.
OdDgByteArray maskFields(OdUInt32 count, const std::vector<OdUInt16>& words)
{
  OdDgByteArray d;
  put(d, 0x1234, 2);
  put(d, 0xDEADBEEF, 4);
  put(d, 3, 2);
  put(d, 0x77, 8);
  put(d, count, 4);
  for (OdUInt16 w : words)
    put(d, w, 2);
  return d;
}
} // namespace

TEST(LevelMask, FieldsRoundTripAndHostileCountsAreErrors)
{
  // Twenty levels need two words. Level n is bit n - 1, so 0x0005 shows levels 1 and 3, and 0x000F
  // in the second word shows levels 17 to 20.
  const OdDgByteArray d = maskFields(20, {0x0005, 0x000F});
  OdDgLevelMaskImpl m;
  m.readFields(d.data(), d.size());
  EXPECT_EQ(m.getViewIndex(), 3);
  EXPECT_EQ(m.getLevelTableHandle(), 0x77u);
  EXPECT_EQ(m.getLevelCount(), 20u);
  EXPECT_TRUE(m.getLevelBit(1, false));
  EXPECT_FALSE(m.getLevelBit(2, false));
  EXPECT_TRUE(m.getLevelBit(17, false));
  EXPECT_TRUE(m.getLevelBit(20, false));
  OdDgByteArray out;
  m.writeFields(out);
  EXPECT_EQ(out, d);

  // A count of zero carries no words; a huge count without its words is
  // refused before anything is allocated.
  const OdDgByteArray none = maskFields(0, {});
  OdDgLevelMaskImpl empty;
  empty.readFields(none.data(), none.size());
  EXPECT_TRUE(empty.bitWords().empty());
  for (OdUInt32 count : {17u, 0xFFFFFFFFu, 0x80000000u})
  {
    // One word covers 16 levels, so even 17 is too many. For 0xFFFFFFFF, adding 15 in 32 bits
    // would wrap to 14 and ask for no words at all, so this count also guards the rounding.
    const OdDgByteArray bad = maskFields(count, {0xFFFF});
    OdDgLevelMaskImpl h;
    EXPECT_EQ(codeOf([&] { h.readFields(bad.data(), bad.size()); }), eEndOfFile) << count;
    // The object still has the 64 levels it was created with: a refused count is not taken over.
    EXPECT_EQ(h.getLevelCount(), 64u);
  }
  OdDgLevelMaskImpl s;
  // Ten bytes end inside the 8-byte level table handle, which starts at byte 8.
  EXPECT_EQ(codeOf([&] { s.readFields(d.data(), 10); }), eEndOfFile);
  EXPECT_EQ(s.setViewIndex(8), eInvalidInput);
  EXPECT_EQ(s.setViewIndex(7), eOk);
}

TEST(LevelMask, EntryIdBitsGrowVisibleAndCoverOnlyTheirCount)
{
  OdDgLevelMaskImpl m;
  EXPECT_EQ(m.getLevelCount(), 64u);
  // Level 0 and levels above the count have no bit, so the second argument comes back as the
  // answer.
  EXPECT_TRUE(m.getLevelBit(0, false));
  EXPECT_FALSE(m.getLevelBit(0, true));
  EXPECT_FALSE(m.getLevelBit(65, true));
  m.setLevelBit(0, false);                 // nothing
  m.setLevelBit(40, false);
  EXPECT_FALSE(m.getLevelBit(40, false));
  EXPECT_EQ(m.bitWords().size(), 4u);
  m.setLevelBit(100, false);
  EXPECT_EQ(m.getLevelCount(), 100u);
  ASSERT_EQ(m.bitWords().size(), 7u);
  EXPECT_EQ(m.bitWords()[4], 0xFFFF);
  // Level 100 is bit 99: word 99 / 16 = 6, bit 99 - 96 = 3. Words added by growth start as ones,
  // so level 99 stays visible when only level 100 is hidden.
  EXPECT_EQ(m.bitWords()[6], 0xFFFF & ~(1u << 3));
  EXPECT_TRUE(m.getLevelBit(99, true));
  EXPECT_FALSE(m.getLevelBit(100, true));
  m.setLevelBit(100, true);
  EXPECT_TRUE(m.getLevelBit(100, true));
  // Entry ids without a real number do not blow the bits up.
  m.setLevelBit(0xFFFFFFFFu, false);
  EXPECT_EQ(m.getLevelCount(), 100u);
  EXPECT_EQ(m.bitWords().size(), 7u);
  OdDgByteArray out;
  m.writeFields(out);
  EXPECT_EQ(out.size(), 20u + 14u);
}

TEST(LevelMask, NameStatesTakeTheirPairsAndGrowUndetermined)
{
  OdDgLevelMaskImpl m;
  EXPECT_FALSE(m.hasNameStates());
  m.createNameStates(3);
  EXPECT_TRUE(m.hasNameStates());
  EXPECT_EQ(m.getStateWordCount(), 1u);
  EXPECT_EQ(m.getMaxLevelEntryId(), 2u);
  for (OdUInt32 i = 1; i <= 3; ++i)
    EXPECT_EQ(m.getNameState(i, false), OdDgLevelMaskImpl::kUndetermined);
  // Index 0 has no stored pair, so the second argument picks the answer: hidden for true,
  // undetermined for false.
  EXPECT_EQ(m.getNameState(0, true), OdDgLevelMaskImpl::kHidden);
  EXPECT_EQ(m.getNameState(0, false), OdDgLevelMaskImpl::kUndetermined);
  m.setNameState(2, true);
  m.setNameState(3, false);
  EXPECT_EQ(m.getNameState(2, false), OdDgLevelMaskImpl::kVisible);
  EXPECT_EQ(m.getNameState(3, false), OdDgLevelMaskImpl::kHidden);
  EXPECT_EQ(m.getNameState(4, false), OdDgLevelMaskImpl::kUndetermined);
  // Index 20 lies in the third word: two new words, all undetermined.
  m.setNameState(20, false);
  // A word holds eight two-bit states, so index 20 lies in word (20 - 1) / 8 = 2. The covered
  // count is 20, the highest index set, and not the 24 that three words have room for.
  EXPECT_EQ(m.getStateWordCount(), 3u);
  EXPECT_EQ(m.getCoveredCount(), 20u);
  EXPECT_EQ(m.getNameState(12, false), OdDgLevelMaskImpl::kUndetermined);
  EXPECT_EQ(m.getNameState(20, false), OdDgLevelMaskImpl::kHidden);
  EXPECT_EQ(m.getNameState(2, false), OdDgLevelMaskImpl::kVisible);
  EXPECT_TRUE(m.nameStatesModified());

  // The linkage brings all of it back.
  const OdDgLinkageBytes link = m.storeNameStates();
  // The least size is a 4-byte linkage header, 16 bytes ahead of the states, and three words of
  // two bytes.
  ASSERT_GE(link.size(), 4u + 16u + 6u);
  EXPECT_EQ(link[2] | link[3] << 8, 0x5710);
  EXPECT_EQ(OdDgLinkageHeader::encodedSize(static_cast<OdUInt16>(link[0] | link[1] << 8)), link.size());
  OdDgLevelMaskImpl back;
  ASSERT_EQ(back.loadNameStates(link.data() + 4, link.size() - 4), eOk);
  EXPECT_EQ(back.getCoveredCount(), 20u);
  EXPECT_EQ(back.getNameState(3, false), OdDgLevelMaskImpl::kHidden);
  EXPECT_EQ(back.getNameState(2, false), OdDgLevelMaskImpl::kVisible);
  EXPECT_EQ(back.storeNameStates(), link);

  // A linkage cut short or claiming more words than it has: no name states.
  for (std::size_t cut : {0u, 8u, 15u, 20u})
  {
    // Cuts of 0, 8 and 15 end before the 16 leading bytes are complete; 20 leaves room for two of
    // the three words.
    OdDgLevelMaskImpl t;
    EXPECT_EQ(t.loadNameStates(link.data() + 4, cut), eEndOfFile) << cut;
    EXPECT_FALSE(t.hasNameStates());
  }
  OdDgLinkageBytes huge(link.begin() + 4, link.end());
  huge[12] = huge[13] = huge[14] = huge[15] = 0xFF;
  OdDgLevelMaskImpl t;
  EXPECT_EQ(t.loadNameStates(huge.data(), huge.size()), eEndOfFile);
  EXPECT_FALSE(t.hasNameStates());
}

TEST(LevelMask, HiddenLevelList)
{
  OdDgElementStub a;
  OdDgElementStub b;
  const OdDgElementId ia(&a);
  const OdDgElementId ib(&b);
  odDgHiddenLevelListClear();
  odDgHiddenLevelListAdd(ia, true);
  // Adding an id twice leaves nothing behind after one removal. The second argument does not
  // affect whether the list contains the id.
  odDgHiddenLevelListAdd(ia, true);
  odDgHiddenLevelListAdd(ib, false);
  EXPECT_TRUE(odDgHiddenLevelListContains(ia));
  odDgHiddenLevelListRemove(ia);
  EXPECT_FALSE(odDgHiddenLevelListContains(ia));
  EXPECT_TRUE(odDgHiddenLevelListContains(ib));
  odDgHiddenLevelListClear();
  EXPECT_FALSE(odDgHiddenLevelListContains(ib));
}

TEST(LevelMaskFiles, MasksOfRealFilesWriteBackUnchanged)
{
  std::vector<std::string> files;
  for (const char* sub : {"/dgn/v8/tika", "/dgn/v8/mspython"})
  {
    const std::string dir = std::string(VT_TESTDATA) + sub;
    if (DIR* d = opendir(dir.c_str()))
    {
      while (dirent* e = readdir(d))
      {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dgn") == 0 && name.find(".i.dgn") == std::string::npos)
          files.push_back(dir + "/" + name);
      }
      closedir(d);
    }
  }
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test data";
  std::sort(files.begin(), files.end());
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int masks = 0;
  int withNames = 0;
  for (const std::string& path : files)
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(path));
    }
    catch (const OdError&)
    {
      continue;
    }
    std::vector<OdDgElementPtr> found;
    // A std::function is used because the lambda has to call itself. The depth limit ends the
    // descent even if child ids should lead back to an ancestor.
    std::function<void(const OdDgElementPtr&, int)> walk = [&](const OdDgElementPtr& e, int depth) {
      if (e.isNull() || depth > 8)
        return;
      if (e->getElementType() == 99)
        found.push_back(e);
      for (const OdDgElementId& c : e->childIds())
        walk(c.openObject(), depth + 1);
    };
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      // Only elements without an owner start a walk; the others are reached through their owner's
      // child ids.
      if (!e.isNull() && e->ownerId().isNull())
        walk(e, 0);
    });
    // Sorting by address puts repeated pointers side by side, as unique needs, so a mask reached
    // by two routes is counted once.
    std::sort(found.begin(), found.end(), [](const OdDgElementPtr& a, const OdDgElementPtr& b) { return a.get() < b.get(); });
    found.erase(std::unique(found.begin(), found.end(), [](const OdDgElementPtr& a, const OdDgElementPtr& b) { return a.get() == b.get(); }), found.end());
    for (const OdDgElementPtr& e : found)
    {
      const OdDgByteArray& r = e->recordBytes();
      // The fields end where the attributes begin, held to the record's real size. Skipping an end
      // below the header size also keeps the unsigned subtraction below from wrapping.
      const std::size_t end = static_cast<std::size_t>(std::min<OdUInt64>(e->header().attributeStart(), r.size()));
      if (end < OdDgRecord::kHeaderSize)
        continue;
      OdDgLevelMaskImpl m;
      m.readFields(r.data() + OdDgRecord::kHeaderSize, end - OdDgRecord::kHeaderSize);
      ++masks;
      OdDgByteArray out;
      m.writeFields(out);
      // The fields are followed at most by padding to a whole word.
      ASSERT_LE(out.size(), end - OdDgRecord::kHeaderSize);
      EXPECT_TRUE(std::equal(out.begin(), out.end(), r.begin() + OdDgRecord::kHeaderSize));
      EXPECT_LE(m.getViewIndex(), 7);
      if (m.loadNameStates(*e) == eOk)
      {
        ++withNames;
        const std::vector<const OdDgLinkageBytes*> l = e->linkages().linkages(OdDgLevelMaskImpl::kNameStatesLinkageId);
        const OdDgLinkageBytes stored = m.storeNameStates();
        // The stored linkage in the file may be longer than the one written here, so the header
        // with its length word is left out and only the bytes after it are compared.
        ASSERT_LE(stored.size(), l.front()->size());
        EXPECT_TRUE(std::equal(stored.begin() + 4, stored.end(), l.front()->begin() + 4));
      }
    }
  }
  if (masks == 0)
    GTEST_SKIP() << "no level masks in the readable files";
  RecordProperty("masks", masks);
  RecordProperty("withNameStates", withNames);
}
