# The two commands of the README: `make demo` and `make test`.
# Both install what is missing (Debian, as root), configure and build.

BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan
JOBS ?= $(shell nproc)

# One compiler cache for every build folder and every clone of the tree:
# ccache hashes paths relative to the tree instead of absolute ones.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

# Debian packages the project needs, with the file that shows each is there.
PACKAGES = cmake g++ make pkg-config libsdl1.2-dev libsdl-mixer1.2-dev zlib1g-dev \
           libminizip-dev libgtest-dev libbenchmark-dev lua5.4 valgrind zip libpng-dev libimagequant-dev \
           clang libclang-rt-14-dev ccache \
           xvfb xauth x11-apps imagemagick libsdl-gfx1.2-dev libboost-graph-dev \
           libfreetype-dev fonts-dejavu-core libsdl-ttf2.0-dev sox vorbis-tools

.PHONY: setup build test demo bench screenshot clean

setup:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" != 0 ]; then echo "Run as root to install:$$missing"; exit 1; fi; \
	  export DEBIAN_FRONTEND=noninteractive; \
	  apt-get update -q && apt-get install -y -q --no-install-recommends $$missing; \
	fi

$(BUILD)/Makefile: CMakeLists.txt
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORVANE_FUZZ_DIR=$(CURDIR)/$(FUZZ_BUILD)

build: setup $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN_BUILD)/Makefile: CMakeLists.txt
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQORVANE_SANITIZE=ON -DQORVANE_BENCH=OFF

$(FUZZ_BUILD)/Makefile: tests/fuzz/CMakeLists.txt
	cmake -S tests/fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang

$(TSAN_BUILD)/Makefile: tests/tsan/CMakeLists.txt
	cmake -S tests/tsan -B $(TSAN_BUILD)

# Every test, headless (the fuzz harnesses run briefly among them); then the
# end-to-end tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the sound tests under ThreadSanitizer. Every stage runs whatever the
# ones before it gave; the last line sums them up ("N passed, M failed") and
# the status is non-zero when anything failed.
test: build $(ASAN_BUILD)/Makefile $(FUZZ_BUILD)/Makefile $(TSAN_BUILD)/Makefile
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	@rm -f $(BUILD)/test-stage.log $(ASAN_BUILD)/test-stage.log $(TSAN_BUILD)/test-stage.log
	cd $(BUILD) && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS) 2>&1 \
	  | tee test-stage.log
	cd $(ASAN_BUILD) && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
	  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) -L e2e 2>&1 | tee test-stage.log
	cd $(TSAN_BUILD) && SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS) 2>&1 | tee test-stage.log
	@tests/sum_stages.sh $(BUILD)/test-stage.log $(ASAN_BUILD)/test-stage.log $(TSAN_BUILD)/test-stage.log

# Runs the bundled demo in a window; with no display, headless for a few
# hundred frames of scripted play, writing a frame dump. Builds only the
# runtime, the tools and the demo's files, not the tests.
DEMO_SHOT = $(CURDIR)/$(BUILD)/demo_shot.pcx
demo: setup $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target demo_ready
	@cd $(BUILD)/examples && if [ -n "$$DISPLAY" ]; then \
	  ../qorvane demo.qor; \
	else \
	  echo "No display: running the demo headless with scripted input."; \
	  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QORVANE_SPLASH_MS=0 QORVANE_CLOCK=virtual \
	    QORVANE_MAX_FRAMES=400 QORVANE_EVENTS=$(CURDIR)/examples/demo_events.txt \
	    QORVANE_SHOT=$(DEMO_SHOT) ../qorvane demo.qor | tail -n 1; \
	  echo "The last frame was written to $(DEMO_SHOT)."; \
	fi

# The README's screenshot: the demo in play in its scaled window, grabbed
# from an X server of its own.
screenshot: build
	docs/window_screenshot.sh $(BUILD) docs/demo.png
	for g in world:150 floor7:40; do cd $(CURDIR)/$(BUILD)/examples && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
	  QORVANE_SPLASH_MS=0 QORVANE_CLOCK=virtual QORVANE_MAX_FRAMES=$${g#*:} QORVANE_SHOT=$(CURDIR)/$(BUILD)/$${g%:*}.pcx \
	  ../qorvane $${g%:*}.qor > /dev/null; /usr/bin/convert $(CURDIR)/$(BUILD)/$${g%:*}.pcx -scale 200% $(CURDIR)/docs/$${g%:*}.png; done

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(TSAN_BUILD)
