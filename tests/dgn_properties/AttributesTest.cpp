// The hierarchy-level and display-as attributes of element id values: their
// registration with the module, the level each kind of element stands at,
// and the display text made from an element's "Index" and "Name" members.
#include <gtest/gtest.h>

#include <functional>

#include "../platform_rx_values/ErrorCodeOf.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "extensions/DgPropertyAttributes.h"
#include "extensions/DgPropertyTypes.h"
#include "cells/DgSharedCellElements.h"
#include "OdRxDictionary.h"
#include "OdRxProperty.h"
#include "elements/DgRecordOnlyElements.h"
#include "references/DgReferenceAttachment.h"

namespace
{
// A line whose class lists "Index" and "Name" members reading the values
// the test puts in it; an empty value makes the read fail.
class NamedLine : public OdDgLine3d
{
public:
  // Points to the class while a test of the fixture runs: SetUp creates it and TearDown deletes
  // it. An instance must not outlive that, because isA answers with this pointer.
  static OdRxClass* s_class;
  OdRxClass* isA() const override { return s_class; }
  // Asks for the test's own class first and leaves other classes to the line. Without this
  // override a query for the run-time class would not be answered here.
  OdRxObject* queryX(const OdRxClass* c) const override
  {
    OdRxObject* r = odrxQueryXOwn(this, s_class, c);
    return r ? r : OdDgLine3d::queryX(c);
  }
  OdRxValue index;
  OdRxValue name;
};
OdRxClass* NamedLine::s_class = nullptr;

// Serves both members of NamedLine; the flag chooses which field an instance reads. It has no
// write side, as the display text needs reading alone.
class FieldProperty : public OdRxProperty
{
public:
  bool isIndex = true;

protected:
  OdResult subGetValue(const OdRxObject* o, OdRxValue& value) const override
  {
    const NamedLine* l = dynamic_cast<const NamedLine*>(o);
    if (!l)
      return eNotApplicable;
    const OdRxValue& field = isIndex ? l->index : l->name;
    // An OdRxValue that holds nothing is meant here. One that holds an empty string is not empty
    // and is read with success, a difference the display text table depends on.
    if (field.isEmpty())
      return eNotApplicable;
    value = field;
    return eOk;
  }
};

// Handed to the class when it is created. The members are set up completely, with name, type and
// owner, before they go to the builder.
void buildNamedLineMembers(OdRxMembersBuilder& builder, void*)
{
  for (bool index : {true, false})
  {
    OdSmartPtr<FieldProperty> p = OdRxObjectImpl<FieldProperty>::createObject();
    p->isIndex = index;
    p->init(OdString(index ? "Index" : "Name"), &OdRxValueType::Desc<OdString>::value(), builder.owner());
    builder.add(p.get());
  }
}

// A member named "Name" that is no property.
class PlainMember : public OdRxMember
{
};
// Like NamedLine a line with a class of its own, but its one member cannot be read as a property.
class OddLine : public OdDgLine3d
{
public:
  static OdRxClass* s_class;
  OdRxClass* isA() const override { return s_class; }
};
OdRxClass* OddLine::s_class = nullptr;

void buildOddMembers(OdRxMembersBuilder& builder, void*)
{
  OdSmartPtr<PlainMember> m = OdRxObjectImpl<PlainMember>::createObject();
  m->init(OdString("Name"), &OdRxValueType::Desc<OdString>::value(), builder.owner());
  builder.add(m.get());
}

// Needs a started module, because the new class derives from OdDgLine3d::desc(). The members
// function is passed on so that each test class gets its own member list.
OdRxClass* makeClass(const char* name, OdRxMembersConstructorFn members)
{
  return odrxCreateClass(OdString(name), OdDgLine3d::desc(), nullptr, 0, 0, 0, OdString(), OdString(), nullptr, 0,
                         members, nullptr);
}

class Attributes : public ::testing::Test
{
protected:
  // The module member is constructed before SetUp runs, so the DGN classes exist by the time the
  // database and the two test classes are made.
  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    NamedLine::s_class = makeClass("RxTestNamedLine", &buildNamedLineMembers);
    OddLine::s_class = makeClass("RxTestOddLine", &buildOddMembers);
  }
  void TearDown() override
  {
    // The elements go before the classes they answer with.
    db.release();
    odrxDeleteClass(NamedLine::s_class);
    odrxDeleteClass(OddLine::s_class);
    // A test may install a lookup that refers to its own local variables. Clearing it here keeps a
    // later call from reaching them, also when the test ended early at a failed assertion.
    odDgSetReferencedDatabaseLookup(OdDgReferencedDatabaseLookup());
  }

  // Puts the element into the first model. The levels and display texts are asked for by element
  // id, so an element has to be in the database before it can be used.
  template <class T> OdSmartPtr<T> add(OdSmartPtr<T> element)
  {
    db->addElement(element.get(), 0, db->modelAt(0)->elementId());
    return element;
  }
  OdSmartPtr<NamedLine> namedLine(const OdRxValue& index, const OdRxValue& name)
  {
    OdSmartPtr<NamedLine> l(new OdRxObjectImpl<NamedLine>, kOdRxAttach);
    l->index = index;
    l->name = name;
    return add(l);
  }
  OdSmartPtr<OdRxAttribute> displayAs(bool showIndex, bool showName)
  {
    return OdDgRxDisplayAsAttribute::createObject(showIndex, showName);
  }
  // The cast is unchecked and relies on the attribute coming from displayAs.
  OdString text(const OdSmartPtr<OdRxAttribute>& a, const OdRxValue& v)
  {
    return static_cast<const OdDgRxDisplayAsAttribute*>(a.get())->displayTextOfValue(v, false);
  }

  // Members are destroyed in reverse order, so the database pointer and the services go before the
  // module. Moving this line down would stop the module while they still exist.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
};

// The attribute gets a value of its own first, which is what it answers when the element tells
// nothing. "Own" is not the name of a level, so this fallback cannot be mistaken for a real
// answer.
OdString levelOf(const OdRxValue& v, const char* own = "Own")
{
  OdSmartPtr<OdDgRxHierarchyLevelAttribute> a = OdDgRxHierarchyLevelAttribute::createObject();
  a->setValue(OdString(own));
  return a->levelOfValue(v);
}
} // namespace

TEST_F(Attributes, RegisteredWithTheModule)
{
  ASSERT_NE(OdDgRxDisplayAsAttribute::desc(), nullptr);
  ASSERT_NE(OdDgRxHierarchyLevelAttribute::desc(), nullptr);
  EXPECT_EQ(OdDgRxDisplayAsAttribute::desc()->name(), OdString("OdDgRxDisplayAsAttribute"));
  EXPECT_EQ(OdDgRxDisplayAsAttribute::desc()->myParent(), OdRxDisplayAsAttribute::desc());
  EXPECT_EQ(OdDgRxHierarchyLevelAttribute::desc()->myParent(), OdRxHierarchyLevelAttribute::desc());
  EXPECT_TRUE(OdDgRxHierarchyLevelAttribute::desc()->isDerivedFrom(OdRxAttribute::desc()));
  // The module has registered both classes already; a second registration must fail and not
  // replace the first.
  EXPECT_EQ(codeOf([] { OdDgRxDisplayAsAttribute::registerRxClass(); }), eExtendedError);
  EXPECT_EQ(codeOf([] { OdDgRxHierarchyLevelAttribute::registerRxClass(); }), eExtendedError);

  OdSmartPtr<OdRxAttribute> a = displayAs(true, false);
  OdSmartPtr<OdDgRxDisplayAsAttribute> d = OdDgRxDisplayAsAttribute::cast(a.get());
  ASSERT_FALSE(d.isNull());
  EXPECT_TRUE(d->showIndex());
  EXPECT_FALSE(d->showName());
  // One reference is held by a and one by d: the cast hands out the same object and makes no copy.
  EXPECT_EQ(d->numRefs(), 2);
  // Made through the class: both shown; a hierarchy level starts empty.
  OdSmartPtr<OdDgRxDisplayAsAttribute> made = OdDgRxDisplayAsAttribute::cast(OdDgRxDisplayAsAttribute::desc()->create().get());
  ASSERT_FALSE(made.isNull());
  EXPECT_TRUE(made->showIndex() && made->showName());
  OdSmartPtr<OdDgRxHierarchyLevelAttribute> level =
    OdDgRxHierarchyLevelAttribute::cast(OdDgRxHierarchyLevelAttribute::desc()->create().get());
  ASSERT_FALSE(level.isNull());
  EXPECT_TRUE(level->value().isEmpty());

  // Without its class description the attribute can neither be created nor unregistered again;
  // both calls answer with the same error.
  OdDgRxDisplayAsAttribute::unregisterRxClass();
  EXPECT_EQ(OdDgRxDisplayAsAttribute::desc(), nullptr);
  EXPECT_EQ(codeOf([] { OdDgRxDisplayAsAttribute::createObject(true, true); }), eNotInitializedYet);
  EXPECT_EQ(codeOf([] { OdDgRxDisplayAsAttribute::unregisterRxClass(); }), eNotInitializedYet);
  // Puts the class back before the fixture stops the module, so that the stop finds the state the
  // start left behind.
  OdDgRxDisplayAsAttribute::registerRxClass();
}

// Does without the fixture, because the module has to stop inside the test body for the result to
// be seen.
TEST(AttributesModule, StopUnregistersBoth)
{
  {
    OdDgModuleScope module;
    EXPECT_NE(OdDgRxHierarchyLevelAttribute::desc(), nullptr);
  }
  EXPECT_EQ(OdDgRxHierarchyLevelAttribute::desc(), nullptr);
  EXPECT_EQ(OdDgRxDisplayAsAttribute::desc(), nullptr);
  EXPECT_FALSE(odrxClassDictionary()->has(OdString("OdDgRxDisplayAsAttribute")));
}

TEST_F(Attributes, HierarchyLevels)
{
  OdDgSharedCellDefinitionPtr def = OdDgSharedCellDefinition::createObject();
  db->addElement(def.get(), 0);
  // Added to a model, unlike the definition above it, which goes into the database without naming
  // a model.
  OdSmartPtr<OdDgSharedCellReference> ref = add(OdDgSharedCellReference::createObject());
  OdSmartPtr<OdDgLine3d> line = add(OdDgLine3d::createObject());
  // The last two rows give no element to look at, one by a null id and one by a string, and fall
  // back to the attribute's own value without an error.
  const struct
  {
    const char* what;
    OdRxValue value;
    const char* level;
  } cases[] = {
    {"model", OdRxValue(db->modelAt(0)->elementId()), "Model"},
    {"shared cell definition", OdRxValue(def->elementId()), "Block"},
    {"shared cell reference", OdRxValue(ref->elementId()), "BlockReference"},
    {"line", OdRxValue(line->elementId()), "Entity"},
    {"null id", OdRxValue(OdDgElementId()), "Own"},
    {"not an id", OdRxValue(OdString("x")), "Own"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(levelOf(c.value), OdString(c.level)) << c.what;
  // Erased elements still tell what they were.
  db->eraseElement(def->elementId());
  EXPECT_EQ(levelOf(OdRxValue(def->elementId())), OdString("Block"));
}

TEST_F(Attributes, HierarchyLevelOfReferenceAttachments)
{
  OdSmartPtr<OdDgReferenceAttachmentHeader> attachment = add(OdDgReferenceAttachmentHeader::createObject());
  const OdRxValue id(attachment->elementId());
  OdDgDatabasePtr other = services->createDatabase();
  // The lookup captures this variable by reference. Assigning to it changes the answer of the
  // installed lookup, so it need not be set anew for each case.
  OdRxObject* answer = nullptr;
  odDgSetReferencedDatabaseLookup([&](const OdDgElement&) { return answer; });

  // The lookup answers null: no database is found, and the attachment counts as an ordinary
  // entity.
  EXPECT_EQ(levelOf(id), OdString("Entity"));
  // Where the answer points decides the level: the attachment's own database makes it a block,
  // another one makes it a database.
  answer = db.get();
  EXPECT_EQ(levelOf(id), OdString("Block"));
  answer = other.get();
  EXPECT_EQ(levelOf(id), OdString("Database"));
  // The lookup's type allows any OdRxObject. An answer that is no database raises an error and is
  // not treated as if nothing had been found.
  OdSmartPtr<OdDgLine3d> notADatabase = OdDgLine3d::createObject();
  answer = notADatabase.get();
  EXPECT_EQ(codeOf([&] { levelOf(id); }), eNotThatKindOfClass);
  odDgSetReferencedDatabaseLookup(OdDgReferencedDatabaseLookup());
  // Without a lookup the attachment's own resolution answers: no file name
  // shows the host file, a file that is nowhere shows nothing.
  EXPECT_EQ(levelOf(id), OdString("Block"));
  attachment->setStringLinkageText(3, OdString("nowhere-to-be-found.dgn"));
  EXPECT_EQ(levelOf(id), OdString("Entity"));
}

TEST_F(Attributes, DisplayText)
{
  const OdRxValue three(OdString("3"));
  const OdRxValue walls(OdString("Walls"));
  const OdRxValue none;
  const OdRxValue blank(OdString(""));
  // The separator " - " goes in when the index has text and the name could be read. A blank name
  // therefore leaves "3 - ", while a name that cannot be read leaves "3". When neither part can be
  // used, the name of the class is shown.
  const struct
  {
    const char* what;
    OdRxValue index;
    OdRxValue name;
    bool showIndex;
    bool showName;
    const char* text;
  } cases[] = {
    {"both", three, walls, true, true, "3 - Walls"},
    {"name only", three, walls, false, true, "Walls"},
    {"index only", three, walls, true, false, "3"},
    {"neither flag", three, walls, false, false, "RxTestNamedLine"},
    {"name read fails", three, none, true, true, "3"},
    {"both reads fail", none, none, true, true, "RxTestNamedLine"},
    {"blank name", three, blank, true, true, "3 - "},
    {"blank index", blank, walls, true, true, "Walls"},
  };
  for (const auto& c : cases)
  {
    // Each row gets an element of its own, because the attribute is given an id and has to find
    // the element through the database.
    OdSmartPtr<NamedLine> l = namedLine(c.index, c.name);
    EXPECT_EQ(text(displayAs(c.showIndex, c.showName), OdRxValue(l->elementId())), OdString(c.text)) << c.what;
  }

  // Elements without the members show their class; unusable values nothing.
  OdSmartPtr<OdDgLine3d> line = add(OdDgLine3d::createObject());
  EXPECT_EQ(text(displayAs(true, true), OdRxValue(line->elementId())), OdString("OdDgLine3d"));
  EXPECT_EQ(text(displayAs(true, true), OdRxValue(OdDgElementId())), OdString());
  EXPECT_EQ(text(displayAs(true, true), walls), OdString());

  // A member "Name" that is no property is an error.
  OdSmartPtr<OddLine> odd = add(OdSmartPtr<OddLine>(new OdRxObjectImpl<OddLine>, kOdRxAttach));
  // The line has a member of the right name, so the lookup succeeds and the failure comes from its
  // kind. It is raised as an error and not replaced by the class name.
  EXPECT_EQ(codeOf([&] { text(displayAs(true, true), OdRxValue(odd->elementId())); }), eNotThatKindOfClass);
}
