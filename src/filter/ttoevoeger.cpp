/*
 * Builds the review dialog from its resources and keeps its lines in step with the review. While
 * the dialog is shown, a timer calls refresh, which refills the list only when the addresses
 * differ from those shown last but colours the lines every time. Selecting a line asks the review
 * which action fits it and puts that on the button; pressing the button hands the address and that
 * action back to the review. Before attach is called the list stays empty and the button does
 * nothing.
 */
#include "filter/ttoevoeger.h"

#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"

#include <algorithm>

extern "C" void zoobrix_filter_register_resource(void);

namespace zoobrix {

namespace {

constexpr const char* resourcePrefix = "/org/zoobrix/filter/";
constexpr int followIntervalMs = 1000;

void registerResources()
{
    // The initialiser of a local static runs once, so the resource is registered a single time
    // however many dialogs are created.
    static const bool registered = [] {
        zoobrix_filter_register_resource();
        return true;
    }();
    static_cast<void>(registered);
}

Gtk::Label* lineLabel(Gtk::ListBoxRow* row)
{
    // The list box wraps an appended label in a row of its own, so the label is the row's child.
    // No row, as when nothing is selected, gives null.
    return row == nullptr ? nullptr : dynamic_cast<Gtk::Label*>(row->get_child());
}

} // namespace

std::unique_ptr<Ttoevoeger> Ttoevoeger::create()
{
    registerResources();
    auto builder = Gtk::Builder::create_from_resource(std::string(resourcePrefix) + "ttoevoeger.ui");
    // A top-level window made by a builder is the caller's to delete, hence the unique_ptr.
    std::unique_ptr<Ttoevoeger> dialog(Gtk::Builder::get_widget_derived<Ttoevoeger>(builder, "Ttoevoeger"));
    if (!dialog) {
        throw std::runtime_error("the review dialog's layout holds no Ttoevoeger");
    }
    return dialog;
}

Ttoevoeger::Ttoevoeger(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder)
    : Gtk::Window(object), m_builder(builder), m_list(uiWidget<Gtk::ListBox>(builder, "navlijst")),
      m_button(uiWidget<Gtk::Button>(builder, "btnAccept"))
{
    set_title(title);
    m_style = Gtk::CssProvider::create();
    m_style->load_from_resource(std::string(resourcePrefix) + "ttoevoeger.css");
    // The provider is added for the whole display, so its rules also match widgets in the
    // program's other windows.
    Gtk::StyleContext::add_provider_for_display(get_display(), m_style,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    for (const char* close : {"sluitboven", "sluitonder"}) {
        uiWidget<Gtk::Button>(builder, close).signal_clicked().connect([this] { set_visible(false); });
    }
    // When the selection is cleared the row is null, and the button keeps its last caption.
    m_list.signal_row_selected().connect([this](Gtk::ListBoxRow* row) {
        guarded("a line of the review", [&] {
            if (Gtk::Label* label = lineLabel(row); label != nullptr && m_review != nullptr) {
                setCaption(m_review->actionFor(label->get_text()));
            }
        });
    });
    m_button.signal_clicked().connect([this] { guarded("the review's button", [this] { pressButton(); }); });
    // Hiding ends the timer whichever way the dialog was closed; showOver starts it again.
    signal_hide().connect([this] { m_follow.disconnect(); });
}

Ttoevoeger::~Ttoevoeger()
{
    // The timer's callback holds this object's address, so it must not fire after the dialog is
    // gone.
    m_follow.disconnect();
}

// Only a pointer to the review is kept, so the review must live as long as the dialog uses it.
void Ttoevoeger::attach(BlockedReview& review, Addresses addresses)
{
    m_review = &review;
    m_addresses = std::move(addresses);
}

void Ttoevoeger::showOver(Gtk::Window& parent)
{
    set_transient_for(parent);
    refresh();
    present();
    // The dialog may be shown again while it is already open. A second timer would replace the
    // first in m_follow, and hiding could then no longer stop the first.
    if (!m_follow.connected()) {
        m_follow = Glib::signal_timeout().connect(
            [this] {
                guarded("following the review list", [this] { refresh(); });
                // Returning true keeps the timer running until it is disconnected.
                return true;
            },
            followIntervalMs);
    }
}

void Ttoevoeger::refresh()
{
    const std::vector<std::string> addresses = m_addresses ? m_addresses() : std::vector<std::string>();
    if (addresses != m_shown) {
        fill(addresses);
    }
    // Outside the test above, because a verdict can change while the addresses stay the same.
    colour();
}

void Ttoevoeger::fill(const std::vector<std::string>& addresses)
{
    // Read before the rows are removed, since the selection goes with them. Selecting the row
    // again further down also sets the button's caption afresh.
    const std::optional<std::string> selected = selectedAddress();
    while (Gtk::Widget* row = m_list.get_first_child()) {
        m_list.remove(*row);
    }
    m_shown = addresses;
    int line = 0;
    for (const std::string& address : addresses) {
        auto* label = Gtk::make_managed<Gtk::Label>(address);
        label->set_xalign(0);
        label->set_ellipsize(Pango::EllipsizeMode::END);
        label->set_single_line_mode(true);
        // A long address shows whole in its hint.
        int width = 0;
        int height = 0;
        // The label itself is cut short with an ellipsis, so the full text is measured in a layout
        // of its own. At 295 pixels a line gets the hint, at 294 it does not.
        label->create_pango_layout(address)->get_pixel_size(width, height);
        if (width >= hintWidth) {
            label->set_tooltip_text(address);
        }
        m_list.append(*label);
        if (selected && *selected == address) {
            m_list.select_row(*m_list.get_row_at_index(line));
        }
        ++line;
    }
}

void Ttoevoeger::colour()
{
    if (m_review == nullptr) {
        return;
    }
    for (int line = 0; Gtk::ListBoxRow* row = m_list.get_row_at_index(line); ++line) {
        if (Gtk::Label* label = lineLabel(row)) {
            const bool blocked = m_review->blockedNow(label->get_text());
            // The opposite class is taken off first, so a line that changes sides does not carry
            // both.
            label->remove_css_class(blocked ? "toegestaan" : "geblokkeerd");
            label->add_css_class(blocked ? "geblokkeerd" : "toegestaan");
        }
    }
}

std::optional<std::string> Ttoevoeger::selectedAddress() const
{
    if (const Gtk::Label* label = lineLabel(const_cast<Gtk::ListBox&>(m_list).get_selected_row())) {
        return label->get_text();
    }
    return std::nullopt;
}

void Ttoevoeger::selectLine(int line)
{
    // A number outside the list finds no row and leaves the selection as it was.
    if (Gtk::ListBoxRow* row = m_list.get_row_at_index(line)) {
        m_list.select_row(*row);
    }
}

void Ttoevoeger::pressButton()
{
    const std::optional<std::string> address = selectedAddress();
    if (!address || m_review == nullptr) {
        return; // nothing selected: nothing happens
    }
    // The action on the button goes along, so the review is told what the parent saw there, and
    // its answer becomes the new caption. Colouring at once saves waiting for the next timer tick.
    setCaption(m_review->dialogButtonPressed(*address, m_caption));
    colour();
}

void Ttoevoeger::setCaption(BlockedReview::Action action)
{
    m_caption = action;
    m_button.set_label(action == BlockedReview::Action::block ? "Block" : "Allow");
}

std::vector<std::pair<std::string, bool>> Ttoevoeger::lines() const
{
    std::vector<std::pair<std::string, bool>> result;
    for (int line = 0; Gtk::ListBoxRow* row = const_cast<Gtk::ListBox&>(m_list).get_row_at_index(line);
         ++line) {
        if (const Gtk::Label* label = lineLabel(row)) {
            // Red is read from the style class, so this gives the colours as last drawn and does
            // not ask the review again.
            result.emplace_back(label->get_text(), label->has_css_class("geblokkeerd"));
        }
    }
    return result;
}

} // namespace zoobrix
