/*
 * Writes drawings to disk through writeDrawingFile and SaveDwgCopy and checks both the result and
 * the state of the folder. A good DXF must be readable by the SDK and by ezdxf, a separate reader.
 * A failed or refused write must leave an earlier file byte for byte as it was and add no other
 * file.
 */
#include "ExtrasSupport.h"
#include "OdDbHostAppServices.h"
#include "SaveRoads.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
TEST(SaveRoads, ADxfCopyIsWrittenWholeAndReadsBack)
{
  ScratchFolder dir;
  OdDbDatabasePtr db = newDrawing();
  addLine(db, 0, 0, 10, 5);
  addText(db, 1, 1, "Hello");
  // The folder is listed right after the write, before anything else runs, so a temporary file
  // left behind would show up.
  ASSERT_EQ(writeDrawingFile(db, dir.file("plan.dxf"), OdDb::kDxf, OdDb::vAC32, ""), 0);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"plan.dxf"});   // no temporary left

  OdDbDatabasePtr back = readDxfFile(dir.file("plan.dxf"));
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(countModelEntities(back), 2);

  // setup.sh installs python3-ezdxf: a missing reader fails here, not skips.
  const char* python = "/usr/bin/python3";
  ASSERT_TRUE(toolThere(python)) << python << " is missing; scripts/setup.sh installs it";
  int status = 0;
  // The script sorts the entity types, so the expected list does not depend on the order in which
  // they are stored.
  std::string out = runTool(std::string(python) +
                                " -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                                "print(sorted(e.dxftype() for e in d.modelspace()))\" " +
                                dir.file("plan.dxf"),
                            status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("['LINE', 'TEXT']"), std::string::npos) << out;
}

TEST(SaveRoads, FailedWritesLeaveNoFileAndKeepAnEarlierOne)
{
  ScratchFolder dir;
  OdDbDatabasePtr db = newDrawing();
  addLine(db, 0, 0, 1, 1);
  {
    // Puts known bytes at the target; the temporary stream closes at the end of the statement, so
    // they are on disk before the write is tried.
    std::ofstream(dir.file("plan.dwg")) << "earlier";
  }
  // A drawing that was never filled cannot be written: the earlier file stays.
  EXPECT_EQ(SaveDwgCopy(OdDbDatabase::createEmpty().get(), dir.file("plan.dwg"), ""), kSaveFailed);
  EXPECT_EQ(readBytes(dir.file("plan.dwg")), "earlier");
  EXPECT_EQ(writeDrawingFile(OdDbDatabase::createEmpty().get(), dir.file("plan.dwg"), OdDb::kDxf, OdDb::vAC32, ""),
            kSaveFailed);
  EXPECT_EQ(readBytes(dir.file("plan.dwg")), "earlier");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"plan.dwg"});

  // A folder that does not exist.
  EXPECT_EQ(writeDrawingFile(db, dir.file("missing/plan.dxf"), OdDb::kDxf, OdDb::vAC32, ""), kSaveFailed);
  // A version no DXF holds.
  EXPECT_EQ(writeDrawingFile(db, dir.file("old.dxf"), OdDb::kDxf, OdDb::kDHL_Unknown, ""), kSaveFailed);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"plan.dwg"});
}

// The last argument names the input file. When it is also the target, both functions answer with
// kSaveSameAsInput, a code of its own, and the input's bytes stay untouched.
TEST(SaveRoads, TheInputIsNeverTheTarget)
{
  ScratchFolder dir;
  OdDbDatabasePtr db = newDrawing();
  const std::string input = dir.file("plan.dxf");
  {
    std::ofstream(input) << "input bytes";
  }
  EXPECT_EQ(writeDrawingFile(db, input, OdDb::kDxf, OdDb::vAC32, input), kSaveSameAsInput);
  EXPECT_EQ(readBytes(input), "input bytes");
  EXPECT_EQ(SaveDwgCopy(db, input, input), kSaveSameAsInput);
  EXPECT_EQ(readBytes(input), "input bytes");
}
} // namespace
