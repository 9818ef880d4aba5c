# SPDX-License-Identifier: MIT
# The two commands of the README: `make run` and `make test`.
# Both install missing Debian packages first (tools/setup), then configure and build.

.PHONY: run test build setup deb check asan fuzz clean

setup:
	@bash tools/setup

build: setup
	@cmake --preset default >/dev/null
	@cmake --build --preset default

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "没有图形显示 (no display): run it on a desktop, or without one: xvfb-run -a make run"; \
	  exit 1; \
	fi
	@./build/quorvane

# The Debian package for a classroom, from the default build: quorvane_<version>_<arch>.deb
# here, to copy to each machine and install there with `sudo apt install ./quorvane_*.deb`.
deb: build
	@rm -f quorvane_*.deb
	@cpack --config build/CPackConfig.cmake -B build/package >build/package.log 2>&1 \
	  || { cat build/package.log; exit 1; }
	@mv build/package/quorvane_*.deb .
	@ls quorvane_*.deb

asan: setup
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan

# The fuzz targets, each run for a bounded time on a copy of its seed corpus, so that the
# inputs it finds stay in the build directory; the seeds include every input that once made a
# target fail, and are replayed first.
FUZZ_SECONDS ?= 30
FUZZ_TARGETS := fuzz_data_file fuzz_number_text

fuzz: setup
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz --target fuzzers
	@mkdir -p build-fuzz/artifacts
	@for t in $(FUZZ_TARGETS); do \
	  rm -rf build-fuzz/corpus/$$t && mkdir -p build-fuzz/corpus/$$t && \
	  cp fuzz/corpus/$$t/* build-fuzz/corpus/$$t/ && \
	  echo "fuzz: $$t for $(FUZZ_SECONDS) s" && \
	  if ! build-fuzz/fuzz/$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	       -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/$$t- build-fuzz/corpus/$$t \
	       > build-fuzz/$$t.log 2>&1; then \
	    tail -n 60 build-fuzz/$$t.log; echo "fuzz: $$t failed, the input is in build-fuzz/artifacts"; exit 1; \
	  fi; \
	  grep -E '^stat::number_of_executed_units' build-fuzz/$$t.log; \
	done

# The code's habits: formatting and clang-tidy (tools/check_code).
check: build
	@bash tools/check_code

test: build
	@bash tools/check_code
	@ctest --preset default
	@$(MAKE) --no-print-directory asan
	@$(MAKE) --no-print-directory fuzz

clean:
	rm -rf build build-asan build-fuzz quorvane_*.deb
