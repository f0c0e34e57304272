/*
 * Walks the drawings of the test data and checks the item type instances and schema-bearing
 * elements found in them. Each test opens the databases in turn, passes over those outside the
 * mspython folder, visits the loaded elements and counts what it checked in variables the lambdas
 * capture by reference. The totals are compared after the walk, and a test skips itself when the
 * drawings are absent. The tests cover the round trip through XML and filer bytes, the effect of a
 * schema handle, and the version and prefix an instance gets from its library.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../dgn_testkit/DgnLoadedElements.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgHostAppServices.h"
#include "elements/DgECInstanceForms.h"
#include "ecschemas/DgSchemaStorage.h"
#include "elements/DgElement.h"
#include "itemtypes/DgECLookup.h"
#include "itemtypes/DgItemTypeLibraryElements.h"
#include "module/DgModule.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "storage/DgFiler.h"

namespace
{
// The slashes on both sides limit the match to a folder of that name; a file that merely has it in
// its name does not count.
bool isMsPython(const std::string& path)
{
  return path.find("/mspython/") != std::string::npos;
}

// The definition an instance's own values imply, so its XML reads back
// into the same kinds.
OdDgECClassShape shapeOf(const OdDgECClassInstance& instance)
{
  // Text in XML does not tell whether "5" was a number or a string, so the reader needs a name and
  // a type for each value.
  OdDgECClassShape shape;
  for (OdUInt32 i = 0; i < instance.getPropertyCount(); ++i)
  {
    const OdDgECPropertyInstance v = instance.getPropertyValueAt(i);
    shape.properties.push_back(OdDgECPropertyShape{v.getName(), v.getType()});
  }
  return shape;
}
} // namespace

// The item-type instances of the drawings, each carried through the XML and
// filer forms of instances and back unchanged.
TEST(ItemTypeInstanceFiles, TheDrawingsInstancesSurviveTheirOtherForms)
{
  // Declared first so that it is destroyed last, after the services and the databases opened
  // through them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  std::map<std::string, int> byClass;
  int instances = 0;
  const int read = dgntest::forEachV8Database(services, [&](const OdDgDatabasePtr& db, const std::string& path) {
    // Leaves only the lambda for this drawing; the walk goes on with the next one.
    if (!isMsPython(path))
      return;
    dgntest::forEachLoadedElement(db.get(), [&](const OdDgElementPtr& e) {
      OdDgItemTypeCache& cache = e->itemTypes();
      for (OdUInt32 k = 0; k < cache.getItemTypeInstanceCount(); ++k)
      {
        const OdDgECClassInstancePtr i = cache.getItemTypeInstanceAt(k);
        ++instances;
        ++byClass[i->getClassName().toUtf8()];
        // Compares pointers: the full class reference has to lead back to this very instance and
        // not to an equal one.
        EXPECT_EQ(cache.findItemTypeInstance(i->getClassReference()), i);

        OdDgProcessedXmlItemList parent;
        i->writeXml(parent);
        OdString xml;
        // writeXml puts the instance as one item into parent. Only the children of that item, the
        // values, are turned into text, because the class is handed over separately below.
        writeItemListToXml(xml, parent.at(0).childList());
        OdDgProcessedXmlItemList items;
        parseXmlToItemList(xml, items, false);
        OdDgECClassInstancePtr back = odDgCreateGenericECClassInstance();
        // The generic instance starts without a class, and the XML text made above holds values
        // only, so the reference has to be copied for the comparison to succeed.
        back->assignClassReference(i->getClassReference());
        back->setXmlData(items);
        const OdDgECClassShape shape = shapeOf(*i);
        // Comes after setXmlData, since it turns the items set there into typed values by the
        // shape.
        back->parseXmlData(&shape);
        EXPECT_TRUE(back->isEqualInstance(*i)) << path << " " << i->getClassName().toUtf8();

        OdMemoryStreamPtr stream = OdMemoryStream::create();
        OdDgFileFilerPtr out = OdDgFileFiler::createObject(stream.get(), nullptr);
        odDgWriteECInstanceToFiler(*i, *out);
        // After writing, the stream position equals the number of bytes written, so the buffer is
        // sized before the stream is moved back to its start.
        std::vector<OdUInt8> bytes(static_cast<std::size_t>(stream->tell()));
        stream->seek(0, OdDb::kSeekFromStart);
        stream->getBytes(bytes.data(), bytes.size());
        // The flat stream is built over bytes, which stays in scope until the reader is done.
        OdStreamBufPtr in = OdFlatMemStream::create(bytes.data(), bytes.size());
        OdDgFileFilerPtr reader = OdDgFileFiler::createObject(in.get(), nullptr);
        EXPECT_TRUE(odDgReadECInstanceFromFiler(*reader, nullptr)->isEqualInstance(*i)) << path;
      }
    });
  });
  if (read == 0 || byClass.empty())
    GTEST_SKIP() << "the drawings of the test data are not there";
  // 154 + 2 + 1 + 2 = 159, so the four classes below account for the whole count.
  EXPECT_EQ(instances, 159);
  EXPECT_EQ(byClass["IfcWall"], 154);
  EXPECT_EQ(byClass["Title__x0020__Block"], 2);
  EXPECT_EQ(byClass["Sofa"], 1);
  EXPECT_EQ(byClass["SelectionItemType"], 2);
}

// An instance bound to a drawing takes its schema fields from the
// schema-bearing element its handle names; a handle of any other element
// leaves them as they were.
TEST(ItemTypeInstanceFiles, ASchemaHandleNamesTheSchemaOfItsElement)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int bearing = 0, other = 0;
  const int read = dgntest::forEachV8Database(services, [&](const OdDgDatabasePtr& db, const std::string& path) {
    if (!isMsPython(path))
      return;
    dgntest::forEachLoadedElement(db.get(), [&](const OdDgElementPtr& e) {
      const bool isSchema = dynamic_cast<const OdDgSchemaBearing*>(e.get()) != nullptr;
      // Limits the work on ordinary elements: the counter is shared by the drawings, and the test
      // lets 0 to 20 through, so 21 of them are checked in total. Schema-bearing elements are not
      // limited.
      if (!isSchema && other > 20)
        return;
      // Starts with made-up schema fields, so it is visible whether setSchemaId replaced them or
      // left them alone.
      OdDgECClassInstancePtr i = odDgCreateECClassInstance(OdString("Unrelated"), OdString("un"), OdString("07.00"),
                                                           OdString("Thing"), db.get(), false);
      const OdUInt64 handle = e->elementId().getHandle();
      i->setSchemaId(handle);
      EXPECT_EQ(i->getSchemaElementId(), handle);
      EXPECT_EQ(i->getClassName().toUtf8(), "Thing");
      if (!isSchema)
      {
        ++other;
        EXPECT_EQ(i->getSchemaName().toUtf8(), "Unrelated") << path;
        EXPECT_EQ(i->getSchemaVersion().toUtf8(), "07.00") << path;
        return;
      }
      const OdDgECSchemaReference expected = odDgGetECSchemaReference(e->elementId());
      // A failed ASSERT returns from the lambda only, so the remaining elements are still visited.
      ASSERT_FALSE(expected.getSchemaName().isEmpty()) << path;
      ++bearing;
      EXPECT_EQ(i->getSchemaName().toUtf8(), expected.getSchemaName().toUtf8()) << path;
      EXPECT_EQ(i->getSchemaVersion().toUtf8(), expected.getVersion().toUtf8()) << path;
      EXPECT_EQ(i->getSchemaPrefix().toUtf8(), expected.getPrefix().toUtf8()) << path;
    });
  });
  if (read == 0 || bearing == 0)
    GTEST_SKIP() << "the drawings of the test data are not there";
  // 15 schemas and 15 libraries; the three tag sets are not schema-bearing.
  EXPECT_EQ(bearing, 30);
  EXPECT_GT(other, 0);
}

// The instances a drawing's elements hold take their schema's version and
// prefix from the document of the item type library their X-attribute
// names, as the schema's name.
TEST(ItemTypeInstanceFiles, InstancesTakeTheirLibrarysVersionAndPrefix)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int checked = 0, drawings = 0;
  const int read = dgntest::forEachV8Database(services, [&](const OdDgDatabasePtr& db, const std::string& path) {
    if (!isMsPython(path))
      return;
    ++drawings;
    dgntest::forEachLoadedElement(db.get(), [&](const OdDgElementPtr& e) {
      OdDgItemTypeCache& cache = e->itemTypes();
      for (OdUInt32 k = 0; k < cache.getItemTypeInstanceCount(); ++k)
      {
        const OdDgECClassInstancePtr i = cache.getItemTypeInstanceAt(k);
        const OdDgElementPtr library = db->getElementId(i->libraryHandle()).openObject();
        // own is a bare pointer; library holds the reference that keeps the element alive while it
        // is used. A handle that leads to no element, or to one that is no library, gives null and
        // the instance is passed over.
        const OdDgItemTypeLibrary* own = library.isNull() ? nullptr : OdDgItemTypeLibrary::cast(library.get()).get();
        if (!own)
          continue;
        ++checked;
        const OdDgECSchemaReference schema = own->getSchemaReference();
        EXPECT_FALSE(schema.getVersion().isEmpty()) << path;
        EXPECT_EQ(i->getSchemaVersion().toUtf8(), schema.getVersion().toUtf8()) << path;
        EXPECT_EQ(i->getSchemaPrefix().toUtf8(), schema.getPrefix().toUtf8()) << path;
        // The element finds the instance by the whole reference it now has.
        EXPECT_EQ(cache.findItemTypeInstance(i->getClassReference()), i) << path;
      }
    });
  });
  if (read == 0 || drawings == 0)
    GTEST_SKIP() << "the drawings of the test data are not there";
  // Guards against a walk in which no instance led to a library, since the checks above would then
  // pass without having run.
  EXPECT_GT(checked, 0);
}
