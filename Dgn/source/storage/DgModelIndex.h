// The model index of a V8 file (stream "Dgn~Mix" in storage "Dgn^Ix"),
// inflated: a 16-byte head (a 0xAA00BA11 mark, version 4, the number of
// entries, a 0 word) and one entry per model. An entry is a 32-byte head
// (16-bit model kind, 0 for a design and 1 for a sheet model; 16-bit flags;
// 32-bit model number; a time stamp as a double; the entry's size, the
// byte lengths of name and description and a 0, each 16-bit; the byte
// length of the data after the texts and a tag, 16-bit each; one more
// 32-bit word), the
// name and the description in UTF-16 without an end mark, then that data.
// The flags carry model flags 0, 2 and 3 and one flag of the table's own;
// the tag is the model's table value. A read fills each listed model from
// its entry; a save writes every entry afresh from its model's fields (the
// data after the texts and the table's flag are carried by the model).
#pragma once

#include <functional>
#include <vector>

#include "OdPlatformTypes.h"
#include "OdString.h"

typedef std::vector<OdUInt8> OdDgByteArray;

struct OdDgModelIndexEntry
{
  OdUInt16 kind = 0;
  OdUInt16 flags = 1;
  OdUInt32 number = 0;
  double time = 0.0;
  OdString name;
  OdString description;
  OdUInt16 tag = 0;
  OdUInt32 word = 0;
  OdDgByteArray extra;
};

namespace OdDgModelIndex
{
constexpr OdUInt32 kMark = 0xAA00BA11u;
constexpr OdUInt32 kVersion = 4;
constexpr std::size_t kHeadSize = 16;
constexpr std::size_t kEntryHeadSize = 32;
} // namespace OdDgModelIndex

// Reads an index (its mark and version are not checked). False, with the
// entries read so far, for bytes shorter than the head or an entry whose
// sizes do not fit in what remains.
bool odDgReadModelIndex(const OdDgByteArray& bytes, std::vector<OdDgModelIndexEntry>& entries);
// Writes an index of the entries. eOutOfRange for a name, description or
// data too long for the entry's 16-bit size.
OdDgByteArray odDgWriteModelIndex(const std::vector<OdDgModelIndexEntry>& entries);

// The name of the storage under "Dgn-Md" that holds a model's records: "#"
// and the model's number in at least six lower-case hex digits.
OdString formatModelStorageName(OdUInt32 entryId);
// The model number of a storage name: "#" and six to eight hex digits, as
// formatModelStorageName writes them (a character that is no hex digit
// counts as 0). False, `entryId` unchanged, for a name of another form.
bool parseModelStorageName(const OdString& name, OdUInt32& entryId);

class OdDgModel;

// What a model's index entry says and what the model takes from one. Both
// belong to the model's fields, which the models kind reads: it installs
// the pair while the module runs.
struct OdDgModelIndexHooks
{
  // The entry of a model, stamped with `time`.
  OdDgModelIndexEntry (*entryOf)(const OdDgModel& model, double time) = nullptr;
  // Fills a model being loaded from its entry, before its header is read.
  void (*fill)(const OdDgModelIndexEntry& entry, OdDgModel& model) = nullptr;
};
// Installs `hooks` (both set) until the module stops: `undo` gets what
// removes them.
void odDgSetModelIndexHooks(const OdDgModelIndexHooks& hooks, std::vector<std::function<void()>>& undo);
// Without the hooks, an entry of the model's number alone; and a model
// that takes only its number.
OdDgModelIndexEntry odDgModelIndexEntryFor(const OdDgModel& model, double time);
void odDgFillModelFromIndexEntry(const OdDgModelIndexEntry& entry, OdDgModel& model);
