#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace zoobrix::test {

// The display tests' surroundings: GTK set up once on the virtual display, with every folder the
// toolkit and the web engine use (cache, data, configuration, runtime) in a temporary folder of the test
// run, settings kept in memory, and every web request sent to a proxy address where nothing listens, so
// that no test reaches any outside address.
const std::filesystem::path& gtkScratchFolder();

// Runs the main loop until done() holds or deadline has passed. Returns done().
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline);

// Runs the main loop for the given time.
void runFor(std::chrono::milliseconds time);

} // namespace zoobrix::test
