/*
 * Builds the installer window from its layout resource and switches it to its end state; a click
 * on the close button is only passed on as a signal, so the owner decides what closing means.
 */
#include "installer/installerwindow.h"

#include "installer/installerresources.h"
#include "platform/desktop/uiwidget.h"

namespace zoobrix {

// The comma expression registers the resources before the builder looks up the layout, whatever
// the owner has done so far.
InstallerWindow::InstallerWindow()
    : m_builder(
          (registerInstallerResources(),
           Gtk::Builder::create_from_resource(std::string(installerResourcePrefix) + "installerwindow.ui"))),
      m_window(uiWidget<Gtk::Window>(m_builder, "installerwindow")),
      m_text(uiWidget<Gtk::Label>(m_builder, "installatietekst")),
      m_closeButton(uiWidget<Gtk::Button>(m_builder, "sluitenknop"))
{
    m_window.set_title(title);
    m_closeButton.signal_clicked().connect([this] { closeClicked(); });
}

void InstallerWindow::showEnd(const std::string& text)
{
    m_text.set_text(text);
    m_closeButton.set_visible(true);
    m_closeButton.grab_focus();
}

std::string InstallerWindow::text() const
{
    return m_text.get_text();
}

bool InstallerWindow::closeButtonShown() const
{
    return m_closeButton.get_visible();
}

void InstallerWindow::closeClicked()
{
    m_close.emit();
}

} // namespace zoobrix
