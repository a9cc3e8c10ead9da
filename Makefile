# Entry points of the README. Each one installs what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build test demo clean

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
