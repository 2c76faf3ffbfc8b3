#include "common/programsettings.h"

#include "common/inifile.h"

namespace zoobrix {

ProgramSettings ProgramSettings::load(const std::filesystem::path& programFolder)
{
    if (programFolder.empty()) {
        // The program folder is unknown; a file of that name in the current folder is not ours.
        return ProgramSettings();
    }
    return fromIni(IniFile::load(programFolder / std::string(fileName)));
}

ProgramSettings ProgramSettings::fromIni(const IniFile& ini)
{
    ProgramSettings settings;
    if (auto value = ini.value(hostsSection, "makerSiteHost")) {
        settings.m_makerSiteHost = std::move(*value);
    }
    if (auto value = ini.value(hostsSection, "productSiteHost")) {
        settings.m_productSiteHost = std::move(*value);
    }
    if (auto value = ini.value(hostsSection, "shortenerHost")) {
        settings.m_shortenerHost = std::move(*value);
    }
    if (auto value = ini.value(updatesSection, "expectedPublisher")) {
        settings.m_expectedPublisher = std::move(*value);
    }
    return settings;
}

} // namespace zoobrix
