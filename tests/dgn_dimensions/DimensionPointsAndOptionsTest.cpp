// A dimension record's points one at a time (shared out, removed with the
// text items of their segment) and the removal of options with and without
// telling the element's reactors.
#include <gtest/gtest.h>

#include <memory>

#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionFamily.h"
#include "dimensions/DgDimensionRecord.h"
#include "dimensions/DgDimOptions.h"
#include "OdError.h"
#include "module/DgModule.h"

namespace
{
// Google Test builds a fresh fixture for each test, so the module scope opens before a test body
// runs and closes only after the body's own objects are gone.
class DimensionPointsAndOptions : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Each point's x is its starting index, so after a removal the x values tell which points are left
// and in what order. The count is checked with EXPECT because an ASSERT returns without a value
// and can't stand in a function that returns one.
EDimension recordWithPoints(std::size_t n)
{
  EDimension r;
  EXPECT_EQ(r.setPointCount(n), eOk);
  for (std::size_t i = 0; i < n; ++i)
    r.point(i).setPoint(OdGePoint3d(static_cast<double>(i), 0, 0));
  return r;
}

// The caller owns the linkage through the returned smart pointer. Where a test writes
// item(...).get() inside a call, that pointer lives only until the end of the statement.
OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item(const wchar_t* text)
{
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> i = EDimension::createTextItemLinkage();
  i->setText(OdString(text));
  return i;
}
} // namespace

TEST_F(DimensionPointsAndOptions, APointIsSharedOutAndAnIndexPastThePointsGivesNone)
{
  EDimension r = recordWithPoints(3);
  // The handle starts out holding a point, so the check after the failed call shows that a bad
  // index empties it. Index 3 is the first one past three points.
  std::shared_ptr<CDGDimensionPoint> out = std::make_shared<CDGDimensionPoint>();
  EXPECT_EQ(r.getPoint(3, out), eInvalidIndex);
  EXPECT_FALSE(out);
  ASSERT_EQ(r.getPoint(1, out), eOk);
  ASSERT_TRUE(out);
  // Comparing addresses, not coordinates, shows that the handle is the record's own point and not
  // an equal copy.
  EXPECT_EQ(out.get(), r.points()[1].get());
  EXPECT_EQ(out->getPoint(), OdGePoint3d(1, 0, 0));
  // The handle shares the record's point.
  EXPECT_EQ(r.points()[1].use_count(), 2);
}

TEST_F(DimensionPointsAndOptions, RemovingAPointTakesItsSegmentsTextItemsAndKeepsTheOthersInOrder)
{
  // One removal from four points with x 0 to 3. The index also serves as the number of the segment
  // whose text items should go, and left lists the x values expected afterwards.
  struct Case
  {
    std::size_t index;
    bool removed;
    std::vector<double> left;
  };
  // Last, first, middle and one past the end. Removing index 1, for example, leaves x 0, 2, 3,
  // while index 4 is refused and leaves all four.
  const Case cases[] = {{3, true, {0, 1, 2}}, {0, true, {1, 2, 3}}, {1, true, {0, 2, 3}}, {4, false, {0, 1, 2, 3}}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.index);
    EDimension r = recordWithPoints(4);
    // For index 4 the item belongs to a segment without a point; it must still be there after the
    // refused removal. The item under 9 belongs to a segment that no case removes.
    r.addTextItem(static_cast<OdUInt32>(c.index), item(L"gone").get());
    r.addTextItem(9, item(L"stays").get());
    // Set after the points and items are in place, so that only the removal can be what clears it.
    r.setProxyCellValid(true);
    EXPECT_EQ(r.removePoint(c.index), c.removed);
    EXPECT_EQ(r.getPointCount(), c.left.size());
    // Fatal on a mismatch, because the loop below indexes points() by the expected length.
    ASSERT_EQ(r.points().size(), c.left.size());
    for (std::size_t i = 0; i < c.left.size(); ++i)
      EXPECT_EQ(r.points()[i]->getPoint().x, c.left[i]) << i;
    EXPECT_EQ(r.getTextItemCount(static_cast<OdUInt32>(c.index)), c.removed ? 0u : 1u);
    // Still found under 9, so a removal doesn't shift the segment numbers of other items down with
    // the points.
    EXPECT_EQ(r.getTextItemCount(9), 1u);
    // A refused removal leaves the proxy cell match alone; one that takes a point clears it.
    EXPECT_EQ(r.isProxyCellValid(), !c.removed);
  }
}

TEST_F(DimensionPointsAndOptions, TheElementsPointRemovalTakesTheTextItemsOfThatSegment)
{
  OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  d->set3dFlag(false);
  for (int i = 0; i < 3; ++i)
  {
    OdDgDimPoint p;
    p.setPoint(OdGePoint3d(10.0 * i, 0, 0));
    d->appendPoint(p);
  }
  // These go straight into the record beneath the element, while the removal below is asked of the
  // element. That shows the element's call reaches the record's text items too.
  d->kindRecordForChange().addTextItem(1, item(L"one").get());
  d->kindRecordForChange().addTextItem(2, item(L"two").get());
  ASSERT_TRUE(d->removePoint(1));
  EXPECT_EQ(d->kindRecord().getTextItemCount(1), 0u);
  // The item stays filed under segment 2, although only points 0 and 1 remain.
  EXPECT_EQ(d->kindRecord().getTextItemCount(2), 1u);
  EXPECT_EQ(d->getPointsCount(), 2u);
  // The element throws for an index past the points, where the record's getPoint returns
  // eInvalidIndex.
  EXPECT_THROW(d->getPoint(2), OdError);
}

TEST_F(DimensionPointsAndOptions, RemovingAnOptionMarksTheElementOnlyWhenAskedTo)
{
  // removed is both the expected return value and whether the option is gone; modified is expected
  // of both change flags. A removal without notify succeeds but leaves the flags down.
  struct Case
  {
    int code;
    bool notify;
    bool removed;
    bool modified;
  };
  // Code 2 is the one that takes the terminators option. The other codes are asked for with notify
  // on, to show that a removal that finds nothing doesn't mark the element.
  const Case cases[] = {
      {2, false, true, false}, {2, true, true, true}, {5, true, false, false},
      {20, true, false, false}, {3, true, false, false}, {0, true, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.notify);
    OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
    d->set3dFlag(false);
    d->setScaleFactor(1.0);
    // A symbol arrow, so that the option has something to write.
    OdSmartPtr<OdDgDimOptionTerminators> t = OdDgDimOption::createObject(OdDgDimOption::kTerminators);
    t->setTerminatorStyle(0, 1);
    d->setOption(t.get());
    d->prepareForSave();
    // Attaching the option and preparing the save may mark the element, so the flag is lowered
    // here and what is read below comes from removeOption alone.
    d->setModified(false);
    EXPECT_EQ(d->removeOption(c.code, c.notify), c.removed);
    EXPECT_EQ(d->getOption(OdDgDimOption::kTerminators).isNull(), c.removed);
    EXPECT_EQ(d->isModified(), c.modified);
    EXPECT_EQ(d->isGraphicsChanged(), c.modified);
    // The stored fields follow the removal either way.
    d->prepareForSave();
    // Writing the record and reading it into a new dimension shows whether the option is still in
    // the stored bytes, not just in memory. The key has to be read from the bytes first, as
    // readRecord takes it.
    OdDgByteArray bytes;
    d->writeRecord(bytes);
    OdDgRecordKey key;
    key.read(bytes.data(), bytes.size(), 0);
    OdSmartPtr<OdDgDimension> back = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
    back->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
    EXPECT_EQ(back->getOption(OdDgDimOption::kTerminators).isNull(), c.removed);
  }
}

TEST_F(DimensionPointsAndOptions, RemovingAnOptionOfNoCodeOrNotHeldChangesNothing)
{
  // deleteOption returns nothing, so its outcome is read from the option and the modified flag.
  // Unlike removeOption it has no notify argument, and it marks the element whenever an option
  // goes.
  struct Case
  {
    int code;
    bool removed;
  };
  const Case cases[] = {{5, false}, {20, false}, {3, false}, {2, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.code);
    OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
    d->set3dFlag(false);
    d->setScaleFactor(1.0);
    d->setOption(OdDgDimOption::createObject(OdDgDimOption::kTerminators).get());
    d->prepareForSave();
    d->setModified(false);
    d->deleteOption(c.code);
    EXPECT_EQ(d->getOption(OdDgDimOption::kTerminators).isNull(), c.removed);
    // The stored fields change only with an option that goes.
    EXPECT_EQ(d->isModified(), c.removed);
  }
}

// Each of the six texts by its own name: the setter stores any text, an
// empty one too, and sets the text's presence bit; the getter answers it
// only while that bit is set and otherwise leaves the caller's string.
TEST(DimensionPointNames, EachTextHasItsOwnGetterAndSetter)
{
  // Member pointers let one loop body run over all six texts. bit is the text's presence bit
  // within flags().
  struct Case
  {
    const char* name;
    OdResult (CDGDimensionPoint::*get)(OdString&) const;
    OdResult (CDGDimensionPoint::*set)(const OdString&);
    OdResult (CDGDimensionPoint::*setHas)(OdUInt32);
    OdUInt16 bit;
  };
  // The bits run from 0x100 to 0x2000, one for each text, so a setter wired to a neighbour's bit
  // fails the exact comparison of flags().
  const Case cases[] = {
      {"primary", &CDGDimensionPoint::getPrimaryText, &CDGDimensionPoint::setPrimaryText,
       &CDGDimensionPoint::setHasPrimaryText, 0x100},
      {"primary upper", &CDGDimensionPoint::getPrimaryUpperText, &CDGDimensionPoint::setPrimaryUpperText,
       &CDGDimensionPoint::setHasPrimaryUpperText, 0x200},
      {"primary lower", &CDGDimensionPoint::getPrimaryLowerText, &CDGDimensionPoint::setPrimaryLowerText,
       &CDGDimensionPoint::setHasPrimaryLowerText, 0x400},
      {"secondary", &CDGDimensionPoint::getSecondaryText, &CDGDimensionPoint::setSecondaryText,
       &CDGDimensionPoint::setHasSecondaryText, 0x800},
      {"secondary upper", &CDGDimensionPoint::getSecondaryUpperText, &CDGDimensionPoint::setSecondaryUpperText,
       &CDGDimensionPoint::setHasSecondaryUpperText, 0x1000},
      {"secondary lower", &CDGDimensionPoint::getSecondaryLowerText, &CDGDimensionPoint::setSecondaryLowerText,
       &CDGDimensionPoint::setHasSecondaryLowerText, 0x2000},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    CDGDimensionPoint p;
    OdString out(L"kept");
    EXPECT_EQ((p.*c.get)(out), eInvalidInput);
    EXPECT_EQ(out, OdString(L"kept"));
    // An empty text still counts as present: the bit goes up and the getter succeeds, replacing
    // "kept" with the empty string.
    EXPECT_EQ((p.*c.set)(OdString()), eOk);
    EXPECT_EQ(p.flags(), c.bit);
    EXPECT_EQ((p.*c.get)(out), eOk);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ((p.*c.set)(OdString(c.name)), eOk);
    // Hidden by its bit, not erased.
    EXPECT_EQ((p.*c.setHas)(0), eOk);
    // Filled again because the successful get above emptied it; otherwise an untouched string
    // couldn't be told from an overwritten one.
    out = L"kept";
    EXPECT_EQ((p.*c.get)(out), eInvalidInput);
    EXPECT_EQ(out, OdString(L"kept"));
    // Raising the bit alone brings the text back, without storing it a second time.
    EXPECT_EQ((p.*c.setHas)(1), eOk);
    EXPECT_EQ((p.*c.get)(out), eOk);
    EXPECT_EQ(out, OdString(c.name));
    EXPECT_EQ(p.flags(), c.bit) << "no other text's bit";
  }
}

TEST(DimensionPointNames, CoordinatesAndOffsetsOneByOne)
{
  CDGDimensionPoint p;
  EXPECT_EQ(p.setX(1.5), eOk);
  EXPECT_EQ(p.setY(-2.0), eOk);
  EXPECT_EQ(p.setZ(3.25), eOk);
  EXPECT_EQ(p.getPoint(), OdGePoint3d(1.5, -2.0, 3.25));
  // Replaces all three values set one by one above, so the getters below must read the same
  // storage that setPoint writes.
  EXPECT_EQ(p.setPoint(OdGePoint3d(4, 5, 6)), eOk);
  EXPECT_EQ(p.getX(), 4.0);
  EXPECT_EQ(p.getY(), 5.0);
  EXPECT_EQ(p.getZ(), 6.0);
  // The two offsets differ in size and sign, so a mix-up between them would show.
  EXPECT_EQ(p.setDimLineOffset(0.75), eOk);
  EXPECT_EQ(p.setSecondOffset(-0.5), eOk);
  EXPECT_EQ(p.getDimLineOffset(), 0.75);
  EXPECT_EQ(p.getSecondOffset(), -0.5);
  p.setTextAreaOffset(0xFFFF);
  // The full 16-bit value comes back as 65535; read as a signed 16-bit number it would be -1.
  EXPECT_EQ(static_cast<int>(p.getTextAreaOffset()), 65535);
}

TEST_F(DimensionPointsAndOptions, ATerminatorsOptionOfTypesThatReadAsNoneIsNotWritten)
{
  struct Case
  {
    const char* label;
    OdUInt16 flags;
    bool written;
  };
  // Each of the four terminators takes three bits, the first lowest. 0x0FAC is 111 110 101 100 in
  // binary, so terminators 0 to 3 hold 4, 5, 6 and 7. 0x0524 is 010 100 100 100, so only
  // terminator 3 holds a type below 4, namely 2, and that one is enough for the option to be
  // written. 0xF000 lies above all four fields.
  const Case cases[] = {
      {"every type 4", 0x0924, false},
      {"every type 5", 0x0B6D, false},
      {"types 4 to 7 mixed", 0x0FAC, false},
      {"only the carried high bits", 0xF000, false},
      {"a symbol arrow", 0x0001, true},
      {"a cell dot among types 4", 0x0524, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
    d->set3dFlag(false);
    d->setScaleFactor(1.0);
    OdSmartPtr<OdDgDimOptionTerminators> t = OdDgDimOption::createObject(OdDgDimOption::kTerminators);
    t->setTerminatorFlags(c.flags);
    // What the getter reads is what decides whether the option is written.
    for (int i = 0; i < 4; ++i)
    {
      // Stored types 4 to 7 read back as 0. For 0x0524 and i = 3 the shift is 9 and the result 2.
      const unsigned stored = (c.flags >> (3 * i)) & 7u;
      EXPECT_EQ(t->getTerminatorStyle(i), stored < 4 ? stored : 0u);
    }
    d->setOption(t.get());
    d->prepareForSave();
    OdDgByteArray bytes;
    d->writeRecord(bytes);
    OdDgRecordKey key;
    key.read(bytes.data(), bytes.size(), 0);
    OdSmartPtr<OdDgDimension> back = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
    back->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
    EXPECT_EQ(!back->getOption(OdDgDimOption::kTerminators).isNull(), c.written);
  }
}

TEST(DimensionOffsetOption, TheWholeFlagWordHoldsTheSmallFields)
{
  // Declared first so that it is destroyed last, after the option's smart pointer has let go.
  OdDgModuleScope module;
  OdSmartPtr<OdDgDimOptionOffset> o = OdDgDimOption::createObject(OdDgDimOption::kOffset);
  ASSERT_FALSE(o.isNull());
  // 0x0B5A is 1011 0101 1010 in binary: the low four bits are 0xA, the next four 0x5, bit 8 is 1,
  // bits 9 and 10 give 1 and bit 11 is 1.
  o->setOffsetFlags(0x0B5A);
  EXPECT_EQ(o->getOffsetFlags(), 0x0B5Au);
  EXPECT_EQ(o->getBits0to3(), 0xAu);
  EXPECT_EQ(o->getBits4to7(), 0x5u);
  EXPECT_TRUE(o->getBit8());
  EXPECT_EQ(o->getBits9to10(), 1u);
  EXPECT_TRUE(o->getBit11());
  // Clearing bit 8 turns 0x0B5A into 0x0A5A, and writing 3 to the low four bits gives 0x0A53; the
  // remaining fields stay as they were.
  o->setBit8(false);
  o->setBits0to3(3);
  EXPECT_EQ(o->getOffsetFlags(), 0x0A53u);
}

TEST_F(DimensionPointsAndOptions, TheProxyCellCheckNeedsTheOptionAndComparesItsWord)
{
  // Without a proxy cell option the answer stays whatever it was.
  for (bool before : {false, true})
  {
    EDimension r;
    r.setProxyCellValid(before);
    r.checkProxyCellChecksum(0x1234);
    EXPECT_EQ(r.isProxyCellValid(), before);
  }
  // With one it follows the word alone.
  EDimension r;
  OdSmartPtr<OdDgDimOptionProxyCell> cell = OdDgDimOption::createObject(OdDgDimOption::kProxyCell);
  cell->setExtraWord(0x1234);
  ASSERT_EQ(r.setOption(cell.get()), eOk);
  // Raised after the option is set, so the mismatch below is the only thing that can lower it.
  r.setProxyCellValid(true);
  r.checkProxyCellChecksum(0x1235);
  EXPECT_FALSE(r.isProxyCellValid());
  // A matching word raises the flag again, so the check sets the answer both ways and doesn't only
  // clear it.
  r.checkProxyCellChecksum(0x1234);
  EXPECT_TRUE(r.isProxyCellValid());
}

TEST_F(DimensionPointsAndOptions, ClearingThePointsLeavesNoneToReachAndRoomForNew)
{
  EDimension r = recordWithPoints(3);
  r.clearPoints();
  EXPECT_EQ(r.getPointsCount(), 0u);
  // With no points left, even index 0 throws; access doesn't create a point.
  EXPECT_THROW(r.point(0), OdError);
  EXPECT_EQ(r.appendPoint(), eOk);
  EXPECT_EQ(r.getPointsCount(), 1u);
  EXPECT_EQ(r.point(0).getPoint(), OdGePoint3d::kOrigin);
}
