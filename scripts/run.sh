#!/usr/bin/env bash
# Sets up a Debian 12 machine (idempotent), builds ZEL3 and starts it. Arguments go to ZEL3: a
# program file (.zelprog) given there is opened once the bank has loaded, or handed to the copy
# already running.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/common.sh"
configure build -DCMAKE_BUILD_TYPE=Release
build build
exec build/app/ZEL3 "$@"
