// The raster clip and PDF layer visibility X-attributes of raster frames,
// by hand-made records.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <vector>

#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "extensions/DgXAttributesRaster.h"
#include "OdError.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "record/DgRecordView.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

class DgRasterXAttributes : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

void putU32(Bytes& out, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<OdUInt8>(v >> (8 * i)));
}

OdUInt32 u32At(const Bytes& b, std::size_t at)
{
  return static_cast<OdUInt32>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) | (OdUInt32(b[at + 3]) << 24);
}

template <class T>
OdSmartPtr<T> made(const Bytes& data)
{
  OdDgXAttributePtr x = odDgCreateXAttribute(T::kHandlerId, 1, data.data(), data.size());
  OdSmartPtr<T> t = T::cast(x.get());
  EXPECT_FALSE(t.isNull());
  return t;
}

// A record of one clip holding `records`, with the clip kind given.
Bytes clipRecord(const Bytes& records, OdUInt32 kind, OdUInt32 count)
{
  uLongf n = compressBound(records.size());
  Bytes packed(n);
  EXPECT_EQ(compress(packed.data(), &n, records.data(), records.size()), Z_OK);
  packed.resize(n);
  Bytes out;
  for (OdUInt32 v : {1u, 1u, 0u, 1u, kind, 1u, 0u, 0u, 0u})
    putU32(out, v);
  putU32(out, static_cast<OdUInt32>(packed.size() + 16));
  putU32(out, count);
  for (OdUInt32 v : {3u, 0u, 0u})
    putU32(out, v);
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}
} // namespace

TEST_F(DgRasterXAttributes, ClipsWriteTheirRecordsAndReadTheirShapesBack)
{
  OdDgRasterClipXAttributePtr x = OdDgRasterClipXAttribute::createObject();
  EXPECT_EQ(x->getData(), Bytes({0, 0, 0, 0}));
  EXPECT_EQ(made<OdDgRasterClipXAttribute>(x->getData())->getClipCount(), 0u);

  // Ids 5 then 2 leave the next id at 7, which the next shape takes.
  OdDgRasterClipEntry e;
  e.id = 5;
  x->addClip(e);
  e.id = 2;
  x->addClip(e);
  EXPECT_EQ(x->getNextId(), 7u);
  x->addClipFromPoints2d({OdGePoint2d(0, 0), OdGePoint2d(10, 0), OdGePoint2d(10, 5), OdGePoint2d(0, 0)}, true);
  ASSERT_EQ(x->getClipCount(), 3u);
  const OdDgRasterClipEntry shape = x->getClip(2);
  EXPECT_EQ(shape.id, 7u);
  ASSERT_FALSE(shape.element.isNull());
  EXPECT_TRUE(shape.element->isKindOf(OdDgShape2d::desc()));
  x->addClipFromPoints3d({OdGePoint3d(0, 0, 1), OdGePoint3d(1, 0, 1), OdGePoint3d(0, 1, 1)}, false);
  EXPECT_TRUE(x->getClip(3).element->isKindOf(OdDgShape3d::desc()));
  EXPECT_THROW(x->getClip(4), OdError);
  EXPECT_THROW(x->setClip(4, e), OdError);

  // The entries without an element are left out; the others keep their
  // position in the array.
  const Bytes& data = x->getData();
  ASSERT_GE(data.size(), 4u + 2 * 56u);
  EXPECT_EQ(u32At(data, 0), 2u);
  EXPECT_EQ(u32At(data, 4 + 8), 2u);    // position
  EXPECT_EQ(u32At(data, 4 + 16), 2u);   // the flag set
  EXPECT_EQ(u32At(data, 4 + 40), 1u);   // one element
  Bytes shapeRecord;
  shape.element->writeRecord(shapeRecord);
  EXPECT_EQ(u32At(data, 4 + 32), shapeRecord.size() - 4); // record measure
  const std::size_t second = 4 + 56 + (u32At(data, 4 + 36) - 16);
  EXPECT_EQ(u32At(data, second + 8), 3u);
  EXPECT_EQ(u32At(data, second + 16), 1u);

  OdDgRasterClipXAttributePtr back = made<OdDgRasterClipXAttribute>(data);
  ASSERT_EQ(back->getClipCount(), 2u);
  EXPECT_EQ(back->getClip(0).id, 0u);
  EXPECT_TRUE(back->getClip(0).flag);
  EXPECT_FALSE(back->getClip(1).flag);
  EXPECT_EQ(back->getNextId(), 2u);
  Bytes again;
  back->getClip(0).element->writeRecord(again);
  EXPECT_EQ(again, shapeRecord);
  EXPECT_EQ(back->getData(), data);

  // The first entry stays; the second can go.
  x->removeClip(5);
  EXPECT_EQ(x->getClipCount(), 4u);
  x->removeClip(2);
  EXPECT_EQ(x->getClipCount(), 3u);
  EXPECT_EQ(x->getClip(1).id, 7u);
}

TEST_F(DgRasterXAttributes, ClipKindsAndDamagedRecordsFollowTheRules)
{
  OdDgRasterClipXAttributePtr source = OdDgRasterClipXAttribute::createObject();
  source->addClipFromPoints2d({OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(0, 1)}, false);
  Bytes records;
  source->getClip(0).element->writeRecord(records);

  struct Case
  {
    OdUInt32 kind;
    bool flag;
  } kinds[] = {{1, false}, {2, true}, {7, true}, {0, true}};
  for (const Case& c : kinds)
  {
    Bytes data;
    putU32(data, 1);
    const Bytes rec = clipRecord(records, c.kind, 1);
    data.insert(data.end(), rec.begin(), rec.end());
    OdDgRasterClipXAttributePtr x = made<OdDgRasterClipXAttribute>(data);
    ASSERT_EQ(x->getClipCount(), 1u) << c.kind;
    EXPECT_EQ(x->getClip(0).flag, c.flag) << c.kind;
  }

  // Cut inside the second record: the first entry stays, ids restart.
  Bytes two;
  putU32(two, 2);
  const Bytes rec = clipRecord(records, 1, 1);
  two.insert(two.end(), rec.begin(), rec.end());
  two.insert(two.end(), rec.begin(), rec.begin() + 30);
  OdDgRasterClipXAttributePtr cut = made<OdDgRasterClipXAttribute>(two);
  EXPECT_EQ(cut->getClipCount(), 1u);
  EXPECT_EQ(cut->getNextId(), 0u);
  EXPECT_EQ(cut->getData(), two);

  // A length field below 16, a stream that claims more than is there and a
  // record shorter than its header announces stop the reading cleanly.
  Bytes small;
  putU32(small, 1);
  Bytes bad = clipRecord(records, 1, 1);
  std::memset(&bad[36], 0, 4);
  small.insert(small.end(), bad.begin(), bad.end());
  EXPECT_EQ(made<OdDgRasterClipXAttribute>(small)->getClipCount(), 0u);

  Bytes huge;
  putU32(huge, 0xFFFFFFFFu);
  bad = clipRecord(records, 1, 1);
  putU32(bad, 0); // harmless tail
  std::memset(&bad[36], 0xFF, 4);
  huge.insert(huge.end(), bad.begin(), bad.end());
  EXPECT_EQ(made<OdDgRasterClipXAttribute>(huge)->getClipCount(), 0u);

  Bytes shortRecord(records.begin(), records.begin() + 40);
  Bytes one;
  putU32(one, 1);
  bad = clipRecord(shortRecord, 1, 1);
  one.insert(one.end(), bad.begin(), bad.end());
  OdDgRasterClipXAttributePtr s = made<OdDgRasterClipXAttribute>(one);
  EXPECT_EQ(s->getClipCount(), 0u);
  EXPECT_EQ(s->getNextId(), 0u);
}

TEST_F(DgRasterXAttributes, PdfLayersWriteDecimalIdsInOrderWithPadding)
{
  OdDgPdfLayerVisibilityDifXAttributePtr x = OdDgPdfLayerVisibilityDifXAttribute::createObject();
  x->setLayerVisibility(7, true);
  EXPECT_EQ(x->getData(), Bytes({1, 0, 0, 0, '7', 0, 0, 0, 1, 0}));
  x->setLayerVisibility(12, false);
  EXPECT_EQ(x->getData(), Bytes({2, 0, 0, 0, '7', 0, 0, 0, 1, '1', 0, '2', 0, 0, 0, 0}));

  OdUInt32 id = 99;
  bool visible = false;
  x->getLayerAt(2, id, visible);
  EXPECT_EQ(id, 99u);
  x->getLayerAt(1, id, visible);
  EXPECT_EQ(id, 12u);
  EXPECT_FALSE(visible);

  x->removeLayer(7);
  x->removeLayer(8);
  x->setLayerVisibility(0xFFFFFFFFu, true);
  const Bytes& data = x->getData();
  // After "12", its zero unit and its byte.
  EXPECT_EQ(Bytes(data.begin() + 11, data.begin() + 15), Bytes({'-', 0, '1', 0}));
  OdDgPdfLayerVisibilityDifXAttributePtr back = made<OdDgPdfLayerVisibilityDifXAttribute>(data);
  ASSERT_EQ(back->getLayerCount(), 2u);
  back->getLayerAt(1, id, visible);
  EXPECT_EQ(id, 0xFFFFFFFFu);
  EXPECT_TRUE(visible);

  // Two entries of one id: the later visibility; text past the digits,
  // signs and white space read as a C library would.
  Bytes dup;
  putU32(dup, 4);
  for (const char* t : {"5", " +5x", "-2", ""})
  {
    for (const char* c = t; *c; ++c)
      dup.insert(dup.end(), {static_cast<OdUInt8>(*c), 0});
    dup.insert(dup.end(), {0, 0, static_cast<OdUInt8>(t[0] == ' ' ? 0 : 1)});
  }
  OdDgPdfLayerVisibilityDifXAttributePtr d = made<OdDgPdfLayerVisibilityDifXAttribute>(dup);
  ASSERT_EQ(d->getLayerCount(), 3u);
  d->getLayerAt(0, id, visible);
  EXPECT_EQ(id, 0u);
  d->getLayerAt(1, id, visible);
  EXPECT_EQ(id, 5u);
  EXPECT_FALSE(visible);
  d->getLayerAt(2, id, visible);
  EXPECT_EQ(id, 0xFFFFFFFEu);
  EXPECT_EQ(d->getData(), dup);

  // A count past the data keeps the entries read before the end, and the
  // bytes as they were; an entry cut before its visibility byte is lost.
  struct Cut
  {
    OdUInt32 count;
    Bytes entries;
    OdUInt32 layers;
  } cuts[] = {{1000000, {'1', 0, 0, 0, 1}, 1},
              {5, {'3', 0, 0, 0, 1, '4', 0, 0, 0, 0}, 2},
              {2, {'3', 0, 0, 0, 1, '4', 0, 0, 0}, 1},
              {0xFFFFFFFFu, {}, 0}};
  for (const Cut& c : cuts)
  {
    SCOPED_TRACE(c.count);
    Bytes lying;
    putU32(lying, c.count);
    lying.insert(lying.end(), c.entries.begin(), c.entries.end());
    OdDgPdfLayerVisibilityDifXAttributePtr l = made<OdDgPdfLayerVisibilityDifXAttribute>(lying);
    ASSERT_EQ(l->getLayerCount(), c.layers);
    if (c.layers)
    {
      l->getLayerAt(0, id, visible);
      EXPECT_EQ(id, c.entries[0] - OdUInt32('0'));
      EXPECT_TRUE(visible);
    }
    EXPECT_EQ(l->getData(), lying);
  }
}

TEST_F(DgRasterXAttributes, WritingHandsOutClipElementsEditedInPlace)
{
  auto written = [](const OdDgRasterClipXAttribute& x) {
    OdBinaryData data;
    x.writeRawData(data);
    return Bytes(data.begin(), data.end());
  };
  OdDgRasterClipXAttributePtr source = OdDgRasterClipXAttribute::createObject();
  source->addClipFromPoints2d({OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 4), OdGePoint2d(0, 0)}, true);
  EXPECT_EQ(written(*source), source->getData());
  // A stored block with bytes the writer would not make (a count word of
  // more records than follow) comes back as stored while left alone.
  Bytes stored = source->getData();
  stored[0] = 3;
  OdDgRasterClipXAttributePtr x = made<OdDgRasterClipXAttribute>(stored);
  ASSERT_EQ(x->getClipCount(), 1u);
  EXPECT_EQ(written(*x), stored);

  OdSmartPtr<OdDgShape2d> shape = OdDgShape2d::cast(x->getClip(0).element.get());
  ASSERT_FALSE(shape.isNull());
  shape->setVertexAt(1, OdGePoint2d(9, 0));
  const Bytes edited = written(*x);
  EXPECT_EQ(u32At(edited, 0), 1u);
  OdDgRasterClipXAttributePtr back = made<OdDgRasterClipXAttribute>(edited);
  ASSERT_EQ(back->getClipCount(), 1u);
  OdSmartPtr<OdDgShape2d> read = OdDgShape2d::cast(back->getClip(0).element.get());
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read->getVertexAt(1), OdGePoint2d(9, 0));
  EXPECT_TRUE(back->getClip(0).flag);
}

namespace
{
// A closed chain outside any database: a square of four lines.
OdSmartPtr<OdDgComplexShape> squareChain(double size)
{
  OdSmartPtr<OdDgComplexShape> chain = OdDgComplexShape::createObject();
  const OdGePoint3d corners[4] = {OdGePoint3d(0, 0, 0), OdGePoint3d(size, 0, 0), OdGePoint3d(size, size, 0),
                                  OdGePoint3d(0, size, 0)};
  for (int i = 0; i < 4; ++i)
  {
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(corners[i]);
    line->setEndPoint(corners[(i + 1) % 4]);
    chain->add(line.get());
  }
  return chain;
}

// The element records of the clip record at `at` (a record head of 56
// bytes, then the zlib stream).
Bytes inflatedClip(const Bytes& data, std::size_t at)
{
  const std::size_t packed = u32At(data, at + 36) - 16;
  Bytes out(64 * 1024);
  uLongf n = out.size();
  EXPECT_EQ(uncompress(out.data(), &n, data.data() + at + 56, packed), Z_OK);
  out.resize(n);
  return out;
}
} // namespace

TEST_F(DgRasterXAttributes, AComplexClipTravelsWithItsMembers)
{
  OdDgRasterClipXAttributePtr x = OdDgRasterClipXAttribute::createObject();
  OdDgRasterClipEntry e;
  e.element = squareChain(5.0);
  e.flag = true;
  x->addClip(e);
  const Bytes data = x->getData();
  ASSERT_EQ(u32At(data, 0), 1u);
  // The chain and its four lines, one record each.
  EXPECT_EQ(u32At(data, 4 + 40), 5u);
  Bytes expected;
  e.element->writeRecord(expected);
  for (const OdDgElementPtr& m : OdDgComplexShape::cast(e.element.get())->getMembers())
  {
    Bytes record;
    m->writeRecord(record);
    expected.insert(expected.end(), record.begin(), record.end());
  }
  EXPECT_EQ(inflatedClip(data, 4), expected);

  // Read back, the chain holds its lines again and is closed: what the
  // raster frame asks of a clip.
  OdDgRasterClipXAttributePtr back = made<OdDgRasterClipXAttribute>(data);
  ASSERT_EQ(back->getClipCount(), 1u);
  OdSmartPtr<OdDgComplexShape> chain = OdDgComplexShape::cast(back->getClip(0).element.get());
  ASSERT_FALSE(chain.isNull());
  const std::vector<OdDgElementPtr> members = chain->getMembers();
  ASSERT_EQ(members.size(), 4u);
  OdSmartPtr<OdDgLine3d> third = OdDgLine3d::cast(members[2].get());
  ASSERT_FALSE(third.isNull());
  EXPECT_TRUE(third->getStartPoint().isEqualTo(OdGePoint3d(5, 5, 0)));
  EXPECT_TRUE(chain->isClosed());
  EXPECT_EQ(back->getData(), data);
  OdBinaryData written;
  back->writeRawData(written);
  EXPECT_EQ(Bytes(written.begin(), written.end()), data);

  // A member record cut short is a damaged clip: the reading stops there
  // and the entry is not made.
  Bytes records = inflatedClip(data, 4);
  records.resize(records.size() - 10);
  Bytes cut;
  putU32(cut, 1);
  const Bytes rec = clipRecord(records, 2, 5);
  cut.insert(cut.end(), rec.begin(), rec.end());
  OdDgRasterClipXAttributePtr damaged = made<OdDgRasterClipXAttribute>(cut);
  EXPECT_EQ(damaged->getClipCount(), 0u);
  EXPECT_EQ(damaged->getNextId(), 0u);

  // The header's count bounds the members taken: records past it are no
  // members of this chain.
  Bytes twice = inflatedClip(data, 4);
  Bytes extraLine;
  OdDgComplexShape::cast(e.element.get())->getMembers()[0]->writeRecord(extraLine);
  twice.insert(twice.end(), extraLine.begin(), extraLine.end());
  Bytes longer;
  putU32(longer, 1);
  const Bytes rec2 = clipRecord(twice, 2, 6);
  longer.insert(longer.end(), rec2.begin(), rec2.end());
  OdDgRasterClipXAttributePtr bounded = made<OdDgRasterClipXAttribute>(longer);
  ASSERT_EQ(bounded->getClipCount(), 1u);
  EXPECT_EQ(OdDgComplexShape::cast(bounded->getClip(0).element.get())->getMembers().size(), 4u);
}

TEST_F(DgRasterXAttributes, AComplexClipIsRebuiltWithBoundedMembers)
{
  OdDgRasterClipXAttributePtr x = OdDgRasterClipXAttribute::createObject();
  OdDgRasterClipEntry e;
  e.element = squareChain(1.0);
  x->addClip(e);
  Bytes records = inflatedClip(x->getData(), 4);
  Bytes line;
  OdDgComplexShape::cast(e.element.get())->getMembers()[0]->writeRecord(line);
  // A chain that claims 20000 members and has them: far more than any
  // clip; the reading makes a bounded number of them and stays quick.
  const OdUInt32 claimed = 20000;
  for (OdUInt32 i = 4; i < claimed; ++i)
    records.insert(records.end(), line.begin(), line.end());
  const std::size_t at = OdDgRecordView(records.data(), records.size()).childCountOffset();
  for (int k = 0; k < 4; ++k)
    records[at + k] = static_cast<OdUInt8>(claimed >> (8 * k));
  Bytes data;
  putU32(data, 1);
  const Bytes rec = clipRecord(records, 1, claimed + 1);
  data.insert(data.end(), rec.begin(), rec.end());
  OdDgRasterClipXAttributePtr back = made<OdDgRasterClipXAttribute>(data);
  ASSERT_EQ(back->getClipCount(), 1u);
  const std::size_t members = OdDgComplexShape::cast(back->getClip(0).element.get())->getMembers().size();
  EXPECT_GE(members, 4u);
  EXPECT_LT(members, std::size_t(claimed));
  // Nothing of the stored records is lost: they go back as they came.
  EXPECT_EQ(back->getData(), data);
}
