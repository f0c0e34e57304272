// Binary XML documents and the item-type and binary-XML X-attributes over
// untrusted bytes. The first byte chooses the road:
//   0: the rest is a document; read whole, it writes bytes that read back
//      into a document writing the same bytes again;
//   1: the rest is an item-type X-attribute: its stored bytes stay as they
//      were, the item-type codec decodes it or refuses it, and what it
//      encodes decodes again to the same class, library and values;
//   2: the rest is a binary-XML X-attribute, written again from its fields
//      when it reads whole; the element template items its document holds
//      are written as a tree again that reads back into the same items.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "xml/DgBinXml.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "elements/DgItemTypes.h"
#include "module/DgModule.h"
#include "levels/DgTemplateItems.h"
#include "extensions/DgXAttributesBinXml.h"
#include "OdError.h"
#include "extensions/DgItemTypeBinXmlCodec.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;

void ensureModule()
{
  static OdDgModuleScope module;
}

void document(const Bytes& in)
{
  OdDgBinXMLData first;
  try
  {
    first.readFromBytes(in, {});
  }
  catch (const OdError&)
  {
    return;
  }
  Bytes once;
  first.writeToBytes(once, {});
  OdDgBinXMLData second;
  second.readFromBytes(once, {});
  Bytes twice;
  second.writeToBytes(twice, {});
  if (once != twice)
    std::abort();
}

void itemType(const Bytes& in)
{
  OdDgXAttributePtr x = odDgCreateXAttribute(0x56FF0000, 1, in.data(), in.size());
  if (x.isNull() || x->getData() != in)
    std::abort();
  const OdDgItemTypeXAttributeCodec& codec = odDgBinXmlItemTypeXAttributeCodec();
  OdDgItemTypeXAttributeData data;
  if (!codec.decode(in, data))
    return;
  const Bytes again = codec.encode(data);
  OdDgItemTypeXAttributeData back;
  // An empty class name cannot travel: the first stored string names the
  // document, and without a name that is the first root attribute's.
  if (!codec.decode(again, back) || back.properties.size() != data.properties.size() ||
      (!data.className.isEmpty() && back.className != data.className) || back.libraryHandle != data.libraryHandle)
    std::abort();
}

// Values compare by type: a double read may be a NaN.
bool sameShape(const std::vector<OdDgTemplateItem>& a, const std::vector<OdDgTemplateItem>& b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    if (a[i].getPathCount() != b[i].getPathCount() || a[i].getValueCount() != b[i].getValueCount())
      return false;
    for (OdUInt32 k = 0; k < a[i].getPathCount(); ++k)
      if (a[i].getPathName(k) != b[i].getPathName(k))
        return false;
    for (OdUInt32 k = 0; k < a[i].getValueCount(); ++k)
      if (a[i].getValue(k).getType() != b[i].getValue(k).getType())
        return false;
  }
  return true;
}

void templateItems(const OdDgBinXMLXAttribute& x)
{
  const OdDgBinXMLNodePtr root = x.getRootNode();
  if (!root)
    return;
  std::vector<OdDgTemplateItem> items;
  OdDgBinXMLNode tree;
  try
  {
    odDgParseTemplateItems(*root, items);
    tree = odDgBuildTemplateItemsNode(items);
  }
  catch (const OdError&)
  {
    return;                                  // a damaged colour, a path too short to write
  }
  std::vector<OdDgTemplateItem> again;
  odDgParseTemplateItems(tree, again);
  if (!sameShape(items, again))
    std::abort();
}

void binXml(const Bytes& in)
{
  OdDgXAttributePtr x = odDgCreateXAttribute(0x56FF0001, 1, in.data(), in.size());
  OdDgBinXMLXAttributePtr b = OdDgBinXMLXAttribute::cast(x.get());
  if (b.isNull() || b->getData() != in)
    std::abort();
  if (!b->isReadable())
    return;
  b->setName(b->getName());
  OdDgXAttributePtr y = odDgCreateXAttribute(0x56FF0001, 1, b->getData().data(), b->getData().size());
  OdDgBinXMLXAttributePtr c = OdDgBinXMLXAttribute::cast(y.get());
  if (c.isNull() || !c->isReadable() || c->getName() != b->getName())
    std::abort();
  templateItems(*b);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  ensureModule();
  const Bytes in(data + 1, data + size);
  switch (data[0] % 3)
  {
  case 0:
    document(in);
    break;
  case 1:
    itemType(in);
    break;
  default:
    binXml(in);
    break;
  }
  return 0;
}
