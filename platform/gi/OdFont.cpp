/*
 * Supplies the answers a font kind inherits when it overrides neither method: no shape name,
 * kLoadFailed.
 */
#include "OdFont.h"

#include "OdRxClass.h"

RX_DEFINE_BUILTIN_MEMBERS(OdFont, OdRxObject, nullptr)

OdString OdFont::getShapeName(OdUInt16) const
{
  return OdString();
}

int OdFont::loadPrepared(OdStreamBuf*, OdUInt32, OdUInt32, int, int, int, OdUInt32)
{
  return kLoadFailed;
}
