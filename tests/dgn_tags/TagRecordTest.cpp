// A tag's own record: what a damaged record still answers and refuses, the
// angle a 2D tag keeps alone, the flag bits under their names, and the
// linkage operations that change its host.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgDatabase.h"
#include "elements/DgAttributeLinkage.h"
#include "elements/DgElementReactor.h"
#include "geometry/DgLinearElements.h"
#include "tables/DgTables.h"
#include "tags/DgTagElements.h"
#include "OdError.h"

namespace
{
using dbtest::codeOf;

// Offsets of the tag's fields behind its display block.
constexpr std::size_t kValueTypeAt = 106;
constexpr std::size_t kRotationAt = 152;

class TagRecord : public dbtest::FreshDatabase
{
protected:
  OdDgModelPtr model() { return db->getActiveModelId().safeOpenObject(kDgForWrite); }
  OdSmartPtr<OdDgLine2d> addLine(double length)
  {
    OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
    line->setEndPoint(OdGePoint2d(length, 0));
    model()->addElement(line.get());
    return line;
  }
  OdDgTagElementPtr addTag()
  {
    OdDgTagElementPtr tag = OdDgTagElement::createObject();
    tag->setString(L"T");
    model()->addElement(tag.get());
    return tag;
  }
  static std::size_t fieldsAt(const OdDgElement& e) { return e.displayHeader().size(); }
  static void patchDouble(OdDgElement& e, std::size_t at, double value)
  {
    OdUInt8 bytes[8];
    std::memcpy(bytes, &value, 8);
    ASSERT_TRUE(e.patchRecord(fieldsAt(e) + at, bytes, 8));
  }
  static double storedDouble(const OdDgElement& e, std::size_t at)
  {
    double d = 0.0;
    std::memcpy(&d, e.recordBytes().data() + fieldsAt(e) + at, 8);
    return d;
  }
  static std::size_t tagReactorsOn(const OdDgElementId& host)
  {
    std::size_t n = 0;
    OdDgElementPtr e = host.openObject();
    for (const OdDgElementReactorPtr& r : e->getReactors())
      n += dynamic_cast<OdDgTagAssociationReactor*>(r.get()) != nullptr;
    return n;
  }
  // How many dependency linkages of the element name the handle among
  // their element ids or as the first root of an association point.
  static std::size_t dependenciesNaming(const OdDgElement& e, OdUInt64 handle)
  {
    std::size_t n = 0;
    for (const OdDgLinkageBytes* l : e.linkages().linkages(0x56D0))
    {
      const std::size_t size = l->size();
      if (size < 12)
        continue;
      const OdUInt16 kind = static_cast<OdUInt16>((*l)[8] | ((*l)[9] << 8));
      const OdUInt16 count = static_cast<OdUInt16>((*l)[10] | ((*l)[11] << 8));
      const int root = (kind >> 10) & 0xF;
      auto handleAt = [&](std::size_t at) {
        OdUInt64 h = 0;
        for (int i = 7; i >= 0; --i)
          h = (h << 8) | (*l)[at + i];
        return h;
      };
      bool names = false;
      if (root == 0)
        for (std::size_t i = 0; i < count && 12 + 8 * (i + 1) <= size; ++i)
          names = names || handleAt(12 + 8 * i) == handle;
      else if ((root == 2 || root == 3) && size >= 28)
        names = handleAt(20) == handle;
      n += names;
    }
    return n;
  }
};

// A record whose value type does not read keeps what was read before it;
// a setter refuses it rather than write the record anew from defaults.
TEST_F(TagRecord, ADamagedRecordKeepsWhatWasReadAndRefusesChanges)
{
  OdDgTagElementPtr tag = addTag();
  tag->setOrigin(OdGePoint3d(5, 6, 7));
  tag->setHeight(2.4);
  const OdUInt8 badType[2] = {9, 0};
  ASSERT_TRUE(tag->patchRecord(fieldsAt(*tag) + kValueTypeAt, badType, 2));
  const OdDgByteArray damaged = tag->recordBytes();

  OdDgTagElement::Fields f;
  EXPECT_FALSE(tag->readFields(f));
  EXPECT_EQ(f.origin, OdGePoint3d(5, 6, 7));
  EXPECT_EQ(tag->getOrigin(), OdGePoint3d(5, 6, 7));
  // The type is not taken: the tag answers a 32-bit number, and what lies
  // behind the type keeps its defaults.
  EXPECT_EQ(tag->getValueType(), kDgTagInt32);
  EXPECT_EQ(tag->getHeight(), 0.0);

  EXPECT_EQ(codeOf([&] { tag->setOrigin(OdGePoint3d(1, 1, 1)); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { tag->setValueShown(true); }), eInvalidInput);
  EXPECT_EQ(tag->recordBytes(), damaged);
}

// A 2D tag's rotation is its angle: the three doubles behind it read as
// zeros and are stored as zeros by the next change.
TEST_F(TagRecord, A2dTagKeepsItsAngleAloneAndStoresZerosBehindIt)
{
  OdDgTagElementPtr tag = OdDgTagElement::createObject();
  tag->set3dFlag(false);
  tag->setString(L"T");
  tag->setRotation2d(0.75);
  for (std::size_t i = 1; i < 4; ++i)
    patchDouble(*tag, kRotationAt + 8 * i, 0.5 * static_cast<double>(i));

  EXPECT_DOUBLE_EQ(tag->getRotation2d(), 0.75);
  const OdGeQuaternion q = tag->getRotation3d();
  EXPECT_DOUBLE_EQ(q.w, 0.75);
  EXPECT_EQ(q.x, 0.0);
  EXPECT_EQ(q.y, 0.0);
  EXPECT_EQ(q.z, 0.0);

  tag->setOrigin(OdGePoint3d(1, 2, 0));
  EXPECT_DOUBLE_EQ(storedDouble(*tag, kRotationAt), 0.75);
  for (std::size_t i = 1; i < 4; ++i)
    EXPECT_EQ(storedDouble(*tag, kRotationAt + 8 * i), 0.0) << i;

  // A 3D tag keeps all four.
  OdDgTagElementPtr spatial = OdDgTagElement::createObject();
  spatial->set3dFlag(true);
  spatial->setRotation3d(OdGeQuaternion(0.5, 0.5, 0.5, 0.5));
  spatial->setOrigin(OdGePoint3d(1, 2, 3));
  const OdGeQuaternion kept = spatial->getRotation3d();
  EXPECT_EQ(kept.x, 0.5);
  EXPECT_EQ(kept.z, 0.5);
}

// Each flag name sets its own bit of its word and nothing else.
TEST_F(TagRecord, EachFlagNameSetsItsOwnBit)
{
  using Set = void (OdDgTagElement::*)(bool);
  using Get = bool (OdDgTagElement::*)() const;
  struct Case
  {
    const char* name;
    Set set;
    Get get;
    bool styleWord;
    int bit;
  };
  const Case cases[] = {
    {"inter-character spacing", &OdDgTagElement::setInterCharSpacingUsed, &OdDgTagElement::isInterCharSpacingUsed, false, 0},
    {"fixed width", &OdDgTagElement::setFixedWidthSpacing, &OdDgTagElement::isFixedWidthSpacing, false, 1},
    {"underlined", &OdDgTagElement::setUnderlined, &OdDgTagElement::isUnderlined, false, 2},
    {"slanted", &OdDgTagElement::setSlanted, &OdDgTagElement::isSlanted, false, 3},
    {"vertical", &OdDgTagElement::setVertical, &OdDgTagElement::isVertical, false, 4},
    {"text bit 5", &OdDgTagElement::setTextFlagBit5, &OdDgTagElement::getTextFlagBit5, false, 5},
    {"text bit 6", &OdDgTagElement::setTextFlagBit6, &OdDgTagElement::getTextFlagBit6, false, 6},
    {"text bit 7", &OdDgTagElement::setTextFlagBit7, &OdDgTagElement::getTextFlagBit7, false, 7},
    {"text bit 9", &OdDgTagElement::setTextFlagBit9, &OdDgTagElement::getTextFlagBit9, false, 9},
    {"text bit 10", &OdDgTagElement::setTextFlagBit10, &OdDgTagElement::getTextFlagBit10, false, 10},
    {"style bit 20", &OdDgTagElement::setStyleFlagBit20, &OdDgTagElement::getStyleFlagBit20, true, 20},
    {"style bit 22", &OdDgTagElement::setStyleFlagBit22, &OdDgTagElement::getStyleFlagBit22, true, 22},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgTagElementPtr tag = OdDgTagElement::createObject();
    OdDgTagElement& t = *tag;
    EXPECT_FALSE((t.*c.get)());
    (t.*c.set)(true);
    EXPECT_TRUE((t.*c.get)());
    OdDgTagElement::Fields f;
    ASSERT_TRUE(tag->readFields(f));
    EXPECT_EQ(c.styleWord ? f.styleFlags : OdUInt32(f.textFlags), 1u << c.bit);
    EXPECT_EQ(c.styleWord ? OdUInt32(f.textFlags) : f.styleFlags, 0u);
    (t.*c.set)(false);
    EXPECT_FALSE((t.*c.get)());
    ASSERT_TRUE(tag->readFields(f));
    EXPECT_EQ(f.textFlags, 0u);
    EXPECT_EQ(f.styleFlags, 0u);
  }
}

// Replacing the dependency linkages by a list that names another host
// takes the tag's reactor there.
TEST_F(TagRecord, ReplacingTheLinkagesMovesTheReactorToTheHostTheyName)
{
  OdSmartPtr<OdDgLine2d> first = addLine(10);
  OdSmartPtr<OdDgLine2d> second = addLine(20);
  OdDgTagElementPtr tag = addTag();
  tag->setAssociation(first->elementId());
  ASSERT_EQ(tagReactorsOn(first->elementId()), 1u);

  // The linkage naming the second line, as another tag stores it.
  OdDgTagElementPtr other = addTag();
  other->setAssociation(second->elementId());
  const std::vector<const OdDgLinkageBytes*> stored = other->linkages().linkages(0x56D0);
  ASSERT_EQ(stored.size(), 1u);
  const std::vector<OdDgAttributeLinkagePtr> list = {
      OdDgAttributeLinkage::createFromRawData(stored[0]->data(), stored[0]->size())};
  ASSERT_FALSE(list[0].isNull());

  EXPECT_EQ(tag->setLinkages(0x56D0, list), eOk);
  EXPECT_EQ(tag->getAssociatedElementId(), second->elementId());
  EXPECT_EQ(tagReactorsOn(first->elementId()), 0u);
  // The other tag's and this one's.
  EXPECT_EQ(tagReactorsOn(second->elementId()), 2u);

  // An empty list leaves no host and no reactor.
  EXPECT_EQ(tag->setLinkages(0x56D0, {}), eOk);
  EXPECT_TRUE(tag->getAssociatedElementId().isNull());
  EXPECT_EQ(tagReactorsOn(second->elementId()), 1u);
}

// Letting go of a host drops every dependency naming it, whatever its
// application, and keeps the tag's set and what names other elements.
TEST_F(TagRecord, DissociatingDropsEveryDependencyNamingTheOldHost)
{
  OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::createObject();
  set->setName(L"title");
  db->getTagDefinitionSetTable(kDgOpenForWrite)->add(set.get());
  set->addDefinition(kDgTagString, L"name");
  OdSmartPtr<OdDgLine2d> host = addLine(10);
  OdSmartPtr<OdDgLine2d> next = addLine(30);
  OdDgTagElementPtr tag = addTag();
  tag->setTagDefinition(set->elementId(), 0);
  tag->setAssociation(host->elementId());
  // Another application's element-id dependency naming the host.
  std::vector<OdUInt8> foreign = {0x20, 0x4E, 0, 0, 0x00, 0x02, 1, 0};
  for (int i = 0; i < 8; ++i)
    foreign.push_back(static_cast<OdUInt8>(host->elementId().getHandle() >> (8 * i)));
  ASSERT_EQ(tag->addRawLinkage(0x56D0, foreign.data(), foreign.size()), eOk);
  ASSERT_EQ(dependenciesNaming(*tag, host->elementId().getHandle()), 2u);

  // The same host again adds a second association naming it; the host
  // found and its one reactor stay.
  tag->setAssociation(host->elementId());
  EXPECT_EQ(dependenciesNaming(*tag, host->elementId().getHandle()), 3u);
  EXPECT_EQ(tag->getAssociatedElementId(), host->elementId());
  EXPECT_EQ(tagReactorsOn(host->elementId()), 1u);

  tag->setAssociation(next->elementId());
  EXPECT_EQ(dependenciesNaming(*tag, host->elementId().getHandle()), 0u);
  EXPECT_EQ(dependenciesNaming(*tag, next->elementId().getHandle()), 1u);
  EXPECT_EQ(tag->getAssociatedElementId(), next->elementId());
  EXPECT_EQ(tagReactorsOn(host->elementId()), 0u);
  EXPECT_EQ(tagReactorsOn(next->elementId()), 1u);

  tag->setAssociation(OdDgElementId());
  EXPECT_TRUE(tag->getAssociatedElementId().isNull());
  EXPECT_EQ(dependenciesNaming(*tag, next->elementId().getHandle()), 0u);
  OdDgElementId setId;
  OdUInt16 definition = 9;
  tag->getTagDefinition(setId, definition);
  EXPECT_EQ(setId, set->elementId());
  EXPECT_EQ(definition, 0u);
}
// An association point linkage names its host by the first of its roots
// whose element is there: a root naming no element is passed over.
TEST_F(TagRecord, AnAssociationPointLinkageNamesTheFirstRootThatResolves)
{
  OdSmartPtr<OdDgLine2d> first = addLine(10);
  OdSmartPtr<OdDgLine2d> second = addLine(30);
  OdDgTagElementPtr tag = addTag();
  const auto originRoot = [](std::vector<OdUInt8>& out, OdUInt64 handle) {
    // An origin association: its type, a pad byte, the option word, four
    // pad bytes, the element, the reference attachment, sixteen bytes.
    const OdUInt8 head[8] = {7, 0, 0, 0, 0, 0, 0, 0};
    out.insert(out.end(), head, head + 8);
    for (int i = 0; i < 8; ++i)
      out.push_back(static_cast<OdUInt8>(handle >> (8 * i)));
    out.resize(out.size() + 24, 0);
  };
  const OdUInt64 nowhere = 0x7FFFF0;
  ASSERT_TRUE(db->getElementId(nowhere).isNull());
  // Application 10000, value 1, association points (root type 2), two roots.
  std::vector<OdUInt8> link = {0x10, 0x27, 1, 0, 0x02, 0x09, 2, 0};
  originRoot(link, nowhere);
  originRoot(link, second->elementId().getHandle());
  ASSERT_EQ(tag->addRawLinkage(0x56D0, link.data(), link.size()), eOk);
  EXPECT_EQ(tag->getAssociatedElementId(), second->elementId());
  // Associated elsewhere, the tag lets go of the linkage naming its host
  // through the second root.
  tag->setAssociation(first->elementId());
  EXPECT_EQ(tag->getAssociatedElementId(), first->elementId());
  // The two-root linkage went; the new association is the one left.
  EXPECT_EQ(tag->linkages().count(0x56D0), 1u);
  EXPECT_EQ(dependenciesNaming(*tag, first->elementId().getHandle()), 1u);

  // Both roots resolve: the first one names the host.
  OdDgTagElementPtr other = addTag();
  std::vector<OdUInt8> both = {0x10, 0x27, 1, 0, 0x02, 0x09, 2, 0};
  originRoot(both, first->elementId().getHandle());
  originRoot(both, second->elementId().getHandle());
  ASSERT_EQ(other->addRawLinkage(0x56D0, both.data(), both.size()), eOk);
  EXPECT_EQ(other->getAssociatedElementId(), first->elementId());

  // No root resolves: no host.
  OdDgTagElementPtr lost = addTag();
  std::vector<OdUInt8> none = {0x10, 0x27, 1, 0, 0x02, 0x09, 1, 0};
  originRoot(none, nowhere);
  ASSERT_EQ(lost->addRawLinkage(0x56D0, none.data(), none.size()), eOk);
  EXPECT_TRUE(lost->getAssociatedElementId().isNull());
}
} // namespace
