# shellcheck shell=bash
# Sourced by the private servers' scripts (tools/mariadb-server.sh,
# tools/postgres-server.sh, tools/galera-cluster.sh,
# tools/postgres-replica.sh, tools/tls-servers.sh): free ports, the servers'
# folders, and making sure that no server outlives its test.

# A loopback port nobody listens on, on 127.0.0.1 nor ::1. It is taken below
# the kernel's range for the local ports of outgoing connections
# (ip_local_port_range), where a client's socket, or a Galera node's link to
# another, could hold it when the server binds it.
free_loopback_port() {
  local low=32768 first=10000 port _
  read -r low _ </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null
  [ "$low" -gt 15000 ] || { first=20000 low=60000; }  # a range set otherwise: any port
  for _ in $(seq 1 100); do
    port=$(( first + (RANDOM * 32768 + RANDOM) % (low - first) ))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && ! (exec 3<>"/dev/tcp/::1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# COUNT distinct loopback ports nobody listens on, on one line.
free_loopback_ports() {
  local count=$1 port ports=()
  while [ ${#ports[@]} -lt "$count" ]; do
    port=$(free_loopback_port) || return 1
    [[ " ${ports[*]} " == *" $port "* ]] || ports+=("$port")
  done
  echo "${ports[@]}"
}

# Makes the folder DIR afresh for servers that run as the system user USER
# when started by root, and prints the absolute path of the folder they are to
# use: DIR itself or, where USER cannot reach DIR or its path is too long for
# the sockets below it (the kernel allows 108 bytes), a new folder
# /tmp/NAME.XXXXXX that DIR becomes a link to. Owned by USER when run as root.
server_folder() {
  local dir=$1 user=$2 name=$3
  rm -rf "$dir"
  mkdir -p "$dir" || return 1
  dir=$(cd "$dir" && pwd)
  if { [ "$(id -u)" -eq 0 ] && ! runuser -u "$user" -- test -x "$dir"; } || [ ${#dir} -gt 60 ]; then
    local home
    home=$(mktemp -d "/tmp/$name.XXXXXX") || return 1
    chmod 711 "$home"
    rmdir "$dir" && ln -s "$home" "$dir" || return 1
    dir=$home
  fi
  if [ "$(id -u)" -eq 0 ]; then chown "$user": "$dir" || return 1; fi
  echo "$dir"
}

# Removes the folder in /tmp that server_folder made for DIR (called NAME),
# with DIR's link to it.
remove_server_folder() {
  local link=$1 name=$2 dir
  dir=$(realpath -e "$link" 2>/dev/null) || return 0
  case "$dir" in
    /tmp/"$name".*) rm -rf "$dir"; [ -L "$link" ] && rm -f "$link" ;;
  esac
  return 0
}

# Starts a watchdog that runs COMMAND (which stops servers) once the process
# OWNER has ended, and writes its pid to FILE for stop_watchdog. It runs in a
# session of its own and is nobody's child (the subshell that starts it ends
# at once), so that neither whatever kills the owner's process group nor a
# test driver that kills the owner's children on a time-out ends it with the
# owner. It checks once a second.
start_watchdog() {
  local file=$1 owner=$2
  shift 2
  rm -f "$file"
  ( setsid bash -c 'echo $$ >"$1"; while kill -0 "$0" 2>/dev/null; do sleep 1; done; shift; exec "$@"' \
      "$owner" "$file" "$@" </dev/null >/dev/null 2>&1 & )
  local _
  for _ in $(seq 1 100); do
    [ -s "$file" ] && return 0
    sleep 0.01
  done
  return 1
}

# The steps of a server tool's start for a shell that sources the tool: runs
# START DIR ARGS... (which returns 2 when a program is missing); then 2 exports
# NO_SERVER=1 (the name given) and returns 0, another failure stops what was
# started (STOP DIR) and returns 1, and success unsets NO_SERVER, sources
# DIR/ENV_FILE (the export lines START wrote) and starts a watchdog that runs
# TOOL stop DIR should this shell end first.
start_sourced() {
  local no_server=$1 env_file=$2 start=$3 stop=$4 tool=$5 dir=$6 status
  shift 6
  "$start" "$dir" "$@"
  status=$?
  if [ $status -eq 2 ]; then
    export "$no_server=1"
    return 0
  fi
  [ $status -eq 0 ] || { "$stop" "$dir"; return 1; }
  unset "$no_server"
  # shellcheck source=/dev/null
  source "$dir/$env_file"
  dir=$(realpath "$dir")  # where DIR is a link, the watchdog outlives it
  start_watchdog "$dir/watchdog.pid" $$ "$tool" stop "$dir"
}

# The command "start DIR ARGS..." of a server tool: runs START DIR ARGS...,
# then prints the export lines of DIR/ENV_FILE, or after a failure stops what
# was started (STOP DIR); returns START's status (2: a program is missing).
start_command() {
  local env_file=$1 start=$2 stop=$3 dir=$4 status
  shift 4
  "$start" "$dir" "$@"
  status=$?
  [ $status -eq 0 ] && cat "$dir/$env_file"
  [ $status -eq 1 ] && "$stop" "$dir"
  return $status
}

# Ends the watchdog of FILE, unless it is this very process (a watchdog's
# COMMAND ends up here too).
stop_watchdog() {
  local pid
  pid=$(cat "$1" 2>/dev/null) && [ "$pid" != $$ ] && kill "$pid" 2>/dev/null
  rm -f "$1"
  return 0
}

# Kills the process PID at once (SIGKILL) and returns when it is gone; 1 when
# there was no such process.
kill_at_once() {
  kill -9 "$1" 2>/dev/null || return 1
  while kill -0 "$1" 2>/dev/null; do sleep 0.05; done
}

# 0 when the process PID is stopped by a signal (frozen).
process_frozen() {
  [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" = T ]
}

# Says loudly that MISSING (what a server needs) is not here, so that WHAT
# will be skipped.
say_missing() {
  {
    echo "******************************************************************"
    echo "*** Not found: $1."
    echo "*** $2 will be SKIPPED."
    echo "*** Install them with tools/install-packages.sh."
    echo "******************************************************************"
  } >&2
}
