#!/usr/bin/env bash
# Sets the machine up, builds, and starts qmz.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
scripts/build.sh
exec build/bin/qmz "$@"
