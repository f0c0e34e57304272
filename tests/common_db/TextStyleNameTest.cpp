// The name of a text style from its id.

#include <gtest/gtest.h>

#include "../platform_db/DbFixtures.h"
#include "DrawingDatabaseRoutines.h"

using namespace dbfixtures;

// An id that opens as something other than a text style is treated like a null id: both give the
// first style in the table, which is Standard in a new database. Notes shows that a real style is
// not replaced by that fallback.
TEST(GetTextStyleName, NullOrForeignIdsFallBackToTheFirstStyle)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId notes = addTextStyle(pDb, L"Notes");
  struct Case
  {
    const char* what;
    OdDbObjectId id;
    const wchar_t* expected;
  } cases[] = {
    {"null id", OdDbObjectId(), L"Standard"},
    {"a layer", pDb->getLayerZeroId(), L"Standard"},
    {"a block", pDb->getModelSpaceId(), L"Standard"},
    {"a style", notes, L"Notes"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(getTextStyleName(pDb, c.id), OdString(c.expected)) << c.what;
}

TEST(GetTextStyleName, FirstStyleIsTheFirstOneNotErased)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  // Renaming the standard style shows that the table order decides, not the name.
  {
    OdDbTextStyleTableRecordPtr pStandard = pDb->getTextStyleStandardId().safeOpenObject(OdDb::kForWrite);
    pStandard->setName(L"Zulu");
  }
  // Alpha sorts before Zulu but was added later, so Zulu is still the first record.
  addTextStyle(pDb, L"Alpha");
  EXPECT_EQ(getTextStyleName(pDb, OdDbObjectId()), OdString(L"Zulu"));
}

// The fallback does not cover ids that are set but cannot be opened; the caller gets the error. A
// null database fails even with a null id, as there is no table to fall back on.
TEST(GetTextStyleName, UnopenableIdsRaiseTheError)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId erased = addTextStyle(pDb, L"Old");
  erased.safeOpenObject(OdDb::kForWrite)->erase();
  const OdDbObjectId missing = pDb->getOdDbObjectId(OdDbHandle(0x9999), true);
  EXPECT_EQ(errorOf([&] { getTextStyleName(pDb, erased); }), eWasErased);
  EXPECT_EQ(errorOf([&] { getTextStyleName(pDb, missing); }), ePermanentlyErased);
  EXPECT_EQ(errorOf([&] { getTextStyleName(nullptr, OdDbObjectId()); }), eNoDatabase);
}

TEST(GetTextStyleName, Utf8TwinEncodesTheName)
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  const OdDbObjectId style = addTextStyle(pDb, L"Gr\u00F6\u00DFe \u6587");
  // The literal is split before "e" because a hex escape takes every hex digit that follows, and
  // "\x9Fe" would be read as one escape.
  EXPECT_EQ(getTextStyleNameUtf8(pDb, style), "Gr\xC3\xB6\xC3\x9F" "e \xE6\x96\x87");
  EXPECT_EQ(getTextStyleNameUtf8(pDb, OdDbObjectId()), "Standard");
}
