// zqx: runs the ZQX engine on an application bundle (see --help).
#include <cstdio>
#include <string>

#include "PlatformInfo.h"
#include "ZQXAppDelegate.h"
#include "ZQXShellOptions.h"

int main(int argc, char** argv) {
    ZQXShellOptions options;
    std::string error;
    // When Parse fails, its error is reported with status 2 before help is looked at, so the usage
    // text appears only if the whole command line was accepted.
    if (options.Parse(argc, argv, ZQX_SAMPLE_BUNDLE, PlatformInfo::DefaultDataHome("zqx"), &error) != 0) {
        std::fprintf(stderr, "zqx: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(ZQXShellOptions::Usage().c_str(), stdout);
        return 0;
    }
    ZQXAppDelegate delegate;
    return delegate.Run(options);
}
