/*
 * Carries the course the password dialogs share: ok() of the derived dialog reads the fields and
 * may start slow work through runOffThread, whose continuation comes back on the main loop, and
 * commit flips and applies the lock. Showing and closing cancel that work and make OK sensitive
 * again themselves, because a cancelled task never runs the step that would do it.
 */
#include "supervision/passworddialog.h"

#include "base/log.h"
#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"
#include "supervision/menulock.h"
#include "supervision/supervisionresources.h"

#include <glib.h>

namespace zoobrix {

PasswordDialog::PasswordDialog(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder,
                               Services services, std::vector<const char*> fieldIds)
    : Gtk::Window(object), m_services(std::move(services)), m_builder(builder),
      m_ok(uiWidget<Gtk::Button>(builder, "okknop"))
{
    m_style = Gtk::CssProvider::create();
    m_style->load_from_resource(std::string(supervisionResourcePrefix) + "passworddialogs.css");
    Gtk::StyleContext::add_provider_for_display(get_display(), m_style,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    for (const char* id : fieldIds) {
        m_fields.push_back(&uiWidget<Gtk::Entry>(builder, id));
    }
    m_ok.signal_clicked().connect([this] { okClicked(); });
    uiWidget<Gtk::Button>(builder, "sluitknop").signal_clicked().connect([this] { closeClicked(); });
    // fieldIds must name at least one field: back() here and front() in showOver need it.
    m_fields.back()->signal_activate().connect([this] { okClicked(); });
    // Closing the window by other means is Close.
    signal_close_request().connect(
        [this] {
            guarded("closing a password dialog", [this] {
                m_task.cancel();
                m_ok.set_sensitive(true);
                emptyFields();
            });
            // False lets GTK go on and close the window.
            return false;
        },
        false);
}

PasswordDialog::~PasswordDialog()
{
    m_task.cancel();
    if (m_style) {
        Gtk::StyleContext::remove_provider_for_display(get_display(), m_style);
    }
}

void PasswordDialog::showOver(Gtk::Window& parent, bool modal)
{
    set_transient_for(parent);
    set_modal(modal);
    // A password still being checked or hashed belongs to the text that is emptied now.
    m_task.cancel();
    m_ok.set_sensitive(true);
    emptyFields();
    shown();
    present();
    m_fields.front()->grab_focus();
}

void PasswordDialog::okClicked()
{
    // Enter in the last field arrives here even while OK is insensitive. Without this test a
    // second start could meet a busy task, which throws.
    if (!m_ok.is_sensitive() || m_task.busy()) {
        return;
    }
    guarded(get_title().c_str(), [this] { ok(); });
}

void PasswordDialog::closeClicked()
{
    m_task.cancel();
    m_ok.set_sensitive(true);
    emptyFields();
    hide();
}

std::string PasswordDialog::field(std::size_t index) const
{
    return m_fields.at(index)->get_text();
}

void PasswordDialog::emptyFields()
{
    for (Gtk::Entry* entry : m_fields) {
        entry->set_text("");
    }
}

void PasswordDialog::runOffThread(OffThreadTask::Work work)
{
    m_ok.set_sensitive(false);
    // This step runs before the work's continuation and also when the work threw, so a failed
    // computation does not leave OK insensitive.
    m_task.start(std::move(work), [this] { m_ok.set_sensitive(true); });
}

void PasswordDialog::commit(const HashedPassword* newPassword)
{
    // The flip comes first, because on failure the fields and the screen must stay as they are.
    if (!m_services.lock.flip(newPassword)) {
        say(MenuLock::notStoredMessage);
        return;
    }
    emptyFields();
    m_services.lock.applyMenuLock();
    hide();
}

void PasswordDialog::say(const std::string& text)
{
    logDebug("%s: \"%s\"", get_title().c_str(), text.c_str());
    m_services.tell(*this, text);
}

} // namespace zoobrix
