// The colour table element over its record bytes, and the colour services.
#include "elements/DgElement.h"
#include "OdByteWriter.h"

#include <algorithm>

#include "elements/DgCmColor.h"
#include "elements/DgGradientFill.h"
#include "tables/DgColorTable.h"
#include "linkages/DgConversions.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdRxSystemServices.h"
#include "geometry/DgColorTableElement.h"
#include "record/DgColorTableFields.h"

namespace
{
using namespace OdDgColorTableFields;

static_assert(OdDgColorTable::kFieldSize == kFieldSize, "the element and its codec agree on the fields");
static_assert(OdDgColorTable::kNameBytes == kNameBytes, "the element and its codec agree on the name");
// loadFromFile and saveToFile hand a buffer of kFileSize to the same triple codec as the record,
// starting at offset 0, so the two sizes have to stay equal.
static_assert(OdDgColorTable::kFileSize == kTriplesSize, "a palette file holds the triples alone");

OdDgColorTableRecordFields decoded(const std::vector<OdUInt8>& fieldBytes)
{
  OdByteReader r(fieldBytes.data(), fieldBytes.size());
  OdDgColorTableRecordFields f;
  f.readFields(r);
  return f;
}

// Palette packing (red low) to an entity colour (red in bits 16-23).
OdCmEntityColor entityOf(OdUInt32 rgb)
{
  OdCmEntityColor c;
  // The red and blue bytes change places, green stays, and the colour method goes into the top
  // byte: palette value 0x332211 (red 0x11) becomes 0x112233 below the method.
  c.setColor((OdUInt32(OdCmEntityColor::kByColor) << 24) | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) |
             ((rgb >> 16) & 0xFF));
  return c;
}

// Exact match only; with duplicates the lowest index wins. 256 means not found, and since it is
// also the first extended colour index, callers must test for a result below 256 before using it.
OdUInt32 paletteIndexOf(const std::vector<OdUInt32>& palette, OdUInt32 rgb)
{
  for (OdUInt32 i = 0; i < 256 && i < palette.size(); ++i)
    if (palette[i] == rgb)
      return i;
  return 256;
}

// Null without a database, which each caller has to check. The const cast is needed because the
// const lookups reach the list through the same accessor as the setters.
OdDgTrueColors* extendedOf(const OdDgDatabase* db)
{
  return db ? &const_cast<OdDgDatabase*>(db)->trueColors() : nullptr;
}
} // namespace

std::vector<OdUInt8> odDgColorTableFieldBytes(const std::vector<OdUInt32>& palette, const std::string& name,
                                             OdUInt16 tableWord)
{
  if (palette.size() < kColorCount)
    throw OdError(eInvalidInput);
  OdDgColorTableRecordFields f;
  f.tableWord = tableWord;
  // A longer palette is cut to its first kColorCount entries; a shorter one has already been
  // refused.
  f.palette.assign(palette.begin(), palette.begin() + kColorCount);
  f.name = name;
  return f.toBytes();
}

OdDgColorTable::OdDgColorTable()
{
  initNewRecord(5, 1, false);
  const std::vector<OdUInt8> f = odDgColorTableFieldBytes(std::vector<OdUInt32>(256, 0), std::string(), 0);
  // The count is in 16-bit words and leaves out the first 4 bytes of the record. The attribute
  // offset gets the same value, so the linkage area starts where the record ends, that is, it is
  // empty.
  const OdUInt32 words = static_cast<OdUInt32>((CDGDispHeader::kHeaderSize + f.size() - 4) / 2);
  m_disp.wordsToFollow = m_disp.attributeOffset = words;
  m_header.wordsToFollow = m_header.attributeOffset = words;
  m_record.assign(CDGDispHeader::kHeaderSize, 0);
  m_record.insert(m_record.end(), f.begin(), f.end());
  // Comes last, when the counts are set and the record has its full length; until then the header
  // part of the record is only zeros.
  syncHeaderBytes();
}

std::size_t OdDgColorTable::fieldsAt() const { return m_disp.size(); }

bool OdDgColorTable::holdsTable() const
{
  // The table must end before the linkage area as well as before the end of the record, otherwise
  // linkage bytes would be read as colours and overwritten by writeFields.
  const std::size_t end = static_cast<std::size_t>(std::min<OdUInt64>(m_record.size(), m_header.attributeStart()));
  return end >= fieldsAt() + kFieldSize;
}

// Returns a copy, so edits reach the record only through writeFields. A record too short for a
// table reads as 256 black entries with an empty name and a zero table word, while writing to the
// same record throws.
std::vector<OdUInt8> OdDgColorTable::fieldBytes() const
{
  if (!holdsTable())
    return odDgColorTableFieldBytes(std::vector<OdUInt32>(256, 0), std::string(), 0);
  return std::vector<OdUInt8>(m_record.begin() + static_cast<std::ptrdiff_t>(fieldsAt()),
                              m_record.begin() + static_cast<std::ptrdiff_t>(fieldsAt() + kFieldSize));
}

void OdDgColorTable::writeFields(const std::vector<OdUInt8>& fields)
{
  // A record too short for a whole table cannot take one in place.
  if (!holdsTable() || !patchRecord(fieldsAt(), fields.data(), fields.size()))
    throw OdError(eInvalidInput);
  setModified(true);
}

// Decodes the whole table on every call, and getColorAt does so for a single entry; a loop over
// colours should fetch the palette once.
std::vector<OdUInt32> OdDgColorTable::getPalette() const
{
  const std::vector<OdUInt8> f = fieldBytes();
  OdByteReader r(f.data(), f.size());
  r.seek(kTriplesAt);
  return readTriples(r);
}

void OdDgColorTable::setPalette(const std::vector<OdUInt32>& palette)
{
  assertWriteEnabled();
  if (palette.size() < 256)
    throw OdError(eInvalidInput);
  std::vector<OdUInt8> f = fieldBytes();
  // In place: the name bytes stay as stored.
  OdByteWriter w(f.data(), f.size());
  putTriples(w, kTriplesAt, palette);
  writeFields(f);
}

OdUInt32 OdDgColorTable::getColorAt(OdUInt32 index) const
{
  return index < 256 ? getPalette()[index] : 0;
}

std::string OdDgColorTable::getName() const { return decoded(fieldBytes()).name; }

void OdDgColorTable::setName(const std::string& name)
{
  assertWriteEnabled();
  writeFields(odDgColorTableFieldBytes(getPalette(), name, getTableWord()));
}

OdUInt16 OdDgColorTable::getTableWord() const
{
  return decoded(fieldBytes()).tableWord;
}

// False leaves the table as it was: no database or services, a file not found or not opened, or
// one of another length. A record too short for a table throws from writeFields instead.
bool OdDgColorTable::loadFromFile(const OdString& fileName)
{
  assertWriteEnabled();
  OdDgDatabase* db = database();
  if (!db || !db->appServices())
    return false;
  const OdString path = db->appServices()->findFile(fileName, nullptr, OdDgHostAppServices::kDefault);
  if (path.isEmpty())
    return false;
  OdStreamBufPtr in;
  try
  {
    in = odrxSystemServices()->createFile(path);
  }
  catch (const OdError&)
  {
    return false;
  }
  if (in.isNull() || in->length() != kFileSize)
    return false;
  OdUInt8 bytes[kFileSize];
  in->getBytes(bytes, kFileSize);
  std::vector<OdUInt8> f = fieldBytes();
  OdByteReader file(bytes, kFileSize);
  OdByteWriter w(f.data(), f.size());
  // The file's triples start at 0, the record's at kTriplesAt; only that range of the copy is
  // replaced, so the table word and name survive.
  putTriples(w, kTriplesAt, readTriples(file));
  writeFields(f);
  return true;
}

// An empty name is ignored without an error. An existing file is replaced, and a file that cannot
// be opened throws, where loadFromFile would answer false.
void OdDgColorTable::saveToFile(const OdString& fileName) const
{
  if (fileName.isEmpty())
    return;
  OdUInt8 bytes[kFileSize];
  OdByteWriter w(bytes, kFileSize);
  putTriples(w, 0, getPalette());
  OdStreamBufPtr out = odrxSystemServices()->createFile(fileName, OdFileMode::kFileWrite, OdFileMode::kShareDenyNo,
                                                         OdFileMode::kCreateAlways);
  if (out.isNull())
    throw OdError(eFileAccessErr);
  out->putBytes(bytes, kFileSize);
}

// ---------------------------------------------------------------------------
// Colour services

std::vector<OdUInt32> OdDgColorTable::defaultPalette() { return odDgDefaultPalette(); }
const std::vector<OdUInt32>& OdDgColorTable::secondDefaultPalette() { return standardColorNumbers(); }

std::vector<OdUInt32> OdDgColorTable::currentPalette(const OdDgDatabase* database)
{
  if (!database)
    return defaultPalette();
  // Opened for read, because getColorTable adds a table to the database when asked for write and a
  // colour lookup must not do that. Without a usable table the file kind chooses the palette.
  // lookupTrueColor indexes the result unchecked, so every source has to supply 256 entries.
  OdSmartPtr<OdDgColorTable> table = const_cast<OdDgDatabase*>(database)->getColorTable(kDgOpenForRead);
  if (table.get() && table->holdsTable())
    return table->getPalette();
  const OdInt32 kind = database->getFileKind();
  return (kind == 3 || kind == 4) ? standardColorNumbers() : defaultPalette();
}

OdUInt32 OdDgColorTable::findNearestIndex(const std::vector<OdUInt32>& palette, OdUInt32 rgb)
{
  return palette.size() < 256 ? 0 : findNearestColorIndex(palette.data(), rgb);
}

OdCmEntityColor OdDgColorTable::lookupTrueColor(const OdDgDatabase* database, OdUInt32 index)
{
  if (index < 256)
    return entityOf(currentPalette(database)[index]);
  // An extended colour answers with its own method and payload, as every
  // DGN colour turns into an entity colour; a missing one stays black.
  OdDgCmColor stored;
  // Extended position p has index (p + 1) * 256, and the low byte is ignored here: 256 gives
  // position 0, 517 gives position 1.
  if (OdDgTrueColors* ext = extendedOf(database))
    if (ext->getTrueColor((index >> 8) - 1, stored))
      return odDgCmColorToEntityColor(stored);
  return entityOf(0);
}

OdUInt32 OdDgColorTable::lookupRGB(const OdDgDatabase* database, OdUInt32 index)
{
  const OdUInt32 v = lookupTrueColor(database, index).color();
  return ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
}

// The palette is searched first, so a colour it holds never gets an extended index. Without a
// database the default palette is searched and a miss gives 0, which is also a valid palette
// index; findColorIndexByRGB tells the two apart.
OdUInt32 OdDgColorTable::getColorIndexByRGB(OdDgDatabase* database, OdUInt32 rgb)
{
  const OdUInt32 i = paletteIndexOf(currentPalette(database), rgb);
  if (i < 256)
    return i;
  OdDgTrueColors* ext = extendedOf(database);
  if (!ext)
    return 0;
  const OdUInt32 position = ext->getTrueColorIndex(entityOf(rgb).color(), false, true);
  return (position + 1) * 256;
}

bool OdDgColorTable::findColorIndexByRGB(const OdDgDatabase* database, OdUInt32 rgb, OdUInt32& index)
{
  const OdUInt32 i = paletteIndexOf(currentPalette(database), rgb);
  if (i < 256)
  {
    index = i;
    return true;
  }
  OdDgTrueColors* ext = extendedOf(database);
  if (!ext)
    return false;
  // Matched by red, green and blue, in the order of the raw values.
  const OdUInt32 want = entityOf(rgb).color() & 0xFFFFFF;
  bool found = false;
  OdUInt32 bestRaw = 0, bestPos = 0;
  const OdUInt32 n = ext->count();
  for (OdUInt32 p = 0; p < n; ++p)
  {
    OdUInt32 raw = 0;
    // The top byte is left out of the match but decides between matches: with 0x03112233 at
    // position 0 and 0x02112233 at position 4, the second wins and the index is 1280. Equal raw
    // values keep the earlier position.
    if (ext->getTrueColorValue(p, raw) && (raw & 0xFFFFFF) == want && (!found || raw < bestRaw))
    {
      found = true;
      bestRaw = raw;
      bestPos = p;
    }
  }
  // On a miss the caller's index is left untouched.
  if (found)
    index = (bestPos + 1) * 256;
  return found;
}

bool OdDgColorTable::isCorrectIndex(const OdDgDatabase* database, OdUInt32 index)
{
  if (index < 256)
    return true;
  const OdDgTrueColors* ext = extendedOf(database);
  // With two extended colours, 256 to 767 are accepted and 768 is not. Without a database only
  // palette indices pass.
  return ext && ((index >> 8) - 1) < ext->count();
}

// Acts only when entry 255 is white: white entries from 0 to 254 turn black and entry 255 keeps
// its white. True says that this condition held, even if no other entry was white.
bool OdDgColorTable::correctPaletteForWhiteBackground(std::vector<OdUInt32>& palette)
{
  if (palette.size() < 256 || palette[255] != 0xFFFFFF)
    return false;
  for (int i = 0; i < 255; ++i)
    if (palette[i] == 0xFFFFFF)
      palette[i] = 0;
  return true;
}

OdUInt32 OdDgColorTable::getExtendedColorCount(const OdDgDatabase* database)
{
  const OdDgTrueColors* ext = extendedOf(database);
  return ext ? ext->count() : 0;
}

// A position out of range gives 0, which cannot be mistaken for an extended index because those
// start at 256.
OdUInt32 OdDgColorTable::getExtendedColorIndex(const OdDgDatabase* database, OdUInt32 position)
{
  return position < getExtendedColorCount(database) ? (position + 1) * 256 : 0;
}

bool OdDgColorTable::getExtendedColor(const OdDgDatabase* database, OdUInt32 index, OdDgCmColor& color)
{
  // The test against 256 must come before the subtraction: a palette index would give 0 - 1, which
  // wraps to a huge unsigned position.
  OdDgTrueColors* ext = extendedOf(database);
  // The names the colour was picked under come along.
  return ext && index >= 256 && ext->getTrueColor(index / 256 - 1, color);
}

bool OdDgColorTable::setExtendedColor(OdDgDatabase* database, OdUInt32 index, const OdDgCmColor& color)
{
  OdDgTrueColors* ext = extendedOf(database);
  if (!ext || index < 256)
    return false;
  // The colour is replaced at its position, so the index that elements store stays the same.
  return ext->replaceAt(index / 256 - 1, color);
}

OdUInt32 OdDgColorTable::addExtendedColor(OdDgDatabase* database, const OdDgCmColor& color)
{
  OdDgTrueColors* ext = extendedOf(database);
  if (!ext)
    return 0;
  return (ext->findOrAdd(color) + 1) * 256;
}

void OdDgColorTable::initDefaultPalette(const OdDgHostAppServices* services) { odDgLoadColorPalette(services); }
