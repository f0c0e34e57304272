// A converter registry that cannot grow reports it as the platform's own
// arrays do, with OdError(eOutOfMemory), and keeps what it held. The
// failure is made real by failing one chosen allocation of the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/TestAllocator.h"
#include "OdError.h"
#include "geometry/DgLinearElements.h"
#include "v7tov8/V7ToV8Converter.h"

namespace
{
// Drives the converter's registrations into a real allocation failure, then checks the reported
// error code and that earlier entries survive. The fixture's database supplies real element ids
// through newLine, and errorWhenTheNextAllocationFails runs a callable and hands back the code to
// compare with eOutOfMemory. One test takes the registries one at a time from empty, the other
// fails additions to registries that already hold an entry.
class RegistryMemory : public dbtest::FreshDatabase
{
protected:
  OdDgElementId newLine()
  {
    OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
    db->addElement(line.get(), 0);
    return line->elementId();
  }
};

TEST_F(RegistryMemory, EveryRegistryRaisesOutOfMemory)
{
  // The id, name and tag set are built before a failure is armed, so the allocation that fails
  // belongs to the registration itself.
  const OdDgElementId id = newLine();
  const OdString name(L"CELL");
  const std::vector<OdString> names = {OdString(L"ARROW")};
  OdDgV7TagSetEntry tagSet;
  tagSet.setId = id;
  tagSet.definitions[1] = 2;
  struct Case
  {
    const char* what;
    std::function<void(OdDgDgnV7ToV8Converter&)> add;
  };
  const Case cases[] = {
      {"association", [&](OdDgDgnV7ToV8Converter& c) { c.addAssociation(7, id); }},
      {"B-rep cell", [&](OdDgDgnV7ToV8Converter& c) { c.addBRepCell(id); }},
      {"solid or surface", [&](OdDgDgnV7ToV8Converter& c) { c.addSolidOrSurface(id); }},
      {"shared cell reference", [&](OdDgDgnV7ToV8Converter& c) { c.addSharedCellReference(name, id, 0); }},
      {"dimension terminators", [&](OdDgDgnV7ToV8Converter& c) { c.addDimensionTerminators(OdDgElementPtr(), names); }},
      {"line style", [&](OdDgDgnV7ToV8Converter& c) { c.addLineStyle(3, 5); }},
      {"tag", [&](OdDgDgnV7ToV8Converter& c) { c.addTag(id, nullptr); }},
      {"reference attachment", [&](OdDgDgnV7ToV8Converter& c) { c.addReferenceAttachment(1, id, id); }},
      {"reference order", [&](OdDgDgnV7ToV8Converter& c) { c.addReferenceOrder(id); }},
      {"tag set", [&](OdDgDgnV7ToV8Converter& c) { c.setTagSet(4, tagSet); }},
  };
  for (const Case& k : cases)
  {
    // A new converter for each case: no registry has spare room from an earlier one that would let
    // an addition through without allocating.
    OdDgDgnV7ToV8Converter converter;
    EXPECT_EQ(testalloc::errorWhenTheNextAllocationFails([&] { k.add(converter); }), int(eOutOfMemory)) << k.what;
    // With memory back the same registration goes through.
    EXPECT_NO_THROW(k.add(converter)) << k.what;
  }
}

TEST_F(RegistryMemory, AFailedAdditionKeepsWhatTheRegistryHeld)
{
  const OdDgElementId a = newLine(), b = newLine();
  OdDgDgnV7ToV8Converter converter;
  converter.addReferenceOrder(a);
  converter.addAssociation(1, a);
  // A single addition may fit in room already reserved, so up to 64 are tried until the list has
  // to grow. The error leaves the loop, and some additions of b may have gone in before it, so
  // only entry 0 is compared.
  EXPECT_EQ(testalloc::errorWhenTheNextAllocationFails([&] {
              for (int i = 0; i < 64; ++i)
                converter.addReferenceOrder(b);
            }),
            int(eOutOfMemory));
  EXPECT_EQ(converter.getReferenceOrder(0), a);
  EXPECT_EQ(testalloc::errorWhenTheNextAllocationFails([&] { converter.addAssociation(2, b); }), int(eOutOfMemory));
  EXPECT_EQ(converter.findAssociation(1), a);
  // The failed key 2 must not stay behind half registered; it still reads as unknown.
  EXPECT_TRUE(converter.findAssociation(2).isNull());
}
} // namespace
