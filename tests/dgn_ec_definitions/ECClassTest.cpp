/*
 * Checks EC class definitions, plain and relationship, through their XML form, their in-memory
 * form, their edits and the instances shaped from them. Many tests build an element tree with the
 * small helpers, read it into a class with readClass and compare the one-line text that
 * writtenClass returns, so a single string covers reading and writing together. The fixed schema
 * references stand for the schema a class is read into and for a second one reached by prefix.
 * Tests that read relationship ends from XML open a module scope first, because those ends are
 * made through a class registered while the module runs. A recording owner stands in for the
 * schema where change notices and renames are counted.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ec/DgECClass.h"
#include "ec/DgECItemIds.h"
#include "elements/DgECInstance.h"
#include "elements/DgECInstanceForms.h"
#include "module/DgModule.h"
#include "ECTestSupport.h"

namespace
{
// The schema readClass reads into. Names without a prefix belong to it, and its version 01.14 is
// what the in-memory round trip expects back.
const OdDgECSchemaReference kOwn = schemaName("bsca", "01.14", "bsca");
// Name and prefix differ on purpose: a reference read as "ot:Far" must answer the schema name
// "Other", so a prefix left unresolved shows up.
const OdDgECSchemaReference kRef = schemaName("Other", "01.00", "ot");
// Must stay below kRef. Objects at namespace scope are initialised in the order they are defined
// in the file, and this array is built from kRef.
const OdDgECSchemaReferenceArray kRefs = references({kRef});

// Writes the class into an empty parent and describes the children of the one item that appears.
// Attributes come out as name=value and child elements as name{...}. The text of an element is not
// part of the description, so a test that cares about it has to look at the items themselves.
std::string writtenClass(const OdDgECClass& c)
{
  OdDgProcessedXmlItemList parent = OdDgProcessedXmlItemList::constructNamed("ECSchema");
  c.writeXml(parent);
  // EXPECT rather than ASSERT, since gtest's fatal assertions need a function that returns void.
  EXPECT_EQ(parent.size(), 1u);
  return describe(parent.at(0).childList());
}

// The class comes back with kOwn as its schema reference. It therefore counts as belonging to a
// schema, which matters where free classes and classes of a schema are treated differently, as in
// the class list test.
OdDgECClassPtr readClass(bool relationship, const OdDgProcessedXmlItemList& e)
{
  OdDgECClassPtr c = odDgCreateECClass(relationship);
  c->readXml(e, kRefs, kOwn, nullptr);
  return c;
}

// Adds the kids behind the attributes that element() put in, in the order given. Position -1 means
// the end. The order matters because items a class keeps unread are written back in the order they
// were read.
OdDgProcessedXmlItemList withChildren(OdDgProcessedXmlItemList e, const std::vector<OdDgProcessedXmlItemList>& kids)
{
  for (const OdDgProcessedXmlItemList& k : kids)
    e.insertAt(OdDgProcessedXmlItem::constructComplex(k), -1);
  return e;
}

// An element whose content is plain text: the form of a BaseClass entry and of a value inside a
// custom attribute.
OdDgProcessedXmlItemList textChild(const char* name, const char* text)
{
  OdDgProcessedXmlItemList l = OdDgProcessedXmlItemList::constructNamed(name);
  l.setSecondText(text);
  return l;
}
} // namespace

TEST(ECClass, FactoryMakesEitherKind)
{
  for (bool relationship : {false, true})
  {
    OdDgECClassPtr c = odDgCreateECClass(relationship);
    ASSERT_FALSE(c.isNull());
    // The returned pointer must hold the one reference. A surplus reference would keep the class
    // alive after its last holder lets go.
    EXPECT_EQ(c->numRefs(), 1);
    EXPECT_EQ(c->isRelationshipClass(), relationship);
    // The flag and the run-time type have to agree, because callers reach the ends by casting to
    // the relationship class.
    EXPECT_EQ(dynamic_cast<OdDgECRelationshipClass*>(c.get()) != nullptr, relationship);
    // A relationship class also starts as a plain one; being a relationship is separate from the
    // class type.
    EXPECT_EQ(c->getClassType(), kECClassPlain);
    EXPECT_TRUE(c->isOwnModified());
  }
}

TEST(ECClass, XmlKindsAndAttributes)
{
  struct Case
  {
    const char* what;
    bool relationship;
    OdDgProcessedXmlItemList in;
    OdDgECClassType type;
    // The whole element as writtenClass describes it. Attributes are compared in their written
    // order, which is not the order read: description and displayLabel come before typeName
    // although the input names typeName first.
    std::string out;
  };
  // Flag values are read in any of the cases tried here ("TRUE", "True"), while strength must
  // match exactly: "Holding" falls back to referencing, yet the "backward" beside it is still
  // taken. When the custom attribute flag wins, isStruct is not written back. Encoded text such as
  // A\U+0020B returns in its encoded form.
  const Case cases[] = {
    {"custom attribute class wins over struct", false,
     element("ECClass", {{"typeName", "Hint"}, {"isCustomAttributeClass", "true"}, {"isStruct", "true"}}),
     kECClassCustomAttribute, "ECClass isCustomAttributeClass=true isDomainClass=false typeName=Hint"},
    {"domain in other case", false, element("ECClass", {{"typeName", "W"}, {"isDomainClass", "TRUE"}, {"description", "d"}}),
     kECClassDomain, "ECClass isDomainClass=true description=d typeName=W"},
    {"domain struct", false, element("ECClass", {{"typeName", "S"}, {"isDomainClass", "true"}, {"isStruct", "true"}}),
     kECClassDomainStruct, "ECClass isDomainClass=true isStruct=true typeName=S"},
    {"struct", false, element("ECClass", {{"typeName", "S"}, {"isStruct", "True"}, {"displayLabel", "A\\U+0020B"}}),
     kECClassStruct, "ECClass isDomainClass=false isStruct=true displayLabel=A\\U+0020B typeName=S"},
    {"plain", false, element("ECClass", {{"typeName", "P"}}), kECClassPlain, "ECClass isDomainClass=false typeName=P"},
    {"relationship, strength in other case reads as referencing", true,
     element("ECRelationshipClass", {{"typeName", "R"}, {"strength", "Holding"}, {"strengthDirection", "backward"}}),
     kECClassPlain, "ECRelationshipClass strengthDirection=backward strength=referencing isDomainClass=false typeName=R"},
    {"relationship holding", true, element("ECRelationshipClass", {{"typeName", "R"}, {"strength", "holding"}}),
     kECClassPlain, "ECRelationshipClass strengthDirection=forward strength=holding isDomainClass=false typeName=R"},
  };
  // Type and written text are checked apart, since the type alone would not show a lost label,
  // description or strength.
  for (const Case& c : cases)
  {
    OdDgECClassPtr cls = readClass(c.relationship, c.in);
    EXPECT_EQ(cls->getClassType(), c.type) << c.what;
    EXPECT_EQ(writtenClass(*cls), c.out) << c.what;
  }
}

TEST(ECClass, XmlChildrenPropertiesEndsAndKeptItems)
{
  // Relationship ends are made through their registered class.
  OdDgModuleScope module;
  // Two blocks of custom attributes: the first is read into the class, the second is kept as an
  // unread item.
  OdDgProcessedXmlItemList ca = OdDgProcessedXmlItemList::constructNamed("ECCustomAttributes");
  ca.appendComplexItem("Hint", "h");
  OdDgProcessedXmlItemList second = OdDgProcessedXmlItemList::constructNamed("ECCustomAttributes");
  second.appendComplexItem("Later", "l");
  // Each child after the first of its kind probes a refusal. The third BaseClass repeats "Base",
  // the second "A" repeats a property name, the third property has no name, and the second Target
  // finds that end taken. Three base classes thus give two, and three properties give one.
  OdDgProcessedXmlItemList e = withChildren(
    element("ECRelationshipClass", {{"typeName", "R"}, {"odd", "1"}}),
    {textChild("BaseClass", "Base"), textChild("BaseClass", "ot:Far"), textChild("BaseClass", "Base"), ca,
     element("ECProperty", {{"propertyName", "A"}, {"typeName", "int"}}),
     element("ECProperty", {{"propertyName", "A"}, {"typeName", "double"}}),
     element("ECProperty", {{"typeName", "double"}}), second,
     withChildren(element("Source", {{"cardinality", "(0,N)"}}), {element("Class", {{"class", "Base"}})}),
     withChildren(element("Target", {}), {element("Class", {{"class", "ot:Far"}})}),
     element("Target", {{"roleLabel", "second"}}), element("Unknown", {})});
  OdDgECClassPtr c = readClass(true, e);
  OdDgECRelationshipClass* r = dynamic_cast<OdDgECRelationshipClass*>(c.get());
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->getBaseClassCount(), 2u);
  EXPECT_EQ(narrow(r->getBaseClassAt(1).getSchemaName()), "Other");
  ASSERT_EQ(r->getPropertyCount(), 1u) << "the first of two names; none without a name";
  // The type tells which "A" was kept: int comes from the first, double would mean the later one
  // replaced it.
  EXPECT_EQ(r->getPropertyAt(0)->getTypeCode(), kECTypeInt);
  EXPECT_EQ(narrow(r->getPropertyAt(0)->getOwnerClassReference().getClassName()), "R");
  // The cast turns the class pointer into a pointer to its owner base, so that both sides of the
  // comparison have the type a property stores.
  EXPECT_EQ(r->getPropertyAt(0)->getOwnerClass(), static_cast<OdDgECDefinitionOwner*>(r));
  ASSERT_FALSE(r->getSource().isNull());
  ASSERT_FALSE(r->getTarget().isNull());
  EXPECT_EQ(narrow(r->getSource()->getCardinality()), "(0,N)");
  // The prefix has been resolved against the references passed to the reader. The Target element
  // gives no cardinality; the written text below shows it as (0,1).
  EXPECT_EQ(narrow(r->getTarget()->getClassAt(0).getSchemaName()), "Other");
  // The XML of an end says nothing about its schema. The end takes it from the class that holds
  // it.
  EXPECT_EQ(narrow(r->getSource()->getSchemaReference().getSchemaName()), "bsca");
  // Own items first in the written order, then everything kept as read in
  // its order: the duplicate base class, the refused properties, the second
  // custom-attribute block, the second end, the unknown child and attribute.
  EXPECT_EQ(writtenClass(*r),
            "ECRelationshipClass strengthDirection=forward strength=referencing isDomainClass=false typeName=R"
            " BaseClass{} BaseClass{} ECCustomAttributes{Hint{}}"
            " ECProperty{typeName=int readOnly=false propertyName=A}"
            " Source{cardinality=(0,N) Class{class=Base}} Target{cardinality=(0,1) Class{class=ot:Far}}"
            " odd=1 BaseClass{} ECProperty{propertyName=A typeName=double} ECProperty{typeName=double}"
            " ECCustomAttributes{Later{}} Target{roleLabel=second} Unknown{}");
  // The description leaves out element text, so the two base class names are read from the items
  // directly.
  OdDgProcessedXmlItemList parent = OdDgProcessedXmlItemList::constructNamed("ECSchema");
  r->writeXml(parent);
  // Refers into parent, which has to stay alive while w is used. The four attributes
  // strengthDirection, strength, isDomainClass and typeName fill positions 0 to 3, so the base
  // classes are found at 4 and 5.
  const OdDgProcessedXmlItemList& w = parent.at(0).childList();
  EXPECT_EQ(narrow(w.at(4).getText()), "Base");
  EXPECT_EQ(narrow(w.at(5).getText()), "ot:Far");
}

TEST(ECClass, LookupsAndPropertyOwnership)
{
  // Declared before the class so that it is destroyed after it: the class is handed the bare
  // address of this object.
  RecordingOwner schema;
  OdDgECClassPtr c = odDgCreateECClass(false);
  c->setName("Wall");
  c->setSchemaReference(kOwn);
  c->setOwnerSchema(&schema);
  OdDgECPropertyPtr p = odDgCreateECProperty(false, false);
  p->setName("Fire rating");
  // The name and the schema of the class are set before this call, so the property can take the
  // complete class reference as it enters.
  EXPECT_TRUE(c->addProperty(p));
  EXPECT_EQ(c->getProperty("Fire rating").get(), p.get()) << "a free property is held itself";
  EXPECT_EQ(narrow(p->getOwnerClassReference().getSchemaName()), "bsca");
  EXPECT_FALSE(c->addProperty(p)) << "a name held already";

  OdDgECClassPtr other = odDgCreateECClass(false);
  other->setName("Door");
  EXPECT_TRUE(other->addProperty(p));
  EXPECT_NE(other->getProperty("Fire rating").get(), p.get()) << "a held property enters as a copy";
  EXPECT_EQ(p->getOwnerClass(), static_cast<OdDgECDefinitionOwner*>(c.get()));

  // Compared with a count taken here rather than with a fixed number, as the additions above may
  // already have given notice.
  const int before = schema.prepared;
  p->setName("Rating");
  EXPECT_GT(schema.prepared, before) << "a held property's change reaches the schema";
  ASSERT_EQ(schema.renames.size(), 1u);
  // The owner is told the old and the new name in encoded form. The blank in "Fire rating" is
  // stored as __x0020__, so a change of names elsewhere must search for the encoded text.
  EXPECT_EQ(schema.renames[0], "Fire__x0020__rating>Rating");
  EXPECT_EQ(c->getProperty("Rating").get(), p.get()) << "the look-up follows the rename";
  EXPECT_TRUE(c->getProperty("Fire rating").isNull());

  OdDgECPropertyPtr second = odDgCreateECProperty(false, false);
  second->setName("Width");
  c->addProperty(second);
  // A held property cannot be renamed past its class: "Rating" belongs to p, so the call leaves
  // the name and both look-ups as they were.
  second->setName("Rating");
  EXPECT_EQ(narrow(second->getName()), "Width") << "a name another property holds is refused";
  EXPECT_EQ(c->getProperty("Rating").get(), p.get());
  EXPECT_EQ(c->getProperty("Width").get(), second.get());

  // p is still held by the test after the removal, which is why its owner and reference can be
  // examined below.
  EXPECT_TRUE(c->removeProperty("Rating"));
  EXPECT_EQ(p->getOwnerClass(), nullptr) << "what leaves the class is detached";
  EXPECT_TRUE(p->getOwnerClassReference().getSchemaName().isEmpty());
  // Width was the second property and moves down to index 0. Indexes taken before a removal no
  // longer fit.
  ASSERT_EQ(c->getPropertyCount(), 1u);
  EXPECT_EQ(c->getPropertyAt(0).get(), second.get());
}

TEST(ECClass, PropertiesAndEndsTakeDistinctIdsWhenTheyHaveNone)
{
  OdDgECClassPtr c = odDgCreateECClass(true);
  OdDgECRelationshipClass* r = dynamic_cast<OdDgECRelationshipClass*>(c.get());
  ASSERT_NE(r, nullptr);
  // Draws a number from the shared counter as a lower bound. Ids handed out later must be larger,
  // whatever earlier tests have used up.
  const OdUInt32 first = odDgNextECItemId();
  OdDgECPropertyPtr fresh = odDgCreateECProperty(false, false);
  fresh->setName("A");
  OdDgECPropertyPtr numbered = odDgCreateECProperty(false, false);
  numbered->setName("B");
  // An id set by the caller is not measured against the counter, so it may be smaller than the ids
  // given automatically.
  numbered->setId(7);
  ASSERT_TRUE(c->addProperty(fresh));
  ASSERT_TRUE(c->addProperty(numbered));
  EXPECT_GT(fresh->getId(), first) << "a property without an id takes the next one";
  EXPECT_EQ(numbered->getId(), 7u) << "an id it has is kept";

  OdDgECRelationshipPtr source = OdDgECRelationship::createObject();
  OdDgECRelationshipPtr target = OdDgECRelationship::createObject();
  // The tag serves an end as its id. One that is already set stays, like the id of a numbered
  // property.
  target->setTag(42);
  r->setSource(source);
  r->setTarget(target);
  // Properties and ends draw from the same counter: the source entered after fresh, so its number
  // is larger. The cast makes both sides of the comparison unsigned.
  EXPECT_GT(static_cast<OdUInt32>(source->getTag()), fresh->getId());
  EXPECT_EQ(target->getTag(), 42);

  // A copy that enters another class keeps the id it was given.
  OdDgECClassPtr other = odDgCreateECClass(false);
  // fresh already belongs to c, so the other class stores a copy. The id is copied too, and two
  // classes then hold a property with the same id.
  ASSERT_TRUE(other->addProperty(fresh));
  EXPECT_EQ(other->getProperty("A")->getId(), fresh->getId());

  // Name and schema have to be set before collecting, because each entry records the full class
  // reference beside the property name.
  c->setName("R");
  c->setSchemaReference(kOwn);
  OdDgECClass::PropertyIds ids;
  c->collectPropertyIds(ids);
  // Two entries for the two properties. The class also has two ends with numbers of their own, and
  // these are not collected.
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(narrow(ids[7].second), "B");
  EXPECT_EQ(ids[7].first, className("R", kOwn));
  EXPECT_EQ(narrow(ids[fresh->getId()].second), "A");

  // Attached directly: owner, reference and an id, once.
  OdDgECPropertyPtr loose = odDgCreateECProperty(false, true);
  // Sets the property up for the class without going through addProperty. The same is done below
  // through the plain class function.
  odDgAttachECPropertyToRelationshipClass(loose.get(), r, nullptr);
  EXPECT_EQ(loose->getOwnerClass(), static_cast<OdDgECDefinitionOwner*>(c.get()));
  EXPECT_EQ(loose->getOwnerClassReference(), className("R", kOwn));
  const OdUInt32 given = loose->getId();
  EXPECT_NE(given, 0u);
  odDgAttachECPropertyToClass(loose.get(), c.get(), nullptr);
  EXPECT_EQ(loose->getId(), given);
  // A null property or a null class makes the call do nothing; the id checked afterwards is
  // unchanged.
  odDgAttachECPropertyToClass(nullptr, c.get(), nullptr);
  odDgAttachECPropertyToClass(loose.get(), nullptr, nullptr);
  EXPECT_EQ(loose->getId(), given);
}

TEST(ECClass, ItemIdsAreDistinctAcrossThreads)
{
  // Four threads with 2000 ids each give 8000 in total, enough for the threads to overlap on the
  // counter.
  constexpr int kThreads = 4, kEach = 2000;
  // Sized before the first thread starts. Each worker then appends to its own inner vector, so the
  // threads share nothing but the id counter and need no lock here.
  std::vector<std::vector<OdUInt32>> got(kThreads);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&got, t] {
      for (int i = 0; i < kEach; ++i)
        got[t].push_back(odDgNextECItemId());
    });
  // All workers must have ended before their vectors are read. A std::thread destroyed while still
  // joinable would also end the program.
  for (std::thread& w : workers)
    w.join();
  std::set<OdUInt32> all;
  for (const std::vector<OdUInt32>& g : got)
    all.insert(g.begin(), g.end());
  // The set drops repeats, so one id handed out twice would leave fewer than 8000.
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
  // Zero marks a property that has no id yet, so the counter must not hand it out.
  EXPECT_EQ(all.count(0u), 0u);
}

namespace
{
// A custom attribute element as the files write it: its class, "xmlns" and
// one value child.
OdDgProcessedXmlItemList attributeBlock(const char* cls, const char* ns, const char* value, const char* text)
{
  // The result is nested three deep: the ECCustomAttributes block, the element named after the
  // attribute class with its xmlns, and the value element with its text.
  OdDgProcessedXmlItemList v = textChild(value, text);
  return withChildren(OdDgProcessedXmlItemList::constructNamed("ECCustomAttributes"),
                      {withChildren(element(cls, {{"xmlns", ns}}), {v})});
}

// Gives the generic form of an instance, or null when it has another type. The container schema is
// asked through this form. The pointer owns nothing, so the instance must stay held while it is
// used.
const OdDgECCustomClassInstance* generic(const OdDgECClassInstancePtr& i)
{
  return dynamic_cast<const OdDgECCustomClassInstance*>(i.get());
}
} // namespace

TEST(ECClass, GenericCustomAttributesTakeTheSchemaOfTheirDefinition)
{
  OdDgECClassPtr c = readClass(
    false, withChildren(element("ECClass", {{"typeName", "W"}}), {attributeBlock("Hint", "Other.01.00", "Note", "n")}));
  ASSERT_EQ(c->getCustomAttributeCount(), 1u);
  OdDgECClassInstancePtr hint = c->getCustomAttributeAt(0);
  ASSERT_NE(generic(hint), nullptr);
  EXPECT_EQ(narrow(hint->getSchemaName()), "Other") << "its own schema stays as read";
  EXPECT_EQ(narrow(generic(hint)->getContainerSchemaReference().getSchemaName()), "bsca");

  // The container reference follows the class at once. The attribute's own schema "Other" is not
  // the one being replaced, so it stays.
  c->setSchemaReference(schemaName("Moved", "02.00", "mv"));
  EXPECT_EQ(narrow(generic(hint)->getContainerSchemaReference().getSchemaName()), "Moved");
  EXPECT_EQ(narrow(hint->getSchemaName()), "Other");

  OdDgECPropertyPtr p = odDgCreateECProperty(false, false);
  p->setName("A");
  OdDgECClassInstancePtr made = odDgCreateECClassInstance("Other", "ot", "01.00", "Hint", nullptr, false);
  ASSERT_TRUE(p->addCustomAttribute(made));
  EXPECT_EQ(p->getCustomAttributeAt(0).get(), made.get()) << "a free instance is held itself";
  OdDgECClassPtr elsewhere = odDgCreateECClass(false);
  elsewhere->setSchemaReference(kRef);
  // hint is held by c, so a copy goes in and receives the container schema of its new holder. The
  // original keeps following c, as the check on "Moved" shows.
  ASSERT_TRUE(elsewhere->addCustomAttribute(hint));
  EXPECT_NE(elsewhere->getCustomAttributeAt(0).get(), hint.get()) << "one another definition holds enters as a copy";
  EXPECT_EQ(narrow(generic(elsewhere->getCustomAttributeAt(0))->getContainerSchemaReference().getSchemaName()),
            "Other");
  EXPECT_EQ(narrow(generic(hint)->getContainerSchemaReference().getSchemaName()), "Moved");
  // Here the attribute was added to the property before the property had an owner. Entering the
  // class passes the schema on through the property to its attributes.
  ASSERT_TRUE(c->addProperty(p));
  EXPECT_EQ(narrow(generic(p->getCustomAttributeAt(0))->getContainerSchemaReference().getSchemaName()), "Moved")
    << "a property's attributes follow its owner class's schema";

  // The local pointer keeps the instance alive after the removal, so that its cleared container
  // reference can be read.
  EXPECT_TRUE(c->removeCustomAttributeAt(0));
  EXPECT_TRUE(generic(hint)->getContainerSchemaReference().getSchemaName().isEmpty())
    << "what leaves the definition is detached";
}

TEST(ECClass, RefusedOrUnknownAttributeValuesAreKept)
{
  // A standard class given a value it does not define, and a class of a
  // schema nobody knows: neither loses what was read.
  struct Case
  {
    const char* cls;
    const char* ns;
  } cases[] = {{"AlwaysExpand", "EditorCustomAttributes.01.03"}, {"Hint", "Other.01.00"}};
  for (const Case& k : cases)
  {
    OdDgECClassPtr c = readClass(
      false, withChildren(element("ECClass", {{"typeName", "W"}}), {attributeBlock(k.cls, k.ns, "Surplus", "kept")}));
    ASSERT_EQ(c->getCustomAttributeCount(), 1u) << k.cls;
    OdDgECClassInstancePtr ca = c->getCustomAttributeAt(0);
    EXPECT_EQ(narrow(ca->getPropertyValue("Surplus").getString()), "kept") << k.cls;
    // xmlns is used to find the schema and is not stored among the values. Were it stored, the
    // block would be written with the namespace twice.
    EXPECT_TRUE(ca->getPropertyValue("xmlns").getString().isEmpty()) << "the namespace is no value";
    // Edited, the block is written from the instances: the value comes back
    // with one namespace.
    ca->setChanged(true);
    const std::string written = writtenClass(*c);
    // The search text joins the class name, the namespace and the start of the value, so it also
    // fixes that xmlns comes directly before the value.
    EXPECT_NE(written.find(std::string(k.cls) + "{xmlns=" + k.ns + " Surplus{"), std::string::npos) << written;
    // Looks for a second xmlns after the first. If the first were missing, npos + 1 would wrap to
    // 0 and this check would still pass; the line above catches that case.
    EXPECT_EQ(written.find("xmlns", written.find("xmlns") + 1), std::string::npos) << written;
  }
}

TEST(ECClass, RenamesOnlyOnARealChange)
{
  RecordingOwner schema;
  OdDgECClassPtr c = odDgCreateECClass(false);
  c->setOwnerSchema(&schema);
  c->setName("A b");
  EXPECT_EQ(schema.prepared, 0) << "a class without a name takes one silently";
  EXPECT_EQ(narrow(c->getName()), "A__x0020__b");
  // The name given is already encoded and equals the stored one. It is not encoded a second time,
  // so nothing changes and the owner hears nothing.
  c->setName("A__x0020__b");
  EXPECT_EQ(schema.prepared, 0);
  // A different name on a class that has one is a real change, and the owner is told exactly once.
  c->setName("C");
  EXPECT_EQ(schema.prepared, 1);
}

TEST(ECClass, EndsAreTakenOrCopied)
{
  OdDgECClassPtr c = odDgCreateECClass(true);
  c->setSchemaReference(kOwn);
  OdDgECRelationshipClass* r = dynamic_cast<OdDgECRelationshipClass*>(c.get());
  ASSERT_NE(r, nullptr);
  OdDgECRelationshipPtr free = OdDgECRelationship::createObject();
  // The end has no owner yet, so the class takes the object itself and gives it its own schema.
  r->setSource(free);
  EXPECT_EQ(r->getSource().get(), free.get());
  EXPECT_EQ(narrow(free->getSchemaReference().getSchemaName()), "bsca");

  OdDgECClassPtr c2 = odDgCreateECClass(true);
  OdDgECRelationshipClass* r2 = dynamic_cast<OdDgECRelationshipClass*>(c2.get());
  // An end can have one owner. The second class therefore stores a copy, and the first keeps the
  // original.
  r2->setSource(free);
  EXPECT_NE(r2->getSource().get(), free.get()) << "a constraint of another class is copied";
  EXPECT_EQ(r->getSource().get(), free.get());

  OdDgECRelationshipPtr replacement = OdDgECRelationship::createObject();
  // Replacing an end detaches the old one. free is still held by the test, so its cleared owner
  // and schema can be checked.
  r->setSource(replacement);
  EXPECT_EQ(free->getOwner(), nullptr);
  EXPECT_TRUE(free->getSchemaReference().getSchemaName().isEmpty());
  // A null pointer is a valid argument and removes the end.
  r->setSource(OdDgECRelationshipPtr());
  EXPECT_TRUE(r->getSource().isNull());
  c.release();
  EXPECT_EQ(replacement->getOwner(), nullptr) << "a destroyed class lets its ends go";
}

// A relationship class that joins or changes schema takes its ends
// along: their schema follows, and so do their generic custom attributes
// of the schema they had; one of another schema keeps its own.
TEST(ECClass, RelationshipEndsFollowTheirClassesSchema)
{
  OdDgECClassPtr c = odDgCreateECClass(true);
  OdDgECRelationshipClass* r = dynamic_cast<OdDgECRelationshipClass*>(c.get());
  ASSERT_NE(r, nullptr);
  // Creating an end directly works without a running module, unlike reading one from XML. The ends
  // are set before the class has a schema, so the schema must reach them later.
  r->setSource(OdDgECRelationship::createObject());
  r->setTarget(OdDgECRelationship::createObject());
  c->setSchemaReference(schemaName("Shop", "01.00", "sh"));
  // The source gets an attribute of the class's present schema and the target one of a foreign
  // schema. The change below must move the first and leave the second alone.
  ASSERT_TRUE(r->getSource()->addCustomAttribute(
    odDgCreateECClassInstance(OdString("Shop"), OdString("sh"), OdString("01.00"), OdString("Hint"), nullptr, false)));
  ASSERT_TRUE(r->getTarget()->addCustomAttribute(
    odDgCreateECClassInstance(OdString("Other"), OdString("ot"), OdString("01.00"), OdString("Note"), nullptr, false)));

  c->setSchemaReference(schemaName("Store", "02.00", "st"));
  for (const OdDgECRelationshipPtr& end : {r->getSource(), r->getTarget()})
  {
    EXPECT_EQ(narrow(end->getSchemaReference().getSchemaName()), "Store");
    EXPECT_EQ(narrow(end->getSchemaReference().getVersion()), "02.00");
  }
  // Name and version of the attribute's own schema both change, from Shop 01.00 to Store 02.00,
  // since it matched the schema the class had before.
  EXPECT_EQ(narrow(r->getSource()->getCustomAttributeAt(0)->getSchemaName()), "Store");
  EXPECT_EQ(narrow(r->getSource()->getCustomAttributeAt(0)->getSchemaReference().getVersion()), "02.00");
  EXPECT_EQ(narrow(r->getTarget()->getCustomAttributeAt(0)->getSchemaName()), "Other");
}

TEST(ECClass, InMemoryFormRoundTripBothKinds)
{
  // Relationship ends are made through their registered class.
  OdDgModuleScope module;
  // An array and a struct property, because the form has to record the kind of each property for
  // the reader to create the right one.
  OdDgProcessedXmlItemList plain = withChildren(
    element("ECClass", {{"typeName", "W"}, {"isDomainClass", "true"}, {"displayLabel", "Wall\\U+0021"}}),
    {textChild("BaseClass", "ot:Far"), element("ECArrayProperty", {{"propertyName", "A"}, {"typeName", "int"}, {"maxOccurs", "4"}}),
     element("ECStructProperty", {{"propertyName", "S"}, {"typeName", "Pt"}})});
  OdDgProcessedXmlItemList rel = withChildren(
    element("ECRelationshipClass", {{"typeName", "R"}, {"strength", "embedding"}}),
    {withChildren(element("Source", {{"roleLabel", "x"}}), {element("Class", {{"class", "W"}})})});
  for (const OdDgProcessedXmlItemList* e : {&plain, &rel})
  {
    // The address of the list tells which of the two inputs this pass uses.
    const bool relationship = e == &rel;
    OdDgECClassPtr c = readClass(relationship, *e);
    // The id does not appear in the written XML, so it is set by hand and checked separately from
    // the text.
    c->setId(9);
    // The receiving class must be created as the same kind as the one written.
    OdDgECClassPtr back = odDgCreateECClass(relationship);
    EXPECT_TRUE(throughFiler([&](OdDgFiler& f) { c->writeInMemoryForm(f); },
                             [&](OdDgFiler& f) { back->readInMemoryForm(f, nullptr); }));
    EXPECT_EQ(writtenClass(*back), writtenClass(*c));
    EXPECT_EQ(back->getId(), 9u);
    // The schema reference is absent from the class element too. It travels in the form, and the
    // version is that of kOwn.
    EXPECT_EQ(narrow(back->getSchemaReference().getVersion()), "01.14");
    EXPECT_EQ(back->getPropertyCount(), c->getPropertyCount());
    // True for the plain class, which has two properties; the relationship class in this test has
    // none.
    if (back->getPropertyCount() == 2)
    {
      EXPECT_TRUE(back->getPropertyAt(0)->isArray());
      EXPECT_TRUE(back->getPropertyAt(1)->isStruct());
    }
  }
}

// What a class, its properties and its ends keep of their elements unread
// comes back through the in-memory form, and what comes back is marked as
// changed (a class and its properties; an end keeps its mark).
TEST(ECClass, InMemoryFormKeepsUnreadItemsAndMarksTheCopyChanged)
{
  // Relationship ends are made through their registered class.
  OdDgModuleScope module;
  OdDgProcessedXmlItemList plain = withChildren(
    element("ECClass", {{"typeName", "W"}}),
    {element("ECProperty", {{"propertyName", "A"}, {"typeName", "int"}, {"keptPropertyAttribute", "p"}}),
     element("KeptClassChild", {{"note", "k"}})});
  OdDgProcessedXmlItemList rel = withChildren(
    element("ECRelationshipClass", {{"typeName", "R"}}),
    {withChildren(element("Source", {{"roleLabel", "x"}, {"keptEndAttribute", "e"}}), {element("Class", {{"class", "W"}})}),
     element("KeptClassChild", {{"note", "k"}})});
  for (const OdDgProcessedXmlItemList* e : {&plain, &rel})
  {
    const bool relationship = e == &rel;
    OdDgECClassPtr c = readClass(relationship, *e);
    // Cleared on the class that is written, so that the marks checked on the copy cannot have been
    // carried over from it.
    c->setModified(false);
    const std::string written = writtenClass(*c);
    // Makes sure the unread items are in the text at all. Otherwise both texts could lack them and
    // the comparison below would still succeed.
    EXPECT_NE(written.find("KeptClassChild"), std::string::npos);
    EXPECT_NE(written.find(relationship ? "keptEndAttribute" : "keptPropertyAttribute"), std::string::npos);
    OdDgECClassPtr back = odDgCreateECClass(relationship);
    EXPECT_TRUE(throughFiler([&](OdDgFiler& f) { c->writeInMemoryForm(f); },
                             [&](OdDgFiler& f) { back->readInMemoryForm(f, nullptr); }));
    EXPECT_EQ(writtenClass(*back), written);
    EXPECT_TRUE(back->isOwnModified());
    // The loop checks the plain class; the relationship class has no properties here and passes
    // through it without a step.
    for (OdUInt32 i = 0; i < back->getPropertyCount(); ++i)
      EXPECT_TRUE(back->getPropertyAt(i)->isOwnModified());
  }
}

TEST(ECClass, CloneAndCopyFrom)
{
  OdDgECClassPtr c = readClass(false, withChildren(element("ECClass", {{"typeName", "W"}, {"displayLabel", "A\\U+0020B"}}),
                                                    {element("ECProperty", {{"propertyName", "A"}, {"typeName", "int"}})}));
  c->setSchemaReference(kOwn);
  OdDgECClassPtr copy = c->clone();
  ASSERT_FALSE(copy.isNull());
  // The label is decoded for callers, \U+0020 becoming a blank, while the written XML keeps the
  // encoded form.
  EXPECT_EQ(narrow(copy->getDisplayLabel()), "A B");
  EXPECT_EQ(writtenClass(*copy), writtenClass(*c));
  // A clone holds properties of its own, so editing one does not reach the class it came from.
  EXPECT_NE(copy->getPropertyAt(0).get(), c->getPropertyAt(0).get());

  OdDgECClassPtr target = odDgCreateECClass(false);
  OdDgECPropertyPtr own = odDgCreateECProperty(false, false);
  own->setName("A");
  // Boolean against the int "A" of the source: the type shows afterwards which of the two
  // properties the class holds.
  own->setType(kECTypeBoolean, OdDgECClassReference());
  target->addProperty(own);
  target->copyFrom(c.get());
  EXPECT_EQ(target->getProperty("A")->getTypeCode(), kECTypeBoolean) << "its own property stays";
  OdDgECClassPtr rel = odDgCreateECClass(true);
  // The kinds do not match, so nothing is taken over, not even the name.
  rel->copyFrom(c.get());
  EXPECT_TRUE(rel->getName().isEmpty()) << "a relationship class takes only a relationship class";
}

TEST(ECClass, InMemoryFormRefusesAnImpossiblePropertyCount)
{
  // Plain and without properties, so the form ends with the property count and no property data
  // follows it.
  OdDgECClassPtr c = odDgCreateECClass(false);
  EXPECT_THROW(throughFiler(
                 [&](OdDgFiler& f) {
                   c->writeInMemoryForm(f);
                   // Goes back four bytes from the end and overwrites the count of 0 with
                   // 0x40000000, about 1.07 thousand million. The reader must raise an error
                   // instead of trying to make that many properties.
                   f.seek(-4, 2);
                   f.writeInt32(0x40000000);
                 },
                 [&](OdDgFiler& f) { c->readInMemoryForm(f, nullptr); }),
               OdError);
}

TEST(ECClass, CollectsTheSchemasItRefersTo)
{
  // Relationship ends are made through their registered class.
  OdDgModuleScope module;
  // "Other" is referred to twice, by the base class and by the struct property, and the unprefixed
  // class of the target belongs to the class's own schema.
  OdDgProcessedXmlItemList e = withChildren(
    element("ECRelationshipClass", {{"typeName", "R"}}),
    {textChild("BaseClass", "ot:Far"), element("ECStructProperty", {{"propertyName", "S"}, {"typeName", "ot:Pt"}}),
     withChildren(element("Target", {}), {element("Class", {{"class", "W"}})})});
  OdDgECClassPtr c = readClass(true, e);
  c->addCustomAttribute(std::make_shared<OdDgECClassInstance>(OdString("EditorCustomAttributes"), OdString("01.03"),
                                                              OdString("Hint")));
  OdDgECSchemaReferenceArray found;
  odDgCollectSchemaReferences(*c, found);
  ASSERT_EQ(found.count(), 3u) << "each schema once: the attribute's, the other one, the class's own";
  // The order is part of what is checked: the custom attribute's schema comes first, then the
  // others in the order they are met.
  EXPECT_EQ(narrow(found.getAt(0).getSchemaName()), "EditorCustomAttributes");
  EXPECT_EQ(narrow(found.getAt(1).getSchemaName()), "Other");
  EXPECT_EQ(narrow(found.getAt(2).getSchemaName()), "bsca");
}

TEST(ECClass, NamesAsReadAndAsLookedUp)
{
  // One property name holds a raw blank and the other an encoded one. The reader stores both as
  // written, but only the second has the form that look-ups search for.
  OdDgECClassPtr c = readClass(
    false, withChildren(element("ECClass", {{"typeName", "W"}}),
                        {element("ECProperty", {{"propertyName", "has blank"}, {"typeName", "int"}}),
                         element("ECProperty", {{"propertyName", "Fire__x0020__rating"}, {"typeName", "int"}})}));
  ASSERT_EQ(c->getPropertyCount(), 2u);
  EXPECT_EQ(narrow(c->getPropertyAt(0)->getName()), "has blank") << "the reader keeps the text";
  // The look-up turns "has blank" into has__x0020__blank, which does not equal the stored raw
  // text. Giving the encoded form directly fails for the same reason, so this property is reached
  // by its index here.
  EXPECT_TRUE(c->getProperty("has blank").isNull()) << "the look-up encodes what it is given";
  EXPECT_TRUE(c->getProperty("has__x0020__blank").isNull());
  EXPECT_EQ(c->getProperty("Fire rating").get(), c->getPropertyAt(1).get());

  // The setter does not check the value. The writer has to cope with a type it has no special form
  // for.
  c->setClassType(static_cast<OdDgECClassType>(7));
  EXPECT_EQ(c->getClassType(), 7u) << "stored unchanged";
  OdDgProcessedXmlItemList parent = OdDgProcessedXmlItemList::constructNamed("ECSchema");
  c->writeXml(parent);
  OdDgProcessedXmlItem flag;
  ASSERT_TRUE(parent.at(0).childList().getItem(OdString("isDomainClass"), flag));
  EXPECT_EQ(narrow(flag.getText()), "false") << "and written like a plain class";
  // isStruct is left out altogether rather than written as false, as for a plain class.
  EXPECT_FALSE(parent.at(0).childList().hasItem(OdString("isStruct")));
}

TEST(ECClass, InstancesTakeTheirShapeFromTheClass)
{
  // Node holds a Node (itself) and a list of Leaf; Leaf holds an int.
  OdDgECClassPtr node = readClass(
    false, withChildren(element("ECClass", {{"typeName", "Node"}, {"isStruct", "true"}}),
                        {element("ECProperty", {{"propertyName", "Count"}, {"typeName", "int"}}),
                         element("ECStructProperty", {{"propertyName", "Next"}, {"typeName", "Node"}}),
                         element("ECArrayProperty", {{"propertyName", "Leaves"}, {"typeName", "Leaf"}, {"isStruct", "true"}}),
                         element("ECArrayProperty", {{"propertyName", "Stamps"}, {"typeName", "dateTime"}})}));
  node->setSchemaReference(kOwn);
  const OdDgECClassShape shape = odDgECClassShapeOf(*node);
  ASSERT_EQ(shape.properties.size(), 4u);
  // In the order the properties are declared: Count, Next, Leaves, Stamps. The array flagged as
  // struct gives a list of instances, and the dateTime array a list of dates.
  const OdDgECPropertyInstance::ValueType types[] = {OdDgECPropertyInstance::kInt32, OdDgECPropertyInstance::kClassInstance,
                                                     OdDgECPropertyInstance::kClassInstanceArray,
                                                     OdDgECPropertyInstance::kDateTimeArray};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(shape.properties[i].type, types[i]) << i;
  // Struct properties name the class their nested instances are read as.
  EXPECT_TRUE(shape.properties[0].structClass.getClassName().isEmpty());
  EXPECT_EQ(narrow(shape.properties[1].structClass.getClassName()), "Node");
  EXPECT_EQ(narrow(shape.properties[2].structClass.getClassName()), "Leaf");

  // Counts how often the finder is asked, which shows where a nested class is looked up and where
  // it is not.
  int asked = 0;
  const OdDgECStructClassFinder find = [&](const OdDgECClassReference& c) {
    ++asked;
    return narrow(c.getClassName()) == "Node" ? node : OdDgECClassPtr();
  };
  OdDgECClassInstancePtr made = odDgCreateGenericECClassInstance();
  // A value the class does not define, present before the instance is shaped. Shaping must not
  // throw it away.
  OdDgECPropertyInstance stray(OdString("Stray"));
  stray.setString("kept");
  made->setPropertyValue(stray);
  // The true asks for missing properties to be added; with false, used at the end of this test, an
  // empty instance stays empty.
  odDgInitECInstanceFromClass(*made, *node, true, find);
  EXPECT_EQ(narrow(made->getClassName()), "Node");
  EXPECT_EQ(made->getPropertyCount(), 5u) << "four from the class, the stray value stays";
  EXPECT_EQ(narrow(made->getPropertyValue("Stray").getString()), "kept");
  const OdDgECClassInstancePtr next = made->getPropertyValue("Next").getClassInstance();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(narrow(next->getClassName()), "Node");
  // Node contains itself, so the inner Node is created with its class name and no values. Filling
  // it as well would never come to an end.
  EXPECT_EQ(next->getPropertyCount(), 0u) << "the struct met inside itself stops there";
  EXPECT_EQ(asked, 0) << "a class already being made is not looked up again";
  EXPECT_EQ(made->getPropertyValue("Count").getType(), OdDgECPropertyInstance::kInt32);

  // A struct of another class is looked up; one the finder does not know
  // stays an empty instance of its class.
  OdDgECPropertyPtr tip = odDgCreateECProperty(true, false);
  tip->setName("Tip");
  tip->setType(kECTypeStruct, className("Leaf", kOwn));
  // The class is edited after the first shaping. Shaping the same instance again has to pick up
  // the new property.
  node->addProperty(tip);
  odDgInitECInstanceFromClass(*made, *node, true, find);
  // Tip causes the single look-up. Leaves names the same class but is a list, and the first pass
  // made no look-up for it.
  EXPECT_EQ(asked, 1);
  const OdDgECClassInstancePtr leaf = made->getPropertyValue("Tip").getClassInstance();
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(narrow(leaf->getClassName()), "Leaf");

  OdDgECClassInstancePtr partial = odDgCreateGenericECClassInstance();
  odDgInitECInstanceFromClass(*partial, *node, false, find);
  EXPECT_EQ(partial->getPropertyCount(), 0u) << "without adding, only present values are reset";
}

// Struct classes that each hold a new one never meet again: the nesting
// bound ends them, the finder asked a bounded number of times.
TEST(ECClass, InstancesOfEndlessStructChainsStayBounded)
{
  // Makes class Cn with one struct property of class Cn+1. For n = 0 that is C0 holding C1. No
  // class name ever repeats, so the check for a class inside itself cannot stop the chain.
  auto chainClass = [](int n) {
    OdDgECClassPtr made = odDgCreateECClass(false);
    made->setName(OdString(("C" + std::to_string(n)).c_str()));
    made->setSchemaReference(kOwn);
    OdDgECPropertyPtr next = odDgCreateECProperty(true, false);
    next->setName("Next");
    next->setType(kECTypeStruct, className(("C" + std::to_string(n + 1)).c_str(), kOwn));
    made->addProperty(next);
    return made;
  };
  int asked = 0;
  const OdDgECStructClassFinder find = [&](const OdDgECClassReference& c) {
    ++asked;
    // Takes the number behind the "C": for C12 the text "12" gives 12, and the class returned
    // holds a C13.
    return chainClass(std::stoi(narrow(c.getClassName()).substr(1)));
  };
  OdDgECClassInstancePtr made = odDgCreateGenericECClassInstance();
  odDgInitECInstanceFromClass(*made, *chainClass(0), true, find);
  // Counts the outermost instance as well. The walk stops at the instance whose Next answers no
  // nested instance.
  int depth = 0;
  for (OdDgECClassInstancePtr at = made; at; at = at->getPropertyValue("Next").getClassInstance())
    ++depth;
  // The lower bound guards against stopping far too early, which the upper bound alone would
  // accept.
  EXPECT_GT(depth, kECMaxStructNesting / 2);
  // The nested instances up to the bound plus the outermost one.
  EXPECT_LE(depth, kECMaxStructNesting + 1);
  // The outermost class is given and the innermost is not looked up. With a depth of 4, C0 is
  // given, C1 and C2 are asked for and C3 stays empty: two questions.
  EXPECT_EQ(asked, depth - 2) << "the innermost instance is left empty without asking";
}

TEST(ECClass, ClassListsKeepKindsThroughTheirForm)
{
  OdDgECClassList list;
  OdDgECClassPtr plain = readClass(false, element("ECClass", {{"typeName", "Wall"}, {"isDomainClass", "true"}}));
  OdDgECClassPtr rel = readClass(true, element("ECRelationshipClass", {{"typeName", "Holds"}, {"strength", "holding"}}));
  EXPECT_TRUE(list.add(plain));
  EXPECT_NE(list.getAt(0).get(), plain.get()) << "a class of a schema enters as a copy";
  // Clearing the reference makes the class free, so the list can take the object itself this time.
  plain->setSchemaReference(OdDgECSchemaReference());
  // Replaces the entry with the same class name. The copy of Wall at index 0 gives way to plain,
  // and the list still holds one class.
  EXPECT_TRUE(list.set(plain));
  EXPECT_EQ(list.getAt(0).get(), plain.get()) << "a free class is held itself";
  // Gives the held class a schema again, so that the last check can show that leaving the list
  // clears it.
  plain->setSchemaReference(kOwn);
  EXPECT_TRUE(list.add(rel));
  OdDgECClassList back;
  EXPECT_TRUE(throughFiler([&](OdDgFiler& f) { odDgWriteECClassList(list, f); },
                           [&](OdDgFiler& f) { odDgReadECClassList(back, f, nullptr); }));
  ASSERT_EQ(back.size(), 2u);
  // The kind has to be part of the written list, because the reader must create the right sort of
  // class before it can read its fields.
  EXPECT_FALSE(back.getAt(0)->isRelationshipClass());
  EXPECT_TRUE(back.getAt(1)->isRelationshipClass());
  EXPECT_EQ(writtenClass(*back.getAt(1)), writtenClass(*rel));
  EXPECT_TRUE(list.removeAt(0));
  EXPECT_TRUE(plain->getSchemaReference().isEmpty()) << "what leaves the list belongs to no schema";
}

// A relationship class makes its ends through the run-time class the module
// registers: read before the module starts, it fails as not initialised.
TEST(ECClass, RelationshipEndsNeedTheirRegisteredClass)
{
  const OdDgProcessedXmlItemList rel = withChildren(
    element("ECRelationshipClass", {{"typeName", "R"}}),
    {withChildren(element("Source", {{"roleLabel", "x"}}), {element("Class", {{"class", "W"}})})});
  OdDgECClassPtr before = odDgCreateECClass(true);
  // Starts as eOk, so a read that raises nothing also fails the check below.
  OdResult code = eOk;
  try
  {
    before->readXml(rel, kRefs, kOwn, nullptr);
  }
  catch (const OdError& e)
  {
    code = e.code();
  }
  EXPECT_EQ(code, eNotInitializedYet);
  // The same element is read again, now with the module running. Declared before c, the scope also
  // outlives the class and its end.
  OdDgModuleScope module;
  OdDgECClassPtr c = readClass(true, rel);
  OdDgECRelationshipClass* r = dynamic_cast<OdDgECRelationshipClass*>(c.get());
  ASSERT_NE(r, nullptr);
  ASSERT_FALSE(r->getSource().isNull());
  EXPECT_EQ(r->getSource()->getClassCount(), 1u);
}

// The reference edits answer the number of properties of a plain class; a
// relationship class answers its target's class count, or its source's
// when it has no target.
TEST(ECClass, ReferenceEditsAnswerTheCountsOfTheLastEnd)
{
  OdDgModuleScope module;
  const OdDgProcessedXmlItemList plainXml = withChildren(
    element("ECClass", {{"typeName", "W"}}),
    {element("ECProperty", {{"propertyName", "A"}, {"typeName", "int"}}),
     element("ECStructProperty", {{"propertyName", "S"}, {"typeName", "ot:Pt"}}),
     element("ECProperty", {{"propertyName", "B"}, {"typeName", "string"}})});
  OdDgECClassPtr plain = readClass(false, plainXml);
  ASSERT_EQ(plain->getPropertyCount(), 3u);
  const OdDgECClassReference pt = className("Pt", kRef);
  // The answer is the number of properties, not of references changed: one of the three refers to
  // the renamed schema and the result is still 3.
  EXPECT_EQ(plain->renameSchemaReferences(kRef, schemaName("Moved", "01.00", "mv")), 3u);
  // The class is named with its new schema, since the line above has just moved it from Other to
  // Moved. Property S is typed by it and goes, which leaves A and B.
  EXPECT_EQ(plain->removeClassReferences(className("Pt", schemaName("Moved", "01.00", "mv"))), 2u)
    << "the struct property typed by the class goes";

  const OdDgProcessedXmlItemList relXml = withChildren(
    element("ECRelationshipClass", {{"typeName", "R"}}),
    {element("ECProperty", {{"propertyName", "A"}, {"typeName", "int"}}),
     withChildren(element("Source", {}), {element("Class", {{"class", "W"}})}),
     withChildren(element("Target", {}), {element("Class", {{"class", "ot:Pt"}}), element("Class", {{"class", "ot:Door"}}),
                                          element("Class", {{"class", "V"}})})});
  OdDgECClassPtr c = readClass(true, relXml);
  OdDgECRelationshipClass* r = dynamic_cast<OdDgECRelationshipClass*>(c.get());
  ASSERT_NE(r, nullptr);
  // One property, one source class and three target classes: the sizes differ so that the answer
  // shows which of them was counted.
  ASSERT_EQ(r->getTarget()->getClassCount(), 3u);
  EXPECT_EQ(c->removeClassReferences(pt), 2u) << "the target loses Pt";
  EXPECT_EQ(r->getTarget()->getClassCount(), 2u);
  // W stands in the source, but the answer still comes from the target, which keeps its two
  // classes.
  EXPECT_EQ(c->renameClassReferences(className("W", kOwn), className("W2", kOwn)), 2u);
  r->setTarget(OdDgECRelationshipPtr());
  EXPECT_EQ(c->removeSchemaReferences(kRef), 1u) << "the source's count";
  r->setSource(OdDgECRelationshipPtr());
  // Again 1, but now from property A. With the source gone there is no class count left to answer.
  EXPECT_EQ(c->removeSchemaReferences(kRef), 1u) << "no ends: the property count";
}

// Read through the in-memory form, a relationship class that has ends
// keeps them and they take the fields read; a zero marker drops one.
TEST(ECClass, InMemoryFormReadsIntoTheEndsAClassHas)
{
  OdDgModuleScope module;
  // The class that is written has a source and no target, while the one read into has both. One
  // pass thus covers an end that is filled again and an end that is dropped.
  const OdDgProcessedXmlItemList one = withChildren(
    element("ECRelationshipClass", {{"typeName", "R"}}),
    {withChildren(element("Source", {{"roleLabel", "from"}}), {element("Class", {{"class", "W"}})})});
  const OdDgProcessedXmlItemList two = withChildren(
    element("ECRelationshipClass", {{"typeName", "R"}}),
    {withChildren(element("Source", {{"roleLabel", "to"}}), {element("Class", {{"class", "V"}})}),
     withChildren(element("Target", {}), {element("Class", {{"class", "W"}})})});
  OdDgECClassPtr written = readClass(true, one);
  OdDgECClassPtr back = readClass(true, two);
  OdDgECRelationshipClass* r = dynamic_cast<OdDgECRelationshipClass*>(back.get());
  ASSERT_NE(r, nullptr);
  // Kept as a bare pointer to compare addresses: the source after reading must be the same object,
  // not a new one with equal content.
  const OdDgECRelationship* source = r->getSource().get();
  ASSERT_NE(source, nullptr);
  ASSERT_FALSE(r->getTarget().isNull());
  EXPECT_TRUE(throughFiler([&](OdDgFiler& f) { written->writeInMemoryForm(f); },
                           [&](OdDgFiler& f) { back->readInMemoryForm(f, nullptr); }));
  EXPECT_EQ(r->getSource().get(), source);
  EXPECT_EQ(narrow(r->getSource()->getRoleLabel()), "from");
  EXPECT_EQ(r->getSource()->getOwner(), r);
  // The form holds no target, so the one the class had is removed rather than left over from its
  // earlier state.
  EXPECT_TRUE(r->getTarget().isNull());
  EXPECT_EQ(writtenClass(*back), writtenClass(*written));
}
