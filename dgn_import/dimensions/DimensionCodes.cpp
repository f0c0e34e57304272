// The prefix and suffix symbols of a DGN dimension as drawing texts.

#include "DgnDimensionImport.h"

namespace TD_DGN_IMPORT
{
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
