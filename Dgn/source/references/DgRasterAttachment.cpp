// A raster attachment and its raster frame name each other only through
// the attachment: one element-id dependency linkage (0x56D0, application
// 10011, value 1) lists the frame's handle. The frame finds its attachment
// by searching its model's control elements for that linkage.
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "elements/DgHatchPatterns.h"
#include "OdError.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "references/DgRasterComponentElements.h"

namespace
{
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr OdUInt16 kFrameAppId = 10011;
constexpr OdUInt16 kFrameAppValue = 1;
// Option 1 in bits 8-9: the frame goes along when the attachment is cloned.
constexpr OdUInt16 kFrameLinkFlags = 0x0100;
constexpr int kTypeRasterAttachment = 90;
constexpr int kTypeRasterFrame = 94;

// The element a handle names in `db`, when it is a raster frame.
OdDgElementId frameOf(OdDgDatabase* db, OdUInt64 handle)
{
  if (!db || handle == 0)
    return OdDgElementId();
  const OdDgElementId id = db->getElementId(handle);
  if (id.isNull() || id.isErased())
    return OdDgElementId();
  OdDgElementPtr e = id.openObject();
  return !e.isNull() && e->getElementType() == kTypeRasterFrame ? id : OdDgElementId();
}

// The position among the element's dependency linkages of the first one
// that names a frame, and the frame; -1 when none does.
int findFrameLink(const OdDgElement& attachment, OdDgElementId& frame)
{
  const std::vector<const OdDgLinkageBytes*> links = attachment.linkages().linkages(kDependencyLinkage);
  for (std::size_t i = 0; i < links.size(); ++i)
  {
    OdDgElementIdDependency d;
    if (!odDgReadElementIdDependency(*links[i], d))
      continue;
    for (OdUInt64 h : d.roots)
    {
      frame = frameOf(attachment.database(), h);
      if (!frame.isNull())
        return static_cast<int>(i);
    }
  }
  frame = OdDgElementId();
  return -1;
}
} // namespace

OdInt32 OdDgRasterAttachmentHeader::getRasterPriority() const
{
  const OdInt32 priority = displayHeader().getPriority();
  return priority < -10000000 || priority > 10000000 ? 0 : priority;
}

OdDgElementId OdDgRasterAttachmentHeader::getRasterFrameId() const
{
  // The frame last found stands while a linkage still lists it: only a
  // changed linkage sends the search through every handle again.
  if (m_frameHandleCache != 0 && database())
  {
    for (const OdDgLinkageBytes* b : linkages().linkages(kDependencyLinkage))
    {
      OdDgElementIdDependency d;
      if (!odDgReadElementIdDependency(*b, d))
        continue;
      for (OdUInt64 h : d.roots)
        if (h == m_frameHandleCache)
        {
          const OdDgElementId cached = frameOf(database(), h);
          if (!cached.isNull())
            return cached;
        }
    }
  }
  OdDgElementId frame;
  findFrameLink(*this, frame);
  m_frameHandleCache = frame.isNull() ? 0 : frame.getHandle();
  return frame;
}

void OdDgRasterAttachmentHeader::setRasterFrameId(const OdDgElementId& frameId)
{
  assertWriteEnabled();
  OdDgElementId current;
  const int at = findFrameLink(*this, current);
  if (at >= 0)
  {
    std::vector<OdDgLinkageBytes> kept;
    const std::vector<const OdDgLinkageBytes*> links = linkages().linkages(kDependencyLinkage);
    for (std::size_t i = 0; i < links.size(); ++i)
      if (static_cast<int>(i) != at)
        kept.push_back(*links[i]);
    removeLinkages(kDependencyLinkage);
    for (const OdDgLinkageBytes& b : kept)
      if (b.size() > 4)
        addRawLinkage(kDependencyLinkage, b.data() + 4, b.size() - 4);
  }
  m_frameHandleCache = 0;
  if (frameId.isNull())
    return;
  OdDgElementIdDependency d;
  d.appId = kFrameAppId;
  d.appValue = kFrameAppValue;
  d.flags = kFrameLinkFlags;
  d.roots.push_back(frameId.getHandle());
  const OdDgLinkageBytes whole = odDgMakeElementIdDependency(d);
  addRawLinkage(kDependencyLinkage, whole.data() + 4, whole.size() - 4);
  m_frameHandleCache = frameId.getHandle();
}

