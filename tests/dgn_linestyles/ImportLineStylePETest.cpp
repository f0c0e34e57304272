// The line style import hook: registered once, removed once, never made
// through its class, and found on a class it is attached to.
#include <gtest/gtest.h>

#include "linestyles/DgImportLineStylePE.h"
#include "module/DgModule.h"
#include "OdDbObjectId.h"
#include "OdError.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"
#include "database/DgDatabase.h"

namespace
{
class CountingImport : public OdDgImportLineStylePE
{
public:
  OdDbObjectId importLineStyle(OdDgDatabase*, OdDbDatabase*, const OdString& name) override
  {
    lastName = name;
    return OdDbObjectId();
  }
  OdString lastName;
};
} // namespace

TEST(ImportLineStylePE, RegisteredOnceRemovedOnceAndNeverConstructed)
{
  ASSERT_EQ(OdDgImportLineStylePE::desc(), nullptr);
  OdDgImportLineStylePE::rxInit();
  OdRxClass* cls = OdDgImportLineStylePE::desc();
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(cls->name(), OdString(L"OdDgImportLineStylePE"));
  EXPECT_EQ(cls->myParent(), OdRxObject::desc());
  EXPECT_THROW(cls->create(), OdError);        // no way to make one through its class
  try
  {
    OdDgImportLineStylePE::rxInit();
    ADD_FAILURE() << "second registration accepted";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eExtendedError);
  }
  EXPECT_EQ(OdDgImportLineStylePE::desc(), cls);

  // An implementation answers for its interface class.
  OdSmartPtr<CountingImport> impl = OdRxObjectImpl<CountingImport>::createObject();
  EXPECT_EQ(impl->isA(), cls);
  OdRxObject* asked = impl->queryX(cls);
  EXPECT_EQ(asked, impl.get());
  if (asked)
    asked->release();
  EXPECT_EQ(impl->queryX(nullptr), nullptr);
  impl->importLineStyle(nullptr, nullptr, OdString(L"DASHED"));
  EXPECT_EQ(impl->lastName, OdString(L"DASHED"));

  OdDgImportLineStylePE::rxUninit();
  EXPECT_EQ(OdDgImportLineStylePE::desc(), nullptr);
  try
  {
    OdDgImportLineStylePE::rxUninit();
    ADD_FAILURE() << "removing an unregistered class accepted";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet);
  }
}

// The DGN module's start registers the hook and its stop takes it away.
TEST(ImportLineStylePE, TheModuleRegistersItWhileItRuns)
{
  ASSERT_EQ(OdDgImportLineStylePE::desc(), nullptr);
  {
    OdDgModuleScope module;
    ASSERT_NE(OdDgImportLineStylePE::desc(), nullptr);
    EXPECT_EQ(OdDgImportLineStylePE::desc()->name(), OdString(L"OdDgImportLineStylePE"));
  }
  EXPECT_EQ(OdDgImportLineStylePE::desc(), nullptr);
}
