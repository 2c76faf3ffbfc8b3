/*
 * Plays one sound at a time through a GTK media stream. play() checks the name and the file before
 * it calls stop(), so a rejected request leaves the current sound running.
 */
#include "platform/desktop/soundplayer.h"

#include "base/log.h"

#include <system_error>
#include <utility>

namespace zoobrix {

namespace {

bool isPlainFileName(std::string_view name)
{
    // Without a slash, a name such as "../klik.wav" cannot leave the folder; a NUL would cut the
    // path short as a C string.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

} // namespace

SoundPlayer::SoundPlayer(std::filesystem::path programFolder) : m_programFolder(std::move(programFolder)) {}

SoundPlayer::~SoundPlayer()
{
    stop();
}

void SoundPlayer::play(std::string_view fileName)
{
    if (!isPlainFileName(fileName) || m_programFolder.empty()) {
        return;
    }
    const std::filesystem::path file = m_programFolder / std::string(fileName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return;
    }
    stop();
    try {
        // The stream plays on the media backend's own threads; keeping the reference keeps it playing.
        m_current = Gtk::MediaFile::create_for_filename(file.string());
        m_current->play();
    } catch (...) {
        logHandlerFailure("a sound's start");
        m_current.reset();
        return;
    }
    // Emitted last, so a handler that calls stop() already acts on the new sound.
    m_started.emit(std::string(fileName));
}

void SoundPlayer::stop()
{
    if (m_current) {
        m_current->pause();
        m_current->clear();
        m_current.reset();
    }
}

} // namespace zoobrix
