#include "linkages/DgPatternCodec.h"

#include "linkages/DgAreaLinkages.h"
#include "linkages/DgLinkageKinds.h"
#include "OdError.h"

bool OdDgPatternKindsCodec::read(const OdUInt8* linkage, std::size_t size, OdDgHatchPatternEntry& out) const
{
  if (!linkage)
    return false;
  try
  {
    OdSmartPtr<OdDgPatternLinkageImpl> l = OdDgPatternLinkageImpl::createObject();
    if (!l->setFromRawData(linkage, size) || l->getHatchPattern().isNull())
      return false;
    OdSmartPtr<OdDgHatchPattern> p = l->getHatchPattern();
    out.type = static_cast<OdDgHatchPatternEntry::Type>(p->getType());
    out.pattern = OdRxObjectPtr(p.get());
    return true;
  }
  catch (const OdError&)
  {
    // The classes are gone (the module stopped) or the bytes are malformed:
    // no pattern, the linkage stays.
    return false;
  }
}

namespace
{
OdDgHatchPatternValues* valuesOf(const OdDgHatchPatternEntry& entry)
{
  OdDgHatchPattern* p = dynamic_cast<OdDgHatchPattern*>(entry.pattern.get());
  return p ? odDgPatternValues(p) : nullptr;
}
} // namespace

std::vector<OdUInt8> OdDgPatternKindsCodec::write(const OdDgHatchPatternEntry& entry) const
{
  const OdDgHatchPatternValues* v = valuesOf(entry);
  if (!v)
    throw OdError(eInvalidInput);
  OdDgLinkageBytes data;
  v->writeLinkageData(data);
  // Padded to the size the linkage's header word says, as files store it:
  // the element sizes its header for exactly these bytes.
  const std::size_t whole = OdDgLinkageHeader::encodedSize(
      OdDgLinkageIo::sizeWord(static_cast<OdUInt32>(data.size() + 4), OdDgLinkageHeader::kUserData));
  if (whole > data.size() + 4)
    data.resize(whole - 4, 0);
  return data;
}

void OdDgPatternKindsCodec::scale(OdDgHatchPatternEntry& entry, double factor) const
{
  if (OdDgHatchPatternValues* v = valuesOf(entry))
    v->scale(factor);
}

const OdDgPatternKindsCodec& odDgPatternKindsCodec()
{
  static const OdDgPatternKindsCodec codec;
  return codec;
}
