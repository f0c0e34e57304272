#include "v7io/IsffLibrary.h"

#include <memory>

#include "OdError.h"
#include "v7io/IsffRecordKinds.h"
#include "v7io/writer/IsffRecordWriter.h"

namespace
{
constexpr OdUInt16 kEndOfDesign = 127;
constexpr OdUInt16 kDesignSettings = 9;
constexpr OdUInt16 kRasterData = 88;

// One level deeper for the life of a dispatcher call.
struct NestScope
{
  CIsffInStream& in;
  explicit NestScope(CIsffInStream& reader)
    : in(reader)
  {
    in.enterNested();
  }
  ~NestScope() { in.leaveNested(); }
};

// The first header word with the type replaced.
OdUInt16 withType(OdUInt16 word, OdUInt16 type)
{
  return static_cast<OdUInt16>((word & 0x80FF) | ((type & 0x7F) << 8));
}

// A record of raw bytes for a kind without a row of its own.
CRecHeader* readAsUnknown(CIsffInStream& in, OdUInt16 word)
{
  std::unique_ptr<CIsffUnknown> record(new CIsffUnknown(word));
  readUnknown(in, record.get());
  return record.release();
}

// Complex chains and shapes, surfaces and solids carry one empty database
// linkage at the head of their list when they have no database linkage of
// their own. One added on every read whatever the element holds would come
// back from the writer as a linkage of the file, and the next read would add
// another: each round trip would grow the element by one.
bool wantsDatabaseLinkage(OdUInt16 type)
{
  return type == 12 || type == 14 || type == 18 || type == 19;
}

OdString dropWarning(const CIsffInStream& in, OdUInt16 type, const OdError& error)
{
  OdString text;
  text.format(L"V7 reader: element of type %d at byte %llu dropped: %ls", int(type),
              static_cast<unsigned long long>(in.bodyPosition() >= 4 ? in.bodyPosition() - 4 : 0),
              error.description().c_str());
  return text;
}
} // namespace

I_dgLibraryImpl& odIsffLibrary()
{
  static I_dgLibraryImpl library;
  return library;
}

bool I_dgLibraryImpl::stopsAtForeignFirstElement(const OdString& fileName)
{
  const std::wstring name(fileName.c_str());
  const std::size_t dot = name.rfind(L'.');
  std::wstring ext = dot == std::wstring::npos ? name : name.substr(dot + 1);
  if (ext.size() < 3)
    return true;
  for (wchar_t& c : ext)
    if (c >= L'a' && c <= L'z')
      c = static_cast<wchar_t>(c - L'a' + L'A');
  return !(ext == L"DGN" || ext == L"CEL" || ext == L"RDL");
}

void I_dgLibraryImpl::readRecords(CIsffInStream& in, OdInt64 end, CIsffRecordsList* list, OdInt64 countLimit, void*,
                                  bool firstMustBeHeader)
{
  if (!list)
    throw OdError(eInvalidInput);
  NestScope nest(in);
  const OdInt64 startCount = in.recordCount();
  bool firstElement = true;
  bool rasterDataRead = false;
  for (;;)
  {
    if (countLimit != -1 && in.recordCount() >= startCount + countLimit)
      return;
    if (in.nextPosition() >= in.length())
    {
      in.seek(in.length());
      return;
    }
    in.seek(in.nextPosition());
    if (end != -1 && static_cast<OdInt64>(in.position()) >= end)
      return;
    const CRecHeader& header = in.readHeader();
    const OdUInt16 type = header.getType();
    if (type == kEndOfDesign)
      return;
    // A deleted element is no first element of a design: it is passed
    // over, and the element after it is the one that must be the header.
    if (firstElement && firstMustBeHeader && type != kDesignSettings && !header.isDeleted())
      return;
    const OdUInt16 word = header.headerWord();
    // Raster data ends the component read that met it; at the top of a
    // file there is no caller to take the element, and the rest of the
    // file would be lost.
    if (rasterDataRead && type != kRasterData && in.nesting() > 1)
    {
      // The element belongs to the caller: it is read again from its
      // start, and counted there, not here as well.
      if (in.bodyPosition() > 4)
        in.setNextPosition(in.bodyPosition() - 4);
      if (!(word & 0x8000))
        in.setRecordCount(in.recordCount() - 1);
      in.seek(in.nextPosition());
      return;
    }
    const bool firstCounted = in.recordCount() == 1;
    firstElement = false;
    if (header.isDeleted())
      continue;
    const OdUInt16 level = header.getLevel();
    const IsffRecordKind& kind = odIsffRecordKind(type, level);
    IsffReadStep step{in, *list, word};
    std::unique_ptr<CRecHeader> fresh;
    CRecHeader* merged = nullptr;
    bool isTcb = false;
    try
    {
      if (type == kDesignSettings)
      {
        // The design settings record counts only as the first element.
        if (level != 8 || !firstCounted)
          continue;
        in.set3d((word & 0x80) != 0);
        fresh.reset(kind.read ? kind.read(step) : readAsUnknown(in, word));
      }
      else if (type == 5)
      {
        if (level == 8 && firstCounted)
        {
          // Settings in a type-5 element: a design settings record of
          // default contents; the element's words are not read.
          const IsffRecordKind& settings = odIsffRecordKind(kDesignSettings, 8);
          fresh.reset(settings.make ? settings.make() : new CIsffUnknown());
          fresh->setHeaderWord(withType(word, kDesignSettings));
        }
        else if (level == 1 || level == 9)
        {
          fresh.reset(kind.read ? kind.read(step) : readAsUnknown(in, word));
          // A colour table for another screen is not the file's.
          if (level == 1 && kind.read)
          {
            const OdUInt64 at = in.bodyPosition() + 32;
            if (at + 2 <= in.nextPosition() && in.wordAt(at) != 0)
              continue;
          }
        }
        else
          continue;
      }
      else if (type == 66 && level == 6 && kind.read)
      {
        // One level name record per list: later elements add to the first.
        step.into = list->findRecord(66, 6, false);
        if (step.into)
        {
          merged = step.into;
          kind.read(step);
          continue;
        }
        fresh.reset(kind.read(step));
      }
      else if (type == 66 && level == 9 && kind.read)
      {
        // The design header application record is the list's member; one
        // that cannot be read is not.
        isTcb = true;
        fresh.reset(kind.read(step));
        list->setAppHeader(fresh.get());
      }
      else
        fresh.reset(kind.read ? kind.read(step) : readAsUnknown(in, word));
    }
    catch (const OdError& error)
    {
      // A later level name element that breaks off is dropped alone: its
      // entries join only when read whole, so the names of the sound
      // elements before it stay as they were.
      fresh.reset();
      if (isTcb)
        list->setAppHeader(nullptr);
      in.noteDropped(dropWarning(in, type, error));
      if (in.nextPosition() >= in.length())
        return;
      continue;
    }
    if (!fresh)
      continue;
    CRecHeader* record = fresh.release();
    if (wantsDatabaseLinkage(type))
      odIsffEnsureDatabaseLinkage(record);
    list->appendRecord(record);
    if (type == 5 && level == 1 && kind.read)
      list->setColorMap(record);
    else if (type == 10 && kind.read && !list->levelSymbologyMember())
      list->setLevelSymbology(record);
    else if (type == 66 && level == 24 && kind.read)
      list->addTagSet(record);
    else if (type == kRasterData)
      rasterDataRead = true;
  }
}

namespace
{
// Reads a whole input into a new list; every failure becomes
// eInvalidInput with its cause, and the list is deleted.
template <class MakeReader>
CIsffRecordsList* readWhole(MakeReader makeReader, bool firstMustBeHeader, bool checkHeader)
{
  std::unique_ptr<CIsffRecordsList> list(new CIsffRecordsList());
  try
  {
    std::unique_ptr<CIsffInStream> in = makeReader();
    I_dgLibraryImpl::readRecords(*in, -1, list.get(), -1, nullptr, firstMustBeHeader);
    if (checkHeader && !list->getDesignHeader())
    {
      // A header the reader had to drop says why it is missing.
      OdString cause(L"the file does not begin with a design file header");
      if (!in->warnings().isEmpty())
        cause += OdString(L" (") + in->warnings()[0] + OdString(L")");
      throw OdError(eInvalidInput, cause);
    }
    list->setReadReport(in->droppedElements(), in->warnings());
  }
  catch (const OdError& error)
  {
    if (error.code() == eInvalidInput)
      throw;
    // Every failure of a read is invalid input; its text says what failed.
    throw OdError(eInvalidInput, OdString(L"V7 read failed: ") + error.description());
  }
  catch (const std::exception& error)
  {
    throw OdError(eInvalidInput, OdString(L"V7 read failed: ") + OdString(error.what()));
  }
  return list.release();
}
} // namespace

CIsffRecordsList* I_dgLibraryImpl::readFile(const OdString& fileName, void*)
{
  return readWhole([&] { return std::unique_ptr<CIsffInStream>(new CIsffInStream(fileName)); },
                   stopsAtForeignFirstElement(fileName), true);
}

CIsffRecordsList* I_dgLibraryImpl::readStream(const OdStreamBufPtr& stream, void*)
{
  if (stream.isNull())
    throw OdError(eInvalidInput, OdString(L"no stream to read"));
  return readWhole([&] { return std::unique_ptr<CIsffInStream>(new CIsffInStream(stream.get())); }, false, true);
}

CIsffRecordsList* I_dgLibraryImpl::readSeed(bool threeD)
{
  const OdString name(threeD ? L"seed3d.dgn" : L"seed2d.dgn");
  return readWhole([&] { return std::unique_ptr<CIsffInStream>(new CIsffInStream(name)); }, false, false);
}

void I_dgLibraryImpl::freeRecords(I_dgRecordsList* list)
{
  if (!list)
    throw OdError(eInvalidInput);
  delete list;
}

void I_dgLibraryImpl::writeFile(const OdString& fileName, I_dgRecordsList* list)
{
  odIsffWriteFile(fileName, list);
}

OdUInt32 I_dgLibraryImpl::recordLength(CRecHeader* record)
{
  return odIsffRecordLength(record);
}

OdUInt32 I_dgLibraryImpl::recordsLength(I_dgRecordsList* list)
{
  return odIsffRecordsLength(list);
}
