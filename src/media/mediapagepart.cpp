/*
 * Shows what the player orders and passes clicks and film events back to it. The constructor looks
 * up the widgets, connects the buttons and then attaches itself to the player, which from then on
 * drives it through the MediaPage calls. One film is loaded at a time; its end and its errors both
 * arrive in filmChanged, and closeFilm cuts those watches before it unloads.
 */
#include "media/mediapagepart.h"

#include "base/log.h"
#include "media/mediaplayer.h"
#include "platform/desktop/uiwidget.h"
#include "platform/handlerguard.h"

#include <algorithm>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/picture.h>
#include <gtkmm/progressbar.h>

namespace zoobrix {

MediaPagePart::MediaPagePart(const Glib::RefPtr<Gtk::Builder>& builder, MainWindowHost& host,
                             MediaPlayer& player)
    : m_player(player), m_title(uiWidget<Gtk::Label>(builder, "MediaTitle")),
      m_view(uiWidget<Gtk::Picture>(builder, "MediaPlayer1")),
      m_broken(uiWidget<Gtk::Picture>(builder, "BrokenFilm")),
      m_progress(uiWidget<Gtk::ProgressBar>(builder, "MediaProgress"))
{
    uiWidget<Gtk::Button>(builder, "PlayButton").signal_clicked().connect([this] {
        guarded("the film's Play button", [this] { m_player.playClicked(); });
    });
    uiWidget<Gtk::Button>(builder, "PauseButton").signal_clicked().connect([this] {
        guarded("the film's Pause button", [this] { m_player.pauseClicked(); });
    });
    uiWidget<Gtk::Button>(builder, "StopButton").signal_clicked().connect([this] {
        guarded("the film's Stop button", [this] { m_player.stopClicked(); });
    });
    // Comes last, because from here on the player may call the page, which needs its widgets
    // ready.
    m_player.attachPage(*this, host);
}

MediaPagePart::~MediaPagePart()
{
    // The window closes: the film is unloaded and the player's transfers end.
    m_player.detachPage();
    // The player has normally closed the film by now; a second call finds none and does no harm.
    closeFilm();
}

void MediaPagePart::setQuickTimeLayout(bool quickTime)
{
    // A QuickTime film at its own size (smaller if it must), any other letter-boxed in the view.
    m_view.set_content_fit(quickTime ? Gtk::ContentFit::SCALE_DOWN : Gtk::ContentFit::CONTAIN);
}

void MediaPagePart::setTitle(const std::string& title)
{
    m_title.set_text(title);
}

void MediaPagePart::showProgress(std::int64_t total)
{
    // Kept for setProgress, which gets only the bytes received so far.
    m_total = total;
    m_progress.set_fraction(0.0);
    m_progress.set_visible(true);
}

void MediaPagePart::setProgress(std::int64_t received)
{
    if (m_total > 0) {
        // 150 of 200 bytes gives 0.75; more bytes than announced stay at 1.
        m_progress.set_fraction(
            std::clamp(static_cast<double>(received) / static_cast<double>(m_total), 0.0, 1.0));
    } else {
        m_progress.pulse(); // a size nobody told: the bar shows that something arrives
    }
}

void MediaPagePart::hideProgress()
{
    m_progress.set_visible(false);
}

void MediaPagePart::setBroken(bool broken)
{
    m_broken.set_visible(broken);
    m_view.set_visible(!broken);
}

void MediaPagePart::openFilm(const std::filesystem::path& file)
{
    // Also cuts the old film's watches, so that it can no longer report into the new film's state.
    closeFilm();
    m_film = Gtk::MediaFile::create_for_filename(file.string());
    m_endReported = false;
    m_endedWatch = m_film->property_ended().signal_changed().connect([this] { filmChanged(); });
    m_errorWatch = m_film->property_error().signal_changed().connect([this] { filmChanged(); });
    m_view.set_paintable(m_film);
}

void MediaPagePart::filmChanged()
{
    // Kept alive here: the player may unload the film while its own notification runs.
    const Glib::RefPtr<Gtk::MediaFile> film = m_film;
    if (!film) {
        return;
    }
    // Looked at first, so that a film with an error is never reported as ended.
    if (film->get_error()) {
        logWarning("film cannot be played: %s", film->get_error().what());
        guarded("a film that cannot be played", [this] { m_player.filmFailed(); });
        return;
    }
    if (film->get_ended()) {
        // Either property's change leads here, so the flag keeps one end from being reported
        // twice. It is cleared once the film is no longer at its end, and the next end counts
        // again.
        if (!m_endReported) {
            m_endReported = true;
            guarded("the end of a film", [this] { m_player.filmEnded(); });
        }
    } else {
        m_endReported = false;
    }
}

void MediaPagePart::closeFilm()
{
    // Cut first, because pausing and clearing can change the watched properties and would lead
    // back into filmChanged.
    m_endedWatch.disconnect();
    m_errorWatch.disconnect();
    if (m_film) {
        m_film->pause();
        m_film->clear();
        m_film.reset();
    }
    m_view.set_paintable({});
}

void MediaPagePart::playFilm()
{
    if (m_film) {
        m_film->play();
    }
}

void MediaPagePart::pauseFilm()
{
    if (m_film) {
        m_film->pause();
    }
}

void MediaPagePart::rewindFilm()
{
    if (m_film) {
        // Paused before the seek, so that the film waits at its start until Play.
        m_film->pause();
        m_film->seek(0);
    }
}

} // namespace zoobrix
