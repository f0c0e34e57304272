// Any bytes as a run of stored line style records read into a table, each
// kept record written back and compared, then every read number and name
// looked up; and the same bytes as an RSC file whose every style is made a
// record, its simple dashes built and its DGN linetype components filled.
// Broken input must end in an OdError,
// never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "linestyles/DgLineStyleTable.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"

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
  OdDgLineStyleDefRscMapPtr map = OdDgLineStyleDefRscMap::createObject();
  map->readRscBytes(data, size, OdString(L"fuzz.rsc"));
  OdDgLineStyleTableImpl rscTable;
  rscTable.setRscMap(map.get());
  for (OdUInt32 n = 0; n < rscTable.getRscLineStyleCount(); ++n)
    if (OdDgLineStyleTableRecordImpl* rec = rscTable.getRscLineStyleAt(n))
    {
      rscTable.buildSimpleDashes(*rec);
      OdGiDgLinetypeTraits traits;
      rscTable.fillDgLinetypeTraits(*rec, traits);
    }
  return 0;
}
