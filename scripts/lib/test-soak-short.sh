#!/bin/bash
# A short leak soak for scripts/test: 20,000 frames, sampled every 2,000.
exec "$(dirname "$0")/../soak" 20000 --every 2000
