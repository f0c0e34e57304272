// Members that a complex element (a cell, a complex chain) was given while
// it stood outside any database. They wait in a list of their own and
// become children once their owner is database-resident.
#pragma once

#include <functional>
#include <vector>

#include "elements/DgElement.h"

// Moves the members of `pending` into the database of `owner` as its
// children, in list order: a member outside any database is added to it, a
// resident one only listed (once). `pending` is empty afterwards. Each
// member that became a child is handed to `adopted` (when given), which
// does what the owner's kind needs on top (reactors, nested pending
// lists). Nothing happens while `owner` has no database. Answers how many
// members became children.
std::size_t odDgAdoptPendingMembers(OdDgElement& owner, std::vector<OdDgElementPtr>& pending,
                                    const std::function<void(OdDgElement&)>& adopted = {});
