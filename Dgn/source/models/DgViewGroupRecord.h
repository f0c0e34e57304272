// The own fields of a DGN view group (element type 97): symbology and
// values kept for the group, 132 bytes after the 36-byte element header
// and the 4-byte component count of the complex element. The view order is
// kept apart from them.
#pragma once

#include <array>
#include <vector>

#include "record/DgLinkageStore.h"
#include "record/DgSymbologyTriple.h"
#include "OdPlatformTypes.h"

typedef std::vector<OdUInt8> OdDgViewGroupBytes;

class CDGViewGroup
{
public:
  static constexpr std::size_t kFieldsSize = 132;
  static constexpr std::size_t kFieldsAt = 40;  // in a whole element record

  // Throws OdError(eEndOfFile) for fewer than 132 bytes, the record unchanged.
  void readFields(const OdUInt8* data, std::size_t size);
  void readRecord(const OdDgViewGroupBytes& record);
  OdDgViewGroupBytes writeFields() const;

  OdUInt32 getLevelEntryId() const { return m_level; }
  void setLevelEntryId(OdUInt32 v) { m_level = v; }
  OdUInt32 getLineStyle() const { return static_cast<OdUInt32>(m_symbology.lineStyle); }
  void setLineStyle(OdUInt32 v) { m_symbology.lineStyle = static_cast<OdInt32>(v); }
  OdUInt32 getLineWeight() const { return m_symbology.lineWeight; }
  void setLineWeight(OdUInt32 v) { m_symbology.lineWeight = v; }
  OdUInt32 getColor() const { return m_symbology.color; }
  void setColor(OdUInt32 v) { m_symbology.color = v; }
  OdUInt32 getViewGroupValue() const { return m_value; }
  void setViewGroupValue(OdUInt32 v) { m_value = v; }

  const std::vector<OdUInt8>& getViewOrder() const { return m_viewOrder; }
  // Only eight distinct bytes of 0 to 7; else 5 and nothing changes.
  int setViewOrder(const std::vector<OdUInt8>& order);

  // The view-order linkage (primary id 0x5751, a byte array with array id
  // 0x5806): eight bytes, each 1 plus the index of a view that is on, in
  // view order, then zeros. `views` are (index, on) of the group's views.
  static constexpr OdUInt16 kViewOrderLinkageId = 0x5751;
  static constexpr OdUInt32 kViewOrderArrayId = 0x5806;
  OdDgLinkageBytes makeViewOrderLinkage(const std::vector<std::pair<OdUInt16, bool>>& views) const;
  // Takes the view order from such a linkage: the views it lists last, in
  // its order, the others first in ascending order. Bytes 0 and above 8
  // are passed over, and so is a view listed twice, so the order stays a
  // permutation. False, the order unchanged, for a linkage of another
  // array id or too short for what it says it holds.
  bool applyViewOrderLinkage(const OdDgLinkageBytes& linkage);

  // The index a view added with index 0 gets: one past the largest index of
  // the group's views compared as unsigned 16-bit values (0 for a group
  // without children, so 0xFFFF wraps to 0 and 7 gives 8, which a view
  // refuses).
  static OdUInt16 nextFreeViewIndex(const std::vector<OdUInt16>& viewIndexes, bool hasChildren);
  // The model the group shows: that of its first view with an index;
  // -1 when none. Pairs of (view index, model index) in child order.
  static OdInt32 modelIndexOf(const std::vector<std::pair<OdUInt16, OdInt32>>& views);

private:
  OdInt16 m_word1 = 0;
  OdInt16 m_word2 = 0;
  OdUInt32 m_level = 64;
  CDGSymbology m_symbology{0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  OdUInt32 m_value = 0;
  std::array<OdInt16, 6> m_words{};
  std::array<double, 12> m_doubles{};
  std::vector<OdUInt8> m_viewOrder{7, 6, 5, 4, 3, 2, 1, 0};
};
