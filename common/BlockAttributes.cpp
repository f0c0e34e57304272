#include "BlockAttributes.h"

#include <algorithm>

#include "TextConversion.h"
#include "TextLists.h"

namespace {

std::string normalisedBlockName(std::string name)
{
  trim(name);
  toLowerCase(name);
  return name;
}

} // namespace

bool CBlockAttributeRecord::Matches(const std::string& name, const std::string& referenceHandle) const
{
  if (!equalsIgnoreCase(blockName, name))
    return false;
  return handle.empty() || equalsIgnoreCase(handle, referenceHandle);
}

bool CBlockAttributeRecord::SetAttribute(const std::string& name, const std::string& referenceHandle,
                                         const std::string& tag, const std::string& value)
{
  if (!Matches(name, referenceHandle))
    return false;
  std::string trimmedTag = tag;
  std::string trimmedValue = value;
  trim(trimmedTag);
  trim(trimmedValue);
  attributes[trimmedTag] = trimmedValue;
  return true;
}

void CBlockAttributes::AddAttribute(std::string blockName, std::string handle, std::string tag,
                                    std::string value)
{
  blockName = normalisedBlockName(blockName);
  const bool known = HasBlockName(blockName);
  bool updated = false;
  if (known) {
    // Every matching record takes the pair: a handle-less record and one for
    // this very handle may both exist, and both describe this reference.
    for (CBlockAttributeRecord& record : records)
      updated = record.SetAttribute(blockName, handle, tag, value) || updated;
  }
  if (updated)
    return;
  trim(tag);
  trim(value);
  if (!known)
    blockNames.push_back(blockName);
  CBlockAttributeRecord record;
  record.blockName = blockName;
  record.handle = handle;
  record.attributes[tag] = value;
  records.push_back(std::move(record));
}

bool CBlockAttributes::HasBlockName(std::string name) const
{
  name = normalisedBlockName(name);
  return std::find(blockNames.begin(), blockNames.end(), name) != blockNames.end();
}

const CBlockAttributeRecord* CBlockAttributes::FindRecord(const std::string& blockName,
                                                          const std::string& handle) const
{
  if (!HasBlockName(blockName))
    return nullptr;
  std::string name = normalisedBlockName(blockName);
  for (const CBlockAttributeRecord& record : records)
    if (record.Matches(name, handle))
      return &record;
  return nullptr;
}
