#!/usr/bin/env python3
"""Runs every bench of a bench build (medians of several repetitions, CPU
time) and prints the engine against its peer as a table of ratios.

    scripts/bench-ratios.py build-bench/bench [repetitions] [rounds]

Every bench binary runs once a round, round after round (3 by default), and
the machine's load average is sampled throughout and printed above the
table. A line's engine and peer figures are the medians over the rounds,
its ratio the median of the rounds' ratios, each round's ratio is shown, and
it reads "met" only when every round met its goal.

speed: the peer's time over the engine's (above 1: the engine is faster).
cost:  the engine's time over the peer's (below 1: the engine is cheaper).
rate:  the engine's counter over the peer's, for counters where more is
       better, such as frames shown per second (above 1: the engine does more).
A benchmark name followed by ":counter" compares that counter (resident
memory, say) in place of the times. A bench that fixes its repetitions at
one gives its one run in place of a median.

One table: bench, engine, peer, ratio, each round's ratio, goal, met. A goal ">= x" or "<= x"
bounds the ratio; "engine <= x ms" bounds the engine's own time, and
"engine <= x" the engine's counter. A growth
line (kind "growth") compares a bench at a large N with the same bench at a
small N scaled up linearly: 1.00x is linear growth.
"""
import glob
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

# (line, bench binary, engine benchmark, peer benchmark, kind, goal). The
# download benches report their CPU time as their (manual) time.
PAIRS = [
    ("Unit map step, 200 moving units (peer: a plain list stepped)", "unit_map",
     "BM_GridMapStep", "BM_PlainListStep", "cost", ""),
    ("Unit map range query, 200 units (peer: a plain list scanned)", "unit_map",
     "BM_GridMapRangeQuery", "BM_PlainListRangeQuery", "speed", ">= 1.0"),
    ("Bullets step, 2,000 against 200 units (peer: a plain uniform grid, same shots and hits)", "bullets",
     "BM_BulletSystemStep/2000", "BM_PlainGridStep/2000", "speed", ">= 1.0"),
    ("Bullets step, 2,000 in flight (peer: 200 in flight x 10)", "bullets",
     "BM_BulletSystemStep/2000", "BM_BulletSystemStep/200*10", "growth", "<= 2"),
    ("Resource requests, 60,000 names queued and started (peer: a std::deque FIFO and a hash set)", "res_queue",
     "BM_ResLibDistinctRequests/60000", "BM_PlainDequeRequests/60000", "cost", ""),
    ("Resource requests, 60,000 names (peer: 6,000 x 10)", "res_queue",
     "BM_ResLibDistinctRequests/60000", "BM_ResLibDistinctRequests/6000*10", "growth", "<= 2.5"),
    ("Resource requests, 200,000 on one resource, a seventh withdrawn (peer: 20,000 x 10)", "res_queue",
     "BM_ResLibRequestsOnOneResource/200000", "BM_ResLibRequestsOnOneResource/20000*10", "growth", "<= 2"),
    ("HTTP requests, 100,000 waiting, nine in ten for a held machine (peer: a std::deque FIFO)", "http_wait_line",
     "BM_HttpWaitLineTakes/100000", "BM_PlainDequeTakes/100000", "cost", ""),
    ("HTTP requests, 200,000 waiting (peer: 100,000 x 2)", "http_wait_line",
     "BM_HttpWaitLineTakes/200000", "BM_HttpWaitLineTakes/100000*2", "growth", "<= 1.6"),
    ("Social answer of 300,000 distinct elements (peer: expat into a hash map)", "social_answers",
     "BM_SocialAnswerRead/300000", "BM_PlainExpatMap/300000", "cost", "<= 4"),
    # Quadratic growth reads 3; expat alone grows some 2x here (its table
    # of element names outgrows the caches), the peer as much.
    ("Social answer, 100,000 to 300,000 distinct elements", "social_answers",
     "BM_SocialAnswerRead/300000", "BM_SocialAnswerRead/100000*3", "growth", "<= 2.5"),
    ("XML parse into a tree, 1 MB (peer: expat building the same tree in an arena)", "xml",
     "BM_ZqxParse/1048576", "BM_ExpatTree/1048576", "speed", ">= 1.0"),
    ("XML parse into a tree, 4 MB (peer: expat building the same tree in an arena)", "xml",
     "BM_ZqxParse/4194304", "BM_ExpatTree/4194304", "speed", ">= 1.0"),
    ("XML parse, 1 MB (peer: expat callbacks only)", "xml",
     "BM_ZqxParse/1048576", "BM_ExpatParse/1048576", "speed", ""),
    ("SHA-1, 1 MB (peer: OpenSSL's low-level calls)", "sha1",
     "BM_ZQXSHACode/1048576", "BM_OpenSSL_SHA1LowLevel/1048576", "speed", ">= 1.0"),
    ("SHA-1, 64 bytes (peer: OpenSSL's low-level calls)", "sha1",
     "BM_ZQXSHACode/64", "BM_OpenSSL_SHA1LowLevel/64", "speed", ">= 1.0"),
    ("SHA-1, 1 MB (peer: OpenSSL EVP, digest fetched once)", "sha1",
     "BM_ZQXSHACode/1048576", "BM_OpenSSL_EVPFetched/1048576", "speed", ">= 1.0"),
    ("SHA-1, 64 bytes (peer: OpenSSL EVP, digest fetched once)", "sha1",
     "BM_ZQXSHACode/64", "BM_OpenSSL_EVPFetched/64", "speed", ">= 1.0"),
    ("SHA-1, 64 bytes (peer: OpenSSL's one-shot SHA1(), which looks the digest up each call)", "sha1",
     "BM_ZQXSHACode/64", "BM_OpenSSL_SHA1/64", "speed", ""),
    ("Native call: helpers, integer argument (peer: bare native)", "native_call",
     "BM_HelpersInt", "BM_BareInt", "cost", "<= 1.3"),
    ("Native call: helpers, number argument (peer: bare native)", "native_call",
     "BM_HelpersNumber", "BM_BareNumber", "cost", "<= 1.3"),
    ("Native call: ZQXRandom.setSeed(i) (peer: bare twin)", "native_call",
     "BM_EngineSetSeed", "BM_BareSetSeed", "cost", "<= 1.3"),
    ("Native call: getSHACode(text) (peer: bare twin)", "native_call",
     "BM_EngineGetSHACode", "BM_BareGetSHACode", "cost", ""),
    ("Native call: toJSON(object) (peer: bare twin)", "native_call",
     "BM_EngineToJSON", "BM_BareToJSON", "cost", ""),
    ("Blit copy, XRGB8888 (peer: pixman)", "blitters",
     "BM_Copy_ZQX", "BM_Copy_Pixman", "speed", ">= 1.0"),
    ("Alpha blend ARGB8888 over XRGB8888 (peer: pixman)", "blitters",
     "BM_AlphaBlend_ZQX", "BM_AlphaBlend_Pixman", "speed", ">= 1.0"),
    ("Alpha blend ARGB4444 over RGB565 (peer: pixman)", "blitters",
     "BM_AlphaBlend4444to565_ZQX", "BM_AlphaBlend4444to565_Pixman", "speed", ">= 1.0"),
    ("Global alpha XRGB8888 (peer: pixman)", "blitters",
     "BM_GlobalAlpha_ZQX", "BM_GlobalAlpha_Pixman", "speed", ">= 1.0"),
    ("Nearest scaling XRGB8888 x2 (peer: pixman)", "blitters",
     "BM_Scaled_ZQX", "BM_Scaled_Pixman", "speed", ">= 1.0"),
    ("Fill XRGB8888 (peer: pixman)", "blitters",
     "BM_Fill_ZQX", "BM_Fill_Pixman", "speed", ">= 1.0"),
    ("Fill RGB565 (peer: pixman)", "blitters",
     "BM_Fill565_ZQX", "BM_Fill565_Pixman", "speed", ">= 1.0"),
    ("A8 mask in one colour onto XRGB8888, 1024 x 1024 (peer: pixman)", "blitters",
     "BM_MaskA8_ZQX", "BM_MaskA8_Pixman", "speed", ">= 1.0"),
    ("A8 glyphs onto XRGB8888, 1,000 of 16 x 16, one call each (peer: pixman)", "blitters",
     "BM_Glyphs16_ZQX", "BM_Glyphs16_Pixman", "speed", ">= 1.0"),
    ("Unpacking a package of 2,000 small files in 40 folders, contents compared (peer: libzip and stdio)", "unzip",
     "BM_ZQXZipUnzipFileToFolder", "BM_LibzipUnpack", "speed", ">= 1.0"),
    ("Glyph cache hits, misses counted (peer: FreeType's cache)", "glyph_cache",
     "BM_GlyphCacheHits", "BM_FreeTypeCacheHits", "speed", ">= 1.0"),
    ("Glyph rendered by FreeType and copied into a cleared 32 x 32 cell "
     "(peer: FreeType rendering the glyph only)", "glyph_cache",
     "BM_EngineRendersEachGlyph", "BM_FreeTypeRendersEachGlyph", "speed", ""),
    ("3D scene draw, 200 nodes, GL calls counted (peer: plain push/multiply/draw loop)", "node_draw",
     "BM_SceneGraphDraw200", "BM_PlainLoopDraw200", "cost", ""),
    ("Mesh record decoding, 4096 vertices (peer: copying the bytes only)", "mesh_record",
     "BM_MeshRecord/4096", "BM_CopyBytesOnly/4096", "cost", ""),
    ("HTTP download of 20 MB from a local nginx, process CPU of the whole download "
     "(peer: libcurl into a buffer reserved for the body)", "http_download",
     "BM_HubDownload20MB/iterations:3/manual_time", "BM_CurlDownloadReserved20MB/manual_time", "cost", "<= 1.2"),
    ("Particle frame, 5,000 live, GL calls counted (peer: plain vector sorted by depth)", "particles",
     "BM_ParticleSysFrame/5000", "BM_PlainVectorFrame/5000", "cost", ""),
    ("Particle frame, 5,000 live (peer: 500 live x 10)", "particles",
     "BM_ParticleSysFrame/5000", "BM_ParticleSysFrame/500*10", "growth", "<= 2"),
    ("Terrain height lookup, 256 x 256 map (peer: float bilinear, wrap by mask)", "terrain_heights",
     "BM_TerrainHeightAt", "BM_FloatHeightAt", "speed", ""),
    # The plain grid draws other triangles than the level-of-detail mesh: its
    # time stands on a line of its own, not as a peer.
    ("Terrain mesh rebuilt and drawn per cell crossed, 256 x 256 map, level of detail", "terrain_mesh",
     "BM_TerrainLODCrossingCells", "", "time", ""),
    ("Terrain mesh rebuilt and drawn per cell crossed, 256 x 256 map, every cell of the clip area (plain grid)",
     "terrain_mesh", "BM_PlainGridCrossingCells", "", "time", ""),
    ("Text layout, one unbroken word of 16,384 characters, the most a text lays out, time per character (peer: a 1,024-character word)",
     "text_layout", "BM_TextLayoutOneWord/16384:per_unit", "BM_TextLayoutOneWord/1024:per_unit",
     "cost", "<= 2"),
    ("Mesh built face by face, 1,000,000 faces, time per face (peer: 10,000 faces)", "mesh_build",
     "BM_MeshBuildFaceByFace/1000000:per_unit", "BM_MeshBuildFaceByFace/10000:per_unit",
     "cost", "<= 2"),
    ("Sample level frame, engine CPU, GL and 2D calls recorded (peer: the same frame drawn by llvmpipe)", "level_frame",
     "BM_LevelFrame_Recorded/iterations:60/process_time", "BM_LevelFrame_Llvmpipe/iterations:60/process_time",
     "cost", ""),
    ("Sample level frame drawn by llvmpipe, process CPU (peer: a plain Mesa program replaying that frame's GL calls)",
     "level_frame", "BM_LevelFrame_Llvmpipe/iterations:60/process_time",
     "BM_LevelFrame_MesaPeer/iterations:60/process_time", "cost", "<= 1.3"),
    ("Sample menu frame drawn by llvmpipe, process CPU (peer: a page holding only its background, "
     "which is a clear, drawn the same way)", "level_frame",
     "BM_MenuFrame_Llvmpipe/iterations:60/process_time", "BM_EmptyPageFrame_Llvmpipe/iterations:60/process_time",
     "cost", ""),
    ("Sample level drawn by llvmpipe, resident memory after 300 frames, MB "
     "(peer: the engine drawing an empty page the same way)", "level_frame",
     "BM_ResidentMemory/iterations:1/repeats:1:rss_level_mb",
     "BM_ResidentMemory/iterations:1/repeats:1:rss_empty_page_mb", "cost", ""),
    ("Sample menu page in a window under Xvfb, CPU per shown frame, zqx and the X server "
     "(peer: a plain SDL + OpenGL ES program's window of the same size, 60 Hz)", "window_frame",
     "BM_WindowMenuFrame_Zqx/iterations:1/manual_time", "BM_WindowFrame_SdlPeer/iterations:1/manual_time",
     "cost", "engine <= 16.7 ms"),
    ("Sample menu page in a window under Xvfb, frames shown per second (peer: the same plain window)",
     "window_frame", "BM_WindowMenuFrame_Zqx/iterations:1/manual_time:fps",
     "BM_WindowFrame_SdlPeer/iterations:1/manual_time:fps", "rate", ">= 0.95"),
    ("Twelve answers inflating to 60 MiB each, most engine-thread CPU of a frame, ms "
     "(peer: the same page, answers of five bytes)", "hostile_frames",
     "BM_TwelveInflatingAnswers/iterations:1/manual_time:frame_cpu_ms",
     "BM_TwelveSmallAnswers/iterations:1/manual_time:frame_cpu_ms", "cost", "engine <= 250"),
    ("Twelve answers inflating to 60 MiB each, longest wall-clock gap a page's 10 ms timer saw, ms "
     "(peer: the same page, answers of five bytes)", "hostile_frames",
     "BM_TwelveInflatingAnswers/iterations:1/manual_time:gap_ms",
     "BM_TwelveSmallAnswers/iterations:1/manual_time:gap_ms", "cost", "engine <= 250"),
    ("Draw calls of the busiest frame of the checked-in match (log-in page, menu, level, pause menu)",
     "draw_calls", "BM_CheckedInMatchDrawCalls/iterations:1:most_draws", "", "time", "engine <= 25"),
    ("Frames of the checked-in match drawing more than 25 calls",
     "draw_calls", "BM_CheckedInMatchDrawCalls/iterations:1:frames_over_25", "", "time", "engine <= 0"),
    ("Start-up to the log-in page's first frame, zqx --headless on the sample bundle, wall ms, "
     "median of alternating pairs (peer: SpiderMonkey and a Mesa context, one clear)",
     "startup", "BM_StartupPairs/iterations:6/manual_time:zqx_ms",
     "BM_StartupPairs/iterations:6/manual_time:bare_ms", "cost", "<= 1.3"),
    ("Start-up to the log-in page's first frame, process CPU ms, median of the same pairs "
     "(peer: the same bare program)",
     "startup", "BM_StartupPairs/iterations:6/manual_time:zqx_cpu_ms",
     "BM_StartupPairs/iterations:6/manual_time:bare_cpu_ms", "cost", ""),
    ("World step, 100 rolling stones, 2.0 cells", "stones_scale",
     "BM_StonesFittedCells/100", "", "time", ""),
    ("World step, 1,000 rolling stones, 2.0 cells (peer: 100 stones x 10)", "stones_scale",
     "BM_StonesFittedCells/1000", "BM_StonesFittedCells/100*10", "growth", "engine <= 4 ms"),
    ("World step, 3,000 rolling stones, 2.0 cells (peer: 1,000 stones x 3)", "stones_scale",
     "BM_StonesFittedCells/3000", "BM_StonesFittedCells/1000*3", "growth", "engine <= 12 ms"),
    ("World step, 3,000 rolling stones, the sample's 4.0 cells (peer: 2.0 cells)", "stones_scale",
     "BM_StonesCoarseCells/3000", "BM_StonesFittedCells/3000", "cost", ""),
]

# Nanoseconds in one of Google Benchmark's time units.
UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def run(binary, reps, out):
    args = [binary, "--benchmark_out=" + out, "--benchmark_out_format=json",
            "--benchmark_repetitions=%d" % reps, "--benchmark_report_aggregates_only=true"]
    return subprocess.call(args)


class LoadSampler:
    """The machine's one-minute load average, read every few seconds while
    the benches run, so the table says how busy the machine was."""

    def __init__(self, every=5.0):
        self.samples = []
        self.every = every
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.loop, daemon=True)

    def read(self):
        try:
            with open("/proc/loadavg") as f:
                self.samples.append(float(f.read().split()[0]))
        except (OSError, ValueError, IndexError):
            pass

    def loop(self):
        while True:
            self.read()
            if self.stop.wait(self.every):
                return

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join()
        self.read()

    def summary(self):
        if not self.samples:
            return "not known"
        ordered = sorted(self.samples)
        return "%.1f to %.1f (median %.1f, %d samples) on %d cores" % (
            ordered[0], ordered[-1], ordered[len(ordered) // 2], len(ordered), os.cpu_count() or 0)


def medians(path):
    with open(path) as f:
        data = json.load(f)
    found = {}
    single = {}  # a bench that fixes its repetitions at one has no median
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        if b.get("aggregate_name") == "median":
            into = found
        elif b.get("run_type") == "iteration":
            into = single
        else:
            continue
        manual = b["run_name"].endswith("manual_time")
        scale = UNITS.get(b.get("time_unit", "ns"), 1.0)
        into[b["run_name"]] = b["real_time" if manual else "cpu_time"] * scale
        for key, value in b.items():
            if isinstance(value, (int, float)) and not isinstance(value, bool):
                into[b["run_name"] + ":" + key] = value
    single.update(found)
    return single


def lookup(times, name):
    """A benchmark's figure; "name*k" is that figure scaled by k."""
    if not name:
        return None
    name, _, factor = name.partition("*")
    value = times.get(name)
    return value * float(factor) if value is not None and factor else value


def is_counter(name):
    """Whether name is "benchmark:counter". A benchmark's own name may hold
    colons too ("BM_x/iterations:60/process_time", "BM_x/repeats:1"), but
    after its last slash only a counter follows a colon with a word.

    >>> is_counter("BM_Frame/iterations:60/process_time"), is_counter("BM_Frame/repeats:1")
    (False, False)
    >>> is_counter("BM_Frame/iterations:1/manual_time:fps"), is_counter("BM_Memory/repeats:1:rss_mb")
    (True, True)
    >>> show("BM_Frame/iterations:1/manual_time", 7449154.2), show("BM_Frame/iterations:1/manual_time:fps", 57.25)
    ('7.45 ms', '57.2')
    """
    last = name.rsplit("/", 1)[-1]
    return ":" in last and not last.rsplit(":", 1)[1].isdigit()


def show(name, value):
    """A figure in its unit: times in s, ms, us or ns; a "per_unit" counter
    is seconds per unit and shows as a time; other counters as they are.

    >>> show("BM_Layout/1000000:per_unit", 2.5e-8), show("BM_Layout/10000:per_unit", 1.25e-5)
    ('25 ns', '12.5 us')
    """
    if value is None:
        return "not measured" if name else ""
    if name.endswith(":per_unit"):
        value *= 1e9
    elif is_counter(name):  # in its own unit
        return "%.1f" % value
    for unit, ns in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if value >= ns:
            return "%.3g %s" % (value / ns, unit)
    return "%.3g ns" % value


def met(goal, ratio, engine):
    """yes or no against the goal; empty when there is none.

    >>> met(">= 1.0", 1.02, 5.0), met("<= 1.3", 1.31, 5.0), met("engine <= 4 ms", None, 3e6), met("", 2.0, 1.0)
    ('yes', 'no', 'yes', '')
    """
    parts = goal.split()
    if not parts:
        return ""
    if parts[0] == "engine":  # "engine <= 4 ms": the engine's own time; "engine <= 25": its counter
        value = engine / UNITS[parts[3]] if engine is not None and len(parts) > 3 else engine
        parts = parts[1:3]
    else:
        value = ratio
    if value is None:
        return "not measured"
    limit = float(parts[1])
    ok = value >= limit if parts[0] == ">=" else value <= limit
    return "yes" if ok else "no"


def median(values):
    ordered = sorted(values)
    n = len(ordered)
    return None if n == 0 else ordered[n // 2] if n % 2 else (ordered[n // 2 - 1] + ordered[n // 2]) / 2


def line_of(rounds, engine, peer, kind, goal):
    """One line's cells from every round's figures: the engine's and the
    peer's medians over the rounds, the median ratio, each round's ratio,
    and "yes" only when every round met the goal.

    >>> line_of([{"e": 1.0, "p": 1.1}, {"e": 1.0, "p": 0.9}], "e", "p", "speed", ">= 1.0")[2:]
    ('1.00x', '1.10, 0.90', 'no (1 of 2 rounds)')
    >>> line_of([{"e": 2.0, "p": 1.0}, {}], "e", "p", "cost", "<= 3")[2:]
    ('2.00x', '2.00, -', 'not measured in every round')
    """
    es, ratios, cells, verdicts = [], [], [], []
    for times in rounds:
        e, p = times.get(engine), lookup(times, peer)
        ratio = None
        if e is not None and p is not None:
            ratio = p / e if kind == "speed" else e / p
            ratios.append(ratio)
        if e is not None:
            es.append(e)
        cells.append("%.2f" % ratio if ratio is not None else "-")
        verdicts.append(met(goal, ratio, e))
    ps = [lookup(t, peer) for t in rounds if lookup(t, peer) is not None]
    ratio = median(ratios)
    e, p = median(es), median(ps)
    if not goal:
        verdict = ""
    elif "not measured" in verdicts:
        verdict = "not measured in every round" if ratios or es else "not measured"
    elif all(v == "yes" for v in verdicts):
        verdict = "yes"
    else:
        verdict = "no (%d of %d rounds)" % (verdicts.count("yes"), len(verdicts))
    return (show(engine, e), show(peer, p), "%.2fx" % ratio if ratio is not None else "",
            ", ".join(cells) if peer else "", verdict)


def main():
    folder = sys.argv[1]
    reps = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    binaries = [b for b in sorted(glob.glob(os.path.join(folder, "bench_*"))) if os.access(b, os.X_OK)]
    rounds = [{} for _ in range(count)]
    failed = False
    started = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
    with tempfile.TemporaryDirectory() as tmp, LoadSampler() as load:
        # Round after round of every bench, so each line's rounds meet
        # different spells of the machine's load.
        for n, times in enumerate(rounds):
            for binary in binaries:
                stem = os.path.basename(binary)[len("bench_"):]
                out = os.path.join(tmp, "%s.%d.json" % (stem, n))
                if run(binary, reps, out) != 0:
                    failed = True
                    continue
                times[stem] = medians(out)
    print()
    print("Started %s; %d rounds of every bench, %d repetitions each (medians); "
          "load average during the run: %s." % (started, count, reps, load.summary()))
    print()
    print("| Bench | Engine | Peer | Ratio | Each round | Goal | Met |")
    print("|---|---|---|---|---|---|---|")
    for line, stem, engine, peer, kind, goal in PAIRS:
        cells = line_of([r.get(stem, {}) for r in rounds], engine, peer, kind, goal)
        print("| %s | %s | %s | %s | %s | %s | %s |" % ((line,) + cells[:4] + (goal, cells[4])))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
