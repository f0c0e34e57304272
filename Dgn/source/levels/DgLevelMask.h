// Level masks (element type 99): which levels one view shows, for the file
// itself or for one reference attachment. Visibility is kept as one bit per
// level entry id in the mask's own fields and, on masks that have them, as
// two-bit name states (visible, undetermined) per entry of the database's
// level-mask index table, kept in attribute linkage 0x5710. Name states,
// where present and determined, take precedence over the entry-id bits.
#pragma once

#include <cstddef>
#include <vector>

#include "elements/DgElement.h"
#include "OdPlatformTypes.h"
#include "OdResult.h"

class OdDgLevelMaskImpl
{
public:
  static constexpr OdUInt16 kNameStatesLinkageId = 0x5710;
  // The entry-id bits never grow past this entry id: a level with a larger
  // one (files carry 0xFFFFFFFF for levels without an id) would otherwise
  // cost half a gigabyte of bits. Such levels count as uncovered.
  static constexpr OdUInt32 kMaxBitEntryId = 0x100000;
  // Three-way answers.
  enum Visibility
  {
    kUndetermined = 0,
    kVisible = 1,
    kHidden = 2
  };

  // The mask's own fields after the element header. OdError(eEndOfFile)
  // when the data end early or cannot hold the bit words their level count
  // claims; the mask then keeps what was read before.
  void readFields(const OdUInt8* data, std::size_t size);
  // eInvalidIndex (thrown) when the word array is shorter than the level
  // count says.
  void writeFields(OdDgByteArray& out) const;

  // The name-state linkage data (after its 4-byte linkage header). The
  // error code of a linkage that ends early; the mask then has no name
  // states.
  OdResult loadNameStates(const OdUInt8* data, std::size_t size);
  // The whole linkage (header with id 0x5710, data, zero padding).
  OdDgLinkageBytes storeNameStates() const;
  // Reads the first name-state linkage of an element, if any.
  OdResult loadNameStates(const OdDgElement& element);

  OdUInt16 getViewIndex() const { return m_viewIndex; }
  // eInvalidInput above 7.
  OdResult setViewIndex(OdUInt16 index);
  OdUInt64 getLevelTableHandle() const { return m_attachHandle; }
  void setLevelTableHandle(OdUInt64 handle) { m_attachHandle = handle; }
  OdUInt32 getLevelCount() const { return m_levelCount; }
  const std::vector<OdUInt16>& bitWords() const { return m_bits; }

  // Entry-id bits. Entry id 0 and ids past the level count are visible
  // unless `hideUncovered`.
  bool getLevelBit(OdUInt32 entryId, bool hideUncovered) const;
  // Entry id 0 (and ids past the cap above) change nothing; the bits grow
  // with visible words as needed.
  void setLevelBit(OdUInt32 entryId, bool visible);

  // Name states by 1-based index-table index.
  bool hasNameStates() const { return m_hasNameStates; }
  bool nameStatesModified() const { return m_nameStatesModified; }
  OdUInt32 getCoveredCount() const { return m_covered; }
  OdUInt32 getStateWordCount() const { return m_stateWordCount; }
  // Index 0 answers hidden with `hideUncovered`, else undetermined; an
  // uncovered index, a missing word or the undetermined bit: undetermined.
  Visibility getNameState(OdUInt32 index, bool hideUncovered) const;
  // Index 0 changes nothing. Grows the state words (new words all
  // undetermined) and the covered count as needed.
  void setNameState(OdUInt32 index, bool visible);
  // Starts empty name states covering `covered` index entries, all
  // undetermined.
  void createNameStates(OdUInt32 covered);
  // Widens existing name states to cover `covered` index entries, the new
  // ones undetermined; a smaller count changes nothing.
  void coverIndexes(OdUInt32 covered);
  // With name states: covered count - 1; otherwise the level count.
  OdUInt32 getMaxLevelEntryId() const { return m_hasNameStates ? m_covered - 1 : m_levelCount; }

private:
  OdUInt16 m_word = 0;
  OdUInt32 m_value = 0;
  OdUInt16 m_viewIndex = 0;
  OdUInt64 m_attachHandle = 0;
  OdUInt32 m_levelCount = 64;
  std::vector<OdUInt16> m_bits = std::vector<OdUInt16>(4, 0xFFFF);
  OdUInt16 m_format1 = 0;
  OdUInt16 m_format2 = 0;
  OdUInt32 m_format3 = 0;
  OdUInt32 m_covered = 0;
  OdUInt32 m_stateWordCount = 0;
  std::vector<OdUInt16> m_states;
  bool m_hasNameStates = false;
  bool m_nameStatesModified = false;
};

// The module-wide list of levels hidden by the view being set up.
bool odDgHiddenLevelListContains(const OdDgElementId& id);
void odDgHiddenLevelListAdd(const OdDgElementId& id, bool unique);
void odDgHiddenLevelListRemove(const OdDgElementId& id);
void odDgHiddenLevelListClear();
