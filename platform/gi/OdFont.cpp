#include "OdFont.h"

#include "OdRxClass.h"

RX_DEFINE_BUILTIN_MEMBERS(OdFont, OdRxObject, nullptr)

OdString OdFont::getShapeName(OdUInt16) const
{
  return OdString();
}
