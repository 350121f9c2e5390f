# roadfinder: `make run` opens the window on a copy of the sample database,
# `make test` runs the whole suite headless. Both install what is missing first.

BUILD_DIR ?= build
JOBS      ?= $(shell nproc)
PACKAGES  := cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libqt6sql6-sqlite \
             mdbtools mdbtools-dev libglib2.0-dev sqlite3 \
             fonts-arphic-uming fonts-noto-cjk xvfb xauth

.PHONY: all deps build run test clean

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

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
