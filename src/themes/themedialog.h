#pragma once

#include "platform/desktop/uiwidget.h"
#include "themes/thememanager.h"

#include <array>
#include <cstddef>
#include <functional>
#include <gtkmm.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace zoobrix {

// What the theme manager and the active-theme editor have in common: a window made from its layout with
// the theme dialogs' style, a stack of pages that a side bar chooses, "Close", and the rules of
// ThemeManager, whose messages and questions go through the functions given (modal boxes over this dialog
// in the program).
class ThemeDialog : public Gtk::Window, private ThemeManager::Questions
{
public:
    using Tell = std::function<void(Gtk::Window& over, const std::string& text)>;
    using Ask = std::function<bool(Gtk::Window& over, const std::string& question)>;

    // A page of a dialog and the id of its child in the stack.
    template <class Page> struct PageId
    {
        Page page;
        const char* id;
    };

    ~ThemeDialog() override;
    ThemeDialog(const ThemeDialog&) = delete;
    ThemeDialog& operator=(const ThemeDialog&) = delete;

    ThemeManager& manager() { return m_manager; }

    // For tests only: a control of the dialog's layout by its id.
    template <class T = Gtk::Widget> T& control(const char* name) const
    {
        return uiWidget<T>(m_builder, name);
    }

protected:
    // The dialog whose window has the id windowId in the layout file layout of the themes' resources; what
    // names the dialog in the error when the layout holds no such window.
    template <class Dialog>
    static std::unique_ptr<Dialog> fromLayout(const char* layout, const char* windowId, const char* what,
                                              ProgramState& state, ThemeStorage storage,
                                              ThemeManager::Window& window, Tell tell, Ask ask)
    {
        const Glib::RefPtr<Gtk::Builder> builder = layoutBuilder(layout);
        std::unique_ptr<Dialog> dialog(Gtk::Builder::get_widget_derived<Dialog>(
            builder, windowId, state, std::move(storage), window, std::move(tell), std::move(ask)));
        if (!dialog) {
            throw std::runtime_error(std::string("the ") + what + "'s layout holds no " + windowId);
        }
        return dialog;
    }

    // pagesId: the stack of the pages.
    ThemeDialog(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder, const char* title,
                const char* pagesId, ProgramState& state, ThemeStorage storage, ThemeManager::Window& window,
                Tell tell, Ask ask);

    const Glib::RefPtr<Gtk::Builder>& builder() const { return m_builder; }
    // Makes the dialog modal over parent, before it is shown there.
    void makeModalOver(Gtk::Window& parent);
    // Runs action when the button id is clicked; a failure of it is logged under what.
    void onClicked(const char* id, const char* what, std::function<void()> action);

    // The stack shows page.
    template <class Page, std::size_t N> void showPage(const std::array<PageId<Page>, N>& pages, Page page)
    {
        for (const auto& entry : pages) {
            if (entry.page == page) {
                m_pages.set_visible_child(entry.id);
            }
        }
    }
    // The page the stack shows, if it is one of pages.
    template <class Page, std::size_t N>
    std::optional<Page> shownPage(const std::array<PageId<Page>, N>& pages) const
    {
        const std::string id = m_pages.get_visible_child_name();
        for (const auto& entry : pages) {
            if (id == entry.id) {
                return entry.page;
            }
        }
        return std::nullopt;
    }

private:
    static Glib::RefPtr<Gtk::Builder> layoutBuilder(const char* layout);

    // ThemeManager::Questions
    void message(const std::string& text) override;
    bool confirm(const std::string& text) override;

    Glib::RefPtr<Gtk::Builder> m_builder;
    Tell m_tell;
    Ask m_ask;
    ThemeManager m_manager;
    Gtk::Stack& m_pages;
    Glib::RefPtr<Gtk::CssProvider> m_style;
};

} // namespace zoobrix
