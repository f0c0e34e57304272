// The model index of a V8 file (stream "Dgn~Mix" in storage "Dgn^Ix"),
// inflated: a 16-byte head (a 0xAA00BA11 mark, version 4, the number of
// entries, a 0 word) and one entry per model. An entry is a 32-byte head
// (16-bit model kind, 0 for a design and 1 for a sheet model; 16-bit flags;
// 32-bit model number; a time stamp as a double; the entry's size, the
// byte lengths of name and description and a 0, each 16-bit; the byte
// length of the data after the texts and a tag, 16-bit each; one more
// 32-bit word), the
// name and the description in UTF-16 without an end mark, then that data.
// This layout is what the files show; the meaning of the flags and of the
// data after the texts is not known, so they are kept as read.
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

// Reads an index. False, with the entries read so far, for bytes that are
// no index or an entry whose sizes do not fit in what remains.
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

// The name a save gives the entry of a model the index as read did not
// list. The name sits in the model's header, which the models kind reads:
// it installs the hook while the module runs. Without one the entry is
// written without a name.
typedef OdString (*OdDgModelIndexNameHook)(const OdDgModel& model);
// Installs `hook` (non-null) until the module stops: `undo` gets what
// removes it.
void odDgSetModelIndexNameHook(OdDgModelIndexNameHook hook, std::vector<std::function<void()>>& undo);
OdString odDgModelIndexName(const OdDgModel& model);
