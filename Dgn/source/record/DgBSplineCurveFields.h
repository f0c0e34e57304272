// The own fields of a B-spline curve header record (element type 27):
// behind the head, and the child count of a complex record, the property
// word, the pole count and the knot count, 32 bits each. The poles, knots
// and weights are component records of their own.
#pragma once

#include <cstddef>
#include <vector>

#include "OdByteReader.h"
#include "OdPlatformTypes.h"

class OdDgBSplineCurveFields
{
public:
  // Property word bits.
  static constexpr OdUInt32 kDefaultWord = 0x600020;
  static constexpr OdUInt32 kCurveDisplay = 1u << 5;
  static constexpr OdUInt32 kPolygonDisplay = 1u << 6;
  static constexpr OdUInt32 kRational = 1u << 7;
  static constexpr OdUInt32 kClosed = 1u << 8;
  static constexpr OdUInt32 kFormMask = 0xFu << 17;
  static constexpr OdUInt32 kFit1 = 1u << 21;
  static constexpr OdUInt32 kFit2 = 1u << 22;
  static constexpr OdUInt32 kFit3 = 1u << 23;
  static constexpr OdUInt32 kStoredKnots = 1u << 24;
  static constexpr OdUInt32 kStartTangentZero = 1u << 25;
  static constexpr OdUInt32 kEndTangentZero = 1u << 26;
  static constexpr OdUInt32 kLongKnotList = 1u << 27;

  // The fields from the property word on, in bytes past it.
  static constexpr std::size_t kWordField = 0;
  static constexpr std::size_t kPoleCountField = 4;
  static constexpr std::size_t kKnotCountField = 8;

  // The field `field` past the property word at `wordAt` in `record`;
  // false where it does not lie wholly before `attributeStart` and the
  // record's end.
  static bool readField(const OdByteReader& record, OdUInt64 attributeStart, std::size_t wordAt, std::size_t field,
                        OdUInt32& value);
  // The own fields of a new curve: child count, property word, pole count,
  // knot count.
  static std::vector<OdUInt8> newFields();
};
