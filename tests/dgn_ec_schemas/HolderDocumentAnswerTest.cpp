// Item type libraries and XML custom schema containers answer with the
// document their model writes once it was edited, while the record keeps
// the document last stored until the save writes it; unedited (or raw by
// request) they answer with the record's.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SchemaTestKit.h"
#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdAnsiString.h"
#include "database/DgDatabase.h"
#include "ecschemas/DgSchemaStorage.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "itemtypes/DgXMLCustomSchemaContainer.h"

namespace
{
using schematest::narrow;

template <class Holder>
struct Case
{
  const char* what;
  std::function<void(Holder&)> edit;
  const wchar_t* found;  // in the document answered, not in the stored one
  const wchar_t* gone;   // in the stored document, not in the one answered
  // Both null: the stored document is the answer.
};

template <class Holder, class Type>
void checkAnswers(OdDgDatabase* db, const std::vector<Case<Holder>>& cases)
{
  for (const Case<Holder>& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<Holder> h = Holder::createObject();
    db->addElement(h.get(), 0);
    h->setName(L"Doors");
    OdSmartPtr<Type> t = Type::createObject();
    t->setName(L"A");
    h->addItemType(t.get());
    ASSERT_EQ(h->updateDocument(), eOk);
    const OdString stored = h->getXmlText();
    ASSERT_GE(stored.find(L"typeName=\"A\""), 0) << narrow(stored);
    const std::vector<OdUInt8> storedData = h->getXmlData();
    ASSERT_FALSE(storedData.empty());
    const OdDgByteArray record = h->recordBytes();
    c.edit(*h);
    const OdString answered = h->getXmlText();
    EXPECT_EQ(h->recordBytes(), record) << "the record changes with the save only";
    EXPECT_EQ(h->OdDgSchemaBearing::getXmlText(), stored);
    if (!c.found && !c.gone)
    {
      EXPECT_EQ(answered, stored);
      EXPECT_EQ(h->getXmlData(), storedData);
      continue;
    }
    if (c.found)
    {
      EXPECT_GE(answered.find(c.found), 0) << narrow(answered);
      EXPECT_LT(stored.find(c.found), 0);
    }
    if (c.gone)
    {
      EXPECT_LT(answered.find(c.gone), 0) << narrow(answered);
      EXPECT_GE(stored.find(c.gone), 0);
    }
    EXPECT_NE(h->getXmlData(), storedData);
    // The packed form holds the same document the save writes.
    OdString unpacked;
    EXPECT_EQ(odDgReadSchemaDocument(h->getXmlData(), unpacked), OdDgSchemaRecordState::kRead);
    EXPECT_EQ(unpacked, answered);
    ASSERT_EQ(h->updateDocument(), eOk);
    EXPECT_EQ(h->OdDgSchemaBearing::getXmlText(), answered);
    EXPECT_EQ(h->getXmlText(), answered);
    EXPECT_FALSE(h->isModelModified());
    EXPECT_NE(h->recordBytes(), record);
  }
}
} // namespace

class HolderDocumentAnswer : public dbtest::FreshDatabase
{
};

TEST_F(HolderDocumentAnswer, ItemTypeLibraryAnswersItsEditedDocument)
{
  using L = OdDgItemTypeLibrary;
  checkAnswers<L, OdDgItemType>(
    db.get(), {
                {"unchanged", [](L&) {}, nullptr, nullptr},
                {"description", [](L& l) { l.setDescription(L"Described here"); }, L"Described here", nullptr},
                {"item type added",
                 [](L& l) {
                   OdDgItemTypePtr t = OdDgItemType::createObject();
                   t->setName(L"Added");
                   l.addItemType(t.get());
                 },
                 L"typeName=\"Added\"", nullptr},
                {"item type renamed", [](L& l) { l.getItemType(0u)->setName(L"A2"); }, L"typeName=\"A2\"", L"typeName=\"A\""},
                // Raw by request: the stored bytes stay the answer.
                {"raw",
                 [](L& l) {
                   l.setRawDataFlag(true);
                   l.setDescription(L"Described here");
                 },
                 nullptr, nullptr},
              });
}

TEST_F(HolderDocumentAnswer, CustomSchemaContainerAnswersItsEditedDocument)
{
  using C = OdDgXMLCustomSchemaContainer;
  checkAnswers<C, OdDgCustomItemType>(
    db.get(), {
                {"unchanged", [](C&) {}, nullptr, nullptr},
                {"description", [](C& c) { c.setDescription(L"Described here"); }, L"Described here", nullptr},
                {"version", [](C& c) { c.setVersion(L"04.02"); }, L"version=\"04.02\"", nullptr},
                {"item type added",
                 [](C& c) {
                   OdDgCustomItemTypePtr t = OdDgCustomItemType::createObject();
                   t->setName(L"Added");
                   c.addItemType(t.get());
                 },
                 L"typeName=\"Added\"", nullptr},
                {"item type removed", [](C& c) { c.deleteItemType(0u); }, nullptr, L"typeName=\"A\""},
              });
}
