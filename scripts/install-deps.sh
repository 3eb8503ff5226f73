#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and benchmark, or only the packages named
# on the command line.
set -euo pipefail
packages=("$@")
((${#packages[@]})) || packages=(
  g++ cmake ninja-build ccache pkg-config lld
  unixodbc unixodbc-dev odbcinst
  libicu-dev libcurl4-openssl-dev libssl-dev libexpat1-dev rapidjson-dev libfast-float-dev
  libkrb5-dev krb5-user krb5-kdc krb5-admin-server openssl
  libgtest-dev libgmock-dev libbenchmark-dev valgrind gdb
  python3 python3-pyodbc tinyproxy locales libzstd1
  libgtk-3-dev xvfb xauth xdotool fonts-dejavu-core
  xdg-utils
  libdbd-odbc-perl php8.2-cli php8.2-odbc
  libgtk2.0-0
)
# Node.js runs Trino's Node client in the test server's tests; one installed otherwise is kept
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  packages+=(nodejs npm)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
bash "$(dirname "$0")/../testserver/tests/node/install.sh"
