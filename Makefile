.PHONY: run test

# Builds Lumivo.exe and starts it under Wine.
run:
	scripts/run.sh

# Builds both presets and runs every test (native sanitizer suite, then the Wine suites).
test:
	scripts/test.sh
