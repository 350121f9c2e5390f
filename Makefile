# roadfinder: `make run` opens the window on a copy of the sample database,
# `make test` runs the whole suite headless. Both install what is missing first.

SHELL     := /bin/bash
space     := $(subst ,, )
BUILD_DIR ?= build
ASAN_DIR  ?= build-asan
FUZZ_DIR  ?= build-fuzz
FUZZ_SECONDS ?= 60
BIG_MDB   ?=
JOBS      ?= $(shell nproc)
PACKAGES  := cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libqt6sql6-sqlite \
             mdbtools mdbtools-dev libglib2.0-dev sqlite3 \
             fonts-arphic-uming fonts-noto-cjk xvfb xauth libbenchmark-dev hyperfine \
             clang libclang-rt-14-dev clang-format clang-tidy

.PHONY: all deps build build-checked run test test-asan lint fuzz bench clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	  done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:" $$missing; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	  else \
	    echo "Missing packages. Run as root:"; \
	    echo "  apt-get update && apt-get install -y --no-install-recommends $$missing"; \
	    exit 1; \
	  fi; \
	fi

$(BUILD_DIR)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The window works on run/db2.mdb, a copy of the sample made once; the tracked file is never opened.
run: build
	@mkdir -p run
	@[ -f run/db2.mdb ] || cp sample/db2.mdb run/db2.mdb
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "No display: running under xvfb-run (nothing will be visible)."; \
	  cd run && xvfb-run -a ../$(BUILD_DIR)/app/roadfinder; \
	else \
	  cd run && ../$(BUILD_DIR)/app/roadfinder; \
	fi

# The suite runs twice: as built, and built with AddressSanitizer and UBSan (no recovery). Both
# builds treat compiler warnings as errors.
test: build-checked
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-asan

# The build that test and lint share: configured with warnings as errors.
build-checked: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DROADFINDER_WERROR=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DROADFINDER_SANITIZE=ON -DROADFINDER_WERROR=ON
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Format (.clang-format) of our own sources, and static analysis (.clang-tidy) of those the build
# compiles; generated files (moc, uic) and tests/data are never checked. Tidy needs the build's
# compile commands and generated forms, so lint builds first (the same build as make test).
LINT_DIRS := app bench cli fuzz network picture routing storage tests
lint: build-checked
	@files=$$(git ls-files -- $(addsuffix /*.cpp,$(LINT_DIRS)) $(addsuffix /*.h,$(LINT_DIRS)) | grep -v '^tests/data/'); \
	clang-format --dry-run --Werror $$files
	run-clang-tidy -p $(BUILD_DIR) -j $(JOBS) -quiet '$(CURDIR)/($(subst $(space),|,$(LINT_DIRS)))/' \
	  > $(BUILD_DIR)/clang-tidy.log 2>&1 || { grep -E -A3 'error:|warning:' $(BUILD_DIR)/clang-tidy.log; exit 1; }
	@echo "lint: format and clang-tidy clean"

# Each libFuzzer target for FUZZ_SECONDS, starting from the corpus in fuzz/corpus/; what it
# finds goes to $(FUZZ_DIR)/findings/.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DROADFINDER_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_queries fuzz_open roadfinder-mdb-reader
	@set -e; for target in queries open; do \
	  mkdir -p $(FUZZ_DIR)/corpus-$$target $(FUZZ_DIR)/findings; \
	  echo "fuzz_$$target: $(FUZZ_SECONDS) s"; \
	  $(FUZZ_DIR)/fuzz/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -timeout=20 -rss_limit_mb=4096 \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/findings/ \
	    $(FUZZ_DIR)/corpus-$$target fuzz/corpus/$$target 2>&1 | grep -v '^QSqlDatabase' | tail -n 12; \
	  test "$${PIPESTATUS[0]}" = 0 || { echo "fuzz_$$target found a failure: see $(FUZZ_DIR)/findings/"; exit 1; }; \
	done

# Release build of its own, then one table of timings against minimal baselines (bench/run.sh).
bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DROADFINDER_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target roadfinder_bench_all
	bench/run.sh build-bench $(BIG_MDB)

clean:
	rm -rf $(BUILD_DIR)
