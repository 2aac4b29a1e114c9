#!/usr/bin/env bash
# Sets up a Debian 12 machine (idempotent), builds ZEL3 and starts it. Arguments go to ZEL3
# (a program file to import).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/common.sh"
configure build -DCMAKE_BUILD_TYPE=Release
build build
exec build/app/ZEL3 "$@"
