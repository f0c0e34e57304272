// Any bytes as a V7 design file: read into a record tree by the reader,
// the tree written back to a design and that design read again (whatever
// the reader keeps, the writer must write or refuse), then, when the first
// byte is odd, the rest read into a database through
// the database's stream road (reader, module and conversion). Broken input
// must end in a clean refusal or an OdError, never a crash, a hang or an
// allocation out of proportion to the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzDgnFile.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffLibrary.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/writer/IsffRecordWriter.h"

namespace
{
// Every record of a tree, at every depth, asked for what the conversion
// asks of each.
std::size_t visit(I_dgRecordsList* list, int depth)
{
  if (depth > CIsffInStream::kMaxNesting + 1)
    std::abort();
  std::size_t n = 0;
  for (OdUInt32 i = 0; i < list->getCount(); ++i)
  {
    CRecHeader* record = list->getAt(i);
    if (!record)
      std::abort();
    ++n;
    record->getTypedInterface();
    if (I_dgElemHeader* elem = record->getElemHeader())
      if (I_dgDispElemHeader* display = elem->getDispElemHeader())
      {
        OdUInt32 id = 0;
        display->getAssocId(id);
        display->getFillColor();
      }
    if (I_dgRecordsList* inner = record->getRecordsList())
      n += visit(inner, depth + 1);
  }
  return n;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const WarningsDropped dropped(services());
  {
    CIsffInStream in(data, size);
    CIsffRecordsList list;
    I_dgLibraryImpl::readRecords(in, -1, &list, -1, nullptr, false);
    visit(&list, 0);
    list.findByAssocId(1);
    try
    {
      const std::vector<OdUInt8> design = odIsffWriteDesign(&list);
      CIsffInStream again(design.data(), design.size());
      CIsffRecordsList reread;
      I_dgLibraryImpl::readRecords(again, -1, &reread, -1, nullptr, false);
      visit(&reread, 0);
    }
    catch (const OdError&)
    {
    }
    // Cells made into shared cell definitions go through the writer and
    // the reader once more, for their components.
    const OdUInt32 count = list.getCount();
    for (OdUInt32 i = 0; i < count; ++i)
    {
      CRecHeader* record = list.getAt(i);
      if (!record || record->getType() != 2)
        continue;
      try
      {
        list.makeSharedCellDefinition(record);
      }
      catch (const OdError&)
      {
      }
    }
  }
  if (size < 1 || !(data[0] & 1))
    return 0;
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  if (size > 1)
    stream->putBytes(data + 1, size - 1);
  stream->rewind();
  try
  {
    OdDgDatabasePtr db = services()->createDatabase();
    db->readFile(stream.get());
  }
  catch (const OdError&)
  {
  }
  return 0;
}
