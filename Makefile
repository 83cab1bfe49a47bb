# The set-up commands: `make test`, `make run`, `make test-asan` and `make fuzz`. Each installs
# what is missing, configures (Ninja, ccache) and builds first.
BUILD ?= _build
ASAN_BUILD ?= _build-asan
JOBS ?= $(shell nproc)
# Seconds each harness runs under `make fuzz`, and how many harnesses run at once.
FUZZ_TIME ?= 300
FUZZ_JOBS ?= 6

# Any sanitizer report ends the program with a failure and a stack trace. The leak checker of
# clang 14 misreads glibc 2.36's table of dynamic thread-local blocks in programs that load their
# body and its libraries with dlopen (it read a block at address 0x264 and crashed, "Tracer caught
# signal 11", failing a program that had ended well): it does not track those blocks.
SANITIZER_ENV = ASAN_OPTIONS=abort_on_error=0:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp

.PHONY: test run deps configure build test-asan configure-asan build-asan fuzz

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

# The second tree: clang with AddressSanitizer, UndefinedBehaviorSanitizer and the libFuzzer
# instrumentation; its suite includes the fuzz harnesses' corpus replay and short runs. -O1 and
# line tables only keep its build short; the sanitizers' reports still name file and line. Test
# code (the test files and their helpers) compiles at -O0: with the sanitizers' instrumentation,
# clang's -O1 takes up to five times as long on the large test files, and the code under test
# keeps -O1.
ASAN_FLAGS = -O1 -gline-tables-only -DNDEBUG
ASAN_TEST_CODE_FLAGS = -O0
configure-asan: deps
	@if [ ! -f $(ASAN_BUILD)/build.ninja ]; then \
	  cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DDRAVO_FUZZ=ON -DDRAVO_SPLIT_DWARF=OFF -DDRAVO_SHARED_LIBS=ON \
	    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(ASAN_FLAGS)" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(ASAN_FLAGS)" \
	    "-DDRAVO_TEST_CODE_OPTIONS=$(ASAN_TEST_CODE_FLAGS)"; \
	fi

build-asan: configure-asan
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

test-asan: build-asan
	@cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) --timeout 900 -LE road-long

# Runs every harness for FUZZ_TIME seconds; new corpus entries go into tests/fuzz/corpus/<name>
# and crashing inputs into tests/fuzz/crashes/<name>.
fuzz: build-asan
	@$(SANITIZER_ENV) scripts/fuzz $(ASAN_BUILD) $(FUZZ_TIME) $(FUZZ_JOBS)
