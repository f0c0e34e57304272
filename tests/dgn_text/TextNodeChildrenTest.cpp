// A text node's children: added with the node's item reactor (once, however
// often it is asked for), reported to the graphics model of the node when
// they change, cloned with the node into new elements and converted with
// it into the other dimension and back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "database/DgDatabase.h"
#include "storage/DgElementIterator.h"
#include "elements/DgGraphicsElementPE.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"
#include "TextElementFixtures.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
constexpr double kPi = 3.14159265358979323846;

class NoteModel : public OdGsModel
{
public:
  std::vector<std::pair<const OdGiDrawable*, const OdGiDrawable*>> modified;
  void onModified(OdGiDrawable* d, OdGiDrawable* p) override { modified.emplace_back(d, p); }
};
class ModelNode : public OdGsCache
{
public:
  OdGsModel* gsModel = nullptr;
  OdGsModel* model() const override { return gsModel; }
};

class TextNodeChildren : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  template <class Node> OdSmartPtr<Node> node(bool threeD, bool resident)
  {
    OdSmartPtr<Node> n = dgtext::elementOf<Node>(7, dgtext::nodeFields(9, threeD));
    if (resident)
      db->addElement(n.get(), 0);
    n->setOpenMode(kDgForWrite);
    return n;
  }
  // Texts "A", "B" and "C" one above the other, and a line between the
  // first two that the node keeps but does not lay out.
  void fill(OdDgTextNodeElement& n)
  {
    const double angles[] = {0.0, kPi / 2, 2.0};
    const wchar_t* strings[] = {L"A", L"B", L"C"};
    for (int i = 0; i < 3; ++i)
    {
      OdDgElementPtr t = n.is3d() ? OdDgElementPtr(dgtext::text3d(strings[i], angles[i]).get())
                                  : OdDgElementPtr(dgtext::text2d(strings[i], angles[i]).get());
      n.add(t.get());
      if (i == 0)
      {
        OdDgElementPtr line = (n.is3d() ? OdDgLine3d::desc() : OdDgLine2d::desc())->create();
        n.add(line.get());
      }
    }
  }
  static std::vector<OdString> strings(const OdDgTextNodeElement& n)
  {
    std::vector<OdString> out;
    for (const auto& t : n.getTexts())
      out.push_back(t->getText());
    return out;
  }
};

void expectSameNodeFields(const OdDgTextNodeElement& a, const OdDgTextNodeElement& b)
{
  EXPECT_EQ(a.getTextNodeNumber(), b.getTextNodeNumber());
  EXPECT_EQ(a.getFontEntryId(), b.getFontEntryId());
  EXPECT_EQ(a.getMaxLength(), b.getMaxLength());
  EXPECT_EQ(a.getJustification(), b.getJustification());
  EXPECT_NEAR(a.getLineSpacing(), b.getLineSpacing(), 1e-9);
  EXPECT_NEAR(a.getTextWidth(), b.getTextWidth(), 1e-9);
  EXPECT_NEAR(a.getTextHeight(), b.getTextHeight(), 1e-9);
  EXPECT_TRUE(a.getOrigin().isEqualTo(b.getOrigin(), OdGeTol(1e-9)));
  EXPECT_NEAR(a.getFirstIndent(), b.getFirstIndent(), 1e-9);
  EXPECT_EQ(a.getTabStops().size(), b.getTabStops().size());
  EXPECT_EQ(a.getWhiteSpaceCodes(), b.getWhiteSpaceCodes());
  EXPECT_EQ(a.getColorIndex(), b.getColorIndex());
}
} // namespace

TEST_F(TextNodeChildren, AChildGetsOneItemReactorHoweverOftenItIsAttached)
{
  OdSmartPtr<OdDgTextNode2d> n = node<OdDgTextNode2d>(false, true);
  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"child");
  n->add(t.get());
  ASSERT_FALSE(t->elementId().isNull());
  EXPECT_EQ(db.get(), t->elementId().database());
  EXPECT_EQ(n->elementId(), t->ownerId());
  ASSERT_EQ(1u, n->childIds().size());
  EXPECT_EQ(1u, OdDgTextNodeItemReactor::countOn(t.get()));

  OdDgElementReactor* first = OdDgTextNodeItemReactor::getOrAttach(t->elementId());
  OdDgElementReactor* second = OdDgTextNodeItemReactor::getOrAttach(t->elementId());
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, second);
  n->afterLoad();
  n->setLevelFromModel(false, false, nullptr);
  n->add(t.get()); // already a child: listed once
  EXPECT_EQ(1u, OdDgTextNodeItemReactor::countOn(t.get()));
  EXPECT_EQ(1u, n->childIds().size());
  // The reactor list holds the only reference to the reactor.
  EXPECT_EQ(1, first->numRefs());

  EXPECT_EQ(nullptr, OdDgTextNodeItemReactor::getOrAttach(OdDgElementId()));
  // A loaded node's children gain the reactor when they lack it.
  OdSmartPtr<OdDgText2d> bare = dgtext::text2d(L"loaded");
  db->addElement(bare.get(), 0, n->elementId());
  n->appendChildId(bare->elementId());
  EXPECT_EQ(0u, OdDgTextNodeItemReactor::countOn(bare.get()));
  n->afterLoad();
  EXPECT_EQ(1u, OdDgTextNodeItemReactor::countOn(bare.get()));
}

TEST_F(TextNodeChildren, AddRefusesWhatANodeCannotHold)
{
  OdSmartPtr<OdDgTextNode2d> n = node<OdDgTextNode2d>(false, true);
  struct Case
  {
    const char* what;
    OdResult code;
  };
  OdDgDatabasePtr other = services->createDatabase();
  OdSmartPtr<OdDgText2d> foreign = dgtext::text2d(L"foreign");
  other->addElement(foreign.get(), 0);
  auto codeOf = [](const std::function<void()>& f) {
    try
    {
      f();
    }
    catch (const OdError& e)
    {
      return e.code();
    }
    return eOk;
  };
  EXPECT_EQ(eNullObjectPointer, codeOf([&] { n->add(nullptr); }));
  EXPECT_EQ(eInvalidInput, codeOf([&] { n->add(n.get()); }));
  EXPECT_EQ(eWrongDatabase, codeOf([&] { n->add(foreign.get()); }));
  EXPECT_TRUE(n->childIds().empty());
  EXPECT_EQ(0u, OdDgTextNodeItemReactor::countOn(foreign.get()));
  n->setOpenMode(kDgForRead);
  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"late");
  EXPECT_EQ(eNotOpenForWrite, codeOf([&] { n->add(t.get()); }));
  EXPECT_TRUE(t->elementId().isNull());
  EXPECT_EQ(0u, OdDgTextNodeItemReactor::countOn(t.get()));

  // A node outside a database gives a resident element no place.
  OdSmartPtr<OdDgTextNode2d> loose = node<OdDgTextNode2d>(false, false);
  EXPECT_EQ(eWrongDatabase, codeOf([&] { loose->add(foreign.get()); }));
}

TEST_F(TextNodeChildren, AChangedChildMakesTheNodesGraphicsModelDrawItAgain)
{
  OdSmartPtr<OdDgTextNode2d> n = node<OdDgTextNode2d>(false, true);
  OdSmartPtr<OdDgText2d> t = dgtext::text2d(L"child");
  n->add(t.get());
  OdSmartPtr<NoteModel> gsModel(new OdRxObjectImpl<NoteModel>(), kOdRxAttach);
  OdSmartPtr<ModelNode> cache(new OdRxObjectImpl<ModelNode>(), kOdRxAttach);

  // Without cached graphics of the node nothing is told.
  OdDgTextNodeItemReactor* reactor =
      static_cast<OdDgTextNodeItemReactor*>(OdDgTextNodeItemReactor::getOrAttach(t->elementId()));
  reactor->modified(t.get());
  cache->gsModel = gsModel.get();
  n->setGsNode(cache.get());
  EXPECT_EQ(cache.get(), n->gsNode());
  EXPECT_TRUE(gsModel->modified.empty());

  // A change of the child, announced when it closes, reaches the model for
  // the node, with no parent (nothing around the node has graphics).
  t->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, t->setText(L"changed"));
  t->notifyOnClose();
  ASSERT_EQ(1u, gsModel->modified.size());
  EXPECT_EQ(n.get(), gsModel->modified[0].first);
  EXPECT_EQ(nullptr, gsModel->modified[0].second);
  EXPECT_EQ(9u, n->getTextNodeNumber());

  // An element without an owner is nobody's child.
  OdSmartPtr<OdDgText2d> alone = dgtext::text2d(L"alone");
  reactor->modified(alone.get());
  EXPECT_EQ(1u, gsModel->modified.size());
  n->setGsNode(nullptr);
  EXPECT_EQ(nullptr, n->gsNode());
}

TEST_F(TextNodeChildren, ANodeConvertsWithItsChildrenAndBack)
{
  for (double angle : {0.0, kPi / 2, 1.0})
  {
    SCOPED_TRACE(angle);
    OdSmartPtr<OdDgTextNode2d> flat = node<OdDgTextNode2d>(false, true);
    ASSERT_EQ(eOk, flat->setRotationAngle(angle));
    ASSERT_EQ(eOk, flat->setLineSpacing(0.75));
    ASSERT_EQ(eOk, flat->setFirstIndent(0.25));
    ASSERT_EQ(eOk, flat->setTabStops({1.0, 2.0}));
    ASSERT_EQ(eOk, flat->setWhiteSpaceCodes({1, 2}));
    ASSERT_EQ(eOk, flat->setColorIndex(6));
    fill(*flat);
    const std::vector<OdDgElementId> children = flat->childIds();

    OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(flat.get());
    ASSERT_FALSE(pe.isNull());
    OdDgElementPtr made = pe->convertTo3d(flat.get());
    OdDgTextNode3d* three = dynamic_cast<OdDgTextNode3d*>(made.get());
    ASSERT_NE(nullptr, three);
    EXPECT_TRUE(three->is3d());
    EXPECT_TRUE(three->elementId().isNull());
    EXPECT_NEAR(std::cos(angle / 2), three->getRotation().w, 1e-12);
    EXPECT_NEAR(-std::sin(angle / 2), three->getRotation().z, 1e-12);
    expectSameNodeFields(*flat, *three);
    // Every child in the other dimension, in order; the line goes along.
    const std::vector<OdDgElementPtr> kids = three->getChildren();
    ASSERT_EQ(4u, kids.size());
    EXPECT_NE(nullptr, dynamic_cast<OdDgLine3d*>(kids[1].get()));
    for (const OdDgElementPtr& k : kids)
      EXPECT_EQ(1u, OdDgTextNodeItemReactor::countOn(k.get()));
    ASSERT_EQ(3u, three->getTexts().size());
    for (const auto& t : three->getTexts())
      EXPECT_NE(nullptr, dynamic_cast<OdDgText3d*>(t.get()));
    EXPECT_EQ(strings(*flat), strings(*three));
    // The source keeps its own children.
    EXPECT_EQ(children, flat->childIds());
    EXPECT_NEAR(angle, flat->getRotationAngle(), 1e-12);

    OdDgElementPtr back = pe->convertTo2d(three);
    OdDgTextNode2d* again = dynamic_cast<OdDgTextNode2d*>(back.get());
    ASSERT_NE(nullptr, again);
    EXPECT_FALSE(again->is3d());
    expectSameNodeFields(*flat, *again);
    // An unturned node comes back at a full turn.
    EXPECT_NEAR(angle == 0.0 ? 2 * kPi : angle, again->getRotationAngle(), 1e-9);
    ASSERT_EQ(3u, again->getTexts().size());
    EXPECT_EQ(strings(*flat), strings(*again));
    for (std::size_t i = 0; i < 3; ++i)
    {
      const OdDgTextElement& a = *flat->getTexts()[i];
      const OdDgTextElement& b = *again->getTexts()[i];
      EXPECT_TRUE(a.getOrigin().isEqualTo(b.getOrigin(), OdGeTol(1e-9)));
      EXPECT_NEAR(a.getCharacterHeight(), b.getCharacterHeight(), 1e-9);
      const double ra = static_cast<const OdDgText2d&>(a).getRotationAngle();
      const double rb = static_cast<const OdDgText2d&>(b).getRotationAngle();
      EXPECT_NEAR(0.0, std::remainder(ra - rb, 2 * kPi), 1e-9);
    }

    // Added to the database, the converted node's children become its own.
    db->addElement(back.get(), 0);
    OdSmartPtr<OdDgElementIterator> it = again->createIterator();
    ASSERT_FALSE(it.isNull());
    ASSERT_EQ(4u, again->childIds().size());
    for (const OdDgElementId& id : again->childIds())
    {
      EXPECT_EQ(db.get(), id.database());
      EXPECT_EQ(again->elementId(), id.openObject()->ownerId());
      EXPECT_EQ(children.end(), std::find(children.begin(), children.end(), id));
    }
  }
}

TEST_F(TextNodeChildren, ATiltedNodeFlattensItsHeight)
{
  // Turned 60 degrees about x: the text's y axis shows half its length
  // in the plane; the 3D node keeps its own values.
  OdSmartPtr<OdDgTextNode3d> n = node<OdDgTextNode3d>(true, false);
  const double half = kPi / 6;
  ASSERT_EQ(eOk, n->setRotation(OdGeQuaternion(std::cos(half), std::sin(half), 0.0, 0.0)));
  const double height = n->getHeightMultiplier(), length = n->getLengthMultiplier();
  OdDgElementPtr flat = n->convertTo2d();
  OdDgTextNode2d* two = dynamic_cast<OdDgTextNode2d*>(flat.get());
  ASSERT_NE(nullptr, two);
  EXPECT_NEAR(length, two->getLengthMultiplier(), 1e-9);
  EXPECT_NEAR(height / 2, std::fabs(two->getHeightMultiplier()), 1e-9);
  EXPECT_NEAR(2 * kPi, two->getRotationAngle(), 1e-9);
  EXPECT_TRUE(two->getOrigin().isEqualTo(OdGePoint3d(1, 2, 0), OdGeTol(1e-9)));
  EXPECT_EQ(height, n->getHeightMultiplier());
  EXPECT_EQ(length, n->getLengthMultiplier());
}

TEST_F(TextNodeChildren, ACloneBringsNewCopiesOfTheChildren)
{
  for (bool resident : {true, false})
  {
    SCOPED_TRACE(resident);
    OdSmartPtr<OdDgTextNode2d> n = node<OdDgTextNode2d>(false, resident);
    fill(*n);
    const std::vector<OdDgElementPtr> originals = n->getChildren();
    ASSERT_EQ(4u, originals.size());

    OdDgElementPtr made = n->clone();
    OdDgTextNode2d* copy = dynamic_cast<OdDgTextNode2d*>(made.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_TRUE(copy->elementId().isNull());
    expectSameNodeFields(*n, *copy);
    EXPECT_EQ(strings(*n), strings(*copy));
    const std::vector<OdDgElementPtr> kids = copy->getChildren();
    ASSERT_EQ(4u, kids.size());
    for (std::size_t i = 0; i < kids.size(); ++i)
    {
      EXPECT_EQ(originals.end(), std::find(originals.begin(), originals.end(), kids[i]));
      EXPECT_EQ(originals[i]->isA(), kids[i]->isA());
      EXPECT_EQ(1u, OdDgTextNodeItemReactor::countOn(kids[i].get()));
    }
    // A change of a copied text stays in the copy.
    OdDgText2d* first = dynamic_cast<OdDgText2d*>(kids[0].get());
    ASSERT_NE(nullptr, first);
    first->setOpenMode(kDgForWrite);
    ASSERT_EQ(eOk, first->setText(L"Z"));
    EXPECT_EQ(OdString(L"A"), n->getTexts()[0]->getText());

    // Once in the database the copies are children there.
    db->addElement(copy, 0);
    ASSERT_EQ(4u, copy->getChildren().size());
    ASSERT_EQ(4u, copy->childIds().size());
    EXPECT_EQ(kids[0]->elementId(), copy->childIds()[0]);
    EXPECT_EQ(copy->elementId(), kids[3]->ownerId());
    EXPECT_EQ(4u, n->getChildren().size());
  }
}

// The node's line spacing is a style property: setting it marks its
// override; a negative spacing is refused and keeps the value, and the
// override is marked all the same.
TEST_F(TextNodeChildren, LineSpacingMarksItsOverride)
{
  OdSmartPtr<OdDgTextNode2d> n = node<OdDgTextNode2d>(false, false);
  EXPECT_FALSE(n->getLineSpacingOverrideFlag());
  const double before = n->getLineSpacing();
  EXPECT_EQ(eInvalidInput, n->setLineSpacing(-1.0));
  EXPECT_EQ(before, n->getLineSpacing());
  EXPECT_TRUE(n->getLineSpacingOverrideFlag());
  ASSERT_EQ(eOk, n->setLineSpacing(0.5));
  EXPECT_EQ(0.5, n->getLineSpacing());
  EXPECT_TRUE(n->getLineSpacingOverrideFlag());
  EXPECT_TRUE(n->getOverridesFlag());
  EXPECT_FALSE(n->getJustificationOverrideFlag());
}

// A plain record copy of a node lists the source's children; copying
// another node into it drops those ids and leaves the source's children
// alive.
TEST_F(TextNodeChildren, CopyingIntoADetachedCopySparesTheSourcesChildren)
{
  OdSmartPtr<OdDgTextNode2d> n = node<OdDgTextNode2d>(false, true);
  fill(*n);
  OdDgElementPtr detached = odDgCopyOfElement(*n);
  OdDgTextNode2d* d = dynamic_cast<OdDgTextNode2d*>(detached.get());
  ASSERT_NE(nullptr, d);
  ASSERT_EQ(n->childIds(), d->childIds());
  OdSmartPtr<OdDgTextNode2d> other = node<OdDgTextNode2d>(false, true);
  other->add(dgtext::text2d(L"X").get());

  d->copyFrom(other.get());
  for (const OdDgElementId& id : n->childIds())
    EXPECT_FALSE(id.isErased());
  EXPECT_EQ(4u, n->getChildren().size());
  EXPECT_TRUE(d->childIds().empty());
  EXPECT_EQ(std::vector<OdString>{OdString(L"X")}, strings(*d));
}

// A plain record copy of a node outside a database (and so the same-
// dimension conversion, which is such a copy) carries copies of the
// children the node holds, each with the item reactor; editing them leaves
// the source's texts alone, and they join a database with the copy.
TEST_F(TextNodeChildren, APlainCopyOfADetachedNodeHoldsCopiesOfItsChildren)
{
  struct Case
  {
    const char* name;
    bool threeD;
    bool throughConversion;
  };
  const Case cases[] = {{"2d record copy", false, false},
                        {"3d record copy", true, false},
                        {"2d same-dimension conversion", false, true},
                        {"3d same-dimension conversion", true, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementPtr source = c.threeD ? OdDgElementPtr(node<OdDgTextNode3d>(true, false).get())
                                     : OdDgElementPtr(node<OdDgTextNode2d>(false, false).get());
    OdDgTextNodeElement& n = dynamic_cast<OdDgTextNodeElement&>(*source);
    fill(n);
    // An erased child is no part of the copy.
    n.getChildren()[1]->setRecordFlags(OdDgRecordFlags::kErased, true);
    const std::vector<OdDgElementPtr> originals = n.getChildren();
    ASSERT_EQ(3u, originals.size());

    OdDgElementPtr made;
    if (c.throughConversion)
    {
      OdDg2d3dConversionGraphicsElementPEPtr pe = OdDg2d3dConversionGraphicsElementPE::cast(source.get());
      ASSERT_FALSE(pe.isNull());
      made = c.threeD ? pe->convertTo3d(source.get()) : pe->convertTo2d(source.get());
    }
    else
      made = odDgCopyOfElement(n);
    OdDgTextNodeElement* copy = dynamic_cast<OdDgTextNodeElement*>(made.get());
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(&n, copy);
    EXPECT_EQ(c.threeD, copy->is3d());
    EXPECT_EQ(strings(n), strings(*copy));
    const std::vector<OdDgElementPtr> kids = copy->getChildren();
    ASSERT_EQ(3u, kids.size());
    for (std::size_t i = 0; i < kids.size(); ++i)
    {
      EXPECT_EQ(originals.end(), std::find(originals.begin(), originals.end(), kids[i]));
      EXPECT_EQ(originals[i]->isA(), kids[i]->isA());
      EXPECT_EQ(1u, OdDgTextNodeItemReactor::countOn(kids[i].get()));
    }
    OdDgTextElement* first = dynamic_cast<OdDgTextElement*>(kids[0].get());
    ASSERT_NE(nullptr, first);
    first->setOpenMode(kDgForWrite);
    ASSERT_EQ(eOk, first->setText(L"Z"));
    EXPECT_EQ(OdString(L"A"), n.getTexts()[0]->getText());
    EXPECT_EQ(3u, n.getChildren().size());
    // The copies wait as the copy's pending members, in order, and its
    // child walk reaches them while it is free.
    ASSERT_EQ(3u, copy->getSecondListCount());
    std::vector<OdDgElementId> walked;
    for (OdDgElementIteratorPtr it = copy->createIterator(); !it->done(); it->step())
      walked.push_back(it->item());
    ASSERT_EQ(3u, walked.size());
    for (std::size_t i = 0; i < kids.size(); ++i)
    {
      EXPECT_EQ(copy->getSecondListItem(static_cast<OdUInt32>(i)), walked[i]);
      EXPECT_EQ(kids[i].get(), walked[i].openObject().get());
    }

    db->addElement(copy, 0);
    EXPECT_EQ(0u, copy->getSecondListCount());
    ASSERT_EQ(3u, copy->getChildren().size());
    ASSERT_EQ(3u, copy->childIds().size());
    EXPECT_EQ(kids[2]->elementId(), copy->childIds()[2]);
    EXPECT_EQ(copy->elementId(), kids[0]->ownerId());
    EXPECT_EQ(OdString(L"Z"), copy->getTexts()[0]->getText());
  }
}

// Copying a detached node's record over one that held children of its own
// replaces them: the former ones lose the reactor that tied them there.
TEST_F(TextNodeChildren, ARecordCopyReplacesTheChildrenADetachedNodeHeld)
{
  OdSmartPtr<OdDgTextNode2d> target = node<OdDgTextNode2d>(false, false);
  OdDgElementPtr old = dgtext::text2d(L"old").get();
  target->add(old.get());
  ASSERT_EQ(1u, OdDgTextNodeItemReactor::countOn(old.get()));
  OdSmartPtr<OdDgTextNode2d> source = node<OdDgTextNode2d>(false, false);
  source->add(dgtext::text2d(L"new").get());

  target->copyRecordFrom(*source);
  EXPECT_EQ(std::vector<OdString>{OdString(L"new")}, strings(*target));
  EXPECT_EQ(0u, OdDgTextNodeItemReactor::countOn(old.get()));
  EXPECT_NE(source->getChildren()[0], target->getChildren()[0]);
  EXPECT_EQ(std::vector<OdString>{OdString(L"new")}, strings(*source));
}

TEST_F(TextNodeChildren, ANodeHandsTheDatabaseItTakesOnToEveryChild)
{
  OdDgDatabasePtr other = services->createDatabase();
  OdSmartPtr<OdDgLine2d> there = OdDgLine2d::createObject();
  other->addElement(there.get(), 0);
  // However little depth the caller asks for, the texts go with the node.
  for (bool recurse : {false, true})
  {
    SCOPED_TRACE(recurse);
    OdSmartPtr<OdDgTextNode2d> n = node<OdDgTextNode2d>(false, false);
    fill(*n);
    ASSERT_EQ(nullptr, n->database());
    const std::vector<OdDgElementPtr> kids = n->getChildren();
    ASSERT_EQ(4u, kids.size());
    // Open for write only while it takes the database.
    kids[1]->setOpenMode(kDgForRead);
    n->setDatabaseFrom(*there, recurse);
    EXPECT_EQ(other.get(), n->database());
    for (const OdDgElementPtr& kid : kids)
    {
      EXPECT_EQ(other.get(), kid->database()) << kid->isA()->name().c_str();
      EXPECT_TRUE(kid->elementId().isNull());
    }
    EXPECT_EQ(kDgForRead, kids[1]->openMode());
    // Once it joins that database its texts join with it.
    other->addElement(n.get(), 0);
    ASSERT_EQ(4u, n->getChildren().size());
    ASSERT_EQ(4u, n->childIds().size());
    EXPECT_EQ(other.get(), n->childIds()[0].database());
    EXPECT_EQ(n->elementId(), kids[0]->ownerId());
  }

  // An element with no database to give changes nothing; a node in a
  // database refuses another's.
  OdSmartPtr<OdDgTextNode2d> free = node<OdDgTextNode2d>(false, false);
  fill(*free);
  free->setDatabaseFrom(*OdDgLine2d::createObject(), true);
  EXPECT_EQ(nullptr, free->database());
  OdSmartPtr<OdDgTextNode2d> resident = node<OdDgTextNode2d>(false, true);
  fill(*resident);
  try
  {
    resident->setDatabaseFrom(*there, false);
    ADD_FAILURE() << "no error";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eAlreadyInDb, e.code());
  }
  EXPECT_EQ(db.get(), resident->database());
  EXPECT_EQ(db.get(), resident->getChildren()[0]->database());
}

TEST_F(TextNodeChildren, ACloneAndTheCopiesOfItsChildrenBelongWithTheSourcesDatabase)
{
  for (bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD);
    OdSmartPtr<OdDgTextNodeElement> n =
      threeD ? OdSmartPtr<OdDgTextNodeElement>(node<OdDgTextNode3d>(true, true).get())
             : OdSmartPtr<OdDgTextNodeElement>(node<OdDgTextNode2d>(false, true).get());
    fill(*n);
    OdDgElementPtr made = n->clone();
    OdDgTextNodeElement* copy = dynamic_cast<OdDgTextNodeElement*>(made.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_TRUE(copy->elementId().isNull());
    EXPECT_EQ(db.get(), copy->database());
    const std::vector<OdDgElementPtr> kids = copy->getChildren();
    ASSERT_EQ(4u, kids.size());
    for (const OdDgElementPtr& kid : kids)
    {
      EXPECT_TRUE(kid->elementId().isNull());
      EXPECT_EQ(db.get(), kid->database()) << kid->isA()->name().c_str();
    }
  }
}

// The node's fields under their short names, the four-height line room,
// and the refusals that still mark their overrides.
TEST_F(TextNodeChildren, ShortNamesReadAndWriteTheNodesOwnFields)
{
  OdSmartPtr<OdDgTextNode2d> n = node<OdDgTextNode2d>(false, true);
  ASSERT_EQ(eOk, n->setNodeNumber(42));
  EXPECT_EQ(42u, n->getTextNodeNumber());
  EXPECT_EQ(42u, n->getNodeNumber());
  ASSERT_EQ(eOk, n->setWidth(0.06));
  EXPECT_NEAR(10.0, n->textNodeRecord().getStoredLengthMultiplier(), 1e-9);
  EXPECT_EQ(n->getTextWidth(), n->getLengthMultiplier());
  EXPECT_NEAR(0.06, n->getWidth(), 1e-12);
  EXPECT_EQ(n->getTextWidth(), n->getWidth());
  ASSERT_EQ(eOk, n->setHeight(2.0));
  EXPECT_NEAR(2.0, n->getHeight(), 1e-12);
  EXPECT_NEAR(8.0, n->getMaxHeight(), 1e-12);
  ASSERT_EQ(eOk, n->setRotation(0.5));
  EXPECT_EQ(0.5, n->getRotationAngle());
  EXPECT_EQ(0.5, n->getRotation());
  const double z = n->getOrigin().z;
  ASSERT_EQ(eOk, n->setOrigin(OdGePoint2d(3.0, 4.0)));
  OdGePoint2d flat;
  n->getOrigin(flat);
  EXPECT_EQ(OdGePoint2d(3.0, 4.0), flat);
  EXPECT_EQ(OdGePoint3d(3.0, 4.0, z), n->getOrigin());

  // A font the database does not know is ignored; a resource number below
  // 256 is taken.
  const OdUInt32 font = n->getFontEntryId();
  ASSERT_EQ(eOk, n->setFontEntryId(300));
  EXPECT_EQ(font, n->getFontEntryId());
  ASSERT_EQ(eOk, n->setFontEntryId(12));
  EXPECT_EQ(12u, n->getFontEntryId());

  // A refused size or spacing keeps the value and still marks its override.
  struct Refusal
  {
    const char* what;
    std::function<OdResult()> set;
    std::function<double()> value;
    std::function<bool()> marked;
    std::function<void()> unmark;
  };
  const Refusal refusals[] = {
      {"width 0", [&] { return n->setWidth(0.0); }, [&] { return n->getWidth(); },
       [&] { return n->getCharacterWidthOverrideFlag(); }, [&] { n->setCharacterWidthOverrideFlag(false); }},
      {"height -1", [&] { return n->setHeight(-1.0); }, [&] { return n->getHeight(); },
       [&] { return n->getCharacterHeightOverrideFlag(); }, [&] { n->setCharacterHeightOverrideFlag(false); }},
      {"spacing -1", [&] { return n->setLineSpacing(-1.0); }, [&] { return n->getLineSpacing(); },
       [&] { return n->getLineSpacingOverrideFlag(); }, [&] { n->setLineSpacingOverrideFlag(false); }},
  };
  for (const Refusal& r : refusals)
  {
    SCOPED_TRACE(r.what);
    r.unmark();
    ASSERT_FALSE(r.marked());
    const double before = r.value();
    EXPECT_EQ(eInvalidInput, r.set());
    EXPECT_EQ(before, r.value());
    EXPECT_TRUE(r.marked());
  }
}

// The boundary of a node: its origin four times while it has no texts,
// the corners of its texts' box once it has.
TEST_F(TextNodeChildren, BoundaryPointsAreTheOriginUntilThereAreTexts)
{
  OdSmartPtr<OdDgTextNode2d> n = node<OdDgTextNode2d>(false, true);
  ASSERT_EQ(eOk, n->setOrigin(OdGePoint2d(5.0, -2.0)));
  OdGePoint2dArray points;
  points.push_back(OdGePoint2d(1.0, 1.0));  // replaced, not added to
  n->getBoundaryPoints(points);
  ASSERT_EQ(4u, points.size());
  for (const OdGePoint2d& p : points)
    EXPECT_EQ(OdGePoint2d(5.0, -2.0), p);
  fill(*n);
  n->getBoundaryPoints(points);
  OdGePoint2dArray box;
  n->getBoxPoints(box);
  ASSERT_EQ(4u, points.size());
  ASSERT_EQ(4u, box.size());
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(box[i], points[i]);
  EXPECT_NE(points[0], points[2]);
}
