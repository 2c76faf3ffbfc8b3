#include "platform/desktop/mailcomposer.h"

#include "base/glibptr.h"
#include "base/log.h"

#include <glib.h>
#include <vector>

namespace zoobrix {

bool MailComposer::available()
{
    const GCharPtr path(g_find_program_in_path(program));
    return path != nullptr;
}

bool MailComposer::compose(const std::string& subject, const std::string& body,
                           const std::filesystem::path& attachment)
{
    const GCharPtr path(g_find_program_in_path(program));
    if (!path) {
        logWarning("no %s: the message cannot be handed over", program);
        return false;
    }
    // Each value is one argument of its own: nothing in them reaches a shell.
    std::vector<std::string> arguments = {path.get(), "--utf8", "--subject", subject,
                                          "--body",   body,     "--attach",  attachment.string()};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    gint status = 0;
    GErrorPtr error;
    const gboolean spawned =
        g_spawn_sync(nullptr, argv.data(), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                     nullptr, nullptr, nullptr, nullptr, &status, outPtr(error));
    if (!spawned) {
        logWarning("%s could not be started: %s", program, messageOf(error));
        return false;
    }
    if (!g_spawn_check_wait_status(status, outPtr(error))) {
        logWarning("%s failed: %s", program, messageOf(error));
        return false;
    }
    return true;
}

} // namespace zoobrix
