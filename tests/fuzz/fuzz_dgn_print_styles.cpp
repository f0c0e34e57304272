// The print style document over untrusted bytes. The first byte chooses the
// road:
//   even: the rest is the document as XML text (UTF-8), which becomes the
//         stored bytes of a new document X-attribute;
//   odd:  the rest is the stored bytes of a document X-attribute as a file
//         holds them (header, encoding, maybe compressed).
// Either way the bytes go onto a print style element, whose record reads
// the settings from them and, one setting touched, writes its document
// again. The written bytes then go round the same way. Reading a document
// may leave items in the record that a later read takes (a second item of
// a key whose first one held a value that is not written), so the writes
// settle one kept item at a time: each round keeps no more items than the
// one before, and after as many rounds as the first one kept (and two for
// the numbers' rounding) a round writes exactly the bytes it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "extensions/DgExtensionClasses.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "printstyles/DgPrintStyleTableRecord.h"
#include "printstyles/DgPrintStyleTableRecordImpl.h"
#include "xml/DgProcessedXml.h"
#include "OdError.h"

namespace
{
typedef OdDgPrintStyleTableRecord R;

void ensureModule()
{
  static OdDgModuleScope module;
}

std::size_t keptItems(const OdDgPrintStyleTableRecordImpl& r)
{
  std::size_t n = r.topLevelItems.size();
  for (const auto& section : r.sectionItems)
    n += section.second.size();
  return n;
}

struct Round
{
  OdDgByteArray written;
  std::size_t kept = 0;
  bool wrote = false;
};

// One element: the bytes as its document, read, one setting changed and
// changed back so that the document is built again, written.
Round round(const OdDgByteArray& stored)
{
  Round out;
  OdDgPrintStyleTableRecordPtr record = R::createObject();
  try
  {
    record->addXAttribute(R::kDocumentHandlerId, 0, stored);
  }
  catch (const OdError&)
  {
    return out;                    // an X-attribute set past its limits
  }
  record->readXmlData();
  const OdDgPrintStyleTableRecordImpl& settings = record->impl();
  out.kept = keptItems(settings);
  // Every getter answers on whatever the document held.
  (void)record->getAreaSettings().getFencePoints();
  (void)record->getModelNames();
  (void)record->getLevelOverrides();
  const bool wasDefault = record->getDefaultStyle();
  record->setDefaultStyle(!wasDefault);
  record->setDefaultStyle(wasDefault);
  try
  {
    record->writeXmlData();
  }
  catch (const OdError&)
  {
    return out;                    // a document past the X-attribute's cap
  }
  const std::vector<OdDgXAttributeEntry> documents = record->getXAttributes(R::kDocumentHandlerId);
  if (documents.size() != 1)
    std::abort();
  out.written.assign(documents.front().data.begin(), documents.front().data.end());
  out.wrote = true;
  // Written, the record is no longer modified; a second write leaves the
  // document as it is.
  if (record->isSettingsModified())
    std::abort();
  record->writeXmlData();
  if (record->getXAttributes(R::kDocumentHandlerId).front().data != documents.front().data)
    std::abort();
  return out;
}

OdDgByteArray fromText(const std::string& text)
{
  OdSmartPtr<OdDgPrintStyleXAttribute> x = OdDgPrintStyleXAttribute::cast(OdDgPrintStyleXAttribute::desc()->create());
  OdDgProcessedXmlItemList tree;
  parseXmlToItemList(OdString(text, CP_UTF_8), tree, true);
  x->setItemList(tree);
  const std::vector<OdUInt8>& data = x->getData();
  return OdDgByteArray(data.begin(), data.end());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  ensureModule();
  OdDgByteArray stored;
  if (data[0] % 2 == 0)
    stored = fromText(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  else
    stored.assign(data + 1, data + size);
  if (stored.empty())
    return 0;
  Round previous = round(stored);
  if (!previous.wrote)
    return 0;
  const std::size_t rounds = previous.kept + 2;
  for (std::size_t i = 0;; ++i)
  {
    const Round next = round(previous.written);
    // What the record writes it can read and write again.
    if (!next.wrote || next.kept > previous.kept)
      std::abort();
    if (next.written == previous.written)
      break;
    if (i == rounds)
      std::abort();
    previous = next;
  }
  return 0;
}
