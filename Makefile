# The two set-up commands: `make test` and `make run`. Each installs what is missing,
# configures (Ninja, ccache) and builds first.
BUILD ?= _build
JOBS ?= $(shell nproc)

.PHONY: test run deps configure build

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo; \
	fi

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

run: build
	@scripts/run-default $(BUILD)
