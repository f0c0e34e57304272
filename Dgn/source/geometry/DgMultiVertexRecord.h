// The vertex lists and lines of DgMultiVertexFields.h as their elements hold
// them: read from the element's record.
#pragma once

#include <memory>
#include <vector>

#include "record/DgMultiVertexFields.h"

class OdDgElement;

class OdDgMultiVertexRecord : public OdDgMultiVertexFields
{
public:
  OdDgMultiVertexRecord(bool threeD, bool orientations) : OdDgMultiVertexFields(threeD, orientations) {}
  OdDgMultiVertexRecord(const OdDgMultiVertexFields& fields) : OdDgMultiVertexFields(fields) {}

  // The field readers of the base, which replace the vertices.
  bool read(const OdDgRecordView& record)
  {
    setVerticesChanged();
    return OdDgMultiVertexFields::read(record);
  }
  bool readFields(const OdByteReader& fields)
  {
    setVerticesChanged();
    return OdDgMultiVertexFields::readFields(fields);
  }
  using OdDgMultiVertexFields::isCurrent;
  // Reads the fields from the element's record. A new element (no record
  // yet) reads as an empty list. False, nothing changed, when the bytes
  // cannot hold what the count promises.
  bool read(const OdDgElement& element);
  // Whether the record still holds the bytes this copy was read from.
  bool isCurrent(const OdDgElement& element) const;
  // The element's record as the file gives its vertex list to the field
  // readers: a copy in which every stored coordinate (and orientation
  // value) that reads as 0 (storedValue) is 0. False, `out` untouched, when
  // no value needs it or the count does not fit the bytes.
  static bool clearedRecord(const OdDgElement& element, bool threeD, bool orientations, std::vector<OdUInt8>& out);
  // The element's own fields with its vertices scaled for a change of
  // units (unitScaledFields); false, `out` untouched, when a read must
  // judge them.
  static bool unitScaledFields(const OdDgElement& element, bool threeD, bool orientations, double factor,
                               std::vector<OdUInt8>& out);
  OdDgMultiVertexRecord withDimension(bool threeD) const { return OdDgMultiVertexFields::withDimension(threeD); }

  // The clean vertices (cleanVertices), built on the first use after a
  // read or a change and then shared by every caller, so that drawing an
  // unchanged list again copies no points. A copy of the record starts
  // without them: it is the copy that gets changed. Callers that share a
  // record between threads build them under the element's pool lock.
  std::shared_ptr<const std::vector<OdGePoint3d>> getCleanVertices() const;
  // The vertices were changed in place: the next getCleanVertices builds
  // the list again.
  void setVerticesChanged() { m_clean.points.reset(); }
  bool verticesChanged() const { return !m_clean.points; }

private:
  struct CleanCache
  {
    CleanCache() = default;
    CleanCache(const CleanCache&) {}
    CleanCache& operator=(const CleanCache&)
    {
      points.reset();
      return *this;
    }
    mutable std::shared_ptr<const std::vector<OdGePoint3d>> points;
  };
  CleanCache m_clean;
};

class OdDgLineRecord : public OdDgLineFields
{
public:
  explicit OdDgLineRecord(bool threeD) : OdDgLineFields(threeD) {}

  // A new element reads as two points at the origin; false when the
  // record is too short for two points.
  bool read(const OdDgElement& element);
  // As OdDgMultiVertexRecord::clearedRecord, for the two points.
  static bool clearedRecord(const OdDgElement& element, bool threeD, std::vector<OdUInt8>& out);
};
