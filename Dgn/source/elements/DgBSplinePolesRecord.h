// A B-spline pole element's fields (OdDgBSplinePolesFields) as its element
// holds them, and the rebuild of records whose own fields change length.
#pragma once

#include <vector>

#include "record/DgBSplinePolesFields.h"
#include "elements/DgElement.h"
#include "OdResult.h"

class OdDgBSplinePolesRecord : public OdDgBSplinePolesFields
{
public:
  using OdDgBSplinePolesFields::OdDgBSplinePolesFields;
  using OdDgBSplinePolesFields::read;

  // False (and nothing changed) for another element type or a record whose
  // count promises more poles than its bytes hold.
  bool read(const OdDgElement& element);
  // Writes the fields into the element's record (open for write). A pole
  // count that changes the record's length is refused with eInvalidInput:
  // the record is rewritten in place only.
  OdResult write(OdDgElement& element) const;
  // Where the fields start in the element's record.
  static std::size_t fieldsAt(const OdDgElement& element);
};

// Rebuilds a record whose own fields change length: the head as it stands
// (written from `disp` when the record is still empty), the new fields from
// `at`, then the linkage area (from the store when the linkages changed or
// the record had none). The word counts of `disp` and `header` follow.
// False (nothing changed) when the result would exceed what a record can
// hold or `at` lies outside the head and fields.
bool odDgRebuildOwnFields(OdDgByteArray& record, CDGDispHeader& disp, OdDgElementHeader& header,
                          const OdDgLinkageMultimap& linkages, bool linkagesChanged, std::size_t at,
                          const std::vector<OdUInt8>& fields);
