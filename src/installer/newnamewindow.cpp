/*
 * Asks for another theme name. "OK" and Enter put the field's text to the rule given at
 * construction, whose answer decides whether the window stays; cancelling always closes it. Either
 * way of closing hides the window and then emits the closed signal, after which name() holds the
 * result.
 */
#include "installer/newnamewindow.h"

#include "installer/installerresources.h"
#include "platform/desktop/uiwidget.h"

namespace zoobrix {

NewNameWindow::NewNameWindow(OkRule okRule)
    : m_builder(
          (registerInstallerResources(),
           Gtk::Builder::create_from_resource(std::string(installerResourcePrefix) + "newnamewindow.ui"))),
      m_window(uiWidget<Gtk::Window>(m_builder, "newnamewindow")),
      m_field(uiWidget<Gtk::Entry>(m_builder, "naamveld")), m_okRule(std::move(okRule))
{
    uiWidget<Gtk::Button>(m_builder, "okknop").signal_clicked().connect([this] { okClicked(); });
    uiWidget<Gtk::Button>(m_builder, "annuleerknop").signal_clicked().connect([this] { cancelClicked(); });
    m_field.signal_activate().connect([this] { okClicked(); });
    m_window.set_default_widget(uiWidget<Gtk::Button>(m_builder, "okknop"));
    // Closed by the window's own button: as "Annuleer".
    m_window.signal_close_request().connect(
        [this] {
            // Cancelling only hides the window, and true stops GTK's default handling, so show can
            // present it again.
            cancelClicked();
            return true;
        },
        false);
}

void NewNameWindow::show()
{
    m_field.set_text("");
    m_window.present();
    m_field.grab_focus();
}

std::string NewNameWindow::name() const
{
    return m_field.get_text();
}

void NewNameWindow::setName(const std::string& name)
{
    m_field.set_text(name);
}

void NewNameWindow::okClicked()
{
    switch (m_okRule(name())) {
    case OkAnswer::nothing:
        return;
    case OkAnswer::clearField:
        m_field.set_text("");
        m_field.grab_focus();
        return;
    case OkAnswer::close:
        // The field keeps its text, because listeners read the accepted name after the signal.
        m_window.set_visible(false);
        m_closed.emit();
        return;
    }
}

void NewNameWindow::cancelClicked()
{
    // Emptied before the signal, since an empty name is how listeners recognise a cancel.
    m_field.set_text("");
    m_window.set_visible(false);
    m_closed.emit();
}

} // namespace zoobrix
