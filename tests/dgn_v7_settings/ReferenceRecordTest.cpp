// Reference attachment and reference order records of V7 files.
#include "V7SettingsKit.h"

#include "v7io/references/IsffReferences.h"

using namespace v7settings;
using v7test::V7FileBuilder;

namespace
{
// The field values of one attachment element, with defaults that make a readable record. A test
// changes the few it is about and hands the rest to addAttachment as they are.
struct Attachment
{
  // The path has 15 characters, which is what fileNameLength says. The two are separate members so
  // that a test can store a length that disagrees with the name.
  std::vector<std::uint8_t> fileName = field("C:\\dgn\\base.dgn", 65);
  std::uint16_t fileNameLength = 15;
  std::uint8_t fileNumber = 3;
  std::uint16_t optionA = 0x0076, optionB = 0x0002;
  // One mask per view, with bit n - 1 for level n; the default turns on the whole mask.
  std::vector<std::uint64_t> masks = std::vector<std::uint64_t>(8, ~0ull);
  std::vector<std::int32_t> referenceOrigin = {10, 20, 30}, masterOrigin = {-1, -2, -3};
  std::vector<double> transformation = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  double scale = 2.5;
  std::string logicalName = "LOGIC", description = "a description";
  std::uint16_t enable = 0x0100;
  std::vector<std::uint16_t> symbology = std::vector<std::uint16_t>(63, 0);
  std::int32_t attachmentValue = 0x7FFFFFFF;
  // The count is stored as given and is not derived from clip, which holds x, y pairs. This lets a
  // test claim more points than the element carries.
  std::int16_t clipCount = 0;
  std::vector<std::int32_t> clip;
};

// Writes the fields in the order the element stores them, so moving one of these statements shifts
// what the reader finds in the fields behind it. The same body serves type 5 on level 9 and type
// 66 on level 5.
void addAttachment(V7FileBuilder& file, const Attachment& a, bool threeD, std::uint16_t type = 5,
                   std::uint16_t level = 9)
{
  auto e = file.element(type, level);
  tableHeader(e).word(a.fileNameLength);
  std::vector<std::uint8_t> b = a.fileName;
  // The file number fills the byte after the 65-byte name, which makes 66 bytes, a whole number of
  // words.
  b.push_back(a.fileNumber);
  e.bytes(b).word(a.optionA).word(a.optionB).words(std::vector<std::uint16_t>(8, 0));
  // A 64-bit mask goes out as four words, lowest first: the mask 0x1 becomes the words 1, 0, 0, 0.
  for (std::uint64_t m : a.masks)
    for (int w = 0; w < 4; ++w)
      e.word(static_cast<std::uint16_t>(m >> (16 * w)));
  for (std::int32_t v : a.referenceOrigin)
    e.int32(v);
  // Both forms take 72 bytes: nine doubles in 3D, or four doubles and 20 filler words (32 + 40) in
  // 2D, so scale and what follows keep their offsets. The filler is nonzero so that reading it as
  // part of the matrix would show.
  if (threeD)
    for (double v : a.transformation)
      e.dfloat(v);
  else
    e.dfloat(a.transformation[0]).dfloat(a.transformation[1]).dfloat(a.transformation[3]).dfloat(a.transformation[4])
      .words(std::vector<std::uint16_t>(20, 0x7777));
  e.dfloat(a.scale);
  for (std::int32_t v : a.masterOrigin)
    e.int32(v);
  e.word(static_cast<std::uint16_t>(a.logicalName.size())).bytes(field(a.logicalName, 22));
  e.word(static_cast<std::uint16_t>(a.description.size())).bytes(field(a.description, 42));
  // A negative clip count passes through the cast as its two's complement word: -3 is written as
  // 0xFFFD.
  e.word(a.enable).words(a.symbology).int32(a.attachmentValue).word(static_cast<std::uint16_t>(a.clipCount));
  for (std::int32_t v : a.clip)
    e.int32(v);
  e.done();
}

// Gives null when no record has that type and level, or when the first one was not read as a
// CIsffReference, so callers must check before they use it.
CIsffReference* firstReference(const ReadList& read, std::uint16_t type = 5, std::uint16_t level = 9)
{
  const std::vector<CRecHeader*> r = read.records(type, level);
  return r.empty() ? nullptr : dynamic_cast<CIsffReference*>(r.front());
}
} // namespace

TEST(V7Reference, AttachmentsReadTheirFieldsIn2dAnd3dFiles)
{
  for (bool threeD : {false, true})
  {
    // Each dimension is tried with both ways of storing an attachment: type 5 on level 9 and type
    // 66 on level 5.
    for (std::uint16_t form : {5, 66})
    {
      Attachment a;
      a.masks[2] = 0x1;
      a.symbology[0] = 0x0A1B;
      a.symbology[62] = 0xFFFF;
      a.clipCount = 2;
      // The smallest 32-bit value is written as a difference because 2147483648 itself does not
      // fit an int, and a wider constant would be refused as narrowing if it did not fit.
      a.clip = {1, 2, -2147483647 - 1, -2147483647 - 1};
      V7FileBuilder file(threeD);
      addAttachment(file, a, threeD, form, form == 5 ? 9 : 5);
      ReadList read(file.bytes());
      CIsffReference* r = firstReference(read, form, form == 5 ? 9 : 5);
      ASSERT_NE(r, nullptr) << threeD << " " << form;
      EXPECT_EQ(r->getFileName(), OdString(L"C:\\dgn\\base.dgn"));
      EXPECT_EQ(r->fileNameLength(), 15);
      EXPECT_EQ(r->getFileNumber(), 3);
      // The flag is bit 0x0002 of option word A, which is set in the default 0x0076.
      EXPECT_TRUE(r->getOptionAFlag());
      EXPECT_TRUE(r->getOptionBFlag());
      EXPECT_EQ(r->getViewLevelMask(0), ~0ull);
      EXPECT_EQ(r->getViewLevelMask(2), 1ull);
      EXPECT_EQ(r->getReferenceOrigin(), OdGePoint3d(10, 20, 30));
      EXPECT_EQ(r->getMasterOrigin(), OdGePoint3d(-1, -2, -3));
      const std::vector<double> m(r->getTransformation(), r->getTransformation() + 9);
      // The 2D file stores elements 0, 1, 3 and 4 of the matrix. The reader fills in the rest as
      // an identity would have it, so 1, 2, 4, 5 becomes 1, 2, 0, 4, 5, 0, 0, 0, 1.
      const std::vector<double> expect = threeD ? a.transformation : std::vector<double>{1, 2, 0, 4, 5, 0, 0, 0, 1};
      EXPECT_EQ(m, expect);
      EXPECT_DOUBLE_EQ(r->getScale(), 2.5);
      EXPECT_EQ(r->getLogicalName(), OdString(L"LOGIC"));
      EXPECT_EQ(r->getDescription(), OdString(L"a description"));
      EXPECT_EQ(r->getLevelSymbology(0), 0x0A1B);
      EXPECT_EQ(r->getLevelSymbology(62), 0xFFFF);
      EXPECT_EQ(r->attachmentValue(), 0x7FFFFFFF);
      ASSERT_EQ(r->getClipPointCount(), 2u);
      EXPECT_EQ(r->getClipPoint(0), OdGePoint3d(1, 2, 0));
      EXPECT_EQ(r->getClipPoint(1), OdGePoint3d(-2147483648.0, -2147483648.0, 0));
      // These three indices are the first ones past the end: two clip points, 8 view masks and 63
      // level words.
      EXPECT_EQ(codeOf([&] { r->getClipPoint(2); }), eInvalidIndex);
      EXPECT_EQ(codeOf([&] { r->getViewLevelMask(8); }), eInvalidIndex);
      EXPECT_EQ(codeOf([&] { r->getLevelSymbology(63); }), eInvalidIndex);
    }
  }
}

TEST(V7Reference, FileNameFieldsEndAtTheirFirstZeroByte)
{
  struct Case
  {
    // The first case fills the field without a zero byte, so the name ends with the field. The
    // second has length 12 but no name, and the third has length 5 with a zero after "ab": in both
    // the zero decides and not the length. The string there is built with an explicit 5 to keep
    // its inner zero.
    std::vector<std::uint8_t> bytes;
    std::uint16_t length;
    std::string name;
  } cases[] = {{std::vector<std::uint8_t>(65, 'a'), 65, std::string(65, 'a')},
               {field("", 65), 12, ""},
               {field(std::string("ab\0cd", 5), 65), 5, "ab"}};
  for (const Case& c : cases)
  {
    Attachment a;
    a.fileName = c.bytes;
    a.fileNameLength = c.length;
    V7FileBuilder file(false);
    addAttachment(file, a, false);
    ReadList read(file.bytes());
    CIsffReference* r = firstReference(read);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getFileName(), OdString(c.name.c_str()));
    // The length word stays as stored.
    EXPECT_EQ(r->fileNameLength(), c.length);
  }
}

TEST(V7Reference, ClipCountsOfNoneOrNegativeGiveNoBoundaryAndTooManyDropTheElement)
{
  struct Case
  {
    // A count of 4 with three points stored needs 32 bytes where 24 are present, so the element
    // cannot be read. A count of 0 or below needs no points and still leaves the attachment
    // readable.
    std::int16_t count;
    std::size_t pointsStored;
    bool read;
  } cases[] = {{0, 0, true}, {-3, 0, true}, {3, 3, true}, {4, 3, false}, {32767, 1, false}};
  for (const Case& c : cases)
  {
    Attachment a;
    a.clipCount = c.count;
    a.clip.assign(2 * c.pointsStored, 7);
    V7FileBuilder file(false);
    addAttachment(file, a, false);
    ReadList read(file.bytes());
    CIsffReference* r = firstReference(read);
    EXPECT_EQ(r != nullptr, c.read) << c.count;
    if (r)
    {
      EXPECT_EQ(r->getClipPointCount(), c.count > 0 ? OdUInt32(c.count) : 0u);
      // The value stands just before the clip count in the element, so it must survive whatever
      // the count says.
      EXPECT_EQ(r->attachmentValue(), 0x7FFFFFFF);
    }
    else
      EXPECT_EQ(read.list->droppedElements(), 1u);
  }
}

TEST(V7Reference, LevelSymbologyFlagsFollowTheFieldsOfTheEnableWord)
{
  struct Case
  {
    // The cases place colour at 0x0100, weight at 0x0008 and style at 0x0001. One bit in a field
    // is enough to switch its flag on.
    std::uint16_t word;
    bool color, weight, style;
  } cases[] = {{0x0100, true, false, false}, {0x0008, false, true, false}, {0x0001, false, false, true},
               {0x0000, false, false, false}, {0xFFFF, true, true, true}};
  for (const Case& c : cases)
  {
    // The flags are first taken through the setter and getter without a file, then read from a
    // stored enable word, so both directions must agree on the fields.
    CIsffReference r;
    r.setLevelSymbologyFlags(c.color, c.weight, c.style);
    bool color = false, weight = false, style = false;
    r.getLevelSymbologyFlags(color, weight, style);
    EXPECT_EQ(color, c.color);
    EXPECT_EQ(weight, c.weight);
    EXPECT_EQ(style, c.style);
    Attachment a;
    a.enable = c.word;
    V7FileBuilder file(false);
    addAttachment(file, a, false);
    ReadList read(file.bytes());
    ASSERT_NE(firstReference(read), nullptr);
    firstReference(read)->getLevelSymbologyFlags(color, weight, style);
    EXPECT_EQ(color, c.color) << std::hex << c.word;
    EXPECT_EQ(weight, c.weight) << std::hex << c.word;
    EXPECT_EQ(style, c.style) << std::hex << c.word;
  }
  CIsffReference all;
  // The setter fills the whole of each field and not just the bit the cases above use, so three
  // set flags give 0xFFFF.
  all.setLevelSymbologyFlags(true, true, true);
  EXPECT_EQ(all.symbologyEnableWord(), 0xFFFF);
}

TEST(V7Reference, SettersKeepTheirLengthsAndBits)
{
  // The header word 0x0509 is type 5 on level 9. The checks that follow pin the defaults of an
  // attachment made in memory.
  CIsffReference r(0x0509, true);
  EXPECT_EQ(r.optionWordA(), 0x0076);
  EXPECT_EQ(r.getViewLevelMask(7), ~0ull);
  EXPECT_DOUBLE_EQ(r.getScale(), 1.0);
  EXPECT_EQ(r.attachmentValue(), 0x7FFFFFFF);
  r.setFileName(L"abc.dgn");
  EXPECT_EQ(r.fileNameLength(), 7);
  // Setting a flag that is already set changes nothing, and clearing it takes away 0x0002 alone:
  // 0x0076 becomes 0x0074.
  r.setOptionAFlag(true);
  EXPECT_EQ(r.optionWordA(), 0x0076);
  r.setOptionAFlag(false);
  EXPECT_EQ(r.optionWordA(), 0x0074);
  r.setOptionBFlag(false);
  EXPECT_EQ(r.optionWordB(), 0x0000);
  // Raising the count makes room for the new points, and those not set yet read as zero. Lowering
  // it to 1 later makes index 1 invalid again.
  r.setClipPointCount(3);
  r.setClipPoint(2, OdGePoint2d(5, 6));
  EXPECT_EQ(r.getClipPoint(2), OdGePoint3d(5, 6, 0));
  EXPECT_EQ(r.getClipPoint(0), OdGePoint3d(0, 0, 0));
  r.setClipPointCount(1);
  EXPECT_EQ(codeOf([&] { r.setClipPoint(1, OdGePoint2d()); }), eInvalidIndex);
  EXPECT_EQ(codeOf([&] { r.setViewLevelMask(8, 0); }), eInvalidIndex);
  EXPECT_EQ(codeOf([&] { r.setLevelSymbology(63, 0); }), eInvalidIndex);
}

TEST(V7ReferenceOrder, TheSignatureAndTwoEntriesMakeAnOrder)
{
  struct Case
  {
    // The first zero is kept as an entry and the second ends the list: 3, 1, 0, 2, 0, 5 gives 3,
    // 1, 0, 2, and the 5 is not reached. For 0, 0 that leaves one entry, too few for an order.
    std::vector<std::uint8_t> numbers;
    bool signature;
    std::vector<OdUInt8> order;  // empty: the element stays raw
  } cases[] = {{{3, 1, 0, 2, 0, 5}, true, {3, 1, 0, 2}},
               {{0, 0}, true, {}},
               {{4, 5, 6, 7}, true, {4, 5, 6, 7}},
               // The zero byte that fills the last word stands for file 0.
               {{4, 5, 6}, true, {4, 5, 6, 0}},
               {{3, 1, 0, 2, 0, 5}, false, {}}};
  for (const Case& c : cases)
  {
    V7FileBuilder file(false);
    auto e = file.element(66, 25);
    tableHeader(e);
    // The signature takes element bytes 36 to 39; with the zeros up to byte 49, the file numbers
    // start at byte 50.
    std::vector<std::uint8_t> b = c.signature ? std::vector<std::uint8_t>{0x63, 0x54, 0x78, 0x55}
                                              : std::vector<std::uint8_t>{0, 0, 0, 0};
    b.resize(14, 0);  // element bytes 36 to 49
    b.insert(b.end(), c.numbers.begin(), c.numbers.end());
    e.bytes(b).done();
    ReadList read(file.bytes());
    const std::vector<CRecHeader*> r = read.records(66, 25);
    ASSERT_EQ(r.size(), 1u);
    I_dgReferenceOrder* order = odIsffInterface<I_dgReferenceOrder>(r.front());
    // A record that does not qualify is still listed, but without the order interface and not as a
    // known type.
    if (c.order.empty())
    {
      EXPECT_EQ(order, nullptr);
      EXPECT_FALSE(r.front()->isKnownType());
      continue;
    }
    ASSERT_NE(order, nullptr);
    std::vector<OdUInt8> got;
    for (int i = 0; i < order->getFileNumberCount(); ++i)
      got.push_back(order->getFileNumberAt(i));
    EXPECT_EQ(got, c.order);
    EXPECT_EQ(r.front()->getType(), 66);
    EXPECT_EQ(r.front()->getLevel(), 25);
  }
  // A body of 46 bytes holds no order, whatever it carries.
  std::vector<OdUInt8> body(46, 0);
  // The body lacks the 4 header bytes, so the signature sits at 32 instead of 36 and the numbers
  // would start at 46, just where this body ends.
  body[32] = 0x63, body[33] = 0x54, body[34] = 0x78, body[35] = 0x55;
  EXPECT_EQ(odIsffMakeReferenceOrder(0x4219, body.data(), 46), nullptr);
  // Two numbers bring the body to 48 bytes, the shortest that makes an order here. The header word
  // 0x4219 is type 66 (0x42) on level 25 (0x19).
  body.push_back(7);
  body.push_back(8);
  std::unique_ptr<CIsffReferenceOrder> two(odIsffMakeReferenceOrder(0x4219, body.data(), 48));
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->getFileNumberCount(), 2);
}

TEST(V7ReferenceOrder, PositionsPastTheEndAreIgnoredAndNegativeOnesFail)
{
  CIsffReferenceOrder order;
  for (OdUInt8 n : {3, 1, 0})
    order.appendFileNumber(n);
  // Removing closes the gap: 3, 1, 0 becomes 1, 0.
  order.removeFileNumberAt(0);
  EXPECT_EQ(order.getFileNumberCount(), 2);
  EXPECT_EQ(order.getFileNumberAt(0), 1);
  EXPECT_EQ(order.getFileNumberAt(1), 0);
  // A read past the end gives 0, which looks the same as a stored file number 0; the count is what
  // tells them apart. Writing or removing there neither fails nor lengthens the list.
  EXPECT_EQ(order.getFileNumberAt(5), 0);
  order.setFileNumberAt(5, 9);
  order.removeFileNumberAt(5);
  EXPECT_EQ(order.getFileNumberCount(), 2);
  order.setFileNumberAt(1, 9);
  EXPECT_EQ(order.getFileNumberAt(1), 9);
  EXPECT_EQ(codeOf([&] { order.getFileNumberAt(-1); }), eInvalidIndex);
  EXPECT_EQ(codeOf([&] { order.setFileNumberAt(-1, 1); }), eInvalidIndex);
  EXPECT_EQ(codeOf([&] { order.removeFileNumberAt(-1); }), eInvalidIndex);
}
