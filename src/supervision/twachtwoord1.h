#pragma once

#include "supervision/passworddialog.h"

#include <memory>

namespace zoobrix {

// The set-password dialog "Create a password": a new password typed twice. OK stores it (hashed) and flips
// the menu lock.
class Twachtwoord1 final : public PasswordDialog
{
public:
    static std::unique_ptr<Twachtwoord1> create(Services services);

    // For Gtk::Builder::get_widget_derived only; use create().
    Twachtwoord1(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder, Services services);

private:
    void ok() override;
};

} // namespace zoobrix
