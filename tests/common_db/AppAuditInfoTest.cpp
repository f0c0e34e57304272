// The recover pass's audit sink reports nothing.

#include <gtest/gtest.h>

#include "../platform_db/DbFixtures.h"
#include "AppAuditInfo.h"

// The reports enter both through a base reference and through the object itself, with printError
// given first a name and then an opened object; none of them may reach stdout or stderr.
TEST(CAppAuditInfo, EveryReportIsSilent)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbObjectPtr pLayer = pDb->getLayerZeroId().safeOpenObject();
  CAppAuditInfo audit;
  audit.setFixErrors(true);
  OdAuditInfo& base = audit;

  // Capture starts only once the database and layer are open, so just the reports can add to the
  // compared text.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  base.printError(L"Layer", L"bad", L"valid", L"0");
  base.printError(pLayer.get(), L"bad", L"valid", L"0");
  base.printInfo(L"Audit pass 1");
  audit.reportError(L"Layer", L"bad", L"valid", L"0");
  audit.reportInfo(L"info");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Reporting leaves the fix flag as it was set.
  EXPECT_TRUE(audit.fixErrors());
}

TEST(CAppAuditInfo, KeepsTheLastMessageAndHostServicesOfTheBase)
{
  CAppAuditInfo audit;
  EXPECT_EQ(audit.hostServices(), nullptr);
  int services = 0;
  // The pointer is only stored and compared, never dereferenced, so the address of a local int is
  // enough.
  OdDbHostAppServices* pServices = reinterpret_cast<OdDbHostAppServices*>(&services);
  audit.setHostServices(pServices);
  EXPECT_EQ(audit.hostServices(), pServices);

  OdAuditInfo::MsgInfo info;
  info.strName = L"Block";
  info.strDefaultValue = L"*Model_Space";
  info.bIsError = true;
  OdAuditInfo& base = audit;
  base.setLastInfo(info);
  EXPECT_EQ(base.getLastInfo().strName, OdString(L"Block"));
  EXPECT_EQ(audit.getLastInfo().strDefaultValue, OdString(L"*Model_Space"));
  EXPECT_TRUE(audit.getLastInfo().bIsError);
}
