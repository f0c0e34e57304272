// The frame's properties: defaults without an OLE linkage, the words and
// flag bits as the linkage stores them, and the write check.
#include "OleFrameKit.h"

#include "extensions/DgExtensionClasses.h"

using namespace oletest;

namespace
{
class OleFrameProperties : public OleModel
{
protected:
  // The OLE linkage as the element stores it.
  static OdDgOleLinkagePtr storedLinkage(const OdDgElement& e)
  {
    // Goes to the element's raw linkages and not to the frame's getters, so a test sees what was
    // written and not what the frame holds in memory. Only the first linkage found is parsed; null
    // means there is none or its bytes were refused.
    const std::vector<const OdDgLinkageBytes*> found = e.linkages().linkages(0xB01E);
    if (found.empty())
      return OdDgOleLinkagePtr();
    OdDgOleLinkagePtr link = OdDgOleLinkage::createObject();
    if (!link->setFromRawData(found.front()->data(), found.front()->size()))
      return OdDgOleLinkagePtr();
    return link;
  }
};
} // namespace

TEST_F(OleFrameProperties, WithoutALinkageTheDefaultsAnswerAndNothingIsWritten)
{
  OdDgOle2Frame2dPtr f = frame2d({}, OdGePoint3d());
  EXPECT_EQ(f->getViewRotationMode(), OdDgOle2Frame::kFaceViewer);
  EXPECT_EQ(f->getObjectWidth(), 1.0);
  EXPECT_EQ(f->getObjectHeight(), 1.0);
  EXPECT_EQ(f->getOleWord3(), 1);
  EXPECT_EQ(f->getOleWord6(), 0);
  EXPECT_FALSE(f->getFlagBit0() || f->getFlagBit1() || f->getFlagBit2() || f->getFlagBit7());
  // Checked after the getters have run: reading a default must not create the linkage.
  EXPECT_FALSE(f->hasLinkage(0xB01E));
}

TEST_F(OleFrameProperties, ObjectExtentsAreWrittenAsWholeWords)
{
  struct Case
  {
    double set;
    double held;
    OdUInt32 word;
  };
  // The frame goes on answering the value as set, while the linkage gets a whole number: 2.5 is
  // written as 2, and 0.4 as 1 so that no extent is stored as zero. The -1.0 is refused and leaves
  // the default of 1.0; its word 0 only marks the row as having no linkage.
  const Case cases[] = {{2.5, 2.5, 2}, {0.4, 0.4, 1}, {7.0, 7.0, 7}, {-1.0, 1.0, 0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.set);
    SetUp();
    OdDgOle2Frame2dPtr f = frame2d({}, OdGePoint3d());
    f->setObjectWidth(c.set);
    f->setObjectHeight(c.set);
    EXPECT_DOUBLE_EQ(f->getObjectWidth(), c.held);
    EXPECT_DOUBLE_EQ(f->getObjectHeight(), c.held);
    OdDgOleLinkagePtr link = storedLinkage(*f);
    if (c.word == 0)
    {
      // A refused value marks nothing: no linkage is written.
      EXPECT_TRUE(link.isNull());
      continue;
    }
    ASSERT_FALSE(link.isNull());
    // getWord counts from zero, while the names of the getOleWord methods count from one: the
    // width is getWord(3), the same word as getOleWord4, and the height is getWord(4).
    EXPECT_EQ(link->getWord(3), c.word);
    EXPECT_EQ(link->getWord(4), c.word);
  }
}

TEST_F(OleFrameProperties, ViewModesAreTwoFlagBits)
{
  struct Case
  {
    int mode;
    int answer;
    bool bit5, bit6;
  };
  // Mode 3 changes nothing: the mode set before (2) stays.
  const Case cases[] = {{0, 0, true, false}, {2, 2, false, true}, {3, 2, false, true}, {1, 1, false, false}};
  // One frame runs through all rows, so their order matters: the third row relies on the mode left
  // by the second, and the last shows that both bits are cleared after bit 6 was set.
  OdDgOle2Frame2dPtr f = frame2d({}, OdGePoint3d());
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mode);
    f->setViewRotationMode(static_cast<OdDgOle2Frame::ViewRotationMode>(c.mode));
    EXPECT_EQ(f->getViewRotationMode(), c.answer);
    OdDgOleLinkagePtr link = storedLinkage(*f);
    ASSERT_FALSE(link.isNull());
    EXPECT_EQ(link->getOleFlag5(), c.bit5);
    EXPECT_EQ(link->getOleFlag6(), c.bit6);
  }
}

TEST_F(OleFrameProperties, WordsAndFlagsComeBackFromTheFile)
{
  OdDgOle2Frame3dPtr f = frame3d({}, OdGePoint3d());
  f->setOleWord3(-4);
  f->setOleWord6(77);
  // Bit 1 stays unset between two set neighbours, so a shifted or merged bit would show up below.
  f->setFlagBit0(true);
  f->setFlagBit2(true);
  f->setFlagBit7(true);
  // Whole numbers, because the linkage has no room for a fraction.
  f->setObjectWidth(300);
  f->setObjectHeight(200);
  OdDgDatabasePtr back = saveAndRead("props");
  OdDgElementPtr read = firstElement(back.get());
  ASSERT_TRUE(read.get());
  ASSERT_TRUE(read->isKindOf(OdDgOle2Frame3d::desc()));
  const OdDgOle2Frame* r = odDgOle2Frame(read.get());
  EXPECT_EQ(r->getOleWord3(), -4);
  EXPECT_EQ(r->getOleWord6(), 77);
  EXPECT_TRUE(r->getFlagBit0());
  EXPECT_FALSE(r->getFlagBit1());
  EXPECT_TRUE(r->getFlagBit2());
  EXPECT_TRUE(r->getFlagBit7());
  EXPECT_EQ(r->getObjectWidth(), 300.0);
  EXPECT_EQ(r->getObjectHeight(), 200.0);
}

TEST_F(OleFrameProperties, ASaveKeepsTheWordsTheFrameDoesNotHold)
{
  // A file's linkage: words 1 and 2, an unnamed flag bit (3) and the ten
  // reserved words mean nothing to the frame, but belong to the file.
  OdDgOle2Frame2dPtr f = frame2d({}, OdGePoint3d());
  std::vector<OdUInt8> data;
  // Appends a word with its lowest byte first: 0x11 becomes 11 00 00 00.
  auto put = [&data](OdUInt32 w) {
    for (int i = 0; i < 4; ++i)
      data.push_back(static_cast<OdUInt8>(w >> (8 * i)));
  };
  // Seven words, the last holding the flags: 0x08 is the unnamed bit 3 and 0x01 is bit 0. With the
  // ten reserved words the linkage has 17 words, or 68 bytes.
  for (OdUInt32 w : {0x11u, 0x22u, 3u, 40u, 50u, 6u, 0x08u | 0x01u})
    put(w);
  for (OdUInt32 i = 0; i < 10; ++i)
    put(0xA0 + i);
  ASSERT_EQ(f->addRawLinkage(0xB01E, data.data(), data.size()), eOk);
  // No setter has run yet, so these answers come from the raw linkage just added.
  EXPECT_EQ(f->getOleWord6(), 6);
  EXPECT_TRUE(f->getFlagBit0());

  f->setOleWord6(9);
  f->setFlagBit0(false);
  OdDgOleLinkagePtr link = storedLinkage(*f);
  ASSERT_FALSE(link.isNull());
  EXPECT_EQ(link->getWord(0), 0x11u);
  EXPECT_EQ(link->getWord(1), 0x22u);
  EXPECT_EQ(link->getOleWord3(), 3);
  EXPECT_EQ(link->getOleWord4(), 40);
  EXPECT_EQ(link->getOleWord5(), 50);
  EXPECT_EQ(link->getOleWord6(), 9);
  // 0x09 with bit 0 cleared leaves 0x08, so the setter must change its own bit and not rebuild the
  // word from the flags the frame knows.
  EXPECT_EQ(link->getFlagWord(), 0x08u);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(link->getWord(7 + i), 0xA0u + i) << i;
}

TEST_F(OleFrameProperties, WordThreeReachesTheHandler)
{
  OdDgOle2Frame2dPtr f = frame2d({}, OdGePoint3d());
  // Set before there is any handler: the 9 has to reach the one that exists after the bytes are
  // set. The later 11 takes the other way, from the setter to a handler already there.
  f->setOleWord3(9);
  ASSERT_EQ(setBytes(*f, {1, 2}), eOk);
  ASSERT_FALSE(f->getItemHandler().isNull());
  EXPECT_EQ(f->getItemHandler()->getItemWord(), 9);
  f->setOleWord3(11);
  EXPECT_EQ(f->getItemHandler()->getItemWord(), 11);
}

TEST_F(OleFrameProperties, SettersOnAFrameOpenForReadChangeNothing)
{
  OdDgOle2Frame2dPtr f = frame2d({}, OdGePoint3d());
  // Set while the frame is still writable, to give a value other than the default 0 to compare
  // with at the end.
  f->setOleWord6(3);
  f->setOpenMode(kDgForRead);
  // The lambdas return nothing, and the result of setBytes is dropped, so the refusal has to
  // arrive as a thrown error for codeOf to report it.
  const std::vector<std::function<void()>> setters = {
    [&] { f->setOleWord6(4); },
    [&] { f->setOleWord3(4); },
    [&] { f->setViewRotationMode(OdDgOle2Frame::kViewAlignedBox); },
    [&] { f->setObjectWidth(4); },
    [&] { f->setFlagBit1(true); },
    [&] { setBytes(*f, {1}); },
    [&] { f->setScale(2, 2); },
    [&] { f->setFrameOrigin(OdGePoint3d(5, 5, 0)); },
    [&] { f->setFrameRotation(1.0); },
  };
  for (std::size_t i = 0; i < setters.size(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(codeOf(setters[i]), eNotOpenForWrite);
  }
  f->setOpenMode(kDgForWrite);
  EXPECT_EQ(f->getOleWord6(), 3);
  EXPECT_EQ(f->getViewRotationMode(), OdDgOle2Frame::kFaceViewer);
  EXPECT_EQ(f->getOleDataSize(), 0u);
}

TEST_F(OleFrameProperties, ASavedFrameIsReadBackAsAFrameWithTheValuesItHolds)
{
  // Never given a property: the save gives it the linkage by which a file
  // knows a frame (without it the cell reads back as a plain cell).
  OdDgOle2Frame2dPtr plain = frame2d({}, OdGePoint3d(1, 2, 0));
  ASSERT_FALSE(plain->hasLinkage(0xB01E));
  // Given a property, then its linkage overwritten by another writer: the
  // save writes the values the frame holds.
  OdDgOle2Frame2dPtr changed = frame2d({}, OdGePoint3d(5, 2, 0));
  changed->setOleWord6(41);
  OdDgOleLinkagePtr foreign = OdDgOleLinkage::createObject();
  // Index 5 is the word that getOleWord6 reads, so 999 competes directly with the 41 the frame
  // holds.
  foreign->setWord(5, 999);
  OdDgLinkageBytes data;
  foreign->getData(data);
  changed->removeLinkages(0xB01E);
  ASSERT_EQ(changed->addRawLinkage(0xB01E, data.data(), data.size()), eOk);
  // Added a second time on purpose: the save has to leave a single linkage, which the count of one
  // below checks.
  ASSERT_EQ(changed->addRawLinkage(0xB01E, data.data(), data.size()), eOk);

  OdDgDatabasePtr back = saveAndRead("noprops");
  OdSmartPtr<OdDgModel> m = back->getDefaultModelId().openObject();
  ASSERT_TRUE(m.get());
  std::vector<OdDgElementPtr> frames;
  for (const OdDgElementId& id : m->graphicElementIds())
    if (OdDgElementPtr e = id.openObject())
      frames.push_back(e);
  ASSERT_EQ(frames.size(), 2u);
  for (const OdDgElementPtr& e : frames)
  {
    ASSERT_TRUE(e->isKindOf(OdDgOle2Frame2d::desc()));
    EXPECT_EQ(e->linkages().linkages(0xB01E).size(), 1u);
  }
  const OdDgOle2Frame2d& a = static_cast<const OdDgOle2Frame2d&>(*frames[0]);
  const OdDgOle2Frame2d& b = static_cast<const OdDgOle2Frame2d&>(*frames[1]);
  // The order in which the model lists its elements is not relied on; the frames are told apart by
  // origin, x being 1 for the plain one and 5 for the changed one.
  const bool firstIsPlain = a.getOrigin().x < 3;
  const OdDgOle2Frame2d& p = firstIsPlain ? a : b;
  const OdDgOle2Frame2d& c = firstIsPlain ? b : a;
  EXPECT_EQ(p.getOleWord6(), 0);
  EXPECT_EQ(p.getViewRotationMode(), OdDgOle2Frame::kFaceViewer);
  EXPECT_EQ(c.getOleWord6(), 41);
}
