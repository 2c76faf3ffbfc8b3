/*
 * Checks how useSoftwareWindowDrawing changes four environment variables, given what was set
 * before and which files a device folder holds. The fixture makes a scratch folder and saves the
 * variables; the test fills the folder, sets the starting values, makes the call and compares the
 * result with the table. TearDown then puts the saved values back, since the environment belongs
 * to the whole process and a later case would otherwise inherit them.
 */
#include "platform/desktop/toolkitsetup.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace zoobrix {
namespace {

// Values are matched to these names by position, so a change of order here means changing the
// before and after lists of the cases too.
constexpr std::array<const char*, 4> variables = {
    "GSK_RENDERER", "GDK_DEBUG", "WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_WEB_RENDER_DEVICE_FILE"};
using Values = std::array<std::optional<std::string>, variables.size()>;

// A value beginning with '@' names a file in the case's device folder.
struct DrawingCase
{
    const char* name;
    Values before;
    Values after;
    std::vector<std::string> devices = {"card0", "renderD128"}; // the files in the device folder
    const char* folder = "";                                    // the device folder, in the scratch folder
};

class ToolkitSetupTest : public ::testing::TestWithParam<DrawingCase>
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zoobrix-dri-XXXXXX").string();
        // mkdtemp writes the unique name over the X characters, so it needs a mutable string, and
        // the path is taken from it afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_devices = pattern;
        for (std::size_t i = 0; i < variables.size(); ++i) {
            // A variable that is not set stays nullopt in m_saved, so TearDown removes it again
            // instead of leaving it empty.
            if (const char* value = std::getenv(variables[i])) {
                m_saved[i] = value;
            }
        }
    }
    void TearDown() override
    {
        set(m_saved);
        std::error_code ec;
        std::filesystem::remove_all(m_devices, ec);
    }

    std::optional<std::string> resolved(const std::optional<std::string>& value) const
    {
        // "@renderD128" becomes the path of renderD128 in the scratch folder. The check for an
        // empty value must come before front().
        if (value && !value->empty() && value->front() == '@') {
            return (m_devices / value->substr(1)).string();
        }
        return value;
    }

    void set(const Values& values) const
    {
        for (std::size_t i = 0; i < variables.size(); ++i) {
            if (values[i]) {
                setenv(variables[i], resolved(values[i])->c_str(), 1);
            } else {
                unsetenv(variables[i]);
            }
        }
    }

    std::filesystem::path m_devices;

private:
    Values m_saved;
};

TEST_P(ToolkitSetupTest, WhatTheUserSetIsKept)
{
    // The devices are ordinary files of one byte: only their names resemble those of real devices.
    for (const std::string& device : GetParam().devices) {
        std::ofstream(m_devices / device).put('\n');
    }
    set(GetParam().before);
    // An empty folder name still means the scratch folder; "gone" names a subfolder that is never
    // created.
    useSoftwareWindowDrawing(m_devices / GetParam().folder);
    for (std::size_t i = 0; i < variables.size(); ++i) {
        const char* value = std::getenv(variables[i]);
        EXPECT_EQ(value ? std::optional<std::string>(value) : std::nullopt, resolved(GetParam().after[i]))
            << variables[i];
    }
}

const std::nullopt_t none = std::nullopt;

// In OtherOnlyRenderNode, renderDx and controlD64 must not count as render nodes, so renderD129 is
// the only one and is expected.
INSTANTIATE_TEST_SUITE_P(
    Environments, ToolkitSetupTest,
    ::testing::Values(
        DrawingCase{"NothingSet", {none, none, none, none}, {"cairo", "gl-disable", "1", "@renderD128"}},
        DrawingCase{"OtherDebugFlags",
                    {none, "events", none, none},
                    {"cairo", "events,gl-disable", "1", "@renderD128"}},
        DrawingCase{"GpuRendererChosen", {"gl", none, none, none}, {"gl", none, none, none}},
        DrawingCase{
            "GlNamedInDebug", {none, "gl-prefer-gl", none, none}, {"cairo", "gl-prefer-gl", none, none}},
        DrawingCase{"DmabufRendererAskedFor", {none, none, "0", none}, {"cairo", "gl-disable", "0", none}},
        DrawingCase{"DeviceChosen",
                    {none, none, none, "/dev/dri/renderD129"},
                    {"cairo", "gl-disable", "1", "/dev/dri/renderD129"}},
        DrawingCase{"OtherOnlyRenderNode",
                    {none, none, none, none},
                    {"cairo", "gl-disable", "1", "@renderD129"},
                    {"card1", "renderD129", "renderDx", "controlD64"}},
        DrawingCase{"SeveralRenderNodes",
                    {none, none, none, none},
                    {"cairo", "gl-disable", "1", none},
                    {"card0", "card1", "renderD128", "renderD129"}},
        DrawingCase{
            "NoRenderNode", {none, none, none, none}, {"cairo", "gl-disable", "1", "@renderD128"}, {"card0"}},
        DrawingCase{"NoDeviceFolder",
                    {none, none, none, none},
                    {"cairo", "gl-disable", "1", "@gone/renderD128"},
                    {},
                    "gone"}),
    [](const ::testing::TestParamInfo<DrawingCase>& c) { return std::string(c.param.name); });

} // namespace
} // namespace zoobrix
