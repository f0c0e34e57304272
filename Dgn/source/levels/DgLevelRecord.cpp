/*
 * Turns the stored bytes of a level into a CDGLevel and back, and keeps the level's texts and
 * material handles in step with the element's linkages. Reading goes through odDgReadLevel: the
 * fixed fields come first, then the linkages. Writing has an order too: writeFields decides afresh
 * whether each colour has a true-colour text, and writeLinkages acts on that decision, so the
 * fields have to be written before the linkages. Colours have two forms, whole in memory and
 * reduced to a fallback byte in the file, and writeFields switches between them around the output.
 * The remaining functions convert single values, such as transparency, priority and colour texts,
 * between their stored and public forms.
 */
#include "levels/DgLevelRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <string>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "record/DgElementRecord.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "geometry/DgColorTableElement.h"
#include "linestyles/DgTableRecordClasses.h"
#include "record/DgRecordBytes.h"

namespace
{
using OdDgRecordFields::putU16;
using OdDgRecordFields::putU32;
using OdDgRecordFields::putU64;

void putFloat(OdDgByteArray& out, float f)
{
  // The bit pattern is copied, not the value converted, so the number goes out as its IEEE single
  // bits in the byte order of putU32.
  OdUInt32 bits = 0;
  static_assert(sizeof(bits) == sizeof(f), "IEEE single");
  std::memcpy(&bits, &f, sizeof(bits));
  putU32(out, bits);
}

// A colour the file keeps as its fallback byte becomes the whole extended
// value again when the extended form still carries that byte.
void fixUp(OdUInt32& color, OdUInt32 extended)
{
  // With colour 0x05 and extended form 0x00012305 the colour becomes 0x00012305; with colour 0x06
  // the low bytes differ and it stays 0x06.
  if (extended != color && color == (extended & 0xFFu))
    color = extended;
}

// Before the fixed fields are written: a colour whose upper bits agree with
// its extended form is stored as the fallback byte. Without a database
// there is no extended colour table to take a true colour from, so the
// true-colour switch only goes off.
void prepare(OdUInt32& color, OdUInt32& extended, OdDgCmColor& trueColor, OdUInt8& trueSwitch,
             const OdDgDatabase* database, bool referenceTable)
{
  // The switch is worked out anew at each write. A plain palette colour (below 256) leaves with it
  // off, even if a true colour was set earlier.
  trueSwitch = 0;
  if (color < 256)
    return;
  // A reference table's levels keep the true colour their text gave them:
  // the extended colour entry belongs to the reference's file.
  if (database && referenceTable && !trueColor.isByLevel())
    trueSwitch = 1;
  else if (database && OdDgColorTable::getExtendedColor(database, color, trueColor))
    trueSwitch = 1;
  // Even without its extended colour entry a colour whose extended form
  // carries it goes back to its fallback byte: that byte is what the file
  // held, and what readers without extended colours draw.
  if ((extended & 0xFFFFFF00u) == (color & 0xFFFFFF00u))
  {
    // Colour 0x00012305 with the same extended form is stored as 0x05. The extended form stays as
    // it is, which lets fixUp restore the whole value after the write.
    color = extended & 0xFFu;
    return;
  }
  // With no true colour there is nothing to match against the palette, and a reference table's
  // colour does not belong to this database's palette, so both keep the colour as it stands.
  if (!trueSwitch || referenceTable)
    return;
  // The extended form no longer carries this colour: it becomes the colour
  // plus the nearest palette index, which is what readers without the
  // extended colour table draw.
  const OdUInt32 rgb = OdUInt32(trueColor.red()) | OdUInt32(trueColor.green()) << 8 | OdUInt32(trueColor.blue()) << 16;
  // The order matters: the extended form takes the old colour before that is overwritten, then
  // gains the index. Colour 0x00012300 with nearest index 7 gives colour 7 and extended form
  // 0x00012307, a pair that fixUp recognises.
  extended = color;
  color = OdDgColorTable::findNearestIndex(OdDgColorTable::currentPalette(database), rgb);
  extended += color;
}

std::wstring wide(const OdString& s)
{
  return s.toStdWString();
}
} // namespace

// The member defaults make a new level displayed and plotted but not frozen (0x0260 is 0x0020 +
// 0x0040 + 0x0200), with no time stamp.
CDGLevel::CDGLevel() = default;

void CDGLevel::readFields(const OdUInt8* data, std::size_t size)
{
  // The sequence and width of these reads are the file layout, 64 bytes up to the number.
  // writeFields puts the same fields in the same order, so a change here needs its twin there.
  OdByteReader r(data, size);
  m_entryId = r.readU32();
  m_keptWord1 = r.readU32();
  m_keptWord2 = r.readU16();
  m_flags = r.readU16();
  m_timeStamp = r.readU32();
  m_overrideStyle = r.readU32();
  m_overrideWeight = r.readU32();
  m_overrideColor = r.readU32();
  m_overrideColorExt = r.readU32();
  m_elementStyle = r.readU32();
  m_elementWeight = r.readU32();
  m_elementColor = r.readU32();
  m_elementColorExt = r.readU32();
  m_transparency = static_cast<double>(r.readFloat());
  m_priority = r.readI32();
  m_keptWord3 = r.readU32();
  m_number = r.readU32();
  // One to seven leftover bytes cannot hold the trailer value; they go to the trailing bytes
  // instead.
  if (r.remaining() > 7)
    m_trailer = r.readU64();
  if (!r.atEnd())
    m_trailing.assign(r.current(), r.current() + r.remaining());
  fixUpColors();
  // The tolerance treats a fraction within 1e-10 of zero as no transparency.
  if (m_transparency > 1e-10 || m_transparency < -1e-10)
    m_hasTransparency = 1;
}

// Not const, because the colours are reduced in the members themselves before output. The
// true-colour switches set here stay set for writeLinkages; without a database both end up off,
// and writeLinkages then passes empty true-colour texts.
void CDGLevel::writeFields(OdDgByteArray& out, const OdDgDatabase* database, bool referenceTable)
{
  prepare(m_elementColor, m_elementColorExt, m_elementTrue, m_elementIsTrue, database, referenceTable);
  prepare(m_overrideColor, m_overrideColorExt, m_overrideTrue, m_overrideIsTrue, database, referenceTable);
  out.clear();
  out.reserve(kFixedSize + 8 + m_trailing.size());
  putU32(out, m_entryId);
  putU32(out, m_keptWord1);
  putU16(out, m_keptWord2);
  putU16(out, m_flags);
  putU32(out, m_timeStamp);
  putU32(out, m_overrideStyle);
  putU32(out, m_overrideWeight);
  putU32(out, m_overrideColor);
  putU32(out, m_overrideColorExt);
  putU32(out, m_elementStyle);
  putU32(out, m_elementWeight);
  putU32(out, m_elementColor);
  putU32(out, m_elementColorExt);
  // The double came from a single when read, so narrowing it again gives back the stored value for
  // a level whose transparency was not changed.
  putFloat(out, static_cast<float>(m_transparency));
  putU32(out, static_cast<OdUInt32>(m_priority));
  putU32(out, m_keptWord3);
  putU32(out, m_number);
  putU64(out, m_trailer);
  out.insert(out.end(), m_trailing.begin(), m_trailing.end());
  // Undoes the reduction made by prepare; without it the level in memory would keep only the
  // fallback bytes of its extended colours.
  fixUpColors();
}

void CDGLevel::fixUpColors()
{
  fixUp(m_elementColor, m_elementColorExt);
  fixUp(m_overrideColor, m_overrideColorExt);
}

OdResult CDGLevel::setFlagChecked(OdUInt16 mask, OdUInt32 value)
{
  if (value > 1)
    return eInvalidInput;
  setFlag(mask, value == 1);
  return eOk;
}

void CDGLevel::setElementAccess(OdUInt32 access)
{
  // The two access bits sit at 12 and 13, so access 2 is stored as 0x2000, while 7 is out of range
  // and clears both bits. The other flags are kept.
  const OdUInt32 stored = (access >= 1 && access <= 3) ? access : 0;
  m_flags = static_cast<OdUInt16>((m_flags & ~kAccessMask) | (stored << 12));
}

OdUInt32 CDGLevel::getTransparency() const
{
  // The field holds how transparent the level is, the result how opaque. A stored 0.5 gives 127.5,
  // cut to 127, so the answer is 0x0200007F; a stored fraction above 1 gives alpha 0.
  const double x = 1.0 - m_transparency;
  if (x < 0.0)
    return 0x02000000u;
  if (x >= 0.0 && x <= 1.0)
    return 0x02000000u + static_cast<OdUInt32>(x * 255.0);
  // Above 1 (a negative stored fraction) and not a number alike: opaque.
  return 0x020000FFu;
}

void CDGLevel::setTransparency(OdUInt32 value)
{
  // Only the by-alpha method carries a usable alpha; values with another top byte make the level
  // opaque. 0x02000080 stores 1 - 128/255, about 0.498.
  if ((value >> 24) == 2)
  {
    m_transparency = 1.0 - static_cast<double>(value & 0xFFu) / 255.0;
    m_hasTransparency = (m_transparency > 1e-10 || m_transparency < -1e-10) ? 1 : 0;
  }
  else
  {
    m_transparency = 0.0;
    m_hasTransparency = 0;
  }
}

void CDGLevel::setPriority(OdInt32 priority)
{
  // Clamping comes before the multiplication, which keeps the product within 500000 either way and
  // so clear of 32-bit overflow.
  if (priority > 500)
    priority = 500;
  if (priority < -500)
    priority = -500;
  m_priority = priority * 1000;
}

void CDGLevel::setTimeStampSeconds(OdInt64 seconds, bool clear)
{
  // `clear` wins over the time given. Both 0 and 0xFFFFFFFF count as no time stamp in
  // hasTimeStamp; other times keep their low 32 bits.
  if (clear)
    m_timeStamp = 0;
  else if (seconds < 0)
    m_timeStamp = 0xFFFFFFFFu;
  else
    m_timeStamp = static_cast<OdUInt32>(static_cast<OdUInt64>(seconds) & 0xFFFFFFFFull);
}

std::pair<OdInt32, OdString> CDGLevel::getMaterialAssignment(OdUInt32 index) const
{
  if (index >= m_assignments.size())
    return {0, OdString()};
  // The index is a position in key order, reached by walking the map. Adding or removing a smaller
  // key shifts it, so an index should not be held across changes.
  auto it = m_assignments.begin();
  std::advance(it, index);
  return *it;
}

void CDGLevel::setMaterialAssignment(OdUInt32 index, OdInt32 key, const OdString& name)
{
  // The index is a range check only: the key decides which entry changes.
  if (index < m_assignments.size())
    addMaterialAssignment(key, name);
}

void CDGLevel::removeMaterialAssignment(OdUInt32 index)
{
  if (index >= m_assignments.size())
    return;
  auto it = m_assignments.begin();
  std::advance(it, index);
  // Entries after the erased one move down by one index, so a caller removing several by index
  // should go from the highest down.
  m_assignments.erase(it);
}

void CDGLevel::removeMaterialAssignmentEntry(OdInt32 key, const OdString& name)
{
  // Both key and name have to match; an entry whose name has since been replaced stays.
  auto it = m_assignments.find(key);
  if (it != m_assignments.end() && it->second.compare(name) == 0)
    m_assignments.erase(it);
}

OdString CDGLevel::formatTrueColor(const OdDgCmColor& color, bool padded)
{
  char buf[48];
  // For 5, 10, 255 the padded form is "  5  10 255" and the other "5 10 255". parseTrueColor reads
  // both, since its number formats skip leading blanks.
  std::snprintf(buf, sizeof(buf), padded ? "%3d %3d %3d" : "%d %d %d", int(color.red()), int(color.green()),
                int(color.blue()));
  OdString text(buf);
  // Book name first, then colour name: the reader takes them back in the
  // same order.
  if (!color.bookName().isEmpty())
    text += OdString(" \"") + color.bookName() + OdString("\"");
  if (!color.colorName().isEmpty())
    text += OdString(" \"") + color.colorName() + OdString("\"");
  return text;
}

bool CDGLevel::parseTrueColor(const OdString& text, OdDgCmColor& color)
{
  const std::wstring t = wide(text);
  int rgb[3] = {0, 0, 0};
  if (std::swscanf(t.c_str(), L"%d %d %d", &rgb[0], &rgb[1], &rgb[2]) != 3)
    return false;
  OdDgCmColor made(OdDgCmColor::kByColor);
  // Only the low byte of each number is kept, so 256 becomes 0 and -1 becomes 255.
  made.setRGB(static_cast<OdUInt8>(rgb[0] & 0xFF), static_cast<OdUInt8>(rgb[1] & 0xFF),
              static_cast<OdUInt8>(rgb[2] & 0xFF));
  const std::size_t q = t.find(L'"');
  if (q != std::wstring::npos)
  {
    // For the names "Book" "Red", cutting the first and the closing quote leaves Book" "Red. The
    // next quote is at 4, so the book is the first four characters, and the colour starts at 4 + 3
    // = 7, past quote, blank and quote. A single quoted name is taken as the colour name.
    std::wstring rest = t.substr(q + 1);
    while (!rest.empty() && std::iswspace(rest.back()))
      rest.pop_back();
    if (!rest.empty())
      rest.pop_back();                               // the closing quote
    std::wstring first;
    std::wstring second;
    const std::size_t mid = rest.find(L'"');
    if (mid != std::wstring::npos)
    {
      first = rest.substr(0, mid);
      second = mid + 3 <= rest.size() ? rest.substr(mid + 3) : std::wstring();
    }
    else
      second = rest;
    // The first quoted name is the book, the second the colour.
    if (first.empty())
      made.setNames(OdString(second), OdString());
    else
      made.setNames(OdString(second), OdString(first));
  }
  // Assigned only once everything is parsed, so a failed parse leaves the caller's colour alone.
  color = made;
  return true;
}

OdString CDGLevel::formatMaterial(const OdString& palette, const OdString& name)
{
  if (palette.isEmpty() && name.isEmpty())
    return OdString();
  // Once either part is set both pairs of quotes are written, so that parseMaterial can tell an
  // empty palette from a missing one.
  return OdString("\"") + palette + OdString("\" \"") + name + OdString("\"");
}

void CDGLevel::parseMaterial(const OdString& text, OdString& palette, OdString& name)
{
  std::wstring t = wide(text);
  std::size_t quotes = 0;
  for (wchar_t c : t)
    quotes += c == L'"';
  // Fewer than two quotes cannot enclose a name, so the whole text is the name, stray quote
  // included.
  if (quotes < 2)
  {
    palette = OdString();
    name = text;
    return;
  }
  // Works from the end backwards. "Pal" "Steel" loses its closing quote, the last remaining quote
  // at 6 starts the name Steel, and the text is cut there. The last quote is now at 4, so the
  // palette is the three characters from 1, Pal.
  t.erase(t.rfind(L'"'));
  const std::size_t q = t.rfind(L'"');
  name = OdString(t.substr(q + 1));
  t.erase(q);
  const std::size_t p = t.rfind(L'"');
  // The p >= 1 test keeps p - 1 from wrapping round when the only quote left is the first
  // character. With no quote left, whatever stood before the name is the palette, empty for a lone
  // quoted name.
  if (p != std::wstring::npos)
    palette = OdString(p >= 1 ? t.substr(1, p - 1) : std::wstring());
  else
    palette = OdString(t);
}

void CDGLevel::readLinkages(const OdDgElement& element, bool referenceTable)
{
  const OdString overrideMaterial = element.getStringLinkageText(OdDgLevelKeys::kOverrideMaterial);
  const OdString elementMaterial = element.getStringLinkageText(OdDgLevelKeys::kElementMaterial);
  if (referenceTable)
  {
    // A text that does not parse leaves both the true colour and its switch as they were.
    OdDgCmColor c = m_overrideTrue;
    if (parseTrueColor(element.getStringLinkageText(OdDgLevelKeys::kOverrideTrueColor), c))
      setOverrideTrueColor(c, true);
    c = m_elementTrue;
    if (parseTrueColor(element.getStringLinkageText(OdDgLevelKeys::kElementTrueColor), c))
      setElementTrueColor(c, true);
  }
  parseMaterial(overrideMaterial, m_overrideMaterialPalette, m_overrideMaterialName);
  parseMaterial(elementMaterial, m_elementMaterialPalette, m_elementMaterialName);
  m_elementMaterial = element.getInternalMaterial(kElementMaterialKind);
  m_overrideMaterial = element.getInternalMaterial(kOverrideMaterialKind);
}

void CDGLevel::writeMaterialHandles(OdDgElement& element) const
{
  element.setInternalMaterial(kElementMaterialKind, m_elementMaterial);
  element.setInternalMaterial(kOverrideMaterialKind, m_overrideMaterial);
}

void CDGLevel::writeLinkages(OdDgElement& element) const
{
  // The switches are those left by the last writeFields; when one is off, the empty text takes the
  // key away.
  element.setStringLinkageText(OdDgLevelKeys::kElementTrueColor,
                               m_elementIsTrue ? formatTrueColor(m_elementTrue, true) : OdString());
  element.setStringLinkageText(OdDgLevelKeys::kOverrideTrueColor,
                               m_overrideIsTrue ? formatTrueColor(m_overrideTrue, false) : OdString());
  element.setStringLinkageText(OdDgLevelKeys::kOverrideMaterial,
                               formatMaterial(m_overrideMaterialPalette, m_overrideMaterialName));
  element.setStringLinkageText(OdDgLevelKeys::kElementMaterial,
                               formatMaterial(m_elementMaterialPalette, m_elementMaterialName));
  // Called without an earlier level to compare with, so both style names are looked up.
  syncLineStyleNames(element);
  writeMaterialHandles(element);
}

OdString CDGLevel::lineStyleName(OdDgDatabase* database, OdUInt32 entryId)
{
  // Up to 8 the entry ids are the standard line codes, which every reader
  // knows by number; 0x7FFFFFFE and 0x7FFFFFFF are by cell and by level.
  if (!database || entryId <= 8 || entryId == 0x7FFFFFFFu || entryId == 0x7FFFFFFEu)
    return OdString();
  OdSmartPtr<OdDgLineStyleTable> styles = database->getLineStyleTable();
  if (styles.isNull())
    return OdString();
  const OdDgElementId id = styles->getAt(entryId);
  OdDgElementPtr e = id.isNull() ? OdDgElementPtr() : id.openObject();
  if (e.isNull())
    return OdString();
  OdDgLineStyleTableRecordPtr style = OdDgLineStyleTableRecord::cast(e.get());
  if (style.isNull())
    throw OdError(eNotThatKindOfClass);
  // The table answers "Solid" for a number it does not hold: only the
  // style of that very entry id names the level's style.
  return style->getEntryId() == entryId ? style->getName() : OdString();
}

void CDGLevel::syncLineStyleNames(OdDgElement& element, const CDGLevel* before) const
{
  OdDgDatabase* db = element.database();
  if (!db)
    return;
  struct Keyed
  {
    OdUInt32 key, style;
    bool changed;
  } const keyed[] = {
      {OdDgLevelKeys::kElementLineStyleName, m_elementStyle, !before || before->m_elementStyle != m_elementStyle},
      {OdDgLevelKeys::kOverrideLineStyleName, m_overrideStyle, !before || before->m_overrideStyle != m_overrideStyle}};
  for (const Keyed& k : keyed)
  {
    if (!k.changed)
      continue;
    const OdString name = lineStyleName(db, k.style);
    // A key already holding the name is left in the file's own encoding.
    if (!name.isEmpty() && name != element.getStringLinkageText(k.key))
      element.setStringLinkageText(k.key, name);
  }
}

CDGLevel odDgReadLevel(const OdDgElement& element, bool referenceTable)
{
  const OdDgByteArray& r = element.recordBytes();
  const std::size_t start = OdDgRecord::kHeaderSize;
  // The linkages start where the level's own data end. The offset from the header is held between
  // the start of the data and the end of the record, so a wrong one gives a short or empty range,
  // which readFields reports as eEndOfFile, and not a read outside the record.
  std::size_t end = static_cast<std::size_t>(std::min<OdUInt64>(element.header().attributeStart(), r.size()));
  if (end < start)
    end = start;
  CDGLevel level;
  level.readFields(r.size() >= start ? r.data() + start : nullptr, r.size() >= start ? end - start : 0);
  level.readLinkages(element, referenceTable);
  return level;
}

OdDgCmColor CDGLevel::colorObject(OdUInt32 stored)
{
  // The cast makes 0xFFFF -1 and 0xFFFE -2, while 0x8000 to 0xFFFD fall below -2 and throw. The
  // upper 16 bits of an extended colour take no part.
  const OdInt16 index = static_cast<OdInt16>(stored & 0xFFFFu);
  if (index < -2)
    throw OdError(eInvalidInput);
  OdDgCmColor c;
  c.setColorIndex(index);
  return c;
}

OdUInt32 CDGLevel::layerFlags(OdUInt32 flags, bool levelDisplayOption) const
{
  constexpr OdUInt32 kDefaultLayer = 0x20000;
  constexpr OdUInt32 kFrozenLayer = 0x40000;
  constexpr OdUInt32 kOffLayer = 0x80000;
  constexpr OdUInt32 kPlottable = 0x100000;
  flags = getIsFrozen() ? (flags | kFrozenLayer) : (flags & ~kFrozenLayer);
  // The sense is reversed here: the level stores displayed, the layer flag says off. Bits other
  // than those named above pass through from the caller.
  flags = getIsDisplayed() ? (flags & ~kOffLayer) : (flags | kOffLayer);
  flags = getIsPlotted() ? (flags | kPlottable) : (flags & ~kPlottable);
  // Only frozen and off are lifted; the plottable bit still follows the level.
  if (levelDisplayOption && getRunTimeSwitch2())
    flags &= ~(kFrozenLayer | kOffLayer);
  // The default-layer bit is only added: one already in the caller's flags stays for other levels
  // too.
  if (m_entryId == 0 || m_entryId == kDefaultEntryId)
    flags |= kDefaultLayer;
  return flags;
}

OdResult odDgCheckLevelErase(const OdDgElement& level, bool erasing)
{
  const OdDgByteArray& r = level.recordBytes();
  // A record too short to hold an entry id cannot be recognised as the default level, so its
  // erasing is allowed.
  if (!erasing || r.size() < OdDgRecord::kHeaderSize + 4)
    return eOk;
  // The entry id is the first field after the header, so it is read directly, and the check also
  // works on a level whose remaining data are too short for readFields.
  const OdUInt32 entryId = OdByteReader(r.data(), r.size()).u32At(OdDgRecord::kHeaderSize);
  return entryId == CDGLevel::kDefaultEntryId ? eCannotBeErasedByCaller : eOk;
}
