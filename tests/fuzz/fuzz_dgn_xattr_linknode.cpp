// Link-node X-attributes over untrusted bytes: the first byte picks whether
// the rest is the stored X-attribute data (compressed or plain UTF-16 XML)
// or the XML text itself. Whatever node is read must write a document that
// reads back into the same document text, and monikers of any text parse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "extensions/DgExtensionClasses.h"
#include "linkages/DgLinkNodeXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const std::vector<OdUInt8> rest(data + 1, data + size);
  OdString text;
  if (data[0] & 1)
    text = odDgReadXmlXAttributeText(rest);
  else
    text = OdString(std::string(rest.begin(), rest.end()), CP_UTF_8);

  OdDgLinkNodeDocument doc;
  if (!readLinkNodeXml(text, doc) || !doc.node)
    return 0;
  const OdString once = writeLinkNodeXml(doc);
  OdDgLinkNodeDocument back;
  if (!readLinkNodeXml(once, back))
    abort();
  if (!(writeLinkNodeXml(back) == once))
    abort();

  OdString file, path;
  bool relative = false;
  parseMoniker(text, file, path, relative);

  OdDgLinkNodePtr node;
  std::vector<OdInt32> ids;
  odDgLinkNodeXmlCodec().decode(OdDgByteArray(rest.begin(), rest.end()), node, ids);
  return 0;
}
