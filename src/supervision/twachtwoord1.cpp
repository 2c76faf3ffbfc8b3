/*
 * Sets a password without asking for an earlier one. OK turns away empty or differing entries
 * straight away, so only a matching pair reaches the slow hashing off the calling thread, whose
 * result is then committed.
 */
#include "supervision/twachtwoord1.h"

#include "supervision/supervisionresources.h"

namespace zoobrix {

std::unique_ptr<Twachtwoord1> Twachtwoord1::create(Services services)
{
    registerSupervisionResources();
    auto builder =
        Gtk::Builder::create_from_resource(std::string(supervisionResourcePrefix) + "twachtwoord1.ui");
    std::unique_ptr<Twachtwoord1> dialog(
        Gtk::Builder::get_widget_derived<Twachtwoord1>(builder, "Twachtwoord1", std::move(services)));
    if (!dialog) {
        throw std::runtime_error("the set-password dialog's layout holds no Twachtwoord1");
    }
    return dialog;
}

Twachtwoord1::Twachtwoord1(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder,
                           Services services)
    : PasswordDialog(object, builder, std::move(services), {"nieuwedit", "herhaaledit"})
{}

void Twachtwoord1::ok()
{
    const std::string newPassword = field(0);
    const std::string repeated = field(1);
    // Emptiness is tested before equality; two empty fields would otherwise count as a matching
    // pair.
    if (newPassword.empty() || repeated.empty()) {
        say(incompleteMessage);
        return;
    }
    if (newPassword != repeated) {
        // The fields keep their text.
        say(differentMessage);
        return;
    }
    runOffThread([password = m_services.password, newPassword, this]() -> OffThreadTask::Continuation {
        const HashedPassword hashed = password.hashParentPassword(newPassword);
        // The continuation holds its own copy of the hash, because the local one is gone by the
        // time it runs.
        return [this, hashed] { commit(&hashed); };
    });
}

} // namespace zoobrix
