/*
 * Exercises the lists that hold custom attributes and properties, and the definitions that carry
 * such lists. Two helpers build instances and properties, which the tests then add, replace,
 * remove, clone, write and read back. The state followed throughout is the instance switch: it
 * reads true while an instance is free and false once a list has taken or been offered it, and it
 * decides whether a later add stores the object itself or a copy. The later tests move from bare
 * lists to classes, properties and relationships, where changes must also reach the modified flags
 * and the owning schema.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ec/DgECClass.h"
#include "elements/DgECInstance.h"
#include "elements/DgECInstanceForms.h"
#include "module/DgModule.h"
#include "ECTestSupport.h"
#include "OdError.h"

namespace
{
// The schema comes first here and the class second, the reverse of OdDgECItemKey and className,
// which take the class first. The version is fixed, so two calls with the same names give two
// objects with equal keys.
OdDgECClassInstancePtr instance(const char* schema, const char* cls)
{
  return std::make_shared<OdDgECClassInstance>(OdString(schema), OdString("01.00"), OdString(cls));
}

// Neither struct nor array, and owned by no class until a test sets an owner.
OdDgECPropertyPtr property(const char* name)
{
  OdDgECPropertyPtr p = odDgCreateECProperty(false, false);
  p->setName(name);
  return p;
}
} // namespace

// Were the key one joined text, class A_B of schema C and class A of schema B_C would both become
// A_B_C, and the second add would be refused as a duplicate. Keeping class and schema apart lets
// both in.
TEST(ECItemContainer, KeysArePairsSoJoinedNamesDoNotCollide)
{
  OdDgECCustomAttributeList list;
  OdDgECClassInstancePtr a = instance("C", "A_B");
  OdDgECClassInstancePtr b = instance("B_C", "A");
  EXPECT_TRUE(list.add(a));
  EXPECT_TRUE(list.add(b)) << "A_B of C and A of B_C are two classes";
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list.get(OdDgECItemKey("A_B", "C")).get(), a.get()) << "a free instance is held itself";
  EXPECT_EQ(list.get(OdDgECItemKey("A", "B_C")).get(), b.get());
  // This is a different object with the same names, so the refusal comes from comparing keys, not
  // pointers.
  EXPECT_FALSE(list.add(instance("C", "A_B"))) << "a key held already";
  EXPECT_FALSE(list.add(OdDgECClassInstancePtr()));
  // A schema name alone is not enough: without a class name the instance cannot be looked up, so
  // it is turned away.
  EXPECT_FALSE(list.add(instance("C", ""))) << "no key";
  EXPECT_FALSE(a->getInstanceSwitch()) << "held: the switch is off";

  // An instance another list holds enters as a copy; one that left is free
  // again.
  OdDgECCustomAttributeList other;
  // The add succeeds although the list does not store the object passed in. A caller that wants to
  // edit what the list holds must fetch it from the list afterwards, as the next lines do.
  EXPECT_TRUE(other.add(a));
  ASSERT_NE(other.getAt(0), nullptr);
  EXPECT_NE(other.getAt(0).get(), a.get());
  EXPECT_EQ(narrow(other.getAt(0)->getClassName()), "A_B");
  // Index 0 is the instance added first. Leaving the list turns its switch on again, which is what
  // lets the third list take the object itself further down.
  EXPECT_TRUE(list.removeAt(0));
  EXPECT_TRUE(a->getInstanceSwitch());
  OdDgECCustomAttributeList third;
  EXPECT_TRUE(third.add(a));
  EXPECT_EQ(third.getAt(0).get(), a.get());
}

// An instance offered to a list is marked held before its key is looked
// at: a standard one is stored as a copy, and the offered one stays marked
// when the add is refused, so no later owner takes it as it is.
TEST(ECItemContainer, AnOfferedInstanceIsMarkedHeldEvenWhenRefused)
{
  // Declared first so that it outlives the lookups and the standard instances made below.
  OdDgModuleScope module;
  const OdString schema("Acme_Common_Classes"), version("1.1");
  // A negative index means the class was not found. The assertion stops the test there, before the
  // index is used to create instances.
  const int rgbIndex = odDgFindStandardECClassIndex(OdString("RgbColor"), schema);
  ASSERT_GE(rgbIndex, 0);
  OdDgECCustomAttributeList list;
  OdDgECClassInstancePtr first = odDgCreateStandardECClassInstance(rgbIndex, schema, version);
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->getInstanceSwitch());
  // Three things hold after this add: the list has one item, that item is a copy, and the offered
  // object is marked held although it is not in the list.
  EXPECT_TRUE(list.add(first));
  ASSERT_NE(list.getAt(0), nullptr);
  EXPECT_NE(list.getAt(0).get(), first.get()) << "a standard instance enters as a copy";
  EXPECT_FALSE(first->getInstanceSwitch());
  EXPECT_FALSE(list.getAt(0)->getInstanceSwitch());

  OdDgECClassInstancePtr second = odDgCreateStandardECClassInstance(rgbIndex, schema, version);
  // Checked before the add, so that the false seen afterwards can only come from the refused add.
  ASSERT_TRUE(second->getInstanceSwitch());
  EXPECT_FALSE(list.add(second)) << "its key is held";
  EXPECT_FALSE(second->getInstanceSwitch()) << "refused, and still marked";
  EXPECT_EQ(list.size(), 1u);

  // A generic instance of no container is adopted; a refused one is marked
  // too.
  OdDgECClassInstancePtr generic = odDgCreateGenericECClassInstance();
  // The order here is schema, prefix, version, class, while the constructor used by the helper
  // above takes schema, version, class.
  generic->assignClassReference(OdString("Shop"), OdString("sh"), OdString("01.00"), OdString("Chair"));
  EXPECT_TRUE(list.add(generic));
  // Index 1, because the copy of the standard instance still occupies index 0. The refused second
  // one took no place.
  EXPECT_EQ(list.getAt(1).get(), generic.get());
  OdDgECClassInstancePtr twin = odDgCreateGenericECClassInstance();
  twin->assignClassReference(OdString("Shop"), OdString("sh"), OdString("01.00"), OdString("Chair"));
  ASSERT_TRUE(twin->getInstanceSwitch());
  EXPECT_FALSE(list.add(twin));
  EXPECT_FALSE(twin->getInstanceSwitch());
}

// Removing the custom attributes of a class or schema takes the instances
// of the file's classes and answers how many are left; an instance of a
// standard class stays.
TEST(ECItemContainer, RemovalsByClassOrSchemaLeaveStandardInstancesAndAnswerTheCount)
{
  // Four attributes go in: two of the file's own classes in the common schema, one standard
  // instance of that same schema between them, and one from another schema. Removal by schema
  // therefore has to step over an item in the middle of its matches.
  OdDgModuleScope module;
  const OdString common("Acme_Common_Classes");
  OdDgECPropertyPtr p = property("p");
  ASSERT_TRUE(p->addCustomAttribute(instance("EditorCustomAttributes", "Hint")));
  ASSERT_TRUE(p->addCustomAttribute(instance("Acme_Common_Classes", "Extra")));
  ASSERT_TRUE(p->addCustomAttribute(
    odDgCreateStandardECClassInstance(odDgFindStandardECClassIndex(OdString("RgbColor"), common), common, OdString("1.1"))));
  ASSERT_TRUE(p->addCustomAttribute(instance("Acme_Common_Classes", "Comment2")));
  ASSERT_EQ(p->getCustomAttributeCount(), 4u);
  // Clears what the four adds set, so that the flag read after the first removal reflects that
  // removal.
  p->setModified(false);
  // The reference has an empty version and prefix while the instance has version 01.00, so the
  // match rests on class and schema names. The answer is what remains, 4 - 1 = 3, not the number
  // removed.
  EXPECT_EQ(p->removeCustomAttributesOfClass(className("Hint", schemaName("EditorCustomAttributes", "", ""))), 3u);
  EXPECT_TRUE(p->isModified());
  // An unchanged count is how a caller learns that nothing matched; there is no separate failure
  // value.
  EXPECT_EQ(p->removeCustomAttributesOfClass(className("Hint", schemaName("EditorCustomAttributes", "", ""))), 3u)
    << "nothing more to take";
  EXPECT_EQ(p->removeCustomAttributesOfClass(className("RgbColor", schemaName("Acme_Common_Classes", "", ""))), 3u)
    << "a standard instance stays";
  // Extra and Comment2 go and the RgbColor instance between them stays, so 3 - 2 = 1.
  EXPECT_EQ(p->removeCustomAttributesOfSchema(schemaName("Acme_Common_Classes", "", "")), 1u);
  ASSERT_EQ(p->getCustomAttributeCount(), 1u);
  EXPECT_TRUE(p->getCustomAttributeAt(0)->isStandardClass());
  EXPECT_EQ(narrow(p->getCustomAttributeAt(0)->getClassName()), "RgbColor");
}

TEST(ECItemContainer, SetReplacesByKeyAndSetAtRefusesAKeyHeldElsewhere)
{
  OdDgECCustomAttributeList list;
  list.add(instance("S", "One"));
  list.add(instance("S", "Two"));
  OdDgECClassInstancePtr again = instance("S", "One");
  // The key One is held at index 0, so the new object takes that place. Size and order stay as
  // they were, and the old object leaves the list.
  EXPECT_TRUE(list.set(again));
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list.getAt(0).get(), again.get());
  // A key not yet held is appended, so set works as add here and the size grows from 2 to 3.
  EXPECT_TRUE(list.set(instance("S", "Three")));
  EXPECT_EQ(list.size(), 3u);
  // The instance is marked held at this point, and a held instance normally enters a list as a
  // copy. Here the holder is the same list and the same place, so the object must stay; a copy
  // would cut the caller's pointer off from the list.
  EXPECT_TRUE(list.set(again));
  EXPECT_EQ(list.getAt(0).get(), again.get()) << "setting the instance held there keeps it, no copy";
  EXPECT_FALSE(again->getInstanceSwitch());

  // Accepting this would leave two items with the key Two, at 0 and 1, and a lookup by key could
  // reach just one of them.
  EXPECT_FALSE(list.setAt(0, instance("S", "Two"))) << "held at index 1";
  OdDgECClassInstancePtr same = instance("S", "One");
  EXPECT_TRUE(list.setAt(0, same)) << "the key of the item at that index";
  // A key held nowhere in the list may replace the item. The old key One must then stop answering
  // and Four must be found at index 0.
  EXPECT_TRUE(list.setAt(0, instance("S", "Four")));
  EXPECT_TRUE(list.get(OdDgECItemKey("One", "S")).get() == nullptr);
  EXPECT_EQ(list.indexOf(OdDgECItemKey("Four", "S")), 0);
  // An index past the end throws when writing but gives a null pointer when reading, so callers of
  // getAt have to test the result.
  EXPECT_THROW(list.setAt(9, instance("S", "Five")), OdError);
  EXPECT_TRUE(list.getAt(9) == nullptr);
}

// An instance replaced by key or index, or removed by index, has left the
// list: it is free again, so no owner pointer names a list it is not in.
TEST(ECItemContainer, ReplacedAndRemovedInstancesAreFreeAgain)
{
  // The test keeps its own shared pointers to the instances, so they stay alive after the list
  // drops them and their switches can still be read.
  OdDgECCustomAttributeList list;
  OdDgECClassInstancePtr first = instance("S", "One");
  OdDgECClassInstancePtr second = instance("S", "Two");
  ASSERT_TRUE(list.add(first));
  ASSERT_TRUE(list.add(second));
  ASSERT_FALSE(first->getInstanceSwitch());
  EXPECT_TRUE(list.set(instance("S", "One")));
  EXPECT_TRUE(first->getInstanceSwitch()) << "replaced by key";
  EXPECT_TRUE(list.setAt(1, instance("S", "Two")));
  EXPECT_TRUE(second->getInstanceSwitch()) << "replaced at its index";
  // This is the instance that replaced the first one, so the check also covers an item that
  // entered through set rather than add.
  OdDgECClassInstancePtr held = list.getAt(0);
  ASSERT_FALSE(held->getInstanceSwitch());
  EXPECT_TRUE(list.removeAt(0));
  EXPECT_TRUE(held->getInstanceSwitch()) << "removed by index";
  EXPECT_EQ(list.size(), 1u);
}

TEST(ECItemContainer, RemovalsReindexAndDetach)
{
  // Properties are keyed by name with an empty schema part, through the same key type that the
  // attributes use.
  OdDgECPropertyList list;
  OdDgECClassPtr owner = odDgCreateECClass(false);
  OdDgECPropertyPtr a = property("a"), b = property("b"), c = property("c");
  for (const OdDgECPropertyPtr& p : {a, b, c})
  {
    EXPECT_TRUE(list.add(p));
    // Owner and owner reference are set by hand after the add, so that the removals below have
    // something to clear. A property left pointing at its former class would announce later
    // changes to it.
    p->setOwnerClass(owner.get());
    p->setOwnerClassReference(className("Wall", schemaName("S", "01.00", "s")));
  }
  EXPECT_TRUE(list.remove(OdDgECItemKey("a", OdString())));
  EXPECT_EQ(a->getOwnerClass(), nullptr);
  EXPECT_TRUE(a->getOwnerClassReference().getSchemaName().isEmpty());
  EXPECT_EQ(list.indexOf(OdDgECItemKey("c", OdString())), 1) << "later items move down";
  // With a gone the list is b, c, so index 0 is now b.
  EXPECT_TRUE(list.removeAt(0));
  EXPECT_EQ(b->getOwnerClass(), nullptr) << "what leaves by index is detached too";
  // One item is left, and an index past the end answers false here, where setAt throws.
  EXPECT_FALSE(list.removeAt(5));
  EXPECT_FALSE(list.remove(OdDgECItemKey("zz", OdString())));

  // A property that a class holds enters another list as a copy.
  OdDgECPropertyList other;
  // What makes c count as held is the owner class set above. The copy keeps the name and is a
  // separate object.
  EXPECT_TRUE(other.add(c));
  EXPECT_NE(other.getAt(0).get(), c.get());
  EXPECT_EQ(narrow(other.getAt(0)->getName()), "c");
  // Clearing detaches what this list holds, which is the copy. The original must keep its owner
  // because it still sits in the first list.
  other.clear();
  EXPECT_EQ(c->getOwnerClass(), owner.get()) << "clearing the other list leaves the original alone";
}

TEST(ECItemContainer, DefinitionsHoldCustomAttributes)
{
  // Declared before the class because the class is given its address; locals are destroyed in
  // reverse order, so the owner outlives the class.
  RecordingOwner schema;
  OdDgECClassPtr cls = odDgCreateECClass(false);
  cls->setOwnerSchema(&schema);
  OdDgECPropertyPtr p = property("p");
  OdDgECRelationshipPtr end = OdDgECRelationship::createObject();
  // Class, property and relationship are driven through their common base, so one loop checks that
  // they behave alike. Just the class has the recording schema as its owner.
  OdDgECCustomAttributeHolder* holders[] = {cls.get(), p.get(), end.get()};
  for (OdDgECCustomAttributeHolder* h : holders)
  {
    OdDgECClassInstancePtr hint = instance("EditorCustomAttributes", "Hint");
    EXPECT_TRUE(h->addCustomAttribute(hint));
    EXPECT_FALSE(h->addCustomAttribute(instance("EditorCustomAttributes", "Hint")));
    EXPECT_TRUE(h->addCustomAttribute(instance("Other", "Hint")));
    EXPECT_EQ(h->getCustomAttributeCount(), 2u);
    // The version is left empty and the instance is still found. The pointer comparison shows that
    // a free instance is held itself, not copied.
    EXPECT_EQ(h->getCustomAttribute(className("Hint", schemaName("EditorCustomAttributes", "", ""))).get(), hint.get());
    EXPECT_TRUE(h->getCustomAttributeAt(2) == nullptr);
    // Index 0 is the Hint of EditorCustomAttributes. The removal by name that follows therefore
    // fails, while the Hint of the schema Other is still there to be removed.
    EXPECT_TRUE(h->removeCustomAttributeAt(0));
    EXPECT_FALSE(h->removeCustomAttribute(className("Hint", schemaName("EditorCustomAttributes", "", ""))));
    EXPECT_TRUE(h->removeCustomAttribute(className("Hint", schemaName("Other", "", ""))));
  }
  // Three adds, one of them refused, and three removals, one of them without a match, make six.
  // The announcement comes before the outcome is known, so a count of it is not a count of real
  // changes.
  EXPECT_EQ(schema.prepared, 6) << "the class announces each of its six changes, refused ones too";
  {
    OdDgECClassInstancePtr hint = instance("S", "Mark");
    cls->addCustomAttribute(hint);
    // Starts from a clean state for both the class and its attribute, so that the next change is
    // seen alone.
    cls->setModified(false);
    EXPECT_FALSE(hint->isChanged());
    EXPECT_FALSE(cls->isModified());
    hint->setChanged(true);
    EXPECT_TRUE(cls->isModified()) << "a changed custom attribute makes its holder modified";
    // Two questions are kept apart: isModified also looks at the attributes held, isOwnModified
    // answers for the class itself.
    EXPECT_FALSE(cls->isOwnModified());
  }
}

TEST(ECItemContainer, CustomAttributesTravelWithTheirDefinitions)
{
  OdDgECPropertyPtr p = property("p");
  OdDgECClassInstancePtr hint = instance("S", "Hint");
  OdDgECPropertyInstance text(OdString("Text"));
  text.setString("hello");
  // The value goes in while the instance is still free, so it has to survive both the filer and
  // the lookup afterwards.
  hint->setPropertyValue(text);
  p->addCustomAttribute(hint);
  p->addCustomAttribute(instance("T", "Other"));
  OdDgECPropertyPtr back = odDgCreateECProperty(false, false);
  EXPECT_TRUE(throughFiler([&](OdDgFiler& f) { p->writeInMemoryForm(f); },
                           [&](OdDgFiler& f) { back->readInMemoryForm(f, nullptr); }));
  ASSERT_EQ(back->getCustomAttributeCount(), 2u);
  // Found with an empty version, although the instance was written with 01.00.
  OdDgECClassInstancePtr read = back->getCustomAttribute(className("Hint", schemaName("S", "", "")));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(narrow(read->getPropertyValue("Text").getString()), "hello");
  EXPECT_FALSE(read->getInstanceSwitch()) << "what a definition reads back it holds";
  // The two attributes belong to the original and are marked held, so the clone gets instances of
  // its own; editing one side leaves the other as it is.
  OdDgECPropertyPtr copy = p->clone();
  EXPECT_EQ(copy->getCustomAttributeCount(), 2u);
  EXPECT_NE(copy->getCustomAttributeAt(0).get(), hint.get()) << "a held instance is copied";
}

TEST(ECItemContainer, CustomAttributesReadFromXmlAreInstancesAndComeBackAsRead)
{
  // The namespace holds schema and version in one text, split at the first dot:
  // EditorCustomAttributes and 01.03.
  OdDgProcessedXmlItemList hint = element("Hint", {{"xmlns", "EditorCustomAttributes.01.03"}});
  hint.appendComplexItem("Text", "hello");
  OdDgProcessedXmlItemList own = element("Local", {{"xmlns", "bsca.01.14"}});
  OdDgProcessedXmlItemList block = OdDgProcessedXmlItemList::constructNamed("ECCustomAttributes");
  // The same element goes in first and last, with another between them, so both the duplicate and
  // its position can be followed through reading and writing.
  for (const OdDgProcessedXmlItemList* e : {&hint, &own, &hint})
    block.insertAt(OdDgProcessedXmlItem::constructComplex(*e), -1);
  OdDgProcessedXmlItemList in = element("ECProperty", {{"propertyName", "P"}, {"typeName", "string"}});
  in.insertAt(OdDgProcessedXmlItem::constructComplex(block), -1);

  const OdDgECSchemaReference doc = schemaName("bsca", "01.14", "bsca");
  const OdDgECSchemaReference editor = schemaName("EditorCustomAttributes", "01.03", "beca");
  OdDgECPropertyPtr p = odDgCreateECProperty(false, false);
  // Just the editor schema is passed as a reference. The bsca namespace has to be resolved through
  // the document's own schema.
  p->readXml(in, references({editor}), doc, nullptr);
  p->setOwnerClassReference(className("Thing", doc));
  ASSERT_EQ(p->getCustomAttributeCount(), 2u) << "the second Hint is no second instance";
  OdDgECClassInstancePtr first = p->getCustomAttribute(className("Hint", editor));
  ASSERT_NE(first, nullptr);
  // The prefix beca appears nowhere in the element, so it must have come from the schema reference
  // that matched the namespace.
  EXPECT_EQ(narrow(first->getSchemaPrefix()), "beca");
  EXPECT_EQ(narrow(first->getSchemaVersion()), "01.03");
  ASSERT_NE(p->getCustomAttribute(className("Local", doc)), nullptr);

  // The property appends its element to a parent, so a throwaway class element receives it and its
  // first child is described.
  auto written = [&p]() {
    OdDgProcessedXmlItemList cls = OdDgProcessedXmlItemList::constructNamed("ECClass");
    p->writeXml(cls);
    return describe(cls.at(0).childList());
  };
  const std::string asRead = "ECProperty typeName=string readOnly=false propertyName=P ECCustomAttributes{"
                             "Hint{xmlns=EditorCustomAttributes.01.03 Text{}} Local{xmlns=bsca.01.14} "
                             "Hint{xmlns=EditorCustomAttributes.01.03 Text{}}}";
  EXPECT_EQ(written(), asRead) << "unchanged: the block as read, the duplicate included";
  // Reading the values changes nothing that is written.
  EXPECT_EQ(narrow(first->getPropertyValue("Text").getString()), "hello");
  EXPECT_FALSE(first->isChanged()) << "a read custom attribute reports no change";
  EXPECT_EQ(written(), asRead) << "values read: still the block as read";

  // The edit ends the use of the stored block. Output is now the remaining instance, then the
  // duplicate that never became an instance, so two Hint elements are still written and no input
  // is lost.
  EXPECT_TRUE(p->removeCustomAttribute(className("Local", doc)));
  EXPECT_EQ(written(), "ECProperty typeName=string readOnly=false propertyName=P ECCustomAttributes{"
                       "Hint{xmlns=EditorCustomAttributes.01.03 Text{}} Hint{xmlns=EditorCustomAttributes.01.03 Text{}}}")
    << "edited: written from the instances, then what gave none";
  EXPECT_EQ(narrow(first->getPropertyValue("Text").getString()), "hello");
  // Setting a value is a change the property reports.
  first->setChanged(false);
  OdDgECPropertyInstance text(OdString("Text"));
  text.setString("bye");
  ASSERT_TRUE(first->setPropertyValue(text));
  EXPECT_TRUE(first->isChanged());
  EXPECT_TRUE(p->isModified());
}
