// Raster headers, raster data and raster references of V7 files: read from
// files built here, and written back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../dgn_testkit/V7FixtureBuilder.h"
#include "RasterReferenceFixture.h"
#include "OdError.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/rasters/IsffRaster.h"
#include "v7io/writer/IsffOutStream.h"
#include "v7io/writer/IsffRecordWriter.h"

using v7test::V7FileBuilder;
using v7test::addRasterReference;
using v7test::kOne;
using v7test::textBytes;

namespace
{
// Reads a whole file image into a fresh list, with no end position or record limit, and with the
// rule that the first element must be the design header. Through `keep` a test gets the reader
// itself, to ask for its counters after the read.
std::unique_ptr<CIsffRecordsList> readAll(const std::vector<std::uint8_t>& bytes, CIsffInStream** keep = nullptr)
{
  // The reader outlives the call only through this static. A pointer handed out through `keep` is
  // good until the next readAll, which destroys that reader.
  static std::unique_ptr<CIsffInStream> last;
  last.reset(new CIsffInStream(bytes.data(), bytes.size()));
  std::unique_ptr<CIsffRecordsList> list(new CIsffRecordsList());
  I_dgLibraryImpl::readRecords(*last, -1, list.get(), -1, nullptr, true);
  if (keep)
    *keep = last.get();
  return list;
}

// The records of a list after the design header, of one type.
template <class Record>
std::vector<Record*> recordsOf(CIsffRecordsList& list)
{
  // Looks at the list's own records and does not go down into components, so raster data held by a
  // raster header is not found here. The tests use this to tell inner records from outer ones. An
  // empty result means that no record of the type is at this level.
  std::vector<Record*> out;
  for (OdUInt32 i = 0; i < list.getCount(); ++i)
    if (Record* r = dynamic_cast<Record*>(list.getAt(i)))
      out.push_back(r);
  return out;
}

// A raster data element: flags word, bytes A/B, words A/B, data count,
// then `data` as bytes.
void addRasterData(V7FileBuilder& file, std::uint16_t flags, std::uint16_t count, const std::vector<std::uint8_t>& data,
                   std::uint16_t componentFlag = 0x80)
{
  // `count` goes into the element as given and is not compared with the size of `data`, so a test
  // can store a count that does not fit. The default `componentFlag` of 0x80 marks the element as
  // part of a complex one; tests of a lone element pass 0.
  file.element(88, 1, componentFlag)
    .range(0, 0, 0, 10, 10, 0)
    .display(0, 0, 0, 0)
    .word(flags)
    .word(0x0201)
    .word(7)
    .word(9)
    .word(count)
    .bytes(data)
    .done();
}

// A raster header of `vertices` 2D or 3D vertices; the component length
// counts the words of the header after its length word plus `componentWords`.
std::size_t addRasterHeader(V7FileBuilder& file, bool threeD, const std::vector<std::int32_t>& vertexValues,
                            std::int32_t componentWords)
{
  // Writes the length as zero first and patches it at the end, because the size is known only once
  // the vertices are in. One 2D vertex gives 4 + 2 + 8 + 6 + 1 + 4 = 25 words of its own after the
  // length, to which `componentWords` is added.
  V7FileBuilder::Element e = file.element(87, 2);
  e.range(0, 0, 0, 100, 100, 0).display(5, 0, 0, 0);
  const std::size_t lengthAt = e.size();
  e.int32(0);
  const std::size_t flagsAt = e.size();
  e.word(0x0010).word(0x0403).word(11).word(12).offsetInt32(77).dfloat(3.5).dfloat(2000.0);
  e.int32(1000).int32(2000).int32(3000);
  // The count is of vertices, not of values: four values are two vertices in 2D, and six are two
  // in 3D. `threeD` must agree with the file's own dimension, since the reader splits the values
  // by that.
  e.word(static_cast<std::uint16_t>(vertexValues.size() / (threeD ? 3 : 2)));
  for (std::int32_t v : vertexValues)
    e.int32(v);
  const std::int32_t own = static_cast<std::int32_t>(e.size() - flagsAt);
  (void)lengthAt;
  std::vector<std::uint16_t> lengthWords = v7test::int32Words(own + componentWords);
  const std::size_t start = e.done();
  // `start` is the element's place in the words of the file and `lengthAt` the offset inside the
  // element, so their sum is reached only after done() has placed it.
  file.allWords()[start + lengthAt] = lengthWords[0];
  file.allWords()[start + lengthAt + 1] = lengthWords[1];
  return start;
}

// The words a raster data element of `dataBytes` takes.
std::int32_t rasterDataWords(std::size_t dataBytes)
{
  // Two words of element header, 16 of range and display, five of fixed fields, then the data
  // rounded up to whole words. Two data bytes give 2 + 16 + 5 + 1 = 24.
  return static_cast<std::int32_t>(2 + 16 + 5 + (dataBytes + 1) / 2);
}
} // namespace

TEST(V7RasterData, TheFormatCodeDecidesHowManyBytesAreData)
{
  struct Case
  {
    const char* what;
    std::uint16_t flags;
    std::uint16_t count;
    std::vector<std::uint8_t> stored;
    std::vector<std::uint8_t> expected;
  };
  // The format sits above the low three bits of the flags, hence the shifts by 3. In the first
  // case five bytes round up to six, and the sixth is a zero, not the stored 6. In the last case
  // 0x0207 sets bits 0 to 2 and bit 9, which lie outside the format, so it is still format 2.
  const std::vector<Case> cases = {
    {"format 2 takes the count, padded to a word", 2 << 3, 5, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 0}},
    {"format 9 takes the rest of the element", 9 << 3, 1, {9, 8, 7, 6}, {9, 8, 7, 6}},
    {"format 0 takes none", 0, 4, {1, 2, 3, 4}, {}},
    {"other bits leave the format alone", (2 << 3) | 0x0207, 2, {5, 6}, {5, 6}},
  };
  for (const Case& c : cases)
  {
    V7FileBuilder file(false);
    addRasterData(file, c.flags, c.count, c.stored, 0);
    std::unique_ptr<CIsffRecordsList> list = readAll(file.bytes());
    std::vector<CIsffRasterData*> data = recordsOf<CIsffRasterData>(*list);
    ASSERT_EQ(data.size(), 1u) << c.what;
    EXPECT_EQ(data[0]->getRasterFlags(), c.flags) << c.what;
    EXPECT_EQ(data[0]->getByteA(), 1) << c.what;
    EXPECT_EQ(data[0]->getByteB(), 2) << c.what;
    EXPECT_EQ(data[0]->getWordA(), 7) << c.what;
    EXPECT_EQ(data[0]->getWordB(), 9) << c.what;
    EXPECT_EQ(data[0]->getDataCount(), c.count) << c.what;
    std::vector<std::uint8_t> got;
    // Format 0 may leave no buffer at all; `got` then stays empty and matches the empty
    // expectation.
    if (data[0]->getData())
      got.assign(data[0]->getData(), data[0]->getData() + data[0]->dataSize());
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(V7RasterData, ACountBeyondTheElementDropsItAndReadingGoesOn)
{
  V7FileBuilder file(false);
  // Format 2 trusts the count, and 200 bytes cannot come from an element that holds two. The line
  // after it shows that the next element is found from the element header and not from the bad
  // count.
  addRasterData(file, 2 << 3, 200, {1, 2}, 0);
  file.element(3, 1).range(0, 0, 0, 1, 1, 0).display(0, 0, 0, 0).int32(1).int32(2).int32(3).int32(4).done();
  CIsffInStream* in = nullptr;
  std::unique_ptr<CIsffRecordsList> list = readAll(file.bytes(), &in);
  EXPECT_TRUE(recordsOf<CIsffRasterData>(*list).empty());
  EXPECT_EQ(in->droppedElements(), 1u);
  bool line = false;
  for (OdUInt32 i = 0; i < list->getCount(); ++i)
    line |= list->getAt(i)->getType() == 3;
  EXPECT_TRUE(line);
}

TEST(V7RasterHeader, VerticesFollowTheFileDimensionTheOriginHasThreeValues)
{
  // Both passes give two vertices, from four values in 2D and from six in 3D. The origin takes
  // three values in either case, so a reader that shortened it in 2D would shift the vertex count
  // and all that follows.
  for (bool threeD : {false, true})
  {
    V7FileBuilder file(threeD);
    // The expected coordinates below are the stored integers, so the units set here must not scale
    // them.
    file.setUnits(1, 1000, "mu", "su");
    const std::vector<std::int32_t> values =
      threeD ? std::vector<std::int32_t>{1000, 2000, 3000, 4000, 5000, 6000}
             : std::vector<std::int32_t>{1000, 2000, 3000, 4000};
    addRasterHeader(file, threeD, values, 0);
    std::unique_ptr<CIsffRecordsList> list = readAll(file.bytes());
    std::vector<CIsffRasterHeader*> headers = recordsOf<CIsffRasterHeader>(*list);
    ASSERT_EQ(headers.size(), 1u);
    CIsffRasterHeader* h = headers[0];
    EXPECT_EQ(h->getVertexCount(), 2u);
    EXPECT_EQ(h->getRasterFlags(), 0x0010);
    EXPECT_EQ(h->getByteA(), 3);
    EXPECT_EQ(h->getByteB(), 4);
    EXPECT_EQ(h->getWordA(), 11);
    EXPECT_EQ(h->getWordB(), 12);
    EXPECT_EQ(h->offsetValue(), 77);
    EXPECT_DOUBLE_EQ(h->firstValue(), 3.5);
    EXPECT_EQ(h->getOrigin(), OdGePoint3d(1000, 2000, 3000));
    EXPECT_EQ(h->vertices()[1], threeD ? OdGePoint3d(4000, 5000, 6000) : OdGePoint3d(3000, 4000, 0));
  }
}

TEST(V7RasterHeader, ComponentsEndAtTheirLengthOrAtTheFirstElementOfAnotherType)
{
  // The length covers the header and one data element: the second data
  // element belongs to the outer list.
  {
    V7FileBuilder file(false);
    // The length is 25 words of the header plus 24 of one data element. It runs out exactly where
    // the second one begins, so that one goes to the outer list although it carries the component
    // flag too.
    addRasterHeader(file, false, {1, 2}, rasterDataWords(2));
    addRasterData(file, 2 << 3, 2, {1, 2});
    addRasterData(file, 2 << 3, 2, {3, 4});
    std::unique_ptr<CIsffRecordsList> list = readAll(file.bytes());
    std::vector<CIsffRasterHeader*> headers = recordsOf<CIsffRasterHeader>(*list);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0]->getCount(), 1u);
    EXPECT_EQ(recordsOf<CIsffRasterData>(*list).size(), 1u);
  }
  // The length reaches past a line after the data: the line stops the
  // components and is the next record of the outer list.
  {
    V7FileBuilder file(false);
    // Two data elements of 24 words and a line of 2 + 16 + 8 = 26 make 74, so the length alone
    // would take the line in as a component.
    addRasterHeader(file, false, {1, 2}, 2 * rasterDataWords(2) + 26);
    addRasterData(file, 2 << 3, 2, {1, 2});
    addRasterData(file, 2 << 3, 2, {3, 4});
    file.element(3, 1).range(0, 0, 0, 1, 1, 0).display(0, 0, 0, 0).int32(1).int32(2).int32(3).int32(4).done();
    CIsffInStream* in = nullptr;
    std::unique_ptr<CIsffRecordsList> list = readAll(file.bytes(), &in);
    std::vector<CIsffRasterHeader*> headers = recordsOf<CIsffRasterHeader>(*list);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0]->getCount(), 2u);
    ASSERT_EQ(list->getCount(), 3u);
    EXPECT_EQ(list->getAt(2)->getType(), 3);
    // Design header, raster header, two data elements and the line: the
    // line is counted once.
    EXPECT_EQ(in->recordCount(), 5);
  }
}

namespace
{
} // namespace

TEST(V7RasterReference, FieldsTextsAndComponentsAreRead)
{
  V7FileBuilder file(false);
  // Kind 1 holds two 32-bit colours and a flag word, kind 2 a 32-bit value and a flag word; the
  // words are joined in the order in which they are read.
  std::vector<std::uint16_t> kind1 = v7test::offsetInt32Words(0x80000005);
  for (std::uint16_t w : v7test::offsetInt32Words(0x80000002))
    kind1.push_back(w);
  kind1.push_back(0x0007); // flag A
  std::vector<std::uint16_t> kind2 = v7test::offsetInt32Words(42);
  kind2.push_back(0x0003); // flag B
  // Kind 1 is put last on purpose: the component getters of the header answer from the last
  // component, so its colours and flag show up there, while kind 2 has to be fetched from the
  // list.
  addRasterReference(file, "image.tif", 0x8001, 12, kOne, {{2, kind2}, {1, kind1}});
  std::unique_ptr<CIsffRecordsList> list = readAll(file.bytes());
  std::vector<CIsffRasterReference*> refs = recordsOf<CIsffRasterReference>(*list);
  ASSERT_EQ(refs.size(), 1u);
  CIsffRasterReference* r = refs[0];
  EXPECT_FALSE(r->isComponent());
  EXPECT_EQ(r->getFileName(), OdString(L"image.tif"));
  EXPECT_EQ(r->getShortText(), OdString(L"short"));
  EXPECT_EQ(r->getLongText(), OdString(L"a longer text"));
  EXPECT_EQ(r->getByteC(), 4);
  EXPECT_EQ(r->getColorIndex(), 12);
  EXPECT_EQ(r->value32(), 99);
  EXPECT_EQ(r->getOrigin(), OdGePoint3d(1000, 2000, 0));
  EXPECT_DOUBLE_EQ(r->getSizeX(), 500.0);
  EXPECT_DOUBLE_EQ(r->getSizeY(), 250.0);
  EXPECT_EQ(r->getRasterFlags(), 0x8001);
  EXPECT_DOUBLE_EQ(r->getValueA(), 1.0);
  EXPECT_DOUBLE_EQ(r->getValueB(), 1.0);
  ASSERT_EQ(r->components().getCount(), 2u);
  // The component operations reach the last component.
  EXPECT_EQ(r->getComponentKind(), 1);
  EXPECT_EQ(r->getComponentColorA(), 0x80000005u);
  EXPECT_EQ(r->getComponentColorB(), 0x80000002u);
  EXPECT_EQ(r->getComponentFlagA(), 7);
  const CIsffRasterReference* first = dynamic_cast<CIsffRasterReference*>(r->components().getAt(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getComponentValueC(), 42u);
  EXPECT_EQ(first->getComponentFlagB(), 3);
  r->setComponentKind(2);
  EXPECT_EQ(r->getComponentKind(), 2);
  // A new colour index also reaches colour A of the last component. The high bit stays and the
  // index fills the low part: 0x80000005 becomes 0x80000009.
  r->setColorIndex(9);
  EXPECT_EQ(r->getComponentColorA(), 0x80000009u);
}

TEST(V7RasterReference, ValuesThatAreNoNumbersReadAsZero)
{
  struct Case
  {
    const char* what;
    std::vector<std::uint8_t> bytes;
    double expected;
  };
  // The bytes are IEEE doubles, low byte first, so the exponent is in the last two. 0x7FF0 with a
  // zero fraction is infinity, with a fraction it is not a number, and 0x4000 is 2.0. The last
  // case shows that ordinary values pass unchanged.
  const std::vector<Case> cases = {
    {"infinity", {0, 0, 0, 0, 0, 0, 0xF0, 0x7F}, 0.0},
    {"not a number", {1, 0, 0, 0, 0, 0, 0xF8, 0x7F}, 0.0},
    {"subnormal", {1, 0, 0, 0, 0, 0, 0, 0}, 0.0},
    {"two", {0, 0, 0, 0, 0, 0, 0, 0x40}, 2.0},
  };
  for (const Case& c : cases)
  {
    V7FileBuilder file(false);
    addRasterReference(file, "a.tif", 0, 0, c.bytes, {{3, {0x8000, 0x0000, 0x0001}}});
    std::unique_ptr<CIsffRecordsList> list = readAll(file.bytes());
    std::vector<CIsffRasterReference*> refs = recordsOf<CIsffRasterReference>(*list);
    ASSERT_EQ(refs.size(), 1u) << c.what;
    // The comparison is exact for a reason: EXPECT_DOUBLE_EQ allows four units in the last place,
    // and the smallest subnormal is only one away from zero, so it would pass unconverted.
    EXPECT_EQ(refs[0]->getValueA(), c.expected) << c.what;
  }
}

TEST(V7RasterReference, ANameLongerThanItsFieldTakesNoFiller)
{
  // 71 characters take 72 bytes: the texts after it are read from there.
  V7FileBuilder file(false);
  // A name of up to 64 characters fills a fixed 66 bytes, but a longer one takes just its
  // characters and a zero. A reader that assumed the fixed size would start the short text inside
  // the name.
  addRasterReference(file, std::string(71, 'n'), 0x0001, 0, kOne, {{3, {0x8000, 0x0000, 0x0001}}});
  std::unique_ptr<CIsffRecordsList> list = readAll(file.bytes());
  std::vector<CIsffRasterReference*> refs = recordsOf<CIsffRasterReference>(*list);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0]->getFileName().getLength(), 71);
  EXPECT_EQ(refs[0]->getShortText(), OdString(L"short"));
  EXPECT_EQ(refs[0]->getLongText(), OdString(L"a longer text"));
}

TEST(V7RasterReference, AnElementOfAnotherKindAmongTheComponentsDropsTheReference)
{
  V7FileBuilder file(false);
  // The last argument adds a line after the proper component and counts it in the reference's
  // length. The reference is then lost as a whole, and counted as one dropped element.
  addRasterReference(file, "a.tif", 0, 0, kOne, {{3, {0x8000, 0x0000, 0x0001}}}, true);
  CIsffInStream* in = nullptr;
  std::unique_ptr<CIsffRecordsList> list = readAll(file.bytes(), &in);
  EXPECT_TRUE(recordsOf<CIsffRasterReference>(*list).empty());
  EXPECT_EQ(in->droppedElements(), 1u);
}

TEST(V7RasterReference, AHeaderWithoutComponentsAnswersFromItsOwnFields)
{
  CIsffRasterReference header;
  ASSERT_EQ(header.components().getCount(), 1u);
  EXPECT_EQ(header.getProperties() & 0x0800, 0x0800);
  EXPECT_EQ(header.attributeBytes().size(), 144u);
  // The list starts with one component, and the setters would go to it. Once it is cleared, the
  // kind has nowhere to be stored and reads as 0, while colour A falls back to the header's own
  // field.
  header.components().clearRecords();
  header.setComponentKind(2);
  EXPECT_EQ(header.getComponentKind(), 0);
  header.setComponentColorA(0x80000003u);
  EXPECT_EQ(header.ownColorA(), 0x80000003u);
  EXPECT_EQ(header.getRasterFlags(), 0xFF1B);
  EXPECT_DOUBLE_EQ(header.getValueA(), 1.0);
}

TEST(V7RasterWriter, RasterRecordsReadBackAsWritten)
{
  V7FileBuilder file(false);
  addRasterHeader(file, false, {10, 20, 30, 40}, rasterDataWords(4));
  addRasterData(file, 2 << 3, 4, {1, 2, 3, 4});
  std::vector<std::uint16_t> kind1 = v7test::offsetInt32Words(0x80000005);
  for (std::uint16_t w : v7test::offsetInt32Words(0x80000002))
    kind1.push_back(w);
  kind1.push_back(0x0007);
  addRasterReference(file, "image.tif", 0x8001, 12, kOne, {{1, kind1}});
  const std::vector<std::uint8_t> original = file.bytes();
  std::unique_ptr<CIsffRecordsList> list = readAll(original);
  ASSERT_EQ(recordsOf<CIsffRasterHeader>(*list).size(), 1u);
  ASSERT_EQ(recordsOf<CIsffRasterReference>(*list).size(), 1u);

  // The raster records alone, written and read back.
  CIsffRecordsList rasters;
  // Both records are looked up before the loop starts, so detaching the first cannot disturb the
  // search for the second. The casts give the list one element type.
  for (CRecHeader* r : {static_cast<CRecHeader*>(recordsOf<CIsffRasterHeader>(*list)[0]),
                        static_cast<CRecHeader*>(recordsOf<CIsffRasterReference>(*list)[0])})
  {
    // Detached before it is appended, so that no record is in two lists at once. The raster header
    // takes its data element along as a component.
    list->detachRecord(r);
    rasters.appendRecord(r);
  }
  CIsffOutStream out;
  writeRecordsList(out, &rasters);
  out.writeTermination();
  EXPECT_EQ(out.bytes().size() % 512, 0u);
  // The first stream ends with a termination and fills whole blocks of 512 bytes, so its size says
  // nothing about the records. This one closes only the last element, which makes its size
  // comparable with the computed length.
  CIsffOutStream unterminated;
  writeRecordsList(unterminated, &rasters);
  unterminated.finishElement();
  EXPECT_EQ(odIsffRecordsLength(&rasters), unterminated.bytes().size());

  CIsffInStream in(out.bytes().data(), out.bytes().size());
  CIsffRecordsList back;
  // No design header was written, so the first-element rule has to be off; with it the read would
  // stop at the raster header and leave the list empty. The vertices are still expected to come
  // back as 2D.
  I_dgLibraryImpl::readRecords(in, -1, &back, -1, nullptr, false);
  EXPECT_EQ(in.droppedElements(), 0u);
  std::vector<CIsffRasterHeader*> headers = recordsOf<CIsffRasterHeader>(back);
  std::vector<CIsffRasterReference*> refs = recordsOf<CIsffRasterReference>(back);
  ASSERT_EQ(headers.size(), 1u);
  ASSERT_EQ(refs.size(), 1u);
  // The originals are looked up in `rasters`, because they have left `list`.
  EXPECT_EQ(headers[0]->vertices(), recordsOf<CIsffRasterHeader>(rasters)[0]->vertices());
  EXPECT_EQ(headers[0]->getOrigin(), OdGePoint3d(1000, 2000, 3000));
  ASSERT_EQ(headers[0]->getCount(), 1u);
  const CIsffRasterData* data = dynamic_cast<CIsffRasterData*>(headers[0]->getAt(0));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(data->getData(), data->getData() + data->dataSize()),
            (std::vector<std::uint8_t>{1, 2, 3, 4}));
  // The component flag set by the builder has to survive writing as well, not just the place under
  // the raster header.
  EXPECT_TRUE(data->isComplexFlag());
  EXPECT_EQ(refs[0]->getFileName(), OdString(L"image.tif"));
  EXPECT_EQ(refs[0]->getLongText(), OdString(L"a longer text"));
  EXPECT_EQ(refs[0]->getRasterFlags(), 0x8001);
  EXPECT_EQ(refs[0]->components().getCount(), 1u);
  EXPECT_EQ(refs[0]->getComponentColorA(), 0x80000005u);
  EXPECT_EQ(refs[0]->getComponentFlagA(), 7);
}
