# The README's commands. Each installs what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=

MAKEFLAGS += --no-print-directory

.PHONY: all deps configure build run test test-asan test-tsan bench fuzz fuzz-run install uninstall package clean
.PHONY: windows package-windows test-windows

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) --log-level=WARNING -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
		-DTALLYVOX_WINE_RUNS=OFF

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tallyvox

run: build
	@cd examples && ../$(BUILD_DIR)/tallyvox

test: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# threaded parts (tone timer, change queue, audio, signals, the device opened in
# the background, the real binary) under ThreadSanitizer, each in its own folder.
# The threaded tests are those labelled threads_* in tests/CMakeLists.txt.
SANITIZE_CONFIGURE = cmake -S . --log-level=WARNING -DCMAKE_BUILD_TYPE=Debug -DTALLYVOX_BENCH=OFF

test-asan: deps
	@$(SANITIZE_CONFIGURE) -B $(BUILD_DIR)-asan -DTALLYVOX_SANITIZE=address,undefined
	@cmake --build $(BUILD_DIR)-asan -j $(JOBS)
	@scripts/sanitizers/run-tests $(BUILD_DIR)-asan $(JOBS)

test-tsan: deps
	@$(SANITIZE_CONFIGURE) -B $(BUILD_DIR)-tsan -DTALLYVOX_SANITIZE=thread
	@cmake --build $(BUILD_DIR)-tsan -j $(JOBS)
	@scripts/sanitizers/run-tests $(BUILD_DIR)-tsan $(JOBS) threads

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

fuzz:
	@scripts/install-deps --fuzz
	@cmake -S . -B $(BUILD_DIR)-fuzz --log-level=WARNING -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-16 \
		-DTALLYVOX_FUZZ=ON -DTALLYVOX_TESTS=OFF -DTALLYVOX_BENCH=OFF
	@cmake --build $(BUILD_DIR)-fuzz -j $(JOBS) --target fuzzers

# Every fuzz target at once, one core each, for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz-run: fuzz
	@scripts/fuzz-run $(BUILD_DIR)-fuzz $(FUZZ_SECONDS)

install: build
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD_DIR)

# Removes every file the last make install put (CMake lists them in the
# build folder, without DESTDIR), and then the folders of ours it leaves empty.
uninstall:
	@test -f $(BUILD_DIR)/install_manifest.txt || { echo "make uninstall: nothing was installed from $(BUILD_DIR)" >&2; exit 1; }
	@sed 's|^|$(DESTDIR)|' $(BUILD_DIR)/install_manifest.txt | xargs -r -d '\n' rm -f --
	@sed 's|^|$(DESTDIR)|' $(BUILD_DIR)/install_manifest.txt | xargs -r -d '\n' -n1 dirname | sort -ru | \
		grep -E '/tallyvox(/examples)?$$' | while read -r folder; do [ ! -d "$$folder" ] || rmdir --ignore-fail-on-non-empty -- "$$folder"; done

# The Debian package, build/tallyvox_VERSION-1_ARCH.deb (CPack, cmake/packaging.cmake).
package: build
	@cd $(BUILD_DIR) && cpack -G DEB

# ---- Windows: cross-built with mingw-w64, tested under Wine.
WINDOWS_BUILD_DIR ?= $(BUILD_DIR)-windows
WINDOWS_CONFIGURE = cmake -S . -B $(WINDOWS_BUILD_DIR) --log-level=WARNING -DCMAKE_BUILD_TYPE=Release \
	-DCMAKE_TOOLCHAIN_FILE=cmake/windows-x86_64-mingw.cmake

# build-windows/tallyvox.exe, statically linked: the one file a user needs.
windows:
	@scripts/install-deps --windows
	@$(WINDOWS_CONFIGURE) -DTALLYVOX_TESTS=OFF
	@cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS) --target tallyvox

# build-windows/tallyvox-VERSION-windows-x64.zip: the program, the README and
# the licence as text, the example answer file.
package-windows: windows
	@cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS) --target tallyvox_package_texts
	@cd $(WINDOWS_BUILD_DIR) && cpack -G ZIP

# The logic suite and the Windows platform's tests as Windows programs under
# Wine; then, from the Linux build, whole runs of tallyvox.exe under Wine in a
# pseudo-terminal and its report for scripts against the Linux build's.
# A Windows test program that Wine now and then fails to start (it ends at
# once, having run nothing, as when it meets the prefix's wineserver shutting
# down) is run once more; the same tests run natively in make test. The whole
# runs boot a Wine prefix each: a few at a time, since on a machine that is
# busy, Wine's console process is now and then ended before it has sent the
# terminal its last bytes (the pen's reset), and such a run is tried once more.
WINE_RUN_JOBS ?= 4
test-windows:
	@scripts/install-deps --windows
	@$(WINDOWS_CONFIGURE) -DTALLYVOX_TESTS=ON
	@cmake --build $(WINDOWS_BUILD_DIR) -j $(JOBS)
	@cd $(WINDOWS_BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300 --repeat until-pass:2
	@cmake -S . -B $(BUILD_DIR) --log-level=WARNING -DCMAKE_BUILD_TYPE=Release -DTALLYVOX_WINE_RUNS=ON \
		-DTALLYVOX_WINDOWS_BINARY=$(abspath $(WINDOWS_BUILD_DIR))/tallyvox.exe
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(WINE_RUN_JOBS) --timeout 300 -L wine_runs --repeat until-pass:2
# ---- end of Windows

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-fuzz $(BUILD_DIR)-asan $(BUILD_DIR)-tsan $(BUILD_DIR)-windows

# arm64 Linux (a Raspberry Pi), cross-built here with aarch64-linux-gnu GCC
# against Debian's arm64 libraries, its tests run under qemu-user: the program
# and the test programs in build-arm64, the arm64 Debian package, and the arm64
# part of CI (scripts/arm64-tests; it compares the report with this machine's build).
ARM64_BUILD_DIR ?= build-arm64

.PHONY: arm64 package-arm64 test-arm64

arm64:
	@scripts/install-deps --arm64
	@cmake -S . -B $(ARM64_BUILD_DIR) --log-level=WARNING -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
		-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake -DTALLYVOX_BENCH=OFF
	@cmake --build $(ARM64_BUILD_DIR) -j $(JOBS)

package-arm64: arm64
	@cd $(ARM64_BUILD_DIR) && cpack -G DEB

test-arm64: arm64 build
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tallyvox_write_mixed_answer_files
	@scripts/arm64-tests $(ARM64_BUILD_DIR) $(BUILD_DIR) $(JOBS)

.PHONY: clean-arm64
clean: clean-arm64
clean-arm64:
	rm -rf $(ARM64_BUILD_DIR)
