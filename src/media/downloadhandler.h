#pragma once

#include "filter/gateservices.h"

#include <memory>
#include <string>

namespace zoobrix {

struct ProgramState;
class FilterRules;
class AddressList;
class MainWindowHost;

// What the main window does with a download that was taken over: an address the lists block is
// signalled "forbidden" and listed among the blocked addresses; any other is probed and offered to the
// media player, and refused with "forbidden2" unless the player takes it. Nothing is ever saved.
class DownloadHandler
{
public:
    DownloadHandler(ProgramState& state, const FilterRules& rules, AddressList& blocked, MediaDecision& media,
                    MainWindowHost& window);

    void onURLstring(const std::string& address);

private:
    void offerToPlayer(const std::string& address, const MediaProbe& probe);

    ProgramState& m_state;
    const FilterRules& m_rules;
    AddressList& m_blocked;
    MediaDecision& m_media;
    MainWindowHost& m_window;
    // Probe answers that arrive after the handler is gone find this expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace zoobrix
