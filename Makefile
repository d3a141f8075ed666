# The two commands a newcomer needs, `make run` and `make test`, and the fast loop, `make check`.
BUILD ?= build
JOBS ?= $(shell nproc)
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

.PHONY: run check test build build-windows bench test-sanitize package test-package clean

# Everything the build folder can build: the program, its data, every test program.
build:
	scripts/install-deps.sh build
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

# The program alone (its target and the libraries it links), then started.
run:
	scripts/install-deps.sh run
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target pixelmoth
	scripts/run.sh $(BUILD)

# The fast tests (ctest label `unit`): the unit tests, the program on the simulated desktop, the
# command line and the source checks. No real desktop is started.
check:
	scripts/install-deps.sh check
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target pixelmoth_check
	cd $(BUILD) && ctest -L unit --output-on-failure --no-tests=error -j $(JOBS)

# Everything: the Linux build and its tests, the Windows program cross-built for the tests under
# Wine, the Debian package, then all tests again under the sanitizers. Each test runs once.
test:
	scripts/install-deps.sh windows
	$(MAKE) build
	$(MAKE) build-windows
	JOBS=$(JOBS) scripts/run-tests.sh $(BUILD)
	$(MAKE) test-package
	$(MAKE) test-sanitize

# The Windows program and its test programs, where the wine tests of $(BUILD) look for them.
build-windows:
	JOBS=$(JOBS) scripts/build-windows.sh $(BUILD)/windows

# The Debian package, built the Debian way (dpkg-buildpackage with debian/) into $(BUILD)-deb/.
package:
	scripts/install-deps.sh package
	scripts/build-deb.sh $(BUILD)-deb

# The package checked by lintian, validated and run (scripts/check-package.sh). As root it is
# installed with apt-get and purged again; as any other user, or with PACKAGE_INSTALL=no, it is
# checked unpacked and nothing is installed. The program's tests ran just before, so the package
# build skips them (nocheck) instead of building and running them a second time. The Windows
# archive, packed by build-windows, is checked with the wine tests.
test-package:
	DEB_BUILD_OPTIONS="nocheck $(DEB_BUILD_OPTIONS)" $(MAKE) package
	scripts/check-package.sh $(BUILD)-deb $(BUILD)/tests/e2e/pixelmoth_e2e_tests

# The unit tests and the end-to-end suite once more under AddressSanitizer and UBSan, with the
# program and its Qt backend built with them.
test-sanitize:
	cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DPIXELMOTH_SANITIZE=ON
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	JOBS=$(JOBS) scripts/run-tests.sh $(BUILD)-sanitize

# The benchmarks, in a build folder of their own (they need Google Benchmark; the main build does
# not). bench/desktop-timings.sh $(BUILD)-bench runs the desktop timings with the same build.
bench:
	scripts/install-deps.sh test
	cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release -DPIXELMOTH_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	$(BUILD)-bench/bench/pixelmoth_bench

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-deb $(BUILD)-bench
