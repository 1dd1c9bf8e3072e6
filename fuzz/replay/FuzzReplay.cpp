// The replay driver: a fuzz target's entry point run once over each file of
// the folders (or the files) its command line names, as libFuzzer runs a
// corpus, but built with the normal compiler, so every build compiles every
// target and CTest runs each over its seeds (fuzz_replay_<name>). A seed
// that crashes or trips the sanitizer fails the run; so does a command line
// that names no input, which would hide a misnamed corpus folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// The files a command-line argument names: itself, or a folder's files
// (not its sub-folders) in name order, so a replay runs the same way
// every time.
std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& given) {
    std::vector<std::filesystem::path> inputs;
    std::error_code error;
    if (!std::filesystem::is_directory(given, error)) {
        if (std::filesystem::is_regular_file(given, error)) inputs.push_back(given);
        return inputs;
    }
    for (const auto& entry : std::filesystem::directory_iterator(given, error))
        if (entry.is_regular_file(error)) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

} // namespace

int main(int argc, char** argv) {
    // The targets' own set-up (warm-ups); the libFuzzer flags it adds to
    // the command line are skipped below with any other flag.
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    size_t ran = 0;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') continue;
        const std::vector<std::filesystem::path> inputs = InputsOf(argv[i]);
        if (inputs.empty()) {
            std::fprintf(stderr, "replay: no input in %s\n", argv[i]);
            return 1;
        }
        for (const std::filesystem::path& input : inputs) {
            std::ifstream in(input, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
            if (!in.eof() && in.fail()) {
                std::fprintf(stderr, "replay: cannot read %s\n", input.c_str());
                return 1;
            }
            // A block of exactly the input's size, as libFuzzer hands it, so
            // the sanitizer sees a read past its end.
            std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size()]);
            std::copy(bytes.begin(), bytes.end(), data.get());
            std::fprintf(stderr, "replay: %s (%zu bytes)\n", input.c_str(), bytes.size());
            LLVMFuzzerTestOneInput(data.get(), bytes.size());
            ++ran;
        }
    }
    if (!ran) {
        std::fprintf(stderr, "replay: no input named (usage: %s SEED-FOLDER-OR-FILE...)\n", argv[0]);
        return 1;
    }
    std::fprintf(stderr, "replay: %zu inputs ran clean\n", ran);
    return 0;
}
