// The item type libraries of the test drawings: each ECClass of their
// schema documents read into an item type and written again gives the
// element it was read from, and the figures measured from the files hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "ItemTypeXmlFixtures.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "extensions/DgNamedControls.h"
#include "itemtypes/DgItemType.h"
#include "module/DgModule.h"

using namespace itemTypeTests;
using OdDgItemTypeXml::textOf;

namespace
{
struct Library
{
  // The name without its directories, used to tell in a failure which drawing the class came from.
  std::string file;
  OdDgProcessedXmlItemList schema;
};

// Every item type library's schema document, as the files hold them.
const std::vector<Library>& libraries()
{
  // The static local is filled on the first call only, so both tests share one pass over the
  // drawings. The tests check for the test files before they call this.
  static const std::vector<Library> found = [] {
    std::vector<Library> all;
    // The module scope is left when the lambda returns, so the result holds plain strings and
    // parsed lists and no pointer to an element or database. It is declared before the services
    // and therefore outlives them.
    OdDgModuleScope module;
    OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
    dgntest::forEachV8Database(services, [&](OdDgDatabasePtr& db, const std::string& path) {
      // The figures are those of the sample drawings.
      if (path.find("/mspython/") == std::string::npos)
        return;
      db->forEachStub([&](OdDgElementStub& stub) {
        OdDgElementPtr e = OdDgElementId(&stub).openObject();
        // The class is told by its runtime name; elements of other classes are passed over.
        if (e.isNull() || narrow(e->isA()->name()) != "OdDgItemTypeLibrary")
          return;
        OdString text;
        // A library element that yields no XML text is left out and does not count towards the 15
        // below.
        if (!odDgTagSetXmlText(*e, text))
          return;
        // The filter above makes sure the path has a slash, so /mspython/a.dgn gives a.dgn.
        Library library{path.substr(path.rfind('/') + 1), OdDgProcessedXmlItemList()};
        parseXmlToItemList(text, library.schema, true);
        all.push_back(library);
      });
    });
    return all;
  }();
  return found;
}

// An element with its attributes and children in sorted order: the
// writer's order is its own, the content must be the file's.
std::string canonical(const OdDgProcessedXmlItemList& list)
{
  std::vector<std::string> parts;
  for (unsigned i = 0; i < list.size(); ++i)
  {
    const OdDgProcessedXmlItem& item = list.at(i);
    // A nested element is brought to its sorted form first, so the order is evened out at every
    // depth. A plain item becomes name=text.
    parts.push_back(item.isComplex() ? canonical(item.childList())
                                     : narrow(item.getName()) + "=" + narrow(item.getText()));
  }
  // Sorting removes the order but no item, so a lost or doubled one still shows. An element e with
  // y=2 and x=1 gives <e>x=1;y=2;</>.
  std::sort(parts.begin(), parts.end());
  std::string out = "<" + narrow(list.getName()) + ">" + narrow(list.getSecondText());
  for (const std::string& p : parts)
    out += p + ";";
  return out + "</>";
}

std::vector<OdDgProcessedXmlItem> classesOf(const OdDgProcessedXmlItemList& schema)
{
  std::vector<OdDgProcessedXmlItem> classes;
  // Only the schema's direct children are looked at, and copies of the matching items are
  // returned.
  for (unsigned i = 0; i < schema.size(); ++i)
    if (schema.at(i).isComplex() && schema.at(i).getName() == L"ECClass")
      classes.push_back(schema.at(i));
  return classes;
}
} // namespace

TEST(ItemTypeLibraryFiles, EveryClassComesBackAsItWasRead)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  // An empty list would let the loops below pass without comparing anything, so the number is
  // fixed first.
  ASSERT_EQ(libraries().size(), 15u);
  int classes = 0;
  std::map<std::string, int> kept;
  for (const Library& library : libraries())
  {
    SCOPED_TRACE(library.file);
    ASSERT_EQ(library.schema.getName(), OdString(L"ECSchema"));
    // The writer needs the schema's name because the Category fragments name their owner as
    // library and item type.
    const OdString schemaName = textOf(library.schema, L"schemaName");
    for (const OdDgProcessedXmlItem& item : classesOf(library.schema))
    {
      OdDgItemTypePtr type = OdDgItemType::createObject();
      type->readXml(item.childList());
      // Filling a new object from XML must not count as a change made by the user of the class.
      EXPECT_FALSE(type->isModified());
      // Counted right after reading, over all properties of all libraries; the totals are compared
      // at the end.
      for (unsigned i = 0; i < type->getPropertyCount(); ++i)
        for (unsigned k = 0; k < type->getProperty(i)->customAttributeCount(); ++k)
          ++kept[narrow(type->getProperty(i)->getCustomAttribute(k).getName())];
      OdDgProcessedXmlItemList again;
      type->writeXml(again, schemaName);
      // The file's order may differ from the writer's, so this comparison ignores it. Further down
      // both texts come from the writer and must agree character for character.
      EXPECT_EQ(canonical(again), canonical(item.childList())) << narrow(type->getName());
      // Read again, what was written writes the same.
      OdDgItemTypePtr back = OdDgItemType::createObject();
      back->readXml(again);
      OdDgProcessedXmlItemList twice;
      back->writeXml(twice, schemaName);
      EXPECT_EQ(printed(twice), printed(again));
      ++classes;
    }
  }
  EXPECT_EQ(classes, 15);
  // The fragments no property understands, each kept where it stood.
  EXPECT_EQ(kept["ItemtypeText"], 147);
  // The map gives 0 for a name never counted, so a lost kind of fragment shows as a wrong number.
  EXPECT_EQ(kept["HideProperty"], 4);
}

TEST(ItemTypeLibraryFiles, TheTitleBlockNumbersItsProperties)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  int found = 0;
  std::map<std::string, int> mymons;
  for (const Library& library : libraries())
    for (const OdDgProcessedXmlItem& item : classesOf(library.schema))
    {
      OdDgItemTypePtr type = OdDgItemType::createObject();
      type->readXml(item.childList());
      const std::string name = narrow(type->getName());
      // Only the first class of this name with properties is tallied; a second one would double
      // the numbers.
      if (name == "mymons" && mymons.empty())
        for (unsigned i = 0; i < type->getPropertyCount(); ++i)
          ++mymons[narrow(type->getProperty(i)->getTypeName())];
      if (name == "ExtractImage")
      {
        EXPECT_EQ(type->getEntryId(), 3u);
      }
      // Names are held encoded, so the space in Title Block appears as __x0020__. The lookup of
      // "Scale @ ISO A1" below nevertheless takes the name as a user types it.
      if (name != "Title__x0020__Block")
        continue;
      ++found;
      // The loop below uses the indexes 0 to 8, so a wrong number of properties has to stop the
      // test here.
      ASSERT_EQ(type->getPropertyCount(), 9u);
      EXPECT_EQ(type->getProperty(0u)->getName(), OdString(L"Title"));
      EXPECT_FALSE(type->getProperty(L"Scale @ ISO A1").isNull());
      for (unsigned k = 0; k < 9; ++k)
      {
        // Ids count up from 1 while priorities count down from 2147418111, so the ninth property
        // has id 9 and priority 2147418103.
        EXPECT_EQ(type->getProperty(k)->getEntryId(), k + 1);
        EXPECT_EQ(type->getProperty(k)->propertyPriority().priority, 2147418111u - k);
      }
      // A new property continues both counts.
      OdDgItemTypePropertyPtr added = OdDgItemTypeProperty::createObject();
      added->setName(L"Added");
      added->setTypeName(L"string");
      // Adding the property is what numbers it: it gets the id after 9 and the priority below
      // 2147418103.
      type->addProperty(added);
      EXPECT_EQ(added->getEntryId(), 10u);
      EXPECT_EQ(added->propertyPriority().priority, 2147418102u);
      OdDgProcessedXmlItemList written;
      type->writeXml(written, textOf(library.schema, L"schemaName"));
      // The written ID packs both numbers: property 10 of an item type with id 1 would give
      // 10485761.
      EXPECT_NE(printed(written).find("<ID>" + std::to_string(10 * 1048576 + type->getEntryId()) + "</ID>"),
                std::string::npos);
    }
  // Without this a set of drawings holding no Title Block would pass unnoticed.
  EXPECT_GT(found, 0);
  EXPECT_EQ(mymons, (std::map<std::string, int>{{"int", 5}, {"string", 3}, {"double", 8}}));
}
