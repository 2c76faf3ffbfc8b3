#include "platform/toolkitsetup.h"

#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace zoobrix {
namespace {

constexpr std::array<const char*, 3> variables = {"GSK_RENDERER", "GDK_DEBUG",
                                                  "WEBKIT_DISABLE_DMABUF_RENDERER"};
using Values = std::array<std::optional<std::string>, variables.size()>;

struct DrawingCase
{
    const char* name;
    Values before;
    Values after;
};

class ToolkitSetupTest : public ::testing::TestWithParam<DrawingCase>
{
protected:
    void SetUp() override
    {
        for (std::size_t i = 0; i < variables.size(); ++i) {
            if (const char* value = std::getenv(variables[i])) {
                m_saved[i] = value;
            }
        }
    }
    void TearDown() override { set(m_saved); }

    static void set(const Values& values)
    {
        for (std::size_t i = 0; i < variables.size(); ++i) {
            if (values[i]) {
                setenv(variables[i], values[i]->c_str(), 1);
            } else {
                unsetenv(variables[i]);
            }
        }
    }

private:
    Values m_saved;
};

TEST_P(ToolkitSetupTest, WhatTheUserSetIsKept)
{
    set(GetParam().before);
    useSoftwareWindowDrawing();
    for (std::size_t i = 0; i < variables.size(); ++i) {
        const char* value = std::getenv(variables[i]);
        EXPECT_EQ(value ? std::optional<std::string>(value) : std::nullopt, GetParam().after[i])
            << variables[i];
    }
}

const std::nullopt_t none = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Environments, ToolkitSetupTest,
    ::testing::Values(
        DrawingCase{"NothingSet", {none, none, none}, {"cairo", "gl-disable", "1"}},
        DrawingCase{"OtherDebugFlags", {none, "events", none}, {"cairo", "events,gl-disable", "1"}},
        DrawingCase{"GpuRendererChosen", {"gl", none, none}, {"gl", none, none}},
        DrawingCase{"GlNamedInDebug", {none, "gl-prefer-gl", none}, {"cairo", "gl-prefer-gl", none}},
        DrawingCase{"DmabufRendererAskedFor", {none, none, "0"}, {"cairo", "gl-disable", "0"}}),
    [](const ::testing::TestParamInfo<DrawingCase>& c) { return std::string(c.param.name); });

} // namespace
} // namespace zoobrix
