# The README's commands. Each installs what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=

MAKEFLAGS += --no-print-directory

.PHONY: all deps configure build run test bench fuzz install package clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) --log-level=WARNING -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tallyvox

run: build
	@cd examples && ../$(BUILD_DIR)/tallyvox

test: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

fuzz:
	@scripts/install-deps --fuzz
	@cmake -S . -B $(BUILD_DIR)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTALLYVOX_FUZZ=ON
	@cmake --build $(BUILD_DIR)-fuzz -j $(JOBS) --target fuzzers

install: build
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD_DIR)

# The Debian package, build/tallyvox_VERSION-1_ARCH.deb (CPack, cmake/packaging.cmake).
package: build
	@cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-fuzz
