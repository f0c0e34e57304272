#pragma once
// Random parts of element ids (the root id suffix, the unique-id prefix).
// They come from a generator of the output devices' own, seeded once from the
// system's entropy source: the C library's rand() is shared with the rest of
// the process, and seeding it from the clock gives every device created in
// the same second the same "random" ids.

// A whole number from low to high, both included (low <= high).
int RandomIdNumber(int low, int high);
// One of the 36 characters a-z, 0-9.
char RandomIdCharacter();
