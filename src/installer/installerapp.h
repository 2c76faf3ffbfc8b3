#pragma once

#include "installer/installerwindow.h"
#include "installer/installsequence.h"
#include "installer/newnamewindow.h"
#include "installer/packageinstaller.h"

#include <functional>
#include <gtkmm.h>
#include <memory>
#include <optional>
#include <string>

namespace zoobrix {

// The theme installer with its two windows: the installation sequence runs when the installer window has
// been shown and again each time the new-name window has closed.
class InstallerApp final : private InstallSequence::Windows
{
public:
    using Tell = std::function<void(Gtk::Window& over, const std::string& text)>;
    using Ask = std::function<bool(Gtk::Window& over, const std::string& question)>;

    // ended is called once, when the installer window closes (the program then ends).
    InstallerApp(std::optional<std::string> packagePath, std::string_view commonAppData, Tell tell, Ask ask,
                 std::function<void()> ended);
    InstallerApp(const InstallerApp&) = delete;
    InstallerApp& operator=(const InstallerApp&) = delete;
    ~InstallerApp() override;

    // Shows the installer window; the sequence runs as soon as the main loop is idle.
    void start();

    InstallerWindow& installerWindow() { return m_installerWindow; }
    NewNameWindow& newNameWindow() { return m_newNameWindow; }
    bool ended() const { return m_ended; }

private:
    // InstallSequence::Windows
    void message(const std::string& text) override;
    bool confirm(const std::string& text) override;
    void showNewNameWindow() override;
    void showEnd(const std::string& text) override;
    void closeInstaller() override;

    void runSoon();
    Gtk::Window& front();

    PackageInstaller m_installer;
    Tell m_tell;
    Ask m_ask;
    std::function<void()> m_endedCallback;
    InstallerWindow m_installerWindow;
    NewNameWindow m_newNameWindow;
    InstallSequence m_sequence;
    sigc::connection m_pending;
    bool m_ended = false;
    Glib::RefPtr<Gtk::CssProvider> m_style;
};

} // namespace zoobrix
