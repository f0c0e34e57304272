// Tag elements: values by type, the text they show, their definition, text
// settings and mirrors, their drawing and extents; tags.dgn and
// problem_dims.dgn as the files hold them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/DgnLoadedElements.h"
#include "cells/DgSharedCellElements.h"
#include "database/DgDatabase.h"
#include "elements/DgElementReactor.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"
#include "elements/DgLayerOverrides.h"
#include "levels/DgLevelClasses.h"
#include "linkages/DgDependencyStore.h"
#include "tables/DgTables.h"
#include "tags/DgTagElements.h"
#include "OdAnsiString.h"
#include "OdError.h"

namespace
{
using dbtest::codeOf;

// Fixture for all tests in the document. The base supplies db and services, and gtest builds a new
// fixture object for each test, so elements that one test adds are not seen by the next.
class TagElements : public dbtest::FreshDatabase
{
protected:
  // The set is named before it joins the table. The pointer returned is the very object that was
  // added, so callers can go on adding definitions to it and use its element id.
  OdDgTagDefinitionSetPtr addSet(const OdString& name)
  {
    OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::createObject();
    set->setName(name);
    db->getTagDefinitionSetTable(kDgOpenForWrite)->add(set.get());
    return set;
  }
  // Gives a tag that lives in the active model and therefore has an element id. Tests that need no
  // database use a loose tag from createObject() instead, and some setters treat the two
  // differently, set3dFlag among them.
  OdDgTagElementPtr addTag()
  {
    OdDgTagElementPtr tag = OdDgTagElement::createObject();
    OdDgModelPtr model = db->getActiveModelId().safeOpenObject();
    model->addElement(tag.get());
    return tag;
  }
  // Counts the 0x56D0 linkages that belong to application 10007, whose number is read low byte
  // first from bytes 4 and 5: 0x17 | 0x27 << 8 = 23 + 9984 = 10007.
  static std::size_t setLinkages(const OdDgElement& e)
  {
    std::size_t n = 0;
    // The size test stands before the byte reads, so a linkage shorter than six bytes is passed
    // over without being indexed. The boolean adds 0 or 1 to the count.
    for (const OdDgLinkageBytes* l : e.linkages().linkages(0x56D0))
      n += l->size() >= 6 && ((*l)[4] | ((*l)[5] << 8)) == 10007;
    return n;
  }
};

TEST_F(TagElements, AChangeOfTypeStartsAFreshValueAndABadTypeChangesNothing)
{
  OdDgTagElementPtr tag = OdDgTagElement::createObject();
  EXPECT_EQ(tag->getValueType(), kDgTagInt32);
  tag->setLongValue(7);
  // Codes on both sides of the accepted types are refused. The 7 stored above must still be there
  // afterwards, which shows that the check comes before the old value is dropped.
  EXPECT_EQ(codeOf([&] { tag->setValueType(6); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { tag->setValueType(0); }), eInvalidInput);
  EXPECT_EQ(tag->getLongValue(), 7);
  // Naming the type the tag already has is not a change, so the value stays.
  tag->setValueType(kDgTagInt32);
  EXPECT_EQ(tag->getLongValue(), 7);
  // Each row starts from the type left by the row before, so every step is a real change of type.
  // The last row leaves the tag binary, and the refusals after the loop depend on that.
  const struct
  {
    OdUInt16 type;
    std::function<void(const OdDgTagElement&)> fresh;
  } cases[] = {
    {kDgTagString, [](const OdDgTagElement& t) { EXPECT_TRUE(t.getStringValue().isEmpty()); }},
    {kDgTagShort, [](const OdDgTagElement& t) { EXPECT_EQ(t.getShortValue(), 0); }},
    {kDgTagDouble, [](const OdDgTagElement& t) { EXPECT_EQ(t.getDoubleValue(), 0.0); }},
    {kDgTagBinary, [](const OdDgTagElement& t) { EXPECT_EQ(t.getBinarySize(), 0u); }},
  };
  for (const auto& c : cases)
  {
    tag->setValueType(c.type);
    EXPECT_EQ(tag->getValueType(), c.type);
    c.fresh(*tag);
  }
  // Strict setters refuse another type.
  EXPECT_EQ(codeOf([&] { tag->setLongValue(1); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { tag->setStringValue(L"x"); }), eInvalidInput);
  // The getter is as strict as the setters: asking a binary tag for a short raises an error and
  // does not convert.
  EXPECT_EQ(codeOf([&] { tag->getShortValue(); }), eInvalidInput);
}

TEST_F(TagElements, TheValueTextFollowsTheType)
{
  OdDgTagElementPtr tag = OdDgTagElement::createObject();
  // Needed for every row below: a tag that does not show its value answers with its definition's
  // name instead.
  tag->setValueShown(true);
  // One tag runs through all rows. Unlike setLongValue or setStringValue, the setters used here
  // switch the type themselves, so going from double to short to string raises nothing. Whole
  // doubles lose their decimal point (3.0 gives "3") but keep their zeros (100.0 gives "100"), and
  // binary data has no text.
  const struct
  {
    std::function<void(OdDgTagElement&)> set;
    const wchar_t* text;
  } cases[] = {
    {[](OdDgTagElement& t) { t.setDouble(2.5); }, L"2.5"},
    {[](OdDgTagElement& t) { t.setDouble(3.0); }, L"3"},
    {[](OdDgTagElement& t) { t.setDouble(100.0); }, L"100"},
    {[](OdDgTagElement& t) { t.setDouble(0.0); }, L"0"},
    {[](OdDgTagElement& t) { t.setInt16(-1); }, L"-1"},
    {[](OdDgTagElement& t) { t.setInt32(123456); }, L"123456"},
    {[](OdDgTagElement& t) { t.setString(L"Carole"); }, L"Carole"},
    {[](OdDgTagElement& t) { t.setBinaryData({1, 2}); }, L""},
  };
  for (const auto& c : cases)
  {
    c.set(*tag);
    EXPECT_EQ(tag->getValueText(), OdString(c.text));
  }
}

TEST_F(TagElements, ATagNotShowingItsValueShowsItsDefinitionsName)
{
  OdDgTagDefinitionSetPtr set = addSet(L"title");
  set->addDefinition(kDgTagString, L"name")->setString(L"nobody");
  OdDgTagElementPtr tag = addTag();
  // Entry 0 is the first definition added to the set. Naming it also gives the tag that
  // definition's type and its default, which is why the tag reads "nobody" without having been
  // given a value.
  tag->setTagDefinition(set->elementId(), 0);
  EXPECT_EQ(tag->getStringValue(), OdString(L"nobody"));
  EXPECT_FALSE(tag->isValueShown());
  EXPECT_EQ(tag->getValueText(), OdString(L"name"));
  tag->setValueShown(true);
  EXPECT_EQ(tag->getValueText(), OdString(L"nobody"));
  OdDgElementId setId;
  // Starts at 9 so that the 0 expected below can only come from getTagDefinition writing it.
  OdUInt16 definitionId = 9;
  tag->getTagDefinition(setId, definitionId);
  EXPECT_EQ(setId, set->elementId());
  EXPECT_EQ(definitionId, 0);
}

// Entry 0 of the set is a double and entry 1 is binary. The count of set linkages has to stay at
// one through repeated, changed and refused definitions alike.
TEST_F(TagElements, SettingTheDefinitionReplacesItsLinkageAndChecksFirst)
{
  OdDgTagDefinitionSetPtr set = addSet(L"s");
  set->addDefinition(kDgTagDouble, L"d")->setDouble(1.5);
  OdDgTagDefinitionPtr bytes = set->addDefinition(kDgTagBinary, L"b");
  bytes->setBinaryData({1, 2, 3});
  OdDgTagElementPtr tag = addTag();
  tag->setTagDefinition(set->elementId(), 0);
  // The same call twice on purpose: if the linkage were appended instead of replaced, the count
  // below would be 2.
  tag->setTagDefinition(set->elementId(), 0);
  EXPECT_EQ(setLinkages(*tag), 1u);
  EXPECT_EQ(tag->getDoubleValue(), 1.5);
  // A binary definition starts the tag with no bytes, whatever its default.
  tag->setTagDefinition(set->elementId(), 1);
  EXPECT_EQ(tag->getValueType(), kDgTagBinary);
  EXPECT_EQ(tag->getBinarySize(), 0u);
  // The set has entries 0 and 1 only, so 5 is out of range. The next call passes the id of a tag
  // where a set is wanted. After both failures the tag must still be binary with its one linkage,
  // so nothing may be altered before the checks have passed.
  EXPECT_EQ(codeOf([&] { tag->setTagDefinition(set->elementId(), 5); }), eInvalidIndex);
  EXPECT_EQ(codeOf([&] { tag->setTagDefinition(tag->elementId(), 0); }), eNotThatKindOfClass);
  EXPECT_EQ(tag->getValueType(), kDgTagBinary);
  EXPECT_EQ(setLinkages(*tag), 1u);
}

// The set is element-id dependency data of its own application, marked 2;
// naming another set rewrites that dependency where it stands, so the
// record's other dependencies keep their order.
TEST_F(TagElements, TheSetDependencyIsRewrittenInItsPlace)
{
  OdDgTagDefinitionSetPtr first = addSet(L"first"), second = addSet(L"second");
  first->addDefinition(kDgTagShort, L"n");
  second->addDefinition(kDgTagShort, L"m");
  OdDgTagElementPtr tag = addTag();
  tag->setTagDefinition(first->elementId(), 0);
  // A dependency of another application, number 3 in the first two bytes, added after the tag's
  // own. That fixes the order that check() looks for: 10007 at node 0 and 3 at node 1. If the
  // set's linkage were removed and appended again, the two would change places.
  const OdUInt8 other[] = {3, 0, 0, 0, 0x00, 0x01, 1, 0, 77, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(tag->addRawLinkage(0x56D0, other, sizeof other), eOk);

  // An ASSERT that fails in here leaves only this lambda, not the test. The SCOPED_TRACE at each
  // call tells which of the two ways of naming the set went wrong.
  const auto check = [&](const OdDgTagDefinitionSetPtr& set, OdUInt16 entry) {
    const std::vector<const OdDgLinkageBytes*> run = tag->linkages().linkages(0x56D0);
    ASSERT_EQ(run.size(), 2u);
    EXPECT_EQ(OdDgDependencyLinkageData::findNodeByAppId(tag->linkages(), 10007), 0);
    EXPECT_EQ(OdDgDependencyLinkageData::findNodeByAppId(tag->linkages(), 3), 1);
    // Application 10007, value 0, flags 0x0200 (root type 0), one id.
    ASSERT_GE(run[0]->size(), 20u);
    EXPECT_EQ(OdDgLinkageBytes(run[0]->begin() + 4, run[0]->begin() + 12),
              (OdDgLinkageBytes{0x17, 0x27, 0, 0, 0x00, 0x02, 1, 0}));
    OdSmartPtr<OdDgDepLinkageElementIdImpl> d = OdDgDepLinkageElementIdImpl::findByAppId(tag->linkages(), 10007);
    ASSERT_FALSE(d.isNull());
    ASSERT_EQ(d->getCount(), 1u);
    EXPECT_EQ(d->getItemAt(0), set->elementId().getHandle());
    // The mark 2 sits in bits 8 and 9 of the flags word: 0x0200 >> 8 = 2.
    EXPECT_EQ(d->getBits8To9(), 2u);
    OdDgElementId setId;
    OdUInt16 definitionId = 9;
    tag->getTagDefinitionId(setId, definitionId);
    EXPECT_EQ(setId, set->elementId());
    EXPECT_EQ(definitionId, entry);
  };
  {
    SCOPED_TRACE("set named by definition");
    tag->setTagDefinition(second->elementId(), 0);
    check(second, 0);
  }
  {
    SCOPED_TRACE("set named by id");
    // Entry 3 does not exist in this set, which holds one definition. This setter stores the
    // number as given, whereas setTagDefinition looks the definition up and refuses an unknown
    // entry.
    tag->setTagDefinitionId(first->elementId(), 3);
    check(first, 3);
  }
}

TEST_F(TagElements, StringValuesAreBoundedAndKeepEveryCharacter)
{
  OdDgTagElementPtr tag = OdDgTagElement::createObject();
  // U+1F600 needs two units where wchar_t has 16 bits, so a string cut or converted unit by unit
  // would not come back equal.
  tag->setString(L"a\U0001F600b");
  EXPECT_EQ(tag->getString(), OdString(L"a\U0001F600b"));
  // The longest string taken has 65534 characters. One more is refused, and the earlier value
  // stays in place.
  EXPECT_EQ(codeOf([&] { tag->setString(OdString(std::wstring(65535, L'x').c_str())); }), eInvalidInput);
  EXPECT_EQ(tag->getString(), OdString(L"a\U0001F600b"));
  tag->setString(OdString(std::wstring(65534, L'x').c_str()));
  EXPECT_EQ(tag->getString().getLength(), 65534);
}

TEST_F(TagElements, JustificationCodesUpToFourteenAreTaken)
{
  OdDgTagElementPtr tag = OdDgTagElement::createObject();
  // Setting a code also turns the used flag on, even for code 0.
  tag->setJustification(0);
  EXPECT_TRUE(tag->isJustificationUsed());
  for (OdUInt16 code : {7, 14})
  {
    tag->setJustification(code);
    EXPECT_EQ(tag->getJustification(), code);
  }
  // Larger codes change nothing, the used flag neither.
  tag->setJustificationUsed(false);
  for (OdUInt16 code : {15, 16, 20, 24, 31})
  {
    tag->setJustification(code);
    EXPECT_EQ(tag->getJustification(), 14);
    EXPECT_FALSE(tag->isJustificationUsed());
  }
  // A height of zero raises an error, unlike a justification code out of range, which is ignored
  // without one.
  EXPECT_EQ(codeOf([&] { tag->setHeight(0.0); }), eInvalidInput);
}

TEST_F(TagElements, MirrorsNegateA2dMultiplierOnceAndTurnA3dTag)
{
  OdDgTagElementPtr tag = OdDgTagElement::createObject();
  tag->setWidth(6.0);
  // In a 2d tag the mirror is kept as the sign of the width, so 6 becomes -6. Setting it again
  // must leave -6: the call states a condition and does not toggle it. Clearing it brings 6 back.
  tag->setMirroredInX(true);
  EXPECT_TRUE(tag->isMirroredInX());
  EXPECT_DOUBLE_EQ(tag->getWidth(), -6.0);
  tag->setMirroredInX(true);
  EXPECT_DOUBLE_EQ(tag->getWidth(), -6.0);
  tag->setMirroredInX(false);
  EXPECT_DOUBLE_EQ(tag->getWidth(), 6.0);

  OdDgTagElementPtr solid = OdDgTagElement::createObject();
  solid->set3dFlag(true);
  ASSERT_TRUE(solid->getPropertyBit11());
  solid->setMirroredInY(true);
  // diag(1, -1, -1): a half turn about x.
  const OdGeQuaternion q = solid->getRotation3d();
  EXPECT_NEAR(std::fabs(q.x), 1.0, 1e-12);
  EXPECT_NEAR(q.w, 0.0, 1e-12);
  // Had the second call turned the tag once more, two half turns would make a full one and x would
  // fall to 0.
  solid->setMirroredInY(true);
  EXPECT_NEAR(std::fabs(solid->getRotation3d().x), 1.0, 1e-12);
  // A tag in a database keeps its form.
  OdDgTagElementPtr resident = addTag();
  resident->set3dFlag(true);
  EXPECT_FALSE(resident->getPropertyBit11());
}

TEST_F(TagElements, AHiddenTagDrawsNothingAndHasNoExtents)
{
  OdDgTagElementPtr tag = addTag();
  tag->setString(L"X");
  tag->setValueShown(true);
  tag->setWidth(1.0);
  tag->setHeight(1.0);
  OdGeExtents3d box;
  // Shows that this tag has extents while visible, so the failure after hiding comes from the
  // hidden flag alone.
  EXPECT_EQ(tag->subGetGeomExtents(box), eOk);
  tag->setHidden(1);
  dgntest::KeepingDraw draw;
  // Returning true means that the drawing is complete, not that something was drawn. A hidden tag
  // reports true with an empty recording.
  EXPECT_TRUE(tag->worldDraw(&draw));
  EXPECT_TRUE(draw.drawn().empty());
  EXPECT_EQ(tag->subGetGeomExtents(box), eInvalidExtents);
  EXPECT_FALSE(tag->isVisibleInView(OdDgElementId()));
}

TEST_F(TagElements, UnderlineAndOverlineRunTheTextsLength)
{
  OdDgTagElementPtr tag = addTag();
  tag->setString(L"ABC");
  tag->setValueShown(true);
  tag->setWidth(2.0);
  tag->setHeight(2.0);
  tag->setOrigin(OdGePoint3d(10, 20, 0));
  // With no rotation both lines lie level in world coordinates, and the filter below relies on
  // that.
  tag->setRotation2d(0.0);
  tag->setUnderlineFlag(true);
  tag->setUnderlineSpacing(-0.5);
  tag->setOverlined(true);
  dgntest::KeepingDraw draw;
  EXPECT_TRUE(tag->worldDraw(&draw));
  std::vector<dgntest::DrawnPrimitive> lines;
  // Picks level two-point polylines that start at the origin's x of 10. The first two are taken in
  // drawing order, so the underline must be drawn before the overline.
  for (const dgntest::DrawnPrimitive& p : draw.drawn())
    if (p.kind == "polyline" && p.points.size() == 2 && std::fabs(p.points[0].y - p.points[1].y) < 1e-9 &&
        std::fabs(p.points[0].x - 10) < 1e-9)
      lines.push_back(p);
  ASSERT_GE(lines.size(), 2u);
  // The underline lies at the spacing from the origin, 20 - 0.5 = 19.5. The overline lies at 1.1
  // times the height above it, 20 + 2.2 = 22.2.
  EXPECT_NEAR(lines[0].points[0].y, 20 - 0.5, 1e-9);
  EXPECT_NEAR(lines[1].points[0].y, 20 + 1.1 * 2.0, 1e-9);
  EXPECT_GT(lines[0].points[1].x, 10.0);
  EXPECT_NEAR(lines[0].points[1].x, lines[1].points[1].x, 1e-9);
}

TEST_F(TagElements, JustifiedExtentsMoveAlongTheWorldAxes)
{
  OdDgTagElementPtr tag = addTag();
  tag->setString(L"AB");
  tag->setValueShown(true);
  tag->setWidth(1.0);
  tag->setHeight(2.0);
  tag->setOrigin(OdGePoint3d(100, 0, 0));
  OdGeExtents3d plain, centred;
  ASSERT_EQ(tag->subGetGeomExtents(plain), eOk);
  tag->setJustification(5);   // right: x − W with W = width × characters
  ASSERT_EQ(tag->subGetGeomExtents(centred), eOk);
  // With a width of 1 and two characters W is 2, so the box moves 2 to the left and its lower edge
  // stays where it was.
  EXPECT_NEAR(plain.minPoint().x - centred.minPoint().x, 2.0, 1e-9);
  EXPECT_NEAR(plain.minPoint().y, centred.minPoint().y, 1e-9);
}

// ---------------------------------------------------------------------------
// The test data

std::string fileNamed(const char* name)
{
  // Matches the end of the path. Callers pass a leading slash, so "/tags.dgn" cannot match a
  // longer file name that merely ends in tags.dgn.
  for (const std::string& path : dbtest::v8TestFiles())
    if (path.size() >= std::strlen(name) && path.compare(path.size() - std::strlen(name), std::string::npos, name) == 0)
      return path;
  // An empty path tells the caller that the file is absent, and the tests then skip instead of
  // failing.
  return std::string();
}

std::vector<OdDgTagElementPtr> tagsOf(OdDgDatabase* db)
{
  std::vector<OdDgTagElementPtr> tags;
  // The cast gives null for elements of other classes, so only tags are collected. The list holds
  // smart pointers, which keep the tags alive while a test changes or draws them.
  dgntest::forEachLoadedElement(db, [&](const OdDgElementPtr& e) {
    if (OdDgTagElementPtr t = OdDgTagElement::cast(e.get()))
      tags.push_back(t);
  });
  return tags;
}

TEST_F(TagElements, TheTagsDrawingShowsCaroleOnce)
{
  const std::string path = fileNamed("/tags.dgn");
  if (path.empty())
    GTEST_SKIP() << "test data absent";
  db->readFile(OdString(path.c_str()));
  const std::vector<OdDgTagElementPtr> tags = tagsOf(db.get());
  ASSERT_EQ(tags.size(), 4u);
  int carole = 0, empty = 0;
  for (const OdDgTagElementPtr& tag : tags)
  {
    OdDgElementId setId;
    OdUInt16 definitionId = 0;
    tag->getTagDefinition(setId, definitionId);
    OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::cast(setId.openObject().get());
    ASSERT_FALSE(set.isNull());
    EXPECT_EQ(set->getName(), OdString(L"title"));
    EXPECT_FALSE(tag->getAssociationId().isNull());
    EXPECT_EQ(tag->getValueType(), kDgTagString);
    dgntest::KeepingDraw draw;
    tag->worldDraw(&draw);
    if (tag->getStringValue() == OdString(L"Carole"))
    {
      ++carole;
      EXPECT_EQ(definitionId, 1);
      EXPECT_NEAR(tag->getOrigin().x, 14646.85, 0.01);
      EXPECT_NEAR(tag->getOrigin().y, 30433.55, 0.01);
      // Only the size of the height is compared here; its sign is left open.
      EXPECT_NEAR(std::fabs(tag->getHeight()), 2500.0, 1e-6);
      EXPECT_EQ(tag->getValueText(), OdString(L"Carole"));
      EXPECT_FALSE(draw.drawn().empty());
      OdGeExtents3d box;
      ASSERT_EQ(tag->subGetGeomExtents(box), eOk);
      EXPECT_GE(box.maxPoint().y - box.minPoint().y, 2500.0 - 1e-6);
      EXPECT_GT(box.maxPoint().x - box.minPoint().x, 2500.0);
      // Drawn once, as text, at the origin moved by the offset and by the
      // height for justification code 0.
      std::size_t texts = 0;
      for (const dgntest::DrawnPrimitive& p : draw.drawn())
        if (p.kind == "text" && p.text == "Carole")
        {
          ++texts;
          // The text is placed at origin plus offset, then 2500 lower, which is the tag's height.
          const OdGePoint3d at = tag->getOrigin() + tag->getOffset();
          EXPECT_NEAR(p.points[0].x, at.x, 1e-6);
          EXPECT_NEAR(p.points[0].y, at.y - 2500.0, 1e-6);
        }
      EXPECT_EQ(texts, 1u);
    }
    else
    {
      ++empty;
      EXPECT_TRUE(tag->getStringValue().isEmpty());
      EXPECT_TRUE(tag->getValueText().isEmpty());
      std::size_t marks = 0;
      // Two-point polylines are allowed for a tag with an empty value. Anything else, such as text
      // or a longer polyline, counts as a mark and fails.
      for (const dgntest::DrawnPrimitive& p : draw.drawn())
        marks += p.kind != "polyline" || p.points.size() != 2;
      EXPECT_EQ(marks, 0u);
    }
  }
  EXPECT_EQ(carole, 1);
  EXPECT_EQ(empty, 3);
}

TEST_F(TagElements, ProblemDimsHoldsItsTagsInTheModelAndItsCells)
{
  const std::string path = fileNamed("/problem_dims.dgn");
  if (path.empty())
    GTEST_SKIP() << "test data absent";
  db->readFile(OdString(path.c_str()));
  const std::vector<OdDgTagElementPtr> tags = tagsOf(db.get());
  EXPECT_EQ(tags.size(), 576u);
  // The counters split the 576 tags into 280 in the model and 296 in shared cell definitions. The
  // last two counters must reach the same totals, which proves that every model tag is 2d and
  // shows its value and every definition tag is 3d and does not.
  int inModel = 0, inDefinitions = 0, shownInModel = 0, clearInDefinitions = 0;
  std::map<std::wstring, int> values;
  for (const OdDgTagElementPtr& tag : tags)
  {
    const bool definition = tag->isInSharedCellDefinition();
    inDefinitions += definition;
    inModel += !definition;
    shownInModel += !definition && !tag->is3d() && tag->isValueShown();
    if (!definition)
    {
      // Each tag of the model hangs on a shared cell reference, which
      // carries its reactor.
      OdDgElementPtr host = tag->getAssociatedElementId().openObject();
      ASSERT_FALSE(host.isNull());
      EXPECT_TRUE(host->isKindOf(OdDgSharedCellReference::desc()));
      // It is enough that one of the host's reactors is a tag association; the host may carry
      // others.
      bool carried = false;
      for (const OdDgElementReactorPtr& r : host->getReactors())
        carried = carried || dynamic_cast<OdDgTagAssociationReactor*>(r.get()) != nullptr;
      EXPECT_TRUE(carried);
    }
    clearInDefinitions += definition && tag->is3d() && !tag->isValueShown();
    if (tag->getValueType() == kDgTagString)
      ++values[tag->getStringValue().c_str()];
  }
  EXPECT_EQ(inModel, 280);
  EXPECT_EQ(inDefinitions, 296);
  EXPECT_EQ(shownInModel, 280);
  EXPECT_EQ(clearInDefinitions, 296);
  // The size is checked before the lookups below, because operator[] on a map adds a key that is
  // missing and would change the count.
  EXPECT_EQ(values.size(), 80u);
  EXPECT_EQ(values[L""], 330);
  EXPECT_EQ(values[L"E1"], 20);
}
} // namespace

#include "text/DgTextTableClasses.h"

namespace
{
TEST_F(TagElements, ATextStyleGivesItsSettingsToTheTag)
{
  OdDgTextStyleTableRecordPtr style = OdDgTextStyleTableRecord::createObject();
  style->setName(L"tags");
  db->getTextStyleTable(kDgOpenForWrite)->add(style.get());
  style->setWidth(0.6);
  style->setHeight(1.2);
  style->setSlant(0.25);
  style->setItalicFlag(true);
  style->setBoldFlag(true);
  style->setUnderlineOffset(0.1);
  OdDgTagElementPtr tag = addTag();
  // Copies the style's settings into the tag, so the style has to be filled in before this call.
  ASSERT_TRUE(tag->applyTextStyle(style->elementId()));
  EXPECT_EQ(tag->getTextStyleEntryId(), style->getEntryId());
  EXPECT_NEAR(tag->getWidth(), 0.6, 1e-9);
  EXPECT_NEAR(tag->getHeight(), 1.2, 1e-9);
  EXPECT_DOUBLE_EQ(tag->getSlant(), 0.25);
  EXPECT_TRUE(tag->getSlantFlag());
  EXPECT_TRUE(tag->getFlagBit15());
  EXPECT_NEAR(tag->getUnderlineSpacing(), 0.1, 1e-9);
  EXPECT_TRUE(tag->isJustificationUsed());
  // An id of the wrong class raises an error, while a null id on a tag outside the database just
  // answers false.
  EXPECT_EQ(codeOf([&] { tag->applyTextStyle(tag->elementId()); }), eNotThatKindOfClass);
  OdDgTagElementPtr loose = OdDgTagElement::createObject();
  EXPECT_FALSE(loose->applyTextStyle(OdDgElementId()));
}
} // namespace

#include <cstdio>
#include <unistd.h>

namespace
{
// The records of one type of a database, by handle.
std::map<OdUInt64, std::vector<OdUInt8>> recordsOf(OdDgDatabase* db, std::initializer_list<int> types)
{
  // The bytes are copied out and keyed by handle, so two databases can be compared whatever order
  // their elements load in.
  std::map<OdUInt64, std::vector<OdUInt8>> records;
  dgntest::forEachLoadedElement(db, [&](const OdDgElementPtr& e) {
    for (int t : types)
      if (e->getElementType() == t)
        records[e->elementId().getHandle()].assign(e->recordBytes().begin(), e->recordBytes().end());
  });
  return records;
}

TEST_F(TagElements, UnchangedTagsAndSetsAreSavedAsTheyWereRead)
{
  int files = 0;
  for (const char* name : {"/tags.dgn", "/problem_dims.dgn", "/GlassColor.dgn", "/AddURLLink_Test.dgn"})
  {
    const std::string path = fileNamed(name);
    if (path.empty())
      continue;
    // A missing file is passed over on its own. The test is skipped only when none of the four was
    // found.
    ++files;
    OdDgDatabasePtr read = services->createDatabase();
    read->readFile(OdString(path.c_str()));
    // Every tag draws and answers its text on the way.
    for (const OdDgTagElementPtr& tag : tagsOf(read.get()))
    {
      dgntest::KeepingDraw draw;
      tag->worldDraw(&draw);
      tag->getValueText();
    }
    // Taken after the drawing above, so what is compared is the state that goes into writeFile
    // with the state read back from it.
    const auto before = recordsOf(read.get(), {37, 38, 39});
    ASSERT_FALSE(before.empty()) << path;
    // The process id keeps test processes that run at the same time from writing the same file.
    const std::string out = "/tmp/vt_dgn_tagsave_" + std::to_string(getpid()) + ".dgn";
    read->writeFile(OdString(out.c_str()));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(out.c_str()));
    std::remove(out.c_str());
    const auto after = recordsOf(back.get(), {37, 38, 39});
    // Equal sizes together with a match for every handle rule out added records as well as lost or
    // altered ones.
    EXPECT_EQ(after.size(), before.size()) << path;
    std::size_t same = 0;
    for (const auto& r : before)
    {
      const auto it = after.find(r.first);
      // The iterator is tested first, so a handle missing from the saved file counts as a
      // difference and is not dereferenced.
      same += it != after.end() && it->second == r.second;
    }
    EXPECT_EQ(same, before.size()) << path;
  }
  if (files == 0)
    GTEST_SKIP() << "test data absent";
}
} // namespace

namespace
{
TEST_F(TagElements, TheModelOfTheTagsDrawingShowsCaroleOnce)
{
  const std::string path = fileNamed("/tags.dgn");
  if (path.empty())
    GTEST_SKIP() << "test data absent";
  db->readFile(OdString(path.c_str()));
  OdDgModelPtr model = OdDgModel::cast(db->getActiveModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  dgntest::KeepingDraw draw;
  // Here the tags are reached through the model's own drawing, not one by one. A count of 2 would
  // mean that some tag is drawn both by itself and through another element.
  model->worldDraw(&draw);
  std::size_t carole = 0;
  for (const dgntest::DrawnPrimitive& p : draw.drawn())
    carole += p.kind == "text" && p.text == "Carole";
  EXPECT_EQ(carole, 1u);
}
} // namespace

namespace
{
// Traits that keep the layers they are given, in order.
class LayerTraits : public dgntest::KeepingTraits
{
public:
  std::vector<OdDbStub*> layers;
  // A marker that is only compared, not dereferenced. It differs from any real level pointer, so a
  // test can see that the drawing put back the layer it found.
  OdDbStub* current = reinterpret_cast<OdDbStub*>(0x1);
  void setLayer(OdDbStub* l) override
  {
    layers.push_back(l);
    current = l;
  }
  OdDbStub* layer() const override { return current; }
};

class LayerDraw : public dgntest::RecordingDraw
{
public:
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  // Mutable because subEntityTraits() is const yet has to hand out traits that the drawing can
  // change.
  mutable LayerTraits traits;
};

TEST_F(TagElements, ATagOnTheDefaultLevelDrawsOnItsHostsLevelAndGivesTheTraitsBack)
{
  const std::string path = fileNamed("/problem_dims.dgn");
  if (path.empty())
    GTEST_SKIP() << "test data absent";
  db->readFile(OdString(path.c_str()));
  int substituted = 0, kept = 0;
  for (const OdDgTagElementPtr& tag : tagsOf(db.get()))
  {
    if (tag->isInSharedCellDefinition())
      continue;
    // The hosts' levels are frozen, which hides the tags on them: thawed
    // here, so that the tags draw.
    if (OdDgElementPtr h = tag->getAssociatedElementId().openObject())
      if (OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(h->getLevelId().openObject().get()))
        if (level->getFlagBit14())
        {
          // The level must be open for write before its flag changes, and the same holds for the
          // tag further down.
          level->setOpenMode(kDgForWrite);
          level->setFlagBit14(false);
        }
    OdDgElementPtr host = tag->getAssociatedElementId().openObject();
    ASSERT_FALSE(host.isNull());
    // Every other tag goes to the default level.
    if ((substituted + kept) % 2 == 0 && host->getLevelEntryId() != 64)
    {
      // The running total picks the first, third, fifth tag and so on. Tags whose host is itself
      // on level 64 are left alone, since there would be no other level to substitute.
      tag->setOpenMode(kDgForWrite);
      tag->setLevelEntryId(64);
    }
    LayerDraw draw;
    EXPECT_TRUE(tag->worldDraw(&draw));
    // Only a tag without text may leave the recording empty, so the thawed levels really do let
    // the tags draw.
    EXPECT_EQ(draw.drawn().empty(), tag->getValueText().isEmpty());
    // Worked out afresh from the levels, so it also covers tags that the file itself keeps on
    // level 64.
    const bool applies = tag->getLevelEntryId() == 64 && host->getLevelEntryId() != 64;
    if (applies)
    {
      ++substituted;
      // Exactly two layer changes: to the host's level, then back to the marker the traits started
      // with. In the other branch the layer must not be touched at all.
      ASSERT_EQ(draw.traits.layers.size(), 2u);
      EXPECT_EQ(draw.traits.layers[0], reinterpret_cast<OdDbStub*>(host->getLevelId().stub()));
      EXPECT_EQ(draw.traits.layers[1], reinterpret_cast<OdDbStub*>(0x1));
    }
    else
    {
      ++kept;
      EXPECT_TRUE(draw.traits.layers.empty());
    }
  }
  EXPECT_EQ(substituted + kept, 280);
  EXPECT_GT(substituted, 0);
}

// Traits that carry the drawing data a reference's drawing hands on.
class AuxLayerDraw : public dgntest::RecordingDraw
{
public:
  // Builds on LayerTraits and adds storage for the auxiliary data. The smart pointer holds a
  // reference to that data for as long as the traits live.
  class Traits : public LayerTraits
  {
  public:
    OdGiAuxiliaryDataPtr data;
    void setAuxData(OdGiAuxiliaryData* d) override { data = d; }
    OdGiAuxiliaryData* auxData() const override { return data.get(); }
  };
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  mutable Traits traits;
};

TEST_F(TagElements, AHostsLevelHidesItsTagsAsTheDrawingMapsIt)
{
  const std::string path = fileNamed("/problem_dims.dgn");
  if (path.empty())
    GTEST_SKIP() << "test data absent";
  db->readFile(OdString(path.c_str()));
  // A level of the file that hides nothing, to stand in for the hosts'
  // frozen ones.
  OdDgElementId openId;
  OdSmartPtr<OdDgLevelTable> levels = db->getLevelTable();
  for (OdUInt32 entry = 0; entry < 4096 && openId.isNull(); ++entry)
  {
    // An entry number with no level gives a null record, which is passed over. The loop ends at
    // the first level whose flag bit 14 is clear.
    const OdDgElementId id = levels->getAt(entry);
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(id.openObject().get());
    if (!level.isNull() && !level->getFlagBit14())
      openId = id;
  }
  ASSERT_FALSE(openId.isNull());
  int hidden = 0;
  for (const OdDgTagElementPtr& tag : tagsOf(db.get()))
  {
    // A tag with no text draws nothing on any level, so it could not tell a frozen level from an
    // open one.
    if (tag->isInSharedCellDefinition() || tag->getValueText().isEmpty())
      continue;
    OdDgElementPtr host = tag->getAssociatedElementId().openObject();
    ASSERT_FALSE(host.isNull());
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(host->getLevelId().openObject().get());
    if (level.isNull() || !level->getFlagBit14())
      continue;
    ++hidden;
    // As stored: the frozen level hides the tag.
    AuxLayerDraw plain;
    EXPECT_TRUE(tag->worldDraw(&plain));
    EXPECT_TRUE(plain.drawn().empty());
    // Drawn where the host's level stands for the open one: it shows.
    OdGiAuxDataForDgDatabasePtr aux = OdGiAuxDataForDgDatabase::createForDatabase(db.get());
    OdGiLayerOverridesForDgDatabasePtr overrides = OdGiLayerOverridesForDgDatabase::createObject();
    // Maps the host's level to the open one for this drawing only. The overrides go into the
    // auxiliary data and that into the traits, where the tag's drawing finds them; the level
    // record itself stays frozen.
    overrides->set(host->getLevelId(), openId);
    aux->setLayerOverrides(overrides.get());
    AuxLayerDraw mapped;
    mapped.traits.setAuxData(aux.get());
    EXPECT_TRUE(tag->worldDraw(&mapped));
    EXPECT_FALSE(mapped.drawn().empty());
  }
  // Without this the test would pass when no tag had a frozen host level and the loop had checked
  // nothing.
  EXPECT_GT(hidden, 0);
}
} // namespace
