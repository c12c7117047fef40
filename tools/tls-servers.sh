#!/usr/bin/env bash
# Private servers that require TLS, for the tests of verified connections: a
# private certificate authority made with openssl, certificates made out to
# 127.0.0.1, ::1 and localhost (and others that a verifying client must
# refuse), a MariaDB server with require_secure_transport=ON and a PostgreSQL
# server that takes TCP connections only through TLS (hostssl). Both present
# the good server certificate until told to present another (serve). As root
# the PostgreSQL server runs as the system user "postgres" and MariaDB as
# root, as their private servers do; where postgres cannot reach DIR, the
# servers live in a folder in /tmp and DIR is a link to it.
#
# The files, in DIR/pki (keys readable by their owner only; TLS_TEST_*):
#   ca.pem (TLS_TEST_CA)        the authority that signed the certificates
#   capath (TLS_TEST_CAPATH)    a folder with ca.pem under its hash name
#   other-ca.pem (TLS_TEST_OTHER_CA)
#                               another authority, which signed nothing here
#                               that a server presents by default
#   client.pem, client.key (TLS_TEST_CLIENT_CERT, TLS_TEST_CLIENT_KEY)
#                               a client certificate for the user tlsclient
#                               (TLS_TEST_CLIENT_USER), signed by ca.pem
#   crl.pem (TLS_TEST_CRL)      ca.pem's revocation list: revoked.pem revoked
#   and the server certificates that serve can present, each NAME.pem with
#   NAME.key:
#     server       CN localhost, names localhost, 127.0.0.1 and ::1; by ca.pem
#     wrong-name   CN and name wrong.invalid; by ca.pem
#     other-ca     as server, but by other-ca.pem
#     revoked      as server, by ca.pem, and revoked in crl.pem
#   TLS_TEST_SERVER_SHA1, TLS_TEST_SERVER_SHA256
#                               server.pem's fingerprints (hex pairs with colons)
#
# Sourced (by tests/run-rexx-test.sh for a script whose .server file says
# "mariadb-tls" or "postgres-tls"):
#   start_tls_servers DIR [mariadb] [postgres]
#                               makes the files and starts the servers named
#                               (both when none is), exports the TLS_TEST_*
#                               names above and TLS_TEST_DIR, TLS_TEST_CONTROL
#                               (this script, to run as a command), and
#     for MariaDB:
#       DABREL_TLS_HOST, DABREL_TLS_PORT
#                               127.0.0.1 and the port, where only TLS
#                               connections are taken
#       DABREL_TLS_SOCKET       the socket, where plain connections are taken
#                               (the server counts a socket as secure)
#       DABREL_TLS_USER, DABREL_TLS_PASSWORD, DABREL_TLS_DATABASE
#                               dabrel, its password (with quotes, as the other
#                               private servers' have), dabrel_test; the user
#                               tlsclient has the same password and must show
#                               the client certificate as well
#       DABREL_TLS_CLIENT_CNF   a [client] option file with dabrel's user and
#                               password, for the mariadb client
#     for PostgreSQL:
#       PELMAR_TLS_HOST, PELMAR_TLS_PORT
#                               127.0.0.1 and the port: TLS only; pelmar by
#                               password, tlsclient by its certificate alone
#       PELMAR_TLS_SOCKETS      the folder of the socket (no TLS there)
#       PELMAR_TLS_USER, PELMAR_TLS_PASSWORD, PELMAR_TLS_DATABASE
#                               pelmar, its password, pelmar_test
#       PELMAR_TLS_ADMIN        a psql command line as the superuser
#                               Where openssl or a server's programs are
#                               missing, it says so loudly and exports
#                               TLS_TEST_NO_SERVER=1, so that the tests report
#                               themselves skipped. Should the shell that
#                               started them die without stopping them, a
#                               watchdog stops the servers within a second.
#   stop_tls_servers            stops the servers started by this shell.
# Run as a command:
#   tls-servers.sh start DIR [mariadb] [postgres]
#                               as start_tls_servers, without the watchdog;
#                               prints the export lines
#   tls-servers.sh stop DIR     stops the servers
#   tls-servers.sh serve DIR NAME
#                               makes the servers present the certificate NAME
#                               (server, wrong-name, other-ca, revoked) to new
#                               connections; returns once both do

# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/mariadb-server.sh"
# shellcheck source=/dev/null
source "$(dirname "${BASH_SOURCE[0]}")/postgres-server.sh"

_tls_tool=$(realpath "${BASH_SOURCE[0]}")
_tls_served_names=(server wrong-name other-ca revoked)

# Makes the private authorities and certificates in the folder PKI.
_tls_make_pki() {
  local pki=$1
  mkdir -p "$pki/capath" || return 1
  (
    cd "$pki" || exit 1
    set -e
    key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1.key" 2>/dev/null; }
    authority() {  # NAME SUBJECT
      key "$1"
      openssl req -x509 -new -key "$1.key" -out "$1.pem" -days 3650 -subj "/CN=$2" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
    }
    certificate() {  # NAME AUTHORITY COMMON-NAME NAMES USAGE
      key "$1"
      openssl req -new -key "$1.key" -subj "/CN=$3" -out "$1.csr"
      printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n' \
        "$4" "$5" >"$1.ext"
      openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -set_serial "0x$(openssl rand -hex 8)" \
        -days 3650 -extfile "$1.ext" -out "$1.pem" 2>/dev/null
      rm "$1.csr" "$1.ext"
    }
    local here="DNS:localhost,IP:127.0.0.1,IP:::1"
    authority ca "dabrel test CA"
    authority other-ca-root "dabrel other CA"
    certificate server ca localhost "$here" serverAuth
    certificate wrong-name ca wrong.invalid DNS:wrong.invalid serverAuth
    certificate other-ca other-ca-root localhost "$here" serverAuth
    certificate revoked ca localhost "$here" serverAuth
    certificate client ca tlsclient DNS:tlsclient clientAuth
    mv other-ca-root.pem other-ca.pem
    mv other-ca-root.key other-ca.key
    # The revocation list, made by openssl's own small authority.
    : >index.txt
    echo 01 >crlnumber
    cat >ca.cnf <<'CNF'
[ca]
default_ca = test_ca
[test_ca]
database = index.txt
crlnumber = crlnumber
default_md = sha256
default_crl_days = 3650
certificate = ca.pem
private_key = ca.key
CNF
    openssl ca -config ca.cnf -revoke revoked.pem >/dev/null 2>&1
    openssl ca -config ca.cnf -gencrl -out crl.pem >/dev/null 2>&1
    rm -f index.txt* crlnumber* ca.cnf
    cp ca.pem capath/
    openssl rehash capath
    chmod 600 ./*.key
  ) >"$pki/../pki.log" 2>&1 || { echo "tls-servers.sh: making the certificates failed; see $pki/../pki.log" >&2; return 1; }
}

# A certificate's fingerprint by DIGEST, hex pairs with colons.
_tls_fingerprint() {
  openssl x509 -noout -fingerprint "-$2" -in "$1" | sed 's/.*=//'
}

# The sha256 fingerprint of the certificate that the server of KIND
# (mysql, postgres) at 127.0.0.1:PORT presents.
_tls_presented() {
  timeout 5 openssl s_client -starttls "$1" -connect "127.0.0.1:$2" </dev/null 2>/dev/null |
    openssl x509 -noout -fingerprint -sha256 2>/dev/null | sed 's/.*=//'
}

# Copies the certificate and key of PAIR (a path without .pem and .key) into
# FOLDER as served.pem and served.key, for a server that runs as USER (when
# started by root).
_tls_place() {
  local pair=$1 folder=$2 user=$3
  mkdir -p "$folder" && cp "$pair.pem" "$folder/served.pem" && cp "$pair.key" "$folder/served.key" || return 1
  chmod 600 "$folder/served.key"
  if [ "$(id -u)" -eq 0 ]; then chown -R "$user": "$folder" || return 1; fi
}

# Makes the servers of DIR present the certificate NAME and waits until they do.
_tls_serve() {
  local dir=$1 name=$2
  local pki=$dir/pki wanted
  wanted=$(_tls_fingerprint "$pki/$name.pem" sha256) || return 1
  # shellcheck source=/dev/null
  source "$dir/servers.env"
  if [ -n "${MARIADB_PORT:-}" ]; then
    _tls_place "$pki/$name" "$dir/mariadb-served" root || return 1
    mariadb --no-defaults -S "$MARIADB_SOCKET" -uroot -e 'FLUSH SSL' || return 1
  fi
  if [ -n "${POSTGRES_PORT:-}" ]; then
    _tls_place "$pki/$name" "$dir/postgres-served" postgres || return 1
    $POSTGRES_ADMIN -c 'select pg_reload_conf()' >/dev/null || return 1
  fi
  local _
  for _ in $(seq 1 100); do
    { [ -z "${MARIADB_PORT:-}" ] || [ "$(_tls_presented mysql "$MARIADB_PORT")" = "$wanted" ]; } &&
      { [ -z "${POSTGRES_PORT:-}" ] || [ "$(_tls_presented postgres "$POSTGRES_PORT")" = "$wanted" ]; } &&
      return 0
    sleep 0.1
  done
  echo "tls-servers.sh: the servers do not present $name.pem" >&2
  return 1
}

# Sets up DIR and starts the servers named; writes DIR/tls.env with the
# export lines and DIR/servers.env with what serve and stop need.
_tls_start() {
  local dir=$1
  shift
  local want_mariadb='' want_postgres=''
  [ $# -eq 0 ] && set -- mariadb postgres
  local server
  for server in "$@"; do
    case "$server" in
      mariadb) want_mariadb=1 ;;
      postgres) want_postgres=1 ;;
      *) echo "tls-servers.sh: no server called $server" >&2; return 1 ;;
    esac
  done
  local skipped="the tests on servers that require TLS"
  if ! command -v openssl >/dev/null; then
    say_missing openssl "$skipped"
    return 2
  fi
  if [ -n "$want_mariadb" ]; then _mariadb_programs_found "$skipped" || return 2; fi
  if [ -n "$want_postgres" ]; then _postgres_programs_found "$skipped" || return 2; fi

  _tls_stop "$dir"
  dir=$(server_folder "$dir" postgres pelmar-tls) || return 1
  _tls_make_pki "$dir/pki" || return 1
  [ "$(id -u)" -eq 0 ] && chown -R postgres: "$dir/pki" && chmod -R go+rX "$dir/pki" && chmod 600 "$dir"/pki/*.key
  local exports=$dir/tls.env
  {
    printf 'export TLS_TEST_CA=%q\n' "$dir/pki/ca.pem"
    printf 'export TLS_TEST_CAPATH=%q\n' "$dir/pki/capath"
    printf 'export TLS_TEST_OTHER_CA=%q\n' "$dir/pki/other-ca.pem"
    printf 'export TLS_TEST_CLIENT_CERT=%q\n' "$dir/pki/client.pem"
    printf 'export TLS_TEST_CLIENT_KEY=%q\n' "$dir/pki/client.key"
    printf 'export TLS_TEST_CLIENT_USER=tlsclient\n'
    printf 'export TLS_TEST_CRL=%q\n' "$dir/pki/crl.pem"
    printf 'export TLS_TEST_SERVER_SHA1=%q\n' "$(_tls_fingerprint "$dir/pki/server.pem" sha1)"
    printf 'export TLS_TEST_SERVER_SHA256=%q\n' "$(_tls_fingerprint "$dir/pki/server.pem" sha256)"
    printf 'export TLS_TEST_DIR=%q\n' "$dir"
    printf 'export TLS_TEST_CONTROL=%q\n' "$_tls_tool"
  } >"$exports"
  : >"$dir/servers.env"

  if [ -n "$want_mariadb" ]; then
    _tls_place "$dir/pki/server" "$dir/mariadb-served" root || return 1
    _mariadb_create "$dir/mariadb" --ssl-ca="$dir/pki/ca.pem" --ssl-cert="$dir/mariadb-served/served.pem" \
      --ssl-key="$dir/mariadb-served/served.key" --require-secure-transport=ON || return 1
    echo "MARIADB_DIR='$dir/mariadb' MARIADB_SOCKET='$_MARIADB_SOCKET' MARIADB_PORT='$_MARIADB_PORT'" >>"$dir/servers.env"
    local sql_password=${_MARIADB_PASSWORD//\\/\\\\}
    sql_password=${sql_password//\'/\\\'}
    if ! mariadb --no-defaults -S "$_MARIADB_SOCKET" -uroot -e "
        CREATE USER 'tlsclient'@'127.0.0.1' IDENTIFIED BY '$sql_password'
          REQUIRE SUBJECT '/CN=tlsclient' AND ISSUER '/CN=dabrel test CA';
        GRANT ALL ON \`dabrel\\_%\`.* TO 'tlsclient'@'127.0.0.1';"; then
      echo "tls-servers.sh: set-up of the MariaDB server failed" >&2
      return 1
    fi
    _mariadb_client_cnf "$dir/mariadb/client.cnf" "$_MARIADB_PASSWORD"
    {
      printf 'export DABREL_TLS_HOST=127.0.0.1\n'
      printf 'export DABREL_TLS_PORT=%q\n' "$_MARIADB_PORT"
      printf 'export DABREL_TLS_SOCKET=%q\n' "$_MARIADB_SOCKET"
      printf 'export DABREL_TLS_USER=dabrel\n'
      printf 'export DABREL_TLS_PASSWORD=%q\n' "$_MARIADB_PASSWORD"
      printf 'export DABREL_TLS_DATABASE=dabrel_test\n'
      printf 'export DABREL_TLS_CLIENT_CNF=%q\n' "$dir/mariadb/client.cnf"
    } >>"$exports"
  fi

  if [ -n "$want_postgres" ]; then
    local hba='local all postgres trust
local all all scram-sha-256
hostssl all tlsclient 127.0.0.1/32 cert
hostssl all all 127.0.0.1/32 scram-sha-256
hostssl all all ::1/128 scram-sha-256'
    _tls_place "$dir/pki/server" "$dir/postgres-served" postgres || return 1
    _postgres_create "$dir/postgres" "$hba" -c ssl=on -c ssl_cert_file="$dir/postgres-served/served.pem" \
      -c ssl_key_file="$dir/postgres-served/served.key" -c ssl_ca_file="$dir/pki/ca.pem" ||
      { [ -n "$_POSTGRES_DIR" ] && _postgres_stop_dir "$_POSTGRES_DIR"; return 1; }
    echo "POSTGRES_DIR='$_POSTGRES_DIR' POSTGRES_PORT='$_POSTGRES_PORT' POSTGRES_ADMIN='$_POSTGRES_ADMIN'" >>"$dir/servers.env"
    if ! $_POSTGRES_ADMIN >/dev/null <<SQL; then
CREATE ROLE tlsclient LOGIN;
GRANT ALL ON DATABASE pelmar_test TO tlsclient;
SQL
      echo "tls-servers.sh: set-up of the PostgreSQL server failed" >&2
      return 1
    fi
    {
      printf 'export PELMAR_TLS_HOST=127.0.0.1\n'
      printf 'export PELMAR_TLS_PORT=%q\n' "$_POSTGRES_PORT"
      printf 'export PELMAR_TLS_SOCKETS=%q\n' "$_POSTGRES_SOCKETS"
      printf 'export PELMAR_TLS_USER=pelmar\n'
      printf 'export PELMAR_TLS_PASSWORD=%q\n' "$_POSTGRES_PASSWORD"
      printf 'export PELMAR_TLS_DATABASE=pelmar_test\n'
      printf 'export PELMAR_TLS_ADMIN=%q\n' "$_POSTGRES_ADMIN"
    } >>"$exports"
  fi
  _tls_serve "$dir" server
}

# Stops the servers of DIR.
_tls_stop() {
  local link=$1 dir
  dir=$(realpath -e "$link" 2>/dev/null) || return 0
  stop_watchdog "$dir/watchdog.pid"
  local MARIADB_DIR='' POSTGRES_DIR=''
  # shellcheck source=/dev/null
  [ -f "$dir/servers.env" ] && source "$dir/servers.env"
  [ -n "$MARIADB_DIR" ] && _mariadb_stop_dir "$MARIADB_DIR"
  [ -n "$POSTGRES_DIR" ] && _postgres_stop_dir "$POSTGRES_DIR"
  remove_server_folder "$link" pelmar-tls
}

start_tls_servers() {
  start_sourced TLS_TEST_NO_SERVER tls.env _tls_start _tls_stop "$_tls_tool" "$@" || return 1
  [ -n "${TLS_TEST_NO_SERVER:-}" ] && return 0
  _TLS_TEST_DIR=$TLS_TEST_DIR
  echo "Private servers that require TLS: MariaDB ${DABREL_TLS_PORT:-not started}," \
       "PostgreSQL ${PELMAR_TLS_PORT:-not started}, files in $TLS_TEST_DIR" >&2
}

stop_tls_servers() {
  [ -n "${_TLS_TEST_DIR:-}" ] || return 0
  _tls_stop "$_TLS_TEST_DIR"
  _TLS_TEST_DIR=
  return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  command=${1:-} dir=${2:-}
  [ "$command" != start ] && [ -n "$dir" ] && dir=$(realpath -e "$dir")
  [ -n "$dir" ] && dir=$(realpath -m "$dir") && cd / # the servers' user may not reach the caller's folder
  case "$command" in
    start) [ -n "$dir" ] ;;
    stop) [ -n "$dir" ] && [ $# -eq 2 ] ;;
    serve) [ -n "$dir" ] && [[ " ${_tls_served_names[*]} " == *" ${3:-} "* ]] ;;
    *) false ;;
  esac || {
    echo "usage: $0 start DIR [mariadb] [postgres], stop DIR, or serve DIR $(IFS='|'; echo "${_tls_served_names[*]}")" >&2
    exit 2
  }
  case "$command" in
    start) start_command tls.env _tls_start _tls_stop "$dir" "${@:3}" ;;
    stop) _tls_stop "$dir" ;;
    serve) _tls_serve "$dir" "$3" ;;
  esac
fi
