// Dictionaries: names match ignoring case, entries keep the order and the
// spelling they were added with, and lookups stay right through
// replacements, removals and renames.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DbFixtures.h"
#include "OdDbDictionary.h"
#include "OdError.h"

namespace
{
struct Fixture
{
  OdDbDatabasePtr pDb = OdDbDatabase::createObject();
  OdDbDictionaryPtr pDict;

  Fixture()
  {
    OdDbDictionaryPtr pNod = pDb->getNamedObjectsDictionaryId().safeOpenObject(OdDb::kForWrite);
    pDict = OdDbDictionary::createObject();
    pNod->setAt(OdString(L"TEST_DICT"), pDict);
  }

  OdDbObjectId add(const wchar_t* name) { return pDict->setAt(OdString(name), OdDbXrecord::createObject()); }

  std::vector<std::wstring> names() const
  {
    std::vector<std::wstring> out;
    for (OdDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
      out.push_back(it->name().c_str());
    return out;
  }
};
} // namespace

TEST(DbDictionary, NamesMatchIgnoringCaseAndKeepTheirSpellingAndOrder)
{
  Fixture f;
  const OdDbObjectId a = f.add(L"Zeta"), b = f.add(L"alpha"), c = f.add(L"Mid\u00C9");
  EXPECT_EQ(f.names(), (std::vector<std::wstring>{L"Zeta", L"alpha", L"Mid\u00C9"}));
  struct Case
  {
    const wchar_t* asked;
    OdDbObjectId expected;
  } cases[] = {{L"ZETA", a}, {L"zeta", a}, {L"ALPHA", b}, {L"mid\u00E9", c}, {L"MID\u00C9", c}, {L"beta", OdDbObjectId()},
               {L"Zet", OdDbObjectId()}};
  for (const Case& k : cases)
  {
    SCOPED_TRACE(int(&k - cases));
    EXPECT_EQ(f.pDict->getAt(OdString(k.asked)), k.expected);
    EXPECT_EQ(f.pDict->has(OdString(k.asked)), !k.expected.isNull());
  }
  EXPECT_EQ(f.pDict->nameAt(b), OdString(L"alpha"));
}

TEST(DbDictionary, ReplacingRemovingAndRenamingKeepLookupsRight)
{
  Fixture f;
  const OdDbObjectId a = f.add(L"A"), b = f.add(L"B"), c = f.add(L"C"), d = f.add(L"D");
  (void)a;

  // Another object under the same name (other case) takes the entry's place.
  const OdDbObjectId b2 = f.add(L"b");
  EXPECT_EQ(f.pDict->numEntries(), 4u);
  EXPECT_EQ(f.names(), (std::vector<std::wstring>{L"A", L"B", L"C", L"D"}));
  EXPECT_EQ(f.pDict->getAt(OdString(L"B")), b2);
  EXPECT_NE(b2, b);

  // Removing from the middle: what follows is still found, the gone name not.
  EXPECT_EQ(f.pDict->remove(OdString(L"b")), b2);
  EXPECT_TRUE(f.pDict->getAt(OdString(L"B")).isNull());
  EXPECT_EQ(f.pDict->getAt(OdString(L"c")), c);
  EXPECT_EQ(f.pDict->getAt(OdString(L"d")), d);
  EXPECT_THROW(f.pDict->remove(OdString(L"B")), OdError);
  const OdDbObjectId e = f.add(L"E");
  EXPECT_EQ(f.names(), (std::vector<std::wstring>{L"A", L"C", L"D", L"E"}));
  EXPECT_EQ(f.pDict->getAt(OdString(L"e")), e);

  // Renaming moves the key and keeps the place; a taken name is refused.
  EXPECT_FALSE(f.pDict->setName(OdString(L"C"), OdString(L"d")));
  EXPECT_TRUE(f.pDict->setName(OdString(L"c"), OdString(L"Gamma")));
  EXPECT_TRUE(f.pDict->getAt(OdString(L"C")).isNull());
  EXPECT_EQ(f.pDict->getAt(OdString(L"GAMMA")), c);
  EXPECT_EQ(f.names(), (std::vector<std::wstring>{L"A", L"Gamma", L"D", L"E"}));
  EXPECT_FALSE(f.pDict->setName(OdString(L"missing"), OdString(L"Other")));
}

TEST(DbDictionary, ManyEntriesStayFoundInOrder)
{
  // Thousands of entries, as a drawing's group or layout dictionaries hold.
  Fixture f;
  std::vector<OdDbObjectId> ids;
  for (int i = 0; i < 5000; ++i)
    ids.push_back(f.add((L"Entry" + std::to_wstring(i)).c_str()));
  ASSERT_EQ(f.pDict->numEntries(), 5000u);
  for (int i = 0; i < 5000; i += 499)
    EXPECT_EQ(f.pDict->getAt(OdString((L"ENTRY" + std::to_wstring(i)).c_str())), ids[std::size_t(i)]);
  const std::vector<std::wstring> names = f.names();
  ASSERT_EQ(names.size(), 5000u);
  EXPECT_EQ(names.front(), L"Entry0");
  EXPECT_EQ(names.back(), L"Entry4999");
}
