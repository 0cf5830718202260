# The front door. `make test` installs what is missing, builds and runs every test; `make run`
# builds the program and runs it; `make bench` runs the benchmarks; `make install` installs under
# PREFIX (and DESTDIR); `make package` builds a Debian package; `make fuzz` builds the fuzz
# targets (clang, libFuzzer) and runs each on FUZZ_RUNS new inputs.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
SANITIZE ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
FUZZ_BUILD ?= build-fuzz
FUZZ_RUNS ?= 1000000

.PHONY: all deps configure build test run bench install package fuzz format check-format clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUARRIN_SANITIZE=$(SANITIZE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

run: build
	@tools/run.sh $(BUILD)

# The blend bench writes Google Benchmark's JSON; the press bench's tables are kept as printed;
# Debian's python3 (python3-matplotlib) draws both into docs/bench.png.
bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quarrin_bench quarrin_press_bench
	@$(BUILD)/bench/quarrin_bench --benchmark_out=$(BUILD)/bench/blend.json --benchmark_out_format=json
	@$(BUILD)/bench/quarrin_press_bench > $(BUILD)/bench/press.txt; status=$$?; cat $(BUILD)/bench/press.txt; exit $$status
	@/usr/bin/python3 tools/plot_bench.py $(BUILD)/bench/blend.json $(BUILD)/bench/press.txt docs/bench.png

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	@cd $(BUILD) && cpack -G DEB

fuzz: deps
	@JOBS=$(JOBS) FUZZ_RUNS=$(FUZZ_RUNS) $(if $(FUZZ_LARGE_RUNS),FUZZ_LARGE_RUNS=$(FUZZ_LARGE_RUNS)) fuzz/run.sh $(FUZZ_BUILD)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

check-format:
	@tools/check-format.sh

clean:
	@rm -rf $(BUILD) $(FUZZ_BUILD)
