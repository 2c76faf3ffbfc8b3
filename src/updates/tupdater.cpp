/*
 * Shows the window that offers an update and starts the installation once the parent's password
 * has been checked. offer resets the window and stores the installer's address; downloadClicked
 * has m_task check the password, and the continuation passes the result, the address and this
 * window to the install service. The download button is insensitive while that goes on, and the
 * places that cancel the task for a new offer or on closing make it sensitive again.
 */
#include "updates/tupdater.h"

#include "base/log.h"
#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"
#include "updates/updatesresources.h"

#include <glib.h>

namespace zoobrix {

std::unique_ptr<Tupdater> Tupdater::create(Services services)
{
    // The resources must be registered first, since the layout and the style sheet are loaded from
    // them.
    registerUpdatesResources();
    auto builder = Gtk::Builder::create_from_resource(std::string(updatesResourcePrefix) + "tupdater.ui");
    std::unique_ptr<Tupdater> window(
        Gtk::Builder::get_widget_derived<Tupdater>(builder, "Tupdater", std::move(services)));
    if (!window) {
        throw std::runtime_error("the update offer's layout holds no Tupdater");
    }
    return window;
}

Tupdater::Tupdater(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder, Services services)
    : Gtk::Window(object), m_services(std::move(services)), m_builder(builder),
      m_version(uiWidget<Gtk::Label>(builder, "versielabel")),
      m_password(uiWidget<Gtk::Entry>(builder, "wachtwoordedit")),
      m_download(uiWidget<Gtk::Button>(builder, "downloadknop"))
{
    m_style = Gtk::CssProvider::create();
    m_style->load_from_resource(std::string(updatesResourcePrefix) + "tupdater.css");
    // The style sheet applies to the whole display, not just this window, so the destructor has to
    // remove it again.
    Gtk::StyleContext::add_provider_for_display(get_display(), m_style,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    m_download.signal_clicked().connect([this] { downloadClicked(); });
    // Enter in the password field is the button.
    m_password.signal_activate().connect([this] { downloadClicked(); });
    uiWidget<Gtk::Button>(builder, "sluitlink").signal_clicked().connect([this] {
        guarded("Close", [this] { closeClicked(); });
    });
    // Closing the window by other means (Escape, the window manager) is Close.
    signal_close_request().connect(
        [this] {
            guarded("closing the update offer", [this] {
                m_task.cancel();
                m_download.set_sensitive(true);
                m_password.set_text("");
            });
            // False lets GTK carry on with its own handling of the close request.
            return false;
        },
        false);
}

Tupdater::~Tupdater()
{
    // The task's functions hold this, so it is cancelled before the members go away.
    m_task.cancel();
    if (m_style) {
        Gtk::StyleContext::remove_provider_for_display(get_display(), m_style);
    }
}

void Tupdater::offer(const UpdateOffer& offer, Gtk::Window& parent)
{
    m_version.set_text(std::string(versionPrefix) + " " + offer.version);
    m_installerAddress = offer.installerAddress;
    // Drops a check begun under an earlier offer, so that its result is not used with the address
    // just stored.
    m_task.cancel();
    m_download.set_sensitive(true);
    m_password.set_text("");
    set_transient_for(parent);
    set_modal(true);
    present();
    m_password.grab_focus();
    logDebug("the update offer is shown: %s", m_version.get_text().c_str());
}

void Tupdater::downloadClicked()
{
    // Enter in the password field arrives here even when the button is insensitive, so a second
    // start is stopped by this test.
    if (!m_download.is_sensitive() || busy()) {
        return;
    }
    guarded("Download and install", [this] {
        m_download.set_sensitive(false);
        // The typed text and the password service are captured when the task starts, so the check
        // itself does not touch the entry field.
        m_task.start(
            [password = m_services.password, typed = std::string(m_password.get_text()),
             this]() -> OffThreadTask::Continuation {
                const ParentPassword::Check check = password.checkParentPassword(typed);
                return [this, check] {
                    // The button stays insensitive while the installer is fetched.
                    m_download.set_sensitive(false);
                    guarded("Download and install", [this, check] {
                        m_services.install.downloadAndInstall(check, m_installerAddress, *this);
                    });
                    m_download.set_sensitive(true);
                };
            },
            [this] { m_download.set_sensitive(true); });
    });
    // When no task is running after start, the button is made sensitive here, so that a start that
    // failed does not leave it insensitive.
    if (!m_task.busy()) {
        m_download.set_sensitive(true);
    }
}

void Tupdater::closeClicked()
{
    m_task.cancel();
    m_download.set_sensitive(true);
    m_password.set_text("");
    set_visible(false);
}

void Tupdater::tell(const std::string& text)
{
    logDebug("%s: \"%s\"", get_title().c_str(), text.c_str());
    Gtk::Window* over = this;
    // After closeDialog or Close this window is hidden, so the message goes over the parent window
    // set in offer.
    if (!get_visible() && get_transient_for() != nullptr) {
        over = get_transient_for();
    }
    m_services.tell(*over, text);
}

void Tupdater::emptyPassword()
{
    m_password.set_text("");
}

// Unlike emptyPassword, this also moves the focus back to the field, ready for another try.
void Tupdater::passwordRefused()
{
    m_password.set_text("");
    m_password.grab_focus();
}

void Tupdater::closeDialog()
{
    set_visible(false);
}

} // namespace zoobrix
