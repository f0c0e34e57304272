// Character lookup and the glyph cache: which shape stands for a code, the
// decoded glyphs kept per code and variant, and the state one text carries
// from character to character.
#include <cmath>

#include "OdByteReader.h"
#include "OdError.h"
#include "OdShxFont.h"
#include "OdShxShapeReader.h"

namespace
{
bool isUnit(double x, double y)
{
  return std::fabs(x - 1.0) <= 1e-10 && std::fabs(y - 1.0) <= 1e-10;
}

// Keeps the pushed positions meaningful in the next character's frame,
// also when decoding fails or throws: the entry a character pushed becomes
// the way back from where it ended.
class StackCarry
{
public:
  StackCarry(std::vector<OdGePoint2d>* stack, bool emptyAfter)
    : m_stack(stack), m_emptyAfter(emptyAfter)
  {
    if (m_stack)
    {
      m_size = m_stack->size();
      if (m_size)
        m_top = m_stack->back();
    }
  }
  ~StackCarry()
  {
    if (!m_stack || m_stack->empty())
      return;
    OdGePoint2d& top = m_stack->back();
    if (m_stack->size() > m_size)
      top = advance;
    else if (top.distanceTo(m_top) > 1e-10)
      top.set(top.x - advance.x, top.y - advance.y);
    else
      top.set(top.x + advance.x, top.y + advance.y);
    if (m_emptyAfter)
      m_stack->clear();
  }
  OdGePoint2d advance;

private:
  std::vector<OdGePoint2d>* m_stack;
  bool m_emptyAfter;
  std::size_t m_size = 0;
  OdGePoint2d m_top;
};
} // namespace

void OdShxGlyph::clear()
{
  cacheable = false;
  advance.set(0, 0);
  boxMin.set(0, 0);
  boxMax.set(0, 0);
  outline.vertices.clear();
  outline.counts.clear();
  arcs.clear();
  circles.clear();
}

void OdShxTextState::reset()
{
  xScale = 1.0;
  yScale = 1.0;
  positionStack.clear();
}

std::unique_ptr<OdShxTextState> odShxCreateTextState(bool needed)
{
  return needed ? std::unique_ptr<OdShxTextState>(new OdShxTextState) : nullptr;
}

OdShxGlyphPtr OdShxFont::getGlyph(OdChar code, const OdShxTextParams& params, bool forExtents,
                                  OdShxTextState* pState)
{
  if (code == 0)
  {
    if (pState)
      pState->reset();
    return OdShxGlyphPtr();
  }
  double scratchX = 1.0, scratchY = 1.0;
  std::vector<OdGePoint2d> scratchStack;
  double& xScale = pState ? pState->xScale : scratchX;
  double& yScale = pState ? pState->yScale : scratchY;
  std::vector<OdGePoint2d>& stack = pState ? pState->positionStack : scratchStack;

  const bool boxOnly = (params.flags & OdShxTextParams::kBoxOnly) != 0;
  const bool vertical = (params.flags & OdShxTextParams::kVertical) != 0;
  const int slot = (vertical ? 2 : 0) + (boxOnly ? 1 : 0);
  const bool useCache = (!boxOnly || forExtents) && isUnit(xScale, yScale);

  // Codes beyond 16 bits are not in any SHX index; they take the stand-in
  // like any other missing code rather than aliasing a 16-bit one.
  const OdShxIndexEntry* entry = code <= 0xFFFF ? findEntry(OdUInt16(code)) : nullptr;
  if (!entry)
  {
    entry = findEntry(code == 160 ? 32 : 63);
    if (!entry)
      return OdShxGlyphPtr();
  }

  StackCarry carry(pState ? &stack : nullptr, (params.flags & OdShxTextParams::kResetStack) != 0);
  if (useCache)
  {
    std::lock_guard<std::recursive_mutex> lock(m_cacheMutex);
    const OdShxGlyphPtr& cached = entry->slots[slot];
    if (cached && cached->cacheable)
    {
      carry.advance = cached->advance;
      return cached;
    }
  }

  OdShxGlyphPtr glyph;
  if (pState)
  {
    if (pState->glyph)
      pState->glyph->clear();
    else
      pState->glyph = std::make_shared<OdShxGlyph>();
    glyph = pState->glyph;
  }
  else
    glyph = std::make_shared<OdShxGlyph>();

  OdShxShapeReader reader(m_data.getPtr(), m_data.size(), boxOnly);
  reader.params = params;
  reader.collect = true;
  reader.outputOn = !boxOnly;
  reader.output = glyph.get();
  reader.setBoxEmpty();
  reader.fontKind = getFlags();
  reader.xScale = xScale;
  reader.yScale = yScale;
  reader.positionStack = &stack;
  OdGePoint2d end;
  if (reader.drawShape(*this, entry->code, end, false) != 0)
    return OdShxGlyphPtr();

  if (reader.drawn)
  {
    glyph->boxMin = reader.boxMin;
    glyph->boxMax = reader.boxMax;
  }
  else
  {
    glyph->boxMin.set(0, 0);
    glyph->boxMax = boxOnly ? end : OdGePoint2d(0, 0);
  }
  glyph->advance = end;
  carry.advance = end;
  xScale = reader.xScale;
  yScale = reader.yScale;
  // A glyph that pushed or popped pen positions depends on the text around
  // it (and a cached copy would skip its pushes), so it is decoded each time.
  glyph->cacheable = isUnit(xScale, yScale) && !glyph->outline.vertices.empty() && !reader.usedStack;

  if (glyph->cacheable && useCache)
  {
    std::lock_guard<std::recursive_mutex> lock(m_cacheMutex);
    OdShxGlyphPtr& cached = const_cast<OdShxIndexEntry*>(entry)->slots[slot];
    if (!cached || !cached->cacheable)
      cached = std::make_shared<OdShxGlyph>(*glyph);
  }
  return glyph;
}

bool OdShxFont::hasCharacter(OdChar code) const
{
  return code <= 0xFFFF && findEntry(OdUInt16(code)) != nullptr;
}

OdUInt32 OdShxFont::getAvailableCharacters(OdCharArray& characters) const
{
  characters.resize(OdCharArray::size_type(m_index.size()));
  OdCharArray::size_type i = 0;
  for (const auto& item : m_index)
    characters[i++] = OdChar(item.first);
  return OdUInt32(m_index.size());
}

OdString OdShxFont::getShapeName(OdUInt16 code) const
{
  const OdShxIndexEntry* entry = findEntry(code);
  if (!entry)
    return OdString();
  OdByteReader in(m_data);
  std::string name;
  try
  {
    in.seek(entry->offset);
    name = in.readCString();
  }
  catch (const OdError&)
  {
    throw OdError_InvalidIndex();
  }
  // Shape names are 8-bit text; each byte stands for the character of the
  // same number, which keeps ASCII names as they are.
  std::wstring wide;
  wide.reserve(name.size());
  for (char c : name)
    wide.push_back(OdChar(OdUInt8(c)));
  return OdString(wide);
}

OdUInt16 OdShxFont::findShapeByName(const OdString& name) const
{
  for (const auto& item : m_index)
    if (getShapeName(item.first).iCompare(name) == 0)
      return item.first;
  return 0;
}

void OdShxFont::setFileName(const OdString& fileName)
{
  std::lock_guard<std::recursive_mutex> lock(m_nameMutex);
  m_fileName = fileName;
}

OdString OdShxFont::getFileName() const
{
  std::lock_guard<std::recursive_mutex> lock(m_nameMutex);
  return m_fileName;
}

void OdShxFont::fillDescriptor(OdFontDescriptor& descriptor) const
{
  descriptor.fileName = getFileName();
}
