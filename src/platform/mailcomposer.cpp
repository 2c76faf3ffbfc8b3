/*
 * Hands a message with a subject, a body and an attachment to an external mail program found on
 * the PATH. available() only looks for the program, while compose() looks again, runs it, waits
 * for it to end and reports whether it succeeded.
 */
#include "platform/mailcomposer.h"

#include <glib.h>
#include <memory>
#include <vector>

namespace zoobrix {

namespace {

constexpr const char* logDomain = "Zoobrix";

struct GFreeDeleter
{
    void operator()(void* p) const { g_free(p); }
};

} // namespace

bool MailComposer::available()
{
    const std::unique_ptr<char, GFreeDeleter> path(g_find_program_in_path(program));
    return path != nullptr;
}

bool MailComposer::compose(const std::string& subject, const std::string& body,
                           const std::filesystem::path& attachment)
{
    const std::unique_ptr<char, GFreeDeleter> path(g_find_program_in_path(program));
    if (!path) {
        g_log(logDomain, G_LOG_LEVEL_DEBUG, "no %s: the message cannot be handed over", program);
        return false;
    }
    // Each value is one argument of its own: nothing in them reaches a shell.
    std::vector<std::string> arguments = {path.get(), "--utf8", "--subject", subject,
                                          "--body",   body,     "--attach",  attachment.string()};
    // The pointers lead into the strings of arguments, which must not change or go away until the
    // spawn returns; the null pointer marks the end of the list for GLib.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    gint status = 0;
    GError* error = nullptr;
    const gboolean spawned =
        g_spawn_sync(nullptr, argv.data(), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                     nullptr, nullptr, nullptr, nullptr, &status, &error);
    if (!spawned) {
        g_log(logDomain, G_LOG_LEVEL_DEBUG, "%s could not be started: %s", program,
              error != nullptr ? error->message : "");
        g_clear_error(&error);
        return false;
    }
    // A program that started may still have failed: only an exit with code 0 counts as success
    // here.
    if (!g_spawn_check_wait_status(status, &error)) {
        g_log(logDomain, G_LOG_LEVEL_DEBUG, "%s failed: %s", program, error != nullptr ? error->message : "");
        g_clear_error(&error);
        return false;
    }
    return true;
}

} // namespace zoobrix
