#pragma once

namespace zoobrix {

// The states of the status indicator: the picture that tells the child whether the page is fine.
enum class StatusState
{
    ready,
    forbidden,
    loading,
    broken,
    forbidden2
};

} // namespace zoobrix
