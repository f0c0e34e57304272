// Element ids inside dependency linkages, collected before a clone and
// translated after it.
//
// A dependency linkage (id 0x56D0) holds, after its 4-byte header, the
// application id, the application value, a flag word (bits 8-9 an option,
// bits 10-13 the root type) and a 16-bit root count, then the roots:
//   0 element handle                       4 element, attachment handles
//   1 element handle, double               5 element, double, attachment
//   2 association record (40 bytes, 44 for kind 13): element handle at 8,
//     its attachment at 16; intersections (kinds 2 and 8) a second element
//     at 24 and its attachment at 32
//   3 association record, then two 32-bit values
//   6 path: 32-bit count, 4 reserved bytes, double, then the handles
// An element reached through a reference attachment lives in the attached
// file, so only local elements (attachment 0) are ours to clone and map.
//
// A reference attach path linkage (id 0x56F1) holds, after its header, two
// 32-bit values, a 32-bit count and that many handles: the chain of
// reference attachments that leads to what the element belongs to. Every
// handle of it is a local element.
#include <cstdint>
#include <cstring>
#include <vector>

#include "remapping/DgCloneRemap.h"
#include "elements/DgAttributeLinkage.h"
#include "extensions/DgExtensionClasses.h"
#include "storage/DgReportingFiler.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "storage/DgIdMapping.h"
#include "OdByteWriter.h"
#include "OdByteReader.h"

namespace
{
constexpr OdUInt16 kDependencyLinkage = 0x56D0;
constexpr OdUInt16 kAttachPathLinkage = 0x56F1;
constexpr std::size_t kRootsAt = 12;
constexpr std::size_t kPathCountAt = 12;
constexpr std::size_t kPathIdsAt = 16;

bool optionIsZero(const OdDgLinkageBytes& b)
{
  return b.size() >= 10 && (odDgLinkageReader(b).u16At(8) & 0x0300) == 0;
}

constexpr std::size_t kNoAttachment = ~std::size_t(0);

// Where one root keeps its handles: one element (two for intersections),
// each with the offset of its attachment handle or kNoAttachment.
struct RootHandles
{
  std::size_t element[2];
  std::size_t attachment[2];
  int count = 0;
};

// The handles of every root, in stored order. False (and nothing to visit)
// for root types without handles and for roots the linkage's bytes cannot
// hold.
bool rootsOf(const OdDgLinkageBytes& b, std::vector<RootHandles>& roots)
{
  roots.clear();
  if (b.size() < kRootsAt)
    return false;
  const OdUInt16 type = static_cast<OdUInt16>((odDgLinkageReader(b).u16At(8) >> 10) & 0xF);
  const std::size_t count = odDgLinkageReader(b).u16At(10);
  std::size_t at = kRootsAt;
  const auto fits = [&](std::size_t n) { return n <= b.size() - at; };
  for (std::size_t i = 0; i < count; ++i)
  {
    RootHandles r;
    std::size_t size = 0;
    switch (type)
    {
    case 0:
    case 1:
      size = type == 0 ? 8 : 16;
      r.element[0] = at;
      r.attachment[0] = kNoAttachment;
      r.count = 1;
      break;
    case 2:
    case 3:
    {
      if (!fits(1))
        return false;
      const OdUInt8 kind = b[at];
      size = (kind == 13 ? 44 : 40) + (type == 3 ? 8 : 0);
      r.element[0] = at + 8;
      r.attachment[0] = at + 16;
      r.count = 1;
      if (kind == 2 || kind == 8)
      {
        r.element[1] = at + 24;
        r.attachment[1] = at + 32;
        r.count = 2;
      }
      break;
    }
    case 4:
    case 5:
      size = type == 4 ? 16 : 24;
      r.element[0] = at;
      r.attachment[0] = at + size - 8;
      r.count = 1;
      break;
    case 6:
    {
      if (!fits(16))
        return false;
      const std::uint64_t ids = odDgLinkageReader(b).u32At(at);
      if (ids > (b.size() - at - 16) / 8)
        return false;
      size = 16 + static_cast<std::size_t>(ids) * 8;
      // Only the first handle of a path names an element of this file.
      r.element[0] = at + 16;
      r.attachment[0] = kNoAttachment;
      r.count = ids ? 1 : 0;
      break;
    }
    default:
      return false;
    }
    if (!fits(size))
      return false;
    roots.push_back(r);
    at += size;
  }
  return true;
}

// The offsets of an attach path's handles; none for a path whose count
// the linkage's bytes cannot hold.
std::vector<std::size_t> pathHandles(const OdDgLinkageBytes& b)
{
  std::vector<std::size_t> at;
  if (b.size() < kPathIdsAt)
    return at;
  const std::uint64_t count = odDgLinkageReader(b).u32At(kPathCountAt);
  if (count > (b.size() - kPathIdsAt) / 8)
    return at;
  for (std::size_t i = 0; i < count; ++i)
    at.push_back(kPathIdsAt + 8 * i);
  return at;
}

// The attach path object of a path linkage's bytes; null when they hold no
// path whose count they can hold (such a linkage is left as it is).
OdDgAttributeLinkagePtr pathLinkageOf(const OdDgLinkageBytes& b)
{
  OdDgAttributeLinkagePtr linkage = OdDgAttributeLinkage::createFromRawData(kAttachPathLinkage, b.data(), b.size());
  const OdDgReferenceAttachPathLinkage* path = OdDgReferenceAttachPathLinkage::cast(linkage.get()).get();
  if (!path || path->getCount() != pathHandles(b).size())
    return OdDgAttributeLinkagePtr();
  return linkage;
}
} // namespace

void odDgCollectDependencyLinkageIds(const OdDgLinkageBytes& linkage, OdDgDatabase* database,
                                     const std::function<void(const OdDgElementId&)>& report)
{
  if (!database || optionIsZero(linkage))
    return;
  const auto reportHandle = [&](OdUInt64 h) {
    if (h == 0)
      return;
    const OdDgElementId id = database->getElementId(h);
    if (!id.isNull())
      report(id);
  };
  std::vector<RootHandles> roots;
  if (!rootsOf(linkage, roots))
    return;
  for (const RootHandles& r : roots)
  {
    // Local elements first, then the attachments that bring in remote ones.
    for (int k = 0; k < r.count; ++k)
      if (r.attachment[k] == kNoAttachment || odDgLinkageReader(linkage).u64At(r.attachment[k]) == 0)
        reportHandle(odDgLinkageReader(linkage).u64At(r.element[k]));
    for (int k = 0; k < r.count; ++k)
      if (r.attachment[k] != kNoAttachment)
        reportHandle(odDgLinkageReader(linkage).u64At(r.attachment[k]));
  }
}

bool odDgTranslateDependencyLinkageIds(OdDgLinkageBytes& linkage, const OdDgIdMapping& mapping, bool& keep)
{
  keep = true;
  OdDgDatabase* origin = mapping.originDatabase();
  if (!origin)
    return false;
  if (optionIsZero(linkage))
  {
    keep = false;
    return true;
  }
  // A handle left unmapped by a clone into another database would name an
  // element of the source there (or nothing, or a stranger): it is cleared.
  // Inside one database it still names what it named.
  const bool clearUnmapped = mapping.destinationDatabase() && mapping.destinationDatabase() != origin;
  bool changed = false;
  const auto remap = [&](std::size_t at) {
    const OdUInt64 h = odDgLinkageReader(linkage).u64At(at);
    const OdUInt64 mapped = origin->remapElementHandle(h, &mapping, clearUnmapped);
    if (mapped != h)
    {
      OdByteWriter(linkage.data(), linkage.size()).u64At(at, mapped);
      changed = true;
    }
  };
  std::vector<RootHandles> roots;
  if (rootsOf(linkage, roots))
    for (const RootHandles& r : roots)
      for (int k = 0; k < r.count; ++k)
      {
        const bool local = r.attachment[k] == kNoAttachment || odDgLinkageReader(linkage).u64At(r.attachment[k]) == 0;
        if (r.attachment[k] != kNoAttachment)
          remap(r.attachment[k]);
        if (local)
          remap(r.element[k]);
      }
  return changed;
}

void OdDgElement::collectDependencyReferences(const std::function<void(const OdDgElementId&)>& report) const
{
  OdDgDatabase* db = database();
  if (!db)
    return;
  for (const OdDgLinkageBytes* b : m_linkages.linkages(kDependencyLinkage))
    odDgCollectDependencyLinkageIds(*b, db, report);
  // An attach path reports through the database's handle collection, as
  // every record does; the filer hands each id found on to `report`.
  OdDgReportingFilerPtr filer;
  for (const OdDgLinkageBytes* b : m_linkages.linkages(kAttachPathLinkage))
  {
    const OdDgAttributeLinkagePtr path = pathLinkageOf(*b);
    if (path.isNull())
      continue;
    if (filer.isNull())
      filer = OdDgReportingFiler::createObject(db, report);
    odDgCollectPathLinkageReferences(path.get(), db, filer.get());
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
    if (entry.first == kAttachPathLinkage)
    {
      // The path's own translation maps the handles; the bytes take the
      // new ones in place, so that whatever else the linkage holds comes
      // back as it was read.
      OdDgLinkageBytes b = entry.second;
      const OdDgAttributeLinkagePtr path = pathLinkageOf(b);
      if (!path.isNull() && odDgTranslatePathLinkageReferences(path.get(), mapping))
      {
        const OdDgReferenceAttachPathLinkage* mapped = OdDgReferenceAttachPathLinkage::cast(path.get()).get();
        OdUInt32 i = 0;
        for (std::size_t at : pathHandles(b))
          OdByteWriter(b.data(), b.size()).u64At(at, mapped->getId(i++));
        changed = true;
      }
      rebuilt.insert(entry.first, b);
      continue;
    }
    if (entry.first != kDependencyLinkage)
    {
      rebuilt.insert(entry.first, entry.second);
      continue;
    }
    OdDgLinkageBytes b = entry.second;
    bool keep = true;
    if (odDgTranslateDependencyLinkageIds(b, mapping, keep))
      changed = true;
    if (keep)
      rebuilt.insert(entry.first, b);
  }
  if (!changed)
    return false;
  assertWriteEnabled(false, false);
  m_linkages = rebuilt;
  m_linkagesChanged = true;
  setModified(true);
  dependencyReferencesTranslated();
  return true;
}
