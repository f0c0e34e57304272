// Matrix header records: their 92 field bytes, the value rules, children
// carried through transforms and unit scaling only when the header says
// they are geometry, the headers of the test drawings written back as
// stored; and complex strings' drawing traits.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "storage/DgFiler.h"
#include "elements/DgMatrixDoubleData.h"
#include "cells/DgMatrixHeader.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdGiDrawable.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMatrixElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "models/DgModelRecord.h"
#include "tables/DgTables.h"

#include <cmath>

namespace
{
OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}

class DgMatrixHeaderRecord : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();

  // A header in the database with two double tables of one point each.
  OdSmartPtr<OdDgMatrixHeader> headerWithTables(OdUInt32 tableKind)
  {
    OdSmartPtr<OdDgMatrixHeader> h = OdRxObjectImpl<OdDgMatrixHeader>::createObject();
    db->addElement(h.get(), 0);
    h->setTableKind(tableKind);
    for (double x : {1.0, 2.0})
    {
      OdSmartPtr<OdDgMatrixDoubleData> d = OdRxObjectImpl<OdDgMatrixDoubleData>::createObject();
      h->add(d.get());
      d->setValues({x, 10.0, 100.0});
    }
    return h;
  }
  static std::vector<std::vector<double>> tables(const OdDgMatrixHeader& h)
  {
    std::vector<std::vector<double>> out;
    for (const OdDgElementId& id : h.childIds())
      if (OdDgMatrixDoubleData* d = dynamic_cast<OdDgMatrixDoubleData*>(id.openObject().get()))
        out.push_back(d->getValues());
    return out;
  }
};
} // namespace

TEST_F(DgMatrixHeaderRecord, ANewRecordWritesItsDefaultsIn92Bytes)
{
  const std::vector<OdUInt8> bytes = EMatrixHeader().toBytes();
  ASSERT_EQ(bytes.size(), 92u);
  std::vector<OdUInt8> expected(92, 0);
  expected[72] = expected[76] = expected[80] = 1;
  EXPECT_EQ(bytes, expected);

  // A header element holds the same fields behind its component count.
  OdSmartPtr<OdDgMatrixHeader> h = OdRxObjectImpl<OdDgMatrixHeader>::createObject();
  EMatrixHeader fields;
  fields.setValue4(7);
  ASSERT_TRUE(EMatrixHeader::fromElement(*h, fields));
  EXPECT_EQ(fields.toBytes(), expected);
}

TEST_F(DgMatrixHeaderRecord, FieldsRoundTripAndZeroIsRefusedForTheFirstThreeValues)
{
  EMatrixHeader r;
  r.setMatrixWord(0xBEEF);
  OdUInt8 block[70];
  for (int i = 0; i < 70; ++i)
    block[i] = static_cast<OdUInt8>(i * 3 + 1);
  r.setMatrixBlock(block);
  r.setValue1(3);
  r.setValue2(4);
  r.setValue3(2);
  r.setValue4(0);
  r.setValue5(0xFFFFFFFF);
  const std::vector<OdUInt8> bytes = r.toBytes();
  OdStreamBufPtr s = OdFlatMemStream::create(bytes.data(), bytes.size());
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(s.get(), nullptr);
  EMatrixHeader back;
  back.readFields(*filer);
  EXPECT_EQ(back.toBytes(), bytes);
  EXPECT_EQ(back.getMatrixWord(), 0xBEEF);
  EXPECT_EQ(back.getValue5(), 0xFFFFFFFFu);
  EXPECT_TRUE(back.carriesChildren());

  struct Setter
  {
    void (EMatrixHeader::*set)(OdUInt32);
    OdUInt32 (EMatrixHeader::*get)() const;
  } setters[] = {{&EMatrixHeader::setValue1, &EMatrixHeader::getValue1},
                 {&EMatrixHeader::setValue2, &EMatrixHeader::getValue2},
                 {&EMatrixHeader::setValue3, &EMatrixHeader::getValue3}};
  for (const Setter& s : setters)
  {
    EXPECT_EQ(codeOf([&] { (back.*s.set)(0); }), eInvalidInput);
    EXPECT_NE((back.*s.get)(), 0u);
  }
  // Reading takes a stored 0 as it stands.
  std::vector<OdUInt8> zeros(92, 0);
  OdStreamBufPtr z = OdFlatMemStream::create(zeros.data(), zeros.size());
  OdDgFileFilerPtr zf = OdDgFileFiler::createObject(z.get(), nullptr);
  back.readFields(*zf);
  EXPECT_EQ(back.getValue1(), 0u);
}

TEST_F(DgMatrixHeaderRecord, OnlyGeometryTablesMoveWithTheHeader)
{
  struct Case
  {
    OdUInt32 kind;
    bool moves;
  } cases[] = {{1, false}, {4, false}, {2, true}};
  const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0));
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.kind);
    OdSmartPtr<OdDgMatrixHeader> h = headerWithTables(c.kind);
    const auto before = tables(*h);
    EXPECT_EQ(h->transformBy(move), eOk);
    const auto after = tables(*h);
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t i = 0; i < after.size(); ++i)
      EXPECT_EQ(after[i][0], before[i][0] + (c.moves ? 5.0 : 0.0));
    // The header's own fields stay.
    EXPECT_EQ(h->getTableKind(), c.kind);
  }
}

TEST_F(DgMatrixHeaderRecord, UnitScalingReachesTheTablesOfGeometryHeadersOnly)
{
  for (OdUInt32 kind : {1u, 2u})
  {
    OdSmartPtr<OdDgMatrixHeader> h = headerWithTables(kind);
    OdDgByteArray own;
    h->writeRecord(own);
    EXPECT_EQ(odDgMatrixHeaderApplyUnitScale(*h, 10.0), eOk);
    EXPECT_EQ(tables(*h)[1][1], kind == 2 ? 100.0 : 10.0) << kind;
    OdDgByteArray after;
    h->writeRecord(after);
    EXPECT_EQ(own, after);
  }
}

// A header entering a model whose working unit is not the UOR takes its
// geometry tables along into those units; tables of numbers stay.
TEST_F(DgMatrixHeaderRecord, EnteringAModelScalesTheGeometryTablesToItsWorkingUnits)
{
  OdDgModelPtr model = OdDgModel::createObject();
  model->setEntryId(7);
  CDGModel record;
  record.setName(OdString("Sheet"));
  record.set3d(true);
  model->setHeaderData(record.toStreamAsIs());
  db->addElement(model.get(), 0);
  db->getModelTable()->add(model->elementId());
  model->setMasterUnitCode(12);
  ASSERT_EQ(model->setWorkingUnitKind(3), eOk);
  const double f = model->convertUORsToWorkingUnits(1.0);
  ASSERT_GT(std::fabs(f - 1.0), 1e-6);
  for (OdUInt32 kind : {1u, 2u})
  {
    SCOPED_TRACE(kind);
    OdSmartPtr<OdDgMatrixHeader> h = headerWithTables(kind);
    h->moveToModel(model->elementId());
    EXPECT_EQ(h->getRootModelId(), model->elementId());
    const auto after = tables(*h);
    ASSERT_EQ(after.size(), 2u);
    const double by = kind == 2 ? f : 1.0;
    EXPECT_DOUBLE_EQ(after[0][0], 1.0 * by);
    EXPECT_DOUBLE_EQ(after[1][2], 100.0 * by);
    EXPECT_EQ(h->getTableKind(), kind);
  }
}

TEST_F(DgMatrixHeaderRecord, AnErasedTableStaysAsItIs)
{
  OdSmartPtr<OdDgMatrixHeader> h = headerWithTables(2);
  OdDgElementPtr first = h->childIds().front().openObject();
  ASSERT_EQ(first->erase(), eOk);
  h->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)));
  EXPECT_EQ(dynamic_cast<OdDgMatrixDoubleData*>(first.get())->getValues()[0], 1.0);
  EXPECT_EQ(tables(*h).back()[0], 3.0);
}

TEST_F(DgMatrixHeaderRecord, AnInvisibleComplexStringSaysSoInItsTraits)
{
  OdSmartPtr<OdDgComplexString> chain = OdRxObjectImpl<OdDgComplexString>::createObject();
  // A computed range: an element without one is not drawn anyway.
  const OdInt64 range[6] = {0, 0, 0, 10, 10, 0};
  ASSERT_EQ(chain->setRange(range, false), eOk);
  OdGiDummySubEntityTraits traits;
  const OdUInt32 visible = chain->setAttributes(&traits);
  EXPECT_EQ(visible & 0x10u, 0u);
  ASSERT_EQ(chain->setInvisibleFlag(true, false), eOk);
  EXPECT_EQ(chain->setAttributes(&traits) & 0x10u, 0x10u);
}

TEST_F(DgMatrixHeaderRecord, AComplexStringTakesItsMembersTraitsWhenTheyAgree)
{
  struct Case
  {
    OdUInt32 second;
    OdUInt32 expected;
  } cases[] = {{5, 5}, {6, 3}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.second);
    OdSmartPtr<OdDgComplexString> chain = OdRxObjectImpl<OdDgComplexString>::createObject();
    chain->setColorIndex(3);
    for (OdUInt32 color : {5u, c.second})
    {
      OdSmartPtr<OdDgLine2d> line = OdRxObjectImpl<OdDgLine2d>::createObject();
      line->setColorIndex(color);
      chain->add(line.get());
    }
    OdGiDummySubEntityTraits traits;
    chain->setAttributes(&traits);
    EXPECT_EQ(traits.trueColor().color() & 0xFFFFu, c.expected);
  }
}

namespace
{
class DgMatrixHeaderCorpus : public DgnV8FilesFixture
{
};
} // namespace

TEST_F(DgMatrixHeaderCorpus, StoredHeadersReadTheirFieldsAndWriteBackAsStored)
{
  std::size_t headers = 0;
  forEachOfType(101, [&](OdDgElement& e) {
    // The oracle: the 92 bytes after the element header and the count.
    const OdDgByteArray& stored = e.recordBytes();
    const std::size_t at = 36 + 4;
    ASSERT_GE(stored.size(), at + 92);
    EMatrixHeader fields;
    ASSERT_TRUE(EMatrixHeader::fromElement(e, fields));
    const std::vector<OdUInt8> bytes = fields.toBytes();
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), stored.begin() + at));
    OdDgByteArray again;
    e.writeRecord(again);
    EXPECT_EQ(again, stored);
    ++headers;
  });
  if (headers == 0)
    GTEST_SKIP() << "no matrix headers in the test drawings";
  RecordProperty("headers", static_cast<int>(headers));
}
