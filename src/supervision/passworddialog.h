#pragma once

#include "platform/desktop/uiwidget.h"
#include "supervision/offthreadtask.h"
#include "supervision/parentpassword.h"

#include <functional>
#include <gtkmm.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace zoobrix {

class MenuLock;
struct ProgramState;

// What the three password dialogs share: a fixed-size window over the main window with password fields
// that show "*" for every character, Close and OK buttons, and Enter in the last field acting as OK.
// Showing the dialog and Close empty the fields. The slow work of OK (checking or hashing a password) runs
// off the user-interface thread with OK insensitive meanwhile; Close drops it. A successful OK flips the
// menu lock and applies it (MenuLock), and the dialog closes.
class PasswordDialog : public Gtk::Window
{
public:
    static constexpr const char* incompleteMessage = "You did not complete all fields";
    static constexpr const char* differentMessage = "You entered two different new passwords";

    // A message for the parent over a window, with one OK button; it returns when the parent has read it.
    using Tell = std::function<void(Gtk::Window& over, const std::string& text)>;

    struct Services
    {
        const ProgramState& state;
        MenuLock& lock;
        ParentPassword password;
        Tell tell;
    };

    ~PasswordDialog() override;
    PasswordDialog(const PasswordDialog&) = delete;
    PasswordDialog& operator=(const PasswordDialog&) = delete;

    // Shows the dialog over parent, modal or not, with its fields empty and the focus in the first. Work of
    // an earlier OK that still runs is dropped.
    void showOver(Gtk::Window& parent, bool modal);

    // The buttons, as the parent presses them (public so that tests act as the user does).
    void okClicked();
    void closeClicked();
    // OK's work still runs off the user-interface thread.
    bool busy() const { return m_task.busy(); }

    // For tests only: a control of the dialog's layout by its id.
    template <class T = Gtk::Widget> T& control(const char* name) const
    {
        return uiWidget<T>(m_builder, name);
    }

protected:
    // fieldIds: the password fields, top to bottom.
    PasswordDialog(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder, Services services,
                   std::vector<const char*> fieldIds);

    // OK with the fields as they are.
    virtual void ok() = 0;
    // Showing the dialog, after the fields were emptied.
    virtual void shown() {}

    std::string field(std::size_t index) const;
    // Runs work off the user-interface thread, OK insensitive until its continuation has run.
    void runOffThread(OffThreadTask::Work work);
    // Flip and apply: the menu lock flips and, for a new password, the password file is written; then the
    // fields are emptied, the lock is applied to the screen and the dialog closes. A password that could not
    // be written leaves the lock as it was and says so; the dialog stays open.
    void commit(const HashedPassword* newPassword);
    void say(const std::string& text);

    Services m_services;

private:
    void emptyFields();

    Glib::RefPtr<Gtk::Builder> m_builder;
    std::vector<Gtk::Entry*> m_fields;
    Gtk::Button& m_ok;
    Glib::RefPtr<Gtk::CssProvider> m_style;
    OffThreadTask m_task; // last: it goes first, waiting for work that still runs
};

} // namespace zoobrix
