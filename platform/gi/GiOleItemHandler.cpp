// The embedded-object holder: bytes in, bytes out, a placeholder drawing.
#include "OdOleItemHandler.h"

#include "OdError.h"
#include "OdGiGeometry.h"
#include "OdRxClass.h"
#include "OdRxObjectImpl.h"
#include "OdStreamBuf.h"

// Keeps an embedded object as plain bytes that are copied from and to stream buffers without being
// interpreted. drawPlaceholder() gives callers a crossed box to show in its place, while
// worldDraw() itself draws nothing and reports success.
RX_CONS_DEFINE_MEMBERS(OdOleItemHandler, OdGiDrawable, OdOleItemHandler)

void OdOleItemHandler::getData(OdStreamBuf& out) const
{
  if (!m_data.empty())
    out.putBytes(m_data.data(), m_data.size());
}

OdResult OdOleItemHandler::setData(OdStreamBuf& in, OdUInt32 size)
{
  const OdUInt64 at = in.tell();
  const OdUInt64 length = in.length();
  // The position is tested first because the unsigned subtraction would otherwise wrap. At 90 of
  // 100 bytes, a size of 20 is refused.
  if (at > length || length - at < size)
    return eInvalidInput;
  // Reading goes into a separate buffer, so an exception from the stream leaves the old data
  // intact.
  std::vector<OdUInt8> bytes(size);
  if (size != 0)
    in.getBytes(bytes.data(), size);
  m_data.swap(bytes);
  return eOk;
}

void OdOleItemHandler::drawPlaceholder(OdGiGeometry& geometry, const OdGePoint3d& origin, const OdGeVector3d& u,
                                       const OdGeVector3d& v)
{
  const OdGePoint3d outline[5] = {origin, origin + u, origin + u + v, origin + v, origin};
  geometry.polyline(5, outline);
  const OdGePoint3d first[2] = {origin, origin + u + v};
  geometry.polyline(2, first);
  const OdGePoint3d second[2] = {origin + u, origin + v};
  geometry.polyline(2, second);
}

OdUInt32 OdOleItemHandler::setAttributes(OdGiDrawableTraits*) const { return kDrawableNone; }

bool OdOleItemHandler::worldDraw(OdGiWorldDraw*) const { return true; }
