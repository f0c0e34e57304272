// Every DXF file of the test data: loaded (or refused with a clear error
// where ezdxf cannot read it either), with the entity counts per type and
// per block that ezdxf reports.

#include "DxfTestSupport.h"

#include "OdAnsiString.h"
#include "OdError.h"

using namespace dxftest;

namespace
{
std::string describe(const BlockCounts& counts)
{
  std::ostringstream s;
  for (const auto& block : counts)
  {
    s << block.first << ":";
    for (const auto& c : block.second)
      s << " " << c.first << "=" << c.second;
    s << "\n";
  }
  return s.str();
}

// Blocks without entities are left out: the oracle lists a block even
// when it holds nothing, as the reader does.
BlockCounts withoutEmpty(BlockCounts counts)
{
  for (auto it = counts.begin(); it != counts.end();)
  {
    for (auto c = it->second.begin(); c != it->second.end();)
      c = c->second == 0 ? it->second.erase(c) : std::next(c);
    it = it->second.empty() ? counts.erase(it) : std::next(it);
  }
  return counts;
}
} // namespace

TEST(DxfTestdata, EveryFileLoadsWithTheEntityCountsEzdxfReports)
{
  const std::vector<std::string> files = testdataDxfFiles();
  if (files.empty())
    GTEST_SKIP() << "no test data at " << VT_TESTDATA;
  ASSERT_TRUE(haveEzdxf()) << "python3-ezdxf is missing (scripts/setup.sh installs it)";
  std::string command = std::string(kPython) + " '" + sourceDir() + "/ezdxf_counts.py'";
  for (const std::string& f : files)
    command += " '" + f + "'";
  const std::map<std::string, BlockCounts> oracle = parseOracle(run(command + " 2>/dev/null"));
  ASSERT_EQ(oracle.size(), files.size());

  OdDbHostAppServices services;
  int compared = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    const BlockCounts& expected = oracle.at(file);
    const bool ezdxfFails = expected.count("ERROR") != 0;
    OdDbDatabasePtr pDb;
    OdDbAuditInfo audit;
    try
    {
      pDb = services.recoverFile(OdString(file, CP_UTF_8), &audit);
    }
    catch (const OdError& e)
    {
      // Only a file ezdxf cannot read either may be refused.
      EXPECT_TRUE(ezdxfFails) << OdAnsiString(e.description(), CP_UTF_8).str();
      continue;
    }
    ASSERT_FALSE(pDb.isNull());
    if (ezdxfFails)
      continue;
    const BlockCounts ours = withoutEmpty(countEntities(pDb.get()));
    BlockCounts theirs = withoutEmpty(expected);
    // ezdxf drops the 3D line record of files before R11 ("3DLINE"); this
    // reader keeps it as the line it is.
    if (file.size() > 16 && file.compare(file.size() - 16, 16, "r10/entities.dxf") == 0)
      ++theirs["*MODEL_SPACE"]["LINE"];
    EXPECT_EQ(describe(ours), describe(theirs));
    ++compared;
  }
  EXPECT_GT(compared, 100);
}
