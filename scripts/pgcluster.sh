# Shared by scripts/test and scripts/run: a private PostgreSQL cluster on
# 127.0.0.1. Source it; it defines pg_cluster_init, pg_cluster_start and
# pg_cluster_stop. As root the server runs as the postgres user.

pg_bindir() {
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$d" ] || { echo "PostgreSQL server binaries not found" >&2; return 1; }
  echo "$d"
}

pg_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    # From a folder postgres can enter: the checkout may be private to root.
    (cd / && runuser -u postgres -- "$@")
  else
    "$@"
  fi
}

pg_free_port() {
  local p
  for _ in $(seq 1 200); do
    p=$(( 20000 + RANDOM % 20000 ))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"
      return 0
    fi
  done
  return 1
}

# pg_cluster_reachable DIR: whether the server's user can enter DIR (as root
# the server runs as postgres, which cannot enter a folder such as /root).
pg_cluster_reachable() {
  pg_as_owner test -x "$1" -a -w "$1" 2>/dev/null
}

# pg_cluster_init DIR PASSWORD: a new cluster with superuser sa in DIR/data.
# The password goes to initdb in a file inside DIR, which only the server's
# user can read, and is removed at once.
pg_cluster_init() {
  local dir=$1 pass=$2 bin
  bin=$(pg_bindir) || return 1
  mkdir -p "$dir"
  chmod 700 "$dir"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$dir"
  fi
  if ! pg_cluster_reachable "$dir"; then
    echo "the PostgreSQL server's user cannot enter $dir (is a folder above it private?)" >&2
    return 1
  fi
  local pwfile="$dir/initdb.pw"
  ( umask 077; printf '%s\n' "$pass" > "$pwfile" )
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$pwfile"
  fi
  local status=0
  pg_as_owner "$bin/initdb" -D "$dir/data" -U sa --pwfile="$pwfile" -E UTF8 --locale=C.UTF-8 \
    -A scram-sha-256 >/dev/null || status=$?
  rm -f "$pwfile"
  return "$status"
}

# pg_cluster_start DIR PORT [fast]: starts the server; "fast" trades durability for speed (tests).
pg_cluster_start() {
  local dir=$1 port=$2 mode=${3:-} bin opts
  bin=$(pg_bindir) || return 1
  opts="-p $port -c listen_addresses=127.0.0.1 -k $dir -c max_connections=300"
  if [ "$mode" = fast ]; then
    opts="$opts -c fsync=off -c full_page_writes=off -c synchronous_commit=off"
    # each line of the log names its database, so a test reads its own failures,
    # then its process and application, so the day's lock waits name both sides
    opts="$opts -c log_line_prefix=db=%d,[%p]%a,"
  fi
  pg_as_owner "$bin/pg_ctl" -D "$dir/data" -o "$opts" -l "$dir/server.log" -w -t 60 start >/dev/null
}

pg_cluster_stop() {
  local dir=$1 bin
  bin=$(pg_bindir) || return 0
  [ -f "$dir/data/postmaster.pid" ] || return 0
  pg_as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
}
