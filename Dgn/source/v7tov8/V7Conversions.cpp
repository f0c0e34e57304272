// The conversion table: each row of v7tov8/V7Conversions.def becomes one
// case, so that a kind is added by its row alone.
#include "v7tov8/V7ConversionTable.h"

#include "v7tov8/V7ToV8Converter.h"

#define V7_CONVERSION_HEADERS
#include "v7tov8/V7Conversions.def"
#undef V7_CONVERSION_HEADERS

// Gives the null pointer for a type without a row in the table, which odDgV7FinishElement passes
// on as no element.
OdDgElementPtr odDgV7ConvertByType(int type, OdDgV7ConversionCall& call)
{
  // These names are what the table's expressions may use; a row seldom needs them all. The last
  // three are references, so what a row writes there reaches the caller through the call.
  [[maybe_unused]] CRecHeader* record = call.record;
  [[maybe_unused]] OdDgDatabase* database = call.database;
  [[maybe_unused]] OdDgDgnV7ToV8Converter* converter = call.converter;
  [[maybe_unused]] OdDgElement* owner = call.owner;
  [[maybe_unused]] const bool is3d = call.is3d;
  [[maybe_unused]] OdUInt8& fileNumber = call.fileNumber;
  [[maybe_unused]] std::vector<OdString>& cellNames = call.cellNames;
  [[maybe_unused]] bool& recordNames = call.recordNames;
  switch (type)
  {
// Both expressions must compile, but only the chosen one runs.
#define V7_CONVERSION(Type, Expression2d, Expression3d)                                                              \
  case Type:                                                                                                         \
    return is3d ? OdDgElementPtr(Expression3d) : OdDgElementPtr(Expression2d);
#include "v7tov8/V7Conversions.def"
  default:
    break;
  }
  return OdDgElementPtr();
}

// A type outside these ranges becomes 0 in effectiveTypeOf, and its record gives no element.
bool odDgV7IsConvertibleType(int type)
{
  return (type >= 1 && type <= 19) || (type >= 21 && type <= 28) || (type >= 33 && type <= 39) || type == 66 ||
         type == 87 || type == 88 || type == 90 || (type >= 100 && type <= 103) || type == 105;
}

// For these types odDgV7FinishElement neither adds the element to the owner nor erases it after a
// failure.
bool odDgV7PlacesItself(int type) { return type == 1 || type == 9 || type == 34 || type == 100; }
