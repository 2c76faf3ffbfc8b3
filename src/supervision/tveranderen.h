#pragma once

#include "supervision/passworddialog.h"

#include <memory>
#include <optional>

namespace zoobrix {

// The change-password dialog "Change password": the old password and a new one typed twice. OK with the
// right old password and two equal new ones stores the new one (hashed) and flips the menu lock.
class TVeranderen final : public PasswordDialog
{
public:
    static constexpr const char* wrongPasswordMessage = "     Wrong password!     ";

    static std::unique_ptr<TVeranderen> create(Services services);

    // For Gtk::Builder::get_widget_derived only; use create().
    TVeranderen(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder, Services services);

private:
    void ok() override;
    void checked(ParentPassword::Check oldPassword, bool newPasswordsEqual,
                 const std::optional<HashedPassword>& newPassword);
};

} // namespace zoobrix
