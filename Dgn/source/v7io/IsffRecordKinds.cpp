#include "v7io/IsffRecordKinds.h"

#include <vector>

// The makers and readers the rows name, defined with their families.
#define ISFF_RECORD_KIND(Type, Level, Tag)                                                         \
  CRecHeader* odIsffNew##Tag();                                                                   \
  CRecHeader* odIsffRead##Tag(IsffReadStep& step);
#include "v7io/IsffRecordKinds.def"
#undef ISFF_RECORD_KIND

namespace
{
struct Row
{
  int type;
  int level;
  IsffRecordKind kind;
};

// A row with no kind, so that the table is never empty.
const Row kRows[] = {
#define ISFF_RECORD_KIND(Type, Level, Tag) {Type, Level, {&odIsffNew##Tag, &odIsffRead##Tag}},
#include "v7io/IsffRecordKinds.def"
#undef ISFF_RECORD_KIND
  {-1, -1, {}}};

// Every type and level: a row of one level wins over a row of any level.
struct Table
{
  IsffRecordKind kinds[128][64];
  Table()
  {
    for (const Row& row : kRows)
      if (row.type >= 0 && row.type < 128 && row.level == ISFF_ANY_LEVEL)
        for (IsffRecordKind& kind : kinds[row.type])
          kind = row.kind;
    for (const Row& row : kRows)
      if (row.type >= 0 && row.type < 128 && row.level >= 0 && row.level < 64)
        kinds[row.type][row.level] = row.kind;
  }
};
} // namespace

const IsffRecordKind& odIsffRecordKind(OdUInt16 type, OdUInt16 level)
{
  static const Table table;
  return table.kinds[type & 0x7F][level & 0x3F];
}
