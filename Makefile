# Set-up and everyday commands. `make test` and `make run` work on a fresh
# Debian 12 machine: they install what is missing first.

BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_BENCH?= build-bench
BUILD_FUZZ ?= build-fuzz
BUILD_FILES?= build-nounity
JOBS       ?= $(shell nproc)
# Tests at once: twice the build's jobs. Much of a suite's time is runs of
# the real zqx waiting on their pages' timers, servers and windows, so a
# core holds two; the runs that hold the most memory take a slot each of
# the tree's memory resource (tests/CMakeLists.txt), as many as it holds.
TEST_JOBS  ?= $(shell expr 2 \* $(JOBS))
# TESTS=regex runs only the matching test programs, e.g. make test-asan TESTS='UIPage|ZML'.
TESTS      ?=
# Repetitions of each bench; the ratio table uses their medians. Every bench
# runs once a round, BENCH_ROUNDS rounds one after the other.
BENCH_REPS ?= 5
BENCH_ROUNDS ?= 3
# ccache, when installed, makes rebuilds in several checkouts cheap.
LAUNCHER   := $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Extra CMake settings for the configure steps of `make test` and `make
# test-asan`, e.g. CMAKE_FLAGS=-DZQX_LEAN_DEBUG_INFO=ON (what CI uses).
CMAKE_FLAGS?=

.PHONY: deps configure build tools test build-asan test-asan check-file-by-file run sample-scene guide-assets bench fuzz fuzz-run clean

deps:
	@./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# What `make run` runs: the engine and the tools, not the tests.
tools: configure
	cmake --build $(BUILD) -j $(JOBS) --target zqx zqx-js zqx-fetch zqx-load zqx-scene zqx-model zqx-heightmap

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(TEST_JOBS) --resource-spec-file $(abspath $(BUILD))/tests/test-resources.json $(if $(TESTS),-R '$(TESTS)')

# Same tests under AddressSanitizer and UndefinedBehaviorSanitizer; any
# report fails the run. intercept_tls_get_addr=0: with it the leak checker
# met a bogus dynamic-TLS range at exit (seen after the tile-map pixel tests
# had passed) and crashed ("Tracer caught signal 11").
build-asan: deps
	cmake -S . -B $(BUILD_ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZQX_SANITIZE=ON $(LAUNCHER) $(CMAKE_FLAGS)
	cmake --build $(BUILD_ASAN) -j $(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	ctest --test-dir $(BUILD_ASAN) --output-on-failure -j $(TEST_JOBS) --resource-spec-file $(abspath $(BUILD_ASAN))/tests/test-resources.json $(if $(TESTS),-R '$(TESTS)')

# The libraries' files changed since BASE (default main; BASE=all: every
# file), compiled one by one with the unity build off: a file that needs a
# neighbour of its batch for an include or a `using` fails here.
BASE       ?= main
check-file-by-file: deps
	cmake -S . -B $(BUILD_FILES) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQX_UNITY_BUILD=OFF $(LAUNCHER) $(CMAKE_FLAGS)
	JOBS=$(JOBS) ./scripts/check-file-by-file.sh $(BUILD_FILES) $(BASE)

# The engine on the sample bundle: in a window when there is a display,
# otherwise headless playing the checked-in match, its frames written as
# PNG files and its sound as a WAV file.
run: tools
	@mkdir -p "$(CURDIR)/out"
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		echo "make run: zqx plays in a window; its whole log goes to $(CURDIR)/out/zqx.log"; \
		$(BUILD)/apps/zqx/zqx --home "$(CURDIR)/out/home" 2> "$(CURDIR)/out/zqx.log"; status=$$?; \
		./scripts/run-summary.sh "$(CURDIR)/out/zqx.log"; exit $$status; \
	else \
		echo "make run: no display (DISPLAY and WAYLAND_DISPLAY are unset), so zqx runs headless."; \
		echo "  For a window, run it in a desktop session or over ssh -X, or on a virtual X"; \
		echo "  display: xvfb-run -a -s '-screen 0 1024x768x24' make run"; \
		echo "  Its whole log goes to $(CURDIR)/out/match.log; what matters is shown below."; \
		rm -rf "$(CURDIR)/out/frames"; \
		$(BUILD)/apps/zqx/zqx --headless --home "$(CURDIR)/out/home" --frames 920 \
			--input bundle/res/res/Trelk/match.input --dump-frames "$(CURDIR)/out/frames" --every 10 \
			--audio wav:"$(CURDIR)/out/match.wav" 2> "$(CURDIR)/out/match.log"; status=$$?; \
		./scripts/run-summary.sh "$(CURDIR)/out/match.log"; \
		[ $$status -eq 0 ] && \
		echo "The sample match played: frames in $(CURDIR)/out/frames (frame-00000.png, the splash, ... frame-00920.png), sound in $(CURDIR)/out/match.wav"; \
		exit $$status; \
	fi

# Writes the sample bundle's 3D assets (bundle/res/res/Trelk/3d) again with
# the asset tools (zqx-model, zqx-heightmap) and the picture painter.
sample-scene: configure
	cmake --build $(BUILD) -j $(JOBS) --target sample-scene

# Writes the 3D tutorial's models and height map (docs/examples/res/game3d)
# again from their sources in its src folder.
guide-assets: configure
	cmake --build $(BUILD) -j $(JOBS) --target guide-assets

bench: deps
	cmake -S . -B $(BUILD_BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQX_BENCH=ON
	cmake --build $(BUILD_BENCH) -j $(JOBS) --target zqx_benches
	@./scripts/bench-ratios.py $(BUILD_BENCH)/bench $(BENCH_REPS) $(BENCH_ROUNDS)

# The libFuzzer targets (clang). Every other build also links each target
# with a replay driver, and `make test` runs it over its seeds
# (ctest -L fuzz-replay).
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQX_FUZZ=ON
	cmake --build $(BUILD_FUZZ) -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS seconds each (default 60), FUZZ_JOBS
# of them at once (default 1); fails on any finding. The logs stay in
# $(BUILD_FUZZ)/fuzz-run.
FUZZ_SECONDS ?= 60
FUZZ_JOBS    ?= 1
fuzz-run: fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) ./scripts/fuzz-run.sh $(BUILD_FUZZ)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_BENCH) $(BUILD_FUZZ) $(BUILD_FILES)
