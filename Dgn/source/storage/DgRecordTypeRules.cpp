#include "storage/DgRecordTypeRules.h"

#include <array>
#include <atomic>

#include "OdError.h"

namespace
{
// One slot per type a header can hold; atomics because restore and scale
// workers read while nothing writes, and a slot is a single word.
std::array<std::atomic<OdUInt32>, 256> g_rules{};
std::array<std::atomic<const OdDgUnloadedRecordRule*>, 256> g_unloaded{};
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

void odDgSetUnloadedRecordRule(OdUInt16 type, const OdDgUnloadedRecordRule* rule,
                               std::vector<std::function<void()>>& undo)
{
  if (type >= g_unloaded.size() || !rule)
    throw OdError(eInvalidInput);
  const OdDgUnloadedRecordRule* before = nullptr;
  if (!g_unloaded[type].compare_exchange_strong(before, rule))
  {
    if (before == rule)
      return;
    throw OdError(eInvalidInput);
  }
  undo.push_back([type, rule] {
    const OdDgUnloadedRecordRule* expected = rule;
    g_unloaded[type].compare_exchange_strong(expected, nullptr);
  });
}

const OdDgUnloadedRecordRule* odDgUnloadedRecordRule(OdInt32 type)
{
  if (type < 0 || static_cast<std::size_t>(type) >= g_unloaded.size())
    return nullptr;
  return g_unloaded[static_cast<std::size_t>(type)].load();
}
