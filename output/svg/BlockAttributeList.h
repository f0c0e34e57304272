#pragma once
// The block attribute list and the box operations that the SVG writers share.
//
// While the vectorization bridge walks block references it collects each
// reference's attribute tags and values under a key (the reference's handle or
// the block's name); the SVG block writer later reads the count and the values
// of the block it writes. The box operations collect the extents of a block's
// geometry for the node path of the viewer's clickable rooms.

#include <string>
#include <utility>
#include <vector>

#include "DrawRecords.h"
#include "OdString.h"

struct BlockAttributeEntry
{
  // The key under which the bridge collected the block (UTF-8).
  std::string name;
  // (tag, value) pairs in the order they were collected.
  std::vector<std::pair<OdString, OdString>> pairs;

  // The entry's name equals the given one ignoring ASCII case.
  bool MatchesName(const std::string& other) const;
  // The number of pairs when the name matches, else 0.
  int AttributeCount(const std::string& other) const;
  // False when the name does not match. Otherwise true; the value of the first
  // pair whose tag equals the tag exactly is stored as UTF-8 in value, which is
  // left unchanged when no tag matches.
  bool FindValue(const std::string& other, const OdString& tag, std::string& value) const;
};

class BlockAttributeList
{
public:
  // Used by the bridge: stores (tag, value), both without trailing white
  // space, under the entry of that name (ignoring case; the entry added last
  // is tried first) or under a new entry: 0. An empty value or "." is not
  // stored: 1.
  int Add(const std::string& name, const OdString& tag, const OdString& value);

  // BlockAttributeEntry::FindValue on the entries in order; true at the first
  // entry whose name matches.
  bool FindValue(const std::string& name, const OdString& tag, std::string& value) const;
  // count := 0, then the attribute count of the first matching entry (true);
  // false when no entry matches.
  bool CountFor(const std::string& name, int& count) const;
  // Copies the first matching entry; false when none matches.
  bool FindEntry(const std::string& name, BlockAttributeEntry& entry) const;

  void Clear() { entries.clear(); }
  const std::vector<BlockAttributeEntry>& Entries() const { return entries; }

private:
  std::vector<BlockAttributeEntry> entries;
};

// The one list of the run, filled by the bridge, read by the SVG block writer.
extern BlockAttributeList blockAttributeList;

