#pragma once

#include "themes/urllistaccess.h"

#include <giomm/listmodel.h>
#include <glibmm/object.h>

namespace zoobrix {

// One URL list as a list model for a list view. Rows are made only when the view asks for them (the rows on
// the screen), each a string object holding the entry's text, so a list of a million entries costs the view
// no more than a list of ten. (The interface comes before the object among the bases: a custom type gets its
// interfaces before its class is made.)
class EntryListModel final : public Gio::ListModel, public Glib::Object
{
public:
    static Glib::RefPtr<EntryListModel> create(const UrlListAccess& lists, UrlListAccess::List list);
    // A model that shows no entry and does not touch the lists (for a page not shown yet: the lists may still
    // be loading).
    static Glib::RefPtr<EntryListModel> createEmpty(const UrlListAccess& lists, UrlListAccess::List list);

    // At position, removed entries were taken out of the list and added ones put in.
    void changed(guint position, guint removed, guint added);
    guint count() const { return m_count; }

protected:
    EntryListModel(const UrlListAccess& lists, UrlListAccess::List list, guint count);

    GType get_item_type_vfunc() override;
    guint get_n_items_vfunc() override;
    gpointer get_item_vfunc(guint position) override;

private:
    const UrlListAccess& m_lists;
    UrlListAccess::List m_list;
    guint m_count = 0; // the size last told to the view
};

} // namespace zoobrix
