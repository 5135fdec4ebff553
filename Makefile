# A thin wrapper over CMake and Ninja.
BUILD ?= build
SAVER ?= TORVEKA
ARGS ?=
PREFIX ?= /usr/local
CMAKE_FLAGS ?=
TEST_ENV ?=
ifeq ($(SANITIZE),1)
BUILD := build-san
CMAKE_FLAGS += -DPELMORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
TEST_ENV += LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp ASAN_OPTIONS=detect_leaks=1
endif

.PHONY: all deps build run test bench fuzz install clean distclean

all: build

deps:
	@scripts/deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

run: build
	$(BUILD)/$(SAVER) $(ARGS)

test: build
	$(TEST_ENV) ctest --test-dir $(BUILD) --output-on-failure -j$$(nproc)

bench: build
	cmake --build $(BUILD) --target pelmora_bench
	$(BUILD)/bench/pelmora_bench

fuzz:
	@scripts/deps clang
	cmake -S . -B build-fuzz -G Ninja -DPELMORA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-fuzz --target fuzz_all

# Optimised programs without debug information, in their own build folder.
install: deps
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build build-release --target TORVEKA QUINTARE MORDAVEL
	cmake --install build-release --prefix $(PREFIX) --strip

clean:
	cmake --build $(BUILD) --target clean

distclean:
	rm -rf build build-san build-fuzz build-release build-clang
