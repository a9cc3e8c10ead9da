# Entry points of the README. Each one installs what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build test demo bench clean

deps:
	@tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Builds the command-line tool and the example generator only, then runs the demo.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target veltrano-cli veltrano-demo-gen
	@tools/demo/run-demo.sh $(BUILD)

clean:
	rm -rf $(BUILD)

# Benchmarks: a Release build with the benchmark program, the drawings it makes in
# BENCH_DATA (outside the repository, removed afterwards unless BENCH_KEEP=1), and the
# figures written to bench/RESULTS.md.
BENCH_BUILD ?= build-bench
BENCH_DATA ?= /tmp/veltrano-bench-data
BENCH_ARGS ?=

bench:
	@tools/install-deps.sh libbenchmark-dev
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/veltrano-bench --data $(BENCH_DATA) --results bench/RESULTS.md \
	  --cli $(BENCH_BUILD)/veltrano-cli $(BENCH_ARGS); status=$$?; \
	  if [ -z "$(BENCH_KEEP)" ]; then rm -rf $(BENCH_DATA); fi; exit $$status
