// DMRS, dependency and simple dimension linkages: reading, the stored forms
// they write, and what malformed bytes become.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "linkages/DgDependencyKinds.h"
#include "dimensions/DgDimensionKinds.h"
#include "dimensions/DgDimensionTextItem.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "../dgn_testkit/LinkageBytes.h"
#include "../dgn_testkit/ErrorOf.h"
#include "OdAnsiString.h"

using namespace lk;

namespace
{
// Each test runs on its own fixture object, so the module scope is entered before the test body
// and left after it, and no test depends on another having set the module up.
class DgLinkageKinds : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  // The swap switch is a static of the class, not a property of one linkage, so leaving it on
  // would change how DMRS bytes are read in tests that run later. Resetting it here also covers a
  // test that returns early on a failed ASSERT.
  void TearDown() override { OdDgDMRSLinkageImpl::setSwapLastBytes(false); }
};

std::string className(const OdRxObject* o)
{
  // The name passes through a temporary OdAnsiString; the std::string copies the characters before
  // that temporary is destroyed.
  return OdAnsiString(o->isA()->name()).c_str();
}

// Builds the data that follows the linkage header: application id 10003, application value 7, the
// flag word, the count, then the entries as given. The root type starts at bit 10 of the flag
// word, so type 6 gives 0x0100 | 0x1800 = 0x1900. The count is written as passed, not derived from
// the entries, which lets a test make the two disagree.
Bytes dependency(unsigned rootType, unsigned count, const Bytes& entries)
{
  Bytes d;
  put16(d, 10003);
  put16(d, 7);
  put16(d, 0x0100 | (rootType << 10));
  put16(d, count);
  d.insert(d.end(), entries.begin(), entries.end());
  return d;
}

// Reads the bytes through the factory and casts the result to the class the test expects. The cast
// gives null when the factory chose another class, so callers assert on the pointer before using
// it. The returned smart pointer holds its own reference and outlives the factory's temporary.
template <class Impl>
OdSmartPtr<Impl> made(const Bytes& raw)
{
  return Impl::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
}
} // namespace

TEST_F(DgLinkageKinds, DmrsValuesAndTheByteOrderSwitch)
{
  // Words are little-endian. The first is 0x2000, which is flag 13 alone with no size in it; the
  // second is the 16-bit value 10. The last four bytes hold the 24-bit value 0x561234, low byte
  // first, and then the 8-bit value 7.
  const Bytes raw = {0x00, 0x20, 0x0A, 0x00, 0x34, 0x12, 0x56, 0x07};
  OdSmartPtr<OdDgDMRSLinkageImpl> l = made<OdDgDMRSLinkageImpl>(raw);
  ASSERT_FALSE(l.isNull());
  EXPECT_EQ(className(l.get()), "OdDgDMRSLinkage");
  EXPECT_EQ(l->getValue16(), 10);
  EXPECT_EQ(l->getValue24(), 0x561234u);
  EXPECT_EQ(l->getValue8(), 7);
  EXPECT_TRUE(l->getHeader(false).getFlag13());
  Bytes six;
  l->getValueBytes(six);
  EXPECT_EQ(six, (Bytes{0x0A, 0x00, 0x34, 0x12, 0x56, 0x07}));
  EXPECT_EQ(l->toRawData(), raw);
  // 0x1000000 is the first number that needs a 25th bit. The setter throws and leaves the earlier
  // value in place.
  EXPECT_THROW(l->setValue24(0x1000000), OdError);
  EXPECT_EQ(l->getValue24(), 0x561234u);

  // With the switch on, the last two bytes trade places: 0x07 becomes the top byte of the 24-bit
  // value and 0x56 the 8-bit value. The linkage is made anew from the same bytes after the switch
  // is set.
  OdDgDMRSLinkageImpl::setSwapLastBytes(true);
  OdSmartPtr<OdDgDMRSLinkageImpl> s = made<OdDgDMRSLinkageImpl>(raw);
  EXPECT_EQ(s->getValue24(), 0x071234u);
  EXPECT_EQ(s->getValue8(), 0x56);
}

TEST_F(DgLinkageKinds, DependencyStoredSizesAndZeroFill)
{
  // A stored form is 4 header bytes, 8 bytes of fields and 8 per entry, plus zero fill. No entries
  // make 12 bytes, filled to 16; one makes 20, filled to 24; 31 make exactly 260 with no fill; 128
  // make 1036, filled to 1040.
  struct Case
  {
    unsigned entries;
    std::size_t stored;
    // The first header word, which encodes the size in 16-bit words. In the short form the low
    // byte is the count less one: 0x1007 gives (7 + 1) * 2 = 16 bytes. With 0x4000 set, the low
    // byte is shifted left by bits 8 to 11: 0x5141 gives 65 << 1 = 130 words or 260 bytes, and
    // 0x5282 gives 130 << 2 = 520 words or 1040 bytes. The coarser unit is why 1036 has to grow to
    // 1040.
    OdUInt16 word;
  } cases[] = {{0, 16, 0x1007}, {1, 24, 0x100B}, {31, 260, 0x5141}, {128, 1040, 0x5282}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.entries);
    OdSmartPtr<OdDgDepLinkageElementIdImpl> l = OdDgDepLinkageElementIdImpl::createObject();
    for (unsigned i = 0; i < c.entries; ++i)
      l->append(1000 + i);
    // Before any stored form is made the header says no size of one.
    EXPECT_TRUE(l->getHeader(false).getUserDataFlag());
    EXPECT_EQ(l->getHeader(false).getPrimaryId(), 0x56D0);
    // Passing true asks for the header as it would be stored, size included, while false returns
    // the one the object holds. The order of these checks matters, because making the stored form
    // updates the held header.
    EXPECT_EQ(l->getHeader(true).getSizeInBytes(), c.stored);
    Bytes data;
    l->getData(data);
    // getData leaves out the 4-byte linkage header but includes the zero fill, so adding 4 gives
    // the full stored size.
    EXPECT_EQ(data.size() + 4, c.stored);
    // After it, the object's own header says the size it was made with.
    EXPECT_EQ(l->getHeader(false).getSizeInBytes(), c.stored);
    const Bytes whole = odDgLinkageStoredForm(*l);
    ASSERT_EQ(whole.size(), c.stored);
    EXPECT_EQ(whole[0] | (whole[1] << 8), c.word);
    // Read again, the same entries and the same bytes.
    OdSmartPtr<OdDgDepLinkageElementIdImpl> back = made<OdDgDepLinkageElementIdImpl>(whole);
    ASSERT_FALSE(back.isNull());
    ASSERT_EQ(back->getCount(), c.entries);
    // With no entries, c.entries - 1 would wrap round to the largest unsigned number and ask for
    // an item that does not exist.
    if (c.entries)
      EXPECT_EQ(back->getItemAt(c.entries - 1), 1000u + c.entries - 1);
    EXPECT_EQ(back->toRawData(), whole);
  }
}

TEST_F(DgLinkageKinds, DependencyKindsReadTheirEntries)
{
  // A value that is not a number is read as 0.0. The element handle beside it is still read
  // normally, so the bad double does not cost the entry.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Bytes v;
  put64(v, 0x42);
  putD(v, nan);
  OdSmartPtr<OdDgDepLinkageElementIdVImpl> ev = made<OdDgDepLinkageElementIdVImpl>(linkage(0x56D0, dependency(1, 1, v)));
  ASSERT_FALSE(ev.isNull());
  EXPECT_EQ(ev->getItemAt(0).elementHandle, 0x42u);
  EXPECT_EQ(ev->getItemAt(0).value, 0.0);

  // Root type 5 stores the element handle, then the value, then the reference attachment handle,
  // 24 bytes in all. Three different numbers are used so that a wrong field order shows up.
  Bytes far;
  put64(far, 5);
  putD(far, 2.5);
  put64(far, 9);
  OdSmartPtr<OdDgDepLinkageFarElementIdVImpl> fv =
      made<OdDgDepLinkageFarElementIdVImpl>(linkage(0x56D0, dependency(5, 1, far)));
  ASSERT_FALSE(fv.isNull());
  EXPECT_EQ(fv->getItemAt(0).referenceAttachmentHandle, 9u);
  EXPECT_EQ(fv->getItemAt(0).value, 2.5);

  // A path entry has a 32-bit count of ids, a reserved 32-bit word, the value and then the ids: 4
  // + 4 + 8 + 2 * 8 = 32 bytes here.
  Bytes path;
  put32(path, 2);
  // Deliberately not zero, so that the check after the edit proves the word is rewritten and not
  // carried over.
  put32(path, 0xFFFFFFFF);
  putD(path, 1.25);
  put64(path, 11);
  put64(path, 12);
  OdSmartPtr<OdDgDepLinkagePathImpl> p = made<OdDgDepLinkagePathImpl>(linkage(0x56D0, dependency(6, 1, path)));
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(p->getItemAt(0).idPath, (std::vector<OdUInt64>{11, 12}));
  EXPECT_EQ(p->getItemAt(0).value, 1.25);
  EXPECT_EQ(p->getAppId(), 10003);
  // An edit writes the reserved word as 0.
  OdDgDepPath e = p->getItemAt(0);
  e.idPath.push_back(13);
  p->setAt(0, e);
  Bytes out;
  p->getData(out);
  // The data begins with 8 bytes of fields, so the first entry starts at offset 8: its id count,
  // now 3, comes first and the reserved word follows at 12.
  EXPECT_EQ(get32(out, 8), 3u);
  EXPECT_EQ(get32(out, 12), 0u);

  // An empty path entry is 16 bytes.
  OdSmartPtr<OdDgDepLinkagePathImpl> fresh = OdDgDepLinkagePathImpl::createObject();
  fresh->append(OdDgDepPath());
  fresh->getCanonicalData(out);
  EXPECT_EQ(out.size(), 28u); // 8 fields + 16 entry + 4 zero fill to 32 in all

  // The list holds one entry, so index 1 is just past its end. After the removal below, even index
  // 0 is refused.
  EXPECT_THROW(fresh->getItemAt(1), OdError);
  fresh->removeAt(0);
  EXPECT_EQ(fresh->getCount(), 0u);
  EXPECT_THROW(fresh->removeAt(0), OdError);
  // Two bits are kept, so 6 (binary 110) is stored as 2. The root type above them is untouched,
  // and the word becomes 0x0200 | (6 << 10) = 0x1A00; the 0x0100 that new data starts with is
  // replaced.
  fresh->setBits8To9(6);
  EXPECT_EQ(fresh->getBits8To9(), 2u);
  EXPECT_EQ(fresh->getRootType(), 6u);
  EXPECT_EQ(fresh->getDataType(), 6u);
  EXPECT_EQ(fresh->getFlagWord(), 0x1A00);

  // A header of another id gives its flags 13 and 15, not its id or size.
  OdDgAttributeLinkageHeader other = OdDgAttributeLinkageHeader::constructWithIdAndSize(0x1234, 64);
  other.setFlag13(true);
  other.setFlag15(true);
  fresh->setHeader(other);
  const OdDgAttributeLinkageHeader taken = fresh->getHeader(true);
  EXPECT_EQ(taken.getPrimaryId(), 0x56D0);
  EXPECT_TRUE(taken.getFlag13());
  EXPECT_TRUE(taken.getFlag15());
  // The path list is empty by now, so the size is 4 + 8 = 12 filled to 16, whatever the 64 in the
  // other header said.
  EXPECT_EQ(taken.getSizeInBytes(), 16u);
}

TEST_F(DgLinkageKinds, MalformedDependenciesAndDimensionsKeepTheirBytes)
{
  // The entry announces three ids but carries one. A full entry would need 16 + 3 * 8 = 40 bytes,
  // and 24 are written.
  Bytes shortPath;
  put32(shortPath, 3);
  put32(shortPath, 0);
  putD(shortPath, 1.0);
  put64(shortPath, 1);
  struct Case
  {
    // The class each input ends up in. An unknown root type or sub-type, or an impossible count,
    // falls back to the proxy class, while a path cut short inside its entry keeps the path class.
    // The last input is a 4-byte header whose word 0x1001 gives (1 + 1) * 2 = 4 bytes, so there is
    // no sub-type to read.
    const char* label;
    Bytes raw;
    const char* cls;
  } cases[] = {
    {"root type 7", linkage(0x56D0, dependency(7, 0, {})), "OdDgProxyLinkage"},
    {"count beyond the bytes", linkage(0x56D0, dependency(0, 0xFFFF, {})), "OdDgProxyLinkage"},
    {"truncated path", linkage(0x56D0, dependency(6, 1, shortPath)), "OdDgDepLinkagePath"},
    {"dimension sub-type 7", linkage(0x56DE, {7, 0, 0, 0}), "OdDgProxyLinkage"},
    {"header only", {0x01, 0x10, 0xDE, 0x56}, "OdDgProxyLinkage"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdDgAttributeLinkagePtr l = odDgCreateLinkage(c.raw.data(), c.raw.size());
    ASSERT_FALSE(l.isNull());
    EXPECT_EQ(className(l.get()), c.cls);
    // Whichever class was chosen, the raw data must equal the input byte for byte, so reading a
    // malformed linkage loses nothing.
    EXPECT_EQ(l->toRawData(), c.raw);
  }
}

TEST_F(DgLinkageKinds, OverallDimensionValuesFollowTheirPresenceWord)
{
  // The head is the sub-type, a 16-bit word, a 32-bit word and the presence word at offset 8.
  // Presence 0x12 is bits 1 and 4, so two doubles follow, for value 1 and value 4, and nothing is
  // stored for the rest.
  Bytes d;
  put16(d, 0);
  put16(d, 0);
  put32(d, 0);
  put32(d, 0x12);
  putD(d, 2.0);
  putD(d, std::numeric_limits<double>::infinity());
  OdSmartPtr<OdDgDimensionOverallLinkageImpl> l = made<OdDgDimensionOverallLinkageImpl>(linkage(0x56DE, d));
  ASSERT_FALSE(l.isNull());
  EXPECT_EQ(l->getPresenceFlags(), 0x12u);
  EXPECT_EQ(l->getValue1(), 2.0);
  // The stored infinity reads as 0.0, yet bit 4 stays in the presence word. Absent values answer
  // with their defaults, which is 1.0 for value 0 and zero for values 2 and 3.
  EXPECT_EQ(l->getValue4(), 0.0);
  EXPECT_EQ(l->getValue0(), 1.0);
  EXPECT_EQ(l->getValue2(), 0);
  EXPECT_EQ(l->getValue3(), 0.0);

  // A stored value 3 of 0 reads back absent.
  Bytes z;
  put16(z, 0);
  put16(z, 0);
  put32(z, 0);
  put32(z, 0x8);
  putD(z, 0.0);
  OdSmartPtr<OdDgDimensionOverallLinkageImpl> zero = made<OdDgDimensionOverallLinkageImpl>(linkage(0x56DE, z));
  ASSERT_FALSE(zero.isNull());
  EXPECT_FALSE(zero->hasValue3());

  // Merging takes only what the other holds.
  OdSmartPtr<OdDgDimensionOverallLinkageImpl> target = OdDgDimensionOverallLinkageImpl::createObject();
  // Presence starts at 0x4 from value 2. Merging the linkage that holds nothing leaves it so;
  // merging the one with 0x12 gives 0x4 | 0x12 = 0x16.
  target->setValue2(9);
  target->copyFrom(zero.get());
  EXPECT_EQ(target->getPresenceFlags(), 0x4u);
  target->copyFrom(l.get());
  EXPECT_EQ(target->getPresenceFlags(), 0x16u);
  EXPECT_EQ(target->getValue1(), 2.0);
  Bytes out;
  target->getData(out);
  // Head, reserved, presence, value 1, value 2, value 4.
  EXPECT_EQ(out.size(), 12u + 8 + 2 + 8);
}

TEST_F(DgLinkageKinds, SegmentPointFlagsAndReferenceValues)
{
  Bytes seg;
  put16(seg, 1);
  put16(seg, 0);
  put32(seg, 0);
  // Presence 1 announces value 0 alone, but the linkage reads back with 3: bit 1 is switched on
  // and value 1 is 0. The canonical data then writes value 1 as well, in 4 bytes, and grows from
  // 20 to 24.
  put32(seg, 1);
  putD(seg, 4.5);
  OdSmartPtr<OdDgDimensionSegmentLinkageImpl> s = made<OdDgDimensionSegmentLinkageImpl>(linkage(0x56DE, seg));
  ASSERT_FALSE(s.isNull());
  EXPECT_EQ(s->getPresenceFlags(), 3u);
  EXPECT_EQ(s->getValue0(), 4.5);
  EXPECT_EQ(s->getValue1(), 0);
  Bytes out;
  s->getCanonicalData(out);
  EXPECT_EQ(out.size(), 12u + 8 + 4);

  OdSmartPtr<OdDgDimensionPointLinkageImpl> p = OdDgDimensionPointLinkageImpl::createObject();
  p->setValue2(-7);
  p->setValue4(0.125);
  p->setHasValue3(false);
  p->getData(out);
  OdSmartPtr<OdDgDimensionPointLinkageImpl> back = made<OdDgDimensionPointLinkageImpl>(odDgLinkageStoredForm(*p));
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getValue2(), -7);
  EXPECT_EQ(back->getValue4(), 0.125);
  // Value 3 was switched off before storing, but reading turns bits 1 to 4 on together, so the
  // word is 0x1E and not 0x16.
  EXPECT_EQ(back->getPresenceFlags(), 0x1Eu);

  Bytes flags;
  put16(flags, 3);
  put16(flags, 0);
  // The word is 0x4B, which has bits 0, 1, 3 and 6. Reading keeps bits 1 and 3 and drops 0 and 6,
  // leaving 0x0A.
  put32(flags, 0x41 | 0x0A);
  OdSmartPtr<OdDgDimensionSegmentFlagsLinkageImpl> f =
      made<OdDgDimensionSegmentFlagsLinkageImpl>(linkage(0x56DE, flags));
  ASSERT_FALSE(f.isNull());
  EXPECT_EQ(f->getFlags(), 0x0Au);
  EXPECT_TRUE(f->getFlag1());
  EXPECT_FALSE(f->getFlag2());

  OdSmartPtr<OdDgDimensionRefValueLinkageImpl> r = OdDgDimensionRefValueLinkageImpl::createObject();
  r->setValue(3.5);
  r->getData(out);
  // 12 bytes of head and an 8-byte double. Setting the value also puts 1 in the word at offset 8,
  // just ahead of the double.
  ASSERT_EQ(out.size(), 20u);
  EXPECT_EQ(get32(out, 8), 1u);
  EXPECT_EQ(getD(out, 12), 3.5);
}

// Each named presence accessor serves its own bit: a value setter stores
// the value and sets the bit, the presence setter flips the bit alone and
// keeps the stored value for a later switch back on.
TEST_F(DgLinkageKinds, NamedDimensionAccessorsServeTheirOwnBits)
{
  typedef OdSmartPtr<OdDgDimensionOverallLinkageImpl> Overall;
  struct OverallCase
  {
    unsigned bit;
    std::function<void(Overall&)> set;
    std::function<bool(const Overall&)> has;
    std::function<void(Overall&, bool)> setHas;
    // Returns a double for every row so that value 2, an integer, can share the table; the small
    // numbers used convert exactly.
    std::function<double(const Overall&)> get;
    double value;
  };
  const OverallCase overall[] = {
      {0, [](Overall& l) { l->setValue0(2.5); }, [](const Overall& l) { return l->hasValue0(); },
       [](Overall& l, bool on) { l->setHasValue0(on); }, [](const Overall& l) { return l->getValue0(); }, 2.5},
      {1, [](Overall& l) { l->setValue1(3.5); }, [](const Overall& l) { return l->hasValue1(); },
       [](Overall& l, bool on) { l->setHasValue1(on); }, [](const Overall& l) { return l->getValue1(); }, 3.5},
      {2, [](Overall& l) { l->setValue2(7); }, [](const Overall& l) { return l->hasValue2(); },
       [](Overall& l, bool on) { l->setHasValue2(on); }, [](const Overall& l) { return double(l->getValue2()); }, 7},
      {3, [](Overall& l) { l->setValue3(0.75); }, [](const Overall& l) { return l->hasValue3(); },
       [](Overall& l, bool on) { l->setHasValue3(on); }, [](const Overall& l) { return l->getValue3(); }, 0.75},
      {4, [](Overall& l) { l->setValue4(4.25); }, [](const Overall& l) { return l->hasValue4(); },
       [](Overall& l, bool on) { l->setHasValue4(on); }, [](const Overall& l) { return l->getValue4(); }, 4.25},
  };
  for (const OverallCase& c : overall)
  {
    SCOPED_TRACE(c.bit);
    Overall l = OdDgDimensionOverallLinkageImpl::createObject();
    EXPECT_FALSE(c.has(l));
    c.set(l);
    EXPECT_TRUE(c.has(l));
    // The complete word is compared, not one bit, so a setter that also touched a neighbour's bit
    // would fail: value 3 has to give 0x8 and nothing else.
    EXPECT_EQ(l->getPresenceFlags(), 1u << c.bit);
    c.setHas(l, false);
    EXPECT_FALSE(c.has(l));
    EXPECT_EQ(l->getPresenceFlags(), 0u);
    EXPECT_EQ(c.get(l), c.value);
    c.setHas(l, true);
    EXPECT_EQ(l->getPresenceFlags(), 1u << c.bit);
  }
  // The smart pointer form of the merge takes what the plain form takes.
  Overall from = OdDgDimensionOverallLinkageImpl::createObject();
  from->setValue2(5);
  Overall into = OdDgDimensionOverallLinkageImpl::createObject();
  into->copyFrom(from);
  EXPECT_EQ(into->getPresenceFlags(), 0x4u);
  EXPECT_EQ(into->getValue2(), 5);

  OdSmartPtr<OdDgDimensionSegmentLinkageImpl> s = OdDgDimensionSegmentLinkageImpl::createObject();
  // Clearing bit 0 leaves 2, which shows that a new segment linkage starts with value 1 marked
  // present.
  s->setHasValue0(false);
  EXPECT_EQ(s->getPresenceFlags(), 2u);
  EXPECT_TRUE(s->hasValue1());
  s->setHasValue1(false);
  EXPECT_FALSE(s->hasValue1());
  s->setValue0(1.5);
  EXPECT_TRUE(s->hasValue0());
  EXPECT_EQ(s->getPresenceFlags(), 1u);

  // Point values 1 to 3 each keep their own slot.
  OdSmartPtr<OdDgDimensionPointLinkageImpl> p = OdDgDimensionPointLinkageImpl::createObject();
  // A new point linkage may start with bits on, so the four are cleared first. The word has to
  // reach 0, or the exact comparison with 0xA (bits 1 and 3) below would mean little.
  p->setHasValue1(false);
  p->setHasValue2(false);
  p->setHasValue3(false);
  p->setHasValue4(false);
  EXPECT_EQ(p->getPresenceFlags(), 0u);
  p->setValue1(11);
  p->setValue3(33);
  EXPECT_EQ(p->getPresenceFlags(), 0xAu);
  EXPECT_TRUE(p->hasValue1());
  EXPECT_FALSE(p->hasValue2());
  EXPECT_TRUE(p->hasValue3());
  EXPECT_FALSE(p->hasValue4());
  // Set after its neighbours on both sides, so a write that spilled into value 1 or value 3 would
  // show in the next checks.
  p->setValue2(22);
  EXPECT_EQ(p->getValue1(), 11);
  EXPECT_EQ(p->getValue2(), 22);
  EXPECT_EQ(p->getValue3(), 33);

  // Segment flags 1 to 5 are bits 1 to 5 of the word.
  OdSmartPtr<OdDgDimensionSegmentFlagsLinkageImpl> f = OdDgDimensionSegmentFlagsLinkageImpl::createObject();
  // The lambdas refer to f and do not copy it. Both arrays are indexed by flag number less one, as
  // bit 0 of the word has no accessor in this test.
  const std::function<void(bool)> setFlag[] = {[&](bool on) { f->setFlag1(on); }, [&](bool on) { f->setFlag2(on); },
                                               [&](bool on) { f->setFlag3(on); }, [&](bool on) { f->setFlag4(on); },
                                               [&](bool on) { f->setFlag5(on); }};
  const std::function<bool()> getFlag[] = {[&] { return f->getFlag1(); }, [&] { return f->getFlag2(); },
                                           [&] { return f->getFlag3(); }, [&] { return f->getFlag4(); },
                                           [&] { return f->getFlag5(); }};
  for (unsigned n = 1; n <= 5; ++n)
  {
    SCOPED_TRACE(n);
    setFlag[n - 1](true);
    EXPECT_TRUE(getFlag[n - 1]());
    EXPECT_EQ(f->getFlags(), 1u << n);
    setFlag[n - 1](false);
    EXPECT_EQ(f->getFlags(), 0u);
  }
}

// Text item values 4 to 7: each setter stores its own value and sets its
// own mask bit, and a stored item carries them back.
TEST_F(DgLinkageKinds, TextItemValuesFourToSevenKeepTheirOwnSlots)
{
  typedef OdSmartPtr<OdDgDimensionTextItemLinkageImpl> Item;
  struct Case
  {
    unsigned bit;
    std::function<void(Item&, double)> set;
    std::function<double(const Item&)> get;
  };
  const Case cases[] = {
      {4, [](Item& i, double v) { i->setValue4(v); }, [](const Item& i) { return i->getValue4(); }},
      {5, [](Item& i, double v) { i->setValue5(v); }, [](const Item& i) { return i->getValue5(); }},
      {6, [](Item& i, double v) { i->setValue6(v); }, [](const Item& i) { return i->getValue6(); }},
      {7, [](Item& i, double v) { i->setValue7(v); }, [](const Item& i) { return i->getValue7(); }},
  };
  Item item = OdDgDimensionTextItemLinkageImpl::createObject();
  EXPECT_EQ(item->getValue4(), 0.0);
  EXPECT_EQ(item->getValue7(), 1.0);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.bit);
    // Clearing the mask lets the next check see the bit of this setter alone. The values set in
    // earlier rounds survive it, as the loop after this one proves.
    item->setItemMask(0);
    c.set(item, 10.0 + c.bit);
    EXPECT_EQ(item->getItemMask(), 1u << c.bit);
    EXPECT_EQ(c.get(item), 10.0 + c.bit);
  }
  // Each value stayed in its slot while the others were set.
  for (const Case& c : cases)
    EXPECT_EQ(c.get(item), 10.0 + c.bit);
  // The copy receives all four values, although the mask of the source marks value 7 alone.
  Item copy = OdDgDimensionTextItemLinkageImpl::createObject();
  copy->copyFrom(item);
  for (const Case& c : cases)
    EXPECT_EQ(c.get(copy), 10.0 + c.bit);
}

namespace
{
using dgntest::errorOf;

// What the kinds' shared members answer, asked through the registered
// dependency class as generic callers ask, after entries were appended and
// one removed: the count and the fixed type follow the entries held, the
// handles and the bytes those of the entries left.
template <class Impl, class Entry>
void checkEditedKind(OdUInt32 rootType, std::size_t itemBytes, const std::vector<Entry>& entries,
                     OdUInt64 (*handleOf)(const Entry&))
{
  OdSmartPtr<Impl> typed = Impl::createObject();
  // The same object seen through its base class. Edits go through typed and the answers are asked
  // of shared, so the two views must agree after each change.
  OdDgDependencyLinkage& shared = *typed;
  EXPECT_EQ(shared.getItemCount(), 0u);
  EXPECT_EQ(errorOf([&] { typed->getItemAt(0); }), eInvalidIndex);
  EXPECT_EQ(errorOf([&] { shared.getItemAt(0); }), eInvalidIndex);
  for (const Entry& e : entries)
    typed->append(e);
  EXPECT_EQ(shared.getItemCount(), entries.size());
  // Removing the first entry moves the others down one place, so index i now holds entries[i + 1].
  // The list passed in must not be empty, because removing from an empty one throws.
  typed->removeAt(0);
  ASSERT_EQ(shared.getItemCount(), entries.size() - 1);
  // A root type written since does not change the kind's own.
  shared.setClassValue((rootType + 1) % 7);
  EXPECT_EQ(shared.getDataType(), rootType);
  for (OdUInt32 i = 0; i + 1 < entries.size(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(typed->getItemAt(i), entries[i + 1]);
    // A null handleOf marks a kind whose entries have no single element handle. Asking such a kind
    // for one is an error of its own, even at a valid index.
    if (handleOf)
      EXPECT_EQ(shared.getElementHandleAt(i), handleOf(entries[i + 1]));
    else
      EXPECT_EQ(errorOf([&] { shared.getElementHandleAt(i); }), eNotApplicable);
    EXPECT_EQ(shared.getItemAt(i).size(), itemBytes);
  }
  // The index that was last before the removal: with three entries it is 2, while two are left at
  // 0 and 1.
  const OdUInt32 past = static_cast<OdUInt32>(entries.size() - 1);
  EXPECT_EQ(errorOf([&] { typed->getItemAt(past); }), eInvalidIndex);
  EXPECT_EQ(errorOf([&] { shared.getItemAt(past); }), eInvalidIndex);
  // This holds for the kinds without handles too, so the index is checked before the question of
  // whether a handle applies.
  EXPECT_EQ(errorOf([&] { shared.getElementHandleAt(past); }), eInvalidIndex);
}
} // namespace

TEST_F(DgLinkageKinds, EditedDependencyKindsCountAndHandOutTheEntriesTheyHold)
{
  {
    SCOPED_TRACE("element ids");
    checkEditedKind<OdDgDepLinkageElementIdImpl, OdUInt64>(0, 8, {0x11, 0x22, 0x33},
                                                            [](const OdUInt64& e) { return e; });
  }
  {
    SCOPED_TRACE("element ids with values");
    checkEditedKind<OdDgDepLinkageElementIdVImpl, OdDgDepElementIdV>(
        1, 16, {{0x11, 1.0}, {0x22, 2.0}, {0x33, 3.0}}, [](const OdDgDepElementIdV& e) { return e.elementHandle; });
  }
  {
    SCOPED_TRACE("far element ids");
    checkEditedKind<OdDgDepLinkageFarElementIdImpl, OdDgDepFarElementId>(
        4, 16, {{0x11, 7}, {0x22, 8}}, [](const OdDgDepFarElementId& e) { return e.elementHandle; });
  }
  {
    SCOPED_TRACE("far element ids with values");
    checkEditedKind<OdDgDepLinkageFarElementIdVImpl, OdDgDepFarElementIdV>(
        5, 24, {{0x11, 0.5, 7}, {0x22, 1.5, 8}}, [](const OdDgDepFarElementIdV& e) { return e.elementHandle; });
  }
  {
    SCOPED_TRACE("paths");
    // The first path is the one removed, so the size passed below is that of b with its single id:
    // 4 + 4 + 8 + 8 = 24 bytes. The first would take 32.
    OdDgDepPath a, b;
    a.idPath = {1, 2};
    b.value = 2.0;
    b.idPath = {3};
    checkEditedKind<OdDgDepLinkagePathImpl, OdDgDepPath>(6, 24, {a, b}, nullptr);
  }
}

TEST_F(DgLinkageKinds, AnIndexedAssociationPointComesOutWithItsRootCounted)
{
  OdSmartPtr<OdDgLinearAssociation> root = OdDgLinearAssociation::createObject();
  root->setElementId(0x44);
  OdSmartPtr<OdDgDepLinkageAssocPointIImpl> l = OdDgDepLinkageAssocPointIImpl::createObject();
  OdDgDepAssocPointI item;
  item.association = root;
  item.pointIndex = 3;
  item.auxValue = 9;
  l->append(item);
  // Lets go of the local reference, so that the count taken next does not include it and the only
  // change measured is the one made by the returned copy.
  item = OdDgDepAssocPointI();
  const long held = root->numRefs();
  {
    // The copy must hold a reference of its own, one more than before, and give it back at the end
    // of this block. Without that count the association could be released while a caller still
    // points to it.
    const OdDgDepAssocPointI copy = l->getItemAt(0);
    EXPECT_EQ(copy.association.get(), root.get());
    EXPECT_EQ(root->numRefs(), held + 1);
    EXPECT_EQ(copy.pointIndex, 3u);
    EXPECT_EQ(copy.auxValue, 9u);
  }
  EXPECT_EQ(root->numRefs(), held);
  const OdDgDependencyLinkage& shared = *l;
  EXPECT_EQ(shared.getDataType(), 3u);
  EXPECT_EQ(shared.getItemCount(), 1u);
  // The stored form of the entry: the association record, then the two values.
  EXPECT_GT(shared.getItemAt(0).size(), 8u);
  // The association names element 0x44, but this kind still does not offer it as an element
  // handle.
  EXPECT_EQ(errorOf([&] { shared.getElementHandleAt(0); }), eNotApplicable);
}
