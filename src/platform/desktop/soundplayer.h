#pragma once

#include <filesystem>
#include <gtkmm/mediafile.h>
#include <sigc++/sigc++.h>
#include <string>
#include <string_view>

namespace zoobrix {

// The program's sounds ("klik.wav", "verboden.wav", ...) from the program folder, played asynchronously:
// play() returns at once and nothing ever waits for a sound. A new sound ends the one still playing. A
// sound file that is missing or cannot be played is simply not heard.
class SoundPlayer
{
public:
    explicit SoundPlayer(std::filesystem::path programFolder);
    ~SoundPlayer();

    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Starts the sound file fileName of the program folder. A name that is not a plain file name
    // (empty, a path, "..") plays nothing.
    void play(std::string_view fileName);

    // Ends the sound that is playing, if any.
    void stop();

    // Emitted with the file name each time play() has started a sound that exists.
    sigc::signal<void(const std::string&)>& signalStarted() { return m_started; }

    const std::filesystem::path& programFolder() const { return m_programFolder; }

private:
    std::filesystem::path m_programFolder;
    Glib::RefPtr<Gtk::MediaFile> m_current;
    sigc::signal<void(const std::string&)> m_started;
};

} // namespace zoobrix
