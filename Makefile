# The two commands of the README: `make run` and `make test`.
# Both install missing Debian packages first (tools/setup), then configure and build.

.PHONY: run test build setup asan clean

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

asan: setup
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan

test: build
	@ctest --preset default
	@$(MAKE) --no-print-directory asan

clean:
	rm -rf build build-asan
