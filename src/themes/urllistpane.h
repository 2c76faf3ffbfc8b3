#pragma once

#include "themes/entrylistmodel.h"
#include "themes/urllistpage.h"

#include <functional>
#include <gtkmm/builder.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/listview.h>
#include <gtkmm/singleselection.h>
#include <string>

namespace zoobrix {

// The widgets of one URL list page of the active-theme editor: the list (a list view over the list in
// memory), the entry field with its one-level-up button, and the buttons. The rules are UrlListPage's.
class UrlListPane
{
public:
    // The ids of the page's controls in the dialog's layout; show is empty on pages without "Show in
    // browser".
    struct Ids
    {
        const char* list;
        const char* field;
        const char* up;
        const char* show;
        const char* remove;
        const char* change;
        const char* add;
    };

    UrlListPane(const Glib::RefPtr<Gtk::Builder>& builder, const Ids& ids, UrlListAccess& lists,
                UrlListAccess::List list, std::function<void(const std::string&)> openInBrowser);
    UrlListPane(const UrlListPane&) = delete;
    UrlListPane& operator=(const UrlListPane&) = delete;

    // The page is shown (the blacklist and pop-up list pages load the lists again first).
    void shown();
    // The lists are loaded again from the theme's files and shown.
    void reloadAndShow();

    // The handlers (public so that tests act as the parent does).
    void entryClicked(guint position);
    void addClicked();
    void changeClicked();
    void deleteClicked();
    void showClicked();
    void upClicked();

    const UrlListPage& page() const { return m_page; }
    Gtk::ListView& view() { return m_view; }
    EntryListModel& model() { return *m_model; }

private:
    void fieldChanged();
    void showButtons();
    // The list as it is now: a change of a few entries in place, else a new model of the whole list (telling
    // a view of a million rows that all of them changed costs far more than giving it a new model).
    void showEntries();
    void showWholeList();

    UrlListAccess& m_lists;
    UrlListPage m_page;
    std::function<void(const std::string&)> m_open;
    Gtk::ListView& m_view;
    Gtk::Entry& m_field;
    Gtk::Button* m_show;
    Gtk::Button& m_remove;
    Gtk::Button& m_change;
    Gtk::Button& m_add;
    Glib::RefPtr<EntryListModel> m_model;
    Glib::RefPtr<Gtk::SingleSelection> m_selection;
    bool m_selecting = false; // the program changes the selection, not the parent
};

} // namespace zoobrix
