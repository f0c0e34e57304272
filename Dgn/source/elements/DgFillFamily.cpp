// Display style and internal material references, kept in linkages of the
// fill family (primary id 0x41). Each such linkage starts, behind its
// 4-byte header, with a kind word: 16 display style, 12 to 14 an internal
// material (kind = word - 12), 8 a fill, 9 a transparency. Both kinds here
// take 12 data bytes.
//
// The material linkage (0x4F5A) names a material: behind its header a
// 16-bit name length, 15 words of 8-bit name bytes, then (in linkages
// longer than 40 bytes) a word and the 16-bit material value.
#include "elements/DgElement.h"
#include "elements/DgOwnRecordElements.h"
#include "OdByteWriter.h"
#include "OdByteReader.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr OdUInt16 kFillFamily = 0x41;
constexpr OdUInt16 kDisplayStyleKind = 16;
constexpr OdUInt16 kMaterialKind = 12;
constexpr std::size_t kDataAt = 4;
constexpr std::size_t kDataSize = 12;

// The kind word of a fill-family linkage long enough to hold a value;
// 0 (no kind of ours) for a shorter one.
OdUInt16 kindOf(const OdDgLinkageBytes& b)
{
  return b.size() >= kDataAt + kDataSize ? odDgLinkageReader(b).u16At(kDataAt) : 0;
}

// The position among the fill-family linkages of the first of `kind`, or
// npos.
std::size_t firstOfKind(const OdDgLinkageMultimap& store, OdUInt16 kind)
{
  const std::vector<const OdDgLinkageBytes*> all = store.linkages(kFillFamily);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (kindOf(*all[i]) == kind)
      return i;
  return static_cast<std::size_t>(-1);
}
} // namespace

OdInt32 OdDgElement::getDisplayStyleIndex() const
{
  // Every display style linkage sets the index while reading, so the last
  // one is the element's.
  OdInt32 index = -1;
  for (const OdDgLinkageBytes* b : m_linkages.linkages(kFillFamily))
    if (kindOf(*b) == kDisplayStyleKind)
      index = static_cast<OdInt32>(static_cast<OdUInt32>(odDgLinkageReader(*b).u32At(kDataAt + 4)));
  return index;
}

OdResult OdDgElement::setDisplayStyleIndex(OdInt32 index)
{
  if (index < 0)
    index = -1;
  if (index == getDisplayStyleIndex())
    return eOk;
  assertWriteEnabled(false, false);
  const std::size_t at = firstOfKind(m_linkages, kDisplayStyleKind);
  if (at != static_cast<std::size_t>(-1))
    m_linkages.removeAt(kFillFamily, at);
  m_linkagesChanged = true;
  setModified(true);
  if (index < 0)
    return eOk;
  OdUInt8 data[kDataSize] = {};
  OdByteWriter w(data, sizeof data);
  w.u16At(0, kDisplayStyleKind);
  w.u16At(2, 1);
  w.u32At(4, static_cast<OdUInt32>(index));
  return addRawLinkage(kFillFamily, data, sizeof data);
}

namespace
{
constexpr OdUInt16 kTransparencyKind = 9;
} // namespace

OdUInt32 OdDgElement::storedTransparency() const
{
  const std::size_t at = firstOfKind(m_linkages, kTransparencyKind);
  if (at == static_cast<std::size_t>(-1))
    return 0x020000FFu;
  const double t = odDgLinkageReader(*m_linkages.linkages(kFillFamily)[at]).doubleAt(kDataAt + 4);
  // A value that is no number says nothing: opaque, as without a linkage.
  if (std::isnan(t))
    return 0x020000FFu;
  const double opacity = 1.0 - t;
  if (opacity < 0.0)
    return 0x02000000u;
  if (opacity > 1.0)
    return 0x020000FFu;
  // Truncated; the small allowance lets an alpha written as 1 - alpha / 255
  // read back as itself rather than one below.
  const OdUInt32 alpha = static_cast<OdUInt32>(std::min(255.0, opacity * 255.0 + 1e-7));
  return 0x02000000u | (alpha & 0xFFu);
}

void OdDgElement::setTransparency(OdUInt32 transparency)
{
  assertWriteEnabled(false, false);
  if (transparency == m_transparency)
    return;
  const std::size_t at = firstOfKind(m_linkages, kTransparencyKind);
  if (at != static_cast<std::size_t>(-1))
    m_linkages.removeAt(kFillFamily, at);
  m_linkagesChanged = true;
  setModified(true);
  const OdUInt32 alpha = transparency & 0xFFu;
  if ((transparency >> 24) == 2 && alpha != 255)
  {
    OdUInt8 data[kDataSize] = {};
    OdByteWriter w(data, sizeof data);
    w.u16At(0, kTransparencyKind);
    w.u16At(2, 1);
    w.doubleAt(4, 1.0 - alpha / 255.0);
    addRawLinkage(kFillFamily, data, sizeof data);
  }
  // The value asked for, whatever the linkage reads back as.
  m_transparency = transparency;
}

OdUInt64 OdDgElement::getInternalMaterial(int kind) const
{
  if (kind < 0 || kind > 2)
    return 0;
  for (const OdDgLinkageBytes* b : m_linkages.linkages(kFillFamily))
    if (kindOf(*b) == kMaterialKind + kind)
      return odDgLinkageReader(*b).u64At(kDataAt + 4);
  return 0;
}

OdResult OdDgElement::setInternalMaterial(int kind, OdUInt64 handle)
{
  if (kind < 0 || kind > 2)
    return eInvalidInput;
  if (handle == getInternalMaterial(kind))
    return eOk;
  assertWriteEnabled(false, false);
  const OdUInt16 word = static_cast<OdUInt16>(kMaterialKind + kind);
  const std::size_t at = firstOfKind(m_linkages, word);
  if (at != static_cast<std::size_t>(-1))
    m_linkages.removeAt(kFillFamily, at);
  m_linkagesChanged = true;
  setModified(true);
  if (handle == 0)
    return eOk;
  OdUInt8 data[kDataSize] = {};
  OdByteWriter w(data, sizeof data);
  w.u16At(0, word);
  w.u16At(2, 1);
  w.u64At(4, handle);
  return addRawLinkage(kFillFamily, data, sizeof data);
}

namespace
{
constexpr OdUInt16 kMaterialLinkage = 0x4F5A;
constexpr std::size_t kNameWordsEnd = 4 + 2 + 30;

const OdDgLinkageBytes* firstMaterialLinkage(const OdDgLinkageMultimap& store)
{
  for (const OdDgLinkageBytes* b : store.linkages(kMaterialLinkage))
    if (b->size() >= kNameWordsEnd)
      return b;
  return nullptr;
}
} // namespace

OdString OdDgElement::getMaterialName() const
{
  const OdDgLinkageBytes* b = firstMaterialLinkage(m_linkages);
  if (!b)
    return OdString();
  // The length is signed on file; a negative one admits every word. Zero
  // bytes are gaps, not ends.
  const OdInt16 stored = static_cast<OdInt16>(odDgLinkageReader(*b).u16At(4));
  const OdUInt32 length = static_cast<OdUInt32>(static_cast<OdInt32>(stored));
  OdString name;
  for (OdUInt32 k = 0; k < 15; ++k)
  {
    if (2 * k > length)
      continue;
    const OdUInt16 w = odDgLinkageReader(*b).u16At(6 + 2 * k);
    for (const OdUInt8 c : {static_cast<OdUInt8>(w), static_cast<OdUInt8>(w >> 8)})
      if (c)
        name += static_cast<OdChar>(c);
  }
  return name;
}

OdUInt16 OdDgElement::getMaterialNumber() const
{
  const OdDgLinkageBytes* b = firstMaterialLinkage(m_linkages);
  return b && b->size() > 40 ? odDgLinkageReader(*b).u16At(38) : 0;
}

// ---------------------------------------------------------------------------
// The fill: a fill colour linkage (kind word 8, second word other than 1,
// the colour behind them) or a gradient fill linkage (kind word 8, second
// word 1). Only the first of either counts.
#include "elements/DgGradientFill.h"
#include "database/DgDatabase.h"
#include "OdError.h"

namespace
{
constexpr OdUInt16 kFillKind = 8;

enum class FillLinkage
{
  kNone,
  kColor,
  kGradient
};

FillLinkage fillKindOf(const OdDgLinkageBytes& b)
{
  if (b.size() < kDataAt + 4 || odDgLinkageReader(b).u16At(kDataAt) != kFillKind)
    return FillLinkage::kNone;
  if (odDgLinkageReader(b).u16At(kDataAt + 2) != 1)
    return b.size() >= kDataAt + kDataSize ? FillLinkage::kColor : FillLinkage::kNone;
  // A gradient that does not read stays a linkage of no kind of ours.
  OdDgGradientFill g;
  return odDgReadGradientLinkage(b.data(), b.size(), g) ? FillLinkage::kGradient : FillLinkage::kNone;
}

// The position among the fill-family linkages of the fill linkage, or npos.
std::size_t firstFill(const OdDgLinkageMultimap& store, FillLinkage* kind = nullptr)
{
  const std::vector<const OdDgLinkageBytes*> all = store.linkages(kFillFamily);
  for (std::size_t i = 0; i < all.size(); ++i)
  {
    const FillLinkage k = fillKindOf(*all[i]);
    if (k != FillLinkage::kNone)
    {
      if (kind)
        *kind = k;
      return i;
    }
  }
  return static_cast<std::size_t>(-1);
}
} // namespace

OdUInt32 OdDgElement::getFillType() const
{
  FillLinkage kind = FillLinkage::kNone;
  firstFill(m_linkages, &kind);
  return kind == FillLinkage::kColor ? 1u : (kind == FillLinkage::kGradient ? 2u : 0u);
}

OdUInt32 OdDgElement::getFillColor() const
{
  FillLinkage kind = FillLinkage::kNone;
  const std::size_t at = firstFill(m_linkages, &kind);
  if (kind == FillLinkage::kColor)
    return static_cast<OdUInt32>(odDgLinkageReader(*m_linkages.linkages(kFillFamily)[at]).u32At(kDataAt + 4));
  return m_fillColor;
}

OdDgGradientFill OdDgElement::getGradient() const
{
  FillLinkage kind = FillLinkage::kNone;
  const std::size_t at = firstFill(m_linkages, &kind);
  if (kind == FillLinkage::kGradient)
  {
    const OdDgLinkageBytes& b = *m_linkages.linkages(kFillFamily)[at];
    OdDgGradientFill g;
    odDgReadGradientLinkage(b.data(), b.size(), g);
    return g;
  }
  return m_caches && m_caches->gradient ? *m_caches->gradient : OdDgGradientFill();
}

namespace
{
// Takes the fill linkage out of the store; the others keep their order.
bool removeFill(OdDgLinkageMultimap& store)
{
  const std::size_t at = firstFill(store);
  return at != static_cast<std::size_t>(-1) && store.removeAt(kFillFamily, at);
}
} // namespace

OdResult OdDgElement::setFillType(OdUInt32 type)
{
  if (type > 2)
    return eInvalidInput;
  if (type == getFillType())
    return eOk;
  assertWriteEnabled(false, false);
  // The values the new linkage takes are those present before the old
  // linkage goes.
  const OdUInt32 color = getFillColor();
  const OdDgGradientFill gradient = getGradient();
  removeFill(m_linkages);
  m_linkagesChanged = true;
  setModified(true);
  if (type == 1)
  {
    OdUInt8 data[kDataSize] = {};
    OdByteWriter w(data, sizeof data);
    w.u16At(0, kFillKind);
    w.u32At(4, color);
    m_fillColor = color;
    return addRawLinkage(kFillFamily, data, sizeof data);
  }
  if (type == 2)
  {
    const std::vector<OdUInt8> data = odDgGradientLinkageData(gradient);
    caches().gradient = std::make_shared<OdDgGradientFill>(gradient);
    return addRawLinkage(kFillFamily, data.data(), data.size());
  }
  return eOk;
}

OdResult OdDgElement::setFillColor(OdUInt32 color)
{
  if (color == getFillColor() && getFillType() == 1)
    return eOk;
  assertWriteEnabled(false, false);
  // The gradient stays at hand for a later switch back.
  if (getFillType() == 2)
    caches().gradient = std::make_shared<OdDgGradientFill>(getGradient());
  m_fillColor = color;
  removeFill(m_linkages);
  OdUInt8 data[kDataSize] = {};
  OdByteWriter w(data, sizeof data);
  w.u16At(0, kFillKind);
  w.u32At(4, color);
  return addRawLinkage(kFillFamily, data, sizeof data);
}

OdResult OdDgElement::setGradient(const OdDgGradientFill& gradient)
{
  assertWriteEnabled(false, false);
  if (getFillType() == 1)
    m_fillColor = getFillColor();
  caches().gradient = std::make_shared<OdDgGradientFill>(gradient);
  removeFill(m_linkages);
  const std::vector<OdUInt8> data = odDgGradientLinkageData(gradient);
  return addRawLinkage(kFillFamily, data.data(), data.size());
}

// ---------------------------------------------------------------------------
// The material linkage, written as the material linkage of a new element:
// name length, 30 name bytes, a zero word, the material value and the two
// markers its writer always puts behind it.
namespace
{
OdResult writeMaterial(OdDgElement& e, const OdString& name, OdUInt16 number)
{
  e.removeLinkages(kMaterialLinkage);
  if (name.isEmpty())
    return eOk;
  OdUInt8 data[44] = {};
  OdByteWriter w(data, sizeof data);
  const int length = name.getLength() < 30 ? name.getLength() : 29;
  w.u16At(0, static_cast<OdUInt16>(length));
  for (int i = 0; i < length; ++i)
  {
    // The field holds 8-bit characters.
    const OdUInt32 c = static_cast<OdUInt32>(name.getAt(i));
    data[2 + i] = static_cast<OdUInt8>(c < 256 ? c : '?');
  }
  w.u16At(34, number);
  w.u32At(36, 0x4F5A1017u);
  w.u32At(40, 0x0020EBA0u);
  return e.addRawLinkage(kMaterialLinkage, data, sizeof data);
}
} // namespace

OdResult OdDgElement::setMaterialName(const OdString& name)
{
  OdString kept = name.getLength() < 30 ? name : name.left(29);
  if (kept == getMaterialName() && (kept.isEmpty() || firstMaterialLinkage(m_linkages)))
    return eOk;
  assertWriteEnabled(false, false);
  return writeMaterial(*this, kept, getMaterialNumber());
}

OdResult OdDgElement::setMaterialNumber(OdUInt16 number)
{
  if (number == getMaterialNumber())
    return eOk;
  assertWriteEnabled(false, false);
  // Without a name there is no material linkage to carry the number.
  const OdString name = getMaterialName();
  if (name.isEmpty())
    return eInvalidInput;
  return writeMaterial(*this, name, number);
}

void OdDgElement::clearMaterial()
{
  setMaterialName(OdString());
  setInternalMaterial(2, 0);
}

void OdDgElement::setMaterial(const OdDgElementId& material)
{
  clearMaterial();
  if (material.isNull())
    return;
  OdDgElementPtr record = material.openObject();
  OdDgMaterialTableRecord* m = record.isNull() ? nullptr : dynamic_cast<OdDgMaterialTableRecord*>(record.get());
  if (!m)
    return;
  OdDgElementPtr owner = m->storedOwnerId().openObject();
  OdDgMaterialTable* table = owner.isNull() ? nullptr : dynamic_cast<OdDgMaterialTable*>(owner.get());
  if (!table)
    throw OdError(eNotThatKindOfClass);
  if (table->getReferByName())
  {
    setMaterialName(m->getName());
    return;
  }
  setInternalMaterial(2, material.getHandle());
}
