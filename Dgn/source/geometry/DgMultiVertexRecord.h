// The vertex lists and lines of DgMultiVertexFields.h as their elements hold
// them: read from the element's record.
#pragma once

#include "record/DgMultiVertexFields.h"

class OdDgElement;

class OdDgMultiVertexRecord : public OdDgMultiVertexFields
{
public:
  OdDgMultiVertexRecord(bool threeD, bool orientations) : OdDgMultiVertexFields(threeD, orientations) {}
  OdDgMultiVertexRecord(const OdDgMultiVertexFields& fields) : OdDgMultiVertexFields(fields) {}

  using OdDgMultiVertexFields::read;
  using OdDgMultiVertexFields::isCurrent;
  // Reads the fields from the element's record. A new element (no record
  // yet) reads as an empty list. False, nothing changed, when the bytes
  // cannot hold what the count promises.
  bool read(const OdDgElement& element);
  // Whether the record still holds the bytes this copy was read from.
  bool isCurrent(const OdDgElement& element) const;
  OdDgMultiVertexRecord withDimension(bool threeD) const { return OdDgMultiVertexFields::withDimension(threeD); }
};

class OdDgLineRecord : public OdDgLineFields
{
public:
  explicit OdDgLineRecord(bool threeD) : OdDgLineFields(threeD) {}

  // A new element reads as two points at the origin; false when the
  // record is too short for two points.
  bool read(const OdDgElement& element);
};
