// Unpacking a widget-like package of many small files: ZQXZip against libzip
// (reading each entry and writing it out with stdio) on the same archive.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <zip.h>

#include "ZQXZip.h"

namespace fs = std::filesystem;

namespace {

// 40 folders of 50 files give 2000 files. The archive's builder, the check and the item count all
// use these two numbers, so they change together.
constexpr int kFolders = 40;
constexpr int kFilesPerFolder = 50;

// Text depends only on i, so each run packs the same bytes. Whole lines are added until the size
// reaches 1000 + (i * 37) % 3000: file 100 stops at the first line end at or past 1700 bytes.
std::string Content(int i) {
    std::string s;
    for (int k = 0; s.size() < 1000u + (i * 37) % 3000; ++k) {
        s += "item " + std::to_string(i) + " line " + std::to_string(k) + " value " +
             std::to_string((i * 7919 + k * 104729) % 100003) + "\n";
    }
    return s;
}

// The archive, written once per run with libzip: folder entries, then
// deflated files in them.
struct Archive {
    std::string dir;
    std::string path;
    std::vector<std::string> contents; // kept alive until zip_close

    Archive() {
        // mkdtemp fills in the X's in place, so the template has to be a writable array; dir then
        // takes its own copy.
        char tmpl[] = "/tmp/zqx-bench-unzip-XXXXXX";
        dir = mkdtemp(tmpl);
        path = dir + "/package.uwp";
        int err = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        // The sources added below point into these strings without copying them, so room for all
        // 2000 is taken first and no string moves as the vector grows.
        contents.reserve(kFolders * kFilesPerFolder);
        for (int f = 0; f < kFolders; ++f) {
            std::string folder = "assets" + std::to_string(f);
            zip_dir_add(z, folder.c_str(), ZIP_FL_ENC_UTF_8);
            for (int k = 0; k < kFilesPerFolder; ++k) {
                // File 7 of folder 3 is number 157; Unpacked uses the same formula to find the
                // expected contents.
                int i = f * kFilesPerFolder + k;
                contents.push_back(Content(i));
                zip_source_t* src = zip_source_buffer(z, contents.back().data(), contents.back().size(), 0);
                std::string name = folder + "/file" + std::to_string(k) + ".js";
                zip_int64_t idx = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
                zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 6);
            }
        }
        // libzip reads the buffers, deflates and writes the archive only here, so a failure leaves
        // nothing to measure.
        if (zip_close(z) != 0) std::abort();
    }
    ~Archive() { fs::remove_all(dir); }
};

// Built on the first call, which RunUnpack makes before its timed loop, and removed with its
// folder at program exit.
const Archive& TheArchive() {
    static Archive archive;
    return archive;
}

// What a user of libzip would write to unpack an archive into a folder.
bool LibzipUnpack(const std::string& archive, const std::string& folder) {
    int err = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &err);
    if (!z) return false;
    std::vector<char> buf(32768);
    bool ok = true;
    zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n && ok; ++i) {
        std::string name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
        std::string out = folder + "/" + name;
        // A trailing slash marks a folder entry. These stand before their files in the archive, so
        // the folder exists by the time fopen needs it.
        if (name.back() == '/') {
            fs::create_directories(out);
            continue;
        }
        zip_file_t* in = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        FILE* f = in ? std::fopen(out.c_str(), "wb") : nullptr;
        ok = in && f;
        for (zip_int64_t got; ok && (got = zip_fread(in, buf.data(), buf.size())) > 0;) {
            ok = std::fwrite(buf.data(), 1, static_cast<size_t>(got), f) == static_cast<size_t>(got);
        }
        if (f) std::fclose(f);
        if (in) zip_fclose(in);
    }
    zip_close(z);
    return ok;
}

// The unpacked folder holds every file of the archive with its contents,
// and nothing else.
bool Unpacked(const Archive& a, const std::string& out) {
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out))
        files += entry.is_regular_file();
    if (files != a.contents.size()) return false;
    for (int f = 0; f < kFolders; ++f)
        for (int k = 0; k < kFilesPerFolder; ++k) {
            const std::string name = out + "/assets" + std::to_string(f) + "/file" + std::to_string(k) + ".js";
            const std::string& want = a.contents[size_t(f * kFilesPerFolder + k)];
            std::FILE* in = std::fopen(name.c_str(), "rb");
            if (!in) return false;
            // One byte of room beyond the expected size exposes a file that is too long: with 1700
            // bytes wanted, a longer file yields 1701 and compares unequal.
            std::string got(want.size() + 1, '\0');
            got.resize(std::fread(&got[0], 1, got.size(), in));
            std::fclose(in);
            if (got != want) return false;
        }
    return true;
}

template <typename Unpack> void RunUnpack(benchmark::State& state, Unpack unpack) {
    const Archive& a = TheArchive();
    std::string out = a.dir + "/out";
    for (auto _ : state) {
        // Emptying the output folder stays off the clock, and every iteration creates its files
        // afresh. The last iteration's output remains for the check after the loop.
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        if (!unpack(a.path, out)) {
            state.SkipWithError("unpacking failed");
            break;
        }
    }
    // Skipped after a failed unpack, so the first error message stands.
    if (!state.error_occurred() && !Unpacked(a, out)) state.SkipWithError("the unpacked files differ from the archive's");
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
    // Bytes are counted as the compressed archive's size, not the unpacked size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(a.path)));
    fs::remove_all(out);
}

void BM_ZQXZipUnzipFileToFolder(benchmark::State& state) {
    RunUnpack(state, [](const std::string& archive, const std::string& folder) {
        // UnzipFileToFolder returns 0 on success, turned here into the bool RunUnpack expects.
        return ZQXZip::UnzipFileToFolder(ZQXString(archive.c_str()), ZQXString(folder.c_str())) == 0;
    });
}
BENCHMARK(BM_ZQXZipUnzipFileToFolder)->Unit(benchmark::kMillisecond);

void BM_LibzipUnpack(benchmark::State& state) {
    RunUnpack(state, LibzipUnpack);
}
BENCHMARK(BM_LibzipUnpack)->Unit(benchmark::kMillisecond);

} // namespace
