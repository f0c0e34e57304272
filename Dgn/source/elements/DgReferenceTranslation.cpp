// Element ids inside dependency linkages, collected before a clone and
// translated after it.
//
// A dependency linkage (id 0x56D0) holds, after its 4-byte header, the
// application id, the application value, a flag word (bits 8-9 an option,
// bits 10-13 the root type) and a 16-bit root count, then the roots.
// Element-id roots are 64-bit handles (type 0) or a handle followed by a
// double (type 1); far roots (type 4) are an element handle followed by the
// handle of the reference attachment the element lives in. Roots of other
// types are left alone here.
#include <cstring>

#include "DgDatabase.h"
#include "DgElement.h"
#include "DgIdMapping.h"

namespace
{
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr std::size_t kRootsAt = 12;

OdUInt16 word(const OdDgLinkageBytes& b, std::size_t at)
{
  return static_cast<OdUInt16>(b[at] | (b[at + 1] << 8));
}

bool optionIsZero(const OdDgLinkageBytes& b)
{
  return b.size() >= 10 && (word(b, 8) & 0x0300) == 0;
}

constexpr std::size_t kNoAttachment = ~std::size_t(0);

// Calls `visit` with the byte offsets of each root's element handle and of
// its reference attachment handle (kNoAttachment for local roots). Nothing
// for other root types and for a count the linkage's bytes cannot hold.
template <class Visit>
void forEachRoot(const OdDgLinkageBytes& b, Visit visit)
{
  if (b.size() < kRootsAt)
    return;
  const OdUInt16 type = static_cast<OdUInt16>((word(b, 8) >> 10) & 0xF);
  const std::size_t rootSize = type == 0 ? 8 : type == 1 ? 16 : type == 4 ? 16 : 0;
  if (!rootSize)
    return;
  const std::size_t count = word(b, 10);
  if (count > (b.size() - kRootsAt) / rootSize)
    return;
  for (std::size_t i = 0; i < count; ++i)
  {
    const std::size_t at = kRootsAt + i * rootSize;
    visit(at, type == 4 ? at + 8 : kNoAttachment);
  }
}

OdUInt64 handleAt(const OdDgLinkageBytes& b, std::size_t at)
{
  OdUInt64 h = 0;
  for (int i = 7; i >= 0; --i)
    h = (h << 8) | b[at + static_cast<std::size_t>(i)];
  return h;
}

void putHandle(OdDgLinkageBytes& b, std::size_t at, OdUInt64 h)
{
  for (int i = 0; i < 8; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<OdUInt8>(h >> (8 * i));
}
} // namespace

void OdDgElement::collectDependencyReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  OdDgDatabase* db = database();
  if (!db)
    return;
  const auto reportHandle = [&](OdUInt64 h) {
    if (h == 0)
      return;
    const OdDgElementId id = db->getElementId(h);
    if (!id.isNull())
      report(id);
  };
  for (const OdDgLinkageBytes* b : m_linkages.linkages(kDependencyLinkage))
  {
    if (optionIsZero(*b))
      continue;
    forEachRoot(*b, [&](std::size_t at, std::size_t attachAt) {
      const OdUInt64 attachment = attachAt == kNoAttachment ? 0 : handleAt(*b, attachAt);
      // An element inside a reference attachment is not ours to clone; the
      // attachment that brings it in is.
      if (attachment == 0)
        reportHandle(handleAt(*b, at));
      reportHandle(attachment);
    });
  }
}

bool OdDgElement::translateDependencyReferences(const OdDgIdMapping& mapping)
{
  OdDgDatabase* origin = mapping.originDatabase();
  if (!origin)
    return false;
  // Built aside and swapped in only when something changed.
  OdDgLinkageMultimap rebuilt;
  bool changed = false;
  for (const auto& entry : m_linkages.store())
  {
    if (entry.first != kDependencyLinkage)
    {
      rebuilt.insert(entry.first, entry.second);
      continue;
    }
    if (optionIsZero(entry.second))
    {
      changed = true;
      continue;
    }
    OdDgLinkageBytes b = entry.second;
    const auto remap = [&](std::size_t at) {
      const OdUInt64 h = handleAt(b, at);
      const OdUInt64 mapped = origin->remapElementHandle(h, &mapping, false);
      if (mapped != h)
      {
        putHandle(b, at, mapped);
        changed = true;
      }
    };
    forEachRoot(b, [&](std::size_t at, std::size_t attachAt) {
      remap(at);
      if (attachAt != kNoAttachment)
        remap(attachAt);
    });
    rebuilt.insert(entry.first, b);
  }
  if (!changed)
    return false;
  assertWriteEnabled(false, false);
  m_linkages = rebuilt;
  m_linkagesChanged = true;
  setModified(true);
  return true;
}
