#include "elements/DgElementCopy.h"

#include <algorithm>

#include "elements/DgDispHeader.h"
#include "elements/DgElementHooks.h"
#include "database/DgDatabase.h"
#include "database/DgRecordHooks.h"
#include "record/DgRecordView.h"
#include "record/DgXAttributes.h"
#include "storage/DgFiler.h"
#include "OdError.h"
#include "OdMemoryStream.h"

namespace
{
// The element as a copy filer carries it: its head through the filer's
// typed writes, then the rest of its record as bytes.
OdDgByteArray throughCopyFiler(const OdDgElement& source, OdDgDatabase* db)
{
  OdDgByteArray record;
  source.writeRecord(record);
  OdMemoryStreamPtr stream = OdMemoryStream::create(1024);
  OdSmartPtr<OdDgCopyFiler> filer = OdDgCopyFiler::createObject(stream.get(), db);
  source.displayHeader().writeFields(filer.get());
  const OdUInt64 head = filer->tell();
  if (record.size() > head)
    filer->writeBytes(record.data() + head, static_cast<OdUInt32>(record.size() - head));
  filer->rewind();
  // The head comes back through the filer's typed reads as well. A copy
  // filer hands it back without the source's id: the copy is given its own
  // when it is rehomed (odDgRehomeRecord), never the source's.
  CDGDispHeader copied;
  copied.readFields(filer.get(), record.size());
  OdDgByteArray out;
  copied.write(out);
  const OdUInt64 rest = filer->length() - filer->tell();
  if (rest > 0)
  {
    out.resize(out.size() + static_cast<std::size_t>(rest));
    filer->readBytes(out.data() + out.size() - static_cast<std::size_t>(rest), static_cast<OdUInt32>(rest));
  }
  // The size word says how long the record written is, linkages added
  // since it was read included; the head kept in memory may still give the
  // old size, which would cut the new linkages off.
  if (out.size() >= 12 && record.size() >= 12)
    std::copy(record.begin() + 8, record.begin() + 12, out.begin() + 8);
  return out;
}

// The X-attributes a copy leaves on its target: the target's own, then the
// source's added to them. A source entry whose id the target already uses
// under the same handler takes the handler's next free id, so that neither
// entry is lost. A target without X-attributes takes the source's set as it
// is; a set that does not parse is not merged into (the source's stands).
OdDgByteArray xAttributesAfterCopy(const OdDgByteArray& target, const OdDgByteArray& source)
{
  if (target.empty() || source.empty())
    return source.empty() ? target : source;
  OdDgRawXAttributeSet merged;
  OdDgRawXAttributeSet from;
  if (!merged.parse(target.data(), target.size()) || !from.parse(source.data(), source.size()))
    return source;
  for (OdDgXAttributeEntry entry : from.entries())
  {
    const std::vector<const OdDgXAttributeEntry*> same = merged.find(entry.handlerId);
    if (std::any_of(same.begin(), same.end(),
                    [&](const OdDgXAttributeEntry* e) { return e->xAttributeId == entry.xAttributeId; }))
      entry.xAttributeId = 0;
    merged.add(entry);
  }
  return merged.toBytes();
}
} // namespace

void odDgRehomeRecord(OdDgByteArray& record, OdDgByteArray& xattr, OdUInt64 handle)
{
  OdDgRecordEditor(record).setElementId(handle);
  if (!xattr.empty())
  {
    OdDgRawXAttributeSet set;
    if (set.parse(xattr.data(), xattr.size()))
    {
      set.setOwnerHandle(handle);
      xattr = set.toBytes();
    }
  }
}

OdDgByteArray odDgCopyRecordBytes(const OdDgElement& source, OdDgDatabase* db)
{
  // Elements that keep live data beside their stored X-attributes write it
  // back first, so that a copy carries what the source holds now; those
  // whose copy takes that data from memory are left untouched.
  if (auto* prep = dynamic_cast<OdDgSavePreparation*>(const_cast<OdDgElement*>(&source)))
    if (prep->prepareCopySource())
      prep->prepareForSave();
  return throughCopyFiler(source, db);
}

void odDgCopyElement(OdDgElement& target, const OdRxObject* source)
{
  if (!source)
    throw OdError(eNullObjectPointer);
  const OdDgElement* from = dynamic_cast<const OdDgElement*>(source);
  if (!from)
    throw OdError(eNotThatKindOfClass);
  if (from->isA() != target.isA())
    throw OdError(eWrongObjectType);
  OdDgDatabase* db = from->database();
  if (db && target.database() && target.database() != db)
    throw OdError(eWrongDatabase);
  if (from == &target)
    return;

  // Everything is built aside first; the target changes only in the swap.
  OdDgByteArray record = odDgCopyRecordBytes(*from, db);
  OdDgByteArray xattr = xAttributesAfterCopy(target.xAttributeSet(), from->xAttributeSet());
  const OdUInt64 handle = target.elementId().getHandle() ? target.elementId().getHandle()
                                                         : target.displayHeader().handle;
  odDgRehomeRecord(record, xattr, handle);
  OdDgRecordKey key;
  key.read(record.data(), record.size(), from->recordSubType());
  key.subtype = from->recordSubType();
  key.threeD = from->is3d();
  OdDgElementPtr staged = OdDgElement::cast(target.isA()->create().get());
  if (staged.isNull())
    throw OdError(eNotApplicable);
  staged->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
  staged->keepRangeStateOf(*from);
  staged->setXAttributeSet(xattr);
  for (const OdDgElementId& child : from->childIds())
    staged->appendChildId(child);
  const OdDgElementId ownId = target.elementId();
  const OdDgElementId owner = target.storedOwnerId();
  target.copyRecordFrom(*staged);
  target.setElementId(ownId);
  target.storeOwnerId(owner);
  target.setModified(true);
}

void OdDgElement::copyFrom(const OdRxObject* source)
{
  if (!source)
    throw OdError(eNullObjectPointer);
  const OdDgElement* from = dynamic_cast<const OdDgElement*>(source);
  if (!from)
    throw OdError(eNotThatKindOfClass);
  if (from->isA() != isA())
    throw OdError(eWrongObjectType);
  OdDgDatabase* db = from->database();
  if (db && database() && database() != db)
    throw OdError(eWrongDatabase);
  if (from == this)
    return;
  assertWriteEnabled();
  if (db && !database())
    setDatabaseFrom(*from, true);
  // Like its id and owner, the model the element lies in stays its own.
  const OdDgElementId model = m_modelId;
  odDgCopyElement(*this, source);
  m_modelId = model;
}

OdDgElementId OdDgCloneIdMap::lookup(const OdDgElementId& key) const
{
  auto it = m_pairs.find(key.stub());
  return it == m_pairs.end() ? OdDgElementId() : it->second;
}

void OdDgCloneIdMap::assign(const OdDgElementId& key, const OdDgElementId& value)
{
  if (key.stub())
    m_pairs[key.stub()] = value;
}

OdDgElementPtr odDgWblockClone(const OdDgElement& source, OdDgCloneIdMap& map)
{
  const auto cloneElement = odDgElementHooks().cloneElement;
  if (!cloneElement)
    throw OdError(eNotApplicable);
  return cloneElement(source, map);
}

OdDgElementPtr odDgCloneThroughMapping(const OdDgElement& source, OdDgIdMapping& mapping)
{
  const auto cloneThroughMapping = odDgElementHooks().cloneThroughMapping;
  if (!cloneThroughMapping)
    throw OdError(eNotApplicable);
  return cloneThroughMapping(source, mapping);
}
