.PHONY: run test release

# Builds Lumivo.exe and starts it under Wine.
run:
	scripts/run.sh

# Builds both presets and runs every test (native sanitizer suite, then the Wine suites).
test:
	scripts/test.sh

# Builds the release ZIP and MSIs, writes latest.json and the winget and Scoop manifests, and prints
# each with its SHA-256.
release:
	scripts/release.sh
