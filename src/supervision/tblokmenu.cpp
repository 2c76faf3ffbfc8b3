/*
 * Asks for the parents' password and, when it is right, commits without a new password. OK reads
 * the field, checks the text off the calling thread and hands the outcome to checked(), which
 * decides between committing, a message and a log entry. The link takes a separate path: it only
 * emits a signal, and whoever listens has to swap the dialogs.
 */
#include "supervision/tblokmenu.h"

#include "base/log.h"
#include "core/programstate.h"
#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"
#include "supervision/supervisionresources.h"

#include <glib.h>
#include <gtkmm/gestureclick.h>

namespace zoobrix {

std::unique_ptr<Tblokmenu> Tblokmenu::create(Services services)
{
    // The layout is itself a resource, so registering must come before the builder looks it up.
    registerSupervisionResources();
    auto builder =
        Gtk::Builder::create_from_resource(std::string(supervisionResourcePrefix) + "tblokmenu.ui");
    std::unique_ptr<Tblokmenu> dialog(
        Gtk::Builder::get_widget_derived<Tblokmenu>(builder, "Tblokmenu", std::move(services)));
    if (!dialog) {
        throw std::runtime_error("the lock dialog's layout holds no Tblokmenu");
    }
    return dialog;
}

Tblokmenu::Tblokmenu(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder, Services services)
    : PasswordDialog(object, builder, std::move(services), {"wachtwoordedit"})
{
    auto& link = uiWidget<Gtk::Label>(builder, "veranderlink");
    link.set_cursor("pointer");
    // A label has no click signal of its own, so a gesture limited to the primary button makes it
    // work as a link.
    auto click = Gtk::GestureClick::create();
    click->set_button(GDK_BUTTON_PRIMARY);
    click->signal_released().connect([this](int, double, double) { changePasswordClicked(); });
    link.add_controller(click);
}

void Tblokmenu::shown()
{
    // The title follows the lock state at the time of showing, not at creation.
    set_title(m_services.state.menuLocked ? lockedTitle : unlockedTitle);
}

void Tblokmenu::changePasswordClicked()
{
    guarded("Change password", [this] { m_changePassword.emit(); });
}

void Tblokmenu::ok()
{
    // The field is read while the lambda is being built, before the work is handed over, so the
    // check works on its own copy of the text and touches no widget.
    runOffThread([password = m_services.password, typed = field(0), this]() -> OffThreadTask::Continuation {
        const ParentPassword::Check check = password.checkParentPassword(typed);
        return [this, check] { checked(check); };
    });
}

void Tblokmenu::checked(ParentPassword::Check check)
{
    switch (check) {
    case ParentPassword::Check::right:
        // Null means that there is no new password to store; the change-password dialog passes a
        // hash here.
        commit(nullptr);
        break;
    case ParentPassword::Check::wrong:
        // The field keeps its text.
        say(wrongPasswordMessage);
        break;
    case ParentPassword::Check::unreadable:
        logDebug("the lock dialog: the password file cannot be read");
        break;
    }
}

} // namespace zoobrix
