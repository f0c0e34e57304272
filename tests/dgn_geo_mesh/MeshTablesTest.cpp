// The child tables of meshes: how each form stores its arrays (checked on
// the record bytes), how they read back, and how damaged tables are
// refused.
#include "elements/DgElement.h"
#include "MeshTestSupport.h"
#include "geometry/DgMeshElements.h"
#include "geometry/DgMeshRecords.h"
#include "geometry/DgMatrixElements.h"

using namespace meshtest;

namespace
{
class DgMeshTables : public MeshDb
{
};

std::vector<OdGePoint3d> numbered(std::size_t n)
{
  std::vector<OdGePoint3d> p;
  for (std::size_t i = 0; i < n; ++i)
    p.push_back(OdGePoint3d(static_cast<double>(i), 2.0 * i, -1.0 * i));
  return p;
}

// The data elements of a table header, in order.
std::vector<RawData> dataOf(const OdDgElementPtr& header)
{
  std::vector<RawData> out;
  for (const OdDgElementPtr& c : children(*header))
    out.push_back(rawData(c->recordBytes()));
  return out;
}

// Where the value word of a data element sits.
constexpr std::size_t kValueWordAt = 36 + 72 + 4;
// Where the five words of a matrix header start.
constexpr std::size_t kWordsAt = 36 + 4 + 72;
} // namespace

TEST_F(DgMeshTables, ANewMeshWritesNoTablesAndItsRecordHoldsTheStyle)
{
  OdSmartPtr<OdDgMeshTriangleGrid> grid = add<OdDgMeshTriangleGrid>();
  EXPECT_EQ(grid->writeTables(), eOk);
  EXPECT_TRUE(grid->childIds().empty());
  OdDgByteArray record;
  grid->writeRecord(record);
  ASSERT_EQ(record.size(), 36u + 72u + 8u);
  EXPECT_EQ(rawType(record), 105);
  EXPECT_TRUE(rawComplex(record));
  EXPECT_EQ(u32(record, 108), 0u);
  EXPECT_EQ(u32(record, 112), 5u);
  EXPECT_EQ(grid->getMeshStyle(), 5);
  EXPECT_EQ(grid->getElementType(), 105);
  EXPECT_EQ(grid->getElementSubType(), 5);
}

TEST_F(DgMeshTables, PointTablesSplitOverDataElementsAtTheirCapacity)
{
  struct Case
  {
    std::size_t points;
    std::vector<OdUInt32> counts;
  };
  for (const Case& c : {Case{6000, {16257, 1743}}, Case{10839, {16257, 16257, 3}}, Case{5419, {16257}}})
  {
    SCOPED_TRACE(c.points);
    OdSmartPtr<OdDgMeshPointCloud> cloud = add<OdDgMeshPointCloud>();
    for (const OdGePoint3d& p : numbered(c.points))
      cloud->addPoint(p);
    ASSERT_EQ(cloud->writeTables(), eOk);
    OdDgElementPtr header = tableHeader(*cloud, 2);
    ASSERT_FALSE(header.isNull());
    const RawHeader h = rawHeader(header->recordBytes());
    EXPECT_EQ(h.valuesPerItem, 3);
    EXPECT_EQ(h.itemsPerRow, static_cast<OdInt32>(c.points));
    EXPECT_EQ(h.word5, 0);
    EXPECT_EQ(h.childCount, c.counts.size());
    const std::vector<RawData> data = dataOf(header);
    ASSERT_EQ(data.size(), c.counts.size());
    std::vector<double> all;
    for (std::size_t i = 0; i < data.size(); ++i)
    {
      EXPECT_EQ(data[i].count, c.counts[i]);
      EXPECT_EQ(data[i].valueWord, c.counts[i]);
      EXPECT_EQ(data[i].flags & 0x1FF, 0x31u);
      all.insert(all.end(), data[i].doubles.begin(), data[i].doubles.end());
    }
    // The mesh's own count follows its descendants.
    EXPECT_EQ(u32(cloud->recordBytes(), 108), 1u + c.counts.size());
    // Back from the tables: the same points in order.
    cloud->clearPoints();
    ASSERT_EQ(cloud->readTables(), eOk);
    ASSERT_EQ(cloud->getPointsCount(), c.points);
    const std::vector<OdGePoint3d> expected = numbered(c.points);
    for (std::size_t i = 0; i < c.points; i += 997)
    {
      EXPECT_EQ(cloud->getPoint(static_cast<OdUInt32>(i)), expected[i]);
      EXPECT_EQ(all[3 * i + 1], expected[i].y);
    }
  }
}

TEST_F(DgMeshTables, GridRowsSpanDataElementsAndReadBackJoined)
{
  OdSmartPtr<OdDgMeshQuadGrid> grid = add<OdDgMeshQuadGrid>();
  grid->setGridSize(3, 1000);
  grid->setPoint(2, 999, OdGePoint3d(1, 2, 3));
  ASSERT_EQ(grid->writeTables(), eOk);
  OdDgElementPtr header = tableHeader(*grid, 2);
  ASSERT_FALSE(header.isNull());
  EXPECT_EQ(rawHeader(header->recordBytes()).itemsPerRow, 1000);
  ASSERT_EQ(dataOf(header).size(), 1u);
  EXPECT_EQ(dataOf(header)[0].count, 9000u);

  // 6 rows of 1000 points need two elements: row 5 starts in the first
  // and ends in the second.
  grid->setGridSize(6, 1000);
  grid->setPoint(5, 0, OdGePoint3d(4, 5, 6));
  ASSERT_EQ(grid->writeTables(), eOk);
  ASSERT_EQ(dataOf(header).size(), 2u);
  grid->clear();
  ASSERT_EQ(grid->readTables(), eOk);
  EXPECT_EQ(grid->getRowsCount(), 6u);
  EXPECT_EQ(grid->getColumnsCount(), 1000u);
  EXPECT_EQ(grid->getPoint(5, 0), OdGePoint3d(4, 5, 6));
  EXPECT_EQ(grid->getPoint(2, 999), OdGePoint3d(1, 2, 3));

  // Fewer points again: the surplus element is erased, the first reused.
  const OdDgElementId first = header->childIds()[0];
  grid->setGridSize(2, 2);
  ASSERT_EQ(grid->writeTables(), eOk);
  ASSERT_EQ(dataOf(header).size(), 1u);
  EXPECT_EQ(header->childIds()[0], first);
}

TEST_F(DgMeshTables, ValueWordsAndRowLengthsDecideWhatReadsBack)
{
  // A value word of 7 takes two points of the element's three (rows of
  // one point).
  OdSmartPtr<OdDgMeshPointCloud> cloud = add<OdDgMeshPointCloud>();
  for (const OdGePoint3d& p : numbered(3))
    cloud->addPoint(p);
  ASSERT_EQ(cloud->writeTables(), eOk);
  patchU32(*tableHeader(*cloud, 2), kWordsAt + 4, 1);
  OdDgElementPtr data = children(*tableHeader(*cloud, 2))[0];
  patchU32(*data, kValueWordAt, 7);
  ASSERT_EQ(cloud->readTables(), eOk);
  EXPECT_EQ(cloud->getPointsCount(), 2u);
  // A value word beyond the values is reported, not read.
  patchU32(*data, kValueWordAt, 12);
  EXPECT_OD_ERROR(cloud->readTables(), eInvalidIndex);

  // A triangle-list table with 4 points per row does not fit the form.
  OdSmartPtr<OdDgMeshTriangleList> list = add<OdDgMeshTriangleList>();
  OdDgMeshTriangleList::Triangle t{{OdGePoint3d(1, 0, 0), OdGePoint3d(0, 1, 0), OdGePoint3d(0, 0, 1)}};
  list->addTriangle(t);
  list->addTriangle(t);
  list->addTriangle(t);
  list->addTriangle(t);
  ASSERT_EQ(list->writeTables(), eOk);
  OdDgElementPtr header = tableHeader(*list, 2);
  EXPECT_EQ(rawHeader(header->recordBytes()).word5, 1);
  patchU32(*header, kWordsAt + 4, 4);
  EXPECT_EQ(list->readTables(), eWrongDatabase);

  // A grid whose element holds 30 values but names 15 (rows of 5): one
  // row of 5 points and one empty row; the read fails and the column
  // count stays.
  OdSmartPtr<OdDgMeshTriangleGrid> grid = add<OdDgMeshTriangleGrid>();
  grid->setGridSize(2, 5);
  ASSERT_EQ(grid->writeTables(), eOk);
  OdDgElementPtr gridData = children(*tableHeader(*grid, 2))[0];
  patchU32(*gridData, kValueWordAt, 15);
  grid->setGridSize(4, 7);
  EXPECT_EQ(grid->readTables(), eWrongDatabase);
  EXPECT_EQ(grid->getRowsCount(), 2u);
  EXPECT_EQ(grid->getColumnsCount(), 7u);
  // The short rows are reported when read, never read past.
  EXPECT_OD_ERROR(grid->getPoint(1, 0), eInvalidIndex);
}

TEST_F(DgMeshTables, DamagedHeadersAndCountsAreRefusedWithoutAllocating)
{
  OdSmartPtr<OdDgMeshPointCloud> cloud = add<OdDgMeshPointCloud>();
  for (const OdGePoint3d& p : numbered(4))
    cloud->addPoint(p);
  ASSERT_EQ(cloud->writeTables(), eOk);
  OdDgElementPtr header = tableHeader(*cloud, 2);
  OdDgElementPtr data = children(*header)[0];
  struct Case
  {
    OdDgElement* element;
    std::size_t at;
    OdUInt32 value;
    OdResult expected;
  };
  const Case cases[] = {
      {header.get(), kWordsAt, 2, eInvalidInput},             // two values per item
      {header.get(), kWordsAt + 4, 0, eInvalidInput},         // no items per row
      {header.get(), kWordsAt + 4, 0xFFFFFFFFu, eInvalidInput}, // a negative row length
      {data.get(), kValueWordAt - 4, 0xFFFF, eInvalidInput},  // more values than bytes
      {data.get(), kValueWordAt - 4, 0xFFFFFFFFu, eInvalidInput},
      {data.get(), kValueWordAt + 4, 0x33, eInvalidInput},    // data of type 3
  };
  for (const Case& c : cases)
  {
    const OdUInt32 before = u32(c.element->recordBytes(), c.at);
    patchU32(*c.element, c.at, c.value);
    EXPECT_OD_ERROR(cloud->readTables(), c.expected);
    patchU32(*c.element, c.at, before);
  }
  ASSERT_EQ(cloud->readTables(), eOk);
  EXPECT_EQ(cloud->getPointsCount(), 4u);

  // Without a points table the arrays stay as they were.
  OdSmartPtr<OdDgMeshQuadList> empty = add<OdDgMeshQuadList>();
  OdDgMeshQuadList::Quad q{{OdGePoint3d(1, 1, 1), OdGePoint3d(2, 2, 2), OdGePoint3d(3, 3, 3), OdGePoint3d(4, 4, 4)}};
  empty->addQuad(q);
  EXPECT_EQ(empty->readTables(), eWrongDatabase);
  EXPECT_EQ(empty->getQuadsCount(), 1u);
}

TEST_F(DgMeshTables, FaceLoopTablesStoreEveryFeatureInUseAndReadItBack)
{
  OdSmartPtr<OdDgMeshFaceLoops> m = add<OdDgMeshFaceLoops>();
  for (int i = 0; i < 5; ++i)
    m->addPoint(OdGePoint3d(i, i * i, 1));
  std::vector<OdDgMesh::VertexData> f(3);
  for (int j = 0; j < 3; ++j)
    f[static_cast<std::size_t>(j)].pointIndex = j;
  f[1].edgeVisible = false;
  m->addFace(f);
  f[0].pointIndex = 3;
  m->addFace(f);
  m->setUseColorIndices(true);
  m->setUseNormals(true);
  m->setUseParameters(true);
  f[2].colorIndex = 44;
  f[2].normal = OdGeVector3d(1, 0, 0);
  f[2].parameter = OdGePoint2d(0.25, 0.5);
  m->setFace(1, f);
  ASSERT_EQ(m->writeTables(), eOk);

  // Index tables: values then 0 per loop, word 4 -1, word 5 0.
  OdDgElementPtr loops = tableHeader(*m, 1);
  ASSERT_FALSE(loops.isNull());
  const RawHeader lh = rawHeader(loops->recordBytes());
  EXPECT_EQ(lh.word4, -1);
  EXPECT_EQ(lh.word5, 0);
  EXPECT_EQ(dataOf(loops)[0].ints, (std::vector<OdInt32>{1, -2, 3, 0, 4, -2, 3, 0}));
  EXPECT_EQ(dataOf(loops)[0].flags & 0x1FFF, 0x1122u);
  EXPECT_EQ(rawHeader(tableHeader(*m, 12)->recordBytes()).word5, 11);
  EXPECT_EQ(rawHeader(tableHeader(*m, 6)->recordBytes()).valuesPerItem, 2);
  EXPECT_EQ(dataOf(tableHeader(*m, 4))[0].flags & 0x1FF, 0x133u);
  EXPECT_EQ(rawHeader(tableHeader(*m, 2)->recordBytes()).word5, 1);

  // A second mesh over copies of nothing: reading the first back.
  m->clearFaces();
  m->clearPoints();
  ASSERT_EQ(m->readTables(), eOk);
  EXPECT_EQ(m->getPointsCount(), 5u);
  EXPECT_EQ(m->getFacesCount(), 2u);
  EXPECT_TRUE(m->getUseColorIndices());
  EXPECT_TRUE(m->getUseNormals());
  EXPECT_TRUE(m->getUseParameters());
  std::vector<OdDgMesh::VertexData> back;
  m->getFace(1, back);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].pointIndex, 3);
  EXPECT_FALSE(back[1].edgeVisible);
  EXPECT_EQ(back[2].colorIndex, 44);
  EXPECT_EQ(back[2].normal, OdGeVector3d(1, 0, 0));
  EXPECT_EQ(back[2].parameter, OdGePoint2d(0.25, 0.5));
  EXPECT_EQ(m->getPoint(4), OdGePoint3d(4, 16, 1));

  // A feature switched off keeps its tables; loading finds them again.
  m->setUseColorIndices(false);
  ASSERT_EQ(m->writeTables(), eOk);
  EXPECT_FALSE(tableHeader(*m, 11).isNull());
  ASSERT_EQ(m->readTables(), eOk);
  EXPECT_TRUE(m->getUseColorIndices());
}

TEST_F(DgMeshTables, IndexLoopsCloseAtZerosAndAtTheRowLength)
{
  OdSmartPtr<OdDgMeshFaceLoops> m = add<OdDgMeshFaceLoops>();
  for (int i = 0; i < 6; ++i)
    m->addPoint(OdGePoint3d(i, i * i, 0));
  std::vector<OdDgMesh::VertexData> f(6);
  for (int j = 0; j < 6; ++j)
    f[static_cast<std::size_t>(j)].pointIndex = j;
  m->addFace(f);
  ASSERT_EQ(m->writeTables(), eOk);
  // 1..6, 0 with three items per row: two loops.
  OdDgElementPtr header = tableHeader(*m, 1);
  patchU32(*header, kWordsAt + 4, 3);
  ASSERT_EQ(m->readTables(), eOk);
  EXPECT_EQ(m->getFacesCount(), 2u);
  // An index table whose word 5 is not 0 does not count: no faces table.
  patchU32(*header, kWordsAt + 16, 4);
  EXPECT_EQ(m->readTables(), eWrongDatabase);
}

TEST_F(DgMeshTables, PerFaceTablesStandInForMissingIndexLoops)
{
  OdSmartPtr<OdDgMeshFaceLoops> m = add<OdDgMeshFaceLoops>();
  for (int i = 0; i < 4; ++i)
    m->addPoint(OdGePoint3d(i, i * i, 0));
  std::vector<OdDgMesh::VertexData> f(3);
  for (int j = 0; j < 3; ++j)
    f[static_cast<std::size_t>(j)].pointIndex = j;
  for (int k = 0; k < 3; ++k)
    m->addFace(f);
  m->setUseColorIndices(true);
  ASSERT_EQ(m->writeTables(), eOk);
  // Turn the colour-index loops into a per-face table (type 27).
  OdDgElementPtr loops = tableHeader(*m, 11);
  OdDgElementPtr values = children(*loops)[0];
  struct Case
  {
    std::vector<OdInt32> q;
    bool inUse;
    OdResult thrown;
  };
  const Case cases[] = {{{1, 1, 1}, true, eOk}, {{1, 1, 1, 1}, false, eOk}, {{1, 1}, true, eInvalidIndex}};
  patchU32(*loops, kWordsAt + 8, 27);
  const OdDgByteArray original = values->recordBytes();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.q.size());
    ASSERT_TRUE(values->patchRecord(36, original.data() + 36, original.size() - 36));
    patchU32(*values, kValueWordAt - 4, static_cast<OdUInt32>(c.q.size()));
    for (std::size_t i = 0; i < c.q.size(); ++i)
      patchU32(*values, kValueWordAt + 12 + 4 * i, static_cast<OdUInt32>(c.q[i]));
    if (c.thrown != eOk)
    {
      EXPECT_OD_ERROR(m->readTables(), c.thrown);
      continue;
    }
    ASSERT_EQ(m->readTables(), eOk);
    EXPECT_EQ(m->getUseColorIndices(), c.inUse);
    EXPECT_EQ(m->meshRecord().getMeshStyle(), 1);
    const EMeshHeader_FaceLoops& r = static_cast<const EMeshHeader_FaceLoops&>(m->meshRecord());
    ASSERT_EQ(r.colorLoops().size(), 3u);
    EXPECT_EQ(r.colorLoops()[2], (OdDgMeshLoop{1, 1, 1}));
  }
}

TEST_F(DgMeshTables, ParameterLoopsFollowThePointLoopsWhenAbsent)
{
  OdSmartPtr<OdDgMeshFaceLoops> m = add<OdDgMeshFaceLoops>();
  for (int i = 0; i < 4; ++i)
    m->addPoint(OdGePoint3d(i, i * i, 0));
  std::vector<OdDgMesh::VertexData> f(3);
  for (int j = 0; j < 3; ++j)
    f[static_cast<std::size_t>(j)].pointIndex = j + 1;
  f[0].edgeVisible = false;
  m->addFace(f);
  m->setUseParameters(true);
  ASSERT_EQ(m->writeTables(), eOk);
  // Parameter loops gone (their header no longer an index table).
  patchU32(*tableHeader(*m, 5), kWordsAt + 16, 9);
  ASSERT_EQ(m->readTables(), eOk);
  EXPECT_TRUE(m->getUseParameters());
  const EMeshHeader_FaceLoops& r = static_cast<const EMeshHeader_FaceLoops&>(m->meshRecord());
  EXPECT_EQ(r.parameterLoops()[0], (OdDgMeshLoop{2, 3, 4}));
}

TEST_F(DgMeshTables, AttachingToAModelKeepsChangesNotYetStored)
{
  OdSmartPtr<OdDgMeshPointCloud> cloud = add<OdDgMeshPointCloud>();
  cloud->addPoint(OdGePoint3d(1, 1, 1));
  ASSERT_EQ(cloud->writeTables(), eOk);
  // Unchanged since the store: attaching reloads from the tables.
  cloud->setRecordFlags(OdDgRecordFlags::kModified, false);
  cloud->setLevelFromModel(true, false, nullptr);
  EXPECT_FALSE(cloud->areTablesLoaded());
  EXPECT_EQ(cloud->getPointsCount(), 1u);
  // A change not yet in the tables survives the attachment.
  cloud->addPoint(OdGePoint3d(2, 2, 2));
  cloud->setLevelFromModel(true, false, nullptr);
  EXPECT_TRUE(cloud->areTablesLoaded());
  EXPECT_EQ(cloud->getPointsCount(), 2u);
}

// A face-loop mesh whose arrays were never stored in tables: an aborted
// change gives back the arrays it held, which no table could.
TEST_F(DgMeshTables, AnAbortedChangeGivesAFaceLoopMeshBackItsUnstoredArrays)
{
  OdSmartPtr<OdDgMeshFaceLoops> m = add<OdDgMeshFaceLoops>();
  for (int i = 0; i < 3; ++i)
    m->addPoint(OdGePoint3d(i, 2 * i, 1));
  std::vector<OdDgMesh::VertexData> f(3);
  for (int j = 0; j < 3; ++j)
    f[static_cast<std::size_t>(j)].pointIndex = j;
  m->addFace(f);
  ASSERT_TRUE(tableHeader(*m, 2).isNull());

  db->startUndoRecord();
  db->startTransaction();
  OdDgElementPtr open = db->openForWrite(m->elementId());
  OdDgMeshFaceLoops& w = dynamic_cast<OdDgMeshFaceLoops&>(*open);
  w.addPoint(OdGePoint3d(9, 9, 9));
  w.clearFaces();
  db->abortTransaction();

  EXPECT_TRUE(m->areTablesLoaded());
  ASSERT_EQ(m->getPointsCount(), 3u);
  EXPECT_EQ(m->getPoint(2), OdGePoint3d(2, 4, 1));
  ASSERT_EQ(m->getFacesCount(), 1u);
  std::vector<OdDgMesh::VertexData> back;
  m->getFace(0, back);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[2].pointIndex, 2);
}

// A component added by hand may be a table: the arrays are read again on
// next use, after edits not yet stored went to the tables, so none is lost.
TEST_F(DgMeshTables, AddingAComponentStoresUnstoredFaceLoopEditsAndReloads)
{
  OdSmartPtr<OdDgMeshFaceLoops> m = add<OdDgMeshFaceLoops>();
  for (int i = 0; i < 3; ++i)
    m->addPoint(OdGePoint3d(i, i, 0));
  // The mesh storing its own tables adds their components without a
  // reload.
  ASSERT_EQ(m->writeTables(), eOk);
  ASSERT_FALSE(tableHeader(*m, 2).isNull());
  EXPECT_TRUE(m->areTablesLoaded());
  m->addPoint(OdGePoint3d(7, 7, 7));
  OdSmartPtr<OdDgMatrixHeader> extra = OdDgMatrixHeader::createObject();
  db->addElement(extra.get(), 0);
  m->appendChild(extra.get());
  EXPECT_FALSE(m->areTablesLoaded());
  // Read back from the tables: the edit made before the add is there.
  ASSERT_EQ(m->getPointsCount(), 4u);
  EXPECT_EQ(m->getPoint(3), OdGePoint3d(7, 7, 7));
  EXPECT_TRUE(m->areTablesLoaded());

  // A point cloud keeps its unstored points the same way.
  OdSmartPtr<OdDgMeshPointCloud> cloud = add<OdDgMeshPointCloud>();
  cloud->addPoint(OdGePoint3d(1, 1, 1));
  ASSERT_EQ(cloud->writeTables(), eOk);
  cloud->addPoint(OdGePoint3d(2, 2, 2));
  OdSmartPtr<OdDgMatrixHeader> more = OdDgMatrixHeader::createObject();
  db->addElement(more.get(), 0);
  cloud->appendChild(more.get());
  EXPECT_FALSE(cloud->areTablesLoaded());
  ASSERT_EQ(cloud->getPointsCount(), 2u);
  EXPECT_EQ(cloud->getPoint(1), OdGePoint3d(2, 2, 2));
}
