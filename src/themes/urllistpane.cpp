/*
 * Connects the widgets of one URL list page to a UrlListPage, which decides what each action does.
 * Handlers for the buttons, the field and the selected row call the page, then copy its button
 * states, field text or list change back to the widgets. Rows come from a model over the shared
 * lists, built by shown() and rebuilt when a change cannot be told as one splice. The flag
 * m_selecting marks selection changes made by the code itself, so they are not taken for clicks.
 */
#include "themes/urllistpane.h"

#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"
#include "themes/webaddress.h"

#include <gtk/gtk.h>
#include <gtkmm/inscription.h>
#include <gtkmm/listitem.h>
#include <gtkmm/signallistitemfactory.h>
#include <gtkmm/tooltip.h>
#include <pangomm/layout.h>

namespace zoobrix {
namespace {

int textWidth(Gtk::Widget& widget, const Glib::ustring& text)
{
    int width = 0;
    int height = 0;
    widget.create_pango_layout(text)->get_pixel_size(width, height);
    return width;
}

} // namespace

UrlListPane::UrlListPane(const Glib::RefPtr<Gtk::Builder>& builder, const Ids& ids, UrlListAccess& lists,
                         UrlListAccess::List list, std::function<void(const std::string&)> openInBrowser)
    : m_lists(lists), m_page(lists, list), m_open(std::move(openInBrowser)),
      m_view(uiWidget<Gtk::ListView>(builder, ids.list)), m_field(uiWidget<Gtk::Entry>(builder, ids.field)),
      m_show(ids.show != nullptr ? &uiWidget<Gtk::Button>(builder, ids.show) : nullptr),
      m_remove(uiWidget<Gtk::Button>(builder, ids.remove)),
      m_change(uiWidget<Gtk::Button>(builder, ids.change)), m_add(uiWidget<Gtk::Button>(builder, ids.add)),
      m_model(EntryListModel::createEmpty(lists, list)), m_selection(Gtk::SingleSelection::create(m_model))
{
    m_selection->set_autoselect(false);
    m_selection->set_can_unselect(true);
    m_selection->set_selected(GTK_INVALID_LIST_POSITION);

    // One inscription per row made (GTK keeps a few hundred around the rows on the screen). A row shows its
    // entry as a hint when the text is too wide; the width is measured only when the hint is asked for.
    auto factory = Gtk::SignalListItemFactory::create();
    factory->signal_setup().connect([](const Glib::RefPtr<Gtk::ListItem>& item) {
        auto* row = Gtk::make_managed<Gtk::Inscription>();
        row->set_xalign(0);
        row->set_text_overflow(Gtk::Inscription::Overflow::ELLIPSIZE_END);
        row->set_has_tooltip(true);
        row->signal_query_tooltip().connect(
            [row](int, int, bool, const Glib::RefPtr<Gtk::Tooltip>& tooltip) {
                // Rows are reused for other entries, so the text is read when the hint is asked
                // for, not captured at setup.
                const Glib::ustring text = row->get_text();
                if (!UrlListPage::listHint(textWidth(*row, text))) {
                    return false;
                }
                tooltip->set_text(text);
                return true;
            },
            false);
        item->set_child(*row);
    });
    factory->signal_bind().connect([](const Glib::RefPtr<Gtk::ListItem>& item) {
        auto* row = dynamic_cast<Gtk::Inscription*>(item->get_child());
        GObject* entry = item->get_item() ? item->get_item()->gobj() : nullptr;
        if (row == nullptr || entry == nullptr || !GTK_IS_STRING_OBJECT(entry)) {
            return;
        }
        row->set_text(gtk_string_object_get_string(GTK_STRING_OBJECT(entry)));
    });
    m_view.set_factory(factory);
    m_view.set_single_click_activate(false);
    // The entries come when the page is shown (shown()): the lists are not waited for while the windows are
    // made, as they may still be loading.
    m_view.set_model(m_selection);
    if (list == UrlListAccess::List::whitelist) {
        // A double click on a whitelist entry shows it in the browser.
        m_view.signal_activate().connect(
            [this](guint) { guarded("Show in browser", [this] { showClicked(); }); });
    }
    m_field.signal_changed().connect([this] { guarded("the URL field", [this] { fieldChanged(); }); });
    m_add.signal_clicked().connect([this] { guarded("Add", [this] { addClicked(); }); });
    m_change.signal_clicked().connect([this] { guarded("Change", [this] { changeClicked(); }); });
    m_remove.signal_clicked().connect([this] { guarded("Delete", [this] { deleteClicked(); }); });
    if (m_show != nullptr) {
        m_show->signal_clicked().connect([this] { guarded("Show in browser", [this] { showClicked(); }); });
    }
    uiWidget<Gtk::Button>(builder, ids.up).signal_clicked().connect([this] {
        guarded("one level up", [this] { upClicked(); });
    });
}

void UrlListPane::shown()
{
    // The page goes first because it may reload the lists from which the new model is built.
    m_page.shown();
    showWholeList();
    m_field.set_text("");
    m_page.fieldChanged("");
    // All buttons of the page start disabled.
    m_page.setSelected(std::nullopt);
    showButtons();
    for (Gtk::Button* button : {m_show, &m_remove, &m_change, &m_add}) {
        if (button != nullptr) {
            button->set_sensitive(false);
        }
    }
}

void UrlListPane::reloadAndShow()
{
    m_lists.reloadUrlLists();
    // After a reload the old index may name a different entry, so the selection is dropped; the
    // field keeps its text.
    m_page.setSelected(std::nullopt);
    showWholeList();
}

void UrlListPane::entryClicked(guint position)
{
    const std::string text = m_page.entryClicked(position);
    if (m_page.selected() && m_selection->get_selected() != position) {
        // The flag stops the selection handler from calling this method a second time.
        m_selecting = true;
        m_selection->set_selected(position);
        m_selecting = false;
    }
    m_field.set_text(text); // the field's change runs its rule
    // Has to follow the field's change, which turns Delete off and Change and Add on; the other
    // way round the buttons would suit typed text instead of a clicked entry.
    m_page.entryShown();
    showButtons();
}

void UrlListPane::fieldChanged()
{
    const Glib::ustring text = m_field.get_text();
    m_page.fieldChanged(text.raw());
    showButtons();
    if (UrlListPage::fieldHint(textWidth(m_field, text))) {
        // Setting the text also turns the tooltip on, so the other branch has only to turn it off.
        m_field.set_tooltip_text(text);
    } else {
        m_field.set_has_tooltip(false);
    }
}

void UrlListPane::showButtons()
{
    const UrlListPage::Buttons& buttons = m_page.buttons();
    if (m_show != nullptr) {
        m_show->set_sensitive(buttons.show);
    }
    m_remove.set_sensitive(buttons.remove);
    m_change.set_sensitive(buttons.change);
    m_add.set_sensitive(buttons.add);
}

void UrlListPane::showWholeList()
{
    m_selecting = true;
    m_model = EntryListModel::create(m_lists, m_page.list());
    m_selection = Gtk::SingleSelection::create(m_model);
    // GTK would otherwise select the first entry by itself, although nothing was clicked and the
    // page has no selection to match.
    m_selection->set_autoselect(false);
    m_selection->set_can_unselect(true);
    m_selection->set_selected(GTK_INVALID_LIST_POSITION);
    // Connected anew because each rebuild makes a new selection object. Clicks arrive as a change
    // of the selected row; losing the selection reports the invalid position and is ignored.
    m_selection->property_selected().signal_changed().connect([this] {
        if (!m_selecting && m_selection->get_selected() != GTK_INVALID_LIST_POSITION) {
            guarded("a URL list entry", [this] { entryClicked(m_selection->get_selected()); });
        }
    });
    m_view.set_model(m_selection);
    m_selecting = false;
}

void UrlListPane::showEntries()
{
    const auto& change = m_page.lastChange();
    if (!change) {
        // The rebuilt selection starts empty, so the code goes on to restore the page's selection
        // below.
        showWholeList();
    }
    m_selecting = true;
    if (change && (change->removed != 0 || change->added != 0)) {
        // The model is told only the splice: replacing entry 4 gives (4, 1, 1), deleting entry 2
        // gives (2, 1, 0).
        m_model->changed(static_cast<guint>(change->position), static_cast<guint>(change->removed),
                         static_cast<guint>(change->added));
    }
    const auto selected = m_page.selected();
    m_selection->set_selected(selected ? static_cast<guint>(*selected) : GTK_INVALID_LIST_POSITION);
    m_selecting = false;
}

void UrlListPane::addClicked()
{
    const unsigned before = m_page.version();
    if (const auto corrected = m_page.addClicked(m_field.get_text().raw())) {
        m_field.set_text(*corrected);
    }
    if (m_page.version() != before) {
        showEntries();
    }
}

void UrlListPane::changeClicked()
{
    const unsigned before = m_page.version();
    m_page.changeClicked(m_field.get_text().raw());
    // A refused address leaves the version as it was, and lastChange then still describes an
    // earlier action that must not be told to the model twice.
    if (m_page.version() != before) {
        showEntries();
    }
}

void UrlListPane::deleteClicked()
{
    m_page.deleteClicked();
    showEntries();
}

void UrlListPane::showClicked()
{
    if (const auto address = m_page.showClicked(); address && m_open) {
        m_open(*address);
    }
}

void UrlListPane::upClicked()
{
    // The new text runs the field's change as typing does. The page's selection stays, so Change
    // can put the shortened address in place of the selected entry.
    m_field.set_text(webaddress::oneLevelUp(m_field.get_text().raw()));
}

} // namespace zoobrix
