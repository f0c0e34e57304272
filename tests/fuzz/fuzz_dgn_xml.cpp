// The processed-XML reader and printer and the XML, processed-XML and zipped
// X-attribute kinds over untrusted bytes. The first byte chooses the road:
//   even: the rest is XML text (UTF-8), parsed with white space condensed
//         or kept (bit 1), printed, parsed again; the second tree must print
//         the same text as the first;
//   odd:  the rest is the stored bytes of an X-attribute of one of the XML
//         or binary kinds (bits 1-4 pick the kind); its bytes must go back
//         unchanged, and written again from its fields it must read back
//         the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "xml/DgProcessedXml.h"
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

// Rewrites the bytes of the binary kinds from their fields.
void touch(OdDgXAttribute* x)
{
  if (OdSmartPtr<OdDgColorBookXAttribute> book = OdDgColorBookXAttribute::cast(x))
  {
    if (book->getEntryCount())
      book->setEntry(0, book->getEntry(0));
    (void)book->getEntry(book->getEntryCount());
  }
  if (OdSmartPtr<OdDgTerrainInfoXAttribute> info = OdDgTerrainInfoXAttribute::cast(x))
    info->setSpareA(info->getSpareA());
  if (OdSmartPtr<OdDgAcsXAttribute> acs = OdDgAcsXAttribute::cast(x))
    acs->setAcsType(acs->getAcsType());
  if (OdSmartPtr<OdDgTemplateHeaderXAttribute> h = OdDgTemplateHeaderXAttribute::cast(x))
    h->setTemplateValue1(h->getTemplateValue1());
  if (OdSmartPtr<OdDgMatProjectionXAttribute> m = OdDgMatProjectionXAttribute::cast(x))
    m->setProjectionMode(m->getProjectionMode());
  if (OdSmartPtr<OdDgTerrainTransformationXAttribute> t = OdDgTerrainTransformationXAttribute::cast(x))
    t->setTransformation(t->getTransformation());
}

void xAttribute(const uint8_t* data, size_t size, int kind)
{
  static const OdUInt32 handlers[] = {0x57080000, 0x571A0001, 0x58EA1001, 0x56F50000,
                                      0x57040000, 0x57090000, 0x58EC012C, 0x58EC014E,
                                      0x58EC0064, 0x587A0000, 0x57170001, 0x56DF0002,
                                      0x583B0001, 0x583B0004, 0x56EC0000, 0x57020000};
  const OdUInt32 handler = handlers[kind & 15];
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
    const std::vector<OdUInt8> plain = z->getData();
    z->setData(plain);
    OdDgXAttributePtr back = odDgCreateXAttribute(handler, 1, z->OdDgXAttribute::getData().data(), z->OdDgXAttribute::getData().size());
    // An empty payload leaves a kind with its payload of a new one, so only
    // bytes that are there must come back.
    if (!plain.empty() && OdDgZippedXAttribute::cast(back.get())->getData() != plain)
      std::abort();
  }
  // Written from its fields, a kind settles after one more read: what it
  // then writes reads back into fields that write the same bytes. (One
  // round may still change bytes: an empty terrain box reads as the box of
  // its two corners.)
  touch(x.get());
  std::vector<OdUInt8> written = x->getData();
  for (int round = 0; round < 2; ++round)
  {
    OdDgXAttributePtr again = odDgCreateXAttribute(handler, 1, written.data(), written.size());
    touch(again.get());
    if (round == 1 && again->getData() != written)
      std::abort();
    written = again->getData();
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
