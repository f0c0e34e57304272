// DgnStore headers: a block of any length kept in the header's record (the
// first 1460 bytes) and in numbered component children; read headers go
// back as they were read until a new block is set.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgBSplineSurfaceElements.h"
#include "geometry/DgDgnStoreHeader.h"
#include "module/DgModule.h"
#include "record/DgElementRecord.h"
#include "record/DgRecordBytes.h"
#include "OdError.h"

using OdDgRecordFields::putU32;

namespace
{
typedef std::vector<OdUInt8> Bytes;

using dbtest::codeOf;

Bytes block(std::size_t size, OdUInt8 seed)
{
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i)
    b[i] = static_cast<OdUInt8>(seed + i * 7 + (i >> 8));
  return b;
}

OdUInt32 u32At(const Bytes& r, std::size_t at)
{
  return static_cast<OdUInt32>(r.at(at) | (r.at(at + 1) << 8) | (r.at(at + 2) << 16) | (r.at(at + 3) << 24));
}

// A header record as a file holds it: complex, its component count, the six
// words, `held` and one linkage-free end.
Bytes headerRecord(OdUInt64 handle, OdUInt32 count, const OdUInt32 words[6], const Bytes& held)
{
  Bytes r(36, 0);
  putU32(r, count);
  for (int i = 0; i < 6; ++i)
    putU32(r, words[i]);
  r.insert(r.end(), held.begin(), held.end());
  if (r.size() & 1)
    r.push_back(0);
  r[4] = 39;
  r[7] = 0x20;                                  // complex
  const OdUInt32 w = static_cast<OdUInt32>((r.size() - 4) / 2);
  for (int i = 0; i < 4; ++i)
  {
    r[8 + i] = static_cast<OdUInt8>(w >> (8 * i));
    r[12 + i] = static_cast<OdUInt8>(w >> (8 * i));
    r[20 + i] = static_cast<OdUInt8>(handle >> (8 * i));
  }
  r[16] = 28;
  return r;
}

class DgnStoreHeader : public dbtest::FreshModel
{
protected:
  // A new header among the control elements of the model.
  OdDgDgnStoreHeaderPtr addHeader()
  {
    OdDgDgnStoreHeaderPtr h = OdDgDgnStoreHeader::createObject();
    db->addElement(h.get(), 0, model->elementId());
    model->controlElementIds().push_back(h->elementId());
    return h;
  }
  // A header read from `record`, in the model.
  OdDgDgnStoreHeaderPtr readHeader(const Bytes& record)
  {
    OdDgDgnStoreHeaderPtr h = OdDgDgnStoreHeader::createObject();
    OdDgRecordKey key;
    key.read(record.data(), record.size(), 28);
    h->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
    db->addElement(h.get(), 0, model->elementId());
    model->controlElementIds().push_back(h->elementId());
    return h;
  }
  OdSmartPtr<OdDgDgnStoreComponent> addPiece(OdDgDgnStoreHeader& h, OdUInt32 formWord, const Bytes& data)
  {
    OdSmartPtr<OdDgDgnStoreComponent> c = OdDgDgnStoreComponent::createObject();
    EXPECT_EQ(c->setFormWord(formWord), eOk);
    EXPECT_EQ(c->setData(data.data(), static_cast<OdUInt32>(data.size())), eOk);
    h.appendChildId(db->addElement(c.get(), 0, h.elementId()));
    return c;
  }
  static std::vector<OdSmartPtr<OdDgDgnStoreComponent>> pieces(const OdDgElement& h)
  {
    std::vector<OdSmartPtr<OdDgDgnStoreComponent>> out;
    for (const OdDgElementId& id : h.childIds())
      if (!id.isNull() && !id.isErased())
        out.push_back(OdDgDgnStoreComponent::cast(id.openObject().get()));
    return out;
  }
  OdDgDatabasePtr saveAndRead(const char* tag)
  {
    const std::string path = "/tmp/vt_dgnstore_" + std::string(tag) + "_" + std::to_string(getpid()) + ".dgn";
    db->writeFile(OdString(path));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(path));
    std::remove(path.c_str());
    return back;
  }
};
} // namespace

TEST_F(DgnStoreHeader, ANewHeaderHoldsNothingAndIsWrittenWithComputedWords)
{
  OdDgDgnStoreHeaderPtr h = OdDgDgnStoreHeader::createObject();
  EXPECT_EQ(h->getElementType(), 39);
  EXPECT_EQ(h->getElementSubType(), 28);
  EXPECT_TRUE(h->isComplex());
  EXPECT_FALSE(h->isJoined());
  EXPECT_FALSE(h->isChanged());
  // The creation values of the words.
  const OdDgDgnStoreHeader::Words w = h->storedWords();
  EXPECT_EQ(w.word0, 0u);
  EXPECT_EQ(w.kindCode, 0x64537472u);
  EXPECT_EQ(w.word2, 0x42526570u);
  EXPECT_EQ(w.checksum, 0u);
  EXPECT_EQ(w.totalSize, 0u);
  EXPECT_EQ(w.storedSize, 1460u);
  // Written, a stored size of 1460 over no bytes would be a lie: the new
  // header is written with the words of its (empty) block.
  Bytes r;
  h->writeRecord(r);
  ASSERT_GE(r.size(), 36u + 28u);
  EXPECT_EQ(r[4], 39);
  EXPECT_EQ(u32At(r, 40 + 4), 0x64537472u);
  EXPECT_EQ(u32At(r, 40 + 16), 0u);             // total size
  EXPECT_EQ(u32At(r, 40 + 20), 0u);             // stored size
  EXPECT_EQ(h->getDataSize(), 0u);
  EXPECT_TRUE(h->getData()->empty());
}

TEST_F(DgnStoreHeader, BlocksSplitIntoPiecesOf1460Bytes)
{
  struct Case
  {
    std::size_t size;
    std::vector<std::size_t> pieces;            // byte counts of the components
  } cases[] = {
      {0, {}},           {1, {}},           {1459, {}},     {1460, {}},        {1461, {1}},
      {2920, {1460}},    {3000, {1460, 80}}, {4381, {1460, 1460, 1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.size);
    OdDgDgnStoreHeaderPtr h = addHeader();
    const Bytes data = block(c.size, static_cast<OdUInt8>(c.size));
    h->setData(data);
    EXPECT_TRUE(h->isJoined());
    EXPECT_TRUE(h->isChanged());
    EXPECT_EQ(*h->getData(), data);
    h->prepareForSave();
    EXPECT_FALSE(h->isChanged());
    const OdDgDgnStoreHeader::Words w = h->storedWords();
    EXPECT_EQ(w.totalSize, c.size);
    EXPECT_EQ(w.storedSize, std::min<std::size_t>(c.size, 1460));
    EXPECT_EQ(w.checksum, odDgXorChecksum32(data));
    EXPECT_EQ(w.kindCode, 0x64537472u);
    const auto parts = pieces(*h);
    ASSERT_EQ(parts.size(), c.pieces.size());
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
      EXPECT_EQ(parts[i]->getFormWord(), i + 1);
      EXPECT_EQ(parts[i]->getSizeWord(), c.pieces[i]);
      const Bytes piece = parts[i]->getData();
      EXPECT_EQ(piece, Bytes(data.begin() + 1460 * (i + 1), data.begin() + 1460 * (i + 1) + c.pieces[i]));
    }
    // The record holds the first bytes; read again it joins the same block.
    Bytes r;
    h->writeRecord(r);
    EXPECT_EQ(u32At(r, 36), c.pieces.size());   // the component count
    OdDgDgnStoreHeaderPtr again = OdDgDgnStoreHeader::createObject();
    OdDgRecordKey key;
    key.read(r.data(), r.size(), 28);
    again->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
    for (const OdDgElementId& id : h->childIds())
      again->appendChildId(id);
    EXPECT_FALSE(again->isJoined());
    EXPECT_EQ(again->getDataSize(), c.size);
    EXPECT_TRUE(again->isJoined());
    EXPECT_EQ(*again->getData(), data);
  }
}

TEST_F(DgnStoreHeader, PiecesJoinInFormWordOrderAndOthersAreIgnored)
{
  const Bytes first = block(1460, 1), one = block(1460, 2), two = block(40, 3);
  const OdUInt32 words[6] = {0, 0x64537472, 0x42526570, 0, 2960, 1460};
  OdDgDgnStoreHeaderPtr h = readHeader(headerRecord(0, 2, words, first));
  addPiece(*h, 2, two);
  addPiece(*h, 1, one);
  // A child that is no component carries no piece.
  OdDgDgnStoreHeaderPtr stranger = OdDgDgnStoreHeader::createObject();
  stranger->setData(block(10, 9));
  h->appendChildId(db->addElement(stranger.get(), 0, h->elementId()));
  // An erased component neither.
  OdSmartPtr<OdDgDgnStoreComponent> gone = addPiece(*h, 1, block(5, 4));
  db->eraseElement(gone->elementId(), true);

  Bytes expected = first;
  expected.insert(expected.end(), one.begin(), one.end());
  expected.insert(expected.end(), two.begin(), two.end());
  EXPECT_EQ(h->getDataSize(), expected.size());
  EXPECT_EQ(*h->getData(), expected);

  // Equal form words keep their child order.
  OdDgDgnStoreHeaderPtr same = readHeader(headerRecord(0, 2, words, Bytes()));
  addPiece(*same, 1, Bytes{1, 2});
  addPiece(*same, 1, Bytes{3, 4});
  EXPECT_EQ(*same->getData(), (Bytes{1, 2, 3, 4}));
}

TEST_F(DgnStoreHeader, AReadHeaderIsWrittenAsHeldUntilANewBlockIsSet)
{
  // Words no writer would compute: a checksum and sizes that do not match.
  const OdUInt32 words[6] = {7, 0x11, 0x22, 0xDEADBEEF, 5000, 1460};
  const Bytes record = headerRecord(0, 2, words, block(1460, 5));
  OdDgDgnStoreHeaderPtr h = readHeader(record);
  OdSmartPtr<OdDgDgnStoreComponent> p1 = addPiece(*h, 1, block(1460, 6));
  OdSmartPtr<OdDgDgnStoreComponent> p2 = addPiece(*h, 2, block(1460, 7));
  // The record as read, under the handle the database gave it.
  Bytes before;
  h->writeRecord(before);
  ASSERT_EQ(before.size(), record.size());
  ASSERT_TRUE(std::equal(record.begin() + 28, record.end(), before.begin() + 28));
  // Joined or not, a save leaves the words, bytes and components alone.
  for (bool joinFirst : {false, true})
  {
    SCOPED_TRACE(joinFirst);
    if (joinFirst)
      EXPECT_EQ(h->getDataSize(), 3u * 1460u);
    h->prepareForSave();
    Bytes after;
    h->writeRecord(after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(pieces(*h).size(), 2u);
    EXPECT_FALSE(p1->elementId().isErased());
  }
  // The held words survive a new block; the rest is computed and the old
  // pieces are replaced.
  const Bytes data = block(1500, 8);
  h->setData(data);
  h->prepareForSave();
  EXPECT_TRUE(p1->elementId().isErased());
  EXPECT_TRUE(p2->elementId().isErased());
  const OdDgDgnStoreHeader::Words w = h->storedWords();
  EXPECT_EQ(w.word0, 7u);
  EXPECT_EQ(w.kindCode, 0x11u);
  EXPECT_EQ(w.word2, 0x22u);
  EXPECT_EQ(w.checksum, odDgXorChecksum32(data));
  EXPECT_EQ(w.totalSize, 1500u);
  EXPECT_EQ(w.storedSize, 1460u);
  const auto parts = pieces(*h);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0]->getData(), Bytes(data.begin() + 1460, data.end()));
}

TEST_F(DgnStoreHeader, AStoredSizeBeyondTheRecordTakesOnlyTheBytesPresent)
{
  const OdUInt32 words[6] = {0, 0x64537472, 0x42526570, 0, 0xFFFFFFF0u, 0xFFFFFFF0u};
  OdDgDgnStoreHeaderPtr h = readHeader(headerRecord(0, 0, words, block(10, 1)));
  EXPECT_EQ(h->getDataSize(), 10u);
  EXPECT_EQ(*h->getData(), block(10, 1));
  // A record too short for its six words holds nothing: its words read
  // as the creation values.
  Bytes cut = headerRecord(0, 0, words, Bytes());
  cut.resize(36 + 4 + 8);
  cut[8] = cut[12] = static_cast<OdUInt8>((cut.size() - 4) / 2);
  OdDgDgnStoreHeaderPtr shortOne = readHeader(cut);
  EXPECT_EQ(shortOne->storedWords().totalSize, 0u);
  EXPECT_EQ(shortOne->storedWords().storedSize, 1460u);
  EXPECT_EQ(shortOne->getDataSize(), 0u);
}

TEST_F(DgnStoreHeader, SettingDataNeedsWriteAccess)
{
  OdDgDgnStoreHeaderPtr header = addHeader();
  header->setOpenMode(kDgForRead);
  EXPECT_EQ(codeOf([&] { header->setData(block(3, 1)); }), eNotOpenForWrite);
  EXPECT_FALSE(header->isChanged());
  EXPECT_EQ(header->getDataSize(), 0u);
}

TEST_F(DgnStoreHeader, MorePiecesThanOneNeedADatabase)
{
  OdDgDgnStoreHeaderPtr loose = OdDgDgnStoreHeader::createObject();
  loose->setData(block(2000, 1));
  EXPECT_EQ(codeOf([&] { loose->writeComputedFields(); }), eNoDatabase);
  EXPECT_TRUE(loose->isChanged());
  // One piece fits the record alone.
  loose->setData(block(1000, 1));
  loose->writeComputedFields();
  EXPECT_EQ(loose->storedWords().totalSize, 1000u);
}

TEST_F(DgnStoreHeader, ASavedBlockReadsBackWhole)
{
  struct Case
  {
    std::size_t size;
  } cases[] = {{0}, {700}, {1460}, {3000}, {1460 * 5 + 3}};
  std::vector<std::pair<OdUInt64, Bytes>> made;
  for (const Case& c : cases)
  {
    OdDgDgnStoreHeaderPtr h = addHeader();
    made.emplace_back(h->elementId().getHandle(), block(c.size, static_cast<OdUInt8>(c.size)));
    h->setData(made.back().second);
  }
  // One set and then closed down to read is saved all the same.
  OdDgDgnStoreHeaderPtr closed = addHeader();
  made.emplace_back(closed->elementId().getHandle(), block(2000, 9));
  closed->setData(made.back().second);
  closed->setOpenMode(kDgForRead);
  OdDgDatabasePtr back = saveAndRead("blocks");
  EXPECT_EQ(closed->openMode(), kDgForRead);
  for (const auto& m : made)
  {
    SCOPED_TRACE(m.second.size());
    OdDgElementPtr e = back->getElementId(m.first).openObject();
    OdDgDgnStoreHeader* h = dynamic_cast<OdDgDgnStoreHeader*>(e.get());
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->isJoined());
    EXPECT_EQ(h->getDataSize(), m.second.size());
    EXPECT_EQ(*h->getData(), m.second);
    EXPECT_EQ(pieces(*h).size(), m.second.size() > 1460 ? (m.second.size() - 1) / 1460 : 0u);
  }
}
