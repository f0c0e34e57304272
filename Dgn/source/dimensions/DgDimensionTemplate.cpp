/*
 * Edits the packed settings word of a dimension template and controls which settings each
 * dimension kind exposes. OdDgDimTemplate does the bit work, refuses codes out of range and fills
 * in the defaults of a kind. OdDgDimTool sits on top: a setter first checks that the kind offers
 * the pair, then writes, then calls changed() to send the notice. Ordinate settings take another
 * path, going to the dimension itself when the tool has one and to the template otherwise.
 */
#include "dimensions/DgDimensionTemplate.h"

#include "dimensions/DgDimension.h"

#include <initializer_list>

namespace
{
// Builds a mask with bit p set for pair p. Pair numbers start at 1, so bit 0 stays unused.
OdUInt32 pairs(std::initializer_list<int> list)
{
  OdUInt32 mask = 0;
  for (int p : list)
    mask |= 1u << p;
  return mask;
}

// Both ends are included: range(5, 8) gives 0x1E0.
OdUInt32 range(int from, int to)
{
  OdUInt32 mask = 0;
  for (int p = from; p <= to; ++p)
    mask |= 1u << p;
  return mask;
}
} // namespace

OdResult OdDgDimTemplate::setDimensionType(OdUInt32 code)
{
  if (code > 19 && (code < 50 || code > 53))
    return eInvalidInput;
  // Only the code changes. The settings word keeps its bits until setDefaultTemplate, which reads
  // m_type, is called.
  m_type = code;
  return eOk;
}

void OdDgDimTemplate::setBit(int bit, bool on)
{
  // The bit number is not checked and must be 0-31.
  m_word = on ? (m_word | (1u << bit)) : (m_word & ~(1u << bit));
}

OdUInt32 OdDgDimTemplate::getTerminator(int number) const
{
  if (number < 1 || number > 4)
    return 0;
  // Each terminator takes three bits. In the word 0x48, terminator 2 is (0x48 >> 3) & 7 = 1.
  const OdUInt32 v = (m_word >> (3 * (number - 1))) & 7u;
  return v > 4 ? 0 : v;
}

void OdDgDimTemplate::setTerminator(int number, OdUInt32 code)
{
  if (number < 1 || number > 4 || code > 4)
    return;
  const int shift = 3 * (number - 1);
  m_word = (m_word & ~(7u << shift)) | (code << shift);
}

OdUInt32 OdDgDimTemplate::small(int shift) const
{
  const OdUInt32 v = (m_word >> shift) & 7u;
  return v > 5 ? 0 : v;
}

void OdDgDimTemplate::setSmall(int shift, OdUInt32 value)
{
  if (value > 5)
    return;
  m_word = (m_word & ~(7u << shift)) | (value << shift);
}

void OdDgDimTemplate::setRadialCode(OdUInt32 code)
{
  if (code > 3)
    return;
  // This overwrites terminator 1, which shares bits 0-2. All three bits are cleared, since a
  // leftover bit 2 would make getRadialCode answer 0.
  m_word = (m_word & ~7u) | code;
}

void OdDgDimTemplate::setDefaultTemplate()
{
  // The common settings come first so that the switch below can override them. Starting from a
  // zero word they give 0x00C00048. Bits 20 and 21 are not touched and keep their earlier state.
  setBit(15, false);
  setBit(22, true);
  setBit(23, true);
  for (int bit : {26, 27, 28, 29, 30, 31, 19})
    setBit(bit, false);
  setTerminator(2, 1);
  setTerminator(3, 1);
  setTerminator(1, 0);
  setTerminator(4, 0);
  setBits24to25(0);
  setBits12to14(0);
  setBits16to18(0);
  if (m_type == 16)
  {
    m_ordValue = 0.0;
    m_ordFlag1 = false;
    m_ordFlag2 = false;
  }
  // The kind's own settings.
  switch (m_type)
  {
  case 2:
    setTerminator(2, 2);
    setTerminator(3, 2);
    break;
  case 3:
    setTerminator(2, 0);
    setTerminator(3, 1);
    setTerminator(1, 3);
    break;
  case 4: case 7: case 8: case 9: case 10: case 50: case 51:
    setBit(15, true);
    break;
  case 11:
    setTerminator(1, 1);
    setBits12to14(2);
    break;
  case 12: case 18:
    setBits12to14(1);
    setTerminator(1, 1);
    setTerminator(4, 1);
    // Written after terminator 1 into the same bits, so bits 0-2 end as 3.
    setRadialCode(3);
    break;
  case 13: case 14:
    setBits12to14(1);
    setTerminator(1, 1);
    setTerminator(4, 1);
    break;
  case 17:
    setBits12to14(2);
    setRadialCode(2);
    break;
  case 19:
    setTerminator(2, 0);
    setTerminator(3, 0);
    setBit(26, true);
    break;
  case 52: case 53:
    setTerminator(2, 0);
    setTerminator(3, 0);
    break;
  default:
    break;
  }
}

// ---------------------------------------------------------------------------

OdUInt32 OdDgDimTool::pairsOfKind(OdUInt32 kind)
{
  // The numbers are Pair enumerators, so reordering that enum would change what every kind offers.
  // No kind gets both 11 (terminator 1) and 21 (radial code), which share template bits.
  const OdUInt32 linear = pairs({1, 2, 3, 9}) | range(11, 17);
  const OdUInt32 angular = pairs({1, 2, 3, 9, 12, 13, 16, 17});
  const OdUInt32 radial = pairs({1, 9, 13, 16, 17, 21}) | range(4, 8);
  switch (kind)
  {
  case 1: case 2: case 3: case 4: case 15:
    return linear;
  case 5: case 9: case 10: case 13: case 14:
    return angular;
  case 6:
    return angular | pairs({10});
  case 7: case 8: case 50: case 51:
    return angular | pairs({11});
  case 11: case 12: case 17: case 18:
    return radial;
  case 16:
    return pairs({1, 9, 18, 19, 20});
  case 19:
    // The four centre mark extensions, without the centre mark itself (pair 4).
    return range(5, 8);
  default:
    return 0;   // notes, label lines and codes without a kind of their own
  }
}

// The offered pairs are fixed here; a later change of the template's type does not alter them. The
// template is held by reference and must outlive the tool.
OdDgDimTool::OdDgDimTool(OdUInt32 kindCode, OdDgDimTemplate& tmpl, void (*modified)(void*), void* context)
  : m_pairs(pairsOfKind(kindCode)), m_t(tmpl), m_modified(modified), m_context(context)
{
}

std::unique_ptr<OdDgDimTool> OdDgDimTool::allPairsOf(OdDgDimension& dimension)
{
  std::unique_ptr<OdDgDimTool> tool(
      new OdDgDimTool(0, dimension.dimTemplate(), &OdDgDimension::templateChanged, &dimension));
  // Replaces the empty mask of kind 0 with bits 1-21, 0x3FFFFE. This relies on kRadialCode being
  // the last enumerator. Terminator 1 and the radial code are both offered here, so writing one
  // changes the other.
  tool->m_pairs = ((1u << (kRadialCode + 1)) - 1u) & ~1u;
  tool->m_bound = &dimension;
  return tool;
}

OdDgDimension* OdDgDimTool::toolDimension()
{
  // Without a bound dimension this is a cross cast to the sibling base of the same object, null
  // for a tool over a bare template.
  return m_bound ? m_bound : dynamic_cast<OdDgDimension*>(this);
}

const OdDgDimension* OdDgDimTool::toolDimension() const
{
  return m_bound ? m_bound : dynamic_cast<const OdDgDimension*>(this);
}

void OdDgDimTool::changed(bool taken)
{
  OdDgDimension* dim = toolDimension();
  // Read before the callback runs, so that a refused value can put back the state from before the
  // notice.
  const bool proxyCellValid = dim && dim->hasCheckWordMatch();
  if (m_modified)
    m_modified(m_context);
  // The notice goes out either way; only a value taken means the stored
  // proxy cell no longer shows the dimension.
  if (dim && !taken)
    dim->setCheckWordMatch(proxyCellValid);
}

void OdDgDimTool::setFlag(Pair pair, int bit, bool on)
{
  if (!offers(pair))
    return;
  m_t.setBit(bit, on);
  changed(true);
}

OdUInt32 OdDgDimTool::getTerminator(int number) const
{
  // The range test must precede the cast: number 5 would otherwise name kBits24to25.
  if (number < 1 || number > 4 || !offers(static_cast<Pair>(kTerminator1 + number - 1)))
    return 0;
  return m_t.getTerminator(number);
}

void OdDgDimTool::setTerminator(int number, OdUInt32 code)
{
  if (number < 1 || number > 4 || !offers(static_cast<Pair>(kTerminator1 + number - 1)))
    return;
  m_t.setTerminator(number, code);
  // The limit repeats the one in OdDgDimTemplate::setTerminator, which returns nothing to tell a
  // refusal by; the two must stay equal.
  changed(code <= 4);
}

void OdDgDimTool::setTemplateBits24to25(OdUInt32 value)
{
  if (!offers(kBits24to25))
    return;
  m_t.setBits24to25(value);
  // No value is refused here, as the template keeps the low two bits: 5 is stored as 1.
  changed(true);
}

void OdDgDimTool::setTemplateBits12to14(OdUInt32 value)
{
  if (!offers(kBits12to14))
    return;
  m_t.setBits12to14(value);
  changed(value <= 5);
}

void OdDgDimTool::setTemplateBits16to18(OdUInt32 value)
{
  if (!offers(kBits16to18))
    return;
  m_t.setBits16to18(value);
  changed(value <= 5);
}

bool OdDgDimTool::getOrdinateFlag1() const
{
  if (!offers(kOrdinateFlag1))
    return false;
  const OdDgDimension* dim = toolDimension();
  return dim ? dim->getOrdinateSetting(OdDgDimension::kSignedValue) : m_t.getOrdinateFlag1();
}

void OdDgDimTool::setOrdinateFlag1(bool on)
{
  if (!offers(kOrdinateFlag1))
    return;
  // Only one place is written, the same one the getter reads, so a dimension's template copy is
  // not updated.
  if (OdDgDimension* dim = toolDimension())
    dim->setOrdinateSetting(OdDgDimension::kSignedValue, on);
  else
    m_t.setOrdinateFlag1(on);
  changed(true);
}

bool OdDgDimTool::getOrdinateFlag2() const
{
  if (!offers(kOrdinateFlag2))
    return false;
  const OdDgDimension* dim = toolDimension();
  return dim ? dim->getOrdinateSetting(OdDgDimension::kFreeTextLocation) : m_t.getOrdinateFlag2();
}

void OdDgDimTool::setOrdinateFlag2(bool on)
{
  if (!offers(kOrdinateFlag2))
    return;
  if (OdDgDimension* dim = toolDimension())
    dim->setOrdinateSetting(OdDgDimension::kFreeTextLocation, on);
  else
    m_t.setOrdinateFlag2(on);
  changed(true);
}

double OdDgDimTool::getOrdinateValue() const
{
  if (!offers(kOrdinateValue))
    return 0.0;
  const OdDgDimension* dim = toolDimension();
  // The template's own value answers only when there is no dimension.
  return dim ? dim->getOrdinateValue() : m_t.getOrdinateValue();
}

void OdDgDimTool::setOrdinateValue(double value)
{
  if (!offers(kOrdinateValue))
    return;
  if (OdDgDimension* dim = toolDimension())
    dim->setOrdinateValue(value);
  else
    m_t.setOrdinateValue(value);
  changed(true);
}

void OdDgDimTool::setRadialCode(OdUInt32 code)
{
  if (!offers(kRadialCode))
    return;
  m_t.setRadialCode(code);
  // A code above 3 leaves the word alone but still sends the notice.
  changed(code <= 3);
}
