#pragma once

#include <cstdint>
#include <gtkmm.h>
#include <memory>
#include <sigc++/sigc++.h>
#include <string>

namespace zoobrix {

// The download progress window: a status text, a bar that follows the bytes received, and "Cancel".
// Shown without being modal, so the rest of the program stays usable while a package is fetched.
class Tdownloadinternetprogress final : public Gtk::Window
{
public:
    static constexpr const char* startTitle = "Import progress";
    static constexpr const char* downloadTitle = "Download progress";

    static std::unique_ptr<Tdownloadinternetprogress> create();

    // For Gtk::Builder::get_widget_derived only; use create().
    Tdownloadinternetprogress(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder);
    Tdownloadinternetprogress(const Tdownloadinternetprogress&) = delete;
    Tdownloadinternetprogress& operator=(const Tdownloadinternetprogress&) = delete;

    // A download begins: the title "Download progress", the status "Downloading", an empty bar.
    void showDownload(Gtk::Window& over);
    void setStatus(const std::string& status);
    std::string status() const;
    // The transfer's events.
    void started(std::int64_t total);
    void received(std::int64_t bytes, std::int64_t total);
    double fraction() const;

    // "Cancel": the fetch ends and the window closes.
    void cancelClicked();
    sigc::signal<void()>& signalCancel() { return m_cancel; }

private:
    Gtk::Label& m_status;
    Gtk::ProgressBar& m_bar;
    std::int64_t m_total = 0;
    sigc::signal<void()> m_cancel;
};

} // namespace zoobrix
