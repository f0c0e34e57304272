/*
 * Turns the stored bytes of the terrain geometry kinds into record arrays and back. dataChanged
 * fills m_records from m_data, and writeRecords appends the records to a byte buffer that the base
 * class's rewrite swaps into m_data after the array changes. The two directions must agree field
 * by field in order and width, since nothing in a record names its fields. The helpers in the
 * unnamed namespace hold what the kinds share: the null markers, the cutting into whole records
 * and the point format.
 */
#include "extensions/DgXAttributesTerrain.h"
#include "extensions/DgXAttributeBytes.h"

#include <cstring>

#include "OdByteReader.h"

RX_CONS_DEFINE_MEMBERS(OdDgTerrainVertexCoordinatesXAttribute, OdDgXAttribute, OdDgTerrainVertexCoordinatesXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgTerrainVertexTopologyXAttribute, OdDgXAttribute, OdDgTerrainVertexTopologyXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgTerrainFeatureTopologyXAttribute, OdDgXAttribute, OdDgTerrainFeatureTopologyXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgTerrainFeatureDescriptionXAttribute, OdDgXAttribute,
                       OdDgTerrainFeatureDescriptionXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgTerrainCorruptedFeatureXAttribute, OdDgXAttribute, OdDgTerrainCorruptedFeatureXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgTerrainEdgesXAttribute, OdDgXAttribute, OdDgTerrainEdgesXAttribute)

namespace
{
typedef std::vector<OdUInt8> Bytes;

// -1 in memory, the marker on file.
void putOrNull(Bytes& out, OdInt32 v, OdUInt32 marker)
{
  // The caller picks the marker, and the same field must use the same one in readOrNull; read with
  // the other, an empty field would come back as a plain number instead of -1.
  dgxattr::putU32(out, v == -1 ? marker : static_cast<OdUInt32>(v));
}

OdInt32 readOrNull(OdByteReader& r, OdUInt32 marker)
{
  const OdUInt32 v = r.readU32();
  return v == marker ? -1 : static_cast<OdInt32>(v);
}

// Whole records only: a remainder of a record is left unread.
OdByteReader recordsOf(const Bytes& data, std::size_t recordSize, std::size_t& count)
{
  // Integer division drops the remainder: 50 bytes of 24-byte records give a count of 2 and a
  // reader over 48 bytes.
  count = data.size() / recordSize;
  return OdByteReader(data.data(), count * recordSize);
}

// Indexed by featureType: type 2 is stored as 21 and type 4 as 20. Reading searches the table for
// the code, so the codes must stay distinct.
const OdInt32 kTypeCodes[8] = {0, 1, 21, 2, 20, 14, 10, 23};

void readPoints(const Bytes& data, std::vector<OdGePoint3d>& points)
{
  std::size_t n = 0;
  OdByteReader r = recordsOf(data, 24, n);
  points.clear();
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
  {
    // x and y go into locals first because C++ does not fix the order in which function arguments
    // are evaluated; three reads inside the call could swap the coordinates.
    const double x = dgxattr::checkedDouble(r);
    const double y = dgxattr::checkedDouble(r);
    points.emplace_back(x, y, dgxattr::checkedDouble(r));
  }
}

void writePoints(const std::vector<OdGePoint3d>& points, Bytes& out)
{
  for (const OdGePoint3d& p : points)
  {
    dgxattr::putDouble(out, p.x);
    dgxattr::putDouble(out, p.y);
    dgxattr::putDouble(out, p.z);
  }
}
} // namespace

void OdDgTerrainVertexCoordinatesXAttribute::dataChanged()
{
  readPoints(m_data, m_records);
}
void OdDgTerrainVertexCoordinatesXAttribute::writeRecords(Bytes& out) const
{
  writePoints(m_records, out);
}

void OdDgTerrainCorruptedFeatureXAttribute::dataChanged()
{
  readPoints(m_data, m_records);
}
void OdDgTerrainCorruptedFeatureXAttribute::writeRecords(Bytes& out) const
{
  writePoints(m_records, out);
}

void OdDgTerrainVertexTopologyXAttribute::dataChanged()
{
  std::size_t n = 0;
  OdByteReader r = recordsOf(m_data, 24, n);
  m_records.assign(n, OdDgTerrainVertexTopologyRecord());
  for (OdDgTerrainVertexTopologyRecord& t : m_records)
  {
    t.reserved = r.readI32();
    t.hullNext = readOrNull(r, terrainNullPoint);
    t.vertexRefA = readOrNull(r, terrainNullPoint);
    t.vertexRefB = readOrNull(r, terrainNullPoint);
    t.vertexRefC = readOrNull(r, terrainNullPoint);
    // The last word uses the link marker and the four before it the point marker; writeRecords
    // keeps the same split.
    t.firstFeatureRecord = readOrNull(r, terrainNullLink);
  }
}
void OdDgTerrainVertexTopologyXAttribute::writeRecords(Bytes& out) const
{
  for (const OdDgTerrainVertexTopologyRecord& t : m_records)
  {
    dgxattr::putU32(out, 0);
    putOrNull(out, t.hullNext, terrainNullPoint);
    putOrNull(out, t.vertexRefA, terrainNullPoint);
    putOrNull(out, t.vertexRefB, terrainNullPoint);
    putOrNull(out, t.vertexRefC, terrainNullPoint);
    putOrNull(out, t.firstFeatureRecord, terrainNullLink);
  }
}

void OdDgTerrainEdgesXAttribute::dataChanged()
{
  std::size_t n = 0;
  OdByteReader r = recordsOf(m_data, 16, n);
  m_records.assign(n, OdDgTerrainEdgeRecord());
  m_halfEdges.assign(2 * n, OdDgTerrainHalfEdgeRecord());
  for (std::size_t i = 0; i < n; ++i)
  {
    OdDgTerrainEdgeRecord& e = m_records[i];
    // Half-edge ids are not stored but follow from the position: edge 3 gets 6 and 7, which are
    // also its indexes in m_halfEdges.
    e.halfEdgeA = static_cast<OdInt32>(2 * i);
    e.vertexA = r.readI32();
    e.linkA = readOrNull(r, terrainNullLink);
    e.halfEdgeB = static_cast<OdInt32>(2 * i + 1);
    e.vertexB = r.readI32();
    e.linkB = readOrNull(r, terrainNullLink);
    m_halfEdges[2 * i] = OdDgTerrainHalfEdgeRecord{e.halfEdgeA, e.vertexA, e.linkA};
    m_halfEdges[2 * i + 1] = OdDgTerrainHalfEdgeRecord{e.halfEdgeB, e.vertexB, e.linkB};
  }
}
void OdDgTerrainEdgesXAttribute::writeRecords(Bytes& out) const
{
  // The half-edge ids stay out of the record, so after an edge is removed the next read numbers
  // the later ones anew.
  for (const OdDgTerrainEdgeRecord& e : m_records)
  {
    dgxattr::putU32(out, static_cast<OdUInt32>(e.vertexA));
    putOrNull(out, e.linkA, terrainNullLink);
    dgxattr::putU32(out, static_cast<OdUInt32>(e.vertexB));
    putOrNull(out, e.linkB, terrainNullLink);
  }
}

void OdDgTerrainFeatureTopologyXAttribute::dataChanged()
{
  std::size_t n = 0;
  OdByteReader r = recordsOf(m_data, 16, n);
  m_records.assign(n, OdDgTerrainFeatureTopologyRecord());
  for (std::size_t i = 0; i < n; ++i)
  {
    OdDgTerrainFeatureTopologyRecord& f = m_records[i];
    // The position within this block, counted from 0. It is not stored, so a value set by a caller
    // has no effect on the bytes.
    f.recordIndex = static_cast<OdInt32>(i);
    f.vertex = readOrNull(r, terrainNullPoint);
    f.featureId = r.readI32();
    f.nextRecord = readOrNull(r, terrainNullLink);
    f.recordFlag = r.readI32();
  }
}
void OdDgTerrainFeatureTopologyXAttribute::writeRecords(Bytes& out) const
{
  for (const OdDgTerrainFeatureTopologyRecord& f : m_records)
  {
    putOrNull(out, f.vertex, terrainNullPoint);
    dgxattr::putU32(out, static_cast<OdUInt32>(f.featureId));
    putOrNull(out, f.nextRecord, terrainNullLink);
    dgxattr::putU32(out, static_cast<OdUInt32>(f.recordFlag));
  }
}

void OdDgTerrainFeatureDescriptionXAttribute::dataChanged()
{
  std::size_t n = 0;
  OdByteReader r = recordsOf(m_data, 40, n);
  m_records.assign(n, OdDgTerrainFeatureDescriptionRecord());
  for (OdDgTerrainFeatureDescriptionRecord& d : m_records)
  {
    d.isCorrupted = r.readU32() == 5;
    // The marker the writer stores for -1 reads back as -1.
    d.spareIndex = readOrNull(r, terrainNullPoint);
    const OdInt32 code = r.readI32();
    d.featureType = 0;
    // Type 0 is already set, so the search starts at 1. Code 14 gives type 5; a code missing from
    // the table leaves 0.
    for (OdInt32 t = 1; t < 8; ++t)
      if (kTypeCodes[t] == code)
        d.featureType = t;
    d.featureVertexCount = r.readI32();
    // The two skips pass the three words that writeRecords fills with constants; with the seven
    // words read they make up the 40 bytes.
    r.skip(8);
    d.featureId = r.readI32();
    r.skip(4);
    d.startReference = r.readI32();
    d.spareValue = r.readI32();
  }
}
void OdDgTerrainFeatureDescriptionXAttribute::writeRecords(Bytes& out) const
{
  for (const OdDgTerrainFeatureDescriptionRecord& d : m_records)
  {
    dgxattr::putU32(out, d.isCorrupted ? 5 : 4);
    putOrNull(out, d.spareIndex, terrainNullPoint);
    // featureType is a plain field that may hold any number, so the range is checked before it
    // indexes the table; outside 1 to 7 the code is 0.
    dgxattr::putU32(out, static_cast<OdUInt32>(d.featureType >= 1 && d.featureType <= 7 ? kTypeCodes[d.featureType] : 0));
    dgxattr::putU32(out, static_cast<OdUInt32>(d.featureVertexCount));
    // These two words and the 0 after featureId do not depend on the record. Leaving one out would
    // shift the later fields and break the 40-byte step.
    dgxattr::putU32(out, 0xB1F966B6u);
    dgxattr::putU32(out, 0xFFFFFFFDu);
    dgxattr::putU32(out, static_cast<OdUInt32>(d.featureId));
    dgxattr::putU32(out, 0);
    dgxattr::putU32(out, static_cast<OdUInt32>(d.startReference));
    dgxattr::putU32(out, static_cast<OdUInt32>(d.spareValue));
  }
}
