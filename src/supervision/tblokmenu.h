#pragma once

#include "supervision/passworddialog.h"

#include <memory>
#include <sigc++/sigc++.h>

namespace zoobrix {

// The lock dialog: "Unlock menu?" while the parents' menu is locked, else "Lock menu?". The right password
// flips the lock; a link leads to changing the password.
class Tblokmenu final : public PasswordDialog
{
public:
    static constexpr const char* lockedTitle = "Unlock menu?";
    static constexpr const char* unlockedTitle = "Lock menu?";
    static constexpr const char* wrongPasswordMessage = "      Wrong password!      ";

    static std::unique_ptr<Tblokmenu> create(Services services);

    // For Gtk::Builder::get_widget_derived only; use create().
    Tblokmenu(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder, Services services);

    // The link "Change password", as the parent clicks it.
    void changePasswordClicked();
    // The lock dialog is to close and the change-password dialog to open.
    sigc::signal<void()>& signalChangePassword() { return m_changePassword; }

private:
    void ok() override;
    void shown() override;
    void checked(ParentPassword::Check check);

    sigc::signal<void()> m_changePassword;
};

} // namespace zoobrix
