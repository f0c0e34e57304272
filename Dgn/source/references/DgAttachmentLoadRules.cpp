/*
 * Registers the same loader rule for both record types, sharing the caller's undo list.
 */
#include "references/DgAttachmentLoadRules.h"

#include "storage/DgRecordTypeRules.h"

void odDgRegisterAttachmentLoadRules(std::vector<std::function<void()>>& undo)
{
  odDgAddRecordTypeRules(90, kDgRuleRangeIsNotExtents, undo);
  odDgAddRecordTypeRules(100, kDgRuleRangeIsNotExtents, undo);
}
