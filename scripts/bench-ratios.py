#!/usr/bin/env python3
"""Runs every bench of a bench build (medians of several repetitions, CPU
time) and prints the engine against its peer as a table of ratios.

    scripts/bench-ratios.py build-bench/bench [repetitions]

speed: the peer's time over the engine's (above 1: the engine is faster).
cost:  the engine's time over the peer's (below 1: the engine is cheaper).
A benchmark name followed by ":counter" compares that counter (resident
memory, say) in place of the times. A bench that fixes its repetitions at
one gives its one run in place of a median.
"""
import glob
import json
import os
import subprocess
import sys
import tempfile

# (line, bench binary, engine benchmark, peer benchmark, kind, goal). The
# download benches report their CPU time as their (manual) time.
PAIRS = [
    ("Unit map step, 200 moving units (peer: a plain list stepped)", "unit_map",
     "BM_GridMapStep", "BM_PlainListStep", "cost", ""),
    ("Unit map range query, 200 units (peer: a plain list scanned)", "unit_map",
     "BM_GridMapRangeQuery", "BM_PlainListRangeQuery", "speed", ">= 1.0"),
    ("Bullets step, 2,000 against 200 units (peer: a plain loop over every unit)", "bullets",
     "BM_BulletSystemStep", "BM_PlainLoopStep", "speed", ">= 1.0"),
    ("XML parse into a tree, 1 MB (peer: expat building a tree)", "xml",
     "BM_ZqxParse/1048576", "BM_ExpatTree/1048576", "speed", ">= 1.0"),
    ("XML parse into a tree, 4 MB (peer: expat building a tree)", "xml",
     "BM_ZqxParse/4194304", "BM_ExpatTree/4194304", "speed", ">= 1.0"),
    ("XML parse, 1 MB (peer: expat callbacks only)", "xml",
     "BM_ZqxParse/1048576", "BM_ExpatParse/1048576", "speed", ""),
    ("SHA-1, 1 MB (peer: OpenSSL)", "sha1",
     "BM_ZQXSHACode/1048576", "BM_OpenSSL_SHA1/1048576", "speed", ">= 0.5"),
    ("SHA-1, 64 bytes (peer: OpenSSL)", "sha1",
     "BM_ZQXSHACode/64", "BM_OpenSSL_SHA1/64", "speed", ">= 0.5"),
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
    ("Glyph cache hits (peer: FreeType's cache)", "glyph_cache",
     "BM_GlyphCacheHits", "BM_FreeTypeCacheHits", "speed", ">= 1.0"),
    ("Glyph rendering (peer: plain FreeType)", "glyph_cache",
     "BM_EngineRendersEachGlyph", "BM_FreeTypeRendersEachGlyph", "speed", ""),
    ("3D scene draw, 200 nodes, GL calls recorded (peer: plain push/multiply/draw loop)", "node_draw",
     "BM_SceneGraphDraw200", "BM_PlainLoopDraw200", "cost", ""),
    ("Mesh record decoding, 4096 vertices (peer: copying the bytes only)", "mesh_record",
     "BM_MeshRecord/4096", "BM_CopyBytesOnly/4096", "cost", ""),
    ("HTTP CPU per downloaded byte, 20 MB (peer: libcurl, growing buffer)", "http_download",
     "BM_HubDownload20MB/iterations:3/manual_time", "BM_CurlDownload20MB/manual_time", "cost", "<= 5"),
    ("HTTP CPU per downloaded byte, 20 MB (peer: libcurl, reserved warm buffer)", "http_download",
     "BM_HubDownload20MB/iterations:3/manual_time", "BM_CurlDownloadReserved20MB/manual_time", "cost", ""),
    ("Particle frame, 5,000 live, GL recorded (peer: plain vector sorted by depth)", "particles",
     "BM_ParticleSysFrame", "BM_PlainVectorFrame", "cost", ""),
    ("Terrain height lookup, 256 x 256 map (peer: float bilinear with modulo wrap)", "terrain_heights",
     "BM_TerrainHeightAt", "BM_FloatHeightAt", "speed", ""),
    ("Terrain mesh rebuilt and drawn per cell crossed, 256 x 256 map (peer: full-resolution grid of the clip area)",
     "terrain_mesh", "BM_TerrainLODCrossingCells", "BM_PlainGridCrossingCells", "speed", ""),
    ("Text layout, one unbroken word of 1,000,000 characters, time per character (peer: a 10,000-character word)",
     "text_layout", "BM_TextLayoutOneWord/1000000:per_unit", "BM_TextLayoutOneWord/10000:per_unit",
     "cost", "<= 2"),
    ("Mesh built face by face, 1,000,000 faces, time per face (peer: 10,000 faces)", "mesh_build",
     "BM_MeshBuildFaceByFace/1000000:per_unit", "BM_MeshBuildFaceByFace/10000:per_unit",
     "cost", "<= 2"),
    ("Sample level frame, engine CPU, GL and 2D calls recorded (peer: the same frame drawn by llvmpipe)", "level_frame",
     "BM_LevelFrame_Recorded/iterations:60/process_time", "BM_LevelFrame_Llvmpipe/iterations:60/process_time",
     "cost", ""),
    ("Sample menu frame drawn by llvmpipe, process CPU (peer: an empty page drawn the same way)", "level_frame",
     "BM_MenuFrame_Llvmpipe/iterations:60/process_time", "BM_EmptyPageFrame_Llvmpipe/iterations:60/process_time",
     "cost", ""),
    ("Sample level, resident memory after 300 frames (peer: the engine on an empty page)", "level_frame",
     "BM_ResidentMemory/iterations:1/repeats:1:rss_level_mb",
     "BM_ResidentMemory/iterations:1/repeats:1:rss_empty_page_mb", "cost", ""),
]


def run(binary, reps, out):
    args = [binary, "--benchmark_out=" + out, "--benchmark_out_format=json",
            "--benchmark_repetitions=%d" % reps, "--benchmark_report_aggregates_only=true"]
    return subprocess.call(args)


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
        into[b["run_name"]] = b["real_time" if manual else "cpu_time"]
        for key, value in b.items():
            if isinstance(value, (int, float)) and not isinstance(value, bool):
                into[b["run_name"] + ":" + key] = value
    single.update(found)
    return single


def main():
    folder = sys.argv[1]
    reps = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    times = {}
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        for binary in sorted(glob.glob(os.path.join(folder, "bench_*"))):
            if not os.access(binary, os.X_OK):
                continue
            stem = os.path.basename(binary)[len("bench_"):]
            out = os.path.join(tmp, stem + ".json")
            if run(binary, reps, out) != 0:
                failed = True
                continue
            times[stem] = medians(out)
    print()
    print("| Measure | Kind | Ratio | Goal |")
    print("|---|---|---|---|")
    for line, stem, engine, peer, kind, goal in PAIRS:
        t = times.get(stem, {})
        if engine not in t or peer not in t:
            ratio = "not measured"
        elif kind == "speed":
            ratio = "%.2fx" % (t[peer] / t[engine])
        else:
            ratio = "%.2fx" % (t[engine] / t[peer])
        print("| %s | %s | %s | %s |" % (line, kind, ratio, goal))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
