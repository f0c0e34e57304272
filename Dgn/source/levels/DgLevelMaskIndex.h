// The level-mask index table: every level name a level mask mentions gets
// a small positive index, unique in the database; masks keep two bits per
// index. The table's records pair one name with one index (kept where other
// table records keep their entry id).
#pragma once

#include <atomic>
#include <cstddef>
#include <map>

#include "elements/DgElement.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

class OdDgLevelMaskIndexTableImpl
{
public:
  static constexpr std::size_t kFieldsSize = 12;
  // Reserved word, highest index, reserved word. OdError(eEndOfFile) when
  // the data end early.
  void readFields(const OdUInt8* data, std::size_t size);
  void writeFields(OdDgByteArray& out) const;
  OdUInt32 getMaxIndex() const { return m_maxIndex; }
  void setMaxIndex(OdUInt32 index) { m_maxIndex = index; }

private:
  OdUInt32 m_maxIndex = 0;
};

struct OdDgLevelMaskIndexRecordFields
{
  static constexpr std::size_t kSize = 16;
  OdUInt32 index = 0;
  void read(const OdUInt8* data, std::size_t size);
  void write(OdDgByteArray& out) const;
};

// Name to index and back over the records of an index table element,
// built once and kept until marked stale. Names are keyed in upper case;
// a later record with the same key or index replaces an earlier one.
// The maps are built by the caller (under the lock it needs) before the
// look-ups, which only read them.
class OdDgLevelMaskIndexCache
{
public:
  void markStale() { m_stale = true; }
  bool isStale() const { return m_stale; }
  void rebuild(const OdDgElement& table);
  // 0 when the name has no index.
  OdUInt32 getIndex(const OdString& name) const;
  bool getNameAtIndex(OdUInt32 index, OdString& name) const;
  // The same, built first when stale (one thread only).
  OdUInt32 getIndex(const OdDgElement& table, const OdString& name);
  bool getNameAtIndex(const OdDgElement& table, OdUInt32 index, OdString& name);

private:
  std::atomic<bool> m_stale{true};
  std::map<std::wstring, OdUInt32> m_byName;
  std::map<OdUInt32, OdString> m_byIndex;
};
