# make run   installs what running needs if missing, builds velmora.exe alone, and starts it under Wine
# make test  installs what testing needs if missing, builds both builds, and runs every test
# make bench runs the benchmarks and prints their ratios
# make dist  builds the release in dist/: velmora.exe, the portable zip and the installer
# make screenshots takes pictures of the real window into docs/screenshots/ for the README
# make fuzz  fuzzes the preference-string encoder and the preference reader for FUZZ_SECONDS each (default 600)
.PHONY: all deps native win32 build run test bench dist screenshots fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh test

native: deps
	@[ -f build/native/build.ninja ] || cmake --preset native >/dev/null
	@cmake --build --preset native

# The Windows build with its test programs; a tree that make run configured without them gets them.
win32: deps
	@[ -f build/win32/build.ninja ] && grep -qx 'BUILD_TESTING:BOOL=ON' build/win32/CMakeCache.txt || \
	  cmake --preset win32 -DBUILD_TESTING=ON >/dev/null
	@cmake --build --preset win32

build: native win32

# Only what running needs: the cross compiler, Wine and Xvfb, and velmora.exe. A new tree is
# configured without the tests, which need GoogleTest.
run:
	@bash scripts/install-deps.sh run
	@[ -f build/win32/build.ninja ] || cmake --preset win32 -DBUILD_TESTING=OFF >/dev/null
	@cmake --build --preset win32 --target velmora
	@bash scripts/run.sh

# test.sh makes both builds itself, while it prepares the Wine test prefixes.
test: deps
	@MAKE='$(MAKE)' bash scripts/test.sh

bench: build
	@bash scripts/bench.sh

dist:
	@bash scripts/install-deps.sh dist
	@bash scripts/dist.sh

screenshots: win32
	@bash scripts/screenshots.sh

FUZZ_SECONDS ?= 600
fuzz: native
	@cd build/native && for target in preference_string_fuzz preference_reader_fuzz; do \
	  dict=../../tests/fuzz/$$target.dict; seeds=../../tests/fuzz/seeds/$$target; \
	  ./bin/$$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=fuzz/ \
	    $$( [ -f $$dict ] && echo -dict=$$dict ) fuzz/$$target $$( [ -d $$seeds ] && echo $$seeds ) || exit 1; \
	done

clean:
	rm -rf build dist
