# Sourced by the private servers' scripts (tools/mariadb-server.sh,
# tools/postgres-server.sh, tools/galera-cluster.sh).

# A loopback port nobody listens on.
free_loopback_port() {
  local port tries
  for tries in $(seq 1 100); do
    port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# Kills the process PID at once (SIGKILL) and returns when it is gone; 1 when
# there was no such process.
kill_at_once() {
  kill -9 "$1" 2>/dev/null || return 1
  while kill -0 "$1" 2>/dev/null; do sleep 0.05; done
}
