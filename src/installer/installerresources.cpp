/*
 * Registers the compiled-in resources on the first call; the static's initialiser makes later
 * calls do nothing.
 */
#include "installer/installerresources.h"

extern "C" void zoobrix_installer_register_resource(void);

namespace zoobrix {

void registerInstallerResources()
{
    static const bool registered = [] {
        zoobrix_installer_register_resource();
        return true;
    }();
    static_cast<void>(registered);
}

} // namespace zoobrix
