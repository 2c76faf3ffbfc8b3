#pragma once

#include "themes/urllistaccess.h"

namespace zoobrix {

class SubresourceFilter;
class UrlLists;

// The active theme's URL lists in memory as the theme area's editors change them. Saving and loading go
// through the sub-resource filter, so the engine's web processes judge by the lists as they now are.
class ThemeListAccess final : public UrlListAccess
{
public:
    ThemeListAccess(UrlLists& lists, SubresourceFilter& filter) : m_lists(lists), m_filter(filter) {}

    std::size_t size(List list) const override;
    std::string entry(List list, std::size_t index) const override;
    std::size_t add(List list, const std::string& entry) override;
    void replaceAt(List list, std::size_t index, const std::string& entry) override;
    void removeAt(List list, std::size_t index) override;
    void tidyWhitelist() override;
    bool saveUrlLists() override;
    void reloadUrlLists() override;

private:
    UrlLists& m_lists;
    SubresourceFilter& m_filter;
};

} // namespace zoobrix
