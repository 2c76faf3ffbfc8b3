#pragma once

#include "filter/blockedreview.h"
#include "platform/desktop/uiwidget.h"

#include <functional>
#include <gtkmm.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zoobrix {

// The review dialog "Allow blocked URL's": the addresses of the last navigation, one line each, red when
// the filter blocks the address and green when it passes, and a button that allows the selected address
// (red) or blocks it (green). Not modal; closing only hides it. The list follows the navigation while the
// dialog is shown.
class Ttoevoeger final : public Gtk::Window
{
public:
    static constexpr const char* title = "Allow blocked URL's";
    // An address drawn at least this wide shows whole as the line's hint.
    static constexpr int hintWidth = 295;
    using Addresses = std::function<std::vector<std::string>()>;

    static std::unique_ptr<Ttoevoeger> create();

    // For Gtk::Builder::get_widget_derived only; use create().
    Ttoevoeger(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder);
    ~Ttoevoeger() override;
    Ttoevoeger(const Ttoevoeger&) = delete;
    Ttoevoeger& operator=(const Ttoevoeger&) = delete;

    // The review that decides, and where the addresses of the last navigation are read.
    void attach(BlockedReview& review, Addresses addresses);
    // Shows the dialog centred over parent with the list read afresh.
    void showOver(Gtk::Window& parent);
    // Reads the list again (keeping the selected address selected) and colours every line anew.
    void refresh();

    std::optional<std::string> selectedAddress() const;
    void selectLine(int line);
    BlockedReview::Action caption() const { return m_caption; }
    void pressButton();
    // The lines as shown: each address and whether it is drawn red.
    std::vector<std::pair<std::string, bool>> lines() const;

    // For tests only: a control of the dialog's layout by its id.
    template <class T = Gtk::Widget> T& control(const char* name) const
    {
        return uiWidget<T>(m_builder, name);
    }

private:
    void fill(const std::vector<std::string>& addresses);
    void colour();
    void setCaption(BlockedReview::Action action);

    Glib::RefPtr<Gtk::Builder> m_builder;
    Gtk::ListBox& m_list;  // navlijst
    Gtk::Button& m_button; // btnAccept
    BlockedReview* m_review = nullptr;
    Addresses m_addresses;
    std::vector<std::string> m_shown;
    BlockedReview::Action m_caption = BlockedReview::Action::allow;
    Glib::RefPtr<Gtk::CssProvider> m_style;
    sigc::connection m_follow; // reads the list again while the dialog is shown
};

} // namespace zoobrix
