// Glimmerwick, the browser.
//
// For tests and benchmarks only: when ZOOBRIX_EXIT_AFTER_MS holds a positive number, the main loop is
// stopped that many milliseconds after the main window has been created.

#include "browser/program.h"
#include "core/commonappdata.h"
#include "core/maininitialiser.h"
#include "platform/desktop/instancelock.h"
#include "platform/desktop/toolkitanimations.h"
#include "platform/desktop/toolkitsetup.h"
#include "platform/handlerguard.h"
#include "platform/heapsetup.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <glib.h>
#include <gtkmm.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

std::string lockName(int argc, char* argv[])
{
    std::string name =
        argc > 0 && argv[0] != nullptr ? zoobrix::InstanceLock::lockNameFor(argv[0]) : std::string();
    if (name.empty()) {
        std::error_code ec;
        name =
            zoobrix::InstanceLock::lockNameFor(std::filesystem::read_symlink("/proc/self/exe", ec).string());
    }
    return name;
}

std::optional<unsigned> exitAfterMs()
{
    const char* value = std::getenv("ZOOBRIX_EXIT_AFTER_MS");
    if (value == nullptr) {
        return std::nullopt;
    }
    const std::string_view text(value);
    unsigned ms = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
    if (ec != std::errc() || end != text.data() + text.size() || ms == 0) {
        return std::nullopt;
    }
    return ms;
}

// The web engine's extension lies in the folder "webextension" beside the program; in a build tree it
// lies one level up.
std::filesystem::path extensionFolder(const std::filesystem::path& programFolder)
{
    // Without a program folder no extension is loaded: never one from the current folder.
    if (programFolder.empty()) {
        return {};
    }
    std::error_code ec;
    const std::filesystem::path beside = programFolder / "webextension";
    if (std::filesystem::is_directory(beside, ec)) {
        return beside;
    }
    const std::filesystem::path buildTree = programFolder.parent_path() / "webextension";
    if (std::filesystem::is_directory(buildTree, ec)) {
        return buildTree;
    }
    return beside;
}

// The running program's own file, which the restart watchdog starts again.
std::filesystem::path browserProgram()
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

} // namespace

int main(int argc, char* argv[])
{
    // 1. One copy per session. This comes first: a second copy ends here, before anything could open a
    // window or touch a file, and without telling the copy that runs.
    auto lock =
        std::make_unique<zoobrix::InstanceLock>(zoobrix::InstanceLock::runtimeFolder(), lockName(argc, argv));
    if (!lock->acquired()) {
        return 0;
    }

    // The window draws little of its own beside the page: GTK's software drawing, without a GL context,
    // is enough and saves the GL driver's memory and start-up time. A renderer chosen in the environment
    // wins.
    zoobrix::useSoftwareWindowDrawing();
    // Memory freed after the start goes back to the system instead of staying with the program.
    zoobrix::returnFreedMemoryPromptly();

    // 2. The application title.
    g_set_application_name(std::string(zoobrix::MainInitialiser::applicationTitle).c_str());

    // Our own lock decides about single instance: no unique application, no application id, so
    // nothing depends on the session bus. The command line is ours, so GApplication does not see it.
    auto application = Gtk::Application::create({}, Gio::Application::Flags::NON_UNIQUE);
    // The program ends (its windows, then its context) before the application does.
    zoobrix::Program::Setup setup;
    setup.window.input.commonAppData = zoobrix::commonAppDataFolder();
    setup.window.input.programFolder = zoobrix::Folders::runningProgramFolder();
    if (argc > 1) {
        setup.window.input.startUserArgument = std::string(argv[1]);
    }
    setup.window.extensionFolder = extensionFolder(setup.window.input.programFolder);
    setup.browserProgram = browserProgram();
    zoobrix::Program program(std::move(setup));
    // The whole check of the compiled lists that the start takes as they lie waits until the first page
    // is complete, ten seconds at most: until then the processor has better work.
    program.context().lists.setCheckDelay(std::chrono::seconds(10));

    // An error raised while an event is handled ends that handler there; the child sees nothing, the
    // program goes on, and the error is logged as a warning.
    Glib::add_exception_handler([] { zoobrix::logHandlerFailure("an event handler"); });

    application->signal_activate().connect([&] {
        if (program.started()) {
            return;
        }
        // Windows drawn in software do without the toolkit's animations.
        zoobrix::stopToolkitAnimations();
        // 3. to 6. Every window once, the start page, the main window to the front.
        program.start(*application);
        if (const auto ms = exitAfterMs()) {
            Glib::signal_timeout().connect_once([&application] { application->quit(); }, *ms);
        }
    });
    // 7. The main loop.
    const int status = application->run(0, nullptr);
    // 8. The lock is released first; the windows end with the program, after it.
    lock.reset();
    return status;
}
