#include "ExtrasSupport.h"
#include "OdDbHostAppServices.h"
#include "SaveRoads.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
TEST(SaveRoads, CopyNamesReplaceOnlyTheFileNamesExtension)
{
  struct Case
  {
    const char* output;
    bool dxf;
    const char* expected;
  } cases[] = {
      {"out/plan.svg", true, "out/plan.dxf"},   {"out/plan.svg", false, "out/plan.dwg"},
      {"out/plan", false, "out/plan.dwg"},      {".hidden", true, ".hidden.dxf"},
      {"out.d/plan", true, "out.d/plan.dxf"},   {"../up/plan", false, "../up/plan.dwg"},
      {"a/.b", false, "a/.b.dwg"},              {"plan.tar.gz", true, "plan.tar.dxf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(drawingCopyName(c.output, c.dxf), c.expected) << c.output;
}

TEST(SaveRoads, ADxfCopyIsWrittenWholeAndReadsBack)
{
  ScratchFolder dir;
  OdDbDatabasePtr db = newDrawing();
  addLine(db, 0, 0, 10, 5);
  addText(db, 1, 1, "Hello");
  SaveDrawingRequest request;
  request.asDxf = true;
  request.inputFormat = 1013;
  request.outputName = dir.file("plan.svg");
  ASSERT_EQ(SaveDrawing(db, request), 0);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"plan.dxf"});   // no temporary left

  OdDbDatabasePtr back = readDxfFile(dir.file("plan.dxf"));
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(countModelEntities(back), 2);

  const char* python = "/usr/bin/python3";
  if (toolThere(python))
  {
    int status = 0;
    std::string out = runTool(std::string(python) +
                                  " -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                                  "print(sorted(e.dxftype() for e in d.modelspace()))\" " +
                                  dir.file("plan.dxf"),
                              status);
    if (out.find("No module named") == std::string::npos)
    {
      EXPECT_EQ(status, 0) << out;
      EXPECT_NE(out.find("['LINE', 'TEXT']"), std::string::npos) << out;
    }
  }
}

TEST(SaveRoads, ACopyInTheInputsOwnFormatIsRefused)
{
  OdDbDatabasePtr db = newDrawing();
  ScratchFolder dir;
  for (bool dxf : {false, true})
  {
    SaveDrawingRequest request;
    request.asDxf = dxf;
    request.inputFormat = dxf ? 1014 : 1013;
    request.outputName = dir.file("x.svg");
    EXPECT_EQ(SaveDrawing(db, request), kSaveSameFormat);
  }
  EXPECT_TRUE(dir.names().empty());
}

TEST(SaveRoads, FailedWritesLeaveNoFileAndKeepAnEarlierOne)
{
  ScratchFolder dir;
  OdDbDatabasePtr db = newDrawing();
  addLine(db, 0, 0, 1, 1);
  // DWG needs a writer; until there is one the save fails cleanly.
  SaveDrawingRequest request;
  request.outputName = dir.file("plan.svg");
  {
    std::ofstream(dir.file("plan.dwg")) << "earlier";
  }
  if (OdDbHostAppServices::dwgWriter() == nullptr)
  {
    EXPECT_EQ(SaveDrawing(db, request), kSaveFailed);
    EXPECT_EQ(readBytes(dir.file("plan.dwg")), "earlier");
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{"plan.dwg"});

  // A folder that does not exist.
  EXPECT_EQ(writeDrawingFile(db, dir.file("missing/plan.dxf"), OdDb::kDxf, OdDb::vAC32, ""), kSaveFailed);
  // A version no DXF holds.
  EXPECT_EQ(writeDrawingFile(db, dir.file("old.dxf"), OdDb::kDxf, OdDb::kDHL_Unknown, ""), kSaveFailed);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"plan.dwg"});
}

TEST(SaveRoads, TheInputIsNeverTheTarget)
{
  ScratchFolder dir;
  OdDbDatabasePtr db = newDrawing();
  const std::string input = dir.file("plan.dxf");
  {
    std::ofstream(input) << "input bytes";
  }
  SaveDrawingRequest request;
  request.asDxf = true;
  request.inputFormat = 1013;   // claimed DWG, but the names meet
  request.outputName = dir.file("plan.svg");
  request.inputPath = input;
  EXPECT_EQ(SaveDrawing(db, request), kSaveSameAsInput);
  EXPECT_EQ(readBytes(input), "input bytes");
  EXPECT_EQ(SaveDwgCopy(db, input, input), kSaveSameAsInput);
  EXPECT_EQ(readBytes(input), "input bytes");
}
} // namespace
