/*
 * Runs the DWF and PDF imports on damaged, missing and real files and checks the result code
 * together with the drawing handed back. A failed import must leave the database pointer null. The
 * real files are optional, and their test is skipped unless both exist.
 */
#include "ExtrasSupport.h"
#include "ImportRoads.h"
#include "OdDbHostAppServices.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
TEST(ImportRoads, DamagedFilesGiveNoDrawing)
{
  ScratchFolder dir;
  {
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
    // import opens the file.
    std::ofstream(dir.file("bad.dwf")) << "(DWF V06.00)garbage";
    std::ofstream(dir.file("bad.pdf")) << "%PDF-1.4 garbage";
  }
  OdDbHostAppServices services;
  OdDbDatabasePtr db;
  EXPECT_EQ(ImportDwfDrawing(services, OdString(dir.file("bad.dwf").c_str()), -1, db), kImportRoadFailed);
  EXPECT_TRUE(db.isNull());
  int page = 3, count = -1;
  EXPECT_EQ(ImportPdfDrawing(services, OdString(dir.file("bad.pdf").c_str()), page, count, db), kImportRoadFailed);
  EXPECT_TRUE(db.isNull());
  EXPECT_EQ(ImportDwfDrawing(services, OdString(dir.file("missing.dwf").c_str()), -1, db), kImportRoadFailed);
  EXPECT_TRUE(db.isNull());
}

TEST(ImportRoads, RealFilesComeInWholeOrNotAtAll)
{
  const std::string dwf = testdata("dwf/tika/testDWF2010.dwf");
  const std::string pdf = testdata("pdf/qcad/flange.pdf");
  // One missing file skips both halves of the test.
  if (!fileThere(dwf) || !fileThere(pdf))
    GTEST_SKIP() << "no test data";
  OdDbHostAppServices services;
  OdDbDatabasePtr db;
  const int dwfResult = ImportDwfDrawing(services, OdString(dwf.c_str()), -1, db);
  // Without a drawing sink for the importers nothing can come in; with one
  // the drawing holds what the sheet drew.
  if (dwfResult == kImportRoadOk)
    EXPECT_GT(countModelEntities(db), 0) << dwf;
  else
    EXPECT_TRUE(db.isNull());

  // Dropped so that the null check below judges the PDF import and not a drawing left from the DWF
  // one.
  db.release();
  int page = 99, count = 0;
  const int pdfResult = ImportPdfDrawing(services, OdString(pdf.c_str()), page, count, db);
  // Page count and page are checked before the result is looked at, so they must be set even when
  // the import itself fails.
  EXPECT_GT(count, 0) << pdf;
  EXPECT_EQ(page, 1);   // a page the document does not have becomes the first
  if (pdfResult == kImportRoadOk)
    EXPECT_FALSE(db.isNull());
  else
    EXPECT_TRUE(db.isNull());
}
} // namespace
