// Embedded objects (OLE frames) read from DWG as the frame their DXF twin
// gives (corners, kind, the object's bytes) and saved back.
#include <gtest/gtest.h>

#include "DwgTestFiles.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "dwg/OdDbDwgReader.h"
#include "dwg/OdDbDwgWriter.h"

namespace fs = std::filesystem;

namespace {

// Finds a frame by its handle in whichever database it is given, so sources and copies are looked
// up alike. Callers check the result for null before they use it.
OdDbOle2FramePtr frameOf(OdDbDatabase* pDb, OdUInt64 handle)
{
  return OdDbOle2Frame::cast(pDb->getOdDbObjectId(OdDbHandle(handle)).openObject().get());
}

TEST(DwgOleFrames, AgreeWithTheirDxfTwinAndSurviveCopies)
{
  const fs::path dwg = testdataDir() / "dwg/libredwg/2000/TS1.dwg";
  const fs::path dxf = testdataDir() / "dxf/libredwg/2000/TS1.dxf";
  // The test compares a pair, so either file missing skips it.
  if (!fs::exists(dwg) || !fs::exists(dxf))
    GTEST_SKIP() << "no test data under " << testdataDir();
  const std::vector<OdUInt8> a = readAll(dwg), b = readAll(dxf);
  OdDbAuditInfo audit;
  OdDbDatabasePtr pDwg = odDbReadDwg(a.data(), a.size());
  OdDbDatabasePtr pDxf = odDbReadDxf(b.data(), b.size(), &audit);
  // Both files hold the object under the same handle, 0x255, and the copies below are expected to
  // keep it.
  OdDbOle2FramePtr pFrame = frameOf(pDwg.get(), 0x255), pTwin = frameOf(pDxf.get(), 0x255);
  ASSERT_FALSE(pFrame.isNull());
  ASSERT_FALSE(pTwin.isNull());
  EXPECT_TRUE(pFrame->upperLeft().isEqualTo(pTwin->upperLeft()));
  EXPECT_TRUE(pFrame->lowerRight().isEqualTo(pTwin->lowerRight()));
  const std::vector<OdUInt8> bytes = pFrame->data();
  // The fixed size catches both readers agreeing on the same empty or shortened data.
  EXPECT_EQ(bytes.size(), 364672u);
  EXPECT_EQ(bytes, pTwin->data());
  OdGeExtents3d box;
  EXPECT_EQ(pFrame->getGeomExtents(box), eOk);
  for (OdDb::DwgVersion version : {OdDb::vAC15, OdDb::vAC18, OdDb::vAC24, OdDb::vAC32})
  {
    SCOPED_TRACE(OdDb::versionName(version));
    // Four versions from two sources make eight copies, all held to the same corners and bytes.
    for (OdDbDatabase* pSource : {pDwg.get(), pDxf.get()})
    {
      const DwgWriteResult written = odDbWriteDwg(pSource, version);
      // Notes on other objects are allowed; only one naming OLE2FRAME fails.
      for (const std::string& note : written.notes)
        EXPECT_EQ(note.find("OLE2FRAME"), std::string::npos) << note;
      OdDbDatabasePtr pCopy = odDbReadDwg(written.bytes.data(), written.bytes.size());
      OdDbOle2FramePtr pCopied = frameOf(pCopy.get(), 0x255);
      // A null here ends the whole test, so later versions are not tried.
      ASSERT_FALSE(pCopied.isNull());
      EXPECT_TRUE(pCopied->upperLeft().isEqualTo(pTwin->upperLeft()));
      EXPECT_TRUE(pCopied->lowerRight().isEqualTo(pTwin->lowerRight()));
      EXPECT_EQ(pCopied->data(), bytes);
    }
  }
}

} // namespace
