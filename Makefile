# The front door. `make test` installs what is missing, builds and runs every test; `make run`
# builds the program and runs it; `make bench` runs the benchmarks; `make install` installs under
# PREFIX (and DESTDIR) and `make uninstall` takes exactly that away again; `make package` builds a
# Debian package; `make fuzz` builds the fuzz targets (clang, libFuzzer) and runs each on FUZZ_RUNS
# new inputs. DESKTOPS=1 installs GNOME and KDE Plasma (and X desktops' compositors) too and builds
# and runs the tests on them.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
SANITIZE ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
FUZZ_BUILD ?= build-fuzz
FUZZ_RUNS ?= 1000000
DESKTOPS ?= 0
desktops := $(filter 1,$(DESKTOPS))

.PHONY: all deps configure build test run bench install uninstall package fuzz format check-format clean

all: build

deps:
	@tools/install-deps.sh $(if $(desktops),--desktops)

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DQUARRIN_SANITIZE=$(SANITIZE) \
	  -DQUARRIN_DESKTOP_TESTS=$(if $(desktops),ON,OFF) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@status=0; ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS) || status=$$?; \
	$(if $(desktops),,echo "make test: left out the tests on headless GNOME and KDE Plasma (wayland.gnome.*, \
	wayland.kde.*) and of the screen overlay under xfwm4, kwin_x11 and mutter \
	(program.Pixels/OverlayUnderADesktop.*); make test DESKTOPS=1 installs those desktops and runs them too";) \
	exit $$status

run: build
	@tools/run.sh $(BUILD)

# The blend bench writes Google Benchmark's JSON; the press bench's tables are kept as printed;
# Debian's python3 (python3-matplotlib) draws both into docs/bench.png.
bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quarrin_bench quarrin_press_bench quarrin_kernel_cycles quarrin_program_bench
	@$(BUILD)/bench/quarrin_bench --benchmark_out=$(BUILD)/bench/blend.json --benchmark_out_format=json
	@$(BUILD)/bench/quarrin_kernel_cycles
	@$(BUILD)/bench/quarrin_press_bench > $(BUILD)/bench/press.txt; status=$$?; cat $(BUILD)/bench/press.txt; exit $$status
	@$(BUILD)/bench/quarrin_program_bench
	@/usr/bin/python3 tools/plot_bench.py $(BUILD)/bench/blend.json $(BUILD)/bench/press.txt docs/bench.png

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Needs no build: it goes by the record the install left in $(BUILD).
uninstall:
	@DESTDIR="$(DESTDIR)" cmake -DBUILD_DIR="$(BUILD)" -DPREFIX="$(PREFIX)" -P cmake/Uninstall.cmake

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
