/*
 * Collects attribute replacements into records and finds the record for a block reference. Names
 * are trimmed and lower-cased before they reach the index, which maps them to positions in the
 * record list. AddAttribute first offers a pair to the records that match and appends a new record
 * when none takes it. Positions stay valid because records are appended, not removed or reordered.
 */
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
  // A record for handle "2F" takes reference "2f", but not a reference with an empty handle.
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
  // A tag given again replaces the earlier value.
  attributes[trimmedTag] = trimmedValue;
  return true;
}

std::vector<std::size_t> CBlockAttributes::MatchingRecords(const NameIndex& index,
                                                          const std::string& handle) const
{
  std::vector<std::size_t> positions = index.anyHandle;
  if (!handle.empty()) {
    std::string key = handle;
    toLowerCase(key);
    const auto found = index.byHandle.find(key);
    if (found != index.byHandle.end()) {
      positions.insert(positions.end(), found->second.begin(), found->second.end());
      // Positions grow with creation, so sorting restores that order: {0, 3} without a handle and
      // {1} with it become {0, 1, 3}.
      std::sort(positions.begin(), positions.end());
    }
  }
  return positions;
}

void CBlockAttributes::AddAttribute(std::string blockName, std::string handle, std::string tag,
                                    std::string value)
{
  blockName = normalisedBlockName(blockName);
  const auto known = m_index.find(blockName);
  bool updated = false;
  if (known != m_index.end()) {
    // Every matching record takes the pair: a handle-less record and one for
    // this very handle may both exist, and both describe this reference.
    for (const std::size_t position : MatchingRecords(known->second, handle))
      updated = records[position].SetAttribute(blockName, handle, tag, value) || updated;
  }
  // A record without a handle therefore absorbs later pairs that name one, and no separate record
  // is made for them.
  if (updated)
    return;
  trim(tag);
  trim(value);
  // Tested before the index is written below: that insertion may rehash the map and invalidate the
  // iterator.
  if (known == m_index.end())
    blockNames.push_back(blockName);
  NameIndex& index = m_index[blockName];
  if (handle.empty()) {
    // The size now is the position the new record takes at the end of this method; nothing may be
    // appended in between.
    index.anyHandle.push_back(records.size());
  } else {
    std::string key = handle;
    toLowerCase(key);
    index.byHandle[key].push_back(records.size());
  }
  CBlockAttributeRecord record;
  record.blockName = blockName;
  record.handle = handle;
  record.attributes[tag] = value;
  records.push_back(std::move(record));
}

bool CBlockAttributes::HasBlockName(std::string name) const
{
  return m_index.count(normalisedBlockName(name)) > 0;
}

const CBlockAttributeRecord* CBlockAttributes::FindRecord(const std::string& blockName,
                                                          const std::string& handle) const
{
  const auto found = m_index.find(normalisedBlockName(blockName));
  if (found == m_index.end())
    return nullptr;
  const std::vector<std::size_t> positions = MatchingRecords(found->second, handle);
  // The pointer goes into the vector, so a later AddAttribute that appends a record can invalidate
  // it.
  return positions.empty() ? nullptr : &records[positions.front()];
}
