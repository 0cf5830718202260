# The front door. `make test` installs what is missing, builds and runs every test; `make run`
# builds the program and runs it; `make bench` runs the benchmarks.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
SANITIZE ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps configure build test run bench format check-format clean

all: build

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUARRIN_SANITIZE=$(SANITIZE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

run: build
	@tools/run.sh $(BUILD)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quarrin_bench
	@$(BUILD)/bench/quarrin_bench

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

check-format:
	@tools/check-format.sh

clean:
	@rm -rf $(BUILD)
