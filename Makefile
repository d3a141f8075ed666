# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build bench test-sanitize clean

build:
	scripts/install-deps.sh build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run:
	scripts/install-deps.sh run
	$(MAKE) build
	scripts/run.sh $(BUILD)

test:
	scripts/install-deps.sh windows
	$(MAKE) build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-sanitize

# The unit tests once more under AddressSanitizer and UBSan.
test-sanitize:
	cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DPIXELMOTH_SANITIZE=ON -DPIXELMOTH_BENCH=OFF -DPIXELMOTH_QT=OFF
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && ctest --output-on-failure -j $(JOBS) -LE e2e

bench:
	scripts/install-deps.sh test
	$(MAKE) build
	$(BUILD)/bench/pixelmoth_bench

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize
