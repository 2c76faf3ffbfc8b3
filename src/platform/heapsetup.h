#pragma once

namespace zoobrix {

// How the program's heap gives memory back, settled at the start of main(), before the toolkit
// starts. The C library raises its thresholds for handing freed memory back each time a large block is
// freed, so that after the start (lists read, pictures decoded, windows built from their descriptions)
// well over 10 MB of freed memory stays with the program for good. Fixed thresholds of 256 KiB give it
// back: blocks that large are mapped and unmapped on their own, and free memory at the heap's end beyond
// that is returned.
//
// A malloc setting the user made in GLIBC_TUNABLES is left as it is.
void returnFreedMemoryPromptly();

} // namespace zoobrix
