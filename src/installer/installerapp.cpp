/*
 * Joins the two installer windows to the installation sequence: button signals go in, and the
 * sequence's messages, questions and window changes come back through the overrides here. Runs of
 * the sequence are queued on the main loop by runSoon, first from start and then each time the
 * new-name window reports that it closed. closeInstaller ends it all once and calls the callback
 * given by the owner.
 */
#include "installer/installerapp.h"

#include "installer/installerresources.h"

#include <glib.h>

namespace zoobrix {

InstallerApp::InstallerApp(std::optional<std::string> packagePath, std::string_view commonAppData, Tell tell,
                           Ask ask, std::function<void()> ended)
    : m_installer(commonAppData), m_tell(std::move(tell)), m_ask(std::move(ask)),
      m_endedCallback(std::move(ended)), m_newNameWindow([this](const std::string& name) {
          // Translates the sequence's answer into the window's own enum, so the window needs no
          // knowledge of the sequence. The lambda may name m_sequence, which is built after the
          // window, because it runs only when "OK" is handled.
          switch (m_sequence.newNameOk(name)) {
          case InstallSequence::NameAnswer::nothing:
              return NewNameWindow::OkAnswer::nothing;
          case InstallSequence::NameAnswer::clearField:
              return NewNameWindow::OkAnswer::clearField;
          case InstallSequence::NameAnswer::close:
              break;
          }
          return NewNameWindow::OkAnswer::close;
      }),
      m_sequence(std::move(packagePath), m_installer, *this)
{
    registerInstallerResources();
    m_style = Gtk::CssProvider::create();
    m_style->load_from_resource(std::string(installerResourcePrefix) + "installer.css");
    Gtk::StyleContext::add_provider_for_display(m_installerWindow.window().get_display(), m_style,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    m_installerWindow.signalClose().connect([this] { closeInstaller(); });
    m_installerWindow.window().signal_close_request().connect(
        [this] {
            // True stops GTK's default close handling; closeInstaller hides the window itself.
            closeInstaller();
            return true;
        },
        false);
    // The installer window becomes active again when the new-name window has closed.
    m_newNameWindow.signalClosed().connect([this] { runSoon(); });
}

InstallerApp::~InstallerApp()
{
    // The idle callback holds this, so it must not outlive the object.
    m_pending.disconnect();
}

void InstallerApp::start()
{
    m_installerWindow.window().present();
    runSoon();
}

void InstallerApp::runSoon()
{
    // Replaces a run still waiting, so at most one is queued.
    m_pending.disconnect();
    m_pending = Glib::signal_idle().connect([this] {
        m_installerWindow.window().present();
        // The field is read when the run starts: empty at first and after "Annuleer", otherwise
        // the accepted name.
        m_sequence.run(m_newNameWindow.name());
        return false;
    });
}

Gtk::Window& InstallerApp::front()
{
    return m_newNameWindow.window().get_visible() ? m_newNameWindow.window() : m_installerWindow.window();
}

void InstallerApp::message(const std::string& text)
{
    m_tell(front(), text);
}

bool InstallerApp::confirm(const std::string& text)
{
    return m_ask(front(), text);
}

void InstallerApp::showNewNameWindow()
{
    m_newNameWindow.window().set_transient_for(m_installerWindow.window());
    m_newNameWindow.show();
}

void InstallerApp::showEnd(const std::string& text)
{
    m_installerWindow.showEnd(text);
}

void InstallerApp::closeInstaller()
{
    if (m_ended) {
        return;
    }
    // Set before the callback, so a second call returns above and the callback is not repeated.
    m_ended = true;
    m_pending.disconnect();
    m_newNameWindow.window().set_visible(false);
    m_installerWindow.window().set_visible(false);
    if (m_endedCallback) {
        m_endedCallback();
    }
}

} // namespace zoobrix
