# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build build-windows bench test-sanitize package test-package clean

build:
	scripts/install-deps.sh build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run:
	scripts/install-deps.sh run
	$(MAKE) build
	scripts/run.sh $(BUILD)

# Everything: the Linux build and its tests, the Windows program cross-built for the tests under
# Wine, the Debian package, then all tests again under the sanitizers. Every test passes on its
# first run.
CTEST = ctest --output-on-failure --no-tests=error -j $(JOBS)
test:
	scripts/install-deps.sh windows
	$(MAKE) build
	$(MAKE) build-windows
	cd $(BUILD) && $(CTEST)
	$(MAKE) test-package
	$(MAKE) test-sanitize

# The Windows program and its test programs, where the wine tests of $(BUILD) look for them.
build-windows:
	JOBS=$(JOBS) scripts/build-windows.sh $(BUILD)/windows

# The Debian package, built the Debian way (dpkg-buildpackage with debian/) into $(BUILD)-deb/.
package:
	scripts/install-deps.sh package
	scripts/build-deb.sh $(BUILD)-deb

# The package checked by lintian, installed, validated, run, purged (scripts/check-package.sh;
# installing needs root). The program's tests ran just before, so the package build skips them
# (nocheck) instead of building and running them a second time. The Windows archive, packed by
# build-windows, is checked with the wine tests.
test-package:
	DEB_BUILD_OPTIONS="nocheck $(DEB_BUILD_OPTIONS)" $(MAKE) package
	scripts/check-package.sh $(BUILD)-deb $(BUILD)/tests/e2e/pixelmoth_e2e_tests

# The unit tests and the end-to-end suite once more under AddressSanitizer and UBSan, with the
# program and its Qt backend built with them.
test-sanitize:
	cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DPIXELMOTH_SANITIZE=ON
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && $(CTEST)

bench:
	scripts/install-deps.sh test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DPIXELMOTH_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS) --target pixelmoth_bench
	$(BUILD)/bench/pixelmoth_bench

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-deb
