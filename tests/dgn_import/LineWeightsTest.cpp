// The line-weight table: its defaults, the weights it refuses, reset and
// copy, the importer's read-only property, and the conversion the symbology
// transfer uses.
#include "../dgn_testkit/LevelDatabaseFixture.h"

#include "DgnImport.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "OdError.h"
#include "OdVariant.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Both sides are signed, so the table can also hold weights such as -1 and -2 next to the numbered
// entries.
struct WeightCase
{
  OdInt32 dgn, drawing;
};
// Weights 11 to 13 share 158, so a drawing weight does not lead back to one DGN weight. -1 and -2
// come back unchanged, while -3, 32 and 1000 give 0, the same answer as for weight 0.
const WeightCase kDefaults[] = {
  {0, 0},     {1, 13},    {2, 30},   {3, 40},   {4, 53},   {5, 70},   {6, 80},  {7, 100}, {8, 106},
  {9, 120},   {10, 140},  {11, 158}, {12, 158}, {13, 158}, {14, 200}, {15, 211}, {23, 211}, {31, 211},
  {-1, -1},   {-2, -2},   {32, 0},   {-3, 0},   {1000, 0},
};
} // namespace

TEST(LineWeights, AFreshTableAndTheBuiltInOneGiveTheDefaults)
{
  OdDgnImportLineWeightsMapPtr map = OdDgnImportLineWeightsMapImpl::createObject();
  for (const WeightCase& k : kDefaults)
  {
    EXPECT_EQ(map->getLineWeight(k.dgn), k.drawing) << k.dgn;
    EXPECT_EQ(getDefaultLineWeight(k.dgn), k.drawing) << k.dgn;
  }
  // The cases above sample just 15, 23 and 31 from this range; the loop also covers the weights
  // between them.
  for (OdInt32 w = 15; w <= 31; ++w)
    EXPECT_EQ(map->getLineWeight(w), 211) << w;
}

TEST(LineWeights, OnlyTheDrawingsWeightsAreTakenForTheFirst32Entries)
{
  OdDgnImportLineWeightsMapPtr map = OdDgnImportLineWeightsMapImpl::createObject();
  struct Case
  {
    OdUInt32 dgn;
    OdInt32 drawing;
    OdResult result;
  };
  // The cases run in order on one map: the refused {3, 33} follows the accepted {3, 35} and must
  // leave 35 standing. Entry 31 is the last one taken; 32 is refused although 35 was a good weight
  // for entry 3.
  const Case cases[] = {{3, 35, eOk}, {3, 33, eInvalidIndex}, {32, 35, eInvalidIndex}, {33, 50, eInvalidIndex},
                        {31, 5, eOk}, {0, -1, eInvalidIndex}};
  for (const Case& k : cases)
    EXPECT_EQ(map->setLineWeight(k.dgn, k.drawing), k.result) << k.dgn << " " << k.drawing;
  EXPECT_EQ(map->getLineWeight(3), 35);
  EXPECT_EQ(map->getLineWeight(31), 5);
  // -1 is an answer the lookup gives for -1, but it cannot be stored: entry 0 keeps its default.
  EXPECT_EQ(map->getLineWeight(0), 0);
  EXPECT_EQ(map->getLineWeight(-1), -1);
  EXPECT_EQ(map->getLineWeight(-2), -2);
}

TEST(LineWeights, ResetAndCopy)
{
  OdDgnImportLineWeightsMapPtr map = OdDgnImportLineWeightsMapImpl::createObject();
  ASSERT_EQ(map->setLineWeight(5, 200), eOk);
  map->resetToDefaults();
  EXPECT_EQ(map->getLineWeight(5), 70);

  OdDgnImportLineWeightsMapPtr source = OdDgnImportLineWeightsMapImpl::createObject();
  ASSERT_EQ(source->setLineWeight(7, 50), eOk);
  // Entry 2 is changed in the target and not in the source. It must be back at 30 after the copy,
  // which shows that copyFrom overwrites the whole table and does not merge changed entries.
  ASSERT_EQ(map->setLineWeight(2, 9), eOk);
  map->copyFrom(source.get());
  for (OdInt32 w = 0; w <= 31; ++w)
    EXPECT_EQ(map->getLineWeight(w), w == 7 ? 50 : getDefaultLineWeight(w)) << w;
  // A null source leaves the table as it is, so the 50 just copied into entry 7 stays.
  map->copyFrom(nullptr);
  EXPECT_EQ(map->getLineWeight(7), 50);
}

TEST(LineWeights, TheImportersTableIsChangedInPlaceNeverReplaced)
{
  DgnImporter importer;
  OdRxDictionaryPtr properties = importer.properties();
  OdDgnImportLineWeightsMapPtr map = OdDgnImportLineWeightsMap::cast(properties->getAt(OdString("LineWeightsMap")).get());
  ASSERT_FALSE(map.isNull());
  OdDgnImportLineWeightsMapPtr other = OdDgnImportLineWeightsMapImpl::createObject();
  // EXPECT_THROW would check the type of the exception but not its code, hence the explicit try
  // and catch.
  try
  {
    properties->putAt(OdString("LineWeightsMap"), other.get());
    ADD_FAILURE() << "the table was replaced";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotImplementedYet);
  }
  // The numeric id is a second way to the same property and has to refuse as well.
  const OdUInt32 id = properties->idAt(OdString("LineWeightsMap"));
  EXPECT_THROW(properties->putAt(id, other.get()), OdError);
  EXPECT_EQ(properties->getAt(OdString("LineWeightsMap")).get(), map.get());
  // Each importer has a table of its own.
  DgnImporter second;
  EXPECT_NE(second.properties()->getAt(OdString("LineWeightsMap")).get(), map.get());

  // The property hands out the importer's own table, so this change shows in the importer's
  // answers below.
  ASSERT_EQ(map->setLineWeight(3, 35), eOk);
  EXPECT_EQ(convertLineWeight(3), 40);  // no import: the built-in table
  // The importer answers by its own table, the other importer by its own.
  const struct
  {
    OdInt32 weight, own, other;
  } lookups[] = {{3, 35, 40}, {1, 13, 13}, {33, 0, 0}, {-5, 0, 0}};
  for (const auto& k : lookups)
  {
    EXPECT_EQ(importer.getLineWeight(k.weight), k.own) << k.weight;
    EXPECT_EQ(second.getLineWeight(k.weight), k.other) << k.weight;
  }
  {
    DgnImportContextScope run(&importer, false);
    EXPECT_EQ(convertLineWeight(3), 35);
    DgnSharedCellOverridesScope overrides;
    // The override replaces the weight before the lookup: 3 is passed in, 1 is looked up, and
    // entry 1 gives 13.
    overrides.overrideWeight(1);
    EXPECT_EQ(convertLineWeight(3), 13);
  }
  // A run without an importer has no table to ask and falls back to the built-in one, so 3 gives
  // 40 again.
  DgnImportContextScope noImporter(nullptr, false);
  EXPECT_EQ(convertLineWeight(3), 40);
}

class ElementMaterial : public levelfixture::DatabaseTest
{
};

TEST_F(ElementMaterial, OnlyKindsThatTakeMaterialsNameOne)
{
  OdSmartPtr<OdDgMaterialTable> table = db->getMaterialTable(kDgOpenForWrite);
  ASSERT_FALSE(table.isNull());
  OdSmartPtr<OdDgMaterialTableRecord> steel =
      OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
  steel->setName(OdString("Steel"));
  // The record gets its id by being added to the database, and the table needs that id to list it.
  const OdDgElementId steelId = db->addElement(steel.get(), 0, table->elementId());
  table->appendChildId(steelId);
  OdSmartPtr<OdDgShape3d> shape = add<OdDgShape3d>();
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  EXPECT_TRUE(getElementMaterialId(shape.get()).isNull());
  ASSERT_TRUE(shape->setMaterial(steelId));
  EXPECT_EQ(getElementMaterialId(shape.get()), steelId);
  // The refusal is reported by the return value, and the line must still name no material
  // afterwards.
  EXPECT_FALSE(line->setMaterial(steelId));
  EXPECT_TRUE(getElementMaterialId(line.get()).isNull());
  EXPECT_TRUE(getElementMaterialId(nullptr).isNull());
}
