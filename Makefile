# Entry points of the README. Each one installs what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Warnings are errors in the builds below that CI runs (the normal, sanitizer, fuzz and Windows
# builds); WERROR=OFF builds with a compiler whose new warnings the code does not know yet.
WERROR ?= ON

.PHONY: deps configure build test test-asan fuzz fuzz-build fuzz-ci demo bench bench-preview clean gui screenshots

deps:
	@tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DVELTRANO_WERROR=$(WERROR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The last line says how many tests ran (tools/run-ctest.sh).
test: build
	tools/run-ctest.sh Linux --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
# Clang, because GCC 12's null check of a thread_local's address, once the linker has
# relaxed the TLS access, tests stale flags and reports a store to a null pointer.
ASAN_BUILD ?= build-asan
test-asan: deps
	@tools/install-deps.sh clang
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVELTRANO_SANITIZE=ON -DVELTRANO_GUI=OFF \
	  -DVELTRANO_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  tools/run-ctest.sh "Linux (sanitizers)" --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# Fuzzing: every target for FUZZ_SECONDS seconds (FUZZ_TARGETS picks some), corpora in
# FUZZ_CORPUS/<target>/, crashes and slow inputs in FUZZ_FINDINGS (both kept out of git).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 180
FUZZ_TARGETS ?=
FUZZ_CORPUS ?= fuzz/corpus
FUZZ_FINDINGS ?= fuzz/findings
FUZZ_FLAGS ?= -rss_limit_mb=2048 -timeout=10 -malloc_limit_mb=512
REAL_CORPUS ?= ../shared/corpus/real
# Inputs that once found a fault, kept as seeds of the targets that read their kind.
FOUND_CORPUS ?= ../shared/corpus/found
# Inputs go through files; a memory file system keeps the syncs of the writers cheap.
FUZZ_TMPDIR ?= $(shell [ -d /dev/shm ] && [ -w /dev/shm ] && echo /dev/shm || echo $${TMPDIR:-/tmp})
fuzz-build: deps
	@tools/install-deps.sh clang
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVELTRANO_FUZZ=ON -DBUILD_TESTING=OFF \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANO_WERROR=$(WERROR) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	$(FUZZ_BUILD)/fuzz/make_seeds $(FUZZ_CORPUS) $(REAL_CORPUS) $(FOUND_CORPUS)

# A target with a finding shows the end of its log and its inputs, those up to 32 KiB also in
# base64, so that a log alone (CI's) is enough to reproduce it.
fuzz: fuzz-build
	@mkdir -p $(FUZZ_FINDINGS); failed=; \
	for t in $${FUZZ_TARGETS:-$$(cat $(FUZZ_BUILD)/fuzz/targets.txt)}; do \
	  echo "== $$t: $(FUZZ_SECONDS) s"; \
	  mkdir -p $(FUZZ_CORPUS)/$$t; \
	  if ! TMPDIR=$(FUZZ_TMPDIR) $(FUZZ_BUILD)/fuzz/$$t $(FUZZ_CORPUS)/$$t -max_total_time=$(FUZZ_SECONDS) $(FUZZ_FLAGS) \
	      -artifact_prefix=$(FUZZ_FINDINGS)/$$t- -print_final_stats=1 2>$(FUZZ_FINDINGS)/$$t.log; then \
	    tail -n 60 $(FUZZ_FINDINGS)/$$t.log; failed="$$failed $$t"; \
	    for f in $(FUZZ_FINDINGS)/$$t-*; do \
	      [ -f "$$f" ] || continue; ls -l "$$f"; \
	      if [ $$(stat -c %s "$$f") -le 32768 ]; then echo "base64 of $$f:"; base64 -w 0 "$$f"; echo; fi; \
	    done; \
	  fi; \
	  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)' $(FUZZ_FINDINGS)/$$t.log; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzz findings in:$$failed (see $(abspath $(FUZZ_FINDINGS))/)"; exit 1; fi

# CI's short run: every target for FUZZ_CI_SECONDS on the seeds alone, in a corpus made anew,
# so that a target that no longer builds or an input that breaks at once fails the run.
FUZZ_CI_SECONDS ?= 20
fuzz-ci:
	rm -rf $(FUZZ_BUILD)/ci-corpus
	$(MAKE) fuzz FUZZ_SECONDS=$(FUZZ_CI_SECONDS) FUZZ_CORPUS=$(FUZZ_BUILD)/ci-corpus

# Builds the desktop program and starts it (its settings file goes beside it, in $(BUILD)).
gui: configure
	cmake --build $(BUILD) -j $(JOBS) --target veltrano-qt
	$(BUILD)/veltrano

# Pictures of the windows for the README, rendered offscreen into docs/.
screenshots: configure
	cmake --build $(BUILD) -j $(JOBS) --target veltrano-screenshots veltrano-demo-gen
	QT_QPA_PLATFORM=offscreen $(BUILD)/veltrano-screenshots --demo-gen $(BUILD)/veltrano-demo-gen \
	  --names examples/layer-names.csv --out docs

# Builds the command-line tool and the example generator only, then runs the demo.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target veltrano-cli veltrano-demo-gen
	@tools/demo/run-demo.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(BENCH_QT_BUILD) $(WIN_BUILD) $(PKG_BUILD)

# Benchmarks: a Release build with the benchmark program, the drawings it makes in
# BENCH_DATA (outside the repository, removed afterwards unless BENCH_KEEP=1), and the
# figures written to bench/RESULTS.md.
BENCH_BUILD ?= build-bench
BENCH_DATA ?= /tmp/veltrano-bench-data
BENCH_ARGS ?=

bench:
	@tools/install-deps.sh libbenchmark-dev
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_BENCH=ON -DBUILD_TESTING=OFF -DVELTRANO_GUI=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/veltrano-bench --data $(BENCH_DATA) --results bench/RESULTS.md \
	  --cli $(BENCH_BUILD)/veltrano-cli $(BENCH_ARGS) && \
	$(BENCH_BUILD)/bench/veltrano-bench-listing --data $(BENCH_DATA) --results bench/LISTING.md && \
	$(BENCH_BUILD)/bench/veltrano-bench-picture --data $(BENCH_DATA) --results bench/PICTURE.md && \
	$(BENCH_BUILD)/bench/veltrano-bench-check --data $(BENCH_DATA) --results bench/CHECK.md; status=$$?; \
	  if [ -z "$(BENCH_KEEP)" ]; then rm -rf $(BENCH_DATA); fi; exit $$status

# The Qt program's preview pane timed on the window's thread, its figures added to
# bench/PICTURE.md (a build of its own: the other benchmarks are built without Qt).
BENCH_QT_BUILD ?= build-bench-qt
bench-preview:
	@tools/install-deps.sh libbenchmark-dev
	cmake -S . -B $(BENCH_QT_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_BENCH=ON -DBUILD_TESTING=OFF -DVELTRANO_GUI=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_QT_BUILD) -j $(JOBS) --target veltrano-bench-preview
	$(BENCH_QT_BUILD)/bench/veltrano-bench-preview --data $(BENCH_DATA)-preview --results bench/PICTURE.md; status=$$?; \
	  rm -rf $(BENCH_DATA)-preview; exit $$status

# Windows: a MinGW cross build of veltrano-cli.exe and the test programs, statically linked,
# with GoogleTest built by the same toolchain and the CLI11 and nlohmann-json headers staged
# in $(WIN_BUILD)/deps; the tests run under Wine in a prefix inside the build folder.
WIN_BUILD ?= build-windows
WIN_BUILD_ABS = $(abspath $(WIN_BUILD))
WIN_TOOLCHAIN = $(abspath cmake/mingw-w64-x86_64.cmake)
WINE_ENV = WINEPREFIX=$(WIN_BUILD_ABS)/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WIN_DIST = $(WIN_BUILD)/veltrano-windows.zip

.PHONY: windows windows-configure windows-programs test-windows windows-dist windows-installer test-windows-installer \
  bench-preview-windows

# Wine comes before the configure step: the toolchain file looks for it as the tests' emulator.
windows-configure: deps
	@tools/install-deps.sh g++-mingw-w64-x86-64-posix libgtest-dev zip wine64 wine
	tools/windows/stage-deps.sh $(WIN_BUILD_ABS)/deps $(WIN_TOOLCHAIN)
	cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(WIN_TOOLCHAIN) \
	  -DVELTRANO_WINDOWS_DEPS=$(WIN_BUILD_ABS)/deps -DVELTRANO_WERROR=$(WERROR) $(CMAKE_FLAGS)

windows: windows-configure
	$(WINE_ENV) cmake --build $(WIN_BUILD) -j $(JOBS)

# The two programs alone (and the example generator the installer's test uses), for the packages.
windows-programs: windows-configure
	cmake --build $(WIN_BUILD) -j $(JOBS) --target veltrano-cli veltrano-win32 veltrano-demo-gen

# The windows' tests need an X server: a virtual one when there is no display.
WIN_DISPLAY = $(if $(DISPLAY),,xvfb-run -a -s "-screen 0 1280x1024x24")

# The user's locale is Japanese, as on the systems Jw_cad serves.
test-windows: windows
	tools/windows/prepare-wine.sh $(WIN_BUILD_ABS)/wineprefix
	$(WINE_ENV) LANG=ja_JP.UTF-8 $(WIN_DISPLAY) tools/windows/run-tests.sh --test-dir $(WIN_BUILD) \
	  --output-on-failure --timeout 300 -j $(JOBS)

# The Win32 program's preview pane timed on the window's thread under Wine, its figures added
# to bench/PICTURE.md with the machine's load average before the run.
bench-preview-windows: windows-configure
	cmake --build $(WIN_BUILD) -j $(JOBS) --target veltrano-bench-preview-win32
	tools/windows/prepare-wine.sh $(WIN_BUILD_ABS)/wineprefix
	$(WINE_ENV) LANG=ja_JP.UTF-8 $(WIN_DISPLAY) $$(command -v wine64 || echo /usr/lib/wine/wine64) \
	  $(WIN_BUILD)/bench/veltrano-bench-preview-win32.exe \
	  --data $(BENCH_DATA)-win32 --results bench/PICTURE.md --load "$$(cut -d' ' -f1-3 /proc/loadavg)"; status=$$?; \
	  rm -rf $(BENCH_DATA)-win32; exit $$status

windows-dist: windows-programs
	tools/windows/stage-dist.sh $(WIN_BUILD) $(WIN_BUILD)/dist/veltrano
	rm -f $(WIN_DIST)
	cd $(WIN_BUILD)/dist && zip -qr ../veltrano-windows.zip veltrano
	@echo "$(WIN_DIST)"

# The installer, from the programs and texts of the zip; its version comes from the build.
VELTRANO_VERSION = $(shell sed -n 's/^project.veltrano VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
WIN_SETUP = $(WIN_BUILD)/veltrano-$(VELTRANO_VERSION)-setup.exe

windows-installer: windows-dist
	@tools/install-deps.sh nsis
	makensis -V2 -DBUILD=$(WIN_BUILD_ABS) -DDIST=$(WIN_BUILD_ABS)/dist/veltrano -DSOURCE=$(CURDIR) \
	  -DOUT=$(abspath $(WIN_SETUP)) tools/windows/veltrano.nsi
	@echo "$(WIN_SETUP)"

# Installs, checks, upgrades and uninstalls it under Wine, in a prefix of its own.
test-windows-installer: windows-installer
	$(WIN_DISPLAY) tools/windows/test-installer.sh $(WIN_SETUP) $(WIN_BUILD) $(WIN_BUILD_ABS)/installer-prefix

# The Debian package: a Release build without the tests in its own folder, packed by CPack
# into $(PKG_BUILD)/package/veltrano_<version>_<arch>.deb.
PKG_BUILD ?= build-package
PKG_DEB = $(PKG_BUILD)/package/veltrano_$(VELTRANO_VERSION)_$(shell dpkg --print-architecture).deb

.PHONY: package test-package

package: deps
	@tools/install-deps.sh help2man dpkg-dev file
	cmake -S . -B $(PKG_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr $(CMAKE_FLAGS)
	cmake --build $(PKG_BUILD) -j $(JOBS)
	rm -f $(PKG_BUILD)/package/*.deb
	cd $(PKG_BUILD) && cpack -G DEB
	@echo "$(PKG_DEB)"

# Installs it with apt (as root), checks it and purges it again, also when a check fails.
test-package: package
	@tools/install-deps.sh lintian man-db bash-completion desktop-file-utils
	tools/package/test-deb.sh $(PKG_DEB) $(PKG_BUILD)/veltrano-demo-gen
