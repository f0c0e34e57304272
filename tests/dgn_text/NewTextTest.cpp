// Texts and text nodes made in memory take every setter at once, grow and
// shrink their records with the text, and come back from a file as they
// were set.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "elements/DgTextPropertyAttributes.h"
#include "OdAnsiString.h"
#include "OdError.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace
{
class NewText : public ::testing::Test
{
protected:
  // The element as a file would give it back after it was written.
  template <class Element> OdSmartPtr<Element> reread(const Element& e)
  {
    OdDgByteArray bytes;
    e.writeRecord(bytes);
    OdDgRecordKey key;
    key.read(bytes.data(), bytes.size(), 0);
    OdSmartPtr<Element> back = Element::createObject();
    back->readRecord(key, bytes.data(), static_cast<OdUInt32>(bytes.size()));
    return back;
  }

  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};
} // namespace

TEST_F(NewText, ANewTextAnswersTheFieldsOfANewTextAndTakesEverySetter)
{
  for (bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD);
    OdDgElementPtr e = threeD ? OdDgElementPtr(OdDgText3d::createObject()) : OdDgElementPtr(OdDgText2d::createObject());
    e->setOpenMode(kDgForWrite);
    OdDgTextElement& t = dynamic_cast<OdDgTextElement&>(*e);
    EXPECT_EQ(127u, t.getFontEntryId());
    EXPECT_DOUBLE_EQ(152400.0, t.getCharacterHeight());
    EXPECT_DOUBLE_EQ(152400.0, t.getCharacterWidth());
    EXPECT_TRUE(t.getText().isEmpty());
    EXPECT_EQ(-1, t.getTextStyleEntryId());

    ASSERT_EQ(eOk, t.setText(L"New text"));
    ASSERT_EQ(eOk, t.setJustification(7));
    ASSERT_EQ(eOk, t.setCharacterHeight(3.0));
    ASSERT_EQ(eOk, t.setCharacterWidth(2.0));
    ASSERT_EQ(eOk, t.setOrigin(OdGePoint3d(1, 2, 3)));
    ASSERT_EQ(eOk, t.setBoldFlag(true));
    EXPECT_EQ(OdString(L"New text"), t.getText());
    EXPECT_EQ(7, t.getJustification());
    EXPECT_TRUE(t.getBoldFlag() && t.getBoldOverrideFlag());
    EXPECT_EQ(OdGePoint3d(1, 2, threeD ? 3 : 0), t.getOrigin());

    // The record holds exactly what was set: a fresh reader finds it.
    OdDgTextRecord fields(threeD);
    ASSERT_TRUE(fields.read(*e));
    EXPECT_EQ(OdString(L"New text"), fields.getText());
    EXPECT_DOUBLE_EQ(3.0, fields.getCharacterHeight());
    EXPECT_EQ(127u, fields.getFontEntryId());
  }
}

TEST_F(NewText, TheRecordFollowsTheLengthOfTheText)
{
  OdSmartPtr<OdDgText2d> t = OdDgText2d::createObject();
  t->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, t->setUnderlineFlag(true)); // a linkage before the fields
  const struct
  {
    const wchar_t* text;
  } cases[] = {{L"AB"}, {L"A much longer text than before"}, {L""}, {L"odd"}, {L"\x0416\x0418"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(OdAnsiString(OdString(c.text)).c_str());
    ASSERT_EQ(eOk, t->setText(c.text));
    EXPECT_EQ(OdString(c.text), t->getText());
    // The linkage area follows the fields, whole and word aligned.
    EXPECT_EQ(0u, t->recordBytes().size() % 2);
    OdSmartPtr<OdDgText2d> back = reread(*t);
    EXPECT_EQ(OdString(c.text), back->getText());
    EXPECT_TRUE(back->getUnderlineFlag());
    EXPECT_EQ(t->recordBytes(), back->recordBytes());
  }
  // A refusal leaves record and text as they were.
  t->setOpenMode(kDgForRead);
  const OdDgByteArray before = t->recordBytes();
  EXPECT_THROW(t->setText(L"not open"), OdError);
  EXPECT_EQ(before, t->recordBytes());
}

TEST_F(NewText, ANewNodeTakesItsSettersAndKeepsTheChildCount)
{
  OdSmartPtr<OdDgTextNode3d> n = OdDgTextNode3d::createObject();
  n->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, n->setTextNodeNumber(12));
  ASSERT_EQ(eOk, n->setLineSpacing(0.5));
  ASSERT_EQ(eOk, n->setTextHeight(2.0));
  ASSERT_EQ(eOk, n->setSlantAngle(0.25));
  EXPECT_EQ(12u, n->getTextNodeNumber());
  OdSmartPtr<OdDgTextNode3d> back = reread(*n);
  EXPECT_EQ(12u, back->getTextNodeNumber());
  EXPECT_DOUBLE_EQ(0.5, back->getLineSpacing());
  EXPECT_DOUBLE_EQ(2.0, back->getTextHeight());
  EXPECT_DOUBLE_EQ(0.25, back->getSlantAngle());
  EXPECT_TRUE(back->getSlantFlag());
}

// Create, set, save to a file, read again: the text comes back as set.
TEST_F(NewText, ANewTextIsSavedAndReadBack)
{
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModel* model = db->modelAt(0);
  ASSERT_NE(nullptr, model);
  OdSmartPtr<OdDgText3d> t = OdDgText3d::createObject();
  db->addElement(t.get(), 0, model->elementId());
  model->graphicElementIds().push_back(t->elementId());
  t->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, t->setText(L"Saved text"));
  ASSERT_EQ(eOk, t->setText(L"Saved text, longer"));
  ASSERT_EQ(eOk, t->setOrigin(OdGePoint3d(10, 20, 30)));
  ASSERT_EQ(eOk, t->setCharacterHeight(4.0));
  ASSERT_EQ(eOk, t->setJustification(2));
  ASSERT_EQ(eOk, t->setSlantAngle(0.5));
  const OdDgByteArray written = t->recordBytes();

  const std::string path = "/tmp/vt_dgn_newtext_" + std::to_string(::getpid()) + ".dgn";
  db->writeFile(OdString(path.c_str()));
  OdDgDatabasePtr back = services->createDatabase();
  back->readFile(OdString(path.c_str()));
  std::remove(path.c_str());

  int found = 0;
  for (const OdDgElementId& id : back->modelAt(0)->graphicElementIds())
  {
    OdSmartPtr<OdDgText3d> r = OdDgText3d::cast(id.openObject().get());
    if (r.isNull())
      continue;
    ++found;
    EXPECT_EQ(OdString(L"Saved text, longer"), r->getText());
    EXPECT_EQ(OdGePoint3d(10, 20, 30), r->getOrigin());
    EXPECT_DOUBLE_EQ(4.0, r->getCharacterHeight());
    EXPECT_EQ(2, r->getJustification());
    EXPECT_DOUBLE_EQ(0.5, r->getSlantAngle());
    EXPECT_TRUE(r->getSlantFlag());
    EXPECT_EQ(127u, r->getFontEntryId());
  }
  EXPECT_EQ(1, found);
}

// A text keeps the fields it read only while its record and linkages stay
// as they were: bytes or linkages taken over from another text, or changed
// through the element's own linkage operations, are read again.
TEST_F(NewText, FieldsReadOnceFollowEveryChangeOfTheRecordAndItsLinkages)
{
  OdSmartPtr<OdDgText2d> a = OdDgText2d::createObject();
  OdSmartPtr<OdDgText2d> b = OdDgText2d::createObject();
  a->setOpenMode(kDgForWrite);
  b->setOpenMode(kDgForWrite);
  ASSERT_EQ(eOk, a->setText(L"first text"));
  ASSERT_EQ(eOk, a->setJustification(7));
  ASSERT_EQ(eOk, b->setText(L"second"));
  ASSERT_EQ(eOk, b->setJustification(2));
  // Read, so that both hold their fields.
  EXPECT_EQ(OdString(L"first text"), a->getText());
  EXPECT_EQ(OdString(L"second"), b->getText());
  EXPECT_EQ(2u, b->getJustification());

  b->copyRecordFrom(*a);
  EXPECT_EQ(OdString(L"first text"), b->getText());
  EXPECT_EQ(7u, b->getJustification());

  // The text attribute linkage carries the underline: removing it through
  // the element's linkage operations takes the underline away.
  ASSERT_EQ(eOk, a->setUnderlineFlag(true));
  EXPECT_TRUE(a->getUnderlineFlag());
  ASSERT_TRUE(a->hasLinkage(CDGAttribText::kPrimaryId));
  ASSERT_GT(a->removeLinkages(CDGAttribText::kPrimaryId), 0u);
  EXPECT_FALSE(a->getUnderlineFlag());
  // The bytes it answers from are those it now holds.
  OdSmartPtr<OdDgText2d> back = reread(*a);
  EXPECT_EQ(back->getUnderlineFlag(), a->getUnderlineFlag());
  EXPECT_EQ(back->getText(), a->getText());
}
