#pragma once
// Replacement texts for block attributes, filled from the "Blocks" section of
// the JSON parameter file and applied by the conversion driver to every block
// reference it visits. A record holds the replacements for one block name and,
// optionally, one reference handle; a record without a handle serves every
// reference of its block.

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

struct CBlockAttributeRecord
{
  std::string blockName;                          // trimmed, ASCII lower case
  std::string handle;                             // as given; empty: every reference
  std::map<std::string, std::string> attributes;  // trimmed tag -> trimmed value

  // Block names compare ignoring case; an empty record handle matches any handle.
  bool Matches(const std::string& name, const std::string& referenceHandle) const;
  // Stores the pair when the record matches; false (and no change) otherwise.
  bool SetAttribute(const std::string& name, const std::string& referenceHandle,
                    const std::string& tag, const std::string& value);
};

// Filled only through AddAttribute (the lists below are public for reading):
// an index by block name and handle keeps every operation independent of the
// number of records, so a parameter file with many thousands of blocks is
// read in linear time.
class CBlockAttributes
{
public:
  void AddAttribute(std::string blockName, std::string handle, std::string tag, std::string value);
  bool HasBlockName(std::string name) const;
  int RecordCount() const { return static_cast<int>(records.size()); }
  // The first record, in creation order, that matches the reference; null when none.
  const CBlockAttributeRecord* FindRecord(const std::string& blockName,
                                          const std::string& handle) const;

  std::vector<std::string> blockNames;            // each name once, in order of first record
  std::vector<CBlockAttributeRecord> records;     // in creation order

private:
  // Positions in `records` of one block name's records, in creation order:
  // those without a handle, and those with one by the handle in lower case.
  struct NameIndex
  {
    std::vector<std::size_t> anyHandle;
    std::unordered_map<std::string, std::vector<std::size_t>> byHandle;
  };
  // The positions of the records that Matches holds for, in creation order.
  std::vector<std::size_t> MatchingRecords(const NameIndex& index, const std::string& handle) const;

  std::unordered_map<std::string, NameIndex> m_index;  // by trimmed, lower-case name
};
