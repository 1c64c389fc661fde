.PHONY: run test release

# Builds Lumivo.exe and starts it under Wine.
run:
	scripts/run.sh

# Builds both presets and runs every test (native sanitizer suite, then the Wine suites).
test:
	scripts/test.sh

# Builds the release ZIP and prints its SHA-256 and the matching latest.json.
release:
	scripts/release.sh
