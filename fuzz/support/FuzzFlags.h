#pragma once
// libFuzzer flags for targets that keep an engine or a script runtime.
#include <cstring>
#include <vector>

// Flags the targets whose engine or script runtime lives for the whole run
// take unless the command line gives them:
// - detect_leaks=0: the engine keeps caches, history and script objects
//   (the script heap mallocs blocks of its own) from one input to the next,
//   so libFuzzer's per-input leak check (a second run and a scan of the
//   whole heap whenever an input allocated more than it freed) finds only
//   that growth, and took four fifths of the run's time (nineteen
//   twentieths for the polygon walls). The sanitizer's leak check at exit
//   still runs.
// - entropic_feature_frequency_threshold=16: a page load or a world step
//   reaches some ten thousand features; with the default of 255 nearly all
//   of them stay rare through a short run, and libFuzzer searched its list of
//   rare features for every feature of every input (a quarter of the run's
//   time). Features seen 16 times leave the list; the schedule still favours
//   inputs that reach rare ones.
// A target that keeps no state from one input to the next but reaches as
// many features (the ad client's readers) defines ZQX_FUZZ_LEAK_CHECK
// before including this: it keeps the per-input leak check and takes only
// the rare-feature threshold.
// A target whose first input would set up something slow (the system's
// font list takes seconds under the sanitizer on a busy machine, past the
// fuzz runs' 10 s time-out) defines ZQXFuzzWarmUp to do it here, before
// any input is timed.
extern "C" __attribute__((weak)) void ZQXFuzzWarmUp();

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (ZQXFuzzWarmUp) ZQXFuzzWarmUp();
#ifdef ZQX_FUZZ_LEAK_CHECK
    static char detectLeaks[] = "-detect_leaks=1";
#else
    static char detectLeaks[] = "-detect_leaks=0";
#endif
    static char rareBelow[] = "-entropic_feature_frequency_threshold=16";
    static std::vector<char*> args(*argv, *argv + *argc);
    for (char* flag : {detectLeaks, rareBelow}) {
        const size_t name = std::strchr(flag, '=') - flag + 1;
        bool given = false;
        for (char* a : args)
            given = given || std::strncmp(a, flag, name) == 0;
        if (!given) args.insert(args.begin() + (args.empty() ? 0 : 1), flag);
    }
    *argc = static_cast<int>(args.size());
    args.push_back(nullptr);
    *argv = args.data();
    return 0;
}
