# The two commands: `make play` and `make test`. Everything else is for developers.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: deps play test test-asan soak bench clean build-debug build-release gallery

deps:
	@bash scripts/install-deps.sh

build-release: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

build-debug: deps
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug -j $(JOBS)

play: build-release
	@bash scripts/play.sh $(ARGS)

test: build-debug
	@ctest --preset debug -j $(JOBS)

# The game-data server with the embedded store in build/server/ (run `make play` beside it).
# Without GDS_ADMIN_TOKEN it makes a random admin token once into build/server/admin_token
# (mode 0600) and hands it over by the environment. ARGS go to the server, e.g.
# ARGS='--store postgresql://user@localhost/gamedata'.
.PHONY: server
server: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target gamedata-server
	@mkdir -p build/server
	@if [ -z "$$GDS_ADMIN_TOKEN" ] && [ ! -s build/server/admin_token ]; then \
	  (umask 077; od -An -tx1 -N24 /dev/urandom | tr -d ' \n' > build/server/admin_token); \
	fi
	@if [ -z "$$GDS_ADMIN_TOKEN" ]; then chmod 600 build/server/admin_token; \
	  echo "gamedata-server: dashboard at /dashboard on the address below; admin token in build/server/admin_token"; \
	else echo "gamedata-server: dashboard at /dashboard on the address below; admin token from GDS_ADMIN_TOKEN"; fi
	@GDS_ADMIN_TOKEN="$${GDS_ADMIN_TOKEN:-$$(cat build/server/admin_token)}" exec build/release/gamedata-server \
	  --config config/server.json --data-dir build/server $(ARGS)

# A thousand SIGKILLs of the bot at random moments (ctest runs a few dozen); KILLS=N for another
# count, GS_KILL_SEED=N to replay a failing run.
.PHONY: reliability-kill
reliability-kill: build-debug
	@GS_KILLS=$(or $(KILLS),1000) GS_TEST_BINARY_DIR=$(CURDIR)/build/debug \
	  build/debug/tests/reliability_tests --gtest_filter='KillDurability.*'

test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS) --target engine_tests
	@ASAN_OPTIONS=detect_leaks=1 build/asan/tests/engine_tests --gtest_brief=1

# Plays LEVELS levels (default 1000) in one headless run of the ASan+UBSan game binary and
# reports its memory at the start and the end; see tools/reliability/soak.sh. Not in CI.
LEVELS ?= 1000
soak: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS) --target gorgostomp
	@bash tools/reliability/soak.sh build/asan/gorgostomp $(LEVELS)

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@bash bench/run.sh build/bench

# Screenshots of every screen and model, and a contact sheet, in build/gallery.
gallery: deps
	@bash tools/gallery/gallery.sh build/gallery

clean:
	rm -rf build
