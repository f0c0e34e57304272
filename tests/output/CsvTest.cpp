/*
 * Checks the entity rows a device writes to a CSV file next to its drawing: when rows are written,
 * how class and block names appear, and which file name is used. The device is configured first,
 * then rows are written and the file is closed before it is read back.
 */
#include <gtest/gtest.h>

#include "TestDevice.h"
#include "TestFolder.h"

TEST(OutputEntityCsv, RowsNamesAndQuoting)
{
  TestFolder folder("csv");
  {
    ResetDriverState();
    TestDevice d;
    d.SetOutputFileName(OdString(folder.Path("plan.svg").c_str()));
    d.WriteCsvRow(1, "2F", "", "AcDbLine"); // not a handle-layer run: nothing
    EXPECT_FALSE(folder.Exists("plan.csv"));
    d.SetAllHandleLayers();
    d.WriteCsvRow(17, "2F", "", "AcDbLine");
    // The block name and number stay set for the rows that follow, joined as Door_3 in the last
    // column.
    d.SetBlockGroup(OdString(L"Door"), 3);
    d.WriteCsvRow(17, "2F", "", "AcDbLine");
    d.WriteCsvRow(18, "30", "1A", "AcDbBlockReference");
    // The AcDb prefix is dropped only at the start of a class name, so this one is written whole.
    d.WriteCsvRow(19, "31", "1A", "MyAcDbThing");
    d.SetBlockGroup(OdString(L"Odd, \"name\""), 4);
    d.WriteCsvRow(20, "32", "", "AcDbText");
    d.CloseCsv();
  }
  // The viewer finds the rows beside the drawing under the output's name.
  EXPECT_FALSE(folder.Exists("plan_entities.csv"));
  EXPECT_EQ("lm_17,2F,,Line,\"\"\n"
            "lm_17,2F,,Line,\"Door_3\"\n"
            "lm_18,30,1A,BlockReference,\"Door_3\"\n"
            "lm_19,31,1A,MyAcDbThing,\"Door_3\"\n"
            "lm_20,32,,Text,\"Odd, \"\"name\"\"_4\"\n",
            folder.Read("plan.csv"));
  bool ran = false;
  // A real CSV parser confirms that the doubled quotes and the comma come back as one field. The
  // check is skipped when Python could not be run.
  const std::string out = RunPython("import csv,sys\n"
                                    "for r in csv.reader(open(sys.argv[1],newline='')): print(len(r), r[4])\n",
                                    folder.Path("plan.csv"), ran);
  if (ran) {
    EXPECT_EQ("5 \n5 Door_3\n5 Door_3\n5 Door_3\n5 Odd, \"name\"_4\n", out);
  }

  ResetDriverState();
  TestDevice noExtension;
  noExtension.SetOutputFileName(OdString(L"out/plan"));
  EXPECT_EQ("out/plan.csv", noExtension.CsvFileName());
  // Only a layer list of the same name in the run moves the rows aside.
  noExtension.SetLayerListFile("out/list.csv");
  EXPECT_EQ("out/plan.csv", noExtension.CsvFileName());
  noExtension.SetLayerListFile("out/plan.csv");
  EXPECT_EQ("out/plan_entities.csv", noExtension.CsvFileName());
  TestDevice unwritable;
  unwritable.SetAllHandleLayers();
  // The folder does not exist, so the file cannot be opened; the device records this in csvFailed.
  unwritable.SetOutputFileName(OdString(folder.Path("no/dir/plan.svg").c_str()));
  unwritable.WriteCsvRow(1, "1", "", "AcDbLine");
  EXPECT_TRUE(unwritable.csvFailed);
}
