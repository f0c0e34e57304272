// The codes of a DGN dimension that map to fixed drawing values: the
// display accuracy and the symbol prefixes.

#include "DgnDimensionImport.h"

namespace TD_DGN_IMPORT
{
void convertDimAccuracy(OdUInt32 accuracy, OdUInt32& unitFormat, OdUInt32& precision)
{
  // The accuracy byte is one bit per choice within a family: the low six
  // bits are the fractions 1/2 to 1/64, 64 to 71 count the places of the
  // scientific form, 128 alone is eight decimal places and 128 with one
  // more bit one to seven places.
  constexpr OdUInt32 kFractional = 5, kScientific = 1, kDecimal = 2;
  switch (accuracy)
  {
  case 1:
  case 2:
  case 4:
  case 8:
  case 16:
  case 32:
  {
    unitFormat = kFractional;
    OdUInt32 places = 1;
    for (OdUInt32 bit = accuracy; bit > 1; bit >>= 1)
      ++places;
    precision = places;
    return;
  }
  case 128:
    unitFormat = kDecimal;
    precision = 8;
    return;
  case 129:
  case 130:
  case 132:
  case 136:
  case 144:
  case 160:
  case 192:
  {
    unitFormat = kDecimal;
    OdUInt32 places = 1;
    for (OdUInt32 bit = accuracy & 0x7Fu; bit > 1; bit >>= 1)
      ++places;
    precision = places;
    return;
  }
  default:
    break;
  }
  if (accuracy >= 64 && accuracy <= 71)
  {
    unitFormat = kScientific;
    precision = accuracy - 63;
    return;
  }
  unitFormat = kDecimal;
  precision = 0;
}

OdString getDimSymbolPrefix(OdUInt32 symbolCode)
{
  switch (symbolCode)
  {
  case 1:
    return OdString(L"%%c");
  case 2:
    return OdString(L"R");
  case 4:
    return OdString(L"SR");
  case 5:
    return OdString(L"S%%c");
  default:
    return OdString();
  }
}
} // namespace TD_DGN_IMPORT
