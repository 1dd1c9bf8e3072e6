// "download" over the UI environment's real download system.
#include "ServicesFixture.h"

namespace {

class SystemDownloads : public ServicesFixture {
protected:
    void SetUp() override {
        factory.iRealUI = true;
        ServicesFixture::SetUp();
        // Loading an application makes the runtime with the page classes.
        engine->GetUIEnv()->LoadApp(ZQXString("res://none.zml"), 0, 0, 1);
        cx = engine->GetJSCX();
    }
};

TEST_F(SystemDownloads, ABatchComesBackAsItsDownloadItem) {
    EXPECT_EQ("[true, \"0%\"]", Run("var d = System.download(['http://127.0.0.1:9/a.png'], function() {});"
                                    "[Object.getPrototypeOf(d) === DownloadItem, d.getRate()]"));
    EXPECT_EQ("null", Run("System.download('http://127.0.0.1:9/a.png')"));
    // A target outside the writable folders drops every target; the batch
    // still fills the cache.
    EXPECT_EQ("\"0%\"", Run("System.download(['http://127.0.0.1:9/b'], null, null, ['/etc/x']).getRate()"));
    EXPECT_TRUE(log.Has("target outside the writable folders refused"));
    Run("d.cancel()");
    EXPECT_EQ("undefined", Run("d.getRate()"));
}

} // namespace
