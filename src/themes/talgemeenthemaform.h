#pragma once

#include "themes/themelistbox.h"
#include "themes/thememanager.h"

#include <functional>
#include <gtkmm.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace zoobrix {

// The theme manager dialog "Edit theme's: general": a new theme, opening a theme, deleting a theme and
// the start of an import, each on its page, chosen by a side bar. The rules are ThemeManager's; messages
// and questions go through the functions given (modal boxes over this dialog in the program).
class Talgemeenthemaform final : public Gtk::Window, private ThemeManager::Questions
{
public:
    static constexpr const char* title = "Edit theme's: general";
    static constexpr const char* noSelection = "No theme selected";

    enum class Page
    {
        newTheme,    // nieuwthema
        selectTheme, // openentab
        deleteTheme, // verwijderentab
        import       // importerentab
    };
    enum class ImportSource
    {
        internet,
        local
    };

    using Tell = std::function<void(Gtk::Window& over, const std::string& text)>;
    using Ask = std::function<bool(Gtk::Window& over, const std::string& question)>;
    using ImportStarter = std::function<void(ImportSource)>;

    static std::unique_ptr<Talgemeenthemaform> create(ProgramState& state, ThemeStorage storage,
                                                      ThemeManager::Window& window, Tell tell, Ask ask);

    // For Gtk::Builder::get_widget_derived only; use create().
    Talgemeenthemaform(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder, ProgramState& state,
                       ThemeStorage storage, ThemeManager::Window& window, Tell tell, Ask ask);
    ~Talgemeenthemaform() override;
    Talgemeenthemaform(const Talgemeenthemaform&) = delete;
    Talgemeenthemaform& operator=(const Talgemeenthemaform&) = delete;

    // Shows the dialog modal over parent on page, or on the "Select a theme" page when none is given.
    void showOver(Gtk::Window& parent, std::optional<Page> page = std::nullopt);
    // Shows a page (its list is refilled, its status line reset).
    void selectPage(Page page);
    std::optional<Page> selectedPage() const;

    // The imports start here once they exist; until then their entries are disabled.
    void setImportStarter(ImportStarter starter);
    // The list of the select page is filled again (after a download).
    void refillSelectList();
    // "Activate the imported theme": off when the program starts, kept for the rest of the run.
    bool activateImported() const;

    ThemeManager& manager() { return m_manager; }

    // The buttons of the pages (public so that tests act as the parent does).
    void createClicked();
    void openClicked();
    void deleteClicked();

    // For tests only: a control of the dialog's layout by its id.
    template <class T = Gtk::Widget> T& control(const char* name) const
    {
        if (auto* widget = m_builder->get_widget<T>(name)) {
            return *widget;
        }
        throw std::out_of_range(std::string("no control ") + name);
    }
    ThemeListBox& openList() { return m_openList; }
    ThemeListBox& deleteList() { return m_deleteList; }

private:
    // ThemeManager::Questions
    void message(const std::string& text) override;
    bool confirm(const std::string& text) override;

    void startImport(ImportSource source);

    Glib::RefPtr<Gtk::Builder> m_builder;
    Tell m_tell;
    Ask m_ask;
    ThemeManager m_manager;
    Gtk::Stack& m_pages;
    Gtk::Entry& m_nameField;         // nieuwthemaedit
    Gtk::Label& m_openStatus;        // the status line of the select page
    Gtk::Label& m_deleteStatus;      // the status line of the delete page
    Gtk::CheckButton& m_activateNew; // directcheck
    ThemeListBox m_openList;
    ThemeListBox m_deleteList;
    ImportStarter m_importStarter;
    Glib::RefPtr<Gtk::CssProvider> m_style;
};

} // namespace zoobrix
