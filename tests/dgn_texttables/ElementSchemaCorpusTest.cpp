// The element schema and set-variable X-attributes of the test drawings:
// every schema record becomes a schema of the kind its prototype names and
// gives its stored bytes back; the set-variable records read and write
// back unchanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include <unistd.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgElement.h"
#include "extensions/DgNamedControls.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "texttables/DgElementSchemaXAttribute.h"
#include "texttables/DgPlacementSchemas.h"
#include "texttables/DgSetVariableXAttribute.h"
#include "texttables/DgTableSchemas.h"
#include "OdAnsiString.h"
#include "SchemaFixtures.h"

using namespace schematest;

namespace
{
// Opens each drawing, walks the X-attributes of its elements and checks the schema and
// set-variable records among them. A record is recreated from its stored bytes and written back; a
// schema record is then resolved to a schema object, directly or through the prototype it refers
// to. The lambda in the test also counts what it meets, and the totals at the end hold for exactly
// this list of files, so adding or removing one means updating them.
const char* const kFiles[] = {"ReadTableDetails_Test.dgn", "CellsCountSample.dgn",
                              "ParametricCellOnCurveSample.dgn", "Barrier.cel", "exampleCells.cel",
                              "Complex Element Sample dataset.dgn"};

std::string pathOf(const char* name)
{
  return std::string(VT_TESTDATA) + "/dgn/v8/mspython/" + name;
}

// Copies the stored bytes into the container type that writeRawData fills, so that vec can turn
// both sides of a comparison into the same form.
OdBinaryData binary(const OdDgByteArray& d)
{
  OdBinaryData out;
  out.resize(static_cast<OdUInt32>(d.size()));
  for (std::size_t i = 0; i < d.size(); ++i)
    out[static_cast<OdUInt32>(i)] = d[i];
  return out;
}

// Names the object's run-time class, not the type of the pointer. The object must not be null.
std::string className(const OdRxObject* o)
{
  return OdAnsiString(o->isA()->name()).c_str();
}

class ElementSchemaCorpus : public ::testing::Test
{
protected:
  // One unreadable drawing skips the whole test, since the totals could not be reached without it.
  // A skip in SetUp keeps the test body from running.
  void SetUp() override
  {
    for (const char* f : kFiles)
      if (access(pathOf(f).c_str(), R_OK) != 0)
        GTEST_SKIP() << "no schema test drawing " << f;
  }

  // Opens the file into a database that lives for this call alone, so a visitor must not keep the
  // database or element it is handed. Stubs that open to null are passed over.
  template <class Visit>
  void forEachElement(const char* file, Visit visit)
  {
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(pathOf(file).c_str()));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      if (!e.isNull())
        visit(db.get(), *e);
    });
  }

  // Declared before the services so that it is constructed first and destroyed last.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};
} // namespace

TEST_F(ElementSchemaCorpus, EverySchemaRecordBecomesTheKindItsPrototypeNames)
{
  int schemaRecords = 0, descriptions = 0, setVariables = 0;
  std::size_t prototypeCount = 0;
  std::map<std::string, int> setVariablesIn;
  std::map<std::string, int> kinds;
  for (const char* file : kFiles)
  {
    SCOPED_TRACE(file);
    // A failed ASSERT inside this lambda returns from the lambda alone: the rest of that element
    // is dropped, also from the counts, and the walk goes on with the next element.
    forEachElement(file, [&](OdDgDatabase* db, OdDgElement& e) {
      bool prototype0 = false;
      for (const OdDgXAttributeEntry& x : e.getAllXAttributes())
      {
        if (x.handlerId == 0xEC5C0000)
          ++descriptions;
        if (x.handlerId == OdDgSetVariableAsPropertyXAttribute::kHandlerId)
        {
          ++setVariables;
          setVariablesIn[file] += 1;
          // Read into its fields, written back from them: the stored record.
          OdDgXAttributePtr made =
            odDgCreateXAttribute(x.handlerId, x.xAttributeId, x.data.data(), x.data.size(), db);
          // The cast gives null if the handler id led to another class, so the check covers the
          // choice of class as well as the bytes.
          OdDgSetVariableAsPropertyXAttributePtr v = OdDgSetVariableAsPropertyXAttribute::cast(made);
          ASSERT_FALSE(v.isNull());
          OdBinaryData written;
          v->writeRawData(written);
          EXPECT_EQ(vec(binary(x.data)), vec(written));
        }
        if (x.handlerId != OdDgElementSchemaXAttribute::kHandlerId)
          continue;
        ++schemaRecords;
        OdDgXAttributePtr made = odDgCreateXAttribute(x.handlerId, x.xAttributeId, x.data.data(), x.data.size(), db);
        OdDgElementSchemaXAttributePtr attr = OdDgElementSchemaXAttribute::cast(made);
        ASSERT_FALSE(attr.isNull());
        const OdBinaryData stored = binary(x.data);
        OdBinaryData written;
        attr->writeRawData(written);
        // This compares the attribute's own bytes; the schema parsed from them is checked
        // separately below, because it writes its data by itself.
        EXPECT_EQ(vec(stored), vec(written));

        OdDgElementSchemaPtr schema = attr->getSchema(db);
        ASSERT_FALSE(schema.isNull());
        // Cells write their text block afresh: the same cell, not the
        // same bytes.
        if (OdDgCellTableElementSchemaPtr cell = OdDgCellTableElementSchema::cast(schema))
        {
          // The cell's data is read a second time and the two readings are compared field by
          // field, with the text blocks compared by the text they hold.
          OdDgCellTableElementSchemaPtr again =
            OdDgCellTableElementSchema::cast(OdDgElementSchema::createByType(1, cell->getData()));
          ASSERT_FALSE(again.isNull());
          EXPECT_EQ(cell->getRowIndex(), again->getRowIndex());
          EXPECT_EQ(cell->getColIndex(), again->getColIndex());
          EXPECT_EQ(cell->getAlign(), again->getAlign());
          EXPECT_EQ(cell->getFillKey(), again->getFillKey());
          EXPECT_EQ(odDgCellTextBlockText(cell->getTextBlock()), odDgCellTextBlockText(again->getTextBlock()));
        }
        else
          EXPECT_EQ(vec(stored), vec(schema->getData())) << className(schema.get());
        // Prototype id 0 marks a record that belongs to a prototype itself. There is no prototype
        // to look up for it, hence the `continue` before the lookup below.
        if (attr->getPrototypeId() == 0)
        {
          // A prototype's own records: description, items and header.
          EXPECT_FALSE(schema->isKindOf(OdDgProxyTableElementSchema::desc())) << attr->getSchemaId();
          ++kinds[std::string("prototype record -> ") + className(schema.get())];
          prototype0 = true;
          continue;
        }
        // Resolves the record a second time, independently of getSchema: the prototype id leads to
        // the prototype's data, and the schema id to the layout within it.
        OdDgTablePrototypeData prototype;
        ASSERT_TRUE(odDgTablePrototypeDataAt(db, attr->getPrototypeId(), prototype));
        OdDgPrototypeSchema layout;
        ASSERT_TRUE(prototype.getSchemaAt(attr->getSchemaId(), layout));
        // A known prototype never gives a proxy, and its named classes
        // give their own kinds.
        EXPECT_FALSE(schema->isKindOf(OdDgProxyTableElementSchema::desc()));
        // Keys read "prototype/layout -> class", so a layout that resolves to two different
        // classes shows up as two lines in the printed table.
        const std::string key = std::string(OdAnsiString(prototype.getName()).c_str()) + "/" +
                                OdAnsiString(layout.getName()).c_str() + " -> " + className(schema.get());
        ++kinds[key];
        // Parametric cells: definitions name a model, placements have unit
        // axes (read through the stored prototype's own shape).
        if (OdDgPCMCellDefSchemaPtr def = OdDgPCMCellDefSchema::cast(schema))
        {
          EXPECT_FALSE(def->getName().isEmpty());
          EXPECT_GT(def->getModelId(), 0);
        }
        if (OdDgPCMCellSchemaPtr cell = OdDgPCMCellSchema::cast(schema))
        {
          EXPECT_FALSE(cell->isFixedLayout());
          // The axes are checked for unit length only; nothing here requires them to be
          // perpendicular.
          for (const OdGeVector3d& axis : {cell->getRotX(), cell->getRotY(), cell->getRotZ()})
            EXPECT_NEAR(1.0, axis.length(), 1e-9);
          EXPECT_GT(cell->getScale(), 0.0);
        }
      }
      // The prototype elements are those carrying records of their own.
      prototypeCount += prototype0 ? 1 : 0;
    });
  }
  // Printed for reading and not asserted; the map keeps the lines sorted by key.
  for (const auto& k : kinds)
    std::printf("  %-70s %d\n", k.first.c_str(), k.second);
  EXPECT_EQ(187, schemaRecords);
  EXPECT_EQ(533, descriptions);
  EXPECT_EQ(9u, prototypeCount);
  EXPECT_EQ(19, setVariables);
  // The key must be spelled as in kFiles, since operator[] gives 0 for an unknown name. The
  // remaining 3 of the 19 records are spread over the other drawings.
  EXPECT_EQ(16, setVariablesIn["CellsCountSample.dgn"]);
}
