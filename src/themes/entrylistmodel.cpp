/*
 * Shows one URL list to a view through a count of its own and texts fetched on request. The lists
 * are held by reference and must outlive the model. Whoever edits the list must then call
 * changed(), or the view keeps the old count.
 */
#include "themes/entrylistmodel.h"

#include <gtk/gtk.h>

namespace zoobrix {

Glib::RefPtr<EntryListModel> EntryListModel::create(const UrlListAccess& lists, UrlListAccess::List list)
{
    return Glib::make_refptr_for_instance<EntryListModel>(
        new EntryListModel(lists, list, static_cast<guint>(lists.size(list))));
}

Glib::RefPtr<EntryListModel> EntryListModel::createEmpty(const UrlListAccess& lists, UrlListAccess::List list)
{
    return Glib::make_refptr_for_instance<EntryListModel>(new EntryListModel(lists, list, 0));
}

EntryListModel::EntryListModel(const UrlListAccess& lists, UrlListAccess::List list, guint count)
    : Glib::ObjectBase(typeid(EntryListModel)), Gio::ListModel(), Glib::Object(), m_lists(lists),
      m_list(list), m_count(count)
{}

void EntryListModel::changed(guint position, guint removed, guint added)
{
    // The count is updated before the signal, because listeners may ask for it at once: 10 entries
    // with 3 removed and 1 added make 8.
    m_count = m_count - removed + added;
    items_changed(position, removed, added);
}

GType EntryListModel::get_item_type_vfunc()
{
    return GTK_TYPE_STRING_OBJECT;
}

guint EntryListModel::get_n_items_vfunc()
{
    return m_count;
}

gpointer EntryListModel::get_item_vfunc(guint position)
{
    // The list may already be shorter than the count last told, so both are tested.
    if (position >= m_count || position >= m_lists.size(m_list)) {
        return nullptr;
    }
    // A new object, owned by the caller.
    return gtk_string_object_new(m_lists.entry(m_list, position).c_str());
}

} // namespace zoobrix
