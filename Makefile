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
PREFIX    ?= /usr/local
RELEASE_DIR ?= build-release
PACKAGE_DIR ?= build-deb

# What building needs, what running needs (the .deb's Depends and Recommends say the same), what a
# display-less machine needs to show the window, and what the tests, benchmarks, fuzzing and the
# package need on top. `make run` installs only the first two (and the third without a display).
BUILD_PACKAGES := cmake ninja-build g++ pkg-config librsvg2-bin qt6-base-dev qt6-base-private-dev qt6-svg-dev mdbtools-dev libglib2.0-dev libpq-dev \
                  libsqlite3-dev libfontconfig-dev libcsv-dev
RUN_PACKAGES   := libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins libqt6svg6 qt6-translations-l10n \
                  libmdb3 libcsv3 fonts-arphic-uming fonts-noto-cjk
XVFB_PACKAGES  := xvfb xauth
TEST_PACKAGES  := sqlite3 mdbtools libbenchmark-dev hyperfine clang libclang-rt-14-dev zsh fish \
                  desktop-file-utils appstream bash-completion dpkg-dev file locales postgresql \
                  clang-format clang-tidy python3-jsonschema
# What building the Debian package and checking it need (debian/control's Build-Depends and more).
PACKAGE_PACKAGES := dpkg-dev debhelper fakeroot librsvg2-bin file lintian devscripts desktop-file-utils appstream
# The suite runs once more in a locale whose decimal separator is a comma.
TEST_LOCALE    := de_DE.UTF-8
HAVE_DISPLAY   := $(DISPLAY)$(WAYLAND_DISPLAY)

.PHONY: all deps deps-build deps-run deps-package locale build build-programs build-checked run test test-locale test-asan lint fuzz bench install package \
        package-check-root clean

all: build

# Installs the packages given that are missing (as root), or prints the line that would.
define install_missing
missing=$$(for p in $(1); do \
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
endef

deps-build:
	@$(call install_missing,$(BUILD_PACKAGES) $(RUN_PACKAGES))

deps-run:
	@$(call install_missing,$(BUILD_PACKAGES) $(RUN_PACKAGES) $(if $(HAVE_DISPLAY),,$(XVFB_PACKAGES)))

deps-package:
	@$(call install_missing,$(BUILD_PACKAGES) $(RUN_PACKAGES) $(PACKAGE_PACKAGES))

deps:
	@$(call install_missing,$(BUILD_PACKAGES) $(RUN_PACKAGES) $(XVFB_PACKAGES) $(TEST_PACKAGES))

locale: deps
	@locale -a | grep -qix '$(subst UTF-8,utf8,$(TEST_LOCALE))' || { \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Generating the locale $(TEST_LOCALE)"; localedef -i $(firstword $(subst ., ,$(TEST_LOCALE))) -f UTF-8 $(TEST_LOCALE); \
	  else \
	    echo "Missing locale $(TEST_LOCALE). Run as root:"; \
	    echo "  localedef -i $(firstword $(subst ., ,$(TEST_LOCALE))) -f UTF-8 $(TEST_LOCALE)"; \
	    exit 1; \
	  fi; }

$(BUILD_DIR)/build.ninja: CMakeLists.txt | deps-build
	cmake -S . -B $(BUILD_DIR) -G Ninja

build: deps-build $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what the window and the command line run: the tests are built by `make test`.
build-programs: deps-build $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS) --target roadfinder_programs

# The window works on run/db2.mdb, a copy of the sample made once; the tracked file is never opened.
run: deps-run build-programs
	@mkdir -p run
	@[ -f run/db2.mdb ] || cp sample/db2.mdb run/db2.mdb
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "No display: running under xvfb-run (nothing will be visible)."; \
	  cd run && xvfb-run -a ../$(BUILD_DIR)/app/roadfinder; \
	else \
	  cd run && ../$(BUILD_DIR)/app/roadfinder; \
	fi

# The suite runs as built, again under $(TEST_LOCALE) (numbers written "0,3"), and built with
# AddressSanitizer and UBSan (no recovery). Every build treats compiler warnings as errors.
test: deps locale build-checked
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-locale
	$(MAKE) --no-print-directory test-asan

test-locale: build locale
	cd $(BUILD_DIR) && LC_ALL=$(TEST_LOCALE) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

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
LINT_DIRS := app bench cli exchange fuzz launch network picture result routing storage tests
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
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_queries fuzz_open fuzz_reader roadfinder-mdb-reader \
	  test_edit_interleaving
	@set -e; for target in queries open reader; do \
	  mkdir -p $(FUZZ_DIR)/corpus-$$target $(FUZZ_DIR)/findings; \
	  echo "fuzz_$$target: $(FUZZ_SECONDS) s"; \
	  $(FUZZ_DIR)/fuzz/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -timeout=20 -rss_limit_mb=4096 \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/findings/ \
	    $(FUZZ_DIR)/corpus-$$target fuzz/corpus/$$target 2>&1 | grep -v '^QSqlDatabase' | tail -n 12; \
	  test "$${PIPESTATUS[0]}" = 0 || { echo "fuzz_$$target found a failure: see $(FUZZ_DIR)/findings/"; exit 1; }; \
	done
	@# The grid's writes against other programs, in random interleavings, for FUZZ_SECONDS.
	@set -e; end=$$(( $$(date +%s) + $(FUZZ_SECONDS) )); runs=0; \
	while [ "$$(date +%s)" -lt "$$end" ]; do \
	  seed=$$(od -An -N4 -tu4 /dev/urandom | tr -d ' '); runs=$$((runs + 1)); \
	  ROADFINDER_INTERLEAVING_SEED=$$seed ROADFINDER_INTERLEAVING_STEPS=400 \
	    $(FUZZ_DIR)/tests/test_edit_interleaving -silent > $(FUZZ_DIR)/findings/interleaving.log 2>&1 || \
	    { cat $(FUZZ_DIR)/findings/interleaving.log; echo "interleaving: seed $$seed fails"; exit 1; }; \
	done; echo "interleaving: $$runs random seeds hold"

# Release build of its own, then one table of timings against minimal baselines (bench/run.sh).
bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DROADFINDER_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target roadfinder_bench_all
	bench/run.sh build-bench $(BIG_MDB)

# A Release build of its own without the tests, installed stripped under PREFIX (DESTDIR is honoured).
install: deps-build
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	cmake --install $(RELEASE_DIR) --strip

# The Debian package (debian/), built by dpkg-buildpackage with Debian's hardening flags. Everything
# it makes lands in $(PACKAGE_DIR)/ (the build in $(PACKAGE_DIR)/obj), nothing in the parent folder.
package: deps-package
	rm -f $(PACKAGE_DIR)/*.deb $(PACKAGE_DIR)/*.ddeb $(PACKAGE_DIR)/*.buildinfo $(PACKAGE_DIR)/*.changes
	mkdir -p $(PACKAGE_DIR)
	version=$$(dpkg-parsechangelog -SVersion) arch=$$(dpkg-architecture -qDEB_HOST_ARCH); \
	dpkg-buildpackage -b -us -uc -j$(JOBS) \
	  --buildinfo-file=$(PACKAGE_DIR)/roadfinder_$${version}_$${arch}.buildinfo \
	  --buildinfo-option=-u$(PACKAGE_DIR) \
	  --changes-file=$(PACKAGE_DIR)/roadfinder_$${version}_$${arch}.changes \
	  --changes-option=-u$(PACKAGE_DIR)
	@ls $(PACKAGE_DIR)/roadfinder_*.deb

# The package installed with apt into a clean Debian 12 root (mmdebstrap, from this machine's package
# sources), run there and purged again. As root; it takes several minutes, so it is not in `make test`.
package-check-root:
	@$(call install_missing,mmdebstrap)
	@ls $(PACKAGE_DIR)/roadfinder_*.deb >/dev/null 2>&1 || { echo "No package yet: run make package first."; exit 1; }
	tests/check_package_root.sh $(PACKAGE_DIR)/roadfinder_*.deb .

clean:
	rm -rf $(BUILD_DIR)
