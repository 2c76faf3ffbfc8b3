#include "updates/updatesresources.h"

extern "C" void zoobrix_updates_register_resource(void);

namespace zoobrix {

void registerUpdatesResources()
{
    // A bundle registered twice would be linked into GLib's list twice: once only.
    static const bool registered = [] {
        zoobrix_updates_register_resource();
        return true;
    }();
    static_cast<void>(registered);
}

} // namespace zoobrix
