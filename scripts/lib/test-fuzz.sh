#!/bin/bash
# The short fuzz pass of the test run: every fuzz target for 30 s.
cd "$(dirname "$0")/../.." && exec scripts/fuzz "${VESPER_FUZZ_SECONDS:-30}"
