// zoobrixinstaller: installs one theme package (".zpk") into the browser's themes folder.
//
//   zoobrixinstaller PACKAGE                 asks, in its own windows, and installs
//   zoobrixinstaller --yes PACKAGE [--name NEW]
//                                            installs without questions (an existing theme of that name is
//                                            replaced), prints one line and ends with 0 on success, 1 on
//                                            failure

#include "core/commonappdata.h"
#include "installer/installerapp.h"
#include "installer/packageinstaller.h"
#include "installer/questionbox.h"

#include <gtkmm.h>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct ScriptedInstall
{
    std::string package;
    std::string newName;
};

// The options of a scripted install; nothing when the first argument is not "--yes". error is set when
// the options are wrong.
std::optional<ScriptedInstall> scriptedInstall(const std::vector<std::string>& arguments, std::string& error)
{
    if (arguments.empty() || arguments.front() != "--yes") {
        return std::nullopt;
    }
    ScriptedInstall install;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--name") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                error = "--name heeft een themanaam nodig";
                return install;
            }
            install.newName = arguments[++i];
        } else if (install.package.empty()) {
            install.package = arguments[i];
        } else {
            error = "onbekend argument: " + arguments[i];
            return install;
        }
    }
    if (install.package.empty()) {
        error = "geen pakket opgegeven";
    }
    return install;
}

int runScripted(const ScriptedInstall& install)
{
    const zoobrix::PackageInstaller installer(zoobrix::commonAppDataFolder());
    const zoobrix::PackageInstaller::Result result = installer.install(install.package, install.newName);
    std::cout << result.text << std::endl;
    return result.ok ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string error;
    if (const std::optional<ScriptedInstall> install = scriptedInstall(arguments, error)) {
        if (!error.empty()) {
            std::cout << zoobrix::PackageInstaller::failedText << ": " << error << std::endl;
            return 1;
        }
        return runScripted(*install);
    }

    // No package: the program ends at once.
    if (arguments.empty() || arguments.front().empty()) {
        return 0;
    }
    const std::string commonAppData = zoobrix::commonAppDataFolder();
    auto application = Gtk::Application::create({}, Gio::Application::Flags::NON_UNIQUE);
    std::unique_ptr<zoobrix::InstallerApp> installer;
    application->signal_activate().connect([&] {
        installer = std::make_unique<zoobrix::InstallerApp>(
            arguments.front(), commonAppData,
            [](Gtk::Window& over, const std::string& text) { zoobrix::QuestionBox::tell(over, text); },
            [](Gtk::Window& over, const std::string& question) {
                return zoobrix::QuestionBox::ask(over, question);
            },
            [&application] { application->quit(); });
        application->add_window(installer->installerWindow().window());
        installer->start();
    });
    const int status = application->run(0, nullptr);
    installer.reset();
    return status;
}
