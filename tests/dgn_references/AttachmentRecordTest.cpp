// The attachment's record as its accessors read it and its setters write
// it back: every field of the fixed part, in place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "references/DgReferenceRecord.h"
#include "OdError.h"
#include "elements/DgRecordOnlyElements.h"
#include "references/DgReferenceAttachment.h"

namespace
{
// The values are chosen so that mixed-up fields show: nestLevel is 3 but nestDepth is 5, the clip
// depths are 9 and -9, and the two origins share no coordinate.
OdDgReferenceFields everyField()
{
  OdDgReferenceFields f;
  f.opaqueWord1 = -7;
  f.opaqueWord2 = 11;
  f.attachmentNumber = 4;
  // Eight different bytes, so a swapped or truncated half of the handle cannot read back equal.
  f.linkedElementHandle = 0x1122334455667788ull;
  // Sets bits 24 and 0 and puts 5 in the field that starts at bit 10. Bit 2 stays clear for the
  // negative check.
  f.flags1 = (1u << 24) | (5u << 10) | 1u;
  // The literals must be unsigned: 3 shifted by 30 fills the top two bits, which a signed 32-bit
  // int cannot hold.
  f.flags2 = (1u << 1) | (1u << 13) | (2u << 25) | (3u << 30) | (1u << 19);
  f.displayPriority = -300;
  // Each entry depends on its index, so entry 7 becomes 0x107, 0x207 and -7, and reading a
  // neighbouring entry gives other numbers.
  for (int i = 0; i < 8; ++i)
    f.views[i] = {0x100u + i, 0x200u + i, -i};
  f.nestLevel = 3;
  f.opaqueShort1 = -2;
  f.referenceOrigin = OdGePoint3d(1, 2, 3);
  f.masterOrigin = OdGePoint3d(4, 5, 6);
  f.transformation(0, 1) = 0.5;
  f.transformation(2, 0) = -0.25;
  f.scale = 2.5;
  f.opaquePoint2d = OdGePoint2d(7, 8);
  f.frontClipDepth = 9;
  f.backClipDepth = -9;
  f.auxPoint = OdGePoint3d(10, 11, 12);
  f.auxValue = 13;
  f.nestDepth = 5;
  f.opaqueShort2 = 14;
  f.unitsCode = 1001;
  // 1e201 fits a double but not a float, so a narrowing on the way through the record would show.
  f.clipPoints = {OdGePoint2d(0, 0), OdGePoint2d(1e201, 0), OdGePoint2d(3, 4)};
  return f;
}

// Comparing the written bytes covers whatever write() stores without listing fields here. It is
// also exact: 0.0 and -0.0 count as different. A field that write() leaves out would go unnoticed.
void expectSame(const OdDgReferenceFields& a, const OdDgReferenceFields& b)
{
  std::vector<OdUInt8> x, y;
  a.write(x);
  b.write(y);
  EXPECT_EQ(x, y);
}
} // namespace

TEST(AttachmentRecord, EveryFieldReadsBackAsWrittenAndTheAccessorsAnswerIt)
{
  // Declared first, so it is destroyed last, after the elements made below.
  OdDgModuleScope module;
  const OdDgReferenceFields f = everyField();
  OdDgElementPtr e = odDgNewReferenceAttachment(f);
  OdDgReferenceAttachment ref(*e);
  ASSERT_TRUE(ref.isValid());
  expectSame(f, ref.fields());
  EXPECT_EQ(4, ref.getAttachmentNumber());
  EXPECT_EQ(-300, ref.getDisplayPriority());
  EXPECT_EQ(3, ref.getNestingDepth());
  EXPECT_EQ(5, ref.getNestDepth());
  EXPECT_EQ(9.0, ref.getFrontClipDepth());
  EXPECT_EQ(-9.0, ref.getBackClipDepth());
  EXPECT_EQ(5, ref.getAttachFlag1Field10());
  EXPECT_TRUE(ref.getFlag1Bit(24));
  EXPECT_TRUE(ref.getFlag1Bit(0));
  EXPECT_FALSE(ref.getFlag1Bit(2));
  EXPECT_TRUE(ref.getDisplayFlag());
  EXPECT_TRUE(ref.getFlag2Bit(19));
  EXPECT_EQ(2, ref.getScaleUnitKind());
  EXPECT_EQ(2, ref.getLevelDisplayMode());
  EXPECT_EQ(3, ref.getModelScaleMode());
  EXPECT_EQ(0.5, ref.getTransformation()(0, 1));
  ASSERT_EQ(3u, ref.getClipPointCount());
  EXPECT_TRUE(ref.getClipPoint(2).isEqualTo(OdGePoint2d(3, 4)));
  // Three points make index 3 the first one out of range. Clip points throw there, while view
  // entries past the end answer defaults.
  EXPECT_THROW(ref.getClipPoint(3), OdError);
  EXPECT_EQ(0x107u, ref.getViewEntry(7).flags1);
  EXPECT_EQ(-7, ref.getViewEntry(7).value);
  // Past the eight views: the flags of a new view.
  EXPECT_EQ(OdDgReferenceAttachment::kDefaultViewFlags1, ref.getViewEntry(8).flags1);
  EXPECT_EQ(0u, ref.getViewEntry(8).flags2);

  // The names are set on the element, not through the fields, and each is read through a wrapper
  // made after the change.
  e->setStringLinkageText(kDgRefFullFileName, OdString("/data/site.dgn"));
  e->setStringLinkageText(kDgRefLogicalName, OdString("Site"));
  EXPECT_EQ(OdString("/data/site.dgn"), OdDgReferenceAttachment(*e).getFullFileName());
  EXPECT_EQ(OdString("Site"), OdDgReferenceAttachment(*e).getLogicalName());
}

TEST(AttachmentRecord, SettersChangeTheirFieldInPlaceAndRefuseWhatTheRecordCannotHold)
{
  OdDgModuleScope module;
  OdDgElementPtr e = odDgNewReferenceAttachment(everyField());
  const std::size_t size = e->recordBytes().size();

  OdDgReferenceFields changed = everyField();
  changed.masterOrigin = OdGePoint3d(-1, -2, -3);
  changed.views[3].flags2 = 0xDEADBEEF;
  // Replaces a point but keeps the count at three, which is what lets the record keep its size.
  changed.clipPoints[0] = OdGePoint2d(5, 6);
  ASSERT_EQ(eOk, odDgReferenceSetFields(*e, changed));
  EXPECT_EQ(size, e->recordBytes().size());
  expectSame(changed, OdDgReferenceAttachment(*e).fields());
  // The record is what a new attachment of those fields would store.
  EXPECT_EQ(odDgNewReferenceAttachment(changed)->recordBytes(), e->recordBytes());

  // The clip points keep their place: another count is refused whole.
  OdDgReferenceFields more = changed;
  more.clipPoints.push_back(OdGePoint2d(1, 1));
  EXPECT_EQ(eInvalidInput, odDgReferenceSetFields(*e, more));
  expectSame(changed, OdDgReferenceAttachment(*e).fields());

  // NaN fails every comparison and infinity is greater than zero, so a plain test for "zero or
  // less" would let both through.
  const double refused[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
  for (double s : refused)
    EXPECT_EQ(eInvalidInput, odDgReferenceSetScale(*e, s)) << s;
  EXPECT_EQ(2.5, OdDgReferenceAttachment(*e).getScale());
  EXPECT_EQ(eOk, odDgReferenceSetScale(*e, 0.125));
  EXPECT_EQ(0.125, OdDgReferenceAttachment(*e).getScale());

  // The result says whether the record took the change, not the flag's new value: clearing the
  // flag also returns true.
  ASSERT_TRUE(odDgReferenceSetDisplayFlag(*e, false));
  OdDgReferenceAttachment off(*e);
  EXPECT_FALSE(off.getDisplayFlag());
  EXPECT_TRUE(off.getFlag2Bit(13));  // the other bits stay
  ASSERT_TRUE(odDgReferenceSetDisplayFlag(*e, true));
  EXPECT_TRUE(OdDgReferenceAttachment(*e).getDisplayFlag());

  // An attachment whose record holds no fixed part takes nothing (a new
  // one has its fixed part: this record keeps only the header and the
  // component count).
  OdDgElementPtr made = odDgNewReferenceAttachment(OdDgReferenceFields());
  std::vector<OdUInt8> cut(made->recordBytes().begin(), made->recordBytes().begin() + OdDgReferenceFields::kFieldsAt);
  // Counts 16-bit words after the first four bytes; a cut of 100 bytes would give 48. The copied
  // header still describes the full record, so both counts are rewritten before the key is read
  // from it.
  const OdUInt32 words = static_cast<OdUInt32>((cut.size() - 4) / 2);
  std::memcpy(cut.data() + 8, &words, 4);   // words to follow
  std::memcpy(cut.data() + 12, &words, 4);  // where linkages would start
  OdDgRecordKey key;
  key.read(cut.data(), cut.size(), 0);
  OdDgElementPtr bare = OdDgElement::cast(OdDgReferenceAttachmentHeader::desc()->create().get());
  bare->readRecord(key, cut.data(), static_cast<OdUInt32>(cut.size()));
  ASSERT_FALSE(OdDgReferenceAttachment(*bare).isValid());
  // The arguments are acceptable in themselves, as a new attachment was just made from default
  // fields, so the refusals come from the record.
  EXPECT_EQ(eInvalidInput, odDgReferenceSetFields(*bare, OdDgReferenceFields()));
  EXPECT_EQ(eInvalidInput, odDgReferenceSetScale(*bare, 1.0));
  EXPECT_FALSE(odDgReferenceSetDisplayFlag(*bare, true));
}
