# Entry points: `make run` and `make test` (see README.md).
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan
# Tests of the platform layer, the audio library and the sheet preload run under ThreadSanitizer.
TSAN_TESTS ?= host_sound_test host_timer_test audio_core_test audio_threads_test platform_preload_test
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?= -DBV_WERROR=ON

PREFIX     ?= /usr/local
DESTDIR    ?=

.PHONY: all deps configure run test install uninstall test-main test-asan test-tsan fuzz-build fuzz bench clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@scripts/install-deps

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

run: all
	cd $(BUILD)/game && ./brevorn

test: all
	$(MAKE) test-main test-asan test-tsan fuzz-build
	scripts/fuzz-run $(FUZZ_BUILD) 0

test-main:
	cd $(BUILD) && ctest --output-on-failure -j 2

test-asan: deps
	@[ -f $(ASAN_BUILD)/build.ninja ] || cmake -S . -B $(ASAN_BUILD) -G Ninja $(CMAKE_FLAGS) -DBV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j 2 -L 'unit|integration'

test-tsan: deps
	@[ -f $(TSAN_BUILD)/build.ninja ] || cmake -S . -B $(TSAN_BUILD) -G Ninja $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  "-DCMAKE_CXX_FLAGS=-fsanitize=thread -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
	  -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)
	@# Without address-space randomisation where allowed: ThreadSanitizer needs
	@# its fixed memory layout on kernels with high mmap randomisation.
	@run="setarch $$(uname -m) -R"; $$run true 2>/dev/null || run=""; \
	for t in $(TSAN_TESTS); do echo "== tsan $$t"; \
	  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $$run $(TSAN_BUILD)/tests/$$t --gtest_brief=1 || exit 1; done

fuzz-build: deps
	@[ -f $(FUZZ_BUILD)/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja $(CMAKE_FLAGS) -DBV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all

fuzz: fuzz-build
	scripts/fuzz-run $(FUZZ_BUILD) $${FUZZ_SECONDS:-600}

bench: all
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && echo "== $$b" && "$$b" || true; done

# Installs the built game (run `make` first) below $(DESTDIR)$(PREFIX).
install:
	@[ -x $(BUILD)/game/brevorn ] || { echo "install: nothing built in $(BUILD); run make first" >&2; exit 1; }
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	cmake -DPREFIX="$(PREFIX)" -DDESTDIR="$(DESTDIR)" -P cmake/Uninstall.cmake

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(TSAN_BUILD)
