#include "profiles/profilesresources.h"

extern "C" void zoobrix_profiles_register_resource(void);

namespace zoobrix {

void registerProfilesResources()
{
    // A bundle registered twice would be linked into GLib's list twice: once only.
    static const bool registered = [] {
        zoobrix_profiles_register_resource();
        return true;
    }();
    static_cast<void>(registered);
}

} // namespace zoobrix
