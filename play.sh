#!/usr/bin/env bash
# Installs what is missing, builds, and starts Dunsmarrow.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh
install_missing_packages
configure_and_build build
exec build/run/dunsmarrow "$@"
