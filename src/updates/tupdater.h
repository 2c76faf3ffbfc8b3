#pragma once

#include "platform/desktop/uiwidget.h"
#include "supervision/offthreadtask.h"
#include "supervision/parentpassword.h"
#include "updates/updateinstall.h"
#include "updates/versionfile.h"

#include <functional>
#include <gtkmm.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace zoobrix {

// The offer of a new version: a borderless window over the main window with the new version's number, the
// parents' password field and "Download and install", which hands the checked password to the install
// steps (UpdateInstall); "Close" closes it. The password is checked off the user-interface thread, the
// button insensitive meanwhile.
class Tupdater final : public Gtk::Window, private UpdateInstall::Dialog
{
public:
    static constexpr const char* versionPrefix = "version:";

    // A message for the parent over a window, with one OK button; it returns when the parent has read it.
    using Tell = std::function<void(Gtk::Window& over, const std::string& text)>;

    struct Services
    {
        ParentPassword password;
        UpdateInstall& install;
        Tell tell;
    };

    static std::unique_ptr<Tupdater> create(Services services);

    // For Gtk::Builder::get_widget_derived only; use create().
    Tupdater(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder, Services services);
    ~Tupdater() override;
    Tupdater(const Tupdater&) = delete;
    Tupdater& operator=(const Tupdater&) = delete;

    // The new-version event: the version line shows the version, the installer's address is kept, and the
    // window shows modal over parent with the focus in the password field.
    void offer(const UpdateOffer& offer, Gtk::Window& parent);
    const std::string& installerAddress() const { return m_installerAddress; }

    // The controls, as the parent uses them (public so that tests act as the parent does).
    void downloadClicked();
    void closeClicked();
    // The password is being checked, or the installer fetched.
    bool busy() const { return m_task.busy() || m_services.install.busy(); }

    // For tests only: a control of the window's layout by its id.
    template <class T = Gtk::Widget> T& control(const char* name) const
    {
        return uiWidget<T>(m_builder, name);
    }

private:
    // UpdateInstall::Dialog
    void tell(const std::string& text) override;
    void emptyPassword() override;
    void passwordRefused() override;
    void closeDialog() override;

    Services m_services;
    Glib::RefPtr<Gtk::Builder> m_builder;
    Gtk::Label& m_version;
    Gtk::Entry& m_password;
    Gtk::Button& m_download;
    Glib::RefPtr<Gtk::CssProvider> m_style;
    std::string m_installerAddress;
    OffThreadTask m_task; // last: it goes first, waiting for a check that still runs
};

} // namespace zoobrix
