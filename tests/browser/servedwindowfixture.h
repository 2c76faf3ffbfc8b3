#pragma once

#include "support/webserver.h"
#include "windowfixture.h"

#include <cstdlib>
#include <memory>

namespace zoobrix::test {

// The main window with the test web server as the proxy of every host name: the pages of site() are what
// the window reaches. Needs ZOOBRIX_PYTHON and ZOOBRIX_TEST_SERVER (see tests/browser/CMakeLists.txt).
class ServedWindowTest : public WindowTest
{
protected:
    virtual SiteMap site() const = 0;

    void SetUp() override
    {
        m_server =
            std::make_unique<WebServer>(ZOOBRIX_PYTHON, ZOOBRIX_TEST_SERVER, m_root / "server", site());
        ASSERT_TRUE(m_server->ready());
        setenv("http_proxy", m_server->proxyAddress().c_str(), 1);
        setenv("https_proxy", m_server->proxyAddress().c_str(), 1);
        WindowTest::SetUp();
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        // Later tests of the run reach nothing again.
        setenv("http_proxy", "http://127.0.0.1:1", 1);
        setenv("https_proxy", "http://127.0.0.1:1", 1);
    }

    std::unique_ptr<WebServer> m_server;
};

} // namespace zoobrix::test
