#!/usr/bin/env bash
# The browser tests: builds the web version (scripts/web-build.sh; its
# libraries are cached outside the clone), installs puppeteer-core from the
# lock file without a browser of its own and runs tests/web/*.test.js in
# Debian's headless Chromium.
#
#   tests/web/run.sh            build, then test
#   PAIRLINK_ASSET_BUILD=DIR    take the generated assets of that build (./test: build-test)
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)
scripts/web-build.sh
echo "web: built in $(( $(date +%s) - start )) s" >&2
if ! command -v npm >/dev/null 2>&1; then
  source scripts/setup.sh
  PAIRLINK_PACKAGES=(npm)
  pairlink_ensure_packages
fi
cd tests/web
export PUPPETEER_SKIP_DOWNLOAD=1
if [ ! -d node_modules/puppeteer-core ] ||
   [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund >/dev/null
fi
exec node --test
