/*
 * Replaces the parents' password after checking the old one. OK takes the three texts, refuses an
 * empty new password at once, and does the checking and hashing off the calling thread; checked()
 * then shows the messages or commits the finished hash.
 */
#include "supervision/tveranderen.h"

#include "base/log.h"
#include "supervision/supervisionresources.h"

#include <glib.h>

namespace zoobrix {

std::unique_ptr<TVeranderen> TVeranderen::create(Services services)
{
    registerSupervisionResources();
    auto builder =
        Gtk::Builder::create_from_resource(std::string(supervisionResourcePrefix) + "tveranderen.ui");
    std::unique_ptr<TVeranderen> dialog(
        Gtk::Builder::get_widget_derived<TVeranderen>(builder, "TVeranderen", std::move(services)));
    if (!dialog) {
        throw std::runtime_error("the change-password dialog's layout holds no TVeranderen");
    }
    return dialog;
}

TVeranderen::TVeranderen(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder, Services services)
    : PasswordDialog(object, builder, std::move(services), {"oudedit", "nieuwedit", "herhaaledit"})
{}

void TVeranderen::ok()
{
    const std::string oldPassword = field(0);
    const std::string newPassword = field(1);
    const std::string repeated = field(2);
    // Only the new password is tested: an empty repeat differs from it and gets the message for
    // different passwords, and an empty old one goes to the check like any other text.
    if (newPassword.empty()) {
        say(incompleteMessage);
        return;
    }
    const bool equal = newPassword == repeated;
    runOffThread([password = m_services.password, oldPassword, newPassword, equal,
                  this]() -> OffThreadTask::Continuation {
        const ParentPassword::Check check = password.checkParentPassword(oldPassword);
        std::optional<HashedPassword> hashed;
        // Hashing is slow by design, so it is done only when its result will be used. The old
        // password is checked even if the new ones differ, since checked() reports both mistakes.
        if (check == ParentPassword::Check::right && equal) {
            hashed = password.hashParentPassword(newPassword);
        }
        return [this, check, equal, hashed] { checked(check, equal, hashed); };
    });
}

void TVeranderen::checked(ParentPassword::Check oldPassword, bool newPasswordsEqual,
                          const std::optional<HashedPassword>& newPassword)
{
    if (oldPassword == ParentPassword::Check::unreadable) {
        logDebug("the change-password dialog: the password file cannot be read");
        return;
    }
    // With a wrong old password and two different new ones, both messages, one after the other.
    if (oldPassword == ParentPassword::Check::wrong) {
        say(wrongPasswordMessage);
    }
    if (!newPasswordsEqual) {
        say(differentMessage);
    }
    if (oldPassword == ParentPassword::Check::right && newPasswordsEqual && newPassword) {
        // The pointer leads into the optional held by the continuation, so it is valid only during
        // this call.
        commit(&*newPassword);
    }
}

} // namespace zoobrix
