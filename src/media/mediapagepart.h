#pragma once

#include "media/mediapage.h"

#include <gtkmm/builder.h>
#include <gtkmm/mediafile.h>
#include <sigc++/connection.h>

namespace Gtk {
class Button;
class Label;
class Picture;
class ProgressBar;
} // namespace Gtk

namespace zoobrix {

class MainWindowHost;
class MediaPlayer;

// The media page of the main window: the film view (the broken-film picture behind it), the transfer's
// progress bar, the title and the Play, Pause and Stop buttons. The player decides; the page shows.
class MediaPagePart final : private MediaPage
{
public:
    MediaPagePart(const Glib::RefPtr<Gtk::Builder>& builder, MainWindowHost& host, MediaPlayer& player);
    ~MediaPagePart() override;
    MediaPagePart(const MediaPagePart&) = delete;
    MediaPagePart& operator=(const MediaPagePart&) = delete;

    // The film in the view, for whoever must see it play (nothing while none is loaded).
    Glib::RefPtr<Gtk::MediaFile> film() const { return m_film; }

private:
    // MediaPage
    void setQuickTimeLayout(bool quickTime) override;
    void setTitle(const std::string& title) override;
    void showProgress(std::int64_t total) override;
    void setProgress(std::int64_t received) override;
    void hideProgress() override;
    void setBroken(bool broken) override;
    void openFilm(const std::filesystem::path& file) override;
    void closeFilm() override;
    void playFilm() override;
    void pauseFilm() override;
    void rewindFilm() override;

    void filmChanged();

    MediaPlayer& m_player;
    Gtk::Label& m_title;
    Gtk::Picture& m_view;
    Gtk::Picture& m_broken;
    Gtk::ProgressBar& m_progress;
    std::int64_t m_total = 0;
    Glib::RefPtr<Gtk::MediaFile> m_film;
    sigc::connection m_endedWatch;
    sigc::connection m_errorWatch;
    bool m_endReported = false;
};

} // namespace zoobrix
