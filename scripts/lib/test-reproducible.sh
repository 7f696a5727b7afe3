#!/bin/bash
# Two builds of the committed sources in two new folders give the same exe
# and the same zip, byte for byte.
cd "$(dirname "$0")/../.." && exec scripts/package --check
