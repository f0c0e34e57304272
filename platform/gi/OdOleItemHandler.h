// The holder of an embedded (OLE) object's bytes, as drawings keep them:
// the bytes are taken and handed back whole, never looked into. The holder
// is a drawable that can be handed to a viewport as an owner-drawn object;
// a device that cannot paint foreign objects draws its placeholder instead.
#pragma once

#include <vector>

#include "OdGiDrawable.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdResult.h"

class OdStreamBuf;
class OdGiGeometry;

class OdOleItemHandler : public OdGiDrawable
{
  RX_DECLARE_MEMBERS(OdOleItemHandler);

public:
  OdOleItemHandler() = default;

  OdUInt32 getDataSize() const { return static_cast<OdUInt32>(m_data.size()); }
  // Writes the held bytes into the stream at its position.
  void getData(OdStreamBuf& out) const;
  // Takes exactly `size` bytes from the stream's position: eInvalidInput,
  // the held bytes unchanged, when the stream holds fewer (checked before
  // anything is allocated).
  OdResult setData(OdStreamBuf& in, OdUInt32 size);
  const std::vector<OdUInt8>& data() const { return m_data; }

  // A word the drawing keeps with the object and hands over as it is.
  OdInt32 getItemWord() const { return m_itemWord; }
  void setItemWord(OdInt32 word) { m_itemWord = word; }

  // The placeholder: the outline of the parallelogram at `origin` with the
  // edges `u` and `v`, and its two diagonals.
  static void drawPlaceholder(OdGiGeometry& geometry, const OdGePoint3d& origin, const OdGeVector3d& u,
                              const OdGeVector3d& v);

  OdUInt32 setAttributes(OdGiDrawableTraits* pTraits) const override;
  // The object has no place of its own: it is drawn only where its owner
  // hands it a rectangle.
  bool worldDraw(OdGiWorldDraw* pWd) const override;

private:
  std::vector<OdUInt8> m_data;
  OdInt32 m_itemWord = 0;
};
typedef OdSmartPtr<OdOleItemHandler> OdOleItemHandlerPtr;
