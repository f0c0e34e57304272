// The terrain geometry X-attributes (major 0x58EC): arrays of records of a
// triangulated surface, each kind its own record. The records of one kind
// spread over several X-attributes form one sequence; each X-attribute
// holds one block of it. In memory -1 means none; on file it is one of the
// two null markers (terrainNullPoint, terrainNullLink).
//
// Each kind keeps the bytes it was read from until its array changes.
#pragma once

#include <vector>

#include "extensions/DgExtensionClasses.h"
#include "OdError.h"

struct OdDgTerrainVertexTopologyRecord
{
  OdInt32 reserved = 0;
  OdInt32 hullNext = -1;
  OdInt32 vertexRefA = -1;
  OdInt32 vertexRefB = -1;
  OdInt32 vertexRefC = -1;
  OdInt32 firstFeatureRecord = -1;
};

struct OdDgTerrainEdgeRecord
{
  OdInt32 halfEdgeA = 0;
  OdInt32 vertexA = 0;
  OdInt32 linkA = -1;
  OdInt32 halfEdgeB = 0;
  OdInt32 vertexB = 0;
  OdInt32 linkB = -1;
};

struct OdDgTerrainHalfEdgeRecord
{
  OdInt32 halfEdge = 0;
  OdInt32 vertex = 0;
  OdInt32 link = -1;
};

struct OdDgTerrainFeatureTopologyRecord
{
  OdInt32 recordIndex = 0;
  OdInt32 vertex = -1;
  OdInt32 featureId = 0;
  OdInt32 nextRecord = -1;
  OdInt32 recordFlag = 1;
};

struct OdDgTerrainFeatureDescriptionRecord
{
  // 0 to 7; stored as the codes 0, 1, 21, 2, 20, 14, 10, 23.
  OdInt32 featureType = 0;
  OdInt32 featureVertexCount = 0;
  OdInt32 featureId = 0;
  // The first vertex; for a corrupted feature the X-attribute id of its
  // corrupted-feature X-attribute.
  OdInt32 startReference = 0;
  OdInt32 spareIndex = -1;
  OdInt32 spareValue = 0;
  bool isCorrupted = false;
};

// The array operations every kind shares; an index at or past the count
// throws OdError(eInvalidIndex) and changes nothing.
template <class Record>
class OdDgTerrainRecordArrayXAttribute : public OdDgXAttribute
{
public:
  OdUInt32 getCount() const { return static_cast<OdUInt32>(m_records.size()); }
  Record getAt(OdUInt32 index) const
  {
    check(index);
    return m_records[index];
  }
  void setAt(OdUInt32 index, const Record& record)
  {
    check(index);
    m_records[index] = record;
    rewrite();
  }
  void append(const Record& record)
  {
    m_records.push_back(record);
    rewrite();
  }
  void removeAt(OdUInt32 index)
  {
    check(index);
    m_records.erase(m_records.begin() + index);
    rewrite();
  }
  // All records at once, the bytes written once (appending one by one
  // rewrites them each time).
  const std::vector<Record>& records() const { return m_records; }
  void assign(std::vector<Record> records)
  {
    m_records.swap(records);
    rewrite();
  }

protected:
  void check(OdUInt32 index) const
  {
    if (index >= m_records.size())
      throw OdError(eInvalidIndex);
  }
  void rewrite()
  {
    std::vector<OdUInt8> out;
    writeRecords(out);
    m_data.swap(out);
  }
  virtual void writeRecords(std::vector<OdUInt8>& out) const = 0;
  std::vector<Record> m_records;
};

#define DG_TERRAIN_ARRAY_KIND(Name, Record, Handler)                                                                   \
  class Name : public OdDgTerrainRecordArrayXAttribute<Record>                                                         \
  {                                                                                                                    \
    RX_DECLARE_MEMBERS(Name);                                                                                          \
                                                                                                                       \
  public:                                                                                                              \
    static constexpr OdUInt32 kHandlerId = Handler;                                                                    \
    Name() { setClassValue(kHandlerId); }                                                                              \
                                                                                                                       \
  protected:                                                                                                           \
    void dataChanged() override;                                                                                       \
    void writeRecords(std::vector<OdUInt8>& out) const override;                                                      \
  EXTRA_MEMBERS                                                                                                        \
  };                                                                                                                   \
  typedef OdSmartPtr<Name> Name##Ptr;

// Points, 24 bytes each.
#define EXTRA_MEMBERS
DG_TERRAIN_ARRAY_KIND(OdDgTerrainVertexCoordinatesXAttribute, OdGePoint3d, 0x58EC012E)
// One record per vertex, six words each.
DG_TERRAIN_ARRAY_KIND(OdDgTerrainVertexTopologyXAttribute, OdDgTerrainVertexTopologyRecord, 0x58EC012F)
// Four words per vertex of a source feature.
DG_TERRAIN_ARRAY_KIND(OdDgTerrainFeatureTopologyXAttribute, OdDgTerrainFeatureTopologyRecord, 0x58EC0131)
// Ten words per source feature.
DG_TERRAIN_ARRAY_KIND(OdDgTerrainFeatureDescriptionXAttribute, OdDgTerrainFeatureDescriptionRecord, 0x58EC012D)
#undef EXTRA_MEMBERS
// The points of one feature the triangulation does not hold.
#define EXTRA_MEMBERS                                                                                                  \
public:                                                                                                                \
  const std::vector<OdGePoint3d>& getPoints() const { return m_records; }
DG_TERRAIN_ARRAY_KIND(OdDgTerrainCorruptedFeatureXAttribute, OdGePoint3d, 0x58EC0140)
#undef EXTRA_MEMBERS
// Four words per edge: the vertex and link of each half. The half-edges
// (ids restarting at 0 in each block) come only from reading.
#define EXTRA_MEMBERS                                                                                                  \
public:                                                                                                                \
  const std::vector<OdDgTerrainHalfEdgeRecord>& getHalfEdges() const { return m_halfEdges; }                          \
                                                                                                                       \
private:                                                                                                               \
  std::vector<OdDgTerrainHalfEdgeRecord> m_halfEdges;
DG_TERRAIN_ARRAY_KIND(OdDgTerrainEdgesXAttribute, OdDgTerrainEdgeRecord, 0x58EC0130)
#undef EXTRA_MEMBERS
#undef DG_TERRAIN_ARRAY_KIND
