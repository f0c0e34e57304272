// Environment map documents and the environment map table over untrusted
// bytes. The first byte chooses the road:
//   even: the rest is a document's text (UTF-8). When it reads, the entry
//         is written, the writing read again and written again: the two
//         writings must be the same text, and the second reading must not
//         fail.
//   odd:  the rest is the stored bytes of an entry X-attribute; the table
//         holds it twice (bit 1 puts an entry of its own between them),
//         gives its entries, takes one more and is saved. A second table
//         over the saved X-attributes must give the same entries, and keep
//         the X-attributes that gave none byte for byte.
//   odd with bit 2: the rest is a whole file; every entry of its table
//         takes the document road, and the database is written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "environment/DgEnvironmentMapTable.h"
#include "environment/DgEnvironmentMapXml.h"
#include "extensions/DgExtensionClasses.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdMemoryStream.h"

namespace
{
void ensureModule()
{
  static OdDgModuleScope module;
}

OdDgHostAppServices* services()
{
  ensureModule();
  static OdDgHostAppServicesPtr s = odDgCreateHostAppServices();
  return s.get();
}

void document(const std::string& text)
{
  OdDgEnvironmentMapEntry entry;
  if (!parseEnvironmentMapXml(OdString(text, CP_UTF_8), entry))
    return;
  const OdString first = writeEnvironmentMapXml(entry);
  OdDgEnvironmentMapEntry again;
  if (!parseEnvironmentMapXml(first, again))
    std::abort();
  if (writeEnvironmentMapXml(again) != first)
    std::abort();
}

std::vector<OdString> documentsOf(const OdDgEnvironmentMapTable& table)
{
  std::vector<OdString> out;
  for (OdUInt32 i = 0; i < table.getEnvironmentMapCount(); ++i)
    out.push_back(writeEnvironmentMapXml(table.getEnvironmentMapAt(i)));
  return out;
}

// The data of the entry X-attributes that gave no entry, in their order:
// those after the entries once the table was saved.
std::vector<OdDgByteArray> keptOf(const OdDgEnvironmentMapTable& table)
{
  const std::vector<OdDgXAttributeEntry> all = table.getXAttributes(OdDgEnvironmentMapTable::kEntryHandlerId);
  std::vector<OdDgByteArray> out;
  for (std::size_t i = table.getEnvironmentMapCount(); i < all.size(); ++i)
    out.push_back(all[i].data);
  return out;
}

// A table as a file gives it: saved once (a new table counts as changed
// and would not read X-attributes given to it), then handed its
// X-attributes.
OdDgEnvironmentMapTablePtr readTable(const OdDgByteArray* set)
{
  OdDgEnvironmentMapTablePtr t = OdDgEnvironmentMapTable::createObject();
  t->setOpenMode(kDgForWrite);
  t->prepareForSave();
  if (set)
    t->setXAttributeSet(*set);
  return t;
}

void table(const uint8_t* data, size_t size, bool between)
{
  const OdDgByteArray bytes(data, data + size);
  OdDgEnvironmentMapTablePtr t = readTable(nullptr);
  t->addXAttribute(OdDgEnvironmentMapTable::kEntryHandlerId, 0, bytes);
  if (between)
  {
    OdDgEnvironmentMapEntry own;
    own.setName(L"Between");
    OdDgByteArray ownBytes;
    if (odDgWriteXmlXAttributeText(writeEnvironmentMapXml(own), ownBytes))
      t->addXAttribute(OdDgEnvironmentMapTable::kEntryHandlerId, 1, ownBytes);
  }
  t->addXAttribute(OdDgEnvironmentMapTable::kEntryHandlerId, 2, bytes);
  // A read never marks the table changed, and every X-attribute is either
  // an entry or kept.
  const OdUInt32 count = t->getEnvironmentMapCount();
  if (t->isChanged())
    std::abort();
  if (count + t->getKeptXAttributeCount() != (between ? 3u : 2u))
    std::abort();
  for (OdUInt32 i = 0; i <= count; ++i)
  {
    const OdDgEnvironmentMapEntry e = t->getEnvironmentMapAt(i);
    (void)t->hasEnvironmentMap(e.getName());
    (void)t->getEnvironmentMap(e.getName());
  }
  // Names read from the bytes may repeat or be empty: adding one of them
  // is refused with an error, never taken.
  try
  {
    t->addEnvironmentMap(t->getEnvironmentMapAt(0));
  }
  catch (const OdError&)
  {
  }
  OdDgEnvironmentMapEntry added;
  added.setName(L"Fuzz \x4E2D");
  if (!t->hasEnvironmentMap(added.getName()))
    t->addEnvironmentMap(added);
  const OdUInt32 kept = t->getKeptXAttributeCount();
  try
  {
    t->prepareForSave();
  }
  catch (const OdError&)
  {
    // A document too large for its X-attribute: the element stays as it was.
    return;
  }
  if (t->isChanged())
    std::abort();
  const std::vector<OdString> written = documentsOf(*t);
  const std::vector<OdDgByteArray> keptAfter = keptOf(*t);
  if (keptAfter.size() != kept)
    std::abort();

  OdDgEnvironmentMapTablePtr back = readTable(&t->xAttributeSet());
  if (documentsOf(*back) != written)
    std::abort();
  if (keptOf(*back) != keptAfter)
    std::abort();
  // An X-attribute that gave no entry is given back as it was read.
  for (const OdDgByteArray& k : keptAfter)
    if (k != bytes)
      std::abort();
}
} // namespace

// A file's own table: its documents must go round as any text does, and
// the database, entries loaded, must write again or refuse cleanly.
void file(const uint8_t* data, size_t size)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  if (size)
    stream->putBytes(data, size);
  OdDgDatabasePtr db = services()->createDatabase();
  try
  {
    db->readFile(stream.get());
    OdDgEnvironmentMapTablePtr t = db->getEnvironmentMapTable(kDgOpenForRead);
    if (t.isNull())
      return;
    const std::vector<OdString> documents = documentsOf(*t);
    if (t->isChanged())
      std::abort();
    for (const OdString& d : documents)
    {
      OdDgEnvironmentMapEntry entry;
      if (!parseEnvironmentMapXml(d, entry) || writeEnvironmentMapXml(entry) != d)
        std::abort();
    }
    OdMemoryStreamPtr out = OdMemoryStream::create();
    db->writeFile(out.get());
  }
  catch (const OdError&)
  {
    // Rejected cleanly.
  }
  services()->clearWarnings();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  ensureModule();
  const uint8_t road = data[0];
  if (road % 2 == 0)
    document(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  else if (road & 4)
    file(data + 1, size - 1);
  else
    table(data + 1, size - 1, (road & 2) != 0);
  // Warnings kept in the services the process keeps look like a leak to
  // libFuzzer, which then scans the whole heap after the input: every road
  // drops them.
  services()->clearWarnings();
  return 0;
}
