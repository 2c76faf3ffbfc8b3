#include "platform/heapsetup.h"

#include "base/log.h"

#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <malloc.h>

namespace zoobrix {

void returnFreedMemoryPromptly()
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables != nullptr && std::strstr(tunables, "glibc.malloc.") != nullptr) {
        return; // the user tuned the heap already
    }
    constexpr int threshold = 256 * 1024;
    // Either call also stops the library from raising the thresholds by itself.
    if (mallopt(M_MMAP_THRESHOLD, threshold) == 0 || mallopt(M_TRIM_THRESHOLD, threshold) == 0) {
        logDebug("The heap's thresholds for returning memory are not set");
    }
}

} // namespace zoobrix
