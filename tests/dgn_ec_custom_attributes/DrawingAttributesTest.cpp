/*
 * Reads one sample drawing, picks out the XML of a single schema in it and checks that the custom
 * attributes of standard classes found there read whole into their typed instances. The test
 * parses the text and hands the item list to walk, which recurses through the tree and adds to one
 * Tally passed by reference. Each attribute of a known class is read twice, directly and by the
 * deferred path, and the results are compared. The expected counts belong to this exact drawing.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "ecschemas/DgECSchemaElement.h"
#include "ecschemas/DgSchemaStorage.h"
#include "elements/DgECInstance.h"
#include "OdAnsiString.h"
#include "xml/DgProcessedXml.h"

namespace
{
std::string narrow(const OdString& s)
{
  return std::string(OdAnsiString(s).c_str());
}

struct Tally
{
  std::map<std::string, int> standard; // class name -> custom attributes of a standard class
  int read = 0;                        // ... that read whole into their standard instance
  int lengthInMetres = 0;              // UnitSpecification: L / LENGTH / METRE
  int total = 0;
  int sameWhenDeferred = 0;
};

// Every custom attribute of the document: each child element of an
// ECCustomAttributes element, its schema named by its xmlns.
void walk(const OdDgProcessedXmlItemList& list, Tally& tally, int depth = 0)
{
  // A failed ASSERT returns from the current call only, which is why walk returns void and reports
  // through the tally. The limit ends a runaway recursion.
  ASSERT_LT(depth, 64);
  for (unsigned i = 0; i < list.size(); ++i)
  {
    const OdDgProcessedXmlItem& item = list.at(i);
    if (!item.isComplex())
      continue;
    // Other elements are only searched for deeper blocks. Once a block is found its attributes are
    // handled here and not descended into, so structs nested inside an attribute are not counted
    // as attributes.
    if (item.getName() != OdString("ECCustomAttributes"))
    {
      walk(item.childList(), tally, depth + 1);
      continue;
    }
    const OdDgProcessedXmlItemList& block = item.childList();
    for (unsigned k = 0; k < block.size(); ++k)
    {
      const OdDgProcessedXmlItem& ca = block.at(k);
      if (!ca.isComplex())
        continue;
      ++tally.total;
      OdDgProcessedXmlItem ns;
      ca.childList().getItem(OdString("xmlns"), ns);
      const OdString xmlns = ns.getText();
      // The split is at the first dot, since the version has dots of its own:
      // "EditorCustomAttributes.01.03" gives the schema "EditorCustomAttributes" and the version
      // "01.03". Without a dot the whole text is the schema and the version is empty.
      const int dot = xmlns.find(OdChar('.'));
      const OdString schema = dot < 0 ? xmlns : xmlns.left(dot);
      const OdString version = dot < 0 ? OdString() : xmlns.mid(dot + 1);
      // A negative index means the registry has no such class; the attribute then counts in total
      // alone.
      if (odDgFindStandardECClassIndex(ca.getName(), schema) < 0)
        continue;
      ++tally.standard[narrow(ca.getName())];
      std::shared_ptr<OdDgECClassInstance> made = odDgCreateECClassInstance(schema, version, ca.getName());
      auto* store = dynamic_cast<OdDgECDefaultClassInstanceImpl*>(made.get());
      ASSERT_NE(store, nullptr) << narrow(ca.getName());
      if (store->setXmlData(ca.childList()))
        ++tally.read;
      // The deferred reading of schema readers gives the same values.
      std::shared_ptr<OdDgECClassInstance> deferred = odDgCreateECClassInstance(schema, version, ca.getName());
      // The result is not looked at here: the comparison below judges what was read.
      deferred->setXmlData(ca.childList());
      deferred->loadProperties();
      if (store->isEqualInstance(*deferred) && store->getPropertyCount() == deferred->getPropertyCount())
        ++tally.sameWhenDeferred;
      if (auto* unit = dynamic_cast<OdDgUnitSpecificationClassInstance*>(store))
        if (unit->getDimensionName() == OdString("L") && unit->getKindOfQuantityName() == OdString("LENGTH") &&
            unit->getUnitName() == OdString("METRE"))
          ++tally.lengthInMetres;
    }
  }
}

class DrawingAttributes : public dbtest::FreshDatabase
{
};
} // namespace

// The large schema of GlassColor.dgn carries custom attributes of the
// standard classes; each reads whole into its standard instance.
TEST_F(DrawingAttributes, TheStandardCustomAttributesOfADrawingReadIntoTheirClasses)
{
  const std::string path = dgel::v8Folder() + "/mspython/GlassColor.dgn";
  if (!dgel::fileExists(path))
    GTEST_SKIP() << path << " is absent";
  OdDgDatabasePtr file = services->createDatabase();
  file->readFile(OdString(path.c_str()));
  OdString text;
  file->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    // The payload size singles out the wanted schema. If no element matches, text stays empty and
    // the assertion after the loop stops the test.
    if (OdDgECSchema* s = dynamic_cast<OdDgECSchema*>(e.get()))
      if (s->getStoredRecord().payloadSize == 2606330)
        text = s->getXmlText();
  });
  ASSERT_FALSE(text.isEmpty());
  OdDgProcessedXmlItemList document;
  parseXmlToItemList(text, document, false);
  ASSERT_EQ(narrow(document.getName()), "ECSchema");

  Tally tally;
  walk(document, tally);
  EXPECT_EQ(tally.total, 2484);
  EXPECT_EQ(tally.standard["UnitSpecification"], 314);
  EXPECT_EQ(tally.lengthInMetres, 204);
  EXPECT_EQ(tally.standard["StandardValues"], 352);
  EXPECT_EQ(tally.standard["ExtendType"], 238);
  EXPECT_EQ(tally.standard["DgnECRelationshipOptions"], 414);
  EXPECT_EQ(tally.standard["DisplayOptions"], 103);
  // The sum over all standard classes is the number of attributes tried, so equality below means
  // that not one was refused or read differently.
  int standard = 0;
  for (const auto& entry : tally.standard)
    standard += entry.second;
  EXPECT_EQ(tally.read, standard);
  EXPECT_EQ(tally.sameWhenDeferred, standard);
}
