/*
 * Turns records into bytes by looking up a writer function for each record's type and level and
 * handing it the output stream. Writing a design and measuring a length run through the same
 * writeRecord path; only the stream differs, one keeping the bytes and the other counting them. An
 * element's length stays open until the next element begins, so each entry point has to close the
 * last one itself, through writeTermination or finishElement. Failures leave as OdError.
 */
#include "v7io/writer/IsffRecordWriter.h"

#include <cstdio>
#include <memory>

#include "OdAnsiString.h"
#include "OdError.h"
#include "v7io/IsffRecordKinds.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/linkages/IsffLinkages.h"
#include "v7io/writer/IsffOutStream.h"

// The writers the rows name, defined with their families.
#define ISFF_WRITER(Type, Level, Function) void Function(CIsffOutStream& out, CRecHeader* record);
#include "v7io/writer/IsffWriters.def"
#undef ISFF_WRITER

namespace
{
typedef void (*IsffWriter)(CIsffOutStream& out, CRecHeader* record);

struct WriterRow
{
  int type;
  int level;
  IsffWriter write;
};

// The closing row matches no record: types and levels are unsigned 16-bit values, so neither can
// equal -1.
const WriterRow kWriters[] = {
#define ISFF_WRITER(Type, Level, Function) {Type, Level, &Function},
#include "v7io/writer/IsffWriters.def"
#undef ISFF_WRITER
  {-1, -1, nullptr}};

// Types whose kind is chosen by the level: a level without a writer is
// passed over, not refused.
bool levelSelects(OdUInt16 type)
{
  return type == 5 || type == 9 || type == 66;
}

// A row for the exact level wins wherever it stands in the table; an ISFF_ANY_LEVEL row is only
// remembered until the search ends. With rows for level 3 and for any level, level 3 gets the
// first and level 4 the second. Null when neither exists.
IsffWriter writerOf(OdUInt16 type, OdUInt16 level)
{
  IsffWriter any = nullptr;
  for (const WriterRow& row : kWriters)
  {
    if (row.type != type)
      continue;
    if (row.level == level)
      return row.write;
    if (row.level == ISFF_ANY_LEVEL)
      any = row.write;
  }
  return any;
}

// A record of a type without a kind of its own: its bytes back as read.
void writeUnknown(CIsffOutStream& out, CRecHeader* record)
{
  I_dgUnknownRecord* unknown = odIsffInterface<I_dgUnknownRecord>(record);
  if (!unknown)
    throw OdError(eInvalidInput);
  out.beginElement(record);
  OdUInt32 length = 0;
  const CIsffUnknown* raw = dynamic_cast<const CIsffUnknown*>(record);
  // A record without bytes ends here, with only what beginElement wrote.
  if (raw && raw->bytes().isEmpty())
    return;
  const OdUInt8* bytes = unknown->getData(length);
  out.writeByteArray(bytes, length);
}
} // namespace

void CDispHeader::writeAttributes(CIsffOutStream& out)
{
  IsffLinkageWriter linkages(out.is3d(), out.scale());
  writeLinkages(linkages, getAttributes());
  const std::vector<OdUInt8>& bytes = linkages.bytes();
  out.writeByteArray(bytes.empty() ? nullptr : bytes.data(), bytes.size());
}

void writeRecord(CIsffOutStream& out, CRecHeader* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  // Tested before the type is looked at, so a record of unknown type never reaches the table or
  // the refusals below.
  if (!record->isKnownType())
  {
    writeUnknown(out, record);
    return;
  }
  const OdUInt16 type = record->getType();
  if (type == 38)
    throw OdError(eNotImplementedYet, OdString(L"writing DGN store components"));
  if (IsffWriter write = writerOf(type, record->getLevel()))
  {
    write(out, record);
    return;
  }
  if (levelSelects(type))
    return;
  OdString text;
  text.format(L"a V7 element of type %d cannot be written", int(type));
  throw OdError(eInvalidInput, text);
}

void writeRecordsList(CIsffOutStream& out, I_dgRecordsList* list)
{
  if (!list)
    throw OdError(eInvalidInput);
  for (OdUInt32 i = 0; i < list->getCount(); ++i)
  {
    CRecHeader* record = list->getAt(i);
    if (record && !record->isDeleted())
      writeRecord(out, record);
  }
}

// Unlike writeRecordsList, accepts a null list and writes nothing for it. The nesting level is put
// back on failure too, so the stream leaves at the depth it came with.
void writeComponents(CIsffOutStream& out, I_dgRecordsList* list)
{
  out.setNesting(static_cast<OdInt16>(out.nesting() + 1));
  try
  {
    if (list)
      writeRecordsList(out, list);
  }
  catch (...)
  {
    out.setNesting(static_cast<OdInt16>(out.nesting() - 1));
    throw;
  }
  out.setNesting(static_cast<OdInt16>(out.nesting() - 1));
}

std::vector<OdUInt8> odIsffWriteDesign(I_dgRecordsList* list)
{
  if (!list)
    throw OdError(eInvalidInput);
  CIsffOutStream out;
  writeRecordsList(out, list);
  out.writeTermination();
  return out.bytes();
}

void odIsffWriteFile(const OdString& fileName, I_dgRecordsList* list)
{
  if (!list)
    throw OdError(eInvalidInput);
  // The whole design is built in memory before a file is opened, so a record that cannot be
  // written throws with the disk untouched.
  const std::vector<OdUInt8> bytes = odIsffWriteDesign(list);
  // The design goes to a file beside the target first and takes its name
  // only when it is whole: a failed write leaves an existing file as it
  // was.
  const OdAnsiString target(fileName);
  const std::string temporary = std::string(target.c_str()) + ".part";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f)
    throw OdError(eFileAccessErr, OdString(L"cannot create ") + fileName);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closed even after a short write, and checked because buffered bytes may fail to reach the disk
  // only now.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), target.c_str()) != 0)
  {
    std::remove(temporary.c_str());
    throw OdError(eFileAccessErr, OdString(L"cannot write ") + fileName);
  }
}

OdUInt32 odIsffRecordLength(CRecHeader* record)
{
  if (!record)
    throw OdError(eInvalidInput);
  CIsffOutStreamLengthCounter counter;
  writeRecord(counter, record);
  counter.finishElement();
  return counter.counted();
}

// Leaves out the end mark and padding of a design: records of 1000 bytes give 1000 here, while
// odIsffWriteDesign returns 1024.
OdUInt32 odIsffRecordsLength(I_dgRecordsList* list)
{
  if (!list)
    throw OdError(eInvalidInput);
  CIsffOutStreamLengthCounter counter;
  writeRecordsList(counter, list);
  counter.finishElement();
  return counter.counted();
}
