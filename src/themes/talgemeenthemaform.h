#pragma once

#include "themes/themedialog.h"
#include "themes/themelistbox.h"

#include <functional>
#include <gtkmm.h>
#include <memory>
#include <optional>

namespace zoobrix {

// The theme manager dialog "Edit theme's: general": a new theme, opening a theme, deleting a theme and
// the start of an import, each on its page, chosen by a side bar. What it shares with the active-theme
// editor is ThemeDialog's.
class Talgemeenthemaform final : public ThemeDialog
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

    // The buttons of the pages (public so that tests act as the parent does).
    void createClicked();
    void openClicked();
    void deleteClicked();

    ThemeListBox& openList() { return m_openList; }
    ThemeListBox& deleteList() { return m_deleteList; }

private:
    void startImport(ImportSource source);

    Gtk::Entry& m_nameField;         // nieuwthemaedit
    Gtk::Label& m_openStatus;        // the status line of the select page
    Gtk::Label& m_deleteStatus;      // the status line of the delete page
    Gtk::CheckButton& m_activateNew; // directcheck
    ThemeListBox m_openList;
    ThemeListBox m_deleteList;
    ImportStarter m_importStarter;
};

} // namespace zoobrix
