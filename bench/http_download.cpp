// A 20 MB download from a local nginx through the engine's HTTP hub, in
// frames of the engine, beside libcurl fetching the same file in the same
// run. The hub hands over at most 10240 bytes per frame by design, so the
// comparison is CPU time for the same bytes, not wall time: every thread of
// the process, less what the bench's own frame loop spends between frames
// (its sleeps stand for the rest of a game's frame). The reported time of
// both is that CPU time; the counters show bytes and engine time per frame.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "BenchInterleavedMain.h"
#include "HttpTestEngine.h"
#include "NginxServer.h"

namespace {

const size_t kSize = 20 * 1024 * 1024;

NginxServer* Server() {
    static std::unique_ptr<NginxServer> server;
    if (!server) {
        server.reset(new NginxServer);
        std::string body(kSize, '\0');
        uint32_t x = 88172645u;
        for (size_t i = 0; i < kSize; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            body[i] = static_cast<char>(x);
        }
        server->Put("big.bin", body);
        if (!server->Start()) server.reset();
    }
    return server.get();
}

double CpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

class Sink : public ZQXHttpHubListener {
public:
    int iEnded = 0;
    int iStatus = 0;
    size_t iBytes = 0;
    int OnHttpOpen(ZQXHttpHubStub*) override { return 0; }
    int OnHttpError(ZQXHttpHubStub*) override { return iEnded = -1; }
    int OnHttpCancel(ZQXHttpHubStub*) override { return iEnded = -1; }
    int OnHttpDone(ZQXHttpHubStub* stub) override {
        iStatus = stub->GetStatusCode();
        iBytes = static_cast<size_t>(static_cast<ZQXGenHttpHubStub*>(stub)->iContent.iBufSize);
        iEnded = 1;
        return 0;
    }
};

void BM_HubDownload20MB(benchmark::State& state) {
    NginxServer* nginx = Server();
    if (!nginx) {
        state.SkipWithError("nginx is not installed or did not start");
        return;
    }
    HttpTestRig rig;
    // What a frame costs the engine with no download running.
    double idle = 0;
    for (int i = 0; i < 200; ++i) {
        const double c0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        rig.Frame();
        idle += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - c0;
        ZQXThread::After(1);
    }
    state.counters["idle_frame_us"] = idle / 200 * 1e6;
    for (auto _ : state) {
        Sink sink;
        rig.Hub()->Request(ZQXString(nginx->URL("/big.bin").c_str()), &sink, 0, 0, 1, 0);
        long frames = 0;
        std::chrono::nanoseconds engine{0};
        double inFrames = 0;
        const double process0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double thread0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        while (!sink.iEnded) {
            auto t0 = std::chrono::steady_clock::now();
            const double c0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            rig.Frame();
            inFrames += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - c0;
            engine += std::chrono::steady_clock::now() - t0;
            ++frames;
            ZQXThread::After(1); // the rest of a frame, spent elsewhere
        }
        const double outsideFrames = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0 - inFrames;
        const double total = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0 - outsideFrames;
        state.SetIterationTime(total);
        state.counters["cpu_ms_in_frames"] = inFrames * 1e3;
        state.counters["cpu_ms_elsewhere"] = (total - inFrames) * 1e3;
        if (sink.iEnded != 1 || sink.iBytes != kSize) {
            state.SkipWithError("download failed");
            return;
        }
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["bytes_per_frame"] = static_cast<double>(kSize) / frames;
        state.counters["engine_us_per_frame"] =
            std::chrono::duration<double, std::micro>(engine).count() / static_cast<double>(frames);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_HubDownload20MB)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

size_t Collect(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

// Into one buffer reserved for the whole body, as the hub receives a body
// of known length: after the first download both sides' 20 MB blocks come
// back from the same heap.
void BM_CurlDownloadReserved20MB(benchmark::State& state) {
    NginxServer* nginx = Server();
    if (!nginx) {
        state.SkipWithError("nginx is not installed or did not start");
        return;
    }
    CURL* curl = curl_easy_init();
    std::string url = nginx->URL("/big.bin");
    for (auto _ : state) {
        const double process0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        std::string body;
        body.reserve(kSize);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip,deflate");
        if (curl_easy_perform(curl) != CURLE_OK || body.size() != kSize) {
            state.SkipWithError("curl download failed");
            break;
        }
        state.SetIterationTime(CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0);
    }
    curl_easy_cleanup(curl);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}
BENCHMARK(BM_CurlDownloadReserved20MB)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
