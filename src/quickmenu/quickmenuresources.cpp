#include "quickmenu/quickmenuresources.h"

extern "C" void zoobrix_quickmenu_register_resource(void);

namespace zoobrix {

void registerQuickMenuResources()
{
    // A bundle registered twice would be linked into GLib's list twice: once only.
    static const bool registered = [] {
        zoobrix_quickmenu_register_resource();
        return true;
    }();
    static_cast<void>(registered);
}

} // namespace zoobrix
