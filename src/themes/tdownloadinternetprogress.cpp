/*
 * Shows the progress of one download at a time in a window that is hidden and reused, not
 * destroyed. A download begins with showDownload, then started gives the expected size and
 * received moves the bar; m_total carries the size between these calls, with 0 for unknown. Cancel
 * and the window's close button take the same path: they emit the cancel signal and hide the
 * window.
 */
#include "themes/tdownloadinternetprogress.h"

#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"
#include "themes/themesresources.h"

#include <algorithm>
#include <stdexcept>

namespace zoobrix {

std::unique_ptr<Tdownloadinternetprogress> Tdownloadinternetprogress::create()
{
    // The layout is read from the resources, so they have to be registered before the builder asks
    // for it.
    registerThemesResources();
    auto builder = Gtk::Builder::create_from_resource(std::string(themesResourcePrefix) +
                                                      "tdownloadinternetprogress.ui");
    // A top-level window from the builder belongs to the caller, hence the unique_ptr.
    std::unique_ptr<Tdownloadinternetprogress> window(
        Gtk::Builder::get_widget_derived<Tdownloadinternetprogress>(builder, "Tdownloadinternetprogress"));
    if (!window) {
        throw std::runtime_error("the progress window's layout holds no Tdownloadinternetprogress");
    }
    return window;
}

Tdownloadinternetprogress::Tdownloadinternetprogress(BaseObjectType* object,
                                                     const Glib::RefPtr<Gtk::Builder>& builder)
    : Gtk::Window(object), m_status(uiWidget<Gtk::Label>(builder, "voortgangstatus")),
      m_bar(uiWidget<Gtk::ProgressBar>(builder, "voortgangbalk"))
{
    set_title(startTitle);
    uiWidget<Gtk::Button>(builder, "voortgangannuleer").signal_clicked().connect([this] {
        guarded("Cancel", [this] { cancelClicked(); });
    });
    // Connected to run before the default handler (the false argument). Returning true stops that
    // handler, which would destroy the window.
    signal_close_request().connect(
        [this] {
            cancelClicked();
            return true;
        },
        false);
}

void Tdownloadinternetprogress::showDownload(Gtk::Window& over)
{
    m_total = 0;
    m_bar.set_fraction(0.0);
    setStatus("Downloading");
    set_title(downloadTitle);
    set_transient_for(over);
    set_modal(false);
    present();
}

void Tdownloadinternetprogress::setStatus(const std::string& status)
{
    m_status.set_text(status);
}

std::string Tdownloadinternetprogress::status() const
{
    return m_status.get_text();
}

void Tdownloadinternetprogress::started(std::int64_t total)
{
    // A negative size is taken as unknown and stored as 0.
    m_total = std::max<std::int64_t>(total, 0);
    m_bar.set_fraction(0.0);
}

void Tdownloadinternetprogress::received(std::int64_t bytes, std::int64_t total)
{
    // A report without a size keeps the one already known.
    if (total > 0) {
        m_total = total;
    }
    if (m_total > 0) {
        // The division is done in double, as whole numbers would give 0 until the end: 50 of 200
        // bytes gives 0.25. More bytes than announced, say 250 of 200, is limited to 1.0.
        m_bar.set_fraction(std::clamp(static_cast<double>(bytes) / static_cast<double>(m_total), 0.0, 1.0));
    } else {
        // With the size unknown, the bar only moves to and fro to show activity.
        m_bar.pulse();
    }
}

double Tdownloadinternetprogress::fraction() const
{
    return m_bar.get_fraction();
}

void Tdownloadinternetprogress::cancelClicked()
{
    // Listeners are told first, while the window is still visible.
    m_cancel.emit();
    set_visible(false);
}

} // namespace zoobrix
