// Copies of elements inside one database and into another.
#include <cstdio>

#include "DgDatabase.h"
#include "DgRxEvent.h"
#include "OdError.h"

// Copies an element with all its components and returns the id of the topmost copy. Each copy is
// added to the database and entered in the mapping here, but only components are attached to their
// parent; placing the topmost copy is left to the caller.
OdDgElementId OdDgDatabase::cloneElement(OdDgElement* source, const OdDgElementId& ownerId, OdDgIdMapping* mapping,
                                         bool ownerTranslated)
{
  // Components are cloned depth first with a stack of our own: a file can
  // nest complex elements deeper than the call stack would allow.
  struct Job
  {
    OdDgElementPtr source;
    OdDgElementId owner;
    OdDgElementPtr parentClone;     // takes the clone as its component; null for the first
    // The caller's value for the first job, true for components, whose owner is a clone that
    // already exists.
    bool ownerTranslated;
  };
  // Clone context 6 asks for no copy: the element answers itself.
  if (mapping->cloneContext() == 6)
    return source->elementId();
  std::vector<Job> jobs;
  jobs.push_back({OdDgElementPtr(source), ownerId, OdDgElementPtr(), ownerTranslated});
  OdDgElementId first;
  while (!jobs.empty())
  {
    Job job = std::move(jobs.back());
    jobs.pop_back();
    OdDgIdPair known(job.source->elementId());
    // A clone an aborted transaction took back is made again.
    if (mapping->lookup(known) && known.cloned && !known.value.isNull() && !known.value.isErased())
    {
      // A component cloned earlier is attached to the new parent instead of being copied again,
      // and its own components are not revisited.
      if (job.parentClone.get())
        job.parentClone->appendChildId(known.value);
      else
        first = known.value;
      continue;
    }
    if (dynamic_cast<OdDgModel*>(job.source.get()) || dynamic_cast<OdDgCollectionElement*>(job.source.get()))
      throw OdError(eNotApplicable, OdString("Models and collections are not cloned as elements"));
    // Creates an empty object of the source's runtime class, which the record then fills.
    OdRxObjectPtr obj = job.source->isA()->create();
    OdDgElementPtr clone = OdDgElement::cast(obj.get());
    if (clone.isNull())
      throw OdError(eNotThatKindOfClass);
    // The record and X-attributes; the components are cloned after it.
    const OdDgByteArray& record = job.source->recordBytes();
    // A record shorter than a header is not read; the clone then keeps the state it was created
    // with.
    if (record.size() >= OdDgRecord::kHeaderSize)
    {
      OdDgRecordKey key;
      key.read(record.data(), record.size(), job.source->getElementSubType());
      clone->readRecord(key, record.data(), static_cast<OdUInt32>(record.size()));
    }
    clone->setXAttributeSet(job.source->xAttributeSet());
    const OdDgElementId id = addElement(clone.get(), 0, job.owner);
    // Entered before the components are processed, so the same source met again through this
    // mapping finds its clone.
    mapping->assign(OdDgIdPair(job.source->elementId(), id, true, job.ownerTranslated, true));
    if (job.parentClone.get())
      job.parentClone->appendChildId(id);
    else
      first = id;
    const std::vector<OdDgElementId>& children = job.source->childIds();
    // Pushed in reverse because the stack hands back the last entry first: components 1, 2, 3 go
    // on as 3, 2, 1 and are appended to the clone as 1, 2, 3, each with its whole subtree done
    // before the next.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
      OdDgElementPtr child = it->openObject();
      if (child.get())
        jobs.push_back({child, id, clone, true});
    }
  }
  return first;
}

// Settles what happens when the table already has a record of the clone's name. Mode 1 keeps the
// existing record, mode 2 overwrites its contents, modes 3 and 4 rename the clone, and mode 5
// strips the name's prefix first. Where an existing record is kept, the clone is erased and its
// mapping pair redirected.
void OdDgDatabase::placeNamedTableRecord(OdDgElement* table, OdDgElement* clone, OdDgIdMapping* mapping)
{
  // The pair of the clone, to point it elsewhere when the clone gives way.
  OdDgIdPair pair;
  // The mapping is looked up by source id, but only the clone is known here, so the pairs are
  // searched by value.
  bool found = false;
  for (OdDgIdMappingIterPtr it = mapping->newIterator(); !it->done(); it->next())
  {
    it->getPair(pair);
    if (pair.value == clone->elementId())
    {
      found = true;
      break;
    }
  }
  const OdString name = odDgTableRecordName(clone);
  const OdDgElementId existing = name.isEmpty() ? OdDgElementId() : odDgTableGetAt(table, name);
  // A clone without a name cannot collide and is appended as it is.
  if (existing.isNull())
  {
    odDgAppendTableRecord(table, clone);
    return;
  }
  int mode = mapping->duplicateRecordMode();
  OdDgElementId keep = existing;
  // With "$0$Wall" the stripped name is "Wall". If no such record exists, the clone takes that
  // name and joins the table; otherwise the existing "Wall" is overwritten as in mode 2.
  if (mode == 5)
  {
    const OdString base = makeCloneName(name, 5, 0, OdString());
    const OdDgElementId baseRecord = odDgTableGetAt(table, base);
    if (baseRecord.isNull())
    {
      odDgSetTableRecordName(clone, base);
      odDgAppendTableRecord(table, clone);
      return;
    }
    keep = baseRecord;
    mode = 2;
  }
  if (mode == 3 || mode == 4)
  {
    const OdString prefix = cloneNamePrefix(mapping);
    OdString candidate;
    // Counts up to the first free name. For "Wall" and prefix "site", mode 3 tries "site|Wall",
    // "site$1$Wall", "site$2$Wall"; mode 4 tries "$0$Wall", "$1$Wall".
    for (int n = 0;; ++n)
    {
      candidate = makeCloneName(name, mode, n, prefix);
      if (odDgTableGetAt(table, candidate).isNull())
        break;
    }
    odDgSetTableRecordName(clone, candidate);
    odDgAppendTableRecord(table, clone);
    return;
  }
  if (mode == 2)
  {
    // The existing record takes the clone's contents under its own
    // identity: handle, place in the table and owner stay.
    OdDgElementPtr target = openForWrite(keep);
    const OdString keptName = odDgTableRecordName(target.get());
    // A copy of the bytes, so that patching the handle leaves the clone's own record alone.
    OdDgByteArray r = clone->recordBytes();
    // Writes the kept record's handle into bytes 20 to 27, lowest byte first: 0x1234 puts 0x34 at
    // 20, 0x12 at 21 and zeros after. Without this the target would read back the clone's handle.
    for (int i = 0; i < 8; ++i)
      r[20 + i] = static_cast<OdUInt8>(keep.getHandle() >> (8 * i));
    OdDgRecordKey key;
    key.read(r.data(), r.size(), target->getElementSubType());
    target->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
    target->setXAttributeSet(clone->xAttributeSet());
    // A stripped name replaces the record of the stripped name: that name stays.
    if (odDgTableRecordName(target.get()) != keptName)
      odDgSetTableRecordName(target.get(), keptName);
  }
  // The clone gives way to the record of that name.
  eraseElement(clone->elementId(), true);
  // Otherwise later lookups of the source would lead to the erased clone.
  if (found)
  {
    pair.value = keep;
    mapping->assign(pair);
  }
}

// Puts a finished clone into the list its owner keeps. The tests run from the special owners to
// the general case, where the clone becomes an ordinary component; a null owner leaves it
// unplaced.
void OdDgDatabase::placeClone(OdDgElement* owner, OdDgElement* clone, OdDgIdMapping* mapping)
{
  if (!owner)
    return;
  if (owner == m_collectionObjects[kDgOtherNonModelElements].get())
  {
    m_nonModel.push_back(clone->elementId());
    return;
  }
  if (OdDgModel* model = dynamic_cast<OdDgModel*>(owner))
  {
    recordChange(model->elementId());
    model->graphicElementIds().push_back(clone->elementId());
    return;
  }
  // Only this pairing of types goes through the name rules, which may erase the clone instead of
  // adding it.
  if (owner->getElementType() == 96 && clone->getElementType() == 95)
  {
    placeNamedTableRecord(owner, clone, mapping);
    return;
  }
  recordChange(owner->elementId());
  owner->appendChildId(clone->elementId());
}

void OdDgDatabase::wblockCloneObjects(OdDgDatabase* source, const std::vector<OdDgElementId>& ids,
                                      const OdDgElementId& ownerId, OdDgIdMapping* mapping, int duplicateRecordMode)
{
  if (ownerId.isNull())
    throw OdError(eOwnerNotSet);
  OdDgElementPtr owner = ownerId.openObject();
  if (owner.isNull())
    throw OdError(eWasErased);
  wblockCloneObjects(source, ids, owner.get(), mapping, duplicateRecordMode);
}

void OdDgDatabase::wblockCloneObjects(OdDgDatabase* source, const std::vector<OdDgElementId>& ids, OdDgElement* owner,
                                      OdDgIdMapping* mapping, int duplicateRecordMode)
{
  if (!owner || !mapping || !source)
    throw OdError(eOwnerNotSet);
  const bool ownerIsNonModel = owner == m_collectionObjects[kDgOtherNonModelElements].get();
  if (!ownerIsNonModel && owner->database() != this)
    throw OdError(eWrongDatabase);
  if (mapping->destinationDatabase() && mapping->destinationDatabase() != this &&
      mapping->originDatabase() != mapping->destinationDatabase())
    throw OdError(eWrongDatabase);
  if (duplicateRecordMode < 1 || duplicateRecordMode > 5)
    throw OdError(eInvalidInput);
  // The first clone with a mapping starts the operation; later ones with
  // the same mapping and source continue it without a second start.
  const bool starting = mapping->originDatabase() == nullptr;
  // The origin set here marks the operation as started, so the flag has to be taken before this
  // assignment.
  if (starting)
    mapping->setOriginDatabase(source);
  else if (mapping->originDatabase() != source)
    throw OdError(eWrongDatabase);
  mapping->setDestinationDatabase(this);
  mapping->setDuplicateRecordMode(duplicateRecordMode);
  const OdDgElementId placeOwner = ownerIsNonModel ? OdDgElementId() : owner->elementId();
  OdDgRxEventPtr events = odDgRxEvent();
  if (starting && events)
  {
    // A clone within one database announces only cloneStarting.
    if (source != this)
      events->fire([&](OdDgRxEventReactor* r) { r->wblockStarting(source, mapping); });
    events->fire([&](OdDgRxEventReactor* r) { r->cloneStarting(this, mapping); });
  }

  // Everything cloned from here on is taken back if a step throws, including a foreign id found
  // halfway through the list.
  startTransaction();
  try
  {
    for (const OdDgElementId& id : ids)
    {
      if (id.database() != source)
        throw OdError(eWrongDatabase);
      OdDgElementPtr element = id.openObject();
      if (element.isNull())
        continue;
      OdDgIdPair known(id);
      // Covers an id listed twice as well as one cloned by an earlier call with this mapping;
      // placing it again would list the clone twice.
      if (mapping->lookup(known) && known.cloned && !known.value.isErased())
        continue;
      const OdDgElementId cloneId = cloneElement(element.get(), placeOwner, mapping, false);
      if (cloneId == id)
        continue;                                    // no copy was made: nothing to place
      OdDgElementPtr clone = cloneId.openObject();
      placeClone(owner, clone.get(), mapping);
    }
    if (events)
      events->fire([&](OdDgRxEventReactor* r) { r->translationStarting(mapping); });
  }
  catch (...)
  {
    // Reactors hear of the abort while the clones still exist, before the transaction is rolled
    // back. The exception then goes on to the caller.
    if (events)
      events->fire([&](OdDgRxEventReactor* r) { r->cloneAborted(mapping); });
    abortTransaction();
    throw;
  }
  endTransaction();
  if (ownerIsNonModel)
    fileNonModelElements();
  // Sent last, after the transaction has ended and any non-model clones have been filed.
  if (events)
    events->fire([&](OdDgRxEventReactor* r) { r->cloneEnded(mapping); });
}

// Source and destination are both this database, and mode 1 makes a table record whose name is
// taken give way to the existing one.
void OdDgDatabase::deepCloneObjects(const std::vector<OdDgElementId>& ids, const OdDgElementId& ownerId,
                                    OdDgIdMapping* mapping)
{
  wblockCloneObjects(this, ids, ownerId, mapping, 1);
}

OdUInt64 OdDgDatabase::remapElementHandle(OdUInt64 handle, const OdDgIdMapping* mapping, bool zeroWhenUnmapped) const
{
  OdDgIdPair pair(getElementId(handle));
  if (mapping && !pair.key.isNull() && mapping->lookup(pair) && !pair.value.isNull())
    return pair.value.getHandle();
  return zeroWhenUnmapped ? 0 : handle;
}

// Strips an earlier clone prefix from a name and adds the one the mode asks for: "$3$ref|Wall"
// loses "$3$", then "ref|", leaving "Wall". Modes outside 3 to 5 give an empty string.
OdString OdDgDatabase::makeCloneName(const OdString& name, int mode, int number, const OdString& prefix)
{
  if (mode < 3 || mode > 5)
    return OdString();
  std::wstring base = name.c_str();
  if (!base.empty() && base[0] == L'$')
  {
    const std::size_t second = base.find(L'$', 1);
    if (second != std::wstring::npos)
      base.erase(0, second + 1);
  }
  // The search starts at 1, so a bar in first position is not taken for the end of a prefix.
  const std::size_t bar = base.find(L'|', 1);
  if (bar != std::wstring::npos)
    base.erase(0, bar + 1);
  auto numbered = [](int n) {
    wchar_t buf[32];
    std::swprintf(buf, 32, L"$%d$", n);
    return std::wstring(buf);
  };
  if (mode == 4)
    return OdString((numbered(number) + base).c_str());
  if (mode == 5)
    return OdString(base.c_str());
  // Mode 3 uses a bar for number 0 and the numbered form from 1 on.
  return OdString((std::wstring(prefix.c_str()) + (number == 0 ? std::wstring(L"|") : numbered(number)) + base).c_str());
}

// Reduces the origin's file name to its bare stem: "C:\work\site.v2.dgn" becomes "site.v2", as
// only the last extension is cut.
OdString OdDgDatabase::cloneNamePrefix(const OdDgIdMapping* mapping)
{
  if (!mapping || !mapping->originDatabase())
    return OdString();
  std::wstring path = mapping->originDatabase()->getFilename().c_str();
  for (wchar_t& c : path)
    if (c == L'\\')
      c = L'/';
  const std::size_t dot = path.rfind(L'.');
  if (dot != std::wstring::npos)
    path.erase(dot);
  const std::size_t slash = path.rfind(L'/');
  if (slash != std::wstring::npos)
    path.erase(0, slash + 1);
  return OdString(path.c_str());
}

// Clones one element on demand with no owner and without calling placeClone. An owner-translated
// flag already in the mapping is carried over, because cloneElement writes a new pair over the old
// one.
OdDgElementId OdDgDatabase::cloneForMapping(OdDgElement* source, OdDgIdMapping* mapping)
{
  if (!source || !mapping)
    throw OdError(eNullObjectPointer);
  OdDgIdPair known(source->elementId());
  const bool ownerTranslated = mapping->lookup(known) && known.ownerTranslated;
  return cloneElement(source, OdDgElementId(), mapping, ownerTranslated);
}
