/*
 * Registers one shared rule, load at once, for record types 5 and 9, handing the caller's `undo`
 * list to both registrations.
 */
#include "elements/DgFileHeaderLoadRules.h"

#include "storage/DgRecordTypeRules.h"

namespace
{
OdDgUnloadedRecordRule loadsAtOnce()
{
  OdDgUnloadedRecordRule rule;
  rule.loadsAtOnce = true;
  return rule;
}

const OdDgUnloadedRecordRule kFileHeaderRule = loadsAtOnce();
} // namespace

void odDgRegisterFileHeaderLoadRules(std::vector<std::function<void()>>& undo)
{
  odDgSetUnloadedRecordRule(5, &kFileHeaderRule, undo);
  odDgSetUnloadedRecordRule(9, &kFileHeaderRule, undo);
}
