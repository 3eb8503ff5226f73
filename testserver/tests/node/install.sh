#!/usr/bin/env bash
# Installs Trino's Node client from the lock file, unless node_modules already matches it.
set -euo pipefail
cd "$(dirname "$0")"
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "node and npm are missing: run scripts/install-deps.sh" >&2
  exit 1
fi
if [ node_modules/.package-lock.json -nt package-lock.json ] && [ -f node_modules/trino-client/package.json ]; then
  exit 0
fi
npm ci --no-audit --no-fund --loglevel=error
