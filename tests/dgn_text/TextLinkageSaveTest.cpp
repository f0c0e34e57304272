// The values a text keeps in linkages of their own (annotation scale,
// indentation and tab stops, white-space codes) are written with the text
// and read back from what was written.
#include <gtest/gtest.h>

#include "../dgn_testkit/LinkageBytes.h"
#include "module/DgModule.h"
#include "TextElementFixtures.h"
#include "extensions/DgExtensionClasses.h"
#include "linkages/DgBitMaskLinkages.h"
#include "linkages/DgValueLinkages.h"
#include "registry/DgExtensionRegistries.h"
#include "text/DgTextElements.h"

namespace
{
class TextLinkageSave : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// The element as a file would give it back after it was written.
template <class Text> OdSmartPtr<Text> reread(const Text& t)
{
  OdDgByteArray bytes;
  t.writeRecord(bytes);
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  OdSmartPtr<Text> back = Text::createObject();
  back->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  back->setOpenMode(kDgForWrite);
  return back;
}

OdDgTextElement& asText(const OdDgElementPtr& e) { return dynamic_cast<OdDgTextElement&>(*e.get()); }

std::size_t count(const OdDgElement& e, OdUInt16 id) { return e.linkages().linkages(id).size(); }
} // namespace

TEST_F(TextLinkageSave, AnnotationScaleIndentationAndTabsComeBackAfterAWriteInBothForms)
{
  for (bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD);
    OdDgElementPtr e = threeD ? OdDgElementPtr(dgtext::text3d(L"AB").get()) : OdDgElementPtr(dgtext::text2d(L"AB").get());
    OdDgTextElement& t = asText(e);
    // A text without any of the linkages reads their defaults.
    EXPECT_FALSE(t.getAnnotationFlag());
    EXPECT_EQ(t.getAnnotationScale(), 1.0);
    EXPECT_FALSE(t.getIndentationChanged());
    EXPECT_TRUE(t.getTabStops().empty());

    ASSERT_EQ(eOk, t.setAnnotationScale(2.0));
    ASSERT_EQ(eOk, t.setFirstIndent(0.5));
    ASSERT_EQ(eOk, t.setSecondIndent(0.75));
    ASSERT_EQ(eOk, t.setTabStops({1.0, 2.5, 4.0}));
    EXPECT_EQ(count(*e, 0x56F3), 1u);
    EXPECT_EQ(count(*e, 0x5810), 1u);

    OdDgElementPtr back = threeD ? OdDgElementPtr(reread(static_cast<OdDgText3d&>(*e.get())).get())
                                 : OdDgElementPtr(reread(static_cast<OdDgText2d&>(*e.get())).get());
    OdDgTextElement& b = asText(back);
    EXPECT_TRUE(b.getAnnotationFlag());
    EXPECT_EQ(b.getAnnotationScale(), 2.0);
    EXPECT_TRUE(b.getIndentationChanged());
    EXPECT_EQ(b.getFirstIndent(), 0.5);
    EXPECT_EQ(b.getSecondIndent(), 0.75);
    EXPECT_EQ(b.getTabStops(), (std::vector<double>{1.0, 2.5, 4.0}));
    // Written again unchanged, the linkages are the same bytes.
    ASSERT_EQ(eOk, b.changeTextRecord([](OdDgTextRecord&) { return eOk; }));
    EXPECT_EQ(back->linkages().linkages(0x5810).size(), 1u);
    EXPECT_EQ(*back->linkages().linkages(0x5810)[0], *e->linkages().linkages(0x5810)[0]);
    EXPECT_EQ(*back->linkages().linkages(0x56F3)[0], *e->linkages().linkages(0x56F3)[0]);

    // Fewer tabs: the reused linkage holds only those.
    ASSERT_EQ(eOk, b.setTabStops({3.0}));
    OdSmartPtr<OdDgTextIndentationLinkageImpl> ind =
        OdDgTextIndentationLinkageImpl::cast(odDgLinkageAt(*back, 0x5810, 0).get());
    ASSERT_FALSE(ind.isNull());
    ASSERT_EQ(ind->getTabCount(), 1u);
    EXPECT_EQ(ind->getTab(0), 3.0);
    EXPECT_EQ(ind->getFirstIndent(), 0.5);
  }
}

TEST_F(TextLinkageSave, AnIndentationOfNothingAndAClearedAnnotationLeaveNoLinkage)
{
  const struct
  {
    double first, second;
    std::vector<double> tabs;
    bool kept;
  } cases[] = {{0.0, 0.0, {}, false}, {1e-11, -1e-11, {}, false}, {0.0, 2e-10, {}, true}, {0.0, 0.0, {1.0}, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.second);
    OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"AB");
    ASSERT_EQ(eOk, t->setFirstIndent(3.0));   // a linkage to begin with
    ASSERT_EQ(count(*t, 0x5810), 1u);
    ASSERT_EQ(eOk, t->changeTextRecord([&](OdDgTextRecord& r) {
      r.setFirstIndent(c.first);
      r.setSecondIndent(c.second);
      r.setTabStops(c.tabs);
      return eOk;
    }));
    EXPECT_EQ(count(*t, 0x5810), c.kept ? 1u : 0u);
    EXPECT_EQ(reread(*t)->getIndentationChanged(), c.kept);
  }
  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"AB");
  ASSERT_EQ(eOk, t->setAnnotationScale(4.0));
  ASSERT_EQ(count(*t, 0x56F3), 1u);
  ASSERT_EQ(eOk, t->setAnnotationFlag(false));
  EXPECT_EQ(count(*t, 0x56F3), 0u);
  EXPECT_FALSE(reread(*t)->getAnnotationFlag());
  EXPECT_EQ(reread(*t)->getAnnotationScale(), 1.0);
}

TEST_F(TextLinkageSave, WhiteSpaceRefillsTheFirstWhiteSpaceLinkageAndKeepsABitMaskBeforeIt)
{
  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"AB");
  // A bit mask under the same id comes first; it is no white space.
  lk::Bytes mask;
  lk::put16(mask, 2);   // mask type
  lk::put16(mask, 16);  // bit count
  lk::put16(mask, 1);   // words
  lk::put16(mask, 0xA5A5);
  ASSERT_EQ(eOk, t->addRawLinkage(0x56D3, mask.data(), mask.size()));
  const lk::Bytes maskWhole = *t->linkages().linkages(0x56D3)[0];
  OdSmartPtr<OdDgTextWhiteSpaceLinkageImpl> w = OdDgTextWhiteSpaceLinkageImpl::createObject();
  w->setCodes({0, 1});
  ASSERT_EQ(eOk, odDgAppendLinkage(*t, *w));
  ASSERT_EQ(count(*t, 0x56D3), 2u);

  const struct
  {
    std::vector<OdUInt32> codes;
    std::size_t linkages;
  } cases[] = {{{2, 2, 0}, 2u}, {{}, 1u}, {{1}, 2u}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.codes.size());
    ASSERT_EQ(eOk, t->changeTextRecord([&](OdDgTextRecord& r) {
      r.setWhiteSpaceCodes(c.codes);
      return eOk;
    }));
    ASSERT_EQ(count(*t, 0x56D3), c.linkages);
    // The bit mask stays as it was, wherever the white space goes.
    bool maskKept = false;
    for (const OdDgLinkageBytes* raw : t->linkages().linkages(0x56D3))
      maskKept = maskKept || *raw == maskWhole;
    EXPECT_TRUE(maskKept);
    EXPECT_EQ(reread(*t)->textRecord().getWhiteSpaceCodes(), c.codes);
  }
}
