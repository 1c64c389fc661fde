.PHONY: run test fuzz release

# Builds Lumivo.exe and starts it under Wine.
run:
	scripts/run.sh

# Builds the presets and runs every test (native sanitizer suite, fuzz corpus replay, Wine suites).
test:
	scripts/test.sh

# Runs each fuzz target for SECONDS (make fuzz SECONDS=600; default 60); see scripts/fuzz.sh.
fuzz:
	scripts/fuzz.sh $(SECONDS)

# Builds the release ZIP and MSIs, writes latest.json and the winget and Scoop manifests, and prints
# each with its SHA-256.
release:
	scripts/release.sh
