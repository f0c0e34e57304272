// Reading cells, cell library headers, shared cell definitions and
// instances, DGN store components and reference orders from V7 files built
// in code.
#include <gtest/gtest.h>

#include <cmath>

#include "V7CellFixtures.h"
#include "v7io/cells/IsffCells.h"
#include "v7io/references/IsffReferences.h"

using namespace v7cells;
using v7test::V7FileBuilder;

namespace
{
// The matrix integers of a cell are divided by this to give its factors: 214748 reads as about
// 0.9999983 and -429497 as about -2.0000013. The expected values are therefore computed by the
// same division and not written as 1 and -2.
constexpr double kUnit = 214748.36475;

// A cell (type 2) with its fixed words; word 18 is closed by the caller.
std::size_t cellElement(V7FileBuilder& file, bool threeD, const std::string& name, std::uint64_t levels,
                        const std::vector<std::int32_t>& matrix, const std::vector<std::int32_t>& origin)
{
  // The element opens with 18 words, so the name falls on words 19-20, the class word on 21, the
  // levels on 22-25 and the range starts at 26. In 2D the matrix starts at word 34 and the origin
  // ends at 45; in 3D these are 38 and 61. The tests that patch or cut a record count on these
  // places.
  auto e = file.element(2, 7);
  e.range(0, 0, 0, 1000, 1000, 0).display(3, 0, 0, 0x0102);
  e.word(0);   // word 18, closed later
  e.int32(static_cast<std::int32_t>(r50(name))).word(1);
  // Lowest word first: 0x8000000000000005 goes out as 5, 0, 0, 0x8000, so both ends of the 64-bit
  // mask are exercised.
  for (int i = 0; i < 4; ++i)
    e.word(static_cast<std::uint16_t>(levels >> (16 * i)));
  const int n = threeD ? 3 : 2;
  // The whole low corner comes before the high one, and its length follows the dimension: -10, -20
  // in 2D and -10, -20, -30 in 3D.
  for (int i = 0; i < n; ++i)
    e.int32(-10 * (i + 1));
  for (int i = 0; i < n; ++i)
    e.int32(10 * (i + 1));
  for (std::int32_t v : matrix)
    e.int32(v);
  for (std::int32_t v : origin)
    e.int32(v);
  // The result is the index of the element's word 0 among the file's words. Callers add 1 to reach
  // its length word and 18 to reach its component count.
  return e.done();
}
} // namespace

TEST(V7CellRead, A2dCellKeepsItsFieldsAndReadsItsComponents)
{
  V7FileBuilder file(false);
  const std::size_t at = cellElement(file, false, "DOOR", 0x8000000000000005ull,
                                     {214748, -429497, 429497, 214748}, {500, -600});
  line(file, false, 0, 0, 10, 10);
  line(file, false, 10, 10, 20, 0);
  // The count runs to whatever has been written so far, so this call has to stand between the last
  // component and the next root element. Made one line later, it would turn that line into a third
  // component.
  closeComponents(file, at);
  line(file, false, 5, 5, 6, 6);   // after the cell: the file's own
  ReadFile read(file);
  ASSERT_EQ(3u, read.list.getCount());
  CIsffCellInst* cell = read.at<CIsffCellInst>(1);
  ASSERT_NE(nullptr, cell);
  // getTypedInterface() hands back an untyped pointer, so the cast must name exactly the interface
  // this record kind returns.
  I_dgCellInst* typed = static_cast<I_dgCellInst*>(cell->getTypedInterface());
  EXPECT_EQ(OdString(L"DOOR  "), typed->getName());
  EXPECT_EQ(0x8000000000000005ull, typed->getLevels());
  EXPECT_EQ(OdGePoint3d(500, -600, 0), typed->getOrigin());
  OdGePoint3d low, high;
  typed->getCellRange(low, high);
  EXPECT_EQ(OdGePoint3d(-10, -20, 0), low);
  EXPECT_EQ(OdGePoint3d(10, 20, 0), high);
  const OdGeMatrix3d& m = typed->getTransformation();
  EXPECT_NEAR(214748 / kUnit, m(0, 0), 1e-12);
  EXPECT_NEAR(-429497 / kUnit, m(0, 1), 1e-12);
  EXPECT_NEAR(429497 / kUnit, m(1, 0), 1e-12);
  EXPECT_NEAR(214748 / kUnit, m(1, 1), 1e-12);
  // Row 2 and column 2 stay the identity's.
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(i == 2 ? 1.0 : 0.0, m(2, i));
    EXPECT_EQ(i == 2 ? 1.0 : 0.0, m(i, 2));
  }
  EXPECT_EQ(0x0102, cell->getSymbology());
  EXPECT_EQ(3, cell->getGraphicGroup());
  ASSERT_NE(nullptr, cell->getRecordsList());
  EXPECT_EQ(2u, cell->getRecordsList()->getCount());
  EXPECT_EQ(0u, read.in->droppedElements());
}

TEST(V7CellRead, A3dCellReadsThreeByThree)
{
  V7FileBuilder file(true);
  // Nine different values make a swap of rows and columns visible: row 1, column 2 must come back
  // as 6 / kUnit.
  const std::size_t at = cellElement(file, true, "A1", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {7, 8, 9});
  line(file, true, 0, 0, 1, 1);
  closeComponents(file, at);
  ReadFile read(file);
  CIsffCellInst* cell = read.at<CIsffCellInst>(1);
  ASSERT_NE(nullptr, cell);
  EXPECT_EQ(OdGePoint3d(7, 8, 9), cell->getOrigin());
  OdGePoint3d low, high;
  cell->getCellRange(low, high);
  EXPECT_EQ(OdGePoint3d(-10, -20, -30), low);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR((3 * r + c + 1) / kUnit, cell->getTransformation()(r, c), 1e-15);
  EXPECT_EQ(1u, cell->getRecordsList()->getCount());
}

// Components are read up to the end word 18 gives: one that ends within the
// cell's own words leaves it without any; a count reaching into a component
// reads that component whole.
TEST(V7CellRead, ComponentsEndWhereWord18Says)
{
  struct Case
  {
    const char* label;
    // The value -1000 is not added to anything: below -100 it only selects the branch that ends
    // the count inside the cell itself.
    int extraWords;   // added to the exact count
    unsigned components;
    unsigned rootRecords;
  } cases[] = {
      {"exact", 0, 2, 2},
      {"within its own words", -1000, 0, 4},
      {"into the second component", -3, 2, 2},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    V7FileBuilder file(false);
    const std::size_t at = cellElement(file, false, "C", 1, {214748, 0, 0, 214748}, {0, 0});
    // Must be taken before the lines are added: it is the part of the count that covers the cell
    // alone, words 19 to 45, so 27 words here.
    const std::size_t own = file.allWords().size() - (at + 19);
    line(file, false, 0, 0, 1, 1);
    line(file, false, 1, 1, 2, 2);
    closeComponents(file, at);
    // The first branch stores 25, which ends within the origin, so both lines become root records
    // beside the design header and the cell: four. In the other branch a line takes 26 words and
    // the exact count is 27 + 52 = 79; with -3 it is 76, which ends inside the second line, yet
    // both lines are still components.
    if (c.extraWords < -100)
      file.allWords()[at + 18] = static_cast<std::uint16_t>(own - 2);
    else
      file.allWords()[at + 18] = static_cast<std::uint16_t>(file.allWords()[at + 18] + c.extraWords);
    ReadFile read(file);
    ASSERT_EQ(c.rootRecords, read.list.getCount());
    CIsffCellInst* cell = read.at<CIsffCellInst>(1);
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(c.components, cell->getRecordsList()->getCount());
  }
}

TEST(V7CellRead, ACellLibraryHeaderKeepsNameDescriptionAndWords)
{
  V7FileBuilder file(false);
  auto e = file.element(1, 3);
  // This kind has no display header: the two words after the range are words 14 and 15, and the
  // name takes 16 and 17, so that the component count is again word 18.
  e.range(0, 0, 0, 0, 0, 0).word(0x1111).word(0x2222);
  e.int32(static_cast<std::int32_t>(r50("WINDOW")));
  e.word(0);   // word 18
  e.words({0xA, 0xB, 0xC});
  e.words({1, 2, 3, 4});
  // "FRONT ELEVATION" in pieces of six: "FRONT ", "ELEVAT", "ION   ".
  const std::uint32_t p0 = r50("FRONT "), p1 = r50("ELEVAT"), p2 = r50("ION");
  // Each group of six gives two words, high half first, because the high half holds the first
  // three characters. Six of the nine words are used; the blanks that pad the last group and the
  // three zero words must not show up in the text read back.
  e.words({static_cast<std::uint16_t>(p0 >> 16), static_cast<std::uint16_t>(p0), static_cast<std::uint16_t>(p1 >> 16),
           static_cast<std::uint16_t>(p1), static_cast<std::uint16_t>(p2 >> 16), static_cast<std::uint16_t>(p2), 0, 0,
           0});
  const std::size_t at = e.done();
  line(file, false, 0, 0, 3, 3);
  closeComponents(file, at);
  ReadFile read(file);
  CIsffCellHeader* header = read.at<CIsffCellHeader>(1);
  ASSERT_NE(nullptr, header);
  EXPECT_EQ(OdString(L"WINDOW"), header->getName());
  EXPECT_EQ(OdString(L"FRONT ELEVATION"), header->getDescription());
  EXPECT_EQ(0x1111, header->m_word14);
  EXPECT_EQ(0x2222, header->m_word15);
  EXPECT_EQ(0xB, header->m_words19to21[1]);
  EXPECT_EQ(4, header->m_levelWords[3]);
  EXPECT_EQ(3, header->getLevel());
  EXPECT_EQ(1u, header->getRecordsList()->getCount());
}

namespace
{
// A shared cell definition (type 34); word 18 closed by the caller.
std::size_t definitionElement(V7FileBuilder& file, bool threeD, const std::vector<std::uint8_t>& name,
                              const std::string& description)
{
  // The fixed words have the same length in 2D and 3D: the range takes words 26-37, the matrix
  // 38-73 and the origin 74-79. The 32-bit value then stands at word 80 and the name bytes start
  // at 82.
  auto e = file.element(34, 2);
  e.range(0, 0, 0, 0, 0, 0).display(0, 0, 0, 0);
  e.word(0);
  // This radix-50 name is a separate field. The name the tests expect from getName() comes from
  // the six bytes near the end, not from this "X".
  e.int32(static_cast<std::int32_t>(r50("X"))).word(5);
  e.words({0x0F, 0, 0, 0});
  for (std::int32_t v : {-100, -200, -300, 100, 200, 300})
    e.words(nativeWords(v));
  e.words(dfloatMatrix(threeD ? std::vector<double>{2, 0, 0, 0, 2, 0, 0, 0, 2} : std::vector<double>{0, -1, 1, 0},
                       threeD));
  for (std::int32_t v : {40, 50, 60})
    e.words(nativeWords(v));
  e.words(nativeWords(0x12345678));
  e.words(nameAndDescription(name, description));
  return e.done();
}

// A shared cell instance (type 35) with an optional vertex linkage.
void instanceElement(V7FileBuilder& file, bool threeD, const std::vector<std::uint8_t>& name, std::uint16_t flags,
                     const std::vector<std::int16_t>& vertex)
{
  auto e = file.element(35, 4);
  e.range(0, 0, 0, 0, 0, 0);
  // The terms add up to 86: header, flags, radix-50 name, scale word, levels, range, matrix,
  // origin, association id, three words of name and one for the empty description. A longer
  // description would move the linkage and make this sum wrong.
  const std::size_t attrWord = 18 + 1 + 2 + 1 + 4 + 12 + 36 + 6 + 2 + 3 + 1;
  // The index to the linkage is counted from word 16, so word 86 is stored as 70. The index and
  // the 0x0800 property bit are set together, and both stay 0 when there is no linkage.
  e.display(0, vertex.empty() ? 0 : static_cast<std::uint16_t>(attrWord - 16), vertex.empty() ? 0 : 0x0800, 0);
  e.word(flags).int32(static_cast<std::int32_t>(r50("Y"))).word(9);
  e.words({1, 0, 0, 0});
  // The range is written through int32() here, whereas definitionElement writes its range through
  // nativeWords(). The two record kinds differ in this, so the calls are not interchangeable.
  for (std::int32_t v : {-1, -2, -3, 1, 2, 3})
    e.int32(v);
  e.words(dfloatMatrix(threeD ? std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1} : std::vector<double>{1, 0, 0, 1},
                       threeD));
  // The origin: x as a native int32, then y and z the same way (kind 0).
  for (std::int32_t v : {1000, 2000, 30})
    e.words(nativeWords(v));
  e.words(nativeWords(77));
  e.words(nameAndDescription(name, ""));
  if (!vertex.empty())
  {
    // The low part of the first word counts the words after it: three more header words and the
    // values. One point gives 0x1006, two points 0x1009. The third word repeats the number of
    // values.
    e.words({static_cast<std::uint16_t>(0x1000 | (3 + vertex.size())), 0x51A9,
             static_cast<std::uint16_t>(vertex.size()), 0});
    for (std::int16_t v : vertex)
      e.word(static_cast<std::uint16_t>(v));
  }
  e.done();
}
} // namespace

TEST(V7CellRead, ASharedCellDefinitionReadsTheSameIn2dAnd3d)
{
  for (bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD ? "3D" : "2D");
    V7FileBuilder file(threeD);
    const std::size_t at = definitionElement(file, threeD, bytesOf("DR1L"), "door");
    line(file, threeD, 0, 0, 5, 5);
    closeComponents(file, at);
    ReadFile read(file);
    ASSERT_EQ(0u, read.in->droppedElements());
    CIsffSharedCellDef* def = read.at<CIsffSharedCellDef>(1);
    ASSERT_NE(nullptr, def);
    EXPECT_EQ(OdString(L"DR1L"), def->getName());
    EXPECT_EQ(OdString(L"door"), def->getDescription());
    EXPECT_EQ(OdGePoint3d(40, 50, 60), def->getOrigin());
    OdGePoint3d low, high;
    def->getCellRange(low, high);
    EXPECT_EQ(OdGePoint3d(-100, -200, -300), low);
    EXPECT_EQ(OdGePoint3d(100, 200, 300), high);
    EXPECT_EQ(0x0Fu, def->getLevels());
    EXPECT_EQ(0x12345678u, def->m_value80);
    EXPECT_EQ(5, def->m_classWord);
    const OdGeMatrix3d& m = def->getTransformation();
    if (threeD)
      EXPECT_EQ(2.0, m(2, 2));
    else
    {
      // The four stored values fill the upper 2x2 block row by row, so the second one, -1, is m(0,
      // 1). The rest of the field is zero, which means the 1 at (2, 2) cannot come from the
      // record.
      EXPECT_EQ(-1.0, m(0, 1));
      EXPECT_EQ(1.0, m(1, 0));
      EXPECT_EQ(1.0, m(2, 2));
    }
    EXPECT_EQ(1u, def->getRecordsList()->getCount());
  }
}

TEST(V7CellRead, AnInstanceTakesItsOriginFlagsAndVertexOffset)
{
  // Vertex values are fractions of 32767: {32767, 0, -32767} moves (1000, 2000, 30) by (1, 0, -1)
  // to (1001, 2000, 29). The offset applies only to a linkage of a single point; with six values
  // the origin stays as stored.
  struct Case
  {
    const char* label;
    std::vector<std::int16_t> vertex;
    OdGePoint3d origin;
  } cases[] = {
      {"no vertex linkage", {}, OdGePoint3d(1000, 2000, 30)},
      {"one point", {32767, 0, -32767}, OdGePoint3d(1001, 2000, 29)},
      {"two points", {32767, 0, -32767, 1, 1, 1}, OdGePoint3d(1000, 2000, 30)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    V7FileBuilder file(true);
    // 0x0025 sets bits 0, 2 and 5. Bit 6 is clear, which is why the origin is expected to be
    // reported as not associated.
    instanceElement(file, true, bytesOf("DR1L"), 0x0025, c.vertex);
    ReadFile read(file);
    CIsffSharedCellInst* inst = read.at<CIsffSharedCellInst>(1);
    ASSERT_NE(nullptr, inst);
    // Starts at a value that is neither 0 nor 1, so a getOrigin() that left it untouched would
    // fail the check.
    int associated = -1;
    const IsffAssocPoint& origin = inst->getOrigin(associated);
    EXPECT_EQ(0, associated);
    EXPECT_EQ(c.origin, OdGePoint3d(origin.x, origin.y, origin.z));
    EXPECT_EQ(9, inst->getScaleWord());
    EXPECT_EQ(1, inst->getOverrideBit0());
    EXPECT_EQ(0, inst->getOverrideBit1());
    EXPECT_EQ(1, inst->getOverrideBit2());
    EXPECT_EQ(1, inst->getOverrideBit5());
    OdUInt32 id = 0;
    EXPECT_TRUE(inst->getAssocId(id));
    EXPECT_EQ(77u, id);
    EXPECT_EQ(nullptr, inst->getRecordsList());
    EXPECT_EQ(2u, read.list.getCount());
  }
}

// The six name bytes are character codes 0-255 in both kinds, so that an
// instance names its definition whatever the bytes.
TEST(V7CellRead, DefinitionAndInstanceNamesOfTheSameBytesAreEqual)
{
  // The zero in the fifth place ends the name, so the Q behind it must not appear. 0xE9 and 0x81
  // become the characters of the same code, U+00E9 and U+0081.
  const std::vector<std::uint8_t> name = {'D', 0xE9, 0x81, 'x', 0, 'Q'};
  V7FileBuilder file(false);
  const std::size_t at = definitionElement(file, false, name, "");
  // No component was added, so the count covers just the definition's own words. This keeps the
  // instance a root record, at index 2, instead of a component of the definition.
  closeComponents(file, at);
  instanceElement(file, false, name, 0, {});
  ReadFile read(file);
  CIsffSharedCellDef* def = read.at<CIsffSharedCellDef>(1);
  CIsffSharedCellInst* inst = read.at<CIsffSharedCellInst>(2);
  ASSERT_NE(nullptr, def);
  ASSERT_NE(nullptr, inst);
  EXPECT_EQ(def->getName(), inst->getName());
  const OdString expected(L"D\u00E9\u0081x");
  EXPECT_EQ(expected, def->getName());
}

namespace
{
// A store component (type 38): the display header, a dropped 32-bit value,
// the size, extended words 1 and 2, the form word, the extended words of
// form 0, then `dataWords` words of data bytes 1, 2, 3, ...
void storeElement(V7FileBuilder& file, std::uint32_t size, std::uint32_t form, int dataWords, long wordsToFollow = -1)
{
  auto e = file.element(38, 1);
  e.range(0, 0, 0, 0, 0, 0).display(0, 0, 0, 0);
  e.words(nativeWords(-1)).words(nativeWords(static_cast<std::int32_t>(size)));
  e.words(nativeWords(11)).words(nativeWords(12)).words(nativeWords(static_cast<std::int32_t>(form)));
  // Form 0 puts three more values before the data, in the order extended word 4, extended data
  // size, extended word 3. Its data therefore starts at word 34 and not at 28.
  if (form == 0)
    e.words(nativeWords(14)).words(nativeWords(15)).words(nativeWords(13));
  // The lower byte of each word comes first: word 0 is 0x0201 and yields the bytes 1, 2. A byte's
  // value is thus its position plus one.
  for (int i = 0; i < dataWords; ++i)
    e.word(static_cast<std::uint16_t>((2 * i + 1) | ((2 * i + 2) << 8)));
  e.done(wordsToFollow);
}
} // namespace

TEST(V7CellRead, StoreComponentsKeepWhatTheirRecordHolds)
{
  // The size divides the bytes after the fixed words. Four data words give 8 bytes; with size 5
  // the data is 1 to 5 and the trailing bytes are 6, 7, 8. A size above what is there takes the
  // available 6 bytes, and size 0 leaves both buffers empty even though bytes follow.
  struct Case
  {
    const char* label;
    std::uint32_t size, form;
    int dataWords;
    std::size_t data, trailing;
    std::uint32_t ext3, ext4, extSize;
  } cases[] = {
      {"form 0, data and trailing bytes", 5, 0, 4, 5, 3, 13, 14, 15},
      {"form 7: data at word 28", 4, 7, 2, 4, 0, 0, 0, 0},
      {"size 0 keeps nothing", 0, 7, 3, 0, 0, 0, 0, 0},
      {"size beyond the record keeps what is there", 100, 7, 3, 6, 0, 0, 0, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    V7FileBuilder file(false);
    storeElement(file, c.size, c.form, c.dataWords);
    ReadFile read(file);
    ASSERT_EQ(2u, read.list.getCount());
    CIsffDgnStoreComponent* store = read.at<CIsffDgnStoreComponent>(1);
    ASSERT_NE(nullptr, store);
    // The size word is kept as written, so it can be 100 while the data holds 6 bytes. Use
    // getData().size() for the real length.
    EXPECT_EQ(c.size, store->getSizeWord());
    EXPECT_EQ(c.form, store->getFormWord());
    EXPECT_EQ(11u, store->getExtWord1());
    EXPECT_EQ(12u, store->getExtWord2());
    EXPECT_EQ(c.ext3, store->getExtWord3());
    EXPECT_EQ(c.ext4, store->getExtWord4());
    EXPECT_EQ(c.extSize, store->getExtDataSize());
    ASSERT_EQ(c.data, store->getData().size());
    for (std::size_t i = 0; i < c.data; ++i)
      EXPECT_EQ(i + 1, store->getData()[static_cast<unsigned>(i)]);
    ASSERT_EQ(c.trailing, store->getTrailingData().size());
    // The trailing bytes continue the numbering of the data: after 5 data bytes the first one must
    // be 6, which shows that no byte is lost or read twice at the border.
    for (std::size_t i = 0; i < c.trailing; ++i)
      EXPECT_EQ(c.data + i + 1, store->getTrailingData()[static_cast<unsigned>(i)]);
    // Only the first header word is kept.
    EXPECT_EQ(0x2601, store->headerWord());
  }
}

// Records too short for their fixed words, and texts without their zero
// byte, are element errors: the element is dropped, the next one is read.
TEST(V7CellRead, CutShortRecordsAreDroppedAlone)
{
  struct Case
  {
    const char* label;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*build)(V7FileBuilder&);
  } cases[] = {
      {"store component without its form word",
       [](V7FileBuilder& f) {
         // 24 words: the record ends after extended word 1.
         storeElement(f, 4, 7, 0, 22);
         // The builder wrote 28 words while the length given to it declares 24. The four surplus
         // words have to go, or the reader would take them for the start of the next element.
         f.allWords().resize(f.allWords().size() - 4);
       }},
      {"definition description without its zero byte",
       [](V7FileBuilder& f) {
         // The name takes three words, then "ab" and "c" with its zero byte make two more.
         // Removing the last word therefore also takes the "c".
         const std::size_t at = definitionElement(f, false, bytesOf("AB"), "abc");
         // Drop the description's last word (its zero byte with it).
         f.allWords()[at + 1] = static_cast<std::uint16_t>(f.allWords()[at + 1] - 1);
         // Length word and contents shrink together, so the following line still begins where the
         // reader looks for it.
         f.allWords().pop_back();
       }},
      {"cell cut within its matrix",
       [](V7FileBuilder& f) {
         // A full 2D cell has 46 words. Word 1 counts the words after itself, so a record cut to
         // 34 words declares 32.
         const std::size_t at = cellElement(f, false, "C", 1, {214748, 0, 0, 214748}, {0, 0});
         // 34 words: the record ends where the matrix begins.
         f.allWords()[at + 1] = 32;
         f.allWords().resize(at + 34);
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    V7FileBuilder file(false);
    c.build(file);
    line(file, false, 1, 2, 3, 4);
    ReadFile read(file);
    // One drop and two records, the design header and the line: the dropped element leaves no
    // empty place in the list, so the line moves up to index 1.
    EXPECT_EQ(1u, read.in->droppedElements());
    ASSERT_EQ(2u, read.list.getCount());
    EXPECT_EQ(3, read.list.getAt(1)->getType());
  }
}
