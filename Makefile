# The front door. `make test` installs what is missing, builds and runs every test; `make run`
# builds the program and runs it; `make bench` runs the benchmarks; `make install` installs under
# PREFIX (and DESTDIR); `make package` builds a Debian package.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
SANITIZE ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: all deps configure build test run bench install package format check-format clean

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
	@cmake --build $(BUILD) -j $(JOBS) --target quarrin_bench quarrin_press_bench
	@$(BUILD)/bench/quarrin_bench
	@$(BUILD)/bench/quarrin_press_bench

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	@cd $(BUILD) && cpack -G DEB

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

check-format:
	@tools/check-format.sh

clean:
	@rm -rf $(BUILD)
