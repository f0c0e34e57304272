// What the model table keeps of each model: its entry in the model index
// stream and the name of the storage that holds the model's own records.
#pragma once

#include <functional>
#include <vector>

#include "storage/DgModelIndex.h"
#include "models/DgModelRecord.h"
#include "OdByteReader.h"

class OdDgModel;

// Reads the extra data of an entry: the two values and `wordCount` words.
// Throws OdError(eEndOfFile) when the reader holds less.
void readModelTableExtra(ModelTableExtraData& extra, OdByteReader& in, std::size_t wordCount);

// Fills a model from its table entry: type, flags bits 0, 2 and 3 and the
// table's own flag, entry id, time stamp, table value, name, description
// and extra data. Extra data of 8 bytes or more is read (a table that holds
// only the second value writes 8).
void odDgApplyModelIndexEntry(const OdDgModelIndexEntry& entry, CDGModel& model);
// The entry of a model, stamped with `time`.
OdDgModelIndexEntry odDgMakeModelIndexEntry(const CDGModel& model, double time);

// The first model whose name equals `name` ignoring case; null for an
// empty name or none.
CDGModel* odDgFindModelByName(const std::vector<CDGModel*>& models, const OdString& name);
// The entry id for a new model: one past the last assigned, or past the
// largest in use when a model already holds the last assigned one.
// `lastAssigned` takes the result.
OdUInt32 odDgNextModelEntryId(const std::vector<CDGModel*>& models, OdUInt32& lastAssigned);

// The same for a model: its fields as its header and the table give them.
// A model being loaded takes the entry before its header is read, which
// then decides every field it carries itself.
void odDgApplyModelIndexEntry(const OdDgModelIndexEntry& entry, OdDgModel& model);
OdDgModelIndexEntry odDgMakeModelIndexEntry(const OdDgModel& model, double time);

// Lets loads and saves (DgModelIndex.h) fill models from their entries and
// write the entries from the models.
void odDgRegisterModelIndexHooks(std::vector<std::function<void()>>& undo);
