// Any bytes as a compound file: the kit must refuse them with a code or open
// them, and an opened file must list and read whole without reading out of
// bounds. Its summary streams are parsed as property sets, and the tree is
// written again: what the writer makes of any tree must open.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "../platform_cfb/CfbMemoryBlock.h"
#include "OdCompoundFile.h"
#include "OdError.h"
#include "OdPropertySet.h"

namespace
{
int open(std::vector<std::uint8_t>* bytes, int mode, CfbFile** file)
{
  SSRWIS* block = memoryBlock(bytes);
  const int result = openStructuredStorageEx(block, mode, file);
  if (result != kCfbOk)
  {
    block->close(block);
    std::free(block);
  }
  return result;
}

void parseProperties(const std::vector<std::uint8_t>& bytes)
{
  // The whole-stream readers; what they take must write and read back.
  try
  {
    OdPropertyMap props;
    std::map<OdUInt32, OdString> names;
    if (odReadSummaryInformation(bytes.data(), bytes.size(), props, names))
    {
      std::vector<std::uint8_t> written;
      odWriteSummaryInformation(props, names, written);
      OdPropertyMap again;
      std::map<OdUInt32, OdString> namesAgain;
      if (!odReadSummaryInformation(written.data(), written.size(), again, namesAgain) || !(again == props))
        std::abort();
    }
  }
  catch (const OdError&)
  {
  }
  try
  {
    OdDocumentSummary doc;
    if (odReadDocumentSummaryInformation(bytes.data(), bytes.size(), doc))
    {
      std::vector<std::uint8_t> written;
      odWriteDocumentSummaryInformation(doc, written);
      OdDocumentSummary again;
      if (!odReadDocumentSummaryInformation(written.data(), written.size(), again))
        std::abort();
    }
  }
  catch (const OdError&)
  {
  }
  try
  {
    OdByteReader reader(bytes.data(), bytes.size());
    OdPropertySetHeader header;
    if (!odReadPropertySetHeader(reader, header))
      return;
    for (const auto& section : header.sections)
    {
      OdUInt32 size = 0;
      std::vector<OdPropertySectionEntry> entries;
      odReadPropertySection(reader, section.second, size, entries);
      for (const OdPropertySectionEntry& e : entries)
      {
        const std::size_t at = std::size_t(section.second) + e.offset;
        if (at > bytes.size())
          continue;
        reader.seek(at);
        if (e.id == 0)
        {
          std::vector<std::pair<OdUInt32, OdString>> names;
          odReadUserDefinedDictionary(reader, 1200, names);
        }
        else
        {
          OdPropertyValue value;
          odReadPropertyValue(reader, value);
        }
      }
    }
  }
  catch (const OdError&)
  {
  }
}

std::size_t walk(CfbStorage* storage, int depth)
{
  EntryInfo* entries = nullptr;
  OdUInt32 count = 0;
  if (listStorageEntries(storage, &entries, &count) != kCfbOk)
    std::abort();
  std::size_t total = count;
  for (OdUInt32 i = 0; i < count; ++i)
  {
    if (entries[i].kind == kCfbStorageKind && depth < 64)
    {
      CfbStorage* child = nullptr;
      if (openStorageEntry(storage, entries[i].name, &child) == kCfbOk)
      {
        total += walk(child, depth + 1);
        closeStorageEntry(&child);
      }
    }
    else if (entries[i].kind == kCfbStreamKind)
    {
      CfbStream* stream = nullptr;
      if (openStreamEntry(storage, entries[i].name, &stream) != kCfbOk)
        continue;
      OdUInt64 left = 0;
      getStreamBytesLeft(stream, &left);
      if (left != entries[i].size)
        std::abort();
      std::vector<std::uint8_t> data(static_cast<std::size_t>(left));
      OdUInt32 n = OdUInt32(left);
      if (readStreamBytes(stream, data.data(), &n) != kCfbOk || n != left)
        std::abort();
      if (entries[i].name[0] == 5)
        parseProperties(data);
      closeStreamEntry(&stream);
    }
  }
  freeEntryInfo(&entries, count);
  return total;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::vector<std::uint8_t> bytes(data, data + size);
  CfbFile* file = nullptr;
  if (open(&bytes, kCfbReadWrite, &file) != kCfbOk)
    return 0;
  CfbStorage* root = nullptr;
  if (getRootStorage(file, &root) != kCfbOk)
    std::abort();
  walk(root, 0);
  // A change makes the close write the whole tree back into `bytes`.
  CfbStream* marker = nullptr;
  if (createStreamEntry(root, L"fuzz-marker", &marker) == kCfbOk)
    closeStreamEntry(&marker);
  if (closeStructuredStorage(&file) != kCfbOk)
    return 0;
  CfbFile* again = nullptr;
  if (open(&bytes, kCfbRead, &again) != kCfbOk)
    std::abort();                      // the writer made a file its own reader refuses
  getRootStorage(again, &root);
  walk(root, 0);
  closeStructuredStorage(&again);
  return 0;
}
