// Audit information: state, and the hooks a report goes through.

#include <gtest/gtest.h>

#include <vector>

#include "DbFixtures.h"

using namespace dbfixtures;

namespace
{
// Stores every four-string report as one line joined with "|", so tests can compare plain text.
// The using declaration matters: without it the override would hide the base class's other
// printError overloads, and the object form could not be called.
class RecordingAuditInfo : public OdDbAuditInfo
{
public:
  using OdDbAuditInfo::printError;
  void printError(const OdString& name, const OdString& value, const OdString& validation,
                  const OdString& defaultValue) override
  {
    lines.push_back((name + L"|" + value + L"|" + validation + L"|" + defaultValue).toUtf8());
  }
  std::vector<std::string> lines;
};
} // namespace

TEST(DbAuditInfo, ObjectReportsNameTheObjectAndItsHandle)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbObjectPtr pLayer = pDb->getLayerZeroId().safeOpenObject();
  RecordingAuditInfo audit;
  // The base class's object overload builds the name and passes it on to the four-string form,
  // where the override catches it.
  audit.printError(pLayer, L"v", L"check", L"default");
  // The cast selects the object overload. A null object gives an empty name, so the line starts
  // with the separator.
  audit.printError(static_cast<const OdRxObject*>(nullptr), L"v", L"check", L"default");
  ASSERT_EQ(audit.lines.size(), 2u);
  EXPECT_EQ(audit.lines[0], "OdDbLayerTableRecord(" + pLayer->getDbHandle().ascii().toUtf8() + ")|v|check|default");
  EXPECT_EQ(audit.lines[1], "|v|check|default");
}

TEST(DbAuditInfo, StateKeepsSwitchCountsAndLastMessage)
{
  OdDbAuditInfo audit;
  EXPECT_FALSE(audit.fixErrors());
  audit.setFixErrors(true);
  EXPECT_TRUE(audit.fixErrors());
  audit.errorsFound(3);
  // A negative count is ignored: the total stays 3 instead of dropping to -2.
  audit.errorsFound(-5);
  audit.errorsFixed(2);
  EXPECT_EQ(audit.numErrors(), 3);
  EXPECT_EQ(audit.numFixes(), 2);

  OdAuditInfo::MsgInfo info;
  info.strName = L"Layer";
  info.strValue = L"bad";
  info.bIsError = true;
  audit.setLastInfo(info);
  EXPECT_EQ(audit.getLastInfo().strName, OdString(L"Layer"));
  EXPECT_EQ(audit.getLastInfo().strValue, OdString(L"bad"));
  EXPECT_TRUE(audit.getLastInfo().bIsError);

  // The plain base class writes nothing to standard output.
  testing::internal::CaptureStdout();
  audit.printError(L"a", L"b", L"c", L"d");
  audit.printInfo(L"info");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
