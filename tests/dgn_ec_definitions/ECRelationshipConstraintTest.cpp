/*
 * Checks one end of an EC relationship, an OdDgECRelationship: its XML form, its list of class
 * references, how it follows renames and removals, its in-memory form, copies, and the custom
 * attributes it carries. Several tests turn the object back into XML with writtenEnd and compare
 * the resulting text, so one string covers attributes, classes and their order. A new object
 * starts out modified, so tests that watch that flag clear it first. The last two tests need a
 * real database and share a fixture for it.
 */
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "ec/DgECClass.h"
#include "ec/DgECRelationshipConstraint.h"
#include "elements/DgECInstanceForms.h"
#include "ECTestSupport.h"

namespace
{
// The default schema in these tests. A class of this schema is written without a prefix, as
// Class{class=Wall}, while one of kRef comes out as ot:Door.
const OdDgECSchemaReference kDoc = schemaName("bsca", "01.14", "bsca");
const OdDgECSchemaReference kRef = schemaName("Other", "01.00", "ot");
// Holds kRef only. The default schema is handed to readXml separately, which is how a name without
// a prefix finds its schema.
const OdDgECSchemaReferenceArray kRefs = references({kRef});

// The list must be given its element name before writing, because writeXml fills the list it is
// handed. Passing kDoc as the default schema decides which class names lose their prefix.
std::string writtenEnd(const OdDgECRelationship& r)
{
  OdDgProcessedXmlItemList e = OdDgProcessedXmlItemList::constructNamed("Source");
  r.writeXml(e, kDoc);
  return describe(e);
}

// Takes the list by value and returns it, so one expression can build an element and its children.
// Index -1 appends, which keeps the classes in the order given.
OdDgProcessedXmlItemList withClasses(OdDgProcessedXmlItemList e, const std::vector<const char*>& classes)
{
  for (const char* c : classes)
    e.insertAt(OdDgProcessedXmlItem::constructComplex(element("Class", {{"class", c}})), -1);
  return e;
}
} // namespace

TEST(ECRelationshipConstraint, XmlReadAndWriteBack)
{
  struct Case
  {
    const char* what;
    OdDgProcessedXmlItemList in;
    std::string out;
    const char* cardinality;
    bool polymorphic;
  };
  // A missing cardinality reads as (0,1) and is then written out explicitly. Polymorphic accepts
  // "true" in either case, takes other text such as "yes" as false, and is written only when true,
  // so those rows show no polymorphic in their output.
  const Case cases[] = {
    {"no attributes", element("Source", {}), "Source cardinality=(0,1)", "(0,1)", false},
    {"polymorphic in capitals", element("Source", {{"polymorphic", "TRUE"}, {"roleLabel", "holds"}}),
     "Source polymorphic=true roleLabel=holds cardinality=(0,1)", "(0,1)", true},
    {"polymorphic other text", element("Source", {{"polymorphic", "yes"}}), "Source cardinality=(0,1)", "(0,1)", false},
    {"cardinality kept as text", element("Source", {{"cardinality", "(1,1)"}}), "Source cardinality=(1,1)", "(1,1)", false},
    {"classes, own and prefixed, a duplicate dropped",
     withClasses(element("Source", {{"cardinality", "(0,N)"}}), {"Wall", "ot:Door", "Wall"}),
     "Source cardinality=(0,N) Class{class=Wall} Class{class=ot:Door}", "(0,N)", false},
    {"unknown attribute and child kept",
     [] {
       // The input order here is ECCustomAttributes, odd, Class, Note. The expected text has
       // another order: cardinality, custom attributes, classes, then what was not recognised.
       // Writing therefore follows its own order and does not replay the input.
       OdDgProcessedXmlItemList e = withClasses(element("Source", {{"odd", "1"}}), {"Wall"});
       e.appendComplexItem("Note", "n");
       OdDgProcessedXmlItemList ca = OdDgProcessedXmlItemList::constructNamed("ECCustomAttributes");
       ca.appendComplexItem("Hint", "h");
       e.insertAt(OdDgProcessedXmlItem::constructComplex(ca), 0);
       return e;
     }(),
     "Source cardinality=(0,1) ECCustomAttributes{Hint{}} Class{class=Wall} odd=1 Note{}", "(0,1)", false},
  };
  for (const Case& c : cases)
  {
    // A fresh object for each row, so that a label or class read by one row cannot show up in the
    // next.
    OdDgECRelationshipPtr r = OdDgECRelationship::createObject();
    r->readXml(c.in, kRefs, kDoc, nullptr);
    EXPECT_EQ(writtenEnd(*r), c.out) << c.what;
    EXPECT_EQ(narrow(r->getCardinality()), c.cardinality) << c.what;
    EXPECT_EQ(r->isPolymorphic(), c.polymorphic) << c.what;
  }
  OdDgECRelationshipPtr r = OdDgECRelationship::createObject();
  r->readXml(withClasses(element("Source", {}), {"ot:Door", "zz:Thing"}), kRefs, kDoc, nullptr);
  ASSERT_EQ(r->getClassCount(), 2u);
  EXPECT_EQ(narrow(r->getClassAt(0).getSchemaName()), "Other");
  EXPECT_EQ(narrow(r->getClassAt(1).getSchemaName()), "bsca") << "an unknown prefix falls back to the default schema";
  // With two classes, index 2 is past the end; the answer is an empty reference and no exception.
  EXPECT_TRUE(r->getClassAt(2).getClassName().isEmpty());
}

TEST(ECRelationshipConstraint, NewConstraintWritesAnEmptyCardinality)
{
  OdDgECRelationshipPtr r = OdDgECRelationship::createObject();
  EXPECT_TRUE(r->isOwnModified());
  // An object that has read nothing has an empty cardinality. The (0,1) default comes from reading
  // an element without the attribute, not from construction.
  EXPECT_EQ(writtenEnd(*r), "Source cardinality=");
  EXPECT_EQ(narrow(OdDgECRelationship::cardinalityZeroToOne()), "(0,1)");
  EXPECT_EQ(narrow(OdDgECRelationship::cardinalityZeroToMany()), "(0,N)");
}

TEST(ECRelationshipConstraint, ChangesReachTheOwnerButNotWhileReading)
{
  // Declared before the constraint, so it is destroyed after it and the plain pointer given to
  // setOwner stays valid throughout.
  RecordingOwner owner;
  OdDgECRelationshipPtr r = OdDgECRelationship::createObject();
  r->setModified(false);
  r->setRoleLabel("a");
  EXPECT_TRUE(r->isOwnModified()) << "without an owner it still becomes modified";
  r->setOwner(&owner);
  r->setRoleLabel("b");
  r->setPolymorphic(true);
  // The label "a" was set before there was an owner, so only the two changes after setOwner are
  // counted.
  EXPECT_EQ(owner.prepared, 2);
  r->readXml(element("Source", {{"roleLabel", "c"}}), kRefs, kDoc, nullptr);
  // Reading replaced the label "b" with "c" but is not announced as a change, so the count stays
  // at 2.
  EXPECT_EQ(owner.prepared, 2);
  EXPECT_EQ(narrow(r->getRoleLabel()), "c");
}

TEST(ECRelationshipConstraint, ClassListHoldsEachClassOnce)
{
  OdDgECRelationshipPtr r = OdDgECRelationship::createObject();
  const OdDgECSchemaReference other = kRef;
  // A class is identified by name and schema together: Wall of bsca and Wall of Other are two
  // entries, and all three adds succeed.
  EXPECT_TRUE(r->addClass(className("Wall", kDoc)));
  EXPECT_TRUE(r->addClass(className("Door", other)));
  EXPECT_TRUE(r->addClass(className("Wall", other)));
  r->setModified(false);
  // The refused duplicate still leaves the constraint modified, so the flag cannot be used to tell
  // whether the list changed.
  EXPECT_FALSE(r->addClass(className("Wall", kDoc)));
  EXPECT_TRUE(r->isOwnModified());
  EXPECT_EQ(r->getClassCount(), 3u);
  EXPECT_FALSE(r->setClassAt(0, className("Door", other))) << "held at another index";
  EXPECT_TRUE(r->setClassAt(0, className("Window", kDoc)));
  // The list has three entries, so index 7 is out of range. It is refused with false and does not
  // grow the list.
  EXPECT_FALSE(r->setClassAt(7, className("Roof", kDoc)));
  // The list is now Window, Door and Wall, the last two of Other. Both go, yet the answer is 1, so
  // it must not be read as a number of classes removed.
  EXPECT_EQ(r->removeSchemaReferences(other), 1u) << "every class of that schema goes";
  EXPECT_EQ(narrow(r->getClassAt(0).getClassName()), "Window");
  EXPECT_TRUE(r->removeClassAt(0));
  // The list is empty by now, so the same call that just succeeded answers false.
  EXPECT_FALSE(r->removeClassAt(0));
}

TEST(ECRelationshipConstraint, RenamesFollow)
{
  OdDgECRelationshipPtr r = OdDgECRelationship::createObject();
  r->setSchemaReference(kDoc);
  r->addClass(className("Wall", kDoc));
  r->addClass(className("Door", kRef));
  r->setModified(false);
  // Changes name, version and prefix at once. The written text further down shows rn:Door, so the
  // class takes over the new prefix as well as the name.
  const OdDgECSchemaReference renamed = schemaName("Renamed", "02.00", "rn");
  // Only Door belongs to kRef, yet the answer is 2; the class rename below also answers 2 for the
  // single Wall. Neither result is the number of listed classes changed.
  EXPECT_EQ(r->renameSchemaReferences(kRef, renamed), 2u);
  EXPECT_TRUE(r->isOwnModified());
  // The constraint's own schema is kDoc, which was not the one renamed, so it stays as it was.
  EXPECT_EQ(narrow(r->getSchemaReference().getSchemaName()), "bsca");
  EXPECT_EQ(r->renameClassReferences(className("Wall", kDoc), className("Pillar", kDoc)), 2u);
  EXPECT_EQ(writtenEnd(*r), "Source cardinality= Class{class=Pillar} Class{class=rn:Door}");
  EXPECT_EQ(r->removeClassReferences(className("Pillar", kDoc)), 1u);
}

TEST(ECRelationshipConstraint, InMemoryFormCopyAndClone)
{
  OdDgECRelationshipPtr r = OdDgECRelationship::createObject();
  r->readXml(withClasses(element("Source", {{"roleLabel", "holds"}, {"cardinality", "(0,N)"}, {"polymorphic", "true"}}),
                         {"Wall", "ot:Door"}),
             kRefs, kDoc, nullptr);
  r->setSchemaReference(kDoc);
  r->setTag(42);
  OdDgECRelationshipPtr back = OdDgECRelationship::createObject();
  // Cleared before reading, so that the check after the round trip proves reading leaves the flag
  // alone.
  back->setModified(false);
  EXPECT_TRUE(throughFiler([&](OdDgFiler& f) { r->writeInMemoryForm(f); },
                           [&](OdDgFiler& f) { back->readInMemoryForm(f, nullptr); }));
  EXPECT_FALSE(back->isOwnModified());
  EXPECT_EQ(back->getTag(), 42);
  EXPECT_EQ(narrow(back->getSchemaReference().getVersion()), "01.14");
  // Comparing written XML covers label, cardinality, polymorphic and classes together; tag and
  // schema reference are not part of that text and are checked on their own.
  EXPECT_EQ(writtenEnd(*back), writtenEnd(*r));

  // A clone carries the content but not the identity: the tag 42 becomes 0 and the schema
  // reference is empty, unlike the in-memory form, which keeps both.
  OdDgECRelationshipPtr c = r->clone();
  EXPECT_EQ(writtenEnd(*c), writtenEnd(*r));
  EXPECT_EQ(c->getTag(), 0);
  EXPECT_TRUE(c->getSchemaReference().getSchemaName().isEmpty());

  OdDgECRelationshipPtr target = OdDgECRelationship::createObject();
  // The target already lists Wall and the source lists Wall and Door, so the result is 2 and not
  // 3.
  target->addClass(className("Wall", kDoc));
  target->copyFrom(r.get());
  EXPECT_EQ(target->getClassCount(), 2u) << "a class already listed stays once";
  EXPECT_EQ(narrow(target->getRoleLabel()), "holds");
}

TEST(ECRelationshipConstraint, InMemoryFormRefusesAnImpossibleClassCount)
{
  OdDgECRelationshipPtr r = OdDgECRelationship::createObject();
  EXPECT_THROW(throughFiler(
                 [&](OdDgFiler& f) {
                   r->writeInMemoryForm(f);
                   // The constraint lists no classes, so the class count lies at a fixed distance
                   // from the end of the form. Going back 8 bytes and writing 4 replaces it with
                   // 2147483647 and leaves the last 4 bytes as they were. Reading must then fail
                   // with an OdError.
                   f.seek(-8, 2);
                   f.writeInt32(0x7FFFFFFF);
                 },
                 [&](OdDgFiler& f) { r->readInMemoryForm(f, nullptr); }),
               OdError);
}

// A constraint that joins a schema, or whose schema is renamed, makes its
// generic custom attributes of its former schema (and those naming none)
// attributes of the new one; an attribute of another schema keeps it.
TEST(ECRelationshipConstraint, SchemaReferenceRewritesItsOwnSchemasGenericAttributes)
{
  const OdDgECSchemaReference shop = schemaName("Shop", "01.00", "sh");
  const OdDgECSchemaReference renamed = schemaName("Store", "02.00", "st");
  OdDgECRelationshipPtr r = OdDgECRelationship::createObject();
  r->setSchemaReference(shop);
  // One attribute of the constraint's own schema, one of another schema and one that names none.
  // The schema is appended to the class name, giving HintShop, HintOther and Hint, so each can be
  // recognised after its schema has been rewritten.
  for (const char* schema : {"Shop", "Other", ""})
  {
    const std::string cls = std::string("Hint") + schema;
    ASSERT_TRUE(r->addCustomAttribute(odDgCreateECClassInstance(OdString(schema), OdString(""), OdString("01.00"),
                                                                OdString(cls.c_str()), nullptr, false)));
  }
  struct Step
  {
    OdDgECSchemaReference to;
    const char* expected[3];
  };
  // The expected texts read "class schema.version:prefix". The steps run on the same constraint
  // and build on each other: the second works only because the first made Store the former schema.
  // HintOther keeps version 01.00 and an empty prefix throughout.
  const Step steps[] = {
    {renamed, {"HintShop Store.02.00:st", "HintOther Other.01.00:", "Hint Store.02.00:st"}},
    // Moving on again: the former schema is now "Store".
    {shop, {"HintShop Shop.01.00:sh", "HintOther Other.01.00:", "Hint Shop.01.00:sh"}},
    // Leaving every schema changes no attribute's own schema.
    {OdDgECSchemaReference(), {"HintShop Shop.01.00:sh", "HintOther Other.01.00:", "Hint Shop.01.00:sh"}},
  };
  for (const Step& s : steps)
  {
    SCOPED_TRACE(narrow(s.to.getSchemaName()));
    r->setSchemaReference(s.to);
    EXPECT_EQ(narrow(r->getSchemaReference().getSchemaName()), narrow(s.to.getSchemaName()));
    ASSERT_EQ(r->getCustomAttributeCount(), 3u);
    for (OdUInt32 i = 0; i < 3; ++i)
    {
      const OdDgECClassInstancePtr ca = r->getCustomAttributeAt(i);
      const std::string held = narrow(ca->getClassName()) + " " + narrow(ca->getSchemaName()) + "." +
                               narrow(ca->getSchemaReference().getVersion()) + ":" +
                               narrow(ca->getSchemaReference().getPrefix());
      EXPECT_EQ(held, s.expected[i]);
      // Found again under the schema it names now.
      EXPECT_EQ(r->getCustomAttribute(OdDgECClassReference(ca->getClassName(), ca->getSchemaReference())).get(),
                ca.get());
      const OdDgECCustomClassInstance* generic = dynamic_cast<const OdDgECCustomClassInstance*>(ca.get());
      ASSERT_NE(generic, nullptr);
      // The container schema follows the constraint for all three attributes, including the one of
      // Other, and becomes empty in the last step.
      EXPECT_EQ(narrow(generic->getContainerSchemaReference().getSchemaName()), narrow(s.to.getSchemaName()));
    }
  }
}

class ECRelationshipConstraintBinding : public dbtest::FreshDatabase
{
};

// Binding a constraint binds each of its generic custom attributes, before
// and after a standard one; the standard one stays bound to none. Binding
// none unbinds them again.
TEST_F(ECRelationshipConstraintBinding, GenericCustomAttributesFollowTheDatabase)
{
  OdDgECRelationshipPtr r = OdDgECRelationship::createObject();
  const std::vector<std::pair<const char*, const char*>> made = {
    {"Other", "Hint"}, {"EditorCustomAttributes", "AlwaysExpand"}, {"Other", "Note"}};
  for (const auto& m : made)
    ASSERT_TRUE(r->addOrReplaceCustomAttribute(
      odDgCreateECClassInstance(OdString(m.first), OdString("ot"), OdString("01.01"), OdString(m.second), nullptr, true)));
  ASSERT_EQ(r->getCustomAttributeCount(), 3u);
  // Makes sure the standard attribute really sits between two generic ones; otherwise the binding
  // loop would not be tested across it.
  ASSERT_TRUE(r->getCustomAttributeAt(1)->isStandardClass());
  // The null round comes second on purpose: the attributes are bound by then, so finding null
  // shows that they were unbound and not just left as created.
  for (OdDgDatabase* bound : {db.get(), static_cast<OdDgDatabase*>(nullptr)})
  {
    r->bindItemsToDatabase(bound);
    EXPECT_EQ(r->getDatabase(), bound);
    const std::vector<OdDgDatabase*> expected = {bound, nullptr, bound};
    for (OdUInt32 i = 0; i < 3; ++i)
    {
      EXPECT_EQ(r->getCustomAttributeAt(i)->isStandardClass(), i == 1) << i;
      EXPECT_EQ(r->getCustomAttributeAt(i)->database(), expected[i]) << i;
    }
  }
}

// A class given a database gives it to its generic custom attributes, to
// each property and theirs, and to both ends of a relationship; none
// unbinds them all again.
TEST_F(ECRelationshipConstraintBinding, AClassBindsEverythingItHolds)
{
  auto generic = [](const char* className) {
    return odDgCreateECClassInstance(OdString("Other"), OdString("ot"), OdString("01.01"), OdString(className),
                                     nullptr, true);
  };
  // The true argument asks for a relationship class, which the cast below depends on.
  OdDgECClassPtr c = odDgCreateECClass(true);
  c->setName(OdString("Holds"));
  ASSERT_TRUE(c->addCustomAttribute(generic("OnClass")));
  OdDgECPropertyPtr p = odDgCreateECProperty(false, false);
  p->setName(OdString("Width"));
  ASSERT_TRUE(p->addCustomAttribute(generic("OnProperty")));
  ASSERT_TRUE(c->addProperty(p));
  // A plain pointer to the object that c owns, so it is usable only as long as c is alive.
  OdDgECRelationshipClass* r = dynamic_cast<OdDgECRelationshipClass*>(c.get());
  ASSERT_NE(r, nullptr);
  OdDgECRelationshipPtr source = OdDgECRelationship::createObject();
  ASSERT_TRUE(source->addOrReplaceCustomAttribute(generic("OnSource")));
  OdDgECRelationshipPtr target = OdDgECRelationship::createObject();
  ASSERT_TRUE(target->addOrReplaceCustomAttribute(generic("OnTarget")));
  r->setSource(source);
  r->setTarget(target);
  for (OdDgDatabase* bound : {db.get(), static_cast<OdDgDatabase*>(nullptr)})
  {
    // The single call on the class is all that is made; the property, both ends and their
    // attributes have to be reached from it.
    c->setDatabase(bound);
    const OdDgECClassInstancePtr held[] = {
      c->getCustomAttributeAt(0), c->getPropertyAt(0)->getCustomAttributeAt(0),
      r->getSource()->getCustomAttributeAt(0), r->getTarget()->getCustomAttributeAt(0)};
    for (const OdDgECClassInstancePtr& ca : held)
    {
      ASSERT_TRUE(ca);
      EXPECT_EQ(ca->database(), bound) << narrow(ca->getClassName());
    }
    EXPECT_EQ(r->getSource()->getDatabase(), bound);
    EXPECT_EQ(r->getTarget()->getDatabase(), bound);
  }
}
