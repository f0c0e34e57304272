/*
 * Finds fonts by number or name, numbers new ones, and reads and writes their stored fields. A
 * number is looked up in the table first and then in the resource font map, a name the other way
 * round; resource fonts come back as temporary entries that are not put into the table.
 * getFontOrDefault chains these lookups through the host's substitute and fast fonts. Beside the
 * table stands a process-wide registry of names under one mutex, and the save functions at the end
 * write a font found by name as SHX.
 */
#include "rsc/DgFontTable.h"

#include <map>
#include <mutex>
#include <string>

#include "rsc/DgRscFontMap.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "rsc/RscFont.h"

CDGFontPtr CDGFont::createObject()
{
  return OdRxObjectImpl<CDGFont>::createObject();
}

// A new entry numbered 300 matches no branch and stays kFontTypeNone. kFontTypeShx2 is not derived
// from any number: such a font stored as 600 reads back as kFontTypeShx.
void CDGFont::setTypeFromNumber()
{
  if (m_number <= 255)
    m_type = kFontTypeRsc;
  else if (m_number >= 512 && m_number <= 1023)
    m_type = kFontTypeShx;
  else if (m_number >= 1024 && m_number <= 65534)
    m_type = kFontTypeTrueType;
}

void CDGFont::readFields(OdByteReader& in)
{
  m_leading = in.readU32();
  m_related = in.readU32();
  m_number = in.readU32();
  const OdUInt16 bytes = in.readU16();
  in.requireCount(bytes, 1);
  // Zero units are passed over, as a text takes no zero character.
  std::wstring name;
  name.reserve(bytes / 2);
  // The length counts bytes, two to a character. With 7 bytes the loop runs for i = 0, 2 and 4,
  // and the odd byte left over is skipped below, so the reader still ends right behind the name.
  for (unsigned i = 0; i + 1 < bytes; i += 2)
    if (const OdChar c = OdChar(in.readU16()))
      name.push_back(c);
  if (bytes & 1)
    in.skip(1);
  m_name = OdString(std::move(name));
  // The type is not among the stored fields, so it has to follow from the number just read.
  setTypeFromNumber();
}

void CDGFont::writeFields(std::vector<OdUInt8>& out) const
{
  auto put32 = [&](OdUInt32 v) {
    for (int i = 0; i < 4; ++i)
      out.push_back(OdUInt8(v >> (8 * i)));
  };
  // The length field is 16 bits: longer names are cut.
  const int chars = std::min(m_name.getLength(), 0x7FFF);
  // Room for every field at once: a temporary font entry is written for
  // each text that names a font the drawing lacks.
  out.reserve(out.size() + 14 + 2 * static_cast<std::size_t>(chars));
  put32(m_leading);
  put32(m_related);
  put32(m_number);
  out.push_back(OdUInt8((chars * 2) & 0xFF));
  out.push_back(OdUInt8((chars * 2) >> 8));
  for (int i = 0; i < chars; ++i)
  {
    const OdChar c = m_name.getAt(i);
    out.push_back(OdUInt8(c & 0xFF));
    out.push_back(OdUInt8((c >> 8) & 0xFF));
  }
}

CDGFontPtr CDGFontTable::findByName(const OdString& name, bool includeErased) const
{
  for (const CDGFontPtr& e : m_entries)
    if ((includeErased || !e->isErased()) && e->getName() == name)
      return e;
  return CDGFontPtr();
}

// Hands out the lowest number no live entry has, so gaps are filled: with 1024 and 1026 live, a
// TrueType font gets 1025. Both SHX types draw on the range from 512, and erased entries do not
// block their numbers.
OdUInt32 CDGFontTable::takeNumber(OdUInt32 type) const
{
  const bool shx = type == CDGFont::kFontTypeShx || type == CDGFont::kFontTypeShx2;
  const OdUInt32 first = shx ? 512 : 1024;
  const OdUInt32 limit = shx ? 1023 : 65534;
  std::vector<bool> taken(limit - first, false);
  for (const CDGFontPtr& e : m_entries)
    if (!e->isErased() && e->getNumber() >= first && e->getNumber() < limit)
      taken[e->getNumber() - first] = true;
  for (OdUInt32 n = first; n < limit; ++n)
    if (!taken[n - first])
      return n;
  throw OdError(eInvalidInput);
}

void CDGFontTable::add(const CDGFontPtr& entry)
{
  if (entry.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdUInt32 type = entry->getType();
  if (type == CDGFont::kFontTypeRsc)
    throw OdError(eAlreadyInDb);
  if (type != CDGFont::kFontTypeShx && type != CDGFont::kFontTypeTrueType && type != CDGFont::kFontTypeShx2)
    throw OdError(eInvalidInput);
  if (entry->getName().isEmpty())
    throw OdError(eEmptyRecordName);
  const CDGFontPtr existing = findByName(entry->getName(), true);
  if (!existing.isNull() && !existing->isErased())
    throw OdError(eDuplicateRecordName);
  if (!existing.isNull())
  {
    // Settled before the swap, because takeNumber throws when the range is full and the table must
    // then be unchanged. An erased TrueType entry 1030 passes 1030 to a new TrueType font, so
    // texts that name 1030 find it; an SHX font of that name is numbered from 512 instead.
    const OdUInt32 number = existing->getType() == type ? existing->getNumber() : takeNumber(type);
    // The new entry takes the erased one's place in the table.
    for (CDGFontPtr& e : m_entries)
      if (e.get() == existing.get())
        e = entry;
    entry->setNumber(number);
    entry->setErased(false);
    return;
  }
  entry->setNumber(takeNumber(type));
  m_entries.push_back(entry);
}

bool CDGFontTable::addStored(const CDGFontPtr& entry)
{
  if (entry.isNull() || entry->getName().isEmpty() || !isNumberFree(entry->getNumber()))
    return false;
  m_entries.push_back(entry);
  return true;
}

bool CDGFontTable::isNumberFree(OdUInt32 number) const
{
  for (const CDGFontPtr& e : m_entries)
    if (!e->isErased() && e->getNumber() == number)
      return false;
  return true;
}

void CDGFontTable::rename(const CDGFontPtr& entry, const OdString& name)
{
  entry->setName(name);
}

CDGFontPtr CDGFontTable::getFont(OdUInt32 number) const
{
  for (const CDGFontPtr& e : m_entries)
    if (!e->isErased() && e->getNumber() == number)
      return e;
  // Numbers from 256 up exist only as table entries, so a miss ends here without a call to
  // onFontNotFound.
  if (number >= 256)
    return CDGFontPtr();
  const OdString name = OdDgRscFontMap::getFontName(number);
  if (name.isEmpty())
  {
    // The callback is optional, and calling an empty std::function would throw.
    if (onFontNotFound)
      onFontNotFound(number);
    return CDGFontPtr();
  }
  CDGFontPtr temporary = CDGFont::createObject();
  temporary->setNumber(number);
  temporary->setType(CDGFont::kFontTypeRsc);
  temporary->setName(name);
  return temporary;
}

CDGFontPtr CDGFontTable::getFontByName(const OdString& name) const
{
  // The map goes first, so a resource font hides a table entry of the same name. If two numbers
  // carry the name, the lower one wins.
  for (OdUInt32 n = 0; n < 256; ++n)
  {
    const OdString rsc = OdDgRscFontMap::getFontName(n);
    if (!rsc.isEmpty() && rsc.iCompare(name) == 0)
    {
      CDGFontPtr temporary = CDGFont::createObject();
      temporary->setName(name);
      temporary->setType(CDGFont::kFontTypeRsc);
      temporary->setNumber(n);
      return temporary;
    }
  }
  return findByName(name, false);
}

// Both vectors grow in step and keep what they held; the result tells only whether this call added
// something.
bool CDGFontTable::getRscFonts(std::vector<OdUInt32>& numbers, std::vector<OdString>& names) const
{
  bool any = false;
  for (OdUInt32 n = 0; n < 256; ++n)
  {
    const OdString name = OdDgRscFontMap::getFontName(n);
    if (name.isEmpty())
      continue;
    numbers.push_back(n);
    names.push_back(name);
    any = true;
  }
  return any;
}

CDGFontPtr CDGFontTable::getFontOrDefault(const CDGFontTable* table, const OdDgRscFontHost* host, OdUInt32 number)
{
  if (!table)
    return CDGFontPtr();
  CDGFontPtr font = table->getFont(number);
  if (!font.isNull())
    return font;
  // Without a host, a default one supplies the substitute and fast font names and takes the
  // warning.
  const OdDgRscFontHost plain;
  const OdDgRscFontHost& h = host ? *host : plain;
  font = table->getFontByName(h.getSubstituteFontName());
  if (font.isNull())
    font = table->getFontByName(h.getFastFontName());
  if (font.isNull())
  {
    // Text is never left without a font: the fast font is built in. Its
    // font object needs the resource font class; a run that has not
    // registered it gets it registered here for good.
    if (!OdRscFont::desc())
    {
      static std::once_flag registered;
      // Two threads can both find the class missing; call_once lets one register it while the
      // other waits.
      std::call_once(registered, [] { odDgInitRscFontClass(); });
    }
    OdDgRscFontMap::addResourceFonts(&h);
    // The same name as before is worth a second try because the map has gained fonts in between.
    font = table->getFontByName(h.getFastFontName());
  }
  OdString message;
  message.format(L"Font %u is not available; its text uses the font \"%ls\".", unsigned(number),
                 font.isNull() ? L"" : font->getName().c_str());
  h.warning(message);
  return font;
}

bool odDgIsRscFontNumber(OdUInt32 number)
{
  return number < 256;
}

bool odDgIsShxFontNumber(OdUInt32 number)
{
  return number >= 512 && number <= 1023;
}

namespace
{
// Mutex and map are function statics, made at first use, so they are ready even for a call made
// while other globals are still being constructed.
std::recursive_mutex& registryMutex()
{
  static std::recursive_mutex m;
  return m;
}
std::map<OdUInt8, OdString>& registry()
{
  static std::map<OdUInt8, OdString> names;
  return names;
}
} // namespace

OdString odDgGetRegisteredFontName(OdUInt32 number)
{
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  // Only the low eight bits count: 300 and 44 share one slot.
  auto it = registry().find(OdUInt8(number & 0xFF));
  return it == registry().end() ? OdString() : it->second;
}

int odDgRegisterFontName(OdUInt32 number, const OdString& name)
{
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  const OdUInt8 key = OdUInt8(number & 0xFF);
  // The first name stays until the registry is cleared. The test is for the key, as an empty name
  // also occupies its slot.
  if (registry().count(key))
    return eInvalidInput;
  registry()[key] = name;
  return 0;
}

void odDgClearRegisteredFontNames()
{
  std::lock_guard<std::recursive_mutex> lock(registryMutex());
  registry().clear();
}

bool odDgSaveRscFontAsShx(const CDGFontTable* table, const OdString& fontName, const OdString& path)
{
  if (!table)
    return false;
  const CDGFontPtr entry = table->getFontByName(fontName);
  if (entry.isNull() || entry->getType() == CDGFont::kFontTypeTrueType)
    return false;
  // The entry found may be an SHX font of the table, so this search by its name decides whether
  // there is a resource font to write.
  const OdRscFontPtr font = odDgFindRscFont(entry->getName());
  if (font.isNull())
    return false;
  try
  {
    return font->saveAsShx(path);
  }
  catch (const OdError&)
  {
    return false;
  }
}

bool odDgSaveRscFontAsShxInFolder(const CDGFontTable* table, const OdString& fontName, const OdString& folder,
                                  OdString* pWritten)
{
  OdString path = folder;
  // An empty folder gets no slash, which would turn the relative file name into a path at the
  // root.
  if (!path.isEmpty() && path.getAt(path.getLength() - 1) != L'/')
    path += L'/';
  path += odDgShxFileNameForFont(fontName);
  const bool written = odDgSaveRscFontAsShx(table, fontName, path);
  if (written && pWritten)
    *pWritten = path;
  return written;
}
