// A complex element and its components: the stub of a component names the
// same owner as the component does, what the complex element hears its
// loaded components hear, and an element that draws nothing still takes
// the database it is given.
#include "../dgn_testkit/LevelDatabaseFixture.h"

#include <vector>

#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "levels/DgColorBookElement.h"

using namespace levelfixture;

namespace
{
class ComponentLinks : public DatabaseTest
{
};
} // namespace

TEST_F(ComponentLinks, TheStubOfAComponentNamesItsOwnerWhileItIsOne)
{
  OdSmartPtr<OdDgComplexString> chain = add<OdDgComplexString>();
  OdSmartPtr<OdDgLine3d> first = add<OdDgLine3d>();
  OdSmartPtr<OdDgLine3d> second = add<OdDgLine3d>();
  chain->appendChild(first.get(), true);
  chain->appendChild(second.get(), true);
  for (OdDgElement* c : {static_cast<OdDgElement*>(first.get()), static_cast<OdDgElement*>(second.get())})
  {
    EXPECT_EQ(c->ownerId(), chain->elementId());
    EXPECT_EQ(c->elementId().stub()->owner, chain->elementId().stub());
  }
  // Let go by id and by position: both the element and its stub name
  // nobody.
  chain->removeChild(first->elementId());
  EXPECT_TRUE(first->ownerId().isNull());
  EXPECT_EQ(first->elementId().stub()->owner, nullptr);
  ASSERT_TRUE(chain->removeChildAt(0, false));
  EXPECT_TRUE(second->ownerId().isNull());
  EXPECT_EQ(second->elementId().stub()->owner, nullptr);
  // Let go by replacement: the old one names nobody, the new one us.
  chain->appendChild(first.get(), true);
  second->setOwnerId(chain->elementId());
  ASSERT_TRUE(chain->replaceChildAt(0, second->elementId(), false));
  EXPECT_EQ(first->elementId().stub()->owner, nullptr);
  EXPECT_EQ(second->elementId().stub()->owner, chain->elementId().stub());
}

TEST_F(ComponentLinks, WhatAComplexElementHearsItsComponentsHear)
{
  OdSmartPtr<OdDgComplexString> outer = add<OdDgComplexString>();
  OdDgElementPtr a = outer->addNewChild(OdDgLine3d::desc());
  OdDgElementPtr b = outer->addNewChild(OdDgLine3d::desc());
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  std::vector<OdDgElement*> heard;
  outer->forwardToChildren([&](OdDgElement* e) { heard.push_back(e); });
  EXPECT_EQ(heard, (std::vector<OdDgElement*>{a.get(), b.get()}));

  // A component still waiting for its record is not loaded for it.
  heard.clear();
  b->elementId().stub()->setFlag(OdDgStubFlags::kRestorePending);
  outer->forwardToChildren([&](OdDgElement* e) { heard.push_back(e); });
  b->elementId().stub()->clearFlag(OdDgStubFlags::kRestorePending);
  EXPECT_EQ(heard, std::vector<OdDgElement*>{a.get()});
}

TEST_F(ComponentLinks, AnElementThatDrawsNothingTakesTheDatabaseItIsGiven)
{
  OdDgElementPtr book = OdDgElement::cast(OdDgColorBook::desc()->create().get());
  EXPECT_EQ(errorOf([&] { book->setDatabaseDefaults(nullptr, false); }), eNoDatabase);
  book->setDatabaseDefaults(db.get(), false);
  EXPECT_EQ(book->database(), db.get());
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  EXPECT_EQ(errorOf([&] { book->setDatabaseDefaults(other.get(), false); }), eWrongDatabase);

  // One a database holds keeps it: the defaults are for new elements.
  OdDgElementPtr held = OdDgElement::cast(OdDgColorBook::desc()->create().get());
  db->addElement(held.get(), 0);
  ASSERT_NE(held->elementId().getHandle(), 0u);
  EXPECT_EQ(errorOf([&] { held->setDatabaseDefaults(db.get(), false); }), eAlreadyInDb);
}
