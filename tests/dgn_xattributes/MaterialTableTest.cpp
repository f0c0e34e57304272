// The material table extension X-attribute: typed fields over its XML
// document, by hand-made documents and over the drawings' tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "xml/DgECNames.h"
#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "extensions/DgXAttributesMaterialTable.h"
#include "OdError.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;
typedef OdDgMaterialTableExtXAttribute M;

// gtest builds a new fixture object for each test, so the scope member is in place before a test
// body starts and goes only after the smart pointers local to that body are gone.
class DgMaterialTable : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// Takes the text through two objects: the first turns it into stored bytes, the second is created
// from those bytes by handler id. The fields a test sees are therefore read from data, not left
// over from the setter. The checks are EXPECT because gtest's ASSERT macros need a function
// returning void.
OdSmartPtr<M> fromXml(const wchar_t* xml)
{
  OdSmartPtr<M> source = M::createObject();
  EXPECT_TRUE(source->setXmlString(OdString(xml)));
  OdDgXAttributePtr x = odDgCreateXAttribute(M::kHandlerId, 0, source->getData().data(), source->getData().size());
  OdSmartPtr<M> m = M::cast(x.get());
  EXPECT_FALSE(m.isNull());
  return m;
}

// Builds a second object from the bytes the first one gives at this moment, so comparing the two
// shows which edits reached the stored form.
OdSmartPtr<M> readAgain(const OdSmartPtr<M>& m)
{
  OdDgXAttributePtr x = odDgCreateXAttribute(M::kHandlerId, 0, m->getData().data(), m->getData().size());
  return M::cast(x.get());
}
} // namespace

TEST(DgECNames, EscapesTravelBothWays)
{
  struct Case
  {
    const wchar_t* plain;
    const wchar_t* ec;
    // Expected when the encoder's second argument is true. An escape takes exactly four hex
    // digits: in Level\U+00201 the digits 0020 are the space and the last 1 is plain text. A digit
    // is escaped only as the first character, which is why 1st changes and a_b9 does not.
    const wchar_t* unicode;
  } cases[] = {{L"Level 1", L"Level__x0020__1", L"Level\\U+00201"},
               {L"1st", L"__x0031__st", L"\\U+0031st"},
               {L"a_b9", L"a_b9", L"a_b9"},
               {L"\u00e9", L"__x00E9__", L"\\U+00E9"}};
  for (const Case& c : cases)
  {
    EXPECT_EQ(odDgEncodeECName(OdString(c.plain)), OdString(c.ec));
    EXPECT_EQ(odDgEncodeECName(OdString(c.plain), true), OdString(c.unicode));
    // One decoder reads both forms without being told which one it gets.
    EXPECT_EQ(odDgDecodeECName(OdString(c.ec)), OdString(c.plain));
    EXPECT_EQ(odDgDecodeECName(OdString(c.unicode)), OdString(c.plain));
  }
  // A name needing no escape is answered as it is, its text shared; one
  // escape anywhere gives a text of its own, the rest copied as it stands.
  struct Shared
  {
    OdString name;
    bool shared;
  } names[] = {{OdString(L"Wall_2"), true}, {OdString(L"_x"), true}, {OdString(), true},
               {OdString(L"Wall 2"), false}, {OdString(L"2Wall"), false}, {OdString(L"Wall-"), false},
               {OdString(L"ab\u00e9"), false}};
  for (const Shared& n : names)
    for (const bool unicode : {false, true})
    {
      const OdString encoded = odDgEncodeECName(n.name, unicode);
      // Compares the buffer addresses, not the characters: equal pointers mean that the encoder
      // handed back the same text instead of building a new one.
      EXPECT_EQ(encoded.c_str() == n.name.c_str(), n.shared) << n.name.toUtf8();
      EXPECT_EQ(odDgDecodeECName(encoded), n.name) << n.name.toUtf8();
      // Each escape lengthens the name, one character becoming nine in the __x0020__ form and
      // seven in the \U+0020 form, so the lengths agree exactly when nothing was escaped.
      EXPECT_EQ(encoded.getLength() == n.name.getLength(), n.shared) << n.name.toUtf8();
    }
  // Incomplete escapes are copied as they stand.
  EXPECT_EQ(odDgDecodeECName(OdString(L"__x12__ \\U+12g4")), OdString(L"__x12__ \\U+12g4"));
}

TEST_F(DgMaterialTable, LevelMasksColoursAndNamesWriteTheirForms)
{
  OdSmartPtr<M> m = M::createObject();
  OdDgMaterialAssignment a;
  a.setId(978);
  a.setMaterialName(OdString("Concrete gray"));
  OdDgLevelMaterialAssignmentData lev;
  lev.setLevelName(OdString("Level 1"));
  // Flags are kept in 32-bit masks: 33 / 32 = 1 picks cMsk1, and 33 % 32 = 1 picks the bit of
  // value 2, hence the cMsk1="2" expected below.
  lev.setColorFlag(33, true);
  lev.setRgb(0x121B5C, true);
  // The repeat is intended: a colour already in the level is not stored twice, and the count after
  // reading back is 1.
  lev.setRgb(0x121B5C, true);
  a.addLevelData(lev);
  OdDgLevelMaterialAssignmentData top;
  top.setLevelName(OdString("T"));
  // The highest bit of the first mask, 2147483648 unsigned, which a signed 32-bit number shows as
  // -2147483648.
  top.setColorFlag(31, true);
  a.addLevelData(top);
  m->addMaterialAssignment(a);

  const std::wstring xml = m->getXmlString().toStdWString();
  EXPECT_NE(xml.find(L"cMsk1=\"2\""), std::wstring::npos) << m->getXmlString().c_str();
  // A mask without any bit set is left out, not written as zero; the first level has flags in
  // cMsk1 only.
  EXPECT_EQ(xml.find(L"cMsk0=\"0\""), std::wstring::npos);
  // Masks signed (colour 31 sets the sign); names as they are, as the
  // files write them.
  EXPECT_NE(xml.find(L"cMsk0=\"-2147483648\""), std::wstring::npos) << m->getXmlString().c_str();
  EXPECT_NE(xml.find(L">Level 1<"), std::wstring::npos);
  // The lowest byte comes first: 0x121B5C is written as 5c, then 1b, then 12.
  EXPECT_NE(xml.find(L"<rgb>5c,1b,12</rgb>"), std::wstring::npos);
  EXPECT_NE(xml.find(L"materialName=\"Concrete gray\""), std::wstring::npos);

  OdSmartPtr<M> back = readAgain(m);
  ASSERT_EQ(back->getMaterialAssignmentCount(), 1u);
  const OdDgMaterialAssignment b = back->getMaterialAssignment(0);
  EXPECT_EQ(b.getId(), 978u);
  EXPECT_EQ(b.getMaterialName(), OdString("Concrete gray"));
  ASSERT_EQ(b.getLevelDataCount(), 2u);
  const OdDgLevelMaterialAssignmentData l0 = b.getLevelMaterialAssignment(0);
  EXPECT_EQ(l0.getLevelName(), OdString("Level 1"));
  EXPECT_TRUE(l0.getColorFlag(33));
  EXPECT_FALSE(l0.getColorFlag(32));
  ASSERT_EQ(l0.getRgbCount(), 1u);
  EXPECT_EQ(l0.getRgb(0), 0x121B5Cu);
  // An index past the last colour answers 0, which is also a valid colour value, so callers need
  // getRgbCount to tell the two apart.
  EXPECT_EQ(l0.getRgb(1), 0u);
  EXPECT_TRUE(b.getLevelMaterialAssignment(1).getColorFlag(31));
  // An assignment index out of range gives an empty assignment and does not throw.
  EXPECT_EQ(back->getMaterialAssignment(5).getLevelDataCount(), 0u);
}

TEST_F(DgMaterialTable, ReadingTakesTheFirstItemsAndKeepsTheRest)
{
  OdSmartPtr<M> m = fromXml(
      L"<MaterialTable><name>N</name><name>Second</name><description>D</description>"
      L"<rendering_parameters param=\"p1\"/><paletteList><palette>a.pal</palette><palette>a.pal</palette></paletteList>"
      L"<assignments><assign id=\"7\"><lev cMsk0=\"1\">L</lev><lev cMsk0=\"2\">L<rgb>zz</rgb><rgb>ff,45,17</rgb></lev>"
      L"</assign></assignments><extra k=\"v\"/></MaterialTable>");
  EXPECT_EQ(m->getName(), OdString("N"));
  EXPECT_EQ(m->getDescription(), OdString("D"));
  ASSERT_EQ(m->getRenderingParameterCount(), 1u);
  EXPECT_EQ(m->getRenderingParameter(0), OdString("p1"));
  EXPECT_EQ(m->getPaletteCount(), 2u); // read as stored, duplicates too
  ASSERT_EQ(m->getMaterialAssignmentCount(), 1u);
  const OdDgMaterialAssignment a = m->getMaterialAssignment(0);
  EXPECT_EQ(a.getId(), 7u);
  EXPECT_TRUE(a.getMaterialName().isEmpty());
  // Two records of one level merge; an rgb text without three numbers
  // names no colour and is skipped.
  ASSERT_EQ(a.getLevelDataCount(), 1u);
  const OdDgLevelMaterialAssignmentData l = a.getLevelMaterialAssignment(0);
  // The masks 1 and 2 come from separate records of level L, so having both flags shows that
  // merging joins the bits and neither record replaces the other.
  EXPECT_TRUE(l.getColorFlag(0));
  EXPECT_TRUE(l.getColorFlag(1));
  ASSERT_EQ(l.getRgbCount(), 1u);
  // The text ff,45,17 puts ff in the lowest byte, giving 0x1745FF.
  EXPECT_EQ(l.getRgb(0), 0x1745FFu);
  // The argument is a colour, not an index: the list has an entry at index 0, yet colour 0 is not
  // among the entries.
  EXPECT_FALSE(l.isTrueColorAssigned(0));
  // The items not taken are the other items.
  ASSERT_EQ(m->itemList().size(), 2u);
  // This is the second name element; the first was taken as the typed field.
  EXPECT_EQ(m->itemList().at(0).getName(), OdString("name"));
  EXPECT_EQ(m->itemList().at(1).getName(), OdString("extra"));

  // Written from the fields: the typed items first, then the others; two
  // writes compose the same document.
  m->addRenderingParameter(OdString("p1"));
  const OdString once = m->getXmlString();
  // Setting the same value still counts as an edit, so the text compared next is composed anew
  // from the fields.
  m->setDescription(OdString("D"));
  EXPECT_EQ(m->getXmlString(), once);
  const std::wstring xml = once.toStdWString();
  EXPECT_LT(xml.find(L"</assignments>"), xml.find(L"<extra"));
  OdSmartPtr<M> back = readAgain(m);
  // Rendering parameters may repeat: p1 was read from the document and then added again.
  ASSERT_EQ(back->getRenderingParameterCount(), 2u);
  EXPECT_EQ(back->getRenderingParameter(1), OdString("p1"));
  EXPECT_EQ(back->getPaletteCount(), 2u);
  EXPECT_EQ(back->itemList().size(), 2u);
}

TEST_F(DgMaterialTable, IndexOperationsFollowTheirRules)
{
  OdSmartPtr<M> m = M::createObject();
  m->addPalette(OdString("a"));
  m->addPalette(OdString("a"));
  m->addPalette(OdString("b"));
  EXPECT_EQ(m->getPaletteCount(), 2u);
  // Ignored, because "a" already stands at index 0; palettes set or added through these methods
  // stay distinct, although reading a document keeps its duplicates.
  m->setPalette(1, OdString("a"));
  EXPECT_EQ(m->getPalette(1), OdString("b"));
  // The count is 2, so index 2 is just past the end. Setting there throws, while reading or
  // deleting out of range does not.
  EXPECT_THROW(m->setPalette(2, OdString("c")), OdError);
  EXPECT_TRUE(m->getPalette(9).isEmpty());
  m->deletePalette(9);
  m->deletePalette(0);
  EXPECT_EQ(m->getPalette(0), OdString("b"));

  m->addRenderingParameter(OdString("x"));
  m->addRenderingParameter(OdString("x"));
  // Unlike setPalette, an index out of range is ignored here: nothing is thrown or appended.
  m->setRenderingParameter(5, OdString("y"));
  EXPECT_EQ(m->getRenderingParameterCount(), 2u);
  m->deleteRenderingParameter(0);
  EXPECT_EQ(m->getRenderingParameterCount(), 1u);

  OdDgMaterialAssignment a;
  a.setId(1);
  m->addMaterialAssignment(a);
  a.setId(2);
  // Also ignored, as only index 0 exists. Had it appended, the add below would make three and one
  // deletion would leave two, not the single assignment with id 2.
  m->setMaterialAssignment(3, a);
  m->addMaterialAssignment(a);
  m->deleteMaterialAssignment(0);
  ASSERT_EQ(m->getMaterialAssignmentCount(), 1u);
  EXPECT_EQ(m->getMaterialAssignment(0).getId(), 2u);

  // A document that does not parse: empty fields, and the writer composes
  // the empty containers.
  OdSmartPtr<M> bad = fromXml(L"<MaterialTable><name>");
  // fromXml also expects setXmlString to return true for this text, so a failed parse shows only
  // in the empty fields.
  EXPECT_TRUE(bad->getName().isEmpty());
  EXPECT_EQ(bad->itemList().size(), 0u);
  // Even an empty name makes the object write from its fields, which replaces the broken text by a
  // composed document.
  bad->setName(OdString());
  EXPECT_NE(bad->getXmlString().toStdWString().find(L"<assignments"), std::wstring::npos);
}

namespace
{
class DgMaterialTableFiles : public DgMaterialTable
{
protected:
  void SetUp() override
  {
    // Skipping in SetUp keeps the test body from running, so the minimum counts at its end cannot
    // fail where there are no drawings.
    if (dgntest::v8TestFiles().empty())
      GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  }
  // Base class members are constructed first and destroyed last, so the services exist only while
  // the module scope does.
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

// Colours are compared by position, so the same colours in another order count as different. The
// counts are compared first, which lets one index run over both lists.
bool sameLevel(const OdDgLevelMaterialAssignmentData& a, const OdDgLevelMaterialAssignmentData& b)
{
  if (a.getLevelName() != b.getLevelName() || a.getRgbCount() != b.getRgbCount())
    return false;
  for (OdUInt32 i = 0; i < 256; ++i)
    if (a.getColorFlag(i) != b.getColorFlag(i))
      return false;
  for (OdUInt32 i = 0; i < a.getRgbCount(); ++i)
    if (a.getRgb(i) != b.getRgb(i))
      return false;
  return true;
}
} // namespace

// Every material table of the drawings reads; unedited it keeps its bytes,
// written from its fields it reads back the same fields.
TEST_F(DgMaterialTableFiles, TablesOfTheDrawingsReadAndRewriteTheirFields)
{
  // The callback below adds to these totals across all drawings; they are checked at the end,
  // because loops that met no table would otherwise pass without testing anything.
  int tables = 0, assignments = 0, colours = 0;
  bool barrier = false, purple = false;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (e.isNull())
        return;
      for (const OdDgXAttributeEntry& x : e->getXAttributes(M::kHandlerId))
      {
        SCOPED_TRACE(path);
        ++tables;
        OdDgXAttributePtr made = odDgCreateXAttribute(x.handlerId, x.xAttributeId, x.data.data(), x.data.size());
        OdSmartPtr<M> m = M::cast(made.get());
        // Inside the lambda a failed ASSERT returns from the lambda alone: the rest of this
        // element is skipped and the visit goes on with the next one.
        ASSERT_FALSE(m.isNull());
        // Must come before the setName call below, since the bytes are compared for an object that
        // has not been edited.
        EXPECT_EQ(m->getData(), x.data);
        EXPECT_GT(m->getPaletteCount(), 0u);
        assignments += static_cast<int>(m->getMaterialAssignmentCount());
        for (OdUInt32 i = 0; i < m->getMaterialAssignmentCount(); ++i)
          for (OdUInt32 k = 0; k < m->getMaterialAssignment(i).getLevelDataCount(); ++k)
            colours += static_cast<int>(m->getMaterialAssignment(i).getLevelMaterialAssignment(k).getRgbCount());
        if (m->getName() == OdString("Barrier"))
        {
          ASSERT_EQ(m->getMaterialAssignmentCount(), 1u);
          const OdDgMaterialAssignment a = m->getMaterialAssignment(0);
          EXPECT_EQ(a.getId(), 978u);
          EXPECT_EQ(a.getMaterialName(), OdString("Concrete gray"));
          EXPECT_EQ(a.getLevelMaterialAssignment(0).getLevelName(), OdString("Default"));
          EXPECT_TRUE(a.getLevelMaterialAssignment(0).getColorFlag(0));
          barrier = true;
        }
        for (OdUInt32 i = 0; i < m->getMaterialAssignmentCount(); ++i)
          if (m->getMaterialAssignment(i).getMaterialName() == OdString("PurpleBrown"))
          {
            // Sixteen stored colours, two of them distinct.
            const OdDgLevelMaterialAssignmentData l = m->getMaterialAssignment(i).getLevelMaterialAssignment(0);
            EXPECT_EQ(l.getLevelName(), OdString("Default"));
            ASSERT_EQ(l.getRgbCount(), 2u);
            EXPECT_EQ(l.getRgb(0), 0x121B5Cu);
            EXPECT_EQ(l.getRgb(1), 0xFF3689u);
            // Reached only when the colour count above was right, as a failed ASSERT leaves the
            // lambda first.
            purple = true;
          }
        // The name stays the same, but the set makes the table write its data from the fields, so
        // readAgain tests the writer and not the original bytes.
        m->setName(m->getName());
        OdSmartPtr<M> back = readAgain(m);
        EXPECT_EQ(back->getName(), m->getName());
        EXPECT_EQ(back->getDescription(), m->getDescription());
        ASSERT_EQ(back->getPaletteCount(), m->getPaletteCount());
        for (OdUInt32 i = 0; i < m->getPaletteCount(); ++i)
          EXPECT_EQ(back->getPalette(i), m->getPalette(i));
        ASSERT_EQ(back->getMaterialAssignmentCount(), m->getMaterialAssignmentCount());
        for (OdUInt32 i = 0; i < m->getMaterialAssignmentCount(); ++i)
        {
          const OdDgMaterialAssignment a = m->getMaterialAssignment(i), b = back->getMaterialAssignment(i);
          EXPECT_EQ(a.getId(), b.getId());
          EXPECT_EQ(a.getMaterialName(), b.getMaterialName());
          ASSERT_EQ(a.getLevelDataCount(), b.getLevelDataCount());
          for (OdUInt32 k = 0; k < a.getLevelDataCount(); ++k)
            EXPECT_TRUE(sameLevel(a.getLevelMaterialAssignment(k), b.getLevelMaterialAssignment(k)));
        }
      }
    });
  }
  // Lower bounds, so more drawings can be added without changing the numbers.
  EXPECT_GE(tables, 20);
  EXPECT_GE(assignments, 20);
  EXPECT_GE(colours, 3);
  EXPECT_TRUE(barrier);
  EXPECT_TRUE(purple);
}
