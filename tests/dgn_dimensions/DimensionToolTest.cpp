// The kind tools by name, and the note and label line settings: what each
// kind offers, the codes the setters refuse, where the values are kept, and
// the change notice and proxy cell state every setter leaves.
#include <gtest/gtest.h>

#include <functional>

#include "../dgn_testkit/DgRecordingDraw.h"

#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionFamily.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "record/DgElementRecord.h"

namespace
{
template <class Kind>
OdSmartPtr<Kind> make()
{
  OdRxObjectPtr made = Kind::desc()->create();
  OdSmartPtr<Kind> kind(dynamic_cast<Kind*>(made.get()));
  return kind;
}

// A dimension read-only, unmodified and with a proxy cell that matched:
// what a setter changes shows against it.
void settle(OdDgDimension& dim)
{
  dim.setOpenMode(kDgForRead);
  dim.setModified(false);
  dim.setCheckWordMatch(true);
}

class DimensionTool : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

// The template setters run on an element open for read: they change the
// record, send the change notice and make a matched proxy cell stale; a
// refused code sends the notice too but leaves word and proxy cell alone.
TEST_F(DimensionTool, SettersSkipTheWriteCheckAndSendTheNotice)
{
  OdSmartPtr<OdDgDimSizeArrow> dim = make<OdDgDimSizeArrow>();
  ASSERT_FALSE(dim.isNull());
  struct Case
  {
    const char* name;
    std::function<void(OdDgDimTool&)> set;
    bool taken;
  };
  const Case cases[] = {
    {"stacked on", [](OdDgDimTool& t) { t.setStackedFlag(true); }, true},
    {"clear flag cleared again", [](OdDgDimTool& t) { t.setArcSymbolFlag(false); }, true},
    {"first terminator 3", [](OdDgDimTool& t) { t.setFirstTerminator(3); }, true},
    {"first terminator 5", [](OdDgDimTool& t) { t.setFirstTerminator(5); }, false},
    {"joint terminator -1", [](OdDgDimTool& t) { t.setJointTerminator(static_cast<OdUInt32>(-1)); }, false},
    {"text location 6", [](OdDgDimTool& t) { t.setTextLocation(6); }, true},
    {"prefix 4", [](OdDgDimTool& t) { t.setPrefixSign(4); }, true},
    {"prefix 6", [](OdDgDimTool& t) { t.setPrefixSign(6); }, false},
    {"suffix 6", [](OdDgDimTool& t) { t.setSuffixSign(6); }, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    settle(*dim);
    const OdUInt32 before = dim->dimTemplate().word();
    EXPECT_NO_THROW(c.set(*dim));
    EXPECT_TRUE(dim->isModified());
    EXPECT_EQ(dim->hasCheckWordMatch(), !c.taken);
    if (!c.taken)
      EXPECT_EQ(dim->dimTemplate().word(), before);
    EXPECT_EQ(dim->kindRecord().getTemplateFlags(), dim->dimTemplate().word());
  }
  EXPECT_TRUE(dim->getStackedFlag());
  EXPECT_EQ(dim->getFirstTerminator(), 3u);
  EXPECT_EQ(dim->getTextLocation(), 2u); // the low two bits of 6
  EXPECT_EQ(dim->getPrefixSign(), 4u);
  EXPECT_EQ(dim->getSuffixSign(), 0u);
}

// Stored codes beyond a field's range read as 0; each named pair is the
// template field the table gives it.
TEST_F(DimensionTool, NamedPairsReadTheirTemplateFields)
{
  OdSmartPtr<OdDgDimSizeArrow> dim = make<OdDgDimSizeArrow>();
  OdDgDimTool& tool = *dim;
  // Left terminator 6, right 2, joint 4, first 1, prefix 7, suffix 5.
  dim->dimTemplate().setWord((1u) | (6u << 3) | (2u << 6) | (4u << 9) | (7u << 12) | (5u << 16) | (1u << 15) |
                             (1u << 19) | (3u << 24) | (1u << 22));
  EXPECT_EQ(tool.getFirstTerminator(), 1u);
  EXPECT_EQ(tool.getLeftTerminator(), 0u);
  EXPECT_EQ(tool.getRightTerminator(), 2u);
  EXPECT_EQ(tool.getJointTerminator(), 4u);
  EXPECT_EQ(tool.getPrefixSign(), 0u);
  EXPECT_EQ(tool.getSuffixSign(), 5u);
  EXPECT_TRUE(tool.getStackedFlag());
  EXPECT_TRUE(tool.getArcSymbolFlag());
  EXPECT_TRUE(tool.getLeftWitnessLineFlag());
  EXPECT_FALSE(tool.getRightWitnessLineFlag());
  EXPECT_EQ(tool.getTextLocation(), 3u);
  // A linear kind has no radial mode or centre mark.
  EXPECT_EQ(tool.getRadialMode(), 0u);
  EXPECT_FALSE(tool.getCenterMarkFlag());
}

// Radial mode and first terminator share bits 0-2 on a diameter; a stored
// 5 reads as radial mode 0; values above 3 are refused.
TEST_F(DimensionTool, RadialModeSharesTheFirstTerminatorBits)
{
  OdSmartPtr<OdDgDimDiameter> dim = make<OdDgDimDiameter>();
  ASSERT_FALSE(dim.isNull());
  EXPECT_EQ(dim->getRadialMode(), 3u);
  dim->setRadialMode(1);
  EXPECT_EQ(dim->dimTemplate().word() & 7u, 1u);
  dim->setRadialMode(4);
  EXPECT_EQ(dim->dimTemplate().word() & 7u, 1u);
  dim->setRadialMode(3);
  EXPECT_EQ(dim->dimTemplate().word() & 7u, 3u);
  dim->dimTemplate().setWord((dim->dimTemplate().word() & ~7u) | 5u);
  EXPECT_EQ(dim->getRadialMode(), 0u);
  EXPECT_FALSE(dim->getCenterMarkFlag());
  dim->setCenterMarkFlag(true);
  EXPECT_TRUE(dim->dimTemplate().getBit(26));
}

// A pair a kind does not offer answers its default whatever the word holds,
// and its setter changes nothing and sends no notice.
TEST_F(DimensionTool, PairsAKindDoesNotOfferAnswerDefaults)
{
  OdSmartPtr<OdDgDimArcLocation> arc = make<OdDgDimArcLocation>();
  arc->dimTemplate().setBit(31, true);
  EXPECT_FALSE(arc->getChordAlignFlag());
  settle(*arc);
  arc->dimTemplate().setBit(31, false);
  arc->setChordAlignFlag(true);
  EXPECT_FALSE(arc->dimTemplate().getBit(31));
  EXPECT_FALSE(arc->isModified());
  EXPECT_TRUE(arc->hasCheckWordMatch());

  // The centre kind starts with bit 26 set but does not offer the flag.
  OdSmartPtr<OdDgDimCenter> centre = make<OdDgDimCenter>();
  EXPECT_TRUE(centre->dimTemplate().getBit(26));
  EXPECT_FALSE(centre->getCenterMarkFlag());
  centre->setCenterMarkLeftFlag(true);
  EXPECT_TRUE(centre->getCenterMarkLeftFlag());
  EXPECT_TRUE(centre->dimTemplate().getBit(27));

  OdSmartPtr<OdDgDimArcSize> arcSize = make<OdDgDimArcSize>();
  arcSize->setChordAlignFlag(true);
  EXPECT_TRUE(arcSize->getChordAlignFlag());
}

// Through the kind class and through its tool base the same operation runs.
TEST_F(DimensionTool, KindClassAndToolBaseGiveTheSameRecord)
{
  OdSmartPtr<OdDgDimStackedLocation> a = make<OdDgDimStackedLocation>();
  OdSmartPtr<OdDgDimStackedLocation> b = make<OdDgDimStackedLocation>();
  a->setJointTerminator(2);
  a->setRightWitnessLineFlag(false);
  OdDgDimension* asDimension = b.get();
  OdDgDimToolStackedLocation* tool = dynamic_cast<OdDgDimToolStackedLocation*>(asDimension);
  ASSERT_NE(tool, nullptr);
  tool->setJointTerminator(2);
  tool->setRightWitnessLineFlag(false);
  EXPECT_EQ(a->dimTemplate().word(), b->dimTemplate().word());
  EXPECT_EQ(a->kindRecord().getTemplateFlags(), b->kindRecord().getTemplateFlags());
}

// The ordinate settings live in the info linkage: flags without one make
// none for false; the start value is kept in storage units, 1e10 per
// working unit for a dimension without a model.
TEST_F(DimensionTool, OrdinateSettingsLiveInTheInfoLinkage)
{
  OdSmartPtr<OdDgDimOrdinate> dim = make<OdDgDimOrdinate>();
  ASSERT_FALSE(dim.isNull());
  ASSERT_TRUE(dim->kindRecord().hasInfoLinkage());
  dim->kindRecordOfTool().setInfoLinkage(nullptr);
  settle(*dim);
  dim->setSignedValueFlag(false);
  EXPECT_FALSE(dim->kindRecord().hasInfoLinkage());
  EXPECT_TRUE(dim->isModified());
  EXPECT_FALSE(dim->hasCheckWordMatch());
  EXPECT_EQ(dim->getStartValue(), 0.0);

  dim->setFreeTextLocationFlag(true);
  EXPECT_TRUE(dim->kindRecord().hasInfoLinkage());
  EXPECT_TRUE(dim->getFreeTextLocationFlag());
  EXPECT_FALSE(dim->getSignedValueFlag());
  EXPECT_TRUE(dim->kindRecord().getInfoFlag(10, 18));
  dim->setSignedValueFlag(true);
  EXPECT_TRUE(dim->kindRecord().getInfoFlag(5, 1));

  dim->setStartValue(2.5);
  EXPECT_DOUBLE_EQ(dim->getStartValue(), 2.5);
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> info = dim->kindRecord().getInfoLinkage(false);
  ASSERT_FALSE(info.isNull());
  EXPECT_DOUBLE_EQ(info->getValue4(), 2.5e10);
  dim->setStartValue(0.0);
  EXPECT_EQ(dim->getStartValue(), 0.0);
  EXPECT_TRUE(dim->getFreeTextLocationFlag()); // the other settings stay
}

// A fresh note answers the absent defaults.
TEST_F(DimensionTool, AFreshNoteAnswersItsDefaults)
{
  OdSmartPtr<OdDgDimNote> note = make<OdDgDimNote>();
  ASSERT_FALSE(note.isNull());
  EXPECT_FALSE(note->kindRecord().hasInfoLinkage());
  EXPECT_EQ(note->getNoteTerminator(), 1u);
  EXPECT_EQ(note->getNoteElbowMode(), 2u);
  EXPECT_EQ(note->getNoteScaleFactor(), 1.0);
  EXPECT_FALSE(note->getNoteCurvedLeaderFlag());
  EXPECT_EQ(note->getNoteFirstAttachment(), 2u);
  EXPECT_EQ(note->getNoteSecondAttachment(), 2u);
  EXPECT_EQ(note->getNoteAuxiliaryValue(), 0u);
  EXPECT_EQ(note->getNoteTextPlacement(), 0u);
  EXPECT_TRUE(note->getNoteElbowFlag());
  double v = 7.0;
  EXPECT_FALSE(note->getNoteElbowLength(v));
  EXPECT_FALSE(note->getNoteTextGap(v));
  EXPECT_FALSE(note->getNoteSecondGap(v));
  EXPECT_EQ(v, 7.0);
  // A note offers none of the tool pairs.
  note->setStackedFlag(true);
  EXPECT_FALSE(note->dimTemplate().getBit(15));
  EXPECT_FALSE(note->kindRecord().hasInfoLinkage());
}

// The note's linkage settings: refused values create nothing, yet the
// notice of those that send one goes out and the proxy cell goes stale.
TEST_F(DimensionTool, NoteSettersTakeTheirRangesOnly)
{
  struct Case
  {
    const char* name;
    std::function<void(OdDgDimNote&)> set;
    bool creates;
    bool notice;
    std::function<bool(const OdDgDimNote&)> reads;
  };
  const Case cases[] = {
    {"terminator 6", [](OdDgDimNote& n) { n.setNoteTerminator(6); }, false, true,
     [](const OdDgDimNote& n) { return n.getNoteTerminator() == 1u; }},
    {"terminator 5", [](OdDgDimNote& n) { n.setNoteTerminator(5); }, true, true,
     [](const OdDgDimNote& n) { return n.getNoteTerminator() == 5u; }},
    {"terminator 0", [](OdDgDimNote& n) { n.setNoteTerminator(0); }, true, true,
     [](const OdDgDimNote& n) { return n.getNoteTerminator() == 0u; }},
    {"elbow mode 2", [](OdDgDimNote& n) { n.setNoteElbowMode(2); }, false, true,
     [](const OdDgDimNote& n) { return n.getNoteElbowMode() == 2u; }},
    {"elbow mode 1", [](OdDgDimNote& n) { n.setNoteElbowMode(1); }, true, true,
     [](const OdDgDimNote& n) { return n.getNoteElbowMode() == 1u; }},
    {"elbow mode 0", [](OdDgDimNote& n) { n.setNoteElbowMode(0); }, true, true,
     [](const OdDgDimNote& n) { return n.getNoteElbowMode() == 0u; }},
    {"scale 0", [](OdDgDimNote& n) { n.setNoteScaleFactor(0.0); }, false, true,
     [](const OdDgDimNote& n) { return n.getNoteScaleFactor() == 1.0; }},
    {"scale -2", [](OdDgDimNote& n) { n.setNoteScaleFactor(-2.0); }, false, true,
     [](const OdDgDimNote& n) { return n.getNoteScaleFactor() == 1.0; }},
    {"scale 2.5", [](OdDgDimNote& n) { n.setNoteScaleFactor(2.5); }, true, true,
     [](const OdDgDimNote& n) { return n.getNoteScaleFactor() == 2.5; }},
    {"curved false", [](OdDgDimNote& n) { n.setNoteCurvedLeaderFlag(false); }, false, true,
     [](const OdDgDimNote& n) { return !n.getNoteCurvedLeaderFlag(); }},
    {"curved true", [](OdDgDimNote& n) { n.setNoteCurvedLeaderFlag(true); }, true, true,
     [](const OdDgDimNote& n) { return n.getNoteCurvedLeaderFlag(); }},
    {"first attachment 8", [](OdDgDimNote& n) { n.setNoteFirstAttachment(8); }, false, false,
     [](const OdDgDimNote& n) { return n.getNoteFirstAttachment() == 2u; }},
    {"first attachment 0", [](OdDgDimNote& n) { n.setNoteFirstAttachment(0); }, true, false,
     [](const OdDgDimNote& n) { return n.getNoteFirstAttachment() == 0u && n.getNoteSecondAttachment() == 2u; }},
    {"second attachment 7", [](OdDgDimNote& n) { n.setNoteSecondAttachment(7); }, true, false,
     [](const OdDgDimNote& n) { return n.getNoteSecondAttachment() == 7u && n.getNoteFirstAttachment() == 2u; }},
    {"auxiliary 3", [](OdDgDimNote& n) { n.setNoteAuxiliaryValue(3); }, true, false,
     [](const OdDgDimNote& n) { return n.getNoteAuxiliaryValue() == 3u; }},
    {"auxiliary 4", [](OdDgDimNote& n) { n.setNoteAuxiliaryValue(4); }, false, false,
     [](const OdDgDimNote& n) { return n.getNoteAuxiliaryValue() == 0u; }},
    {"elbow length", [](OdDgDimNote& n) { n.setNoteElbowLength(1.5); }, true, false,
     [](const OdDgDimNote& n) {
       double v = 0, other = -1;
       return n.getNoteElbowLength(v) && v == 1.5 && !n.getNoteTextGap(other) && other == -1;
     }},
    {"text gap", [](OdDgDimNote& n) { n.setNoteTextGap(0.25); }, true, false,
     [](const OdDgDimNote& n) {
       double v = 0;
       return n.getNoteTextGap(v) && v == 0.25;
     }},
    {"second gap", [](OdDgDimNote& n) { n.setNoteSecondGap(3.0); }, true, false,
     [](const OdDgDimNote& n) {
       double v = 0;
       return n.getNoteSecondGap(v) && v == 3.0;
     }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimNote> note = make<OdDgDimNote>();
    settle(*note);
    EXPECT_NO_THROW(c.set(*note));
    EXPECT_EQ(note->kindRecord().hasInfoLinkage(), c.creates);
    EXPECT_EQ(note->isModified(), c.notice);
    EXPECT_FALSE(note->hasCheckWordMatch());
    EXPECT_TRUE(c.reads(*note));
  }
}

// Text placement: codes 0-3 go to bits 7-9 of the option word as code + 1
// (3 and up as 4); codes 4-10 go to the linkage as well, which answers
// first. The option word setters send no notice and keep the proxy cell.
TEST_F(DimensionTool, NoteTextPlacementAndElbowUseTheOptionWord)
{
  OdSmartPtr<OdDgDimNote> note = make<OdDgDimNote>();
  settle(*note);
  note->setNoteTextPlacement(3);
  EXPECT_EQ((note->getKindOptionWord() >> 7) & 7u, 4u);
  EXPECT_EQ(note->getNoteTextPlacement(), 3u);
  EXPECT_FALSE(note->kindRecord().hasInfoLinkage());
  EXPECT_FALSE(note->isModified());
  EXPECT_TRUE(note->hasCheckWordMatch());

  note->setNoteTextPlacement(7);
  EXPECT_EQ((note->getKindOptionWord() >> 7) & 7u, 4u);
  EXPECT_TRUE(note->kindRecord().hasInfoLinkage());
  EXPECT_EQ(note->getNoteTextPlacement(), 7u);
  note->setNoteTextPlacement(1);
  EXPECT_EQ((note->getKindOptionWord() >> 7) & 7u, 2u);
  EXPECT_EQ(note->getNoteTextPlacement(), 1u);
  note->setNoteTextPlacement(0);
  EXPECT_EQ(note->getNoteTextPlacement(), 0u);

  note->setNoteElbowFlag(false);
  EXPECT_EQ(note->getKindOptionWord() & 0x20u, 0x20u);
  EXPECT_FALSE(note->getNoteElbowFlag());
  note->setNoteElbowFlag(true);
  EXPECT_EQ(note->getKindOptionWord() & 0x20u, 0u);
  EXPECT_TRUE(note->getNoteElbowFlag());
  EXPECT_EQ(note->kindRecord().fixedPart().auxShort, static_cast<OdInt16>(note->getKindOptionWord()));
  EXPECT_FALSE(note->isModified());
}

// The label line mode: 0-7, no notice, kept in the info linkage.
TEST_F(DimensionTool, LabelLineModeTakesZeroToSeven)
{
  OdSmartPtr<OdDgDimLabelLine> label = make<OdDgDimLabelLine>();
  ASSERT_FALSE(label.isNull());
  EXPECT_EQ(label->getLabelLineMode(), 0u);
  settle(*label);
  label->setLabelLineMode(8);
  EXPECT_EQ(label->getLabelLineMode(), 0u);
  EXPECT_FALSE(label->kindRecord().hasInfoLinkage());
  EXPECT_FALSE(label->hasCheckWordMatch());
  for (OdUInt32 mode : {7u, 3u, 0u})
  {
    label->setLabelLineMode(mode);
    EXPECT_EQ(label->getLabelLineMode(), mode);
  }
  EXPECT_TRUE(label->kindRecord().hasInfoLinkage());
  EXPECT_FALSE(label->isModified());
}

namespace
{
// A new element of the same class read from what `d` writes once it is
// prepared for saving.
template <class Kind>
OdSmartPtr<Kind> savedAndRead(Kind& d)
{
  d.prepareForSave();
  OdDgByteArray bytes;
  d.writeRecord(bytes);
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  OdSmartPtr<Kind> back = make<Kind>();
  back->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  return back;
}
} // namespace

// What the settings store goes out with the element and comes back when it
// is read: the info linkage and the option word alike, also once the
// dimension holds stored fields.
TEST_F(DimensionTool, SettingsSurviveWritingAndReading)
{
  OdSmartPtr<OdDgDimNote> note = make<OdDgDimNote>();
  note->prepareForSave(); // now it holds stored fields
  ASSERT_TRUE(note->holdsFixedPart());
  note->setNoteTerminator(3);
  note->setNoteElbowMode(0);
  note->setNoteCurvedLeaderFlag(true);
  note->setNoteTextGap(0.5);
  note->setNoteTextPlacement(9);
  note->setNoteElbowFlag(false);
  note->setNoteSecondAttachment(5);
  OdSmartPtr<OdDgDimNote> back = savedAndRead(*note);
  EXPECT_EQ(back->getNoteTerminator(), 3u);
  EXPECT_EQ(back->getNoteElbowMode(), 0u);
  EXPECT_TRUE(back->getNoteCurvedLeaderFlag());
  double gap = 0.0;
  EXPECT_TRUE(back->getNoteTextGap(gap));
  EXPECT_EQ(gap, 0.5);
  EXPECT_EQ(back->getNoteTextPlacement(), 9u);
  EXPECT_EQ((back->getKindOptionWord() >> 7) & 7u, 4u);
  EXPECT_FALSE(back->getNoteElbowFlag());
  EXPECT_EQ(back->getNoteSecondAttachment(), 5u);
  EXPECT_EQ(back->getNoteFirstAttachment(), 2u);

  OdSmartPtr<OdDgDimOrdinate> ordinate = make<OdDgDimOrdinate>();
  ordinate->setStartValue(-4.0);
  ordinate->setSignedValueFlag(true);
  ordinate->setStackedFlag(true);
  OdSmartPtr<OdDgDimOrdinate> ordinateBack = savedAndRead(*ordinate);
  EXPECT_DOUBLE_EQ(ordinateBack->getStartValue(), -4.0);
  EXPECT_TRUE(ordinateBack->getSignedValueFlag());
  EXPECT_FALSE(ordinateBack->getFreeTextLocationFlag());
  EXPECT_TRUE(ordinateBack->getStackedFlag());

  OdSmartPtr<OdDgDimLabelLine> label = make<OdDgDimLabelLine>();
  label->setLabelLineMode(6);
  EXPECT_EQ(savedAndRead(*label)->getLabelLineMode(), 6u);
}

// The elbow mode shares word B of the info linkage with other settings:
// those settings leave the mode absent (2), a mode set before or after
// them stays what it was set to, in memory and once written and read.
TEST_F(DimensionTool, ElbowModeStaysAbsentBesideOtherWordBSettings)
{
  struct Case
  {
    const char* name;
    std::function<void(OdDgDimNote&)> settings;
    OdUInt32 mode;
  };
  const Case cases[] = {
      {"terminator 2", [](OdDgDimNote& n) { n.setNoteTerminator(2); }, 2u},
      {"terminator 0", [](OdDgDimNote& n) { n.setNoteTerminator(0); }, 2u},
      {"curved leader", [](OdDgDimNote& n) { n.setNoteCurvedLeaderFlag(true); }, 2u},
      {"text placement 7", [](OdDgDimNote& n) { n.setNoteTextPlacement(7); }, 2u},
      {"first attachment 4", [](OdDgDimNote& n) { n.setNoteFirstAttachment(4); }, 2u},
      {"auxiliary value 1", [](OdDgDimNote& n) { n.setNoteAuxiliaryValue(1); }, 2u},
      {"mode 0 alone", [](OdDgDimNote& n) { n.setNoteElbowMode(0); }, 0u},
      {"mode 0, then terminator 2",
       [](OdDgDimNote& n) {
         n.setNoteElbowMode(0);
         n.setNoteTerminator(2);
       },
       0u},
      {"curved leader, then mode 0",
       [](OdDgDimNote& n) {
         n.setNoteCurvedLeaderFlag(true);
         n.setNoteElbowMode(0);
       },
       0u},
      {"mode 1, then first attachment 4",
       [](OdDgDimNote& n) {
         n.setNoteElbowMode(1);
         n.setNoteFirstAttachment(4);
       },
       1u},
      {"mode 0 after mode 1",
       [](OdDgDimNote& n) {
         n.setNoteElbowMode(1);
         n.setNoteTerminator(3);
         n.setNoteElbowMode(0);
       },
       0u},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimNote> note = make<OdDgDimNote>();
    c.settings(*note);
    ASSERT_TRUE(note->kindRecord().hasInfoLinkage());
    EXPECT_EQ(note->getNoteElbowMode(), c.mode);
    EXPECT_EQ(savedAndRead(*note)->getNoteElbowMode(), c.mode);
  }
}

// A stored word B that holds nothing but its presence is a lone mode 0, as
// files have kept it: it still reads 0.
TEST_F(DimensionTool, AStoredEmptyWordBReadsAsElbowModeZero)
{
  OdSmartPtr<OdDgDimNote> note = make<OdDgDimNote>();
  EDimension& record = note->kindRecordOfTool();
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> info = record.getInfoLinkage(true);
  info->setHasValue10(true);
  info->setFlagsB(0);
  record.setInfoLinkage(nullptr);
  record.setInfoLinkage(info.get());
  EXPECT_EQ(note->getNoteElbowMode(), 0u);
  EXPECT_EQ(savedAndRead(*note)->getNoteElbowMode(), 0u);
}

// A distance set to 0.0 is a setting too: the linkage holding only it goes
// out with the element and the distance reads back.
TEST_F(DimensionTool, AZeroNoteDistanceIsWrittenAndReadBack)
{
  // The settings are the note tool's: lambdas rather than member pointers,
  // which would call them on the note as if they were its own.
  struct Case
  {
    const char* name;
    std::function<void(OdDgDimNote&, double)> set;
    std::function<bool(const OdDgDimNote&, double&)> get;
  };
  const Case cases[] = {
      {"elbow length", [](OdDgDimNote& n, double d) { n.setNoteElbowLength(d); },
       [](const OdDgDimNote& n, double& d) { return n.getNoteElbowLength(d); }},
      {"text gap", [](OdDgDimNote& n, double d) { n.setNoteTextGap(d); },
       [](const OdDgDimNote& n, double& d) { return n.getNoteTextGap(d); }},
      {"second gap", [](OdDgDimNote& n, double d) { n.setNoteSecondGap(d); },
       [](const OdDgDimNote& n, double& d) { return n.getNoteSecondGap(d); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimNote> note = make<OdDgDimNote>();
    c.set(*note, 0.0);
    OdSmartPtr<OdDgDimNote> back = savedAndRead(*note);
    ASSERT_TRUE(back->kindRecord().hasInfoLinkage());
    double v = 9.0;
    EXPECT_TRUE(c.get(*back, v));
    EXPECT_EQ(v, 0.0);
  }
  // Without any setting nothing is written.
  OdSmartPtr<OdDgDimNote> bare = make<OdDgDimNote>();
  EXPECT_FALSE(savedAndRead(*bare)->kindRecord().hasInfoLinkage());
}

// A note's leader ends in the terminator its settings name: none for 0, a
// circle for 3, the arrow (two strokes) while it has no setting of its own.
TEST_F(DimensionTool, ANoteDrawsTheTerminatorItsSettingsName)
{
  struct Case
  {
    int terminator; // -1: no setting
    std::size_t polylines;
    std::size_t circles;
  };
  for (const Case& c : {Case{-1, 2, 0}, Case{0, 1, 0}, Case{3, 1, 1}})
  {
    SCOPED_TRACE(c.terminator);
    OdSmartPtr<OdDgDimNote> note = make<OdDgDimNote>();
    OdDgDimGeometrySettings geometry;
    geometry.setDistance(5, 1.0); // terminator width
    geometry.setDistance(6, 0.5); // terminator height
    note->setDimGeometry(geometry);
    for (const OdGePoint3d& at : {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 3, 0)})
    {
      OdDgDimPoint p;
      p.setPoint(at);
      note->appendPoint(p);
    }
    if (c.terminator >= 0)
      note->setNoteTerminator(static_cast<OdUInt32>(c.terminator));
    dgntest::RecordingDraw wd;
    EXPECT_TRUE(note->worldDraw(&wd));
    EXPECT_EQ(wd.count("polyline"), c.polylines);
    EXPECT_EQ(wd.count("circle"), c.circles);
  }
}
