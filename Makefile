# SPDX-License-Identifier: MIT
# Zorvik: every target first installs the missing Debian packages it needs (quick when all are
# present: scripts/install-deps.sh; building and installing need only the build dependencies,
# the test, benchmark and check tools come with their targets), then configures and builds in
# build/ (build-asan/ for the sanitizer run).
SHELL := /bin/bash
JOBS ?= $(shell nproc)
# CI treats warnings as errors.
WERROR := $(if $(CI),ON,OFF)
CMAKE_FLAGS ?=

.PHONY: all deps test-deps build build-tests test test-asan test-tsan demo bench bench-peers fuzz fuzz-build fuzz-smoke install uninstall deb clean format format-check

all: build

deps:
	@bash scripts/install-deps.sh

test-deps:
	@bash scripts/install-deps.sh test

# The tests are built where GoogleTest is installed (ZORVIK_BUILD_TESTS follows it, and make test
# turns it on); the programs need none of the test tools.
build: deps
	cmake -S . -B build -DZORVIK_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

build-tests: test-deps
	cmake -S . -B build -DZORVIK_BUILD_TESTS=ON -DZORVIK_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

test: build-tests
	cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-asan: test-deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZORVIK_SANITIZE=ON -DZORVIK_BUILD_TESTS=ON -DZORVIK_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=print_suppressions=0:suppressions=$(CURDIR)/scripts/lsan-suppressions.txt \
	  UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# The tests of reading ahead on threads under ThreadSanitizer.
test-tsan: test-deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DZORVIK_TSAN=ON -DZORVIK_BUILD_GUI=OFF -DZORVIK_BUILD_TESTS=ON -DZORVIK_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build build-tsan -j $(JOBS) --target sheets_tests
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -R 'ParallelReading|SheetMaker'

# The sample pictures come from two small programs of tests/, built here also without the tests.
demo: build
	cmake --build build -j $(JOBS) --target zorvik-samples zorvik-spi-samples
	bash scripts/demo.sh

bench:
	@bash scripts/install-deps.sh bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZORVIK_BUILD_BENCH=ON -DZORVIK_BUILD_GUI=OFF -DZORVIK_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build-bench -j $(JOBS)
	bash scripts/bench.sh build-bench

# Whole runs against the peers on real photos (bench/peers/: downloads Debian wallpaper packages
# once into bench-data/). RUNS=N sets the timed runs per variant.
bench-peers:
	@bash scripts/install-deps.sh bench-peers
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZORVIK_BUILD_GUI=OFF -DZORVIK_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build-release -j $(JOBS) --target zorvik-cli zorvik-plugins
	bash scripts/bench-peers.sh build-release

# The libFuzzer targets (clang): `make fuzz` runs each for FUZZ_SECONDS (default 600), `make
# fuzz-smoke` for 30 s each, as CI does after the tests.
fuzz-build:
	@bash scripts/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_BUILD_FUZZ=ON -DZORVIK_BUILD_GUI=OFF -DZORVIK_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build-fuzz -j $(JOBS) --target fuzzers

fuzz: fuzz-build
	bash scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

fuzz-smoke: fuzz-build
	bash scripts/fuzz.sh build-fuzz 30

# PREFIX=... (default /usr/local) and DESTDIR=... (staging) as usual; the programs are stripped.
install: build
	cmake --install build --strip $(if $(PREFIX),--prefix $(PREFIX),)

# Removes every file of the last `make install` (build/install_manifest.txt) and the folders that
# install created, where nothing else is in them.
uninstall:
	cmake --build build --target uninstall

# The Debian packages zorvik and zorvik-cli (with their -dbgsym), built by dpkg-buildpackage from
# a copy of the sources in build-deb/, where the .deb files land. DEB_BUILD_OPTIONS=nocheck skips
# the tests of the package build, parallel=N sets its jobs.
deb:
	@bash scripts/install-deps.sh deb
	bash scripts/build-deb.sh build-deb

format:
	@bash scripts/install-deps.sh format
	bash scripts/check-format.sh --fix

format-check:
	@bash scripts/install-deps.sh format
	bash scripts/check-format.sh

# No include cycles, and every layer includes only the layers docs/architecture.md allows it.
.PHONY: include-check
include-check:
	bash scripts/check-include-cycles.sh
	bash scripts/check-layers.sh

clean:
	rm -rf build build-asan build-bench build-deb build-fuzz build-release build-tsan demo-out
