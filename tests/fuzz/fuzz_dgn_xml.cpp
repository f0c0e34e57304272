// The processed-XML reader and printer and the XML, processed-XML and zipped
// X-attribute kinds over untrusted bytes. The first byte chooses the road:
//   even: the rest is XML text (UTF-8), parsed with white space condensed
//         or kept (bit 1), printed, parsed again; the second tree must print
//         the same text as the first;
//   odd:  the rest is the stored bytes of an X-attribute of one of the XML
//         kinds (bits 1-2 pick the kind); its bytes must go back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "DgExtensionRegistries.h"
#include "DgModule.h"
#include "DgProcessedXml.h"
#include "OdError.h"

namespace
{
void ensureModule()
{
  static OdDgModuleScope module;
}

void xmlText(const std::string& text, bool condense)
{
  OdDgProcessedXmlItemList tree;
  parseXmlToItemList(OdString(text, CP_UTF_8), tree, condense);
  // Typed getters never fail on any text (the time stamp reports a count
  // out of range by throwing OdError).
  for (unsigned i = 0; i < tree.size(); ++i)
  {
    const OdDgProcessedXmlItem& item = tree.at(i);
    (void)item.getDouble();
    (void)item.getInt();
    (void)item.getInt64();
    (void)item.getPoint3d();
    (void)item.getDecodedText();
    (void)item.matchText(L"true", L"false", false);
    try
    {
      (void)item.getTimeStamp();
    }
    catch (const OdError&)
    {
    }
  }
  if (tree.getName().isEmpty())
    return;
  OdString first;
  writeItemListToXml(first, tree);
  OdDgProcessedXmlItemList again;
  parseXmlToItemList(first, again, condense);
  OdString second;
  writeItemListToXml(second, again);
  // Condensing may still change text on the second pass; kept white space
  // must print the same.
  if (!condense && first != second)
    std::abort();
  OdDgProcessedXmlItemList merged(tree);
  again.mergeInto(merged);
}

void xAttribute(const uint8_t* data, size_t size, int kind)
{
  static const OdUInt32 handlers[] = {0x57080000, 0x571A0001, 0x58EA1001, 0x56F50000};
  const OdUInt32 handler = handlers[kind & 3];
  OdDgXAttributePtr x = odDgCreateXAttribute(handler, 1, data, size);
  if (x.isNull())
    std::abort();
  if (x->getData() != std::vector<OdUInt8>(data, data + size))
    std::abort();
  if (OdSmartPtr<OdDgProcessedXmlXAttribute> p = OdDgProcessedXmlXAttribute::cast(x.get()))
  {
    OdDgProcessedXmlItemList copy = p->itemList();
    p->setItemList(copy);
  }
  if (OdSmartPtr<OdDgZippedXAttribute> z = OdDgZippedXAttribute::cast(x.get()))
  {
    const std::vector<OdUInt8> plain = z->getUnzippedData();
    z->setUnzippedData(plain);
    OdDgXAttributePtr back = odDgCreateXAttribute(handler, 1, z->getData().data(), z->getData().size());
    if (OdDgZippedXAttribute::cast(back.get())->getUnzippedData() != plain)
      std::abort();
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  ensureModule();
  const uint8_t road = data[0];
  if (road % 2 == 0)
    xmlText(std::string(reinterpret_cast<const char*>(data + 1), size - 1), (road & 2) != 0);
  else
    xAttribute(data + 1, size - 1, road >> 1);
  return 0;
}
