// The embedded object's bytes: stored in chunks of 130870 bytes with the
// count, tags, checksum and total on the first, read back whatever order
// the chunks stand in, kept unchanged through a save, a read and a copy.
#include "OleFrameKit.h"

#include "geometry/DgBSplineSurfaceElements.h"
#include "tags/DgTagElements.h"

using namespace oletest;

namespace
{
// Collects the store components among a cell's children in child order, which need not be the
// order of their chunk indexes. Children of other types are left out.
std::vector<OdSmartPtr<OdDgDgnStoreComponent>> storeChildren(const OdDgCellHeaderElement& cell)
{
  std::vector<OdSmartPtr<OdDgDgnStoreComponent>> out;
  for (const OdDgElementPtr& e : cell.members(true))
    if (OdDgDgnStoreComponent* c = dynamic_cast<OdDgDgnStoreComponent*>(e.get()))
      out.push_back(OdSmartPtr<OdDgDgnStoreComponent>(c));
  return out;
}

// Computes the expected checksum independently of the frame's code: byte i is folded into byte i %
// 4 of the result, lowest first. The bytes 1, 2, 3, 4, 5 give 0x04030201 and then, with 5 folded
// into the lowest byte, 0x04030204. Empty input gives 0.
OdUInt32 xorOf(const std::vector<OdUInt8>& b)
{
  OdUInt32 x = 0;
  // The cast comes before the shift because a byte would otherwise be promoted to signed int, and
  // a value of 0x80 or more shifted by 24 would reach the sign bit.
  for (std::size_t i = 0; i < b.size(); ++i)
    x ^= OdUInt32(b[i]) << (8 * (i % 4));
  return x;
}

class OleFrameData : public OleModel
{
};
} // namespace

TEST_F(OleFrameData, ChunksCarryCountTagsChecksumAndTotal)
{
  struct Case
  {
    std::size_t size;
    std::vector<std::size_t> chunks;
  };
  // The sizes sit around the chunk limit. An exact multiple must not leave an empty chunk at the
  // end, and one byte more must start a new chunk.
  const Case cases[] = {
    {5, {5}},
    {130870, {130870}},
    {130871, {130870, 1}},
    {2 * 130870, {130870, 130870}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.size);
    // googletest runs SetUp once per test, so the loop calls it again to prepare the fixture for
    // each case.
    SetUp();
    OdDgOle2Frame2dPtr f = frame2d({}, OdGePoint3d());
    const std::vector<OdUInt8> bytes = patternBytes(c.size);
    ASSERT_EQ(setBytes(*f, bytes), eOk);
    const auto parts = storeChildren(*f);
    ASSERT_EQ(parts.size(), c.chunks.size());
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
      // The form word is the chunk's index counted from 0, and chunk i starts at byte i * 130870
      // of the whole block.
      EXPECT_EQ(parts[i]->getFormWord(), i);
      EXPECT_EQ(parts[i]->getDataSize(), c.chunks[i]);
      EXPECT_EQ(parts[i]->getData(), std::vector<OdUInt8>(bytes.begin() + i * 130870,
                                                          bytes.begin() + i * 130870 + c.chunks[i]));
    }
    const OdDgDgnStoreComponent& first = *parts.front();
    // On the first chunk the size word is the number of chunks that follow it, not a size: 130871
    // bytes make two chunks, so it holds 1.
    EXPECT_EQ(first.getSizeWord(), c.chunks.size() - 1);
    EXPECT_EQ(first.getExtWord1(), 0x4F6C6520u);
    EXPECT_EQ(first.getExtWord2(), 0x4F6C6553u);
    // Several chunks carry the whole block's checksum; a single one is filled in by the store
    // component with its own data's, which is the same value.
    EXPECT_EQ(first.getExtWord3(), xorOf(bytes));
    // The total covers all the chunks while the next field covers the first alone: for 130871
    // bytes they are 130871 and 130870.
    EXPECT_EQ(first.getExtWord4(), c.size);
    EXPECT_EQ(first.getExtDataSize(), c.chunks[0]);
    if (parts.size() > 1)
    {
      // On a later chunk the same word holds that chunk's own byte count, so its meaning depends
      // on the chunk's position.
      EXPECT_EQ(parts[1]->getSizeWord(), c.chunks[1]);
    }
    EXPECT_EQ(f->getOleDataSize(), c.size);
    EXPECT_EQ(bytesOf(*f), bytes);
  }
}

TEST_F(OleFrameData, SaveReadAndCopyKeepTheBytesUnchanged)
{
  // The two sizes cover a store of one chunk and a store of two.
  for (const std::size_t size : {std::size_t(130870), std::size_t(130871)})
  {
    SCOPED_TRACE(size);
    SetUp();
    OdDgOle2Frame2dPtr f = frame2d({OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 2), OdGePoint2d(0, 2)},
                                   OdGePoint3d(2, 1, 0));
    const std::vector<OdUInt8> bytes = patternBytes(size, static_cast<unsigned>(size));
    ASSERT_EQ(setBytes(*f, bytes), eOk);
    f->setOleWord3(5);

    // The clone is checked before anything is saved, so a fault in copying shows up apart from one
    // in writing or reading.
    OdDgElementPtr copy = f->clone();
    const OdDgOle2Frame* copied = odDgOle2Frame(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(bytesOf(*copied), bytes);
    EXPECT_EQ(copied->getOleWord3(), 5);

    OdDgDatabasePtr back = saveAndRead(std::to_string(size));
    OdDgElementPtr read = firstElement(back.get());
    ASSERT_TRUE(read.get());
    const OdDgOle2Frame* frame = odDgOle2Frame(read.get());
    ASSERT_NE(frame, nullptr) << read->isA()->name().c_str();
    EXPECT_EQ(bytesOf(*frame), bytes);
    EXPECT_EQ(frame->getOleWord3(), 5);
    ASSERT_FALSE(frame->getItemHandler().isNull());
    // The handler built after reading must report the same word as the frame, so the word has to
    // reach it from the file.
    EXPECT_EQ(frame->getItemHandler()->getItemWord(), 5);
  }
}

TEST_F(OleFrameData, ChunksJoinByTheirIndexWhateverTheirChildOrder)
{
  OdDgOle2Frame2dPtr f = frame2d({}, OdGePoint3d());
  // Children in the order 2, 0, 1, 1: equal indexes keep child order.
  const std::vector<std::pair<OdUInt32, std::vector<OdUInt8>>> parts = {
    {2, {9, 9}}, {0, {1, 2, 3}}, {1, {4, 5}}, {1, {6}}};
  for (const auto& p : parts)
  {
    OdSmartPtr<OdDgDgnStoreComponent> c = OdDgDgnStoreComponent::createObject();
    ASSERT_EQ(c->setFormWord(p.first), eOk);
    ASSERT_EQ(c->setData(p.second.data(), static_cast<OdUInt32>(p.second.size())), eOk);
    f->add(c.get());
  }
  // Index 0 gives 1, 2, 3, then the two chunks with index 1 give 4, 5 and 6 in the order they were
  // added, and index 2 gives 9, 9. The sort must therefore be stable. The test sets no count, tags
  // or total on these chunks, and the bytes are still joined.
  EXPECT_EQ(bytesOf(*f), (std::vector<OdUInt8>{1, 2, 3, 4, 5, 6, 9, 9}));
}

TEST_F(OleFrameData, AOneChunkStoreReadsWhateverItsChecksumWord)
{
  // Older stores of ours wrote the checksum into a single chunk too; a wrong one is no reason to
  // lose the object either.
  const std::vector<OdUInt8> bytes = patternBytes(9);
  // Tries a zero word, the right checksum and one certain to be wrong, since XOR with a nonzero
  // constant changes any value.
  for (const OdUInt32 checksum : {0u, xorOf(bytes), xorOf(bytes) ^ 0x5A5A5A5Au})
  {
    SCOPED_TRACE(checksum);
    OdDgOle2Frame2dPtr f = frame2d({}, OdGePoint3d());
    OdSmartPtr<OdDgDgnStoreComponent> c = OdDgDgnStoreComponent::createObject();
    ASSERT_EQ(c->setFormWord(0), eOk);
    // Zero means that no further chunk follows this one.
    ASSERT_EQ(c->setSizeWord(0), eOk);
    ASSERT_EQ(c->setExtWord1(0x4F6C6520u), eOk);
    ASSERT_EQ(c->setExtWord2(0x4F6C6553u), eOk);
    ASSERT_EQ(c->setExtWord3(checksum), eOk);
    ASSERT_EQ(c->setExtWord4(static_cast<OdUInt32>(bytes.size())), eOk);
    ASSERT_EQ(c->setExtDataSize(static_cast<OdUInt32>(bytes.size())), eOk);
    ASSERT_EQ(c->setData(bytes.data(), static_cast<OdUInt32>(bytes.size())), eOk);
    f->add(c.get());
    EXPECT_EQ(bytesOf(*f), bytes);
  }
}

TEST_F(OleFrameData, TagSetChildGivesItsOleDefinitionsBytes)
{
  OdDgOle2Frame2dPtr f = frame2d({}, OdGePoint3d());
  OdSmartPtr<OdDgDgnStoreComponent> ignored = OdDgDgnStoreComponent::createObject();
  const OdUInt8 junk[2] = {7, 7};
  ASSERT_EQ(ignored->setData(junk, 2), eOk);
  f->add(ignored.get());
  OdSmartPtr<OdDgTagDefinitionSet> set = OdDgTagDefinitionSet::createObject();
  // The store component was added first and holds data of its own, yet the tag set's definition
  // decides the result; the two sources are not joined.
  set->addOleDefinition({10, 20, 30});
  f->add(set.get());
  EXPECT_EQ(bytesOf(*f), (std::vector<OdUInt8>{10, 20, 30}));
}

TEST_F(OleFrameData, NewBytesReplaceTheOldStoreAndShortStreamsAreRefused)
{
  OdDgOle2Frame2dPtr f = frame2d({}, OdGePoint3d());
  // This size makes two chunks on purpose: if the next call only overwrote the first, the old
  // second chunk would remain and its byte would follow the new data.
  ASSERT_EQ(setBytes(*f, patternBytes(130871)), eOk);
  ASSERT_EQ(setBytes(*f, {1, 2, 3}), eOk);
  EXPECT_EQ(storeChildren(*f).size(), 1u);
  EXPECT_EQ(bytesOf(*f), (std::vector<OdUInt8>{1, 2, 3}));
  // A stream that holds fewer bytes than asked for changes nothing.
  const std::vector<OdUInt8> two = {8, 8};
  OdSmartPtr<OdFlatMemStream> in = OdFlatMemStream::create(two.data(), two.size());
  // The stream holds 2 of the 1000 bytes asked for. The shortage has to be noticed before the old
  // store is removed, or the frame would lose its object on a failed call.
  EXPECT_EQ(f->setOleData(1000, *in), eInvalidInput);
  EXPECT_EQ(bytesOf(*f), (std::vector<OdUInt8>{1, 2, 3}));
}

TEST_F(OleFrameData, AFrameWithoutBytesHasNoHandlerAndWritesNothing)
{
  OdDgOle2Frame2dPtr f = frame2d({}, OdGePoint3d());
  EXPECT_EQ(f->getOleDataSize(), 0u);
  EXPECT_TRUE(f->getItemHandler().isNull());
  OdSmartPtr<OdMemoryStream> out = OdMemoryStream::create();
  f->getOleData(*out);
  EXPECT_EQ(out->length(), 0u);
  // Asking for the size, the handler and the bytes has not marked the empty frame as loaded.
  EXPECT_FALSE(f->isDataLoaded());
}
