# Duredivoru: the two commands that matter are `make run` and `make test`.
SHELL := /bin/bash
.DEFAULT_GOAL := run

BUILD_TYPE ?= RelWithDebInfo
SHELL_BUILD := build/shell
SHELL_BIN := $(SHELL_BUILD)/vididezida
JOBS ?= 2

.PHONY: run test serve bench deps ui shell-build clean typecheck

deps:
	@bash scripts/install-deps.sh

# The interface: dist/ is what both hosts serve.
ui: deps
	@npx vite build --logLevel warn

# The desktop shell, with dist/ compiled into it.
shell-build: ui
	@cmake -S shell -B $(SHELL_BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DDIST_DIR=$(CURDIR)/dist >/dev/null
	@cmake --build $(SHELL_BUILD) -j $(JOBS)

run: shell-build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No graphical display is available here, so the desktop app cannot open; run 'make serve' to use the interface in a browser."; \
	  exit 1; \
	fi
	@$(SHELL_BIN)

test: shell-build
	@bash scripts/test-all.sh

serve: ui
	@echo "Web host on http://127.0.0.1:4173"
	@npx vite preview --host 127.0.0.1 --port 4173 --strictPort

# The interface ships the layout bundled into one worker module; the benchmarks run bundled the same way.
bench: ui
	@npx esbuild bench/run.ts --bundle --platform=node --format=esm --packages=external \
		--outfile=build/bench/run.mjs --log-level=warning
	@node build/bench/run.mjs

typecheck: deps
	@npx tsc --noEmit -p tsconfig.json

clean:
	rm -rf dist build artifacts
