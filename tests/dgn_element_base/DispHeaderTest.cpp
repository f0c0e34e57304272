#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "elements/DgDispHeader.h"
#include "elements/DgElement.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "references/DgReferenceRecord.h"
#include "storage/DgFiler.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"

using namespace dgel;

namespace
{
CDGDispHeader readHead(const std::vector<OdUInt8>& r)
{
  OdStreamBufPtr s = OdFlatMemStream::create(static_cast<const void*>(r.data()), r.size());
  OdDgFileFilerPtr f = OdDgFileFiler::createObject(s.get(), nullptr);
  CDGDispHeader h;
  h.readFields(f.get(), r.size());
  return h;
}

std::vector<OdUInt8> writeHead(const CDGDispHeader& h)
{
  OdMemoryStreamPtr s = OdMemoryStream::create();
  OdDgFileFilerPtr f = OdDgFileFiler::createObject(s.get(), nullptr);
  h.writeFields(f.get());
  std::vector<OdUInt8> out(static_cast<std::size_t>(s->tell()));
  s->seek(0, OdDb::kSeekFromStart);
  s->getBytes(out.data(), out.size());
  return out;
}
// A file filer that answers as the wblock-clone filer does.
class WblockKindFiler : public OdDgFileFiler
{
public:
  static OdDgFileFilerPtr make(OdStreamBuf* stream)
  {
    OdSmartPtr<WblockKindFiler> f(new OdRxObjectImpl<WblockKindFiler>(), kOdRxAttach);
    f->init(stream, nullptr);
    return OdDgFileFilerPtr(f.get());
  }
  int filerType() const override { return kWblockCloneFiler; }
};
} // namespace

TEST(DgDispHeader, ReadsEveryFieldAndWritesTheSameBytes)
{
  std::vector<OdUInt8> r = graphicRecord(3, 140, 140, 0x1234);
  putU32(r, 16, 64);                        // level entry id
  putU32(r, 36, 7);                         // group
  putU32(r, 40, static_cast<OdUInt32>(-3)); // priority
  putU16(r, 44, 0x0805);                    // 3D, class 5
  putU16(r, 46, 0xBEEF);                    // reserved: kept
  putU32(r, 48, 0x7FFFFFFF);
  putU32(r, 52, 3);
  putU32(r, 56, 42);
  const OdInt64 range[6] = {-10, 20, -30, 100, 200, 0};
  for (int i = 0; i < 6; ++i)
    putI64(r, 60 + 8 * i, range[i]);
  // A last-modified time with the bits of a NaN: kept as bits, not cleaned.
  for (int i = 0; i < 8; ++i)
    r[28 + i] = 0xFF;

  const CDGDispHeader h = readHead(r);
  ASSERT_TRUE(h.hasDisplayBlock());
  EXPECT_EQ(h.type, 3);
  EXPECT_EQ(h.levelEntryId, 64u);
  EXPECT_EQ(h.handle, 0x1234u);
  EXPECT_EQ(h.getGroupValue(), 7u);
  EXPECT_EQ(h.getPriority(), -3);
  EXPECT_EQ(h.getElementClass(), 5u);
  EXPECT_TRUE(h.is3d());
  EXPECT_EQ(h.getLineStyle(), 0x7FFFFFFF);
  EXPECT_EQ(h.getLineWeight(), 3);
  EXPECT_EQ(h.getColor(), 42u);
  double ext[6];
  ASSERT_EQ(h.getRange(ext), eOk);
  const double expected[6] = {-10, 20, -30, 90, 220, -30};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(ext[i], expected[i]) << i;
  EXPECT_EQ(h.getRange(nullptr), eInvalidInput);

  const std::vector<OdUInt8> back = writeHead(h);
  ASSERT_EQ(back.size(), 108u);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), r.begin()));
}

TEST(DgDispHeader, WhichRecordsCarryADisplayBlock)
{
  struct Case
  {
    OdInt16 type;
    OdUInt16 flags;
    OdUInt32 size;
    OdUInt32 fixed;
    bool block;
  } cases[] = {
      {3, 0x1000, 140, 140, true},
      {3, 0x0000, 140, 140, false},     // not graphic
      {100, 0x1000, 140, 140, false},   // type 100 never has one
      {3, 0x1000, 100, 100, false},     // too short to hold one
      {35, 0x0000, 200, 180, true},     // shared cell reference, attribute start below 188
      {35, 0x0000, 300, 200, false},    // attribute start between 188 and 259
      {35, 0x0000, 300, 264, true},     // attribute start from 260
      // The ends of the gap (an attribute start is always even).
      {35, 0x0000, 300, 186, true},
      {35, 0x0000, 300, 188, false},
      {35, 0x0000, 300, 258, false},
      {35, 0x0000, 300, 260, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " size " << c.size);
    std::vector<OdUInt8> r = graphicRecord(c.type, c.size, c.fixed, 1);
    putU16(r, 6, c.flags);
    const CDGDispHeader h = readHead(r);
    EXPECT_EQ(h.hasDisplayBlock(), c.block);
    EXPECT_EQ(writeHead(h).size(), c.block ? 108u : 36u);
  }
  // A head that had a block and reads a reference attachment loses it.
  std::vector<OdUInt8> attachment = graphicRecord(100, 140, 140, 1);
  OdStreamBufPtr s = OdFlatMemStream::create(static_cast<const void*>(attachment.data()), attachment.size());
  CDGDispHeader h;
  ASSERT_EQ(h.createDisplayBlock(), eOk);
  h.readFields(OdDgFileFiler::createObject(s.get(), nullptr).get(), attachment.size());
  EXPECT_FALSE(h.hasDisplayBlock());
  EXPECT_EQ(h.getColor(), 0xFFFFFFFFu);
  EXPECT_EQ(writeHead(h).size(), 36u);
}

TEST(DgDispHeader, WithoutABlockAccessorsAnswerTheirDefaultsAndSettersRefuse)
{
  CDGDispHeader h;
  EXPECT_EQ(h.getColor(), 0xFFFFFFFFu);
  EXPECT_EQ(h.getLineWeight(), -1);
  EXPECT_EQ(h.getLineStyle(), 0x7FFFFFFF);
  EXPECT_EQ(h.getGroupValue(), 0xFFFFFFFFu);
  EXPECT_EQ(h.getElementClass(), 0u);
  for (int bit : {7, 11, 12, 13, 14, 15})
    EXPECT_EQ(h.getPropertyBit(bit), bit == 11 || bit == 14) << bit;
  double ext[6];
  EXPECT_EQ(h.getRange(ext), eInvalidInput);
  EXPECT_EQ(h.setColor(1), eInvalidInput);
  EXPECT_EQ(h.setLineWeight(1), eInvalidInput);
  EXPECT_EQ(h.setLineStyle(1), eInvalidInput);
  EXPECT_EQ(h.setGroupValue(1), eInvalidInput);
  EXPECT_EQ(h.setElementClass(1), eInvalidInput);
  EXPECT_EQ(h.setPropertyBit(7, true), eInvalidInput);
  const OdInt64 range[6] = {0, 0, 0, 1, 1, 1};
  EXPECT_EQ(h.setRange(range, false), eNotImplementedYet);
}

TEST(DgDispHeader, SettersStoreWhatTheBlockCanHoldAndRefuseTheRest)
{
  CDGDispHeader h;
  h.createDisplayBlock();
  EXPECT_TRUE(h.isGraphic());
  EXPECT_EQ(h.wordsToFollow, 52u);
  EXPECT_EQ(h.attributeOffset, 52u);

  struct WeightCase
  {
    OdInt32 value;
    OdResult result;
  } weights[] = {{-3, eInvalidInput}, {-2, eOk}, {-1, eOk}, {0, eOk}, {31, eOk}, {32, eInvalidInput}};
  for (const WeightCase& c : weights)
  {
    h.setLineWeight(5);
    EXPECT_EQ(h.setLineWeight(c.value), c.result) << c.value;
    EXPECT_EQ(h.getLineWeight(), c.result == eOk ? c.value : 5) << c.value;
  }
  EXPECT_EQ(h.setGroupValue(0xFFFF), eOk);
  EXPECT_EQ(h.setGroupValue(0x10000), eInvalidInput);
  EXPECT_EQ(h.getGroupValue(), 0xFFFFu);
  EXPECT_EQ(h.setElementClass(16), eInvalidInput);
  EXPECT_EQ(h.setElementClass(9), eOk);
  EXPECT_EQ(h.getElementClass(), 9u);
  EXPECT_EQ(h.setPropertyBit(15, true), eOk);
  EXPECT_EQ(h.getElementClass(), 9u);
  EXPECT_TRUE(h.getPropertyBit(15));
  EXPECT_EQ(h.setColor(0xFFFFFFFE), eOk);
  EXPECT_EQ(h.getColor(), 0xFFFFFFFEu);
}

TEST(DgDispHeader, RangeValidity)
{
  const OdInt64 lo = std::numeric_limits<OdInt64>::min();
  const OdInt64 hi = std::numeric_limits<OdInt64>::max();
  struct Case
  {
    OdInt64 v[6];
    bool threeD;
    bool valid;
  } cases[] = {
      {{0, 0, 0, 1, 1, 1}, true, true},
      {{0, 0, 0, 1, 1, -1}, true, false},     // a negative size in 3D
      {{0, 0, 0, 1, 1, -1}, false, true},     // 2D keeps whatever z says
      {{0, 0, 0, -1, 1, 0}, false, false},    // a negative x or y size, also in 2D
      {{0, 0, 0, 1, -1, 0}, false, false},
      {{lo, 0, 0, 1, 1, 1}, false, false},
      {{0, 0, 0, 1, hi, 1}, true, false},
      // The z low a 2D element is written with says nothing of x and y.
      {{0, -2500, hi, 300000, 22500, 1}, false, true},
      {{0, 0, lo, 1, 1, hi}, false, true},
      {{0, -2500, hi, 300000, 22500, 1}, true, false},
      {{0, hi, hi, 1, 1, 1}, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IntRange::fromValues(c.v).isDefined(c.threeD), c.valid);
}

namespace
{
std::vector<OdInt64> storedRange(const CDGDispHeader& h)
{
  OdInt64 v[6];
  h.getRawRange(v);
  return std::vector<OdInt64>(v, v + 6);
}
} // namespace

TEST(DgDispHeader, ANewBlockHasItsSecondWordAndLevelAndNoRangeYet)
{
  const OdInt64 hi = std::numeric_limits<OdInt64>::max();
  const std::vector<OdInt64> zero(6, 0);
  CDGDispHeader h;
  h.levelEntryId = 5;
  EXPECT_EQ(h.createDisplayBlock(), eOk);
  EXPECT_EQ(h.levelEntryId, 64u);
  EXPECT_TRUE(h.isGraphic());
  EXPECT_EQ(static_cast<OdUInt32>(h.getPriority()), 0x80000000u);
  // A zero range, set (the next range stored replaces it) but no measure
  // of the element yet.
  EXPECT_TRUE(h.isRangeSet());
  EXPECT_FALSE(h.isRangeComputed());
  EXPECT_FALSE(h.hasDefinedRange());
  EXPECT_EQ(storedRange(h), zero);
  // The second word and the zero range go to the file as they are.
  const std::vector<OdUInt8> bytes = writeHead(h);
  ASSERT_EQ(bytes.size(), 108u);
  EXPECT_EQ(bytes[40] | bytes[41] << 8 | bytes[42] << 16 | static_cast<OdUInt32>(bytes[43]) << 24, 0x80000000u);
  EXPECT_EQ(std::vector<OdUInt8>(bytes.begin() + 60, bytes.end()), std::vector<OdUInt8>(48, 0));

  // Set from the start: a checked range with a marker is stored, and so is
  // any one unchecked, even one with a negative size.
  h.setPropertyBit(11, true);
  const OdInt64 inverted[6] = {0, 0, 0, 1, -4, 1};
  const OdInt64 undefined[6] = {0, 0, 0, 1, 1, hi};
  EXPECT_EQ(h.setRange(undefined, true), eOk);
  EXPECT_EQ(storedRange(h), std::vector<OdInt64>(undefined, undefined + 6));
  EXPECT_TRUE(h.isRangeComputed());
  EXPECT_FALSE(h.hasDefinedRange());
  EXPECT_EQ(h.setRange(inverted, false), eOk);
  EXPECT_TRUE(h.isRangeSet());
  EXPECT_EQ(storedRange(h), std::vector<OdInt64>(inverted, inverted + 6));
  // A check refuses a negative size, but not a marker.
  const OdInt64 good[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(h.setRange(good, true), eOk);
  EXPECT_TRUE(h.hasDefinedRange());
  EXPECT_EQ(h.setRange(inverted, true), eInvalidInput);
  EXPECT_EQ(storedRange(h), std::vector<OdInt64>(good, good + 6));
  const OdInt64 marked[6] = {1, 2, 3, 4, 5, std::numeric_limits<OdInt64>::max()};
  EXPECT_EQ(h.setRange(marked, true), eOk);
  EXPECT_EQ(storedRange(h), std::vector<OdInt64>(marked, marked + 6));
  // A block made again is reset the same way.
  EXPECT_EQ(h.createDisplayBlock(), eOk);
  EXPECT_EQ(storedRange(h), zero);
  EXPECT_TRUE(h.isRangeSet());
  EXPECT_FALSE(h.isRangeComputed());
  // Read back from its own bytes, the zero range is as good as a file's.
  const CDGDispHeader read = readHead(writeHead(h));
  EXPECT_FALSE(read.isRangeSet());
  EXPECT_TRUE(read.isRangeComputed());
}

TEST(DgDispHeader, ANewElementSetUpFromItsOwnBytesKeepsItsRangeUnmeasured)
{
  // Elements set their records up by reading back what they wrote; that
  // read must not make the zero range of the new block a measured one.
  OdDgModuleScope module;
  OdSmartPtr<OdDgEllipse3d> ellipse = OdDgEllipse3d::createObject();
  ASSERT_TRUE(ellipse->displayHeader().hasDisplayBlock());
  EXPECT_TRUE(ellipse->displayHeader().isRangeSet());
  EXPECT_FALSE(ellipse->displayHeader().isRangeComputed());
  const OdDgByteArray bytes = ellipse->recordBytes();
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  // Another element reading those bytes takes the zero range as real; the
  // element itself, reading them back, keeps what it knew.
  OdSmartPtr<OdDgEllipse3d> other = OdDgEllipse3d::createObject();
  other->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  EXPECT_TRUE(other->displayHeader().isRangeComputed());
  ellipse->readRecordKeepingRange(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  EXPECT_FALSE(ellipse->displayHeader().isRangeComputed());
  EXPECT_TRUE(ellipse->displayHeader().isRangeSet());
  // Once it holds a measured range, a read of other bytes with another
  // range is what it says.
  const OdInt64 measured[6] = {1, 2, 3, 4, 5, 6};
  OdSmartPtr<OdDgEllipse3d> third = OdDgEllipse3d::createObject();
  OdDgByteArray moved = bytes;
  for (int i = 0; i < 6; ++i)
    putI64(moved, 60 + 8 * i, measured[i]);
  third->readRecordKeepingRange(key, moved.data(), static_cast<OdUInt32>(moved.size()));
  EXPECT_TRUE(third->displayHeader().isRangeComputed());
  EXPECT_FALSE(third->displayHeader().isRangeSet());
}

TEST(DgDispHeader, HeaderBlockAndSymbologyGoThroughTheFilerFieldByField)
{
  // A type of 0xFFFF reads as -1 and is written back as 0xFFFF; the
  // symbology is style, weight, colour in that order.
  std::vector<OdUInt8> r = graphicRecord(3, 140, 140, 0x1234);
  putU16(r, 4, 0xFFFF);
  putU32(r, 48, 0x01020304);
  putU32(r, 52, 0xFFFFFFFEu);
  putU32(r, 56, 0x0A0B0C0D);
  OdStreamBufPtr in = OdFlatMemStream::create(static_cast<const void*>(r.data()), r.size());
  OdDgFileFilerPtr f = OdDgFileFiler::createObject(in.get(), nullptr);
  CDGDispHeader h;
  readElementHeader(h, f.get());
  EXPECT_EQ(h.type, -1);
  EXPECT_EQ(h.handle, 0x1234u);
  readDisplayBlock(h, f.get());
  EXPECT_EQ(f->tell(), 108u);
  EXPECT_EQ(h.getLineStyle(), 0x01020304);
  EXPECT_EQ(h.getLineWeight(), -2);
  EXPECT_EQ(h.getColor(), 0x0A0B0C0Du);
  EXPECT_FALSE(h.isRangeSet());
  OdMemoryStreamPtr out = OdMemoryStream::create();
  OdDgFileFilerPtr w = OdDgFileFiler::createObject(out.get(), nullptr);
  writeElementHeader(h, w.get());
  EXPECT_EQ(out->tell(), 36u);
  writeDisplayBlock(h, w.get());
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(out->tell()));
  out->seek(0, OdDb::kSeekFromStart);
  out->getBytes(bytes.data(), bytes.size());
  EXPECT_EQ(bytes, std::vector<OdUInt8>(r.begin(), r.begin() + 108));

  const CDGSymbology symbology{7, 31, 200};
  OdMemoryStreamPtr sym = OdMemoryStream::create();
  OdDgFileFilerPtr sw = OdDgFileFiler::createObject(sym.get(), nullptr);
  writeSymbology(symbology, sw.get());
  ASSERT_EQ(sym->tell(), 12u);
  sym->seek(0, OdDb::kSeekFromStart);
  std::vector<OdUInt8> raw(12);
  sym->getBytes(raw.data(), 12);
  EXPECT_EQ(raw, (std::vector<OdUInt8>{7, 0, 0, 0, 31, 0, 0, 0, 200, 0, 0, 0}));
  sym->seek(0, OdDb::kSeekFromStart);
  CDGSymbology back;
  readSymbology(back, OdDgFileFiler::createObject(sym.get(), nullptr).get());
  EXPECT_EQ(back.lineStyle, 7);
  EXPECT_EQ(back.lineWeight, 31u);
  EXPECT_EQ(back.color, 200u);
}

TEST(DgDispHeader, ABlockAsReadKeepsItsFileRangeUntilADefinedOneArrives)
{
  const OdInt64 hi = std::numeric_limits<OdInt64>::max();
  std::vector<OdUInt8> r = graphicRecord(3, 140, 140, 0x1234);
  putU16(r, 44, 0x0800); // 3D
  const OdInt64 file[6] = {-10, 20, -30, 100, 200, 5};
  for (int i = 0; i < 6; ++i)
    putI64(r, 60 + 8 * i, file[i]);
  CDGDispHeader h = readHead(r);
  EXPECT_FALSE(h.isRangeSet());
  const std::vector<OdInt64> asRead(file, file + 6);
  // Checked and undefined: eOk, nothing stored.
  const OdInt64 huge[6] = {0, 0, 0, hi, 1, 1};
  EXPECT_EQ(h.setRange(huge, true), eOk);
  EXPECT_EQ(storedRange(h), asRead);
  EXPECT_FALSE(h.isRangeSet());
  // A negative size under the check is refused.
  const OdInt64 inverted[6] = {0, 0, 0, 1, 1, -1};
  EXPECT_EQ(h.setRange(inverted, true), eInvalidInput);
  EXPECT_EQ(storedRange(h), asRead);
  // A defined range is stored; from then on undefined ones are too.
  const OdInt64 good[6] = {1, 2, 3, 10, 20, 30};
  EXPECT_EQ(h.setRange(good, true), eOk);
  EXPECT_TRUE(h.isRangeSet());
  EXPECT_EQ(storedRange(h), std::vector<OdInt64>(good, good + 6));
  EXPECT_EQ(h.setRange(huge, true), eOk);
  EXPECT_EQ(storedRange(h), std::vector<OdInt64>(huge, huge + 6));
  double corners[6];
  ASSERT_EQ(h.setRange(good, true), eOk);
  ASSERT_EQ(h.getRange(corners), eOk);
  const double expected[6] = {1, 2, 3, 11, 22, 33};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(corners[i], expected[i]) << i;

  // Unchecked, an undefined range replaces the file's at once.
  CDGDispHeader unchecked = readHead(r);
  EXPECT_EQ(unchecked.setRange(huge, false), eOk);
  EXPECT_EQ(storedRange(unchecked), std::vector<OdInt64>(huge, huge + 6));
  EXPECT_TRUE(unchecked.isRangeSet());
}

TEST(DgDispHeader, TheHighCornerIsAddedInIntegers)
{
  // Past 2^53 a double loses the ones: low + size taken as doubles would
  // leave the high corner where the low one is.
  CDGDispHeader h;
  h.createDisplayBlock();
  h.setPropertyBit(11, true);
  const OdInt64 big = (OdInt64(1) << 53) + 1;
  const OdInt64 range[6] = {big, 0, 0, 1, 0, 0};
  ASSERT_EQ(h.setRange(range, true), eOk);
  double r[6];
  ASSERT_EQ(h.getRange(r), eOk);
  EXPECT_EQ(r[3], static_cast<double>(big + 1));
  EXPECT_NE(r[3], static_cast<double>(big) + 1.0);
}

TEST(DgDispHeader, ShortRecordsFailCleanly)
{
  for (std::size_t n : {0u, 20u, 35u})
  {
    std::vector<OdUInt8> r(n, 0);
    OdStreamBufPtr s = OdFlatMemStream::create(static_cast<const void*>(r.data()), r.size());
    OdDgFileFilerPtr f = OdDgFileFiler::createObject(s.get(), nullptr);
    CDGDispHeader h;
    EXPECT_THROW(h.readFields(f.get(), n), OdError) << n;
  }
  CDGDispHeader h;
  EXPECT_THROW(h.readFields(nullptr, 108), OdError);
}

TEST(DgDispHeader, CopyFilersDropTheIdAndConversionFilersWriteThe3dBit)
{
  std::vector<OdUInt8> r = graphicRecord(3, 140, 140, 0x1234);
  // Filer kinds: the element id read back, and the properties word written
  // for a head whose word is 0x0805 and one whose word is 0x0005.
  const struct
  {
    const char* name;
    std::function<OdDgFileFilerPtr(OdStreamBuf*)> make;
    OdUInt64 idRead;
    OdUInt16 from0805, from0005;
  } cases[] = {
      {"file", [](OdStreamBuf* s) { return OdDgFileFiler::createObject(s, nullptr); }, 0x1234, 0x0805, 0x0005},
      {"copy", [](OdStreamBuf* s) { return OdDgFileFilerPtr(OdDgCopyFiler::createObject(s, nullptr).get()); }, 0, 0x0805,
       0x0005},
      {"wblock clone", [](OdStreamBuf* s) { return WblockKindFiler::make(s); }, 0, 0x0805, 0x0005},
      {"2d to 3d", [](OdStreamBuf* s) { return OdDgFileFilerPtr(OdDg2dTo3dFiler::createObject(s, nullptr).get()); },
       0x1234, 0x0805, 0x0805},
      {"3d to 2d", [](OdStreamBuf* s) { return OdDgFileFilerPtr(OdDg3dTo2dFiler::createObject(s, nullptr).get()); },
       0x1234, 0x0005, 0x0005},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdStreamBufPtr in = OdFlatMemStream::create(static_cast<const void*>(r.data()), r.size());
    CDGDispHeader h;
    h.readFields(c.make(in.get()).get(), r.size());
    EXPECT_EQ(h.handle, c.idRead);
    for (OdUInt16 word : {OdUInt16(0x0805), OdUInt16(0x0005)})
    {
      std::vector<OdUInt8> withWord = r;
      putU16(withWord, 36 + 8, word);
      CDGDispHeader head = readHead(withWord);
      OdMemoryStreamPtr out = OdMemoryStream::create();
      head.writeFields(c.make(out.get()).get());
      std::vector<OdUInt8> bytes(static_cast<std::size_t>(out->tell()));
      out->seek(0, OdDb::kSeekFromStart);
      out->getBytes(bytes.data(), bytes.size());
      EXPECT_EQ(getU16(bytes, 36 + 8), word == 0x0805 ? c.from0805 : c.from0005);
      // The head in memory keeps its word.
      EXPECT_EQ(getU16(writeHead(head), 36 + 8), word);
    }
  }
}

TEST(DgDispHeader, ANewHeadIsStampedNowInWholeSeconds)
{
  const double before = currentTimeMilliseconds();
  CDGDispHeader fresh;
  const double after = currentTimeMilliseconds();
  EXPECT_GE(fresh.lastModified, before);
  EXPECT_LE(fresh.lastModified, after);
  EXPECT_EQ(std::fmod(fresh.lastModified, 1000.0), 0.0);
  // After 2020 and not in the far future: milliseconds since 1970 in UTC.
  EXPECT_GT(fresh.lastModified, 1.5e12);
  EXPECT_LT(fresh.lastModified, 1.0e13);
}

TEST(DgDispHeader, ItsOwnWriterLaysDownWhatAFileFilerDoes)
{
  // Element records take their head from the head's own writer; files and
  // filers from writeFields. Both must give the same bytes.
  std::vector<OdUInt8> graphic = graphicRecord(3, 140, 140, 0xFEDCBA9876543210ull);
  putU32(graphic, 16, 0xFFFFFFFFu);
  putU32(graphic, 40, static_cast<OdUInt32>(-123456));
  putU16(graphic, 44, 0xF80F);
  putU16(graphic, 46, 0x1234);
  for (int i = 0; i < 6; ++i)
    putI64(graphic, 60 + 8 * i, (i % 2 ? -1 : 1) * (OdInt64(1) << (10 * i + 3)));
  std::vector<OdUInt8> bare = graphicRecord(9, 36, 36, 77);
  putU16(bare, 6, 0); // no graphic flag: no block
  for (const std::vector<OdUInt8>* r : {&graphic, &bare})
  {
    const CDGDispHeader h = readHead(*r);
    std::vector<OdUInt8> own;
    h.write(own);
    EXPECT_EQ(own, writeHead(h));
    EXPECT_EQ(own.size(), h.size());
  }
}

namespace
{
// The display-header changes the V7 conversion makes, by name, as calls.
struct HeaderChange
{
  const char* what;
  std::function<void(OdDgGraphicsElement&)> apply;
};

OdSmartPtr<OdDgGraphicsElement> loadedLine()
{
  const std::vector<OdUInt8> r = graphicRecord(3, 108, 108, 0x4321);
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdSmartPtr<OdDgGraphicsElement> e = OdDgGraphicsElement::cast(OdDgLine2d::desc()->create().get());
  e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  return e;
}
} // namespace

TEST(DgDispHeader, ChangesMadeTogetherStoreWhatTheyStoreOneByOne)
{
  OdDgModuleScope module;
  const OdInt64 range[6] = {-5, 7, 0, 30, 40, 0};
  const OdInt64 badRange[6] = {std::numeric_limits<OdInt64>::min(), 0, 0, 1, 1, 0};
  const std::vector<HeaderChange> changes = {
      {"colour", [](OdDgGraphicsElement& e) { e.setColorIndex(200, false); }},
      {"style", [](OdDgGraphicsElement& e) { e.setLineStyleEntryId(5, false); }},
      {"weight", [](OdDgGraphicsElement& e) { e.setLineWeight(17, false); }},
      {"weight refused", [](OdDgGraphicsElement& e) { e.setLineWeight(99, false); }},
      {"group", [](OdDgGraphicsElement& e) { e.setGroupValue(4242, false); }},
      {"class", [](OdDgGraphicsElement& e) { e.setElementClass(3, false); }},
      {"class refused", [](OdDgGraphicsElement& e) { e.setElementClass(40, false); }},
      {"bit 12", [](OdDgGraphicsElement& e) { e.setPropertyBit12(true); }},
      {"bit 13", [](OdDgGraphicsElement& e) { e.setPropertyBit13(true); }},
      {"bit 14 cleared", [](OdDgGraphicsElement& e) { e.setPropertyBit14(false); }},
      {"bit 15", [](OdDgGraphicsElement& e) { e.setPropertyBit15(true); }},
      {"range", [&](OdDgGraphicsElement& e) { e.setRange(range, false); }},
      {"range refused", [&](OdDgGraphicsElement& e) { e.setRange(badRange, true); }},
  };
  // Every prefix of the list: each ends in the same bytes both ways.
  for (std::size_t n = 1; n <= changes.size(); ++n)
  {
    SCOPED_TRACE(changes[n - 1].what);
    OdSmartPtr<OdDgGraphicsElement> one = loadedLine();
    OdSmartPtr<OdDgGraphicsElement> together = loadedLine();
    for (std::size_t i = 0; i < n; ++i)
      changes[i].apply(*one);
    together->changeHeaderFields([&] {
      for (std::size_t i = 0; i < n; ++i)
        changes[i].apply(*together);
    });
    EXPECT_EQ(together->recordBytes(), one->recordBytes());
    EXPECT_EQ(together->getColorIndex(), one->getColorIndex());
    EXPECT_EQ(together->getElementClass(), one->getElementClass());
    EXPECT_EQ(together->isModified(), one->isModified());
  }
  // The bytes wait for the end: inside, they are as they were.
  OdSmartPtr<OdDgGraphicsElement> e = loadedLine();
  const std::vector<OdUInt8> before = e->recordBytes();
  e->changeHeaderFields([&] {
    e->setColorIndex(9, false);
    EXPECT_EQ(e->recordBytes(), before);
  });
  EXPECT_NE(e->recordBytes(), before);
}

TEST(DgDispHeader, ChangesBeforeAFailureReachTheBytes)
{
  OdDgModuleScope module;
  OdSmartPtr<OdDgGraphicsElement> one = loadedLine();
  one->setColorIndex(33, false);
  OdSmartPtr<OdDgGraphicsElement> together = loadedLine();
  EXPECT_THROW(together->changeHeaderFields([&] {
    together->setColorIndex(33, false);
    throw OdError(eInvalidInput);
  }),
               OdError);
  EXPECT_EQ(together->recordBytes(), one->recordBytes());
  // The element is no longer holding its writes.
  together->setColorIndex(34, false);
  one->setColorIndex(34, false);
  EXPECT_EQ(together->recordBytes(), one->recordBytes());
}

TEST(DgDispHeader, PlainAccessorsOfTheHeaderAndTheBlock)
{
  CDGDispHeader h;
  h.flags = 0x0400;
  EXPECT_TRUE(h.getHeaderFlag0400());
  EXPECT_FALSE(h.getHeaderFlag0800());
  // Only 1 sets bit 11; any other value clears it.
  const struct
  {
    int value;
    bool set;
  } flag0800[] = {{1, true}, {2, false}, {1, true}, {0, false}, {-1, false}};
  for (const auto& c : flag0800)
  {
    EXPECT_EQ(h.setHeaderFlag0800(c.value), eOk);
    EXPECT_EQ(h.getHeaderFlag0800(), c.set) << c.value;
    EXPECT_TRUE(h.getHeaderFlag0400());
  }
  // The shorter names read and change the same bits.
  EXPECT_TRUE(h.getFlag0400());
  EXPECT_EQ(h.setFlag0800(1), eOk);
  EXPECT_TRUE(h.getHeaderFlag0800());
  EXPECT_EQ(h.setFlag0800(0), eOk);
  EXPECT_FALSE(h.getFlag0800());
  // Bit 13 marks a complex header, whose component count follows it.
  EXPECT_FALSE(h.isComplexHeader());
  h.flags |= 0x2000;
  EXPECT_TRUE(h.isComplexHeader());
  h.flags = 0x0400;
  EXPECT_EQ(h.setUnstoredValue(), eOk);
  EXPECT_EQ(h.getUnstoredValue(), 0);
  EXPECT_TRUE(h.getExtraName1().isEmpty());
  EXPECT_TRUE(h.getExtraName2().isEmpty());
  EXPECT_EQ(h.setExtraName1(OdString(L"a")), eNotImplementedYet);
  EXPECT_EQ(h.setExtraName2(OdString(L"b")), eNotImplementedYet);
  EXPECT_TRUE(h.getExtraName1().isEmpty());
  h.setElementId(0x1234);
  h.setLevelEntryId(7);
  EXPECT_EQ(h.handle, 0x1234u);
  EXPECT_EQ(h.levelEntryId, 7u);

  // Without a block: the shared no-range value, and no properties word.
  const OdInt64 lo = std::numeric_limits<OdInt64>::min();
  const OdInt64 hi = std::numeric_limits<OdInt64>::max();
  const IntRange* noneRange = h.rangeData();
  ASSERT_NE(noneRange, nullptr);
  OdInt64 none[6];
  noneRange->toValues(none);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(none[i], i < 3 ? lo : hi) << i;
  EXPECT_EQ(h.setProperties(0x0802), eInvalidInput);
  EXPECT_EQ(h.getProperties(), 0);

  h.createDisplayBlock();
  EXPECT_EQ(h.setProperties(0x0802), eOk);
  EXPECT_EQ(h.getProperties(), 0x0802);
  EXPECT_EQ(h.getElementClass(), 2u);
  EXPECT_TRUE(h.is3d());
  const OdInt64 range[6] = {1, 2, 3, 10, 20, 30};
  ASSERT_EQ(h.setRange(range, true), eOk);
  OdInt64 stored[6];
  h.rangeData()->toValues(stored);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(stored[i], range[i]) << i;
}

TEST(DgDispHeader, HeaderFlag2000ReadsBit13OfTheElementsFlags)
{
  OdDgModuleScope module;
  // A new reference attachment carries the bit, a new line string not.
  OdDgElementPtr attachment = odDgNewReferenceAttachment(OdDgReferenceFields());
  ASSERT_FALSE(attachment.isNull());
  EXPECT_TRUE(attachment->getHeaderFlag2000());
  EXPECT_NE(attachment->displayHeader().flags & 0x2000, 0);
  OdDgElementPtr line = OdDgElement::cast(OdDgLineString3d::desc()->create().get());
  ASSERT_FALSE(line.isNull());
  EXPECT_FALSE(line->getHeaderFlag2000());
}

TEST(DgDispHeader, WhatTheRangeLetsBeDrawn)
{
  OdDgModuleScope module;
  const OdInt64 hi = std::numeric_limits<OdInt64>::max();
  // A new element shows nothing before a range was computed for it.
  OdSmartPtr<OdDgGraphicsElement> made = OdDgGraphicsElement::cast(OdDgLine2d::desc()->create().get());
  ASSERT_FALSE(made.isNull());
  EXPECT_FALSE(odDgIsElementDisplayed(*made));
  struct Case
  {
    const char* what;
    OdUInt16 properties;
    OdInt64 range[6];
    bool shown;
  } const cases[] = {
      {"2D as filed", 0x0000, {0, 0, hi, 10, 10, 1}, true},
      {"2D with a negative x size", 0x0000, {0, 0, 0, -10, 10, 0}, true},
      {"2D with a marker", 0x0000, {0, hi, 0, 10, 10, 0}, false},
      {"3D with a negative size", 0x0800, {0, 0, 0, 10, 10, -1}, false},
      {"3D with a z marker", 0x0800, {0, 0, hi, 10, 10, 1}, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::vector<OdUInt8> r = graphicRecord(3, 108, 108, 0x4321);
    putU16(r, 44, c.properties);
    for (int i = 0; i < 6; ++i)
      putI64(r, 60 + 8 * i, c.range[i]);
    OdDgRecordKey key;
    key.read(r.data(), r.size(), 0);
    OdSmartPtr<OdDgGraphicsElement> e = OdDgGraphicsElement::cast(OdDgLine2d::desc()->create().get());
    e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
    EXPECT_EQ(odDgIsElementDisplayed(*e), c.shown);
  }
}
