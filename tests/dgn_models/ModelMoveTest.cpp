// Moving an element into a model: the sizes kept beside its geometry follow
// the model's working units, and in a model whose content moves with its
// global origin the element follows the origin too, with undo recording
// back as it was afterwards.
#include "../dgn_testkit/LevelDatabaseFixture.h"

#include <cmath>
#include <cstring>

#include "tables/DgTables.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "cells/DgCellHeaderElements.h"
#include "models/DgModelRecord.h"
#include "OdGeMatrix3d.h"

using namespace levelfixture;

namespace
{
class DgModelMove : public DatabaseTest
{
protected:
  OdDgModelPtr masterUnitModel(bool moveWithOrigin, const OdGePoint3d& origin)
  {
    OdDgModelPtr model = OdDgModel::createObject();
    model->setEntryId(9);
    CDGModel record;
    record.setName(OdString("Moved"));
    record.set3d(true);
    model->setHeaderData(record.toStreamAsIs());
    db->addElement(model.get(), 0);
    db->getModelTable()->add(model->elementId());
    model->setMasterUnitCode(12);
    EXPECT_EQ(model->setWorkingUnitKind(3), eOk);
    model->setGlobalOrigin(origin);
    model->setMoveContentWithOrigin(moveWithOrigin);
    return model;
  }

  OdSmartPtr<OdDgLine3d> thickLine()
  {
    OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
    line->setStartPoint(OdGePoint3d(1, 2, 3));
    line->setEndPoint(OdGePoint3d(11, 2, 3));
    line->OdDgElement::setThickness(4.0);
    return line;
  }
};
} // namespace

TEST_F(DgModelMove, SizesFollowTheWorkingUnitsAndTheContentFollowsTheOrigin)
{
  struct Case
  {
    bool moveWithOrigin;
    OdGePoint3d origin;
    OdGeVector3d shift; // expected movement of the geometry
  };
  const Case cases[] = {
      {false, OdGePoint3d(100, 50, 0), OdGeVector3d::kIdentity * 0.0},
      {true, OdGePoint3d(100, 50, 0), OdGeVector3d(-100, -50, 0)},
      {true, OdGePoint3d::kOrigin, OdGeVector3d::kIdentity * 0.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.moveWithOrigin);
    OdDgModelPtr model = masterUnitModel(c.moveWithOrigin, c.origin);
    const double f = model->convertUORsToWorkingUnits(1.0);
    ASSERT_GT(std::fabs(f - 1.0), 1e-6);
    OdSmartPtr<OdDgLine3d> line = thickLine();
    line->moveToModel(model->elementId());
    EXPECT_EQ(line->getRootModelId(), model->elementId());
    EXPECT_NEAR(line->OdDgElement::getThickness(), 4.0 * f, 1e-12);
    EXPECT_TRUE(line->getStartPoint().isEqualTo(OdGePoint3d(1, 2, 3) + c.shift, OdGeTol(1e-9)));
    EXPECT_TRUE(line->getEndPoint().isEqualTo(OdGePoint3d(11, 2, 3) + c.shift, OdGeTol(1e-9)));
    EXPECT_FALSE(db->isUndoRecordingSuspended());
  }
}

TEST_F(DgModelMove, AnIdThatIsNoModelLeavesTheElementWhereItWas)
{
  OdDgModelPtr model = masterUnitModel(false, OdGePoint3d::kOrigin);
  OdSmartPtr<OdDgLine3d> line = thickLine();
  line->moveToModel(model->elementId());
  const double thickness = line->OdDgElement::getThickness();
  OdSmartPtr<OdDgLine3d> other = thickLine();
  EXPECT_EQ(errorOf([&] { line->moveToModel(other->elementId()); }), eNotThatKindOfClass);
  EXPECT_EQ(line->getRootModelId(), model->elementId());
  EXPECT_DOUBLE_EQ(line->OdDgElement::getThickness(), thickness);
  // Out of every model nothing scales and the owner stays.
  const OdDgElementId owner = line->ownerId();
  line->moveToModel(OdDgElementId());
  EXPECT_EQ(line->ownerId(), owner);
  EXPECT_DOUBLE_EQ(line->OdDgElement::getThickness(), thickness);
}

// A text's thickness and line-style scale live in its linkages: they follow
// the working units of the model it moves into, and the scale of a matrix
// it is transformed by, as any element's do.
TEST_F(DgModelMove, TextsScaleTheSizesTheirLinkagesCarry)
{
  OdDgModelPtr model = masterUnitModel(false, OdGePoint3d::kOrigin);
  const double f = model->convertUORsToWorkingUnits(1.0);
  ASSERT_GT(std::fabs(f - 1.0), 1e-6);
  for (const bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD);
    OdDgElementPtr text = threeD ? OdDgElementPtr(add<OdDgText3d>().get()) : OdDgElementPtr(add<OdDgText2d>().get());
    text->setOpenMode(kDgForWrite);
    text->OdDgElement::setThickness(4.0);
    text->OdDgElement::setLineStyleScale(3.0);
    text->moveToModel(model->elementId());
    EXPECT_NEAR(text->OdDgElement::getThickness(), 4.0 * f, 1e-12);
    EXPECT_NEAR(text->OdDgElement::getLineStyleScale(), 3.0 * f, 1e-12);
    ASSERT_EQ(text->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
    EXPECT_NEAR(text->OdDgElement::getThickness(), 8.0 * f, 1e-12);
  }
}

// A cell moved into a model takes the model's units down to its
// components: each component's thickness and line-style scale follow once,
// and its units factor starts afresh as the cell's does.
TEST_F(DgModelMove, ACellsComponentsTakeTheModelsUnitsWithIt)
{
  OdDgModelPtr model = masterUnitModel(false, OdGePoint3d::kOrigin);
  const double f = model->convertUORsToWorkingUnits(1.0);
  ASSERT_GT(std::fabs(f - 1.0), 1e-6);
  OdSmartPtr<OdDgCellHeader3d> cell = add<OdDgCellHeader3d>();
  OdSmartPtr<OdDgCellHeader3d> inner = OdDgCellHeader3d::createObject();
  cell->add(inner.get());
  OdSmartPtr<OdDgLine3d> direct = OdDgLine3d::createObject();
  OdSmartPtr<OdDgLine3d> nested = OdDgLine3d::createObject();
  cell->add(direct.get());
  inner->add(nested.get());
  ASSERT_TRUE(nested->isDBRO());
  for (OdDgLine3d* line : {direct.get(), nested.get()})
  {
    line->OdDgElement::setThickness(4.0);
    line->OdDgElement::setLineStyleScale(3.0);
    // A factor left from an earlier model is not carried into the new one.
    line->setUnitsFactor(7.0);
  }
  cell->moveToModel(model->elementId());
  EXPECT_NEAR(cell->getUnitsFactor(), f, 1e-15);
  for (OdDgLine3d* line : {direct.get(), nested.get()})
  {
    EXPECT_NEAR(line->OdDgElement::getThickness(), 4.0 * f, 1e-12);
    EXPECT_NEAR(line->OdDgElement::getLineStyleScale(), 3.0 * f, 1e-12);
    EXPECT_NEAR(line->getUnitsFactor(), f, 1e-15);
  }
  EXPECT_NEAR(inner->getUnitsFactor(), f, 1e-15);
  // Out of every model the factors start afresh again, nothing scales.
  cell->moveToModel(OdDgElementId());
  EXPECT_EQ(nested->getUnitsFactor(), 1.0);
  EXPECT_NEAR(nested->OdDgElement::getThickness(), 4.0 * f, 1e-12);
}

// A matrix double-data table moves into a model as it is: neither the
// units nor the origin of the model change its values.
TEST_F(DgModelMove, DoubleDataTablesMoveWithTheirValuesAsTheyAre)
{
  OdDgModelPtr model = masterUnitModel(true, OdGePoint3d(100, 50, 0));
  ASSERT_GT(std::fabs(model->convertUORsToWorkingUnits(1.0) - 1.0), 1e-6);
  OdSmartPtr<OdDgMatrixDoubleData> table = add<OdDgMatrixDoubleData>();
  const std::vector<double> values = {1, 2, 3, 4, 5, 6, 7};
  table->setValues(values);
  ASSERT_EQ(table->getValues(), values);
  table->moveToModel(model->elementId());
  EXPECT_EQ(table->getRootModelId(), model->elementId());
  EXPECT_EQ(table->getValues(), values);
  EXPECT_FALSE(db->isUndoRecordingSuspended());
  OdSmartPtr<OdDgLine3d> notAModel = thickLine();
  EXPECT_EQ(errorOf([&] { table->moveToModel(notAModel->elementId()); }), eNotThatKindOfClass);
  EXPECT_EQ(table->getRootModelId(), model->elementId());
}

// An element a model takes from the file reads the sizes its linkages hold
// in the units that model works in; the model stays the element's own.
TEST_F(DgModelMove, ElementsTakenFromTheFileReadTheirSizesInTheModelsUnits)
{
  OdDgModelPtr masterUnits = masterUnitModel(false, OdGePoint3d::kOrigin);
  OdDgModelPtr resolutionUnits = OdDgModel::createObject();
  resolutionUnits->setEntryId(10);
  db->addElement(resolutionUnits.get(), 0);
  const struct
  {
    OdDgModel* model;
    double factor;
  } cases[] = {
      {masterUnits.get(), masterUnits->convertUORsToWorkingUnits(1.0)},
      {resolutionUnits.get(), 1.0},
  };
  ASSERT_GT(std::fabs(cases[0].factor - 1.0), 1e-6);
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.factor);
    OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
    OdDgByteArray data(12, 0);
    const double stored = 4.0;
    std::memcpy(data.data() + 4, &stored, sizeof stored);
    ASSERT_EQ(line->addRawLinkage(0x56D4, data.data(), static_cast<OdUInt32>(data.size())), eOk);
    const OdDgElementId id = c.model->elementId();
    line->setLevelFromModel(true, false, &id);
    EXPECT_EQ(line->getRootModelId(), id);
    EXPECT_NEAR(line->getUnitsFactor(), c.factor, 1e-15);
    line->reloadThickness(false);
    EXPECT_NEAR(line->OdDgElement::getThickness(), stored * c.factor, 1e-12);
  }
  // A model gone from the database is no model to read sizes in: the
  // element keeps the model and factor it had.
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  const OdDgElementId id = resolutionUnits->elementId();
  resolutionUnits->erase(true);
  EXPECT_EQ(errorOf([&] { line->setLevelFromModel(true, false, &id); }), eWasErased);
  EXPECT_TRUE(line->getRootModelId() != id);
  EXPECT_EQ(line->getUnitsFactor(), 1.0);
}
