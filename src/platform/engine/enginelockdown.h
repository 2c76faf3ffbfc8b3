#pragma once

namespace zoobrix {

// The browser engine's machine-wide lockdown switch for this program, written once when the main
// window starts. On Windows this is a registry value that puts the embedded engine into its
// local-machine lockdown. The engine we embed keeps no machine-wide switch of this kind, so there is
// nothing to write and the call does nothing; it stays as the one place that owns the step.
class EngineLockdown
{
public:
    static void write();
};

} // namespace zoobrix
