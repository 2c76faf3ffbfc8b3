/*
 * Carries out what the parent asks of themes: each operation checks the name, asks where something
 * would be lost, lets m_storage change the files and then has the main window show the result. The
 * active theme is held in the shared ProgramState, and it has to be set before showActiveTheme(),
 * which reads it from there. Saving under another name leaves the active theme alone, so that path
 * refreshes just the menu.
 */
#include "themes/thememanager.h"

#include "base/log.h"
#include "core/programstate.h"

#include <filesystem>
#include <glib.h>
#include <utility>

namespace zoobrix {

namespace {

// An empty text counts as blank too, since nothing is found in it.
bool onlyBlanks(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n\v\f") == std::string_view::npos;
}

} // namespace

ThemeManager::ThemeManager(ProgramState& state, ThemeStorage storage, Questions& questions, Window& window)
    : m_state(state), m_storage(std::move(storage)), m_questions(questions), m_window(window)
{}

std::string ThemeManager::overwriteQuestion(std::string_view name)
{
    return "Theme " + std::string(name) + " already exists. Overwrite?";
}

std::string ThemeManager::removeQuestion(std::string_view name)
{
    return "Do you want to remove theme " + std::string(name) + "?";
}

std::vector<std::string> ThemeManager::themeList() const
{
    std::vector<std::string> names;
    for (std::string& name : m_storage.listThemes()) {
        if (!onlyBlanks(name)) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

const std::string& ThemeManager::activeTheme() const
{
    return m_state.activeTheme;
}

void ThemeManager::showActiveTheme(bool selectFirst)
{
    m_window.fillPanel(m_state.activeTheme, true);
    m_window.reloadUrlLists();
    m_window.refreshThemeMenu();
    if (selectFirst) {
        m_window.selectFavourite(1);
    }
}

ThemeManager::NameField ThemeManager::createTheme(const std::string& name)
{
    if (onlyBlanks(name)) {
        m_questions.message(std::string(noNameMessage));
        return NameField::keep;
    }
    // The question is put only when the name is taken; a "No" keeps the typed name, so that the
    // parent can alter it.
    if (m_storage.themeExists(name) && !m_questions.confirm(overwriteQuestion(name))) {
        return NameField::keep;
    }
    if (!m_storage.createTheme(name)) {
        logWarning("theme \"%s\" could not be created", name.c_str());
        m_questions.message(std::string(invalidNameMessage));
        return NameField::clearFocus;
    }
    m_state.activeTheme = name;
    showActiveTheme(true);
    return NameField::keep;
}

bool ThemeManager::openTheme(const std::string& name)
{
    if (name.empty()) {
        return false;
    }
    m_state.activeTheme = name;
    showActiveTheme(true);
    return true;
}

bool ThemeManager::deleteTheme(const std::string& name)
{
    // A theme without a link list is turned down before the question is asked.
    if (name.empty() || !m_storage.readLinkList(name, 0).listExists) {
        return false;
    }
    if (!m_questions.confirm(removeQuestion(name))) {
        return false;
    }
    m_storage.deleteTheme(name);
    afterDelete();
    return true;
}

bool ThemeManager::deleteActiveTheme()
{
    // A copy: the delete chooses another active theme.
    const std::string name = m_state.activeTheme;
    return deleteTheme(name);
}

void ThemeManager::afterDelete()
{
    // The storage is asked after the delete, so the deleted theme is no longer a candidate.
    m_state.activeTheme = m_storage.firstThemeName();
    // Place 1 is only marked as selected here; showActiveTheme(false) then fills the column
    // without opening a favourite.
    if (m_storage.themeExists(m_state.activeTheme)) {
        m_window.setSelectedFavourite(1);
    }
    showActiveTheme(false);
}

ThemeManager::NameField ThemeManager::saveThemeAs(const std::string& name, bool* saved)
{
    // Set before the checks, so that each early return reports that no copy was made.
    if (saved != nullptr) {
        *saved = false;
    }
    if (onlyBlanks(name)) {
        m_questions.message(std::string(noNameMessage));
        return NameField::keep;
    }
    // Unlike in createTheme(), a "No" here empties the name field and puts the focus back in it.
    if (m_storage.themeExists(name) && !m_questions.confirm(overwriteQuestion(name))) {
        return NameField::clearFocus;
    }
    if (!m_storage.copyTheme(m_state.activeTheme, name)) {
        logWarning("theme \"%s\" could not be saved as \"%s\"", m_state.activeTheme.c_str(), name.c_str());
        m_questions.message(std::string(invalidNameMessage));
        return NameField::clearFocus;
    }
    m_window.refreshThemeMenu();
    if (saved != nullptr) {
        *saved = true;
    }
    return NameField::clear;
}

bool ThemeManager::addTheme(const std::string& name)
{
    if (name.empty()) {
        return false;
    }
    // The active theme is the one that grows; the named theme is the source. The column and the
    // URL lists are then loaded again, because their contents may have changed although the active
    // theme's name has not.
    m_storage.mergeTheme(m_state.activeTheme, name);
    showActiveTheme(true);
    return true;
}

} // namespace zoobrix
