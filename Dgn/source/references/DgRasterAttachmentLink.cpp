#include "DgRasterAttachmentLink.h"

#include "DgDatabase.h"
#include "../elements/DgHatchPatterns.h"
#include "OdError.h"

namespace
{
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr OdUInt16 kFrameLinkAppId = 10011;
constexpr OdUInt16 kFrameLinkAppValue = 1;
// Option 1 in bits 8-9 of the flag word: the root is followed on clone.
constexpr OdUInt16 kFrameLinkFlags = 0x0100;

// The place of the first link linkage among the element's dependency
// linkages, with its content; false when there is none.
bool findLink(const OdDgElement& attachment, std::size_t& index, OdDgElementIdDependency& link)
{
  const std::vector<const OdDgLinkageBytes*> deps = attachment.linkages().linkages(kDependencyLinkage);
  for (std::size_t i = 0; i < deps.size(); ++i)
  {
    OdDgElementIdDependency d;
    if (odDgReadElementIdDependency(*deps[i], d) && d.appId == kFrameLinkAppId && !d.roots.empty())
    {
      index = i;
      link = d;
      return true;
    }
  }
  return false;
}
} // namespace

OdDgElementId odDgRasterAttachmentFrameId(const OdDgElement& attachment)
{
  OdDgDatabase* db = attachment.database();
  std::size_t index = 0;
  OdDgElementIdDependency link;
  if (!db || !findLink(attachment, index, link))
    return OdDgElementId();
  return db->getElementId(link.roots.front());
}

void odDgRasterAttachmentSetFrameId(OdDgElement& attachment, const OdDgElementId& frame)
{
  attachment.assertWriteEnabled();
  if (frame.getHandle() == 0)
    throw OdError(eInvalidInput);
  OdDgElementIdDependency link;
  link.appId = kFrameLinkAppId;
  link.appValue = kFrameLinkAppValue;
  link.flags = kFrameLinkFlags;
  link.roots.push_back(frame.getHandle());
  const OdDgLinkageBytes whole = odDgMakeElementIdDependency(link);
  std::size_t index = 0;
  OdDgElementIdDependency old;
  OdResult res = findLink(attachment, index, old) ? attachment.replaceRawLinkage(kDependencyLinkage, index, whole)
                                                  : attachment.addRawLinkage(kDependencyLinkage, whole.data() + 4,
                                                                             whole.size() - 4);
  if (res != eOk)
    throw OdError(res);
}
