/*
 * Checks the protocol extension through which elements hold EC class instances, reached by index
 * or by the pair of schema and class name. The fixture looks the extension up from a line element,
 * and contents turns what an element holds into one text for comparing. Ownership shows in each
 * instance's switch, which is on while the instance is free and off while an element holds it. The
 * last test takes the same changes through a written file and reads them back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "database/DgHostAppServices.h"
#include "elements/DgECClassInstanceElementPE.h"
#include "elements/DgECInstance.h"
#include "elements/DgElement.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "OdRxClass.h"

namespace
{
// Each instance carries one integer property named v, so a test can tell by its value whether an
// instance was kept or replaced.
OdDgECClassInstancePtr instance(const char* schema, const char* cls, int value)
{
  auto i = std::make_shared<OdDgECClassInstance>(OdString(schema), OdString("01.00"), OdString(cls));
  OdDgECPropertyInstance p{OdString("v")};
  p.setInt32(value);
  i->setProperty(p);
  return i;
}

// The schema comes first here but second in the OdDgECClassReference constructor, so the arguments
// change places.
OdDgECClassReference ref(const char* schema, const char* cls)
{
  return OdDgECClassReference(OdString(cls), OdString(schema), OdString("01.00"), OdString());
}

// "schema:class=value" of each instance, in the element's order.
std::string contents(const OdDgECClassInstanceElementPE& pe, const OdDgElement* element)
{
  std::string out;
  for (unsigned i = 0; i < pe.getECClassInstanceCount(element); ++i)
  {
    const OdDgECClassInstancePtr at = pe.getECClassInstance(element, i);
    // The blank goes in front of every instance but the first, giving for example "S:A=1 T:A=3";
    // an element without instances gives an empty text.
    out += (out.empty() ? "" : " ") + std::string(OdAnsiString(at->getSchemaName()).c_str()) + ":" +
           std::string(OdAnsiString(at->getClassName()).c_str()) + "=" +
           std::to_string(at->getPropertyValue(OdString("v")).getInt32());
  }
  return out;
}

class ECClassInstanceElementPE : public ::testing::Test
{
protected:
  OdDgECClassInstanceElementPE& pe() const
  {
    OdDgECClassInstanceElementPEPtr found = OdDgECClassInstanceElementPE::cast(element.get());
    // Throwing here makes a failed lookup end the test with an error code before a null pointer is
    // dereferenced.
    if (found.isNull())
      throw OdError(eNotApplicable);
    return *found;
  }

  // Members are built in the order declared and destroyed in reverse, so the element is created
  // and released while the module scope exists. Swapping the two would break that.
  OdDgModuleScope module;
  OdDgElementPtr element = OdDgElement::cast(OdDgLine2d::desc()->create().get());
};
} // namespace

TEST_F(ECClassInstanceElementPE, EveryElementClassAnswersWithTheOneAttachedObject)
{
  OdRxClass* cls = OdDgECClassInstanceElementPE::desc();
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->name(), OdString("OdDgECClassInstanceElementPE"));
  EXPECT_EQ(cls->myParent(), OdRxObject::desc());
  OdDgElementPtr line3d = OdDgElement::cast(OdDgLine3d::desc()->create().get());
  // A 2d and a 3d line give the same object, so the extension can keep no data about a particular
  // element in itself.
  EXPECT_EQ(&pe(), &OdDgECClassInstanceElementPE::attached());
  EXPECT_EQ(OdDgECClassInstanceElementPE::cast(line3d.get()).get(), &OdDgECClassInstanceElementPE::attached());
  // The extension asked for its own class answers itself.
  EXPECT_EQ(pe().queryX(cls), &pe());
  EXPECT_EQ(pe().isA(), cls);
  // The casts above have come and gone, and the count still reads 1.
  EXPECT_EQ(pe().numRefs(), 1);
  // Registering twice is refused.
  try
  {
    // Caught by hand so that the error code can be checked as well as the type.
    OdDgECClassInstanceElementPE::rxInit();
    FAIL() << "registered twice";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eExtendedError);
  }
}

TEST_F(ECClassInstanceElementPE, AnObjectMadeOnItsOwnCountsItsReferences)
{
  OdDgECClassInstanceElementPEPtr own = OdDgECClassInstanceElementPE::createObject();
  ASSERT_FALSE(own.isNull());
  EXPECT_NE(own.get(), &OdDgECClassInstanceElementPE::attached());
  EXPECT_EQ(own->numRefs(), 1);
  {
    // Copying the smart pointer adds a reference, and the end of the block gives it back.
    OdDgECClassInstanceElementPEPtr second = own;
    EXPECT_EQ(own->numRefs(), 2);
  }
  EXPECT_EQ(own->numRefs(), 1);
  // It works on elements as the attached one does.
  own->addECClassInstance(element.get(), instance("S", "A", 1));
  // Added through the separate object and read through the attached one: the instances belong to
  // the element, not to the extension that put them there.
  EXPECT_EQ(contents(pe(), element.get()), "S:A=1");
}

TEST_F(ECClassInstanceElementPE, ABareElementOrANullOneHoldsNothingAndTakesNothing)
{
  EXPECT_EQ(pe().getECClassInstanceCount(element.get()), 0u);
  EXPECT_FALSE(pe().getECClassInstance(element.get(), 0u));
  EXPECT_FALSE(pe().getECClassInstance(element.get(), ref("S", "A")));
  // Removals on a bare element change nothing.
  pe().deleteECClassInstance(element.get(), 0u);
  pe().deleteECClassInstance(element.get(), ref("S", "A"));
  EXPECT_EQ(pe().getECClassInstanceCount(element.get()), 0u);
  // Saving without any instance must not leave an empty X-attribute behind.
  element->saveItemTypeInstances();
  EXPECT_TRUE(element->getAllXAttributes().empty());

  OdDgElement* none = nullptr;
  // The same instance is offered to each setter below, so its switch at the end shows whether any
  // of them took it.
  const OdDgECClassInstancePtr a = instance("S", "A", 1);
  EXPECT_EQ(pe().getECClassInstanceCount(none), 0u);
  EXPECT_FALSE(pe().getECClassInstance(none, 0u));
  EXPECT_FALSE(pe().getECClassInstance(none, ref("S", "A")));
  EXPECT_NO_THROW(pe().setECClassInstance(none, 0u, a));
  EXPECT_NO_THROW(pe().setECClassInstance(none, a));
  EXPECT_NO_THROW(pe().addECClassInstance(none, a));
  EXPECT_NO_THROW(pe().deleteECClassInstance(none, 0u));
  EXPECT_NO_THROW(pe().deleteECClassInstance(none, ref("S", "A")));
  // The instance offered was not taken by anyone.
  EXPECT_TRUE(a->getInstanceSwitch());
  // A null instance is no change either.
  pe().addECClassInstance(element.get(), OdDgECClassInstancePtr());
  pe().setECClassInstance(element.get(), OdDgECClassInstancePtr());
  EXPECT_EQ(pe().getECClassInstanceCount(element.get()), 0u);
}

// Each row starts from an element holding S:A=1, S:B=2 and T:A=3 (one class
// name in two schemas: the pair tells them apart).
TEST_F(ECClassInstanceElementPE, ChangesKeepOneInstancePerClass)
{
  typedef std::function<void(OdDgECClassInstanceElementPE&, OdDgElement*)> Change;
  struct Row
  {
    const char* what;
    Change change;
    const char* after;
  };
  // Setting by index works if the class is new or already sits at that index. S:B at index 0 is
  // refused because index 1 holds it, and accepting it would list the class twice. Add leaves an
  // existing class alone where set by class replaces it, so S:A stays 1 but S:B becomes 9. With
  // three instances, index 3 is past the end and deleting there does nothing.
  const std::vector<Row> rows = {
    {"add of a class already there", [](auto& p, auto* e) { p.addECClassInstance(e, instance("S", "A", 9)); },
     "S:A=1 S:B=2 T:A=3"},
    {"add of a new class appends", [](auto& p, auto* e) { p.addECClassInstance(e, instance("T", "B", 9)); },
     "S:A=1 S:B=2 T:A=3 T:B=9"},
    {"set by class replaces in place", [](auto& p, auto* e) { p.setECClassInstance(e, instance("S", "B", 9)); },
     "S:A=1 S:B=9 T:A=3"},
    {"set by class of a new class appends", [](auto& p, auto* e) { p.setECClassInstance(e, instance("U", "C", 9)); },
     "S:A=1 S:B=2 T:A=3 U:C=9"},
    {"set by index of another index's class",
     [](auto& p, auto* e) { p.setECClassInstance(e, 0u, instance("S", "B", 9)); }, "S:A=1 S:B=2 T:A=3"},
    {"set by index of its own class", [](auto& p, auto* e) { p.setECClassInstance(e, 1u, instance("S", "B", 9)); },
     "S:A=1 S:B=9 T:A=3"},
    {"set by index of a new class", [](auto& p, auto* e) { p.setECClassInstance(e, 2u, instance("U", "C", 9)); },
     "S:A=1 S:B=2 U:C=9"},
    {"delete by index", [](auto& p, auto* e) { p.deleteECClassInstance(e, 0u); }, "S:B=2 T:A=3"},
    {"delete by an index past the end", [](auto& p, auto* e) { p.deleteECClassInstance(e, 3u); },
     "S:A=1 S:B=2 T:A=3"},
    {"delete by class takes that pair only", [](auto& p, auto* e) { p.deleteECClassInstance(e, ref("T", "A")); },
     "S:A=1 S:B=2"},
    {"delete by a class not there", [](auto& p, auto* e) { p.deleteECClassInstance(e, ref("S", "C")); },
     "S:A=1 S:B=2 T:A=3"},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.what);
    // Every row gets its own element and newly made instances, so the starting state does not
    // depend on earlier rows.
    OdDgElementPtr e = OdDgElement::cast(OdDgLine2d::desc()->create().get());
    for (const auto& start : {instance("S", "A", 1), instance("S", "B", 2), instance("T", "A", 3)})
      pe().addECClassInstance(e.get(), start);
    row.change(pe(), e.get());
    EXPECT_EQ(contents(pe(), e.get()), row.after);
  }
}

TEST_F(ECClassInstanceElementPE, LookupsByClassFindThePairAndIndexesPastTheEndAreRefused)
{
  pe().addECClassInstance(element.get(), instance("S", "A", 1));
  pe().addECClassInstance(element.get(), instance("T", "A", 3));
  ASSERT_TRUE(pe().getECClassInstance(element.get(), ref("T", "A")));
  EXPECT_EQ(pe().getECClassInstance(element.get(), ref("T", "A"))->getPropertyValue(OdString("v")).getInt32(), 3);
  EXPECT_FALSE(pe().getECClassInstance(element.get(), ref("U", "A")));
  EXPECT_FALSE(pe().getECClassInstance(element.get(), 2u));
  // The version is not part of the class.
  OdDgECClassReference other = ref("S", "A");
  // The element holds S:A in version 01.00, yet a reference with 02.00 still finds it.
  other.setVersion(OdString("02.00"));
  EXPECT_TRUE(pe().getECClassInstance(element.get(), other));
  // The qualified texts of "A_B" of "C" and "A" of "B_C" are one; the
  // classes are not.
  pe().addECClassInstance(element.get(), instance("C", "A_B", 5));
  EXPECT_FALSE(pe().getECClassInstance(element.get(), ref("B_C", "A")));
  // The element holds three instances, so index 3 is just past the end. Setting there throws and
  // does not append, whereas reading past the end answers null and deleting is ignored.
  EXPECT_THROW(pe().setECClassInstance(element.get(), 3u, instance("U", "D", 1)), OdError_InvalidIndex);
  EXPECT_EQ(pe().getECClassInstanceCount(element.get()), 3u);
}

TEST_F(ECClassInstanceElementPE, FreeInstancesAreKeptHeldOnesCopiedAndWhatLeavesIsFreedAgain)
{
  // The test keeps its own pointers to a, b and the copy, so their switches can still be read
  // after the element has let them go.
  const OdDgECClassInstancePtr a = instance("S", "A", 1);
  ASSERT_TRUE(a->getInstanceSwitch());
  pe().addECClassInstance(element.get(), a);
  // A free instance is taken as it is: the element holds the very same object, and later changes
  // to it are changes to the element's data.
  EXPECT_EQ(pe().getECClassInstance(element.get(), 0u), a);
  EXPECT_FALSE(a->getInstanceSwitch());

  // An instance another element holds is copied, values and all.
  OdDgElementPtr other = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  // The first element already holds a, so the second gets an equal copy of its own. Sharing one
  // object would let an edit on one element alter the other.
  pe().addECClassInstance(other.get(), a);
  const OdDgECClassInstancePtr copied = pe().getECClassInstance(other.get(), 0u);
  ASSERT_TRUE(copied);
  EXPECT_NE(copied, a);
  EXPECT_TRUE(copied->isEqualInstance(*a));
  EXPECT_FALSE(copied->getInstanceSwitch());
  EXPECT_FALSE(a->getInstanceSwitch());

  // Replaced and removed instances are free again.
  const OdDgECClassInstancePtr b = instance("S", "A", 2);
  // Both a and b are of class S:A, so b takes the place of a, which becomes free in the same call.
  pe().setECClassInstance(element.get(), b);
  EXPECT_TRUE(a->getInstanceSwitch());
  EXPECT_FALSE(b->getInstanceSwitch());
  pe().deleteECClassInstance(element.get(), ref("S", "A"));
  EXPECT_TRUE(b->getInstanceSwitch());
  pe().deleteECClassInstance(other.get(), 0u);
  EXPECT_TRUE(copied->getInstanceSwitch());
}

TEST_F(ECClassInstanceElementPE, SettersCheckTheElementForWriting)
{
  pe().addECClassInstance(element.get(), instance("S", "A", 1));
  // Must come after the add above, which needs the element open for writing.
  element->setOpenMode(kDgForRead);
  // Each of these would have an effect if it were let through: S:B is new, and S:A exists at index
  // 0. An unchanged element therefore means refusal and not a call with nothing to do.
  const std::vector<std::function<void()>> setters = {
    [this] { pe().addECClassInstance(element.get(), instance("S", "B", 1)); },
    [this] { pe().setECClassInstance(element.get(), instance("S", "A", 7)); },
    [this] { pe().setECClassInstance(element.get(), 0u, instance("S", "A", 7)); },
    [this] { pe().deleteECClassInstance(element.get(), 0u); },
    [this] { pe().deleteECClassInstance(element.get(), ref("S", "A")); },
  };
  for (std::size_t i = 0; i < setters.size(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(dbtest::codeOf(setters[i]), eNotOpenForWrite);
  }
  // The error comes before any change, so the value is still 1 and neither 7 nor a second instance
  // appears.
  EXPECT_EQ(contents(pe(), element.get()), "S:A=1");
}

namespace
{
class ECClassInstanceElementPEFile : public dbtest::FreshModel
{
};
} // namespace

// Changes through the extension reach the element's X-attributes when the
// file is written, and come back from it.
TEST_F(ECClassInstanceElementPEFile, ChangesAreWrittenWithTheElement)
{
  OdDgECClassInstanceElementPE& pe = OdDgECClassInstanceElementPE::attached();
  OdDgModelPtr m = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
  line->setEndPoint(OdGePoint3d(10, 0, 0));
  m->addElement(line.get());
  pe.addECClassInstance(line.get(), odDgCreateECClassInstance(OdString("Doors"), OdString("01.00"), OdString("Door"), db.get()));
  pe.addECClassInstance(line.get(), odDgCreateECClassInstance(OdString("Doors"), OdString("01.00"), OdString("Frame"), db.get()));
  OdDgECPropertyInstance width{OdString("v")};
  width.setInt32(80);
  // The lookup returns the held instance and not a copy, so setting the property here changes what
  // the element will write.
  pe.getECClassInstance(line.get(), 0u)->setProperty(width);
  OdDgECPropertyInstance depth{OdString("v")};
  depth.setInt32(12);
  pe.getECClassInstance(line.get(), 1u)->setProperty(depth);
  // Removes Door with its value 80 and moves Frame to index 0. Neither Door nor 80 may turn up
  // after reading.
  pe.deleteECClassInstance(line.get(), 0u);
  pe.addECClassInstance(line.get(), instance("Doors", "Gate", 5));
  // The changes are only in memory so far; this mark shows that the X-attributes still have to be
  // brought up to date.
  EXPECT_TRUE(line->itemTypes().needsWriteBack());
  // The handle is what finds the same element again in the second database.
  const OdUInt64 handle = line->elementId().getHandle();
  line->downgradeOpen();

  const std::string path = std::string(VT_BINARY_DIR) + "/dgn_test_ec_instance_pe.dgn";
  db->writeFile(OdString(path.c_str()));
  // A second database, so that what is read can only come from the file and not from objects still
  // in memory.
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.c_str()));
  // Deleted before the checks, so a failing assertion does not leave the file behind.
  std::remove(path.c_str());
  OdDgElementPtr read = back->getElementId(handle).openObject();
  ASSERT_FALSE(read.isNull());
  // One X-attribute for each remaining instance, Frame and Gate.
  EXPECT_EQ(read->getXAttributes(OdDgItemTypeCache::kHandlerId).size(), 2u);
  EXPECT_EQ(contents(pe, read.get()), "Doors:Frame=12 Doors:Gate=5");
}
