// Allocation failure on demand, for the calling thread only, so that tests
// can reach the paths that run when memory runs out.
#pragma once

// n >= 0 lets n more allocations of this thread through and fails the one
// after them (once); -1 turns it off.
void failAllocationAfter(int n);
