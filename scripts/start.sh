#!/usr/bin/env bash
# Installs what ZAVIX needs, builds it and starts it from its runnable folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec build/run/ZAVIX "$@"
