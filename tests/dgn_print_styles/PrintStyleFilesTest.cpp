// The print styles of the V8 test drawings. None of them holds one: no
// application-data element of the print style subtype, no document
// X-attribute on any non-model element, an empty print style table. The
// print style documents of the fuzz seeds are therefore fixtures of our own.
#include <gtest/gtest.h>

#include <string>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "printstyles/DgPrintStyleTable.h"
#include "../dgn_testkit/DgnV8TestFiles.h"

TEST(PrintStyleFiles, NoTestDrawingHoldsAPrintStyle)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int nonModel = 0, applicationData = 0, records = 0, documents = 0, listed = 0;
  const int read = dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
    for (const OdDgElementId& id : db->nonModelElementIds())
    {
      OdDgElementPtr e = id.openObject();
      if (e.isNull())
        continue;
      ++nonModel;
      if (e->getElementType() == 66)
        ++applicationData;
      if (e->recordType() == 66 && e->recordSubType() == 236)
      {
        ++records;
        ADD_FAILURE() << path << ": a print style record";
      }
      documents += static_cast<int>(e->getXAttributes(OdDgPrintStyleTableRecord::kDocumentHandlerId).size());
    }
    listed += static_cast<int>(db->getPrintStyleTable()->count());
  });
  if (read == 0)
    GTEST_SKIP() << "the V8 test drawings are not there";
  // The walk saw the files' non-model elements, application data among them.
  EXPECT_GT(nonModel, 0);
  EXPECT_GT(applicationData, 0);
  EXPECT_EQ(0, records);
  EXPECT_EQ(0, documents);
  EXPECT_EQ(0, listed);
}
