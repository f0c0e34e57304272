/*
 * Exercises an EC class instance as a container of named values: setting, adding, replacing,
 * renaming, removing, comparing and copying them. The values sit in an ordered list that can be
 * reached by position or by name, so many tests change the list and then ask by name to prove that
 * both views still agree. A second thread is the modified flag, which tests clear by hand before
 * the step whose effect on it they measure. Most tests share one small factory; the last two turn
 * to copies of differently made sources and to a directly constructed generic instance without
 * definitions.
 */
#include <gtest/gtest.h>

#include "module/DgModule.h"

#include <functional>
#include <utility>
#include <vector>

#include "elements/DgECInstance.h"
#include "elements/DgItemTypes.h"
#include "OdError.h"

namespace
{
// The setter decides the type of the value, so a value built here is a 32-bit integer and reads
// back through getInt32.
OdDgECPropertyInstance intValue(const char* name, OdInt32 v)
{
  OdDgECPropertyInstance p{OdString(name)};
  p.setInt32(v);
  return p;
}

OdDgECPropertyInstance textValue(const char* name, const char* v)
{
  OdDgECPropertyInstance p{OdString(name)};
  p.setString(OdString(v));
  return p;
}

// No standard class has this schema and class name, so the result is a generic instance, which
// takes values of any name and type. A standard class would refuse names outside its own
// properties.
OdDgECClassInstancePtr makeInstance()
{
  return odDgCreateECClassInstance(OdString("Shop"), OdString("01.00"), OdString("Chair"));
}
} // namespace

TEST(ECClassInstanceOps, SetReplacesInPlaceAndAppendsNew)
{
  OdDgECClassInstancePtr i = makeInstance();
  EXPECT_TRUE(i->setPropertyValue(intValue("A", 1)));
  EXPECT_TRUE(i->addPropertyValue(intValue("B", 2)));
  // The two calls above may have raised the flag. Clearing it here makes the check after the next
  // set prove that replacing an existing value marks the instance too.
  i->setModified(false);
  EXPECT_TRUE(i->setPropertyValue(intValue("A", 7)));
  EXPECT_TRUE(i->getModifiedFlag());
  // A is replaced from 1 to 7 in position 0 and B stays in position 1. Had the second set
  // appended, the count would be 3.
  ASSERT_EQ(i->getPropertyCount(), 2u);
  EXPECT_EQ(i->getPropertyValueAt(0).getInt32(), 7);
  EXPECT_EQ(i->getPropertyValueAt(1).getName(), OdString("B"));
  // Past the end: the empty value.
  EXPECT_EQ(i->getPropertyValueAt(2).getType(), OdDgECPropertyInstance::kEmpty);
  EXPECT_TRUE(i->getPropertyValueAt(2).getName().isEmpty());
}

TEST(ECClassInstanceOps, LookupsEncodeTheName)
{
  OdDgECClassInstancePtr i = makeInstance();
  // The value is stored under the encoded form of "My Prop", where the blank is written as
  // __x0020__. Both spellings asked for below must lead to this one entry, so an encoded name must
  // not be encoded again.
  i->setPropertyValue(intValue("My__x0020__Prop", 5));
  for (const char* name : {"My Prop", "My__x0020__Prop"})
    EXPECT_EQ(i->getPropertyValue(OdString(name)).getInt32(), 5) << name;
  // Encoding does not fold letter case: a lower-case spelling is another name and gives the empty
  // value.
  EXPECT_EQ(i->getPropertyValue(OdString("my prop")).getType(), OdDgECPropertyInstance::kEmpty);
  EXPECT_TRUE(i->removePropertyValue(OdString("My Prop")));
  EXPECT_EQ(i->getPropertyCount(), 0u);
}

// Removing from the middle shifts the later values down, so positions remembered per name go
// stale. The test asks by name and by position after a removal to show that the two still match.
TEST(ECClassInstanceOps, RemovalsKeepTheIndexInStep)
{
  OdDgECClassInstancePtr i = makeInstance();
  i->setPropertyValue(intValue("A", 1));
  i->setPropertyValue(intValue("B", 2));
  i->setPropertyValue(intValue("C", 3));
  // With three values the last valid position is 2, so 3 is the first one refused.
  EXPECT_FALSE(i->removePropertyValueAt(3));
  // Takes B out of A, B, C. C moves from position 2 to 1, and the look-up of C below would miss if
  // its old position were kept.
  EXPECT_TRUE(i->removePropertyValueAt(1));
  ASSERT_EQ(i->getPropertyCount(), 2u);
  EXPECT_EQ(i->getPropertyValueAt(1).getName(), OdString("C"));
  EXPECT_EQ(i->getPropertyValue(OdString("C")).getInt32(), 3);
  EXPECT_EQ(i->getPropertyValue(OdString("B")).getType(), OdDgECPropertyInstance::kEmpty);
  // Setting after a removal appends at the new end.
  i->setPropertyValue(intValue("D", 4));
  EXPECT_EQ(i->getPropertyValueAt(2).getName(), OdString("D"));

  OdDgECClassInstancePtr one = makeInstance();
  one->setPropertyValue(intValue("Only", 1));
  EXPECT_TRUE(one->removePropertyValue(OdString("Only")));
  EXPECT_EQ(one->getPropertyCount(), 0u);
  // Cleared so that the failed removal below can be seen to leave the flag alone.
  one->setModified(false);
  EXPECT_FALSE(one->removePropertyValue(OdString("Only")));
  EXPECT_FALSE(one->getModifiedFlag());
}

TEST(ECClassInstanceOps, SetAtRefusesAndReplaces)
{
  OdDgECClassInstancePtr i = makeInstance();
  EXPECT_FALSE(i->setPropertyValueAt(0, intValue("A", 1))); // no values
  i->setPropertyValue(intValue("A", 1));
  i->setPropertyValue(intValue("B", 2));
  // The rows run in order on the same instance and build on each other. It starts as A, B; the two
  // refused rows leave it so; the third gives B the value 9; the last turns position 0 from A into
  // X.
  struct Case
  {
    OdUInt32 index;
    const char* name;
    bool accepted;
  } cases[] = {
    {2, "Z", false}, // past the end
    {0, "B", false}, // another position holds that name
    {1, "B", true},  // its own name
    {0, "X", true},  // a new name takes the old one's place
  };
  for (const Case& c : cases)
    EXPECT_EQ(i->setPropertyValueAt(c.index, intValue(c.name, 9)), c.accepted) << c.index << c.name;
  EXPECT_EQ(i->getPropertyValue(OdString("X")).getInt32(), 9);
  // The old name must go from the name look-up when its slot is renamed, or A would still lead to
  // the value of X.
  EXPECT_EQ(i->getPropertyValue(OdString("A")).getType(), OdDgECPropertyInstance::kEmpty);
  EXPECT_EQ(i->getPropertyValue(OdString("B")).getInt32(), 9);
  // The renamed slot is found again after a removal rebuilds the index.
  EXPECT_TRUE(i->removePropertyValue(OdString("X")));
  // Removing X moves B from position 1 to 0, so this look-up depends on the positions being worked
  // out afresh.
  EXPECT_EQ(i->getPropertyValue(OdString("B")).getInt32(), 9);
}

TEST(ECClassInstanceOps, EqualityByClassAndValuesInAnyOrder)
{
  OdDgECClassInstancePtr a = makeInstance();
  OdDgECClassInstancePtr b = makeInstance();
  // The same two values go into a and b in opposite order, so a comparison position by position
  // would fail here.
  a->setPropertyValue(intValue("A", 1));
  a->setPropertyValue(textValue("T", "x"));
  b->setPropertyValue(textValue("T", "x"));
  b->setPropertyValue(intValue("A", 1));
  EXPECT_TRUE(a->isEqualInstance(*b));
  EXPECT_TRUE(b->isEqualInstance(*a));

  // The copy has one value more than a. Comparing just the values that a holds would miss it, so
  // the counts matter as well.
  OdDgECClassInstancePtr more = b->createCopy();
  more->setPropertyValue(intValue("C", 3));
  EXPECT_FALSE(a->isEqualInstance(*more));

  OdDgECClassInstancePtr otherVersion =
    odDgCreateECClassInstance(OdString("Shop"), OdString("01.01"), OdString("Chair"));
  // copyFrom brings the class reference along with the values, so version 01.01 becomes 01.00 and
  // the instances are equal. The reassignment below changes nothing but the version, which is
  // enough to make them differ.
  otherVersion->copyFrom(*b);
  EXPECT_TRUE(otherVersion->isEqualInstance(*a));
  otherVersion->assignClassReference(OdString("Shop"), OdString(), OdString("01.01"), OdString("Chair"));
  EXPECT_FALSE(otherVersion->isEqualInstance(*a));

  // Known schema elements must agree; one unknown side does not decide.
  OdDgECClassInstancePtr h = a->createCopy();
  // h now knows schema element 0x40 while a knows none, which leaves them equal. g knows 0x41, and
  // two known but different elements make the instances unequal.
  h->setSchemaId(0x40);
  EXPECT_TRUE(h->isEqualInstance(*a));
  OdDgECClassInstancePtr g = a->createCopy();
  g->setSchemaId(0x41);
  EXPECT_FALSE(h->isEqualInstance(*g));

  // Binary values compare by their bytes.
  OdDgECPropertyInstance bin1{OdString("Bytes")}, bin2{OdString("Bytes")};
  OdBinaryData d1, d2;
  d1.push_back(1);
  d2.push_back(2);
  bin1.setBinary(d1);
  bin2.setBinary(d2);
  EXPECT_FALSE(bin1.isEqual(bin2, true));
  bin2.setBinary(d1);
  EXPECT_TRUE(bin1.isEqual(bin2, true));
}

// The target starts with a value the source lacks (Gone), one the source also has (A) and another
// class. Afterwards it must match the source in class, prefix and values, so copyFrom replaces
// rather than merges.
TEST(ECClassInstanceOps, CopyFromTakesExactlyTheOthersValues)
{
  OdDgECClassInstancePtr mine = makeInstance();
  mine->setPropertyValue(intValue("A", 1));
  mine->setPropertyValue(intValue("Gone", 2));
  OdDgECClassInstancePtr other =
    odDgCreateECClassInstance(OdString("Yard"), OdString("02.00"), OdString("Bench"));
  other->setSchemaPrefix(OdString("yd"));
  other->setPropertyValue(intValue("B", 5));
  other->setPropertyValue(intValue("A", 6));
  mine->copyFrom(*other);
  EXPECT_EQ(mine->getClassName(), OdString("Bench"));
  EXPECT_EQ(mine->getSchemaName(), OdString("Yard"));
  EXPECT_EQ(mine->getSchemaVersion(), OdString("02.00"));
  EXPECT_EQ(mine->getSchemaPrefix(), OdString("yd"));
  ASSERT_EQ(mine->getPropertyCount(), 2u);
  EXPECT_EQ(mine->getPropertyValue(OdString("B")).getInt32(), 5);
  EXPECT_EQ(mine->getPropertyValue(OdString("A")).getInt32(), 6);
  EXPECT_EQ(mine->getPropertyValue(OdString("Gone")).getType(), OdDgECPropertyInstance::kEmpty);
  EXPECT_TRUE(mine->isEqualInstance(*other));
  // Copying from itself changes nothing.
  mine->copyFrom(*mine);
  EXPECT_EQ(mine->getPropertyCount(), 2u);
}

// The qualified name is the class name, an underscore and the schema name, in that order. The
// switch starts on, and isFreeToTake follows it.
TEST(ECClassInstanceOps, QualifiedNameAndSwitch)
{
  OdDgECClassInstancePtr i = makeInstance();
  EXPECT_EQ(i->getQualifiedClassName(), OdString("Chair_Shop"));
  EXPECT_TRUE(i->getInstanceSwitch());
  i->setInstanceSwitch(false);
  EXPECT_FALSE(i->isFreeToTake());
  i->setInstanceSwitch(true);
  EXPECT_TRUE(i->isFreeToTake());
}

TEST(ECClassInstanceOps, BulkEditsAreFoundByName)
{
  OdDgECClassInstancePtr i = makeInstance();
  i->setPropertyValue(intValue("A", 1));
  // Goes straight into the list returned by properties(), past the setters. The look-up by name
  // must notice such a change by itself, or B would not be found.
  i->properties().push_back(intValue("B", 2));
  EXPECT_EQ(i->getPropertyValue(OdString("B")).getInt32(), 2);
  EXPECT_TRUE(i->renameProperty(OdString("A"), OdString("A2")));
  EXPECT_EQ(i->getPropertyValue(OdString("A2")).getInt32(), 1);
  EXPECT_TRUE(i->removeProperty(OdString("A2")));
  EXPECT_FALSE(i->removeProperty(OdString("A2")));
  EXPECT_EQ(i->getPropertyCount(), 1u);
}

// A copy takes the source's values, and taking them marks it changed: it
// keeps the source's clear flag only when there was no value to take.
// Reading the copy's values, as an owner does on taking it, changes
// neither, also when the source's values came from its stored items and
// were edited since.
TEST(ECClassInstanceOps, CopiesKeepTheFlagAndValuesOfTheirSource)
{
  // The factory makes standard classes while the module runs: its
  // registry knows them only then.
  OdDgModuleScope module;
  const auto plain = [] {
    // One value and no stored items: the simplest source whose copy has something to take.
    OdDgECClassInstancePtr i = makeInstance();
    i->setPropertyValue(intValue("A", 1));
    return i;
  };
  const auto standard = [] {
    OdDgECClassInstancePtr i =
      odDgCreateECClassInstance(OdString("EditorCustomAttributes"), OdString("1.3"), OdString("AlwaysExpand"));
    EXPECT_TRUE(i->isStandardClass());
    return i;
  };
  const auto readThenEdited = [] {
    // Two stored items are loaded, then T is edited. If a copy read its stored items again on
    // loading, T would fall back from "edited" to "read" and the comparison with the source would
    // fail.
    OdDgECClassInstancePtr i = makeInstance();
    OdDgProcessedXmlItemList items = OdDgProcessedXmlItemList::constructNamed(OdString("Chair"));
    items.appendComplexItem(OdString("T"), OdString("read"));
    items.appendComplexItem(OdString("U"), OdString("kept"));
    i->setXmlData(items);
    // Loading has to come before the edit: it turns the stored items into values, and the edit
    // below then replaces one of them.
    i->loadProperties();
    EXPECT_EQ(i->getPropertyValue(OdString("T")).getString(), OdString("read"));
    i->setPropertyValue(textValue("T", "edited"));
    return i;
  };
  const std::vector<std::pair<const char*, std::function<OdDgECClassInstancePtr()>>> sources = {
    {"plain", plain}, {"standard", standard}, {"read then edited", readThenEdited}};
  for (const auto& source : sources)
    for (const bool modified : {false, true})
    {
      // A fresh source for both flag states, so that nothing done in the first pass carries over
      // into the second.
      OdDgECClassInstancePtr s = source.second();
      s->setModified(modified);
      OdDgECClassInstancePtr c = s->createCopy();
      c->loadProperties();
      // The plain source with a clear flag has one value, so its copy is expected to be changed. A
      // source without values passes its own flag on.
      EXPECT_EQ(c->getModifiedFlag(), modified || s->getPropertyCount() > 0) << source.first << " " << modified;
      EXPECT_EQ(c->isStandardClass(), s->isStandardClass()) << source.first;
      EXPECT_EQ(c->getPropertyCount(), s->getPropertyCount()) << source.first;
      EXPECT_TRUE(c->isEqualInstance(*s)) << source.first << " " << modified;
    }
}

// A new generic instance is changed, holds no values and no definitions of
// its own: any index gives the empty definition, and adding one changes
// nothing.
TEST(ECClassInstanceOps, ANewGenericInstanceHoldsNoDefinitions)
{
  OdDgECCustomClassInstance i(OdString("Shop"), OdString("01.00"), OdString("Chair"));
  EXPECT_TRUE(i.isModified());
  EXPECT_EQ(i.getPropertyCount(), 0u);
  EXPECT_FALSE(i.isStandardClass());
  OdDgECPropertyDefinition width;
  width.name = OdString("Width");
  width.type = OdDgECPropertyDefinition::kDouble;
  i.addPropertyDefinition(width);
  EXPECT_EQ(i.getPropertyDefinitionCount(), 0u);
  // Index 0 is the first one past an empty list and 7 lies well beyond it; both must give the
  // default definition, whose type is kString.
  for (const OdUInt32 index : {0u, 7u})
  {
    const OdDgECPropertyDefinition d = i.getPropertyDefinitionAt(index);
    EXPECT_TRUE(d.name.isEmpty());
    EXPECT_EQ(d.type, OdDgECPropertyDefinition::kString);
    EXPECT_TRUE(d.structClass.isEmpty());
    EXPECT_FALSE(d.isArray);
  }
  EXPECT_FALSE(i.removePropertyDefinitionAt(0));
}
