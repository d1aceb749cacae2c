#pragma once

#include "constants/constants_table.h"

namespace korvel::testing {

// A table with the awkward entries a table may hold, for decodes that must come out alike
// whatever the names: an empty name (passed over), a name shadowed by a later entry, negative
// zero (which names +0 too), a NaN (never found), separators, quotes and line breaks in a name,
// names on either side of the longest the index keeps a copy of, shadowing each other, and one
// name as long as a constants line may be (64 KiB), which no bound on a line's length can take
// for granted. It names 0, 1, 2, 90, -1, 0.5, 1000, 3.25, 4 and 8. Made once, never freed.
const ConstantsTable& awkwardConstants();

}  // namespace korvel::testing
