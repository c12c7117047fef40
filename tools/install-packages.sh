#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, when missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  regina-rexx libregina3-dev
  libsqlite3-dev sqlite3
  libmariadb-dev mariadb-server mariadb-client galera-4 rsync openssl
  libpq-dev postgresql-15 postgresql-client-15 python3-psycopg2 python3-mysqldb
  libgtest-dev valgrind python3
  clang libclang-rt-14-dev clang-format clang-tidy
  man-db groff-base
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
