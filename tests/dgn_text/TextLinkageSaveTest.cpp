// The values a text keeps in linkages of their own (annotation scale,
// indentation and tab stops, white-space codes) are written with the text
// and read back from what was written.
#include <gtest/gtest.h>

#include <limits>

#include "../dgn_testkit/LinkageBytes.h"
#include "module/DgModule.h"
#include "TextElementFixtures.h"
#include "extensions/DgExtensionClasses.h"
#include "linkages/DgBitMaskLinkages.h"
#include "linkages/DgValueLinkages.h"
#include "registry/DgExtensionRegistries.h"
#include "text/DgTextElements.h"
#include "elements/DgTextPropertyBlock.h"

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

// A bit mask added under the white-space id (it is no white space), and the
// whole linkage as the element keeps it.
lk::Bytes addBitMask(OdDgElement& e)
{
  lk::Bytes mask;
  lk::put16(mask, 2);   // mask type
  lk::put16(mask, 16);  // bit count
  lk::put16(mask, 1);   // words
  lk::put16(mask, 0xA5A5);
  EXPECT_EQ(eOk, e.addRawLinkage(0x56D3, mask.data(), mask.size()));
  const std::vector<const OdDgLinkageBytes*> added = e.linkages().linkages(0x56D3);
  return added.empty() ? lk::Bytes() : *added.back();
}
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
  const lk::Bytes maskWhole = addBitMask(*t);
  ASSERT_EQ(count(*t, 0x56D3), 1u);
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

namespace
{
OdDgElementPtr newNode(bool threeD)
{
  return threeD ? OdDgElementPtr(dgtext::elementOf<OdDgTextNode3d>(7, dgtext::nodeFields(1, true)).get())
                : OdDgElementPtr(dgtext::elementOf<OdDgTextNode2d>(7, dgtext::nodeFields(1)).get());
}
OdDgTextNodeElement& asNode(const OdDgElementPtr& e) { return dynamic_cast<OdDgTextNodeElement&>(*e.get()); }
OdDgElementPtr rereadNode(const OdDgElementPtr& e)
{
  if (e->is3d())
    return OdDgElementPtr(reread(static_cast<OdDgTextNode3d&>(*e.get())).get());
  return OdDgElementPtr(reread(static_cast<OdDgTextNode2d&>(*e.get())).get());
}
std::vector<OdUInt32> storedCodes(const OdDgElement& e)
{
  for (std::size_t i = 0; i < count(e, 0x56D3); ++i)
  {
    // Held while it is looked at.
    const OdDgAttributeLinkagePtr l = odDgLinkageAt(e, 0x56D3, i);
    if (const OdDgTextWhiteSpaceLinkage* w = dynamic_cast<const OdDgTextWhiteSpaceLinkage*>(l.get()))
      return w->getCodes();
  }
  return {};
}
} // namespace

TEST_F(TextLinkageSave, TextNodesSaveTheirAnnotationScaleIndentationAndWhiteSpaceInBothForms)
{
  for (bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD);
    OdDgElementPtr e = newNode(threeD);
    OdDgTextNodeElement& n = asNode(e);
    EXPECT_FALSE(n.getAnnotationFlag());
    EXPECT_EQ(count(*e, 0x56F3), 0u);
    ASSERT_EQ(eOk, n.setAnnotationScale(2.0));
    ASSERT_EQ(eOk, n.setFirstIndent(0.5));
    ASSERT_EQ(eOk, n.setSecondIndent(-0.25));
    ASSERT_EQ(eOk, n.setTabStops({5.0, 1.0, 3.0}));
    ASSERT_EQ(eOk, n.setWhiteSpaceCodes({0, 1, 2}));
    EXPECT_EQ(count(*e, 0x56F3), 1u);
    EXPECT_EQ(count(*e, 0x5810), 1u);
    EXPECT_EQ(count(*e, 0x56D3), 1u);

    OdDgElementPtr back = rereadNode(e);
    OdDgTextNodeElement& b = asNode(back);
    EXPECT_TRUE(b.getAnnotationFlag());
    EXPECT_EQ(b.getAnnotationScale(), 2.0);
    EXPECT_EQ(b.getFirstIndent(), 0.5);
    EXPECT_EQ(b.getSecondIndent(), -0.25);
    // Stored order, unsorted.
    EXPECT_EQ(b.getTabStops(), (std::vector<double>{5.0, 1.0, 3.0}));
    EXPECT_EQ(b.getWhiteSpaceCodes(), (std::vector<OdUInt32>{0, 1, 2}));
    // Written again unchanged, the linkages stay the same bytes.
    ASSERT_EQ(eOk, b.setTextNodeNumber(b.getTextNodeNumber()));
    for (OdUInt16 id : {OdUInt16(0x56F3), OdUInt16(0x5810), OdUInt16(0x56D3)})
    {
      ASSERT_EQ(count(*back, id), 1u);
      EXPECT_EQ(*back->linkages().linkages(id)[0], *e->linkages().linkages(id)[0]);
    }

    // No indent and no tab stop: the indentation linkage goes; no codes:
    // the white-space linkage goes; the annotation stays.
    ASSERT_EQ(eOk, b.setFirstIndent(0.0));
    ASSERT_EQ(eOk, b.setSecondIndent(0.0));
    ASSERT_EQ(eOk, b.setTabStops({}));
    ASSERT_EQ(eOk, b.setWhiteSpaceCodes({}));
    EXPECT_EQ(count(*back, 0x5810), 0u);
    EXPECT_EQ(count(*back, 0x56D3), 0u);
    EXPECT_EQ(count(*back, 0x56F3), 1u);
    ASSERT_EQ(eOk, b.setAnnotationFlag(false));
    EXPECT_EQ(count(*back, 0x56F3), 0u);
    OdDgElementPtr again = rereadNode(back);
    EXPECT_FALSE(asNode(again).getAnnotationFlag());
    EXPECT_TRUE(asNode(again).getTabStops().empty());
    EXPECT_TRUE(asNode(again).getWhiteSpaceCodes().empty());
  }
}

TEST_F(TextLinkageSave, ANodeIndentedOnlyByItsFirstIndentKeepsItsLinkage)
{
  const struct
  {
    double first, second;
    std::vector<double> tabs;
    bool kept;
  } cases[] = {{5.0, 0.0, {}, true}, {0.0, 0.0, {}, false}, {1e-11, -1e-11, {}, false}, {0.0, 0.0, {2.0}, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.first);
    OdDgElementPtr e = newNode(false);
    OdDgTextNodeElement& n = asNode(e);
    ASSERT_EQ(eOk, n.setSecondIndent(3.0));   // a linkage to begin with
    ASSERT_EQ(count(*e, 0x5810), 1u);
    ASSERT_EQ(eOk, n.setSecondIndent(c.second));
    ASSERT_EQ(eOk, n.setFirstIndent(c.first));
    ASSERT_EQ(eOk, n.setTabStops(c.tabs));
    ASSERT_EQ(count(*e, 0x5810), c.kept ? 1u : 0u);
    if (c.kept)
    {
      OdSmartPtr<OdDgTextIndentationLinkageImpl> ind =
          OdDgTextIndentationLinkageImpl::cast(odDgLinkageAt(*e, 0x5810, 0).get());
      ASSERT_FALSE(ind.isNull());
      EXPECT_EQ(ind->getFirstIndent(), c.first);
      EXPECT_EQ(ind->getTabCount(), c.tabs.size());
    }
  }
}

// A white-space code beyond 2 is stored as a tab and a tab stop that is no
// finite number reads back as 0; the node answers what it was given until
// it is read again from what was stored.
TEST_F(TextLinkageSave, ANodeAnswersItsOwnCodesAndTabStopsUntilReadFromTheStoredForm)
{
  const double inf = std::numeric_limits<double>::infinity();
  OdDgElementPtr e = newNode(true);
  OdDgTextNodeElement& n = asNode(e);
  ASSERT_EQ(eOk, n.setWhiteSpaceCodes({0, 1, 2, 7}));
  ASSERT_EQ(eOk, n.setTabStops({0.0, inf, 3.0}));
  EXPECT_EQ(n.getWhiteSpaceCodes(), (std::vector<OdUInt32>{0, 1, 2, 7}));
  EXPECT_EQ(n.getTabStops(), (std::vector<double>{0.0, inf, 3.0}));
  // Another change of the node leaves them be.
  ASSERT_EQ(eOk, n.setLineSpacing(0.5));
  EXPECT_EQ(n.getWhiteSpaceCodes(), (std::vector<OdUInt32>{0, 1, 2, 7}));
  EXPECT_EQ(n.getTabStops(), (std::vector<double>{0.0, inf, 3.0}));
  EXPECT_EQ(storedCodes(*e), (std::vector<OdUInt32>{0, 1, 2, 0}));

  // A plain copy takes them along.
  OdSmartPtr<OdDgTextNode3d> copy = OdDgTextNode3d::createObject();
  copy->copyRecordFrom(*e);
  EXPECT_EQ(copy->getWhiteSpaceCodes(), (std::vector<OdUInt32>{0, 1, 2, 7}));
  EXPECT_EQ(copy->getTabStops(), (std::vector<double>{0.0, inf, 3.0}));

  OdDgElementPtr back = rereadNode(e);
  EXPECT_EQ(asNode(back).getWhiteSpaceCodes(), (std::vector<OdUInt32>{0, 1, 2, 0}));
  EXPECT_EQ(asNode(back).getTabStops(), (std::vector<double>{0.0, 0.0, 3.0}));
}

TEST_F(TextLinkageSave, ANodeRefillsItsFirstWhiteSpaceLinkageAndKeepsABitMaskBeforeIt)
{
  OdDgElementPtr e = newNode(false);
  OdDgTextNodeElement& n = asNode(e);
  lk::Bytes mask;
  lk::put16(mask, 2);   // mask type
  lk::put16(mask, 16);  // bit count
  lk::put16(mask, 1);   // words
  lk::put16(mask, 0xA5A5);
  ASSERT_EQ(eOk, e->addRawLinkage(0x56D3, mask.data(), mask.size()));
  const lk::Bytes maskWhole = *e->linkages().linkages(0x56D3)[0];
  OdSmartPtr<OdDgTextWhiteSpaceLinkageImpl> w = OdDgTextWhiteSpaceLinkageImpl::createObject();
  w->setCodes({2, 2, 1, 0, 0, 1});
  ASSERT_EQ(eOk, odDgAppendLinkage(*e, *w));
  // Read from the linkages put there.
  EXPECT_EQ(n.getWhiteSpaceCodes(), (std::vector<OdUInt32>{2, 2, 1, 0, 0, 1}));

  const struct
  {
    std::vector<OdUInt32> codes;
    std::size_t linkages;
  } cases[] = {{{0, 1}, 2u}, {{}, 1u}, {{2}, 2u}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.codes.size());
    ASSERT_EQ(eOk, n.setWhiteSpaceCodes(c.codes));
    ASSERT_EQ(count(*e, 0x56D3), c.linkages);
    bool maskKept = false;
    for (const OdDgLinkageBytes* raw : e->linkages().linkages(0x56D3))
      maskKept = maskKept || *raw == maskWhole;
    EXPECT_TRUE(maskKept);
    EXPECT_EQ(storedCodes(*e), c.codes);
    EXPECT_EQ(asNode(rereadNode(e)).getWhiteSpaceCodes(), c.codes);
  }
}

// Linkages changed by another route than the node's own setters: an
// indentation comes in the units of the element's scale, and none left
// clears the indents and tab stops.
TEST_F(TextLinkageSave, ANodeTakesIndentationChangedByAnotherRouteAtItsScale)
{
  OdDgElementPtr e = newNode(false);
  OdDgTextNodeElement& n = asNode(e);
  ASSERT_EQ(eOk, n.setFirstIndent(9.0));
  ASSERT_EQ(eOk, n.setTabStops({9.0}));
  odDgSetElementScaleFactor(e.get(), 2.0);
  ASSERT_EQ(e->removeLinkages(0x5810), 1u);
  OdSmartPtr<OdDgTextIndentationLinkageImpl> ind = OdDgTextIndentationLinkageImpl::createObject();
  ind->setFirstIndent(1.5);
  ind->setSecondIndent(0.25);
  ind->addTab(3.0);
  ind->addTab(1.0);
  ASSERT_EQ(eOk, odDgAppendLinkage(*e, *ind));
  EXPECT_EQ(n.getFirstIndent(), 3.0);
  EXPECT_EQ(n.getSecondIndent(), 0.5);
  EXPECT_EQ(n.getTabStops(), (std::vector<double>{6.0, 2.0}));

  ASSERT_EQ(e->removeLinkages(0x5810), 1u);
  EXPECT_EQ(n.getFirstIndent(), 0.0);
  EXPECT_EQ(n.getSecondIndent(), 0.0);
  EXPECT_TRUE(n.getTabStops().empty());

  // A node read from a file takes the stored values as they are, and so
  // does a node whose own record is read again (as an undo does).
  ASSERT_EQ(eOk, odDgAppendLinkage(*e, *ind));
  OdDgElementPtr back = rereadNode(e);
  EXPECT_EQ(asNode(back).getFirstIndent(), 1.5);
  EXPECT_EQ(asNode(back).getTabStops(), (std::vector<double>{3.0, 1.0}));
  OdDgByteArray bytes;
  e->writeRecord(bytes);
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  e->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  e->setOpenMode(kDgForWrite);
  EXPECT_EQ(n.getFirstIndent(), 1.5);
  EXPECT_EQ(n.getSecondIndent(), 0.25);
  EXPECT_EQ(n.getTabStops(), (std::vector<double>{3.0, 1.0}));
}

// A text whose indentation or white-space linkage is removed through the
// element forgets those values at once, and a later change of the text
// does not write them back.
TEST_F(TextLinkageSave, LinkagesRemovedThroughTheElementStayRemovedAfterTheNextChange)
{
  for (bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD);
    OdDgElementPtr e = threeD ? OdDgElementPtr(dgtext::text3d(L"AB").get()) : OdDgElementPtr(dgtext::text2d(L"AB").get());
    OdDgTextElement& t = asText(e);
    ASSERT_EQ(eOk, t.setFirstIndent(0.5));
    ASSERT_EQ(eOk, t.setTabStops({1.0, 2.0}));
    ASSERT_EQ(eOk, t.setWhiteSpaceValues({0, 1}));
    ASSERT_EQ(count(*e, 0x5810), 1u);
    ASSERT_EQ(count(*e, 0x56D3), 1u);

    ASSERT_EQ(e->removeLinkages(0x5810), 1u);
    EXPECT_FALSE(t.hasIndentation());
    EXPECT_EQ(t.getIndentFirst(), 0.0);
    EXPECT_TRUE(t.getTabStops().empty());
    ASSERT_EQ(e->removeLinkages(0x56D3), 1u);
    EXPECT_TRUE(t.getWhiteSpaceValues().empty());

    ASSERT_EQ(eOk, t.setText(L"ABC"));
    EXPECT_EQ(count(*e, 0x5810), 0u);
    EXPECT_EQ(count(*e, 0x56D3), 0u);
    OdDgElementPtr back = threeD ? OdDgElementPtr(reread(static_cast<OdDgText3d&>(*e)).get())
                                 : OdDgElementPtr(reread(static_cast<OdDgText2d&>(*e)).get());
    EXPECT_FALSE(asText(back).hasIndentation());
    EXPECT_TRUE(asText(back).getWhiteSpaceValues().empty());
  }
}

// Linkages added through the element: an indentation in the units of the
// element's scale, white-space codes as stored; a record read again takes
// the stored indentation as it is.
TEST_F(TextLinkageSave, ATextTakesLinkagesAddedThroughTheElementAtItsScale)
{
  OdDgElementPtr e = dgtext::text2d(L"AB").get();
  OdDgTextElement& t = asText(e);
  ASSERT_EQ(eOk, t.setFirstIndent(9.0));
  odDgSetElementScaleFactor(e.get(), 2.0);
  ASSERT_EQ(e->removeLinkages(0x5810), 1u);
  OdSmartPtr<OdDgTextIndentationLinkageImpl> ind = OdDgTextIndentationLinkageImpl::createObject();
  ind->setFirstIndent(1.5);
  ind->setSecondIndent(0.25);
  ind->addTab(3.0);
  ASSERT_EQ(eOk, odDgAppendLinkage(*e, *ind));
  EXPECT_TRUE(t.hasIndentation());
  EXPECT_EQ(t.getIndentFirst(), 3.0);
  EXPECT_EQ(t.getIndentSecond(), 0.5);
  EXPECT_EQ(t.getTabStops(), (std::vector<double>{6.0}));

  OdSmartPtr<OdDgTextWhiteSpaceLinkageImpl> w = OdDgTextWhiteSpaceLinkageImpl::createObject();
  w->setCodes({2, 1, 0});
  ASSERT_EQ(eOk, odDgAppendLinkage(*e, *w));
  EXPECT_EQ(t.getWhiteSpaceValues(), (std::vector<OdUInt32>{2, 1, 0}));

  OdDgByteArray bytes;
  e->writeRecord(bytes);
  OdDgRecordKey key;
  key.read(bytes.data(), bytes.size(), 0);
  e->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
  e->setOpenMode(kDgForWrite);
  EXPECT_EQ(t.getIndentFirst(), 1.5);
  EXPECT_EQ(t.getTabStops(), (std::vector<double>{3.0}));
}

// The attribute part stands in the first linkage of its id only: a second
// one keeps its place behind it, a part with nothing to hold takes the
// first away, and a part already stored leaves the element untouched.
TEST_F(TextLinkageSave, TheAttributePartTakesOnlyTheFirstLinkageOfItsId)
{
  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"AB");
  const lk::Bytes maskWhole = addBitMask(*t);
  ASSERT_EQ(count(*t, 0x56D3), 1u);
  t->removeLinkages(CDGAttribText::kPrimaryId);

  const auto partWith = [](double wrap) {
    CDGAttribText part;
    part.setExtFlag19(1);
    part.setDouble5(wrap);
    return part;
  };
  const auto stored = [](const CDGAttribText& part) {
    CDGAttribText packed = part;
    OdDgTextPropertyBlock block;
    odDgUnpackTextProperties(packed, block);
    odDgPackTextProperties(block, packed);
    return packed.writeLinkage();
  };
  const CDGAttribText a = partWith(6.0), b = partWith(9.0), c = partWith(12.0), none;
  ASSERT_TRUE(none.holdsNothing());
  const lk::Bytes second = stored(b), storedA = stored(a), storedC = stored(c);
  // The second linkage as the element keeps it (its header word is the
  // element's own).
  lk::Bytes secondKept;

  const struct
  {
    const char* what;
    const CDGAttribText* part;
    bool second;  // a second linkage of the id is added before the part
    std::vector<const lk::Bytes*> after;
    bool modified;  // false: the element's linkages are left as they are
  } cases[] = {
      {"added where there is none", &a, false, {&storedA}, true},
      {"the same again", &a, false, {&storedA}, false},
      {"a second linkage behind it", &a, true, {&storedA, &secondKept}, false},
      {"another part replaces the first", &c, false, {&storedC, &secondKept}, true},
      {"an empty part takes the first away", &none, false, {&secondKept}, true},
      {"and then the next one", &none, false, {}, true},
      {"nothing to take", &none, false, {}, false},
  };
  // The element keeps its own header word (it marks a linkage it was
  // given as changed): the id and the values after it are compared.
  const auto body = [](const lk::Bytes& l) { return lk::Bytes(l.begin() + 2, l.end()); };
  for (const auto& k : cases)
  {
    SCOPED_TRACE(k.what);
    if (k.second)
    {
      ASSERT_EQ(eOk, t->addRawLinkage(CDGAttribText::kPrimaryId, second.data() + 4, second.size() - 4));
      ASSERT_EQ(count(*t, CDGAttribText::kPrimaryId), 2u);
      secondKept = *t->linkages().linkages(CDGAttribText::kPrimaryId)[1];
    }
    t->setModified(false);
    const OdUInt64 stamp = t->linkages().stamp();
    OdDgTextPropertyBlock block;
    CDGAttribText part = *k.part;
    odDgUnpackTextProperties(part, block);
    ASSERT_EQ(eOk, odDgStoreTextProperties(*t, part, block));
    std::vector<lk::Bytes> now;
    for (const OdDgLinkageBytes* l : t->linkages().linkages(CDGAttribText::kPrimaryId))
      now.push_back(body(*l));
    std::vector<lk::Bytes> after;
    for (const lk::Bytes* l : k.after)
      after.push_back(body(*l));
    EXPECT_EQ(now, after);
    EXPECT_EQ(t->isModified(), k.modified);
    // Left alone means not taken away and added back either.
    if (!k.modified)
      EXPECT_EQ(t->linkages().stamp(), stamp);
    ASSERT_EQ(count(*t, 0x56D3), 1u);
    EXPECT_EQ(*t->linkages().linkages(0x56D3)[0], maskWhole);
  }
}
