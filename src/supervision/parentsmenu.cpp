/*
 * Joins the menu lock, the password dialogs and the parents' menu bar. The lock calls back through
 * the Screen methods, which pass each request on to the bar, a dialog or a service; the dialogs in
 * turn hold a reference to the lock.
 */
#include "supervision/parentsmenu.h"

#include "core/mainwindowhost.h"
#include "core/programstate.h"
#include "platform/handlerguard.h"

namespace zoobrix {

// m_lock is given *this while the dialog pointers are still null, so the Screen methods that show
// a dialog work only after the body has created them.
ParentsMenu::ParentsMenu(ParentsMenuPart& bar, Services services)
    : m_bar(bar), m_services(std::move(services)),
      m_lock(m_services.state, m_services.password, *this, m_services.desktop, m_services.profiles,
             m_services.timers)
{
    const PasswordDialog::Services dialogs{m_services.state, m_lock, m_services.password, m_services.tell};
    m_lockDialog = Tblokmenu::create(dialogs);
    m_setPasswordDialog = Twachtwoord1::create(dialogs);
    m_changePasswordDialog = TVeranderen::create(dialogs);

    // The lock dialog's link: it closes, and the change-password dialog opens as a modal dialog.
    m_connections.push_back(m_lockDialog->signalChangePassword().connect([this] {
        // closeClicked also drops a check that still runs, so its continuation cannot follow once
        // the other dialog is open.
        m_lockDialog->closeClicked();
        m_changePasswordDialog->showOver(m_services.mainWindow, true);
    }));
    m_connections.push_back(m_bar.signalClose().connect([this] { m_lock.menuBarClosed(); }));
}

ParentsMenu::~ParentsMenu()
{
    // The bar is only referenced and may outlive this object, which the handlers capture.
    for (auto& connection : m_connections) {
        connection.disconnect();
    }
}

void ParentsMenu::showMenuBar(bool visible)
{
    m_bar.show(visible);
}

bool ParentsMenu::menuBarShowing() const
{
    return m_bar.showing();
}

void ParentsMenu::setLockEntryText(const std::string& text)
{
    m_bar.setLockEntryText(text);
}

void ParentsMenu::showSetPasswordDialog(bool modal)
{
    m_setPasswordDialog->showOver(m_services.mainWindow, modal);
}

void ParentsMenu::showLockDialog(bool modal)
{
    m_lockDialog->showOver(m_services.mainWindow, modal);
}

bool ParentsMenu::askYesNo(const std::string& question)
{
    return m_services.ask(m_services.mainWindow, question);
}

bool ParentsMenu::themeAreaOpen() const
{
    return m_services.host.themeAreaOpen();
}

void ParentsMenu::showNavigationTab()
{
    m_services.showNavigationTab();
}

} // namespace zoobrix
