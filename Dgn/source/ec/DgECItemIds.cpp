/*
 * Ids come from one atomic increment, so concurrent calls get different values.
 */
#include "ec/DgECItemIds.h"

#include <atomic>

namespace
{
std::atomic<OdUInt32> g_nextItemId{1};
}

OdUInt32 odDgNextECItemId() { return g_nextItemId.fetch_add(1); }
