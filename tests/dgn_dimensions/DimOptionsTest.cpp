// Dimension options: their blocks as written, read back, and cut short, and
// the accessors whose bit layouts the dimension records rely on.
#include <gtest/gtest.h>

#include <vector>

#include "extensions/DgExtensionClasses.h"
#include "storage/DgFiler.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "dimensions/DgDimOptions.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

// Google Test builds a new fixture for each test, so the module scope opens before the body runs
// and closes after the body's local option pointers have been released.
class DgDimOptions : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Runs the option's own writeData into a memory stream and returns the bytes, header included. The
// tests compare these bytes rather than accessor values, so bits that no accessor reports are
// checked as well.
Bytes written(const OdDgDimOption& option)
{
  OdMemoryStreamPtr out = OdMemoryStream::create();
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(out.get(), nullptr);
  option.writeData(filer.get());
  // The position after writing is the number of bytes written, so it has to be taken before the
  // rewind.
  Bytes b(static_cast<std::size_t>(out->tell()));
  out->rewind();
  if (!b.empty())
    out->getBytes(b.data(), static_cast<OdUInt32>(b.size()));
  return b;
}

// Reads a whole block as the dimension reader does: header first, then the
// option of its type reads the rest.
OdDgDimOptionPtr readBlock(const Bytes& block)
{
  OdStreamBufPtr in = OdFlatMemStream::create(static_cast<const void*>(block.data()), block.size());
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(in.get(), nullptr);
  // The length byte is skipped, not used as a limit: each option reads as much as its type needs,
  // and a short block shows up as an OdError from the stream.
  filer->readInt8();
  // The cast to unsigned keeps type bytes from 0x80 up positive, so 0xFF becomes 255 and not -1.
  const OdUInt8 type = static_cast<OdUInt8>(filer->readInt8());
  OdDgDimOptionPtr option = OdDgDimOption::createObject(type);
  // A type without a class gives a null option. Nothing more is read then, and the null goes back
  // to the caller, who has to check it.
  if (option)
    option->readData(filer.get());
  return option;
}

// Stands in for the dimension that owns an option, and counts the two sorts of notice apart.
struct CountingOwner : OdDgDimOptionOwner
{
  int marked = 0, refreshed = 0;
  // The conditional picks one of the two counters as an lvalue, so a single increment serves both:
  // true counts in marked, false in refreshed.
  void optionModified(bool markModified) override { ++(markModified ? marked : refreshed); }
};
} // namespace

TEST_F(DgDimOptions, EveryOptionWritesItsBlockLengthAndTypeAndReadsItBackUnchanged)
{
  struct Case
  {
    // The length counts 16-bit words and includes the two header bytes: an offset option of 3
    // words is 6 bytes, 4 of them data.
    OdDgDimOption::Type type;
    int words;
  } cases[] = {{OdDgDimOption::kTolerance, 32},        {OdDgDimOption::kTerminators, 24},
               {OdDgDimOption::kPrefixSymbol, 4},      {OdDgDimOption::kSuffixSymbol, 4},
               {OdDgDimOption::kDiameterSymbol, 4},    {OdDgDimOption::kPrefixSuffix, 8},
               {OdDgDimOption::kPrimaryUnits, 28},     {OdDgDimOption::kSecondaryUnits, 28},
               {OdDgDimOption::kTerminatorSymbology, 10}, {OdDgDimOption::kView, 20},
               {OdDgDimOption::kPrimaryAltFormat, 8},  {OdDgDimOption::kOffset, 3},
               {OdDgDimOption::kSecondaryAltFormat, 8}, {OdDgDimOption::kAltPrefixSeparator, 4},
               {OdDgDimOption::kAltSuffixSeparator, 4}, {OdDgDimOption::kProxyCell, 56}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.type);
    OdDgDimOptionPtr option = OdDgDimOption::createObject(c.type);
    ASSERT_FALSE(option.isNull());
    EXPECT_EQ(option->getType(), c.type);
    Bytes block = written(*option);
    // This has to be an ASSERT, since the lines below index the header bytes and would run off an
    // empty block.
    ASSERT_EQ(block.size(), 2u * c.words);
    EXPECT_EQ(block[0], c.words);
    EXPECT_EQ(block[1], c.type);
    // Every byte after the header changed, read and written again.
    for (std::size_t i = 2; i < block.size(); ++i)
      block[i] = static_cast<OdUInt8>(i * 7 + 1);
    // The fill gives bytes 2 and 3 the values 15 and 22, which would not come back from a word
    // that is written as 0, so they are cleared before the comparison.
    if (c.type == OdDgDimOption::kTerminatorSymbology)
      block[2] = block[3] = 0;   // the reserved word is written as 0
    OdDgDimOptionPtr back = readBlock(block);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back->isA(), option->isA());
    // Equality of the whole block means the option keeps each bit it reads, even in values that
    // make no sense for the field.
    EXPECT_EQ(written(*back), block);
    // Cut short, the block is refused rather than read past its end.
    const Bytes cut(block.begin(), block.end() - 1);
    EXPECT_THROW(readBlock(cut), OdError);
  }
  // Type 5 has no class, which the option area test below relies on for its unknown block.
  EXPECT_TRUE(OdDgDimOption::createObject(5).isNull());
}

TEST_F(DgDimOptions, NewOptionsStartWithTheirInitialRecords)
{
  OdSmartPtr<OdDgDimOptionTolerance> tol = OdDgDimOption::createObject(OdDgDimOption::kTolerance);
  const double values[] = {0.75, 1.0, 0.0, 0.0, 0.5, 0.5};
  // The initial values are exact in binary, so they can be compared without a tolerance.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(tol->getValue(i), values[i]);
  EXPECT_EQ(tol->getFlags(), 0);
  // The valid indices are 0 to 5; the first one past them throws instead of returning a default.
  EXPECT_THROW(tol->getValue(6), OdError);

  OdSmartPtr<OdDgDimOptionUnits> units = OdDgDimOption::createObject(OdDgDimOption::kPrimaryUnits);
  OdDgDimUnitDefinition master, sub;
  units->getMasterUnit(master);
  units->getSubUnit(sub);
  for (const OdDgDimUnitDefinition* u : {&master, &sub})
  {
    EXPECT_EQ(u->label, OdString(L"m"));
    EXPECT_EQ(u->numerator, 1.0);
    EXPECT_EQ(u->denominator, 1.0);
    // The standard metre: a metric unit.
    EXPECT_EQ(u->base, 1u);
    EXPECT_EQ(u->system, 2u);
  }
  // The stored unit words say so too: base 1 in bits 0-2, system 2 in 3-5.
  const Bytes unitsBlock = written(*units);
  ASSERT_GE(unitsBlock.size(), 12u);
  // The master unit's word starts at byte 4 and the sub unit's at byte 8, low byte first. The mask
  // 0x3F keeps bits 0-5, which hold both codes: 1 + 16 = 17.
  EXPECT_EQ(unitsBlock[4] & 0x3F, 1 | (2 << 3));
  EXPECT_EQ(unitsBlock[8] & 0x3F, 1 | (2 << 3));
  OdSmartPtr<OdDgDimOptionView> view = OdDgDimOption::createObject(OdDgDimOption::kView);
  const OdGeQuaternion q = view->getRotationQuaternion();
  EXPECT_EQ(q.w, 1.0);
  EXPECT_EQ(q.x + q.y + q.z, 0.0);
  OdSmartPtr<OdDgDimOptionProxyCell> cell = OdDgDimOption::createObject(OdDgDimOption::kProxyCell);
  EXPECT_TRUE(cell->getTransformation() == OdGeMatrix3d());
  EXPECT_EQ(cell->getOrigin().x + cell->getOrigin().y + cell->getOrigin().z, 0.0);
  OdSmartPtr<OdDgDimOptionPrefixSuffixSymbol> prefix = OdDgDimOption::createObject(OdDgDimOption::kPrefixSymbol);
  // Kind 0 is the state before a character or a cell has been set; the symbol test below shows 1
  // for a character and 2 for a cell.
  EXPECT_EQ(prefix->getSymbolKind(), 0u);
  EXPECT_EQ(prefix->getCellScale(), 1.0);
}

TEST_F(DgDimOptions, UnitWordsKeepCodesTheAccessorsDoNotReport)
{
  OdSmartPtr<OdDgDimOptionUnits> units = OdDgDimOption::createObject(OdDgDimOption::kSecondaryUnits);
  Bytes block = written(*units);
  ASSERT_EQ(block.size(), 56u);
  EXPECT_EQ(block[1], 10);
  // Master unit word: base 1, system 3, and high bits that must survive.
  block[4] = 1 | (3 << 3) | 0x40;
  // Byte 7 is the top byte of the same little-endian word, so this sets bit 31, far from the bits
  // that hold the two codes.
  block[7] = 0x80;
  OdSmartPtr<OdDgDimOptionUnits> back = readBlock(block);
  OdDgDimUnitDefinition master;
  back->getMasterUnit(master);
  EXPECT_EQ(master.base, 1u);
  // System code 3 is reported as 0, yet the stored bits stay 3, as the unchanged block on the next
  // line shows.
  EXPECT_EQ(master.system, 0u);
  EXPECT_EQ(written(*back), block);
  // Only the two codes change; the label and the other members go back as they were read.
  master.base = 2;
  master.system = 2;
  back->setMasterUnit(master);
  back->getMasterUnit(master);
  // Base code 2 is not kept: the setter stores 0 in bits 0-2, which is why byte 4 below is 16 + 64
  // = 0x50 with nothing in its low three bits.
  EXPECT_EQ(master.base, 0u);
  EXPECT_EQ(master.system, 2u);
  const Bytes again = written(*back);
  // Setting a unit replaces bits 0-5 and leaves the rest of the word alone, so bits 6 and 31 from
  // the block read in are still there.
  EXPECT_EQ(again[4], (2 << 3) | 0x40);
  EXPECT_EQ(again[7], 0x80);
}

// The word lies in bytes 2 and 3: accuracy in the low byte, flags 8 to 14 above it, and bit 15
// stored inverted behind its own accessor pair.
TEST_F(DgDimOptions, AlternateFormatFlagsAndAccuracyShareOneWord)
{
  OdSmartPtr<OdDgDimOptionAltFormat> alt = OdDgDimOption::createObject(OdDgDimOption::kSecondaryAltFormat);
  EXPECT_TRUE(alt->getNotFlag15());
  alt->setFlag(8, true);
  alt->setFlag(9, true);
  alt->setAccuracy(5);
  EXPECT_EQ(alt->getAccuracy(), 5);
  EXPECT_TRUE(alt->getFlag(8) && alt->getFlag(9));
  // Accuracy has 8 bits, so 256 would spill into flag 8. It is refused before anything is stored,
  // and the 5 remains.
  EXPECT_THROW(alt->setAccuracy(256), OdError);
  EXPECT_EQ(alt->getAccuracy(), 5);
  alt->setNotFlag15(false);
  EXPECT_FALSE(alt->getNotFlag15());
  const Bytes b = written(*alt);
  ASSERT_EQ(b.size(), 16u);
  EXPECT_EQ(b[2], 5);
  // 0x83 is bit 15, set because NotFlag15 is false, together with flags 9 and 8.
  EXPECT_EQ(b[3], 0x83);
  // The general setter does not accept bit 15, whose meaning is inverted; setNotFlag15 is the way
  // to change it.
  EXPECT_THROW(alt->setFlag(15, true), OdError);
}

TEST_F(DgDimOptions, EachNamedAlternateFormatFlagIsItsOwnBitOfTheWrittenWord)
{
  // Pointers to the member functions let one loop run each named getter and setter against the bit
  // number it should stand for.
  typedef bool (OdDgDimOptionAltFormat::*Getter)() const;
  typedef void (OdDgDimOptionAltFormat::*Setter)(bool);
  const struct
  {
    int bit;
    Getter get;
    Setter set;
  } flags[] = {
    {8, &OdDgDimOptionAltFormat::getFlag8, &OdDgDimOptionAltFormat::setFlag8},
    {9, &OdDgDimOptionAltFormat::getFlag9, &OdDgDimOptionAltFormat::setFlag9},
    {10, &OdDgDimOptionAltFormat::getFlag10, &OdDgDimOptionAltFormat::setFlag10},
    {11, &OdDgDimOptionAltFormat::getFlag11, &OdDgDimOptionAltFormat::setFlag11},
    {12, &OdDgDimOptionAltFormat::getFlag12, &OdDgDimOptionAltFormat::setFlag12},
    {13, &OdDgDimOptionAltFormat::getFlag13, &OdDgDimOptionAltFormat::setFlag13},
    {14, &OdDgDimOptionAltFormat::getFlag14, &OdDgDimOptionAltFormat::setFlag14},
  };
  for (const auto& f : flags)
  {
    SCOPED_TRACE(f.bit);
    OdSmartPtr<OdDgDimOptionAltFormat> alt = OdDgDimOption::createObject(OdDgDimOption::kPrimaryAltFormat);
    CountingOwner owner;
    alt->setOwner(&owner);
    alt->setAccuracy(3);
    EXPECT_FALSE((alt.get()->*f.get)());
    (alt.get()->*f.set)(true);
    EXPECT_TRUE((alt.get()->*f.get)());
    // Two notices: one from setAccuracy and one from the flag's setter, both asking for the owner
    // to be marked modified.
    EXPECT_EQ(owner.marked, 2);
    const Bytes b = written(*alt);
    ASSERT_EQ(b.size(), 16u);
    const unsigned word = b[2] | (b[3] << 8);
    // With flag 8 the word is 0x0103, with flag 14 it is 0x4003. Bit 15 stays clear because
    // NotFlag15 is true on a new option.
    EXPECT_EQ(word, 3u | (1u << f.bit));
    // Read back, only that flag is set.
    OdSmartPtr<OdDgDimOptionAltFormat> back = readBlock(b);
    ASSERT_FALSE(back.isNull());
    for (const auto& other : flags)
      EXPECT_EQ((back.get()->*other.get)(), other.bit == f.bit) << other.bit;
    EXPECT_TRUE(back->getNotFlag15());
    (alt.get()->*f.set)(false);
    // The flag is cleared through its named setter but read through the general getter, so both
    // have to address the same bit.
    EXPECT_EQ(alt->getFlag(f.bit), false);
    EXPECT_EQ(alt->getAccuracy(), 3);
  }
}

TEST_F(DgDimOptions, SymbolFontsAreSignedAndPrefixSymbolsTrackTheirKind)
{
  // The font first (16 bits, signed), then the character (32 bits).
  Bytes block = {4, 7, 0xFF, 0xFF, 0x41, 0, 0, 0};
  OdSmartPtr<OdDgDimOptionSymbol> diameter = readBlock(block);
  ASSERT_FALSE(diameter.isNull());
  EXPECT_EQ(diameter->getSymbolFont(), -1);
  EXPECT_EQ(diameter->getSymbolChar(), 0x41u);
  EXPECT_EQ(written(*diameter), block);

  // The same eight bytes under type 3 are read by the prefix class, which takes kind 1 from the
  // character it finds.
  block[1] = 3;
  OdSmartPtr<OdDgDimOptionPrefixSuffixSymbol> prefix = readBlock(block);
  ASSERT_FALSE(prefix.isNull());
  EXPECT_EQ(prefix->getSymbolKind(), 1u);
  prefix->setCellHandle(0x77);
  EXPECT_EQ(prefix->getSymbolKind(), 2u);
  prefix->setSymbolChar(0x42);
  EXPECT_EQ(prefix->getSymbolKind(), 1u);
  // Going back to a character changes the kind but does not erase the handle set before.
  EXPECT_EQ(prefix->getCellHandle(), 0x77u);
}

TEST_F(DgDimOptions, SettersTellTheOwnerUnlessUpdatesAreSuspended)
{
  CountingOwner owner;
  OdSmartPtr<OdDgDimOptionView> view = OdDgDimOption::createObject(OdDgDimOption::kView);
  view->setOwner(&owner);
  view->setRotationQuaternion(OdGeQuaternion(0.5, 0.5, 0.5, 0.5));
  EXPECT_EQ(owner.marked, 1);
  OdSmartPtr<OdDgDimOptionOffset> offset = OdDgDimOption::createObject(OdDgDimOption::kOffset);
  offset->setOwner(&owner);
  offset->setBits0to3(0x1F);
  // The value is masked to the field's four bits: 0x1F is stored as 0xF, and its fifth bit does
  // not leak into bits 4-7.
  EXPECT_EQ(offset->getBits0to3(), 0xFu);
  EXPECT_EQ(offset->getBits4to7(), 0u);
  offset->setBit11(true);
  EXPECT_TRUE(offset->getBit11());
  // Offset setters ask only for a refresh, unlike the view's, so marked stays at 1 while these two
  // calls count here.
  EXPECT_EQ(owner.refreshed, 2);
  // Suspending silences the notice but not the change: the next setter still stores its value, and
  // both counters stand still.
  offset->setUpdateSuspended(true);
  offset->setBits9to10(3);
  EXPECT_EQ(offset->getBits9to10(), 3u);
  EXPECT_EQ(owner.refreshed, 2);
  EXPECT_EQ(owner.marked, 1);
}

TEST_F(DgDimOptions, TheViewRotationIsTheUpperBlockOfA2dMatrixAndCharactersHaveTheirOwnGetters)
{
  CountingOwner owner;
  OdSmartPtr<OdDgDimOptionView> view = OdDgDimOption::createObject(OdDgDimOption::kView);
  view->setOwner(&owner);
  // The four stored values are also the matrix entries row by row: w, x, y, z are (0,0), (0,1),
  // (1,0), (1,1). As a matrix, (1, 0, 0, 1) is therefore the identity.
  view->setRotationQuaternion(OdGeQuaternion(1.0, 0.0, 0.0, 1.0));
  EXPECT_TRUE(view->getRotation().isEqualTo(OdGeMatrix2d::kIdentity));
  OdGeMatrix2d m;
  m[0][0] = 0.6;
  m[0][1] = -0.8;
  m[1][0] = 0.8;
  m[1][1] = 0.6;
  m[0][2] = 5.0; // a translation is not among the stored values
  view->setRotation(m);
  EXPECT_EQ(owner.marked, 2);
  const OdGeQuaternion q = view->getRotationQuaternion();
  EXPECT_EQ(q.w, 0.6);
  EXPECT_EQ(q.x, -0.8);
  EXPECT_EQ(q.y, 0.8);
  EXPECT_EQ(q.z, 0.6);
  OdDgDimOptionPtr back = readBlock(written(*view));
  ASSERT_FALSE(back.isNull());
  // The rotation is copied into r, since the smart pointer returned by cast lives only to the end
  // of this statement.
  const OdGeMatrix2d r = OdDgDimOptionView::cast(back.get())->getRotation();
  const double expected[3][3] = {{0.6, -0.8, 0.0}, {0.8, 0.6, 0.0}, {0.0, 0.0, 1.0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(r[i][j], expected[i][j]) << i << "," << j;

  OdSmartPtr<OdDgDimOptionPrefixSuffix> ps = OdDgDimOption::createObject(OdDgDimOption::kPrefixSuffix);
  // The six codes all differ, so two swapped fields would show, and -2 checks that the sign
  // survives the round trip.
  const OdInt32 codes[6] = {65, -2, 0x7FFF, 48, 0, 90};
  ps->setChar1(codes[0]);
  ps->setChar2(codes[1]);
  ps->setChar3(codes[2]);
  ps->setChar4(codes[3]);
  ps->setChar5(codes[4]);
  ps->setChar6(codes[5]);
  OdDgDimOptionPtr psBack = readBlock(written(*ps));
  ASSERT_FALSE(psBack.isNull());
  // The raw pointer stays valid because psBack holds the object to the end of the test.
  const OdDgDimOptionPrefixSuffix* p = OdDgDimOptionPrefixSuffix::cast(psBack.get()).get();
  const OdInt32 got[6] = {p->getChar1(), p->getChar2(), p->getChar3(), p->getChar4(), p->getChar5(), p->getChar6()};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(got[i], codes[i]) << i + 1;
}

namespace
{
Bytes area(std::initializer_list<Bytes> blocks)
{
  Bytes out;
  for (const Bytes& b : blocks)
    out.insert(out.end(), b.begin(), b.end());
  return out;
}

// The type must have a class, as the created option is dereferenced at once. The temporary pointer
// keeps it alive until written has returned.
Bytes blockOf(OdDgDimOption::Type type)
{
  return written(*OdDgDimOption::createObject(type));
}
} // namespace

TEST_F(DgDimOptions, AnOptionAreaSplitsIntoBlocksAndWritesBackAsRead)
{
  const Bytes unknown = {3, 5, 0xAA, 0xBB, 0xCC, 0xDD};            // type 5 has no class
  // Type 14 is the offset option, whose own block is 3 words. With a length of 5 the block gets no
  // option object and is carried as raw bytes, like an unknown type.
  const Bytes longer = {5, 14, 1, 2, 3, 4, 5, 6, 7, 8};             // an offset block of 5 words
  const Bytes raw = area({blockOf(OdDgDimOption::kTolerance), unknown, blockOf(OdDgDimOption::kOffset), longer,
                          blockOf(OdDgDimOption::kPrimaryUnits)});
  OdDgDimOptionArea a;
  ASSERT_TRUE(a.read(raw.data(), raw.size()));
  ASSERT_EQ(a.blocks().size(), 5u);
  EXPECT_FALSE(a.blocks()[1].option);
  EXPECT_FALSE(a.blocks()[3].option);
  EXPECT_NE(a.find(OdDgDimOption::kTolerance), nullptr);
  EXPECT_NE(a.find(OdDgDimOption::kPrimaryUnits), nullptr);
  EXPECT_EQ(a.find(OdDgDimOption::kView), nullptr);
  Bytes out;
  a.write(out);
  EXPECT_EQ(out, raw);

  a.set(OdDgDimOption::createObject(OdDgDimOption::kView).get());
  EXPECT_EQ(a.remove(5), 1u);
  out.clear();
  a.write(out);
  // The unknown block's 6 bytes go and the view's 20 words, 40 bytes, come: 142 - 6 + 40 = 176.
  EXPECT_EQ(out.size(), raw.size() - unknown.size() + 40);
  // An empty area is valid even with a null pointer, and reading it drops the blocks held before.
  EXPECT_TRUE(a.read(nullptr, 0));
  EXPECT_TRUE(a.blocks().empty());
}

// Lengths from the record that the record cannot hold: the area is refused
// whole, never read past its end, and a length of 0 does not spin.
TEST_F(DgDimOptions, MalformedOptionAreasAreRefused)
{
  // Each length byte counts words: 40 claims 80 bytes where 6 are present, and 255 claims 510 out
  // of 200. A single byte left over cannot even hold a header.
  struct Case
  {
    const char* label;
    Bytes bytes;
  } cases[] = {
    {"length 0", {0, 12, 0, 0}},
    {"length 0 after a good block", area({blockOf(OdDgDimOption::kOffset), {0, 1}})},
    {"past the end", {40, 12, 0, 0, 0, 0}},
    {"one byte left", area({blockOf(OdDgDimOption::kOffset), {3}})},
    {"length 255", Bytes(200, 0xFF)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdDgDimOptionArea a;
    // The area is given a block first, so finding it empty afterwards shows that a refused read
    // also discards what was there.
    a.set(OdDgDimOption::createObject(OdDgDimOption::kView).get());
    EXPECT_FALSE(a.read(c.bytes.data(), c.bytes.size()));
    EXPECT_TRUE(a.blocks().empty());
  }
}
