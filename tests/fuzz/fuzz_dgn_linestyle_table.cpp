// Any bytes as a run of stored line style records read into a table, each
// kept record written back and compared, then every read number and name
// looked up. Broken input must end in an OdError, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "DgLineStyleTable.h"
#include "OdError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  OdDgLineStyleTableImpl table;
  OdByteReader reader(data, size);
  try
  {
    while (!reader.atEnd())
    {
      const std::size_t start = reader.position();
      OdDgLineStyleTableRecordImpl* rec = table.readRecord(reader);
      std::vector<OdUInt8> out;
      rec->writeFields(out);
      // A name cut at its first zero unit writes back its own bytes and
      // zeros after, so only the fields before the name must match.
      for (std::size_t i = 0; i < 64; ++i)
        if (out[i] != data[start + i])
          std::abort();
    }
  }
  catch (const OdError&)
  {
  }
  for (const auto& rec : table.fileRecords())
  {
    table.getAtEntryId(rec->getEntryId(), true);
    table.getAt(rec->getName(), true);
    rec->drawingAttributes(0);
  }
  try
  {
    std::unique_ptr<OdDgLineStyleTableRecordImpl> added(new OdDgLineStyleTableRecordImpl());
    added->setName(OdString(L"Fuzz"));
    table.add(std::move(added));
  }
  catch (const OdError&)
  {
  }
  return 0;
}
