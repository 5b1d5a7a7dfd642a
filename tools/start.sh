#!/usr/bin/env bash
# Sets up and builds the program and its help (not the tests), then starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh talfix help_file
exec build/talfix
