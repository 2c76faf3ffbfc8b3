#include "updates/installerlauncher.h"

#include "base/glibptr.h"

#include <glib.h>
#include <unistd.h>

namespace zoobrix {

namespace {

// Runs in the new process before the installer is executed: away from the browser's session and process
// group, so that nothing sent to the browser's group (a terminal's hang-up) reaches it.
void ownSession(gpointer)
{
    setsid();
}

} // namespace

const std::vector<std::string>& InstallerLauncher::installerArguments()
{
    static const std::vector<std::string> arguments{"/SP-", "/SILENT", "/NOICONS"};
    return arguments;
}

bool InstallerLauncher::start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                              std::string& error)
{
    std::vector<std::string> texts{program.string()};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    GErrorPtr failure;
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib starts the installer through an intermediate process that
    // ends at once: the installer is nobody's child to wait for and lives on when the browser ends.
    const gboolean started = g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_STDIN_FROM_DEV_NULL,
                                           &ownSession, nullptr, nullptr, outPtr(failure));
    if (!started) {
        error = messageOf(failure, "unknown error");
        return false;
    }
    return true;
}

} // namespace zoobrix
