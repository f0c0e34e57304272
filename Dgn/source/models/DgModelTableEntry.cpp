/*
 * Carries a model's table data both ways: an index entry is applied to a CDGModel, and a CDGModel
 * is turned back into an entry for saving. The overloads for OdDgModel do the same through its
 * fields, and odDgRegisterModelIndexHooks hands those overloads to loads and saves as callbacks.
 * Two helpers search a list of models by name and give out the next entry id; both skip null
 * pointers in the list.
 */
#include "models/DgModelTableEntry.h"

#include <cwctype>

#include "OdError.h"
#include "elements/DgElement.h"
#include "record/DgRecordBytes.h"

void readModelTableExtra(ModelTableExtraData& extra, OdByteReader& in, std::size_t wordCount)
{
  // Checked before the words are sized, so a count from the file never
  // allocates more than the entry holds.
  in.requireCount(8 + 2ull * wordCount, 1);
  extra.firstValue = in.readU32();
  extra.secondValue = in.readU32();
  extra.words.assign(wordCount, 0xFFFF);
  for (auto& w : extra.words)
    w = in.readU16();
}

void odDgApplyModelIndexEntry(const OdDgModelIndexEntry& entry, CDGModel& model)
{
  // The entry packs its flags differently from the model: entry bits 0, 1 and 2 become model bits
  // 0, 2 and 3, and entry bit 3 goes to the separate table flag. Entry flags 6 therefore give 4 |
  // 8 = 12. Model bits outside this mask are kept.
  OdUInt32 flags = model.getFlags() & ~(1u | 4u | 8u);
  if (entry.flags & 1u)
    flags |= 1u;
  if (entry.flags & 2u)
    flags |= 4u;
  if (entry.flags & 4u)
    flags |= 8u;
  model.setTableFlag3((entry.flags & 8u) != 0);
  model.setEntryId(entry.number);
  OdDgModelInfo info = model.getInfo();
  info.timeStamp = entry.time;
  info.tableValue = entry.tag;
  info.type = entry.kind;
  info.flags = flags;
  model.setInfo(info);
  model.setName(entry.name);
  model.setDescription(entry.description);
  ModelTableExtraData extra;
  // Shorter extra data is not read, and the model then gets a default object in place of what it
  // had.
  if (entry.extra.size() >= 8)
  {
    OdByteReader in(entry.extra.data(), entry.extra.size());
    // The division drops an odd last byte: 13 bytes of extra data give (13 - 8) / 2 = 2 words.
    readModelTableExtra(extra, in, (entry.extra.size() - 8) / 2);
  }
  model.setTableExtra(extra);
}

OdDgModelIndexEntry odDgMakeModelIndexEntry(const CDGModel& model, double time)
{
  OdDgModelIndexEntry e;
  e.kind = model.getInfo().type;
  const OdUInt32 f = model.getFlags();
  e.flags = static_cast<OdUInt16>(((f & 1u) ? 1u : 0u) | ((f & 4u) ? 2u : 0u) | ((f & 8u) ? 4u : 0u) |
                                  (model.getTableFlag3() ? 8u : 0u));
  e.number = model.getEntryId();
  e.time = time;
  e.name = model.getName();
  e.description = model.getDescription();
  e.tag = model.getInfo().tableValue;
  e.word = 0;
  const ModelTableExtraData& x = model.getTableExtra();
  const std::size_t n = x.storedSize();
  // The two values are written low byte first, so 0x01020304 gives 04 03 02 01. A stored size
  // below 8 cuts them off at that byte.
  for (std::size_t i = 0; i < n && i < 8; ++i)
    e.extra.push_back(static_cast<OdUInt8>((i < 4 ? x.firstValue : x.secondValue) >> (8 * (i % 4))));
  for (std::size_t i = 0; n > 8 && i < x.words.size(); ++i)
    OdDgRecordFields::putU16(e.extra, x.words[i]);
  return e;
}

CDGModel* odDgFindModelByName(const std::vector<CDGModel*>& models, const OdString& name)
{
  if (name.isEmpty())
    return nullptr;
  for (CDGModel* m : models)
    if (m && m->getName().iCompare(name) == 0)
      return m;
  return nullptr;
}

OdUInt32 odDgNextModelEntryId(const std::vector<CDGModel*>& models, OdUInt32& lastAssigned)
{
  OdUInt32 next = lastAssigned;
  OdUInt32 largest = 0;
  bool taken = false;
  for (const CDGModel* m : models)
  {
    if (!m)
      continue;
    taken = taken || m->getEntryId() == lastAssigned;
    largest = m->getEntryId() > largest ? m->getEntryId() : largest;
  }
  // With 5 last assigned and still held, and 9 the largest id, the result is 10.
  if (taken)
    next = largest;
  lastAssigned = next + 1;
  return lastAssigned;
}

void odDgApplyModelIndexEntry(const OdDgModelIndexEntry& entry, OdDgModel& model)
{
  // The entry is applied to a copy of the fields; the model itself changes only in the two calls
  // after it.
  CDGModel record = model.fields();
  odDgApplyModelIndexEntry(entry, record);
  model.setEntryId(entry.number);
  model.takeTableFields(record);
}

OdDgModelIndexEntry odDgMakeModelIndexEntry(const OdDgModel& model, double time)
{
  return odDgMakeModelIndexEntry(model.fields(), time);
}

void odDgRegisterModelIndexHooks(std::vector<std::function<void()>>& undo)
{
  OdDgModelIndexHooks hooks;
  hooks.entryOf = [](const OdDgModel& model, double time) { return odDgMakeModelIndexEntry(model, time); };
  hooks.fill = [](const OdDgModelIndexEntry& entry, OdDgModel& model) { odDgApplyModelIndexEntry(entry, model); };
  odDgSetModelIndexHooks(hooks, undo);
}
