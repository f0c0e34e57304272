#include "dimensions/DgDimOptions.h"

#include <algorithm>


#include "extensions/DgExtensionClasses.h"
#include "elements/DgDispHeader.h"
#include "storage/DgFiler.h"
#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgDimOption, OdRxObject)
RX_CONS_DEFINE_MEMBERS(OdDgDimOptionTolerance, OdDgDimOption, OdDgDimOptionTolerance)
RX_CONS_DEFINE_MEMBERS(OdDgDimOptionTerminators, OdDgDimOption, OdDgDimOptionTerminators)
RX_CONS_DEFINE_MEMBERS(OdDgDimOptionPrefixSuffix, OdDgDimOption, OdDgDimOptionPrefixSuffix)
RX_CONS_DEFINE_MEMBERS(OdDgDimOptionTerminatorSymbology, OdDgDimOption, OdDgDimOptionTerminatorSymbology)
RX_CONS_DEFINE_MEMBERS(OdDgDimOptionView, OdDgDimOption, OdDgDimOptionView)
RX_CONS_DEFINE_MEMBERS(OdDgDimOptionOffset, OdDgDimOption, OdDgDimOptionOffset)
RX_CONS_DEFINE_MEMBERS(OdDgDimOptionProxyCell, OdDgDimOption, OdDgDimOptionProxyCell)
RX_NO_CONS_DEFINE_MEMBERS(OdDgDimOptionUnits, OdDgDimOption)
RX_NO_CONS_DEFINE_MEMBERS(OdDgDimOptionAltFormat, OdDgDimOption)
RX_NO_CONS_DEFINE_MEMBERS(OdDgDimOptionSymbol, OdDgDimOption)
RX_NO_CONS_DEFINE_MEMBERS(OdDgDimOptionPrefixSuffixSymbol, OdDgDimOptionSymbol)

namespace
{
OdUInt16 readU16(OdDgFiler* f)
{
  return static_cast<OdUInt16>(f->readInt16());
}
OdUInt32 readU32(OdDgFiler* f)
{
  return static_cast<OdUInt32>(f->readInt32());
}
void writeU16(OdDgFiler* f, OdUInt32 v)
{
  f->writeInt16(static_cast<OdInt16>(v & 0xFFFFu));
}
void writeU32(OdDgFiler* f, OdUInt32 v)
{
  f->writeInt32(static_cast<OdInt32>(v));
}
void checkIndex(int index, int count)
{
  if (index < 0 || index >= count)
    throw OdError(eInvalidIndex);
}
} // namespace

OdDgDimOptionPtr OdDgDimOption::createObject(int type)
{
  OdRxClass* (*desc)() = nullptr;
  switch (type)
  {
  case kTolerance: desc = &OdDgDimOptionTolerance::desc; break;
  case kTerminators: desc = &OdDgDimOptionTerminators::desc; break;
  case kPrefixSymbol: desc = &OdDgDimOptionPrefixSymbol::desc; break;
  case kSuffixSymbol: desc = &OdDgDimOptionSuffixSymbol::desc; break;
  case kDiameterSymbol: desc = &OdDgDimOptionDiameterSymbol::desc; break;
  case kPrefixSuffix: desc = &OdDgDimOptionPrefixSuffix::desc; break;
  case kPrimaryUnits: desc = &OdDgDimOptionPrimaryUnits::desc; break;
  case kSecondaryUnits: desc = &OdDgDimOptionSecondaryUnits::desc; break;
  case kTerminatorSymbology: desc = &OdDgDimOptionTerminatorSymbology::desc; break;
  case kView: desc = &OdDgDimOptionView::desc; break;
  case kPrimaryAltFormat: desc = &OdDgDimOptionPrimaryAltFormat::desc; break;
  case kOffset: desc = &OdDgDimOptionOffset::desc; break;
  case kSecondaryAltFormat: desc = &OdDgDimOptionSecondaryAltFormat::desc; break;
  case kAltPrefixSeparator: desc = &OdDgDimOptionAltPrefixSeparator::desc; break;
  case kAltSuffixSeparator: desc = &OdDgDimOptionAltSuffixSeparator::desc; break;
  case kProxyCell: desc = &OdDgDimOptionProxyCell::desc; break;
  default: return OdDgDimOptionPtr();
  }
  OdRxClass* cls = desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdRxObjectPtr made = cls->create();
  return OdDgDimOption::cast(made.get());
}

void OdDgDimOption::readData(OdDgFiler*) {}

void OdDgDimOption::writeFields(OdDgFiler*) const {}

void OdDgDimOption::writeData(OdDgFiler* filer) const
{
  filer->writeInt8(static_cast<OdInt8>(blockLength()));
  filer->writeInt8(static_cast<OdInt8>(getType()));
  writeFields(filer);
}

void OdDgDimOption::onModified(bool markModified)
{
  if (!m_suspended && m_owner)
    m_owner->optionModified(markModified);
}

// ---------------------------------------------------------------------------

OdDgDimOptionTolerance::OdDgDimOptionTolerance()
{
  setClassValue(kTolerance);
}

void OdDgDimOptionTolerance::readData(OdDgFiler* filer)
{
  m_flags = readU16(filer);
  m_value = readU32(filer);
  for (double& d : m_values)
    d = filer->readDouble();
  // Three values held wide and stored in 16 bits, then a plain word.
  for (OdInt32& w : m_words)
    w = filer->readInt16();
}

void OdDgDimOptionTolerance::writeFields(OdDgFiler* filer) const
{
  writeU16(filer, m_flags);
  writeU32(filer, m_value);
  for (double d : m_values)
    filer->writeDouble(d);
  for (OdInt32 w : m_words)
    writeU16(filer, static_cast<OdUInt32>(w));
}

void OdDgDimOptionTolerance::setFlags(OdUInt16 flags)
{
  m_flags = flags;
  onModified(true);
}

double OdDgDimOptionTolerance::getValue(int index) const
{
  checkIndex(index, 6);
  return m_values[index];
}

void OdDgDimOptionTolerance::setValue(int index, double value)
{
  checkIndex(index, 6);
  m_values[index] = value;
  onModified(true);
}

OdInt32 OdDgDimOptionTolerance::getWord(int index) const
{
  checkIndex(index, 4);
  return m_words[index];
}

void OdDgDimOptionTolerance::setWord(int index, OdInt32 value)
{
  checkIndex(index, 4);
  m_words[index] = value;
  onModified(true);
}

void OdDgDimOptionTolerance::setFontEntryId(OdUInt32 font)
{
  m_value = font;
  onModified(true);
}

void OdDgDimOptionTolerance::applyScale(double factor)
{
  for (double& d : m_values)
    d *= factor;
}

void OdDgDimOptionTolerance::applyScales(double factorX, double factorY)
{
  static const bool alongX[6] = {true, false, false, false, true, true};
  for (int i = 0; i < 6; ++i)
    m_values[i] *= alongX[i] ? factorX : factorY;
}

// ---------------------------------------------------------------------------

void OdDgDimOptionTerminators::readData(OdDgFiler* filer)
{
  m_flags = readU16(filer);
  m_value = readU32(filer);
  for (OdUInt64& h : m_cells)
    h = static_cast<OdUInt64>(filer->readInt64());
  m_scale = filer->readDouble();
}

void OdDgDimOptionTerminators::writeFields(OdDgFiler* filer) const
{
  writeU16(filer, m_flags);
  writeU32(filer, m_value);
  for (OdUInt64 h : m_cells)
    filer->writeInt64(static_cast<OdInt64>(h));
  filer->writeDouble(m_scale);
}

void OdDgDimOptionTerminators::setFlags(OdUInt16 flags)
{
  m_flags = flags;
  onModified(false);
}

OdUInt64 OdDgDimOptionTerminators::getCellHandle(int index) const
{
  checkIndex(index, 4);
  return m_cells[index];
}

void OdDgDimOptionTerminators::setCellHandle(int index, OdUInt64 handle)
{
  checkIndex(index, 4);
  m_cells[index] = handle;
  onModified(false);
}

void OdDgDimOptionTerminators::setScale(double scale)
{
  m_scale = scale;
  onModified(false);
}

void OdDgDimOptionTerminators::setSlotFont(int index, OdUInt32 font)
{
  checkIndex(index, 4);
  setCellHandle(index, (m_cells[index] & ~0xFFFFFFFFull) | font);
}

void OdDgDimOptionTerminators::setSlotChar(int index, OdUInt32 character)
{
  checkIndex(index, 4);
  setCellHandle(index, (m_cells[index] & ~(0xFFFFull << 32)) | (static_cast<OdUInt64>(character & 0xFFFFu) << 32));
}

void OdDgDimOptionTerminators::setExtraTerminatorType(OdInt32 type)
{
  m_extraType = type;
  onModified(false);
}

void OdDgDimOptionTerminators::setExtraTerminatorFont(OdInt32 font)
{
  m_extraFont = font;
  onModified(false);
}

void OdDgDimOptionTerminators::setExtraTerminatorChar(OdInt32 character)
{
  m_extraChar = character;
  onModified(false);
}

void OdDgDimOptionTerminators::setExtraTerminatorCell(const OdDgElementId& cell)
{
  m_extraCell = cell;
  onModified(false);
}

// ---------------------------------------------------------------------------

void OdDgDimOptionPrefixSuffix::readData(OdDgFiler* filer)
{
  m_flags = filer->readInt16();
  for (OdInt32& c : m_chars)
    c = filer->readInt16();
}

void OdDgDimOptionPrefixSuffix::writeFields(OdDgFiler* filer) const
{
  writeU16(filer, static_cast<OdUInt32>(m_flags));
  for (OdInt32 c : m_chars)
    writeU16(filer, static_cast<OdUInt32>(c));
}

OdInt32 OdDgDimOptionPrefixSuffix::getChar(int number) const
{
  checkIndex(number - 1, 6);
  return m_chars[number - 1];
}

void OdDgDimOptionPrefixSuffix::setChar(int number, OdInt32 code)
{
  checkIndex(number - 1, 6);
  m_chars[number - 1] = code;
}

// ---------------------------------------------------------------------------

void OdDgDimOptionTerminatorSymbology::readData(OdDgFiler* filer)
{
  filer->readInt16();
  m_flags = readU32(filer);
  readSymbology(m_symbology, filer);
}

void OdDgDimOptionTerminatorSymbology::writeFields(OdDgFiler* filer) const
{
  writeU16(filer, 0);
  writeU32(filer, m_flags);
  writeSymbology(m_symbology, filer);
}

void OdDgDimOptionTerminatorSymbology::setFlag(OdUInt32 bit, bool on)
{
  m_flags = on ? (m_flags | bit) : (m_flags & ~bit);
  onModified(false);
}

void OdDgDimOptionTerminatorSymbology::setStyle(OdUInt32 style)
{
  m_symbology.lineStyle = static_cast<OdInt32>(style);
  onModified(false);
}

void OdDgDimOptionTerminatorSymbology::setWeight(OdUInt32 weight)
{
  m_symbology.lineWeight = weight;
  onModified(false);
}

void OdDgDimOptionTerminatorSymbology::setColor(OdUInt32 color)
{
  m_symbology.color = color;
  onModified(false);
}

// ---------------------------------------------------------------------------

void OdDgDimOptionView::readData(OdDgFiler* filer)
{
  for (OdUInt16& w : m_words)
    w = readU16(filer);
  for (double& d : m_rotation)
    d = filer->readDouble();
}

void OdDgDimOptionView::writeFields(OdDgFiler* filer) const
{
  for (OdUInt16 w : m_words)
    writeU16(filer, w);
  for (double d : m_rotation)
    filer->writeDouble(d);
}

OdGeQuaternion OdDgDimOptionView::getRotationQuaternion() const
{
  return OdGeQuaternion(m_rotation[0], m_rotation[1], m_rotation[2], m_rotation[3]);
}

void OdDgDimOptionView::setRotationQuaternion(const OdGeQuaternion& q)
{
  m_rotation[0] = q.w;
  m_rotation[1] = q.x;
  m_rotation[2] = q.y;
  m_rotation[3] = q.z;
  onModified(true);
}

// ---------------------------------------------------------------------------

void OdDgDimOptionOffset::readData(OdDgFiler* filer)
{
  m_first = readU16(filer);
  m_flags = readU16(filer);
}

void OdDgDimOptionOffset::writeFields(OdDgFiler* filer) const
{
  writeU16(filer, m_first);
  writeU16(filer, m_flags);
}

void OdDgDimOptionOffset::setField(int shift, OdUInt32 mask, OdUInt32 value)
{
  m_flags = static_cast<OdUInt16>((m_flags & ~(mask << shift)) | ((value & mask) << shift));
  onModified(false);
}

// ---------------------------------------------------------------------------

void OdDgDimOptionProxyCell::readData(OdDgFiler* filer)
{
  for (OdUInt16& w : m_words)
    w = readU16(filer);
  m_origin.x = filer->readDouble();
  m_origin.y = filer->readDouble();
  m_origin.z = filer->readDouble();
  OdGeMatrix3d m;
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < 3; ++c)
      m(r, c) = filer->readDouble();
  m_transformation = m;
  for (OdUInt16& w : m_trailing)
    w = readU16(filer);
}

void OdDgDimOptionProxyCell::writeFields(OdDgFiler* filer) const
{
  for (OdUInt16 w : m_words)
    writeU16(filer, w);
  filer->writeDouble(m_origin.x);
  filer->writeDouble(m_origin.y);
  filer->writeDouble(m_origin.z);
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < 3; ++c)
      filer->writeDouble(m_transformation(r, c));
  for (OdUInt16 w : m_trailing)
    writeU16(filer, w);
}

// ---------------------------------------------------------------------------

void OdDgDimOptionUnits::readData(OdDgFiler* filer)
{
  m_flags = readU16(filer);
  m_masterWord = readU32(filer);
  m_subWord = readU32(filer);
  m_kept = readU32(filer);
  m_value = filer->readDouble();
  m_master.numerator = filer->readDouble();
  m_master.denominator = filer->readDouble();
  m_sub.numerator = filer->readDouble();
  m_sub.denominator = filer->readDouble();
  m_master.base = m_masterWord & 7u;
  m_master.system = (m_masterWord >> 3) & 7u;
  m_sub.base = m_subWord & 7u;
  m_sub.system = (m_subWord >> 3) & 7u;
}

void OdDgDimOptionUnits::writeFields(OdDgFiler* filer) const
{
  auto pack = [](OdUInt32 word, const OdDgDimUnitDefinition& u) {
    return (word & ~0x3Fu) | (u.base & 7u) | ((u.system & 7u) << 3);
  };
  writeU16(filer, m_flags);
  writeU32(filer, pack(m_masterWord, m_master));
  writeU32(filer, pack(m_subWord, m_sub));
  writeU32(filer, m_kept);
  filer->writeDouble(m_value);
  filer->writeDouble(m_master.numerator);
  filer->writeDouble(m_master.denominator);
  filer->writeDouble(m_sub.numerator);
  filer->writeDouble(m_sub.denominator);
}

void OdDgDimOptionUnits::setFlag0(bool on)
{
  m_flags = static_cast<OdUInt16>(on ? (m_flags | 1u) : (m_flags & ~1u));
  onModified(true);
}

void OdDgDimOptionUnits::setValue(double value)
{
  m_value = value;
  onModified(true);
}

void OdDgDimOptionUnits::setMasterLabel(const OdString& label)
{
  m_master.label = label;
  onModified(true);
}

void OdDgDimOptionUnits::setSubLabel(const OdString& label)
{
  m_sub.label = label;
  onModified(true);
}

void OdDgDimOptionUnits::report(const OdDgDimUnitDefinition& stored, OdDgDimUnitDefinition& out)
{
  out = stored;
  out.base = stored.base == 1 ? 1 : 0;
  out.system = stored.system == 1 || stored.system == 2 ? stored.system : 0;
}

void OdDgDimOptionUnits::store(OdDgDimUnitDefinition& stored, const OdDgDimUnitDefinition& given)
{
  stored = given;
  stored.base = given.base == 1 ? 1 : 0;
  stored.system = given.system == 1 || given.system == 2 ? given.system : 0;
  onModified(true);
}

// ---------------------------------------------------------------------------

void OdDgDimOptionAltFormat::readData(OdDgFiler* filer)
{
  m_flags = readU16(filer);
  m_kept = readU32(filer);
  m_threshold = filer->readDouble();
}

void OdDgDimOptionAltFormat::writeFields(OdDgFiler* filer) const
{
  writeU16(filer, m_flags);
  writeU32(filer, m_kept);
  filer->writeDouble(m_threshold);
}

void OdDgDimOptionAltFormat::setAccuracy(OdUInt16 accuracy)
{
  if (accuracy > 0xFF)
    throw OdError(eInvalidInput);
  m_flags = static_cast<OdUInt16>((m_flags & 0xFF00u) | accuracy);
  onModified(true);
}

bool OdDgDimOptionAltFormat::getFlag(int bit) const
{
  if (bit < 8 || bit > 14)
    throw OdError(eInvalidIndex);
  return ((m_flags >> bit) & 1u) != 0;
}

void OdDgDimOptionAltFormat::setFlag(int bit, bool on)
{
  if (bit < 8 || bit > 14)
    throw OdError(eInvalidIndex);
  const OdUInt16 mask = static_cast<OdUInt16>(1u << bit);
  m_flags = static_cast<OdUInt16>(on ? (m_flags | mask) : (m_flags & ~mask));
  onModified(true);
}

void OdDgDimOptionAltFormat::setNotFlag15(bool on)
{
  m_flags = static_cast<OdUInt16>(on ? (m_flags & 0x7FFFu) : (m_flags | 0x8000u));
  onModified(true);
}

void OdDgDimOptionAltFormat::setThreshold(double value)
{
  m_threshold = value;
  onModified(true);
}

// ---------------------------------------------------------------------------

void OdDgDimOptionSymbol::readData(OdDgFiler* filer)
{
  m_font = static_cast<OdInt32>(filer->readInt16());
  m_char = readU32(filer);
}

void OdDgDimOptionSymbol::writeFields(OdDgFiler* filer) const
{
  writeU16(filer, static_cast<OdUInt32>(m_font));
  writeU32(filer, m_char);
}

void OdDgDimOptionSymbol::setSymbolChar(OdUInt32 code)
{
  m_char = code;
  onModified(true);
}

void OdDgDimOptionSymbol::setSymbolFont(OdInt32 font)
{
  m_font = font;
  onModified(true);
}

void OdDgDimOptionPrefixSuffixSymbol::readData(OdDgFiler* filer)
{
  OdDgDimOptionSymbol::readData(filer);
  m_kind = kCharacter;
}

void OdDgDimOptionPrefixSuffixSymbol::setSymbolChar(OdUInt32 code)
{
  m_kind = kCharacter;
  OdDgDimOptionSymbol::setSymbolChar(code);
}

void OdDgDimOptionPrefixSuffixSymbol::setSymbolFont(OdInt32 font)
{
  m_kind = kCharacter;
  OdDgDimOptionSymbol::setSymbolFont(font);
}

void OdDgDimOptionPrefixSuffixSymbol::setSymbolKind(OdUInt32 kind)
{
  m_kind = kind;
  onModified(true);
}

void OdDgDimOptionPrefixSuffixSymbol::setCellHandle(OdUInt64 handle)
{
  m_kind = kCell;
  m_cell = handle;
  if (m_cellId.getHandle() != handle)
    m_cellId = OdDgElementId();
  onModified(true);
}

void OdDgDimOptionPrefixSuffixSymbol::setCellId(const OdDgElementId& cell)
{
  m_cellId = cell;
  setCellHandle(cell.getHandle());
}

void OdDgDimOptionPrefixSuffixSymbol::setCellScale(double scale)
{
  m_scale = scale;
  onModified(true);
}

// ---------------------------------------------------------------------------

bool OdDgDimOptionArea::read(const OdUInt8* data, std::size_t size)
{
  m_blocks.clear();
  if (!data && size)
    return false;
  std::vector<Block> blocks;
  std::size_t at = 0;
  while (at < size)
  {
    const std::size_t words = data[at];
    if (size - at < 2 || words == 0 || words * 2 > size - at)
      return false;
    Block block;
    block.type = data[at + 1];
    const std::size_t length = words * 2;
    OdDgDimOptionPtr option = OdDgDimOption::createObject(block.type);
    if (option && option->blockLength() == words)
    {
      OdStreamBufPtr in = OdFlatMemStream::create(static_cast<const void*>(data + at + 2), length - 2);
      OdDgFileFilerPtr filer = OdDgFileFiler::createObject(in.get(), nullptr);
      option->readData(filer.get());
      block.option = option;
    }
    else
      block.bytes.assign(data + at, data + at + length);
    blocks.push_back(block);
    at += length;
  }
  m_blocks.swap(blocks);
  return true;
}

void OdDgDimOptionArea::write(std::vector<OdUInt8>& out) const
{
  for (const Block& block : m_blocks)
  {
    if (!block.option)
    {
      out.insert(out.end(), block.bytes.begin(), block.bytes.end());
      continue;
    }
    OdMemoryStreamPtr stream = OdMemoryStream::create();
    OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
    block.option->writeData(filer.get());
    const std::size_t n = static_cast<std::size_t>(stream->tell());
    const std::size_t start = out.size();
    out.resize(start + n);
    stream->rewind();
    if (n)
      stream->getBytes(out.data() + start, n);
  }
}

OdDgDimOption* OdDgDimOptionArea::find(OdDgDimOption::Type type) const
{
  for (const Block& block : m_blocks)
    if (block.option && block.type == type)
      return block.option.get();
  return nullptr;
}

void OdDgDimOptionArea::set(OdDgDimOption* option)
{
  if (!option)
    throw OdError(eInvalidInput);
  for (Block& block : m_blocks)
    if (block.type == option->getType())
    {
      block.option = option;
      block.bytes.clear();
      return;
    }
  Block block;
  block.type = static_cast<OdUInt8>(option->getType());
  block.option = option;
  m_blocks.push_back(block);
}

std::size_t OdDgDimOptionArea::remove(OdUInt8 type)
{
  const std::size_t before = m_blocks.size();
  m_blocks.erase(std::remove_if(m_blocks.begin(), m_blocks.end(), [type](const Block& b) { return b.type == type; }),
                 m_blocks.end());
  return before - m_blocks.size();
}

// ---------------------------------------------------------------------------
// Terminator styles and symbols, view rotation of a 2D dimension.

OdUInt32 OdDgDimOptionTerminators::getTerminatorStyle(int index) const
{
  checkIndex(index, 4);
  const OdUInt32 v = (m_flags >> (3 * index)) & 7u;
  return v >= 4 ? 0 : v;
}

void OdDgDimOptionTerminators::setTerminatorStyle(int index, OdUInt32 style)
{
  checkIndex(index, 4);
  const OdUInt32 shift = 3u * static_cast<OdUInt32>(index);
  setFlags(static_cast<OdUInt16>((m_flags & ~(7u << shift)) | ((style & 7u) << shift)));
}

void OdDgDimOptionTerminators::setTerminatorSymbol(int index, OdUInt32 font, OdUInt32 character)
{
  checkIndex(index, 4);
  setCellHandle(index, (m_cells[index] & ~0xFFFFFFFFFFFFull) | font |
                           (static_cast<OdUInt64>(character & 0xFFFFu) << 32));
}

OdGeMatrix2d OdDgDimOptionView::getRotation() const
{
  OdGeMatrix2d m;
  m[0][0] = m_rotation[0];
  m[0][1] = m_rotation[1];
  m[1][0] = m_rotation[2];
  m[1][1] = m_rotation[3];
  return m;
}

void OdDgDimOptionView::setRotation(const OdGeMatrix2d& m)
{
  m_rotation[0] = m[0][0];
  m_rotation[1] = m[0][1];
  m_rotation[2] = m[1][0];
  m_rotation[3] = m[1][1];
  onModified(true);
}

void OdDgDimOptionView::setRotation2d(const OdGeMatrix3d& m)
{
  OdGeMatrix2d block;
  block[0][0] = m[0][0];
  block[0][1] = m[0][1];
  block[1][0] = m[1][0];
  block[1][1] = m[1][1];
  setRotation(block);
}
