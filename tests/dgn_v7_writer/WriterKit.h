// What the writer tests make designs from and read them back with.
#pragma once

#include <memory>
#include <vector>

#include "v7io/IsffInStream.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/settings/IsffSettings.h"

namespace v7writer
{
// A design of the given dimension: its settings record first.
inline std::unique_ptr<CIsffRecordsList> design(bool threeD)
{
  std::unique_ptr<CIsffRecordsList> list(new CIsffRecordsList());
  CIsffSettings* settings = new CIsffSettings(threeD ? 0x09C8 : 0x0908);
  settings->setDefaults(settings->headerWord());
  list->appendRecord(settings);
  return list;
}

// The bytes of a design read back into a record tree, with the number of
// elements the read dropped.
inline std::unique_ptr<CIsffRecordsList> readBack(const std::vector<OdUInt8>& bytes, OdUInt32& dropped)
{
  CIsffInStream in(bytes.data(), bytes.size());
  std::unique_ptr<CIsffRecordsList> list(new CIsffRecordsList());
  I_dgLibraryImpl::readRecords(in, -1, list.get(), -1, nullptr, true);
  dropped = in.droppedElements();
  return list;
}
} // namespace v7writer
