// The cells, shared cells and text nodes of the V7 drawings of the test
// data, as the record reader reads them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "../dgn_testkit/V7TestFiles.h"
#include "OdAnsiString.h"
#include "module/DgModule.h"
#include "v7io/IsffLibrary.h"
#include "v7io/cells/IsffCells.h"

namespace
{
// Non-deleted records of a type at every depth of a record tree.
unsigned countRecords(I_dgRecordsList* list, OdUInt16 type)
{
  // A null list ends the loop at once and gives 0, so the recursion can pass on the result of
  // getRecordsList() for records that hold no components.
  unsigned n = 0;
  for (OdUInt32 i = 0; list && i < list->getCount(); ++i)
  {
    CRecHeader* r = list->getAt(i);
    if (!r)
      continue;
    // A match is counted and its components are still searched, so a record nested in another of
    // the same type counts as well.
    if (r->getType() == type)
      ++n;
    n += countRecords(r->getRecordsList(), type);
  }
  return n;
}

// Definitions and instances at every depth, by the name an instance
// names its definition with (name and description joined).
void collect(I_dgRecordsList* list, std::map<std::string, int>& definitions, std::map<std::string, int>& instances)
{
  // Both maps are only added to, never cleared, so that one pair of maps gathers the whole tree
  // through the recursion. The caller has to pass them in empty.
  for (OdUInt32 i = 0; list && i < list->getCount(); ++i)
  {
    CRecHeader* r = list->getAt(i);
    if (I_dgSharedCellDef* d = odIsffInterface<I_dgSharedCellDef>(r))
      definitions[OdAnsiString(d->getName() + d->getDescription()).c_str()] += 1;
    if (I_dgSharedCellInst* n = odIsffInterface<I_dgSharedCellInst>(r))
      instances[OdAnsiString(n->getName() + n->getDescription()).c_str()] += 1;
    if (r)
      collect(r->getRecordsList(), definitions, instances);
  }
}

// The tree comes from the library and goes back through freeRecords(), not through delete.
// unique_ptr does not call its deleter on null, so a failed read needs no extra care here.
typedef std::unique_ptr<CIsffRecordsList, void (*)(CIsffRecordsList*)> RecordTree;
RecordTree readTree(const std::string& path)
{
  return RecordTree(odIsffLibrary().readFile(OdString(path.c_str())),
                    [](CIsffRecordsList* l) { odIsffLibrary().freeRecords(l); });
}

class V7CellFiles : public ::testing::Test
{
protected:
  // As a member of the fixture it outlives the locals of a test body, so each RecordTree is freed
  // while the module scope still exists.
  OdDgModuleScope module;
};
} // namespace

TEST_F(V7CellFiles, TheReaderFindsEveryTextNodeAndSharedCell)
{
  struct Case
  {
    const char* file;
    unsigned textNodes, definitions, instances;
  } cases[] = {
      {"1344468370", 44, 6, 0}, {"1344468729", 47, 8, 70}, {"1344469714", 1, 0, 0},
      {"cities", 4, 0, 0},      {"cities2001", 2, 0, 0},   {"gpsoverlay", 1, 0, 0},
      {"maintenanceareaoffices", 1, 0, 0},
  };
  int files = 0;
  for (const Case& c : cases)
  {
    const std::string path = v7files::pathOf("tika/" + std::string(c.file) + ".dgn");
    // An absent file is passed over, and the test is skipped only when none was found. With part
    // of the data present, the cases that can run still count.
    if (!v7files::present(path))
      continue;
    SCOPED_TRACE(c.file);
    // Counted before reading, so a file that is present but cannot be read fails the test and does
    // not turn into a skip.
    ++files;
    RecordTree list = readTree(path);
    ASSERT_NE(nullptr, list.get());
    EXPECT_EQ(0u, list->droppedElements());
    EXPECT_EQ(c.textNodes, countRecords(list.get(), 7));
    EXPECT_EQ(c.definitions, countRecords(list.get(), 34));
    EXPECT_EQ(c.instances, countRecords(list.get(), 35));
  }
  if (!files)
    GTEST_SKIP() << "no DGN V7 test data in " << VT_TESTDATA;
}

TEST_F(V7CellFiles, EveryInstanceNamesADefinitionOfItsFile)
{
  // Definitions without instances are listed with 0. The numbers agree with the table of the test
  // above: 47 + 9 + 14 = 70 instances over 8 definitions in 1344468729, and 6 definitions without
  // instances in 1344468370.
  struct Case
  {
    const char* file;
    std::map<std::string, int> placed;   // definition -> instances naming it
  } cases[] = {
      {"1344468729", {{"DR1L", 47}, {"DR5R", 9}, {"DR6L", 0}, {"DR1R", 14}, {"44", 0}, {"CY", 0}, {"DOT", 0}, {"AA", 0}}},
      {"1344468370", {{"1", 0}, {"CONCRT", 0}, {"LITCON", 0}, {"ANSI32", 0}, {"CONCR3", 0}, {"ANSI37", 0}}},
  };
  int files = 0;
  for (const Case& c : cases)
  {
    const std::string path = v7files::pathOf("tika/" + std::string(c.file) + ".dgn");
    if (!v7files::present(path))
      continue;
    SCOPED_TRACE(c.file);
    ++files;
    RecordTree list = readTree(path);
    ASSERT_NE(nullptr, list.get());
    std::map<std::string, int> definitions, instances;
    collect(list.get(), definitions, instances);
    std::map<std::string, int> placed;
    for (const auto& d : definitions)
    {
      // A count of 2 would mean two definitions share a name, and an instance could no longer tell
      // which one it means.
      EXPECT_EQ(1, d.second) << d.first;
      placed[d.first] = 0;
    }
    for (const auto& n : instances)
    {
      EXPECT_EQ(1u, definitions.count(n.first)) << n.first;
      // An instance whose definition is missing creates a new key here, so the comparison of the
      // maps fails as well and shows the stray name.
      placed[n.first] += n.second;
    }
    EXPECT_EQ(c.placed, placed);
  }
  if (!files)
    GTEST_SKIP() << "no DGN V7 test data in " << VT_TESTDATA;
}
