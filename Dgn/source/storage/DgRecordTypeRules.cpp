#include "storage/DgRecordTypeRules.h"

#include <array>
#include <atomic>

#include "OdError.h"

namespace
{
// One slot per type a header can hold; atomics because restore and scale
// workers read while nothing writes, and a slot is a single word.
std::array<std::atomic<OdUInt32>, 256> g_rules{};
} // namespace

void odDgAddRecordTypeRules(OdUInt16 type, OdUInt32 rules, std::vector<std::function<void()>>& undo)
{
  if (type >= g_rules.size())
    throw OdError(eInvalidInput);
  if (!rules)
    return;
  // Only the bits this call adds are taken back, so two kinds may share a
  // type and stop in any order.
  const OdUInt32 before = g_rules[type].fetch_or(rules);
  const OdUInt32 added = rules & ~before;
  if (added)
    undo.push_back([type, added] { g_rules[type].fetch_and(~added); });
}

OdUInt32 odDgRecordTypeRules(OdInt32 type)
{
  if (type < 0 || static_cast<std::size_t>(type) >= g_rules.size())
    return 0;
  return g_rules[static_cast<std::size_t>(type)].load();
}
