// Fill, pattern and dependency data of elements from untrusted bytes: the
// input is split into linkages; gradient linkages are read, written and
// read again (they must come back equal), dependency linkages are read for
// their roots, and the linkages go onto an element whose fill, material
// and pattern list are then read and rewritten through a codec that takes
// any bytes as a pattern.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "elements/DgElement.h"
#include "elements/DgGradientFill.h"
#include "elements/DgHatchPatterns.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgLinearElements.h"

namespace
{
class BytesPattern : public OdRxObject
{
public:
  std::vector<OdUInt8> bytes;
};

class BytesCodec : public OdDgPatternLinkageCodec
{
public:
  bool read(const OdUInt8* linkage, std::size_t size, OdDgHatchPatternEntry& out) const override
  {
    if (size < 5)
      return false;
    OdSmartPtr<BytesPattern> p = OdRxObjectImpl<BytesPattern>::createObject();
    p->bytes.assign(linkage + 4, linkage + size);
    out.type = static_cast<OdDgHatchPatternEntry::Type>(linkage[4] % 5);
    out.pattern = p;
    return true;
  }
  std::vector<OdUInt8> write(const OdDgHatchPatternEntry& entry) const override
  {
    return static_cast<const BytesPattern*>(entry.pattern.get())->bytes;
  }
  void scale(OdDgHatchPatternEntry&, double) const override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static OdDgModuleScope module;
  static BytesCodec codec;
  odDgSetPatternLinkageCodec(&codec);
  OdDgLinkageMultimap area;
  area.fromRawArea(data, size);
  for (const auto& entry : area.store())
  {
    const OdDgLinkageBytes& b = entry.second;
    OdDgGradientFill g;
    if (odDgReadGradientLinkage(b.data(), b.size(), g))
    {
      std::vector<OdUInt8> again(4, 0);
      const std::vector<OdUInt8> d = odDgGradientLinkageData(g);
      again.insert(again.end(), d.begin(), d.end());
      OdDgGradientFill back;
      if (!odDgReadGradientLinkage(again.data(), again.size(), back) || !(back == g))
        __builtin_trap();
    }
    OdDgElementIdDependency dep;
    if (odDgReadElementIdDependency(b, dep) && dep.roots.size() * 8 > b.size())
      __builtin_trap();
  }
  try
  {
    OdSmartPtr<OdDgGraphicsElement> e = OdDgGraphicsElement::cast(OdDgShape2d::desc()->create().get());
    for (const auto& entry : area.store())
      if (entry.second.size() >= 4)
        e->addRawLinkage(entry.first, entry.second.data() + 4, entry.second.size() - 4);
    e->getFillType();
    e->getFillColor();
    e->getGradient();
    e->getMaterialName();
    const std::size_t n = e->getHatchPatternCount();
    if (n)
      e->writeHatchPatterns();
    e->setFillType(size % 3);
    OdDgByteArray record;
    e->writeRecord(record);
  }
  catch (const OdError&)
  {
  }
  odDgSetPatternLinkageCodec(nullptr);
  return 0;
}
