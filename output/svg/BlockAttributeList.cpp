/*
 * Collects the tag and value pairs of block attributes in one shared list, grouped by block name
 * regardless of letter case. Adding trims and filters each pair, then appends it to the name's
 * entry or starts a new one. The lookups walk the entries and stop at the first whose name
 * matches.
 */
#include "BlockAttributeList.h"

#include <algorithm>

#include "CommonRoutines.h"

BlockAttributeList blockAttributeList;

namespace
{
OdString WithoutTrailingSpace(const OdString& text)
{
  OdString copy(text);
  copy.trimRight();
  return copy;
}
} // namespace

bool BlockAttributeEntry::MatchesName(const std::string& other) const
{
  return equalsIgnoreCase(name, other);
}

int BlockAttributeEntry::AttributeCount(const std::string& other) const
{
  return MatchesName(other) ? static_cast<int>(pairs.size()) : 0;
}

// True means the name matched, not that the tag was found: with an unknown tag, value keeps what
// the caller put there. Of repeated tags the first added wins.
bool BlockAttributeEntry::FindValue(const std::string& other, const OdString& tag, std::string& value) const
{
  if (!MatchesName(other))
    return false;
  for (const auto& pair : pairs)
  {
    if (pair.first.compare(tag) == 0)
    {
      value = odStringToUtf8(pair.second);
      break;
    }
  }
  return true;
}

int BlockAttributeList::Add(const std::string& name, const OdString& tag, const OdString& value)
{
  const OdString cleanTag = WithoutTrailingSpace(tag);
  const OdString cleanValue = WithoutTrailingSpace(value);
  // Blank values and a lone "." are not stored, so ". " is dropped too; a block with only such
  // values gets no entry.
  if (cleanValue.isEmpty() || cleanValue.compare(L".") == 0)
    return 1;
  // References of one block usually arrive one after the other, so the entry
  // added last is the likeliest match.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
  {
    if (it->MatchesName(name))
    {
      it->pairs.emplace_back(cleanTag, cleanValue);
      return 0;
    }
  }
  BlockAttributeEntry entry;
  entry.name = name;
  entry.pairs.emplace_back(cleanTag, cleanValue);
  entries.push_back(std::move(entry));
  return 0;
}

bool BlockAttributeList::FindValue(const std::string& name, const OdString& tag, std::string& value) const
{
  for (const BlockAttributeEntry& entry : entries)
  {
    if (entry.FindValue(name, tag, value))
      return true;
  }
  return false;
}

bool BlockAttributeList::CountFor(const std::string& name, int& count) const
{
  count = 0;
  for (const BlockAttributeEntry& entry : entries)
  {
    if (entry.MatchesName(name))
    {
      count = entry.AttributeCount(name);
      return true;
    }
  }
  return false;
}

bool BlockAttributeList::FindEntry(const std::string& name, BlockAttributeEntry& found) const
{
  for (const BlockAttributeEntry& entry : entries)
  {
    if (entry.MatchesName(name))
    {
      // The caller gets a copy, which later additions don't reach; without a match it stays
      // untouched.
      found = entry;
      return true;
    }
  }
  return false;
}

