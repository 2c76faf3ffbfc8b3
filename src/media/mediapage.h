#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace zoobrix {

// The media page as its player sees it: a film view, the broken-film picture behind it, a progress bar
// for the transfer, a title. The page reports its buttons and the film's end to the player.
class MediaPage
{
public:
    virtual ~MediaPage() = default;

    // The layout of a QuickTime film (shown at its own size) or of any other film (letter-boxed).
    virtual void setQuickTimeLayout(bool quickTime) = 0;
    virtual void setTitle(const std::string& title) = 0;
    // The transfer's progress bar: shown at 0 of total, moved, hidden.
    virtual void showProgress(std::int64_t total) = 0;
    virtual void setProgress(std::int64_t received) = 0;
    virtual void hideProgress() = 0;
    // The broken-film picture in place of the view, or the view again.
    virtual void setBroken(bool broken) = 0;

    // The film in the view: loaded (a film that cannot be played is reported through
    // MediaService::filmFailed, at once or once it is found out), unloaded, played, paused, taken back to
    // its start (paused).
    virtual void openFilm(const std::filesystem::path& file) = 0;
    virtual void closeFilm() = 0;
    virtual void playFilm() = 0;
    virtual void pauseFilm() = 0;
    virtual void rewindFilm() = 0;
};

} // namespace zoobrix
