#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests and the bench: its data and its Unix socket live in
# DIR, it listens on no TCP port, and `stop` removes DIR whatever state the server is in.
#
#   tests/pg_server.sh start DIR    # initdb + start; prints the URI of database "roadfinder"
#   tests/pg_server.sh stop DIR
#   tests/pg_server.sh uri DIR      # the URI again
#   tests/pg_server.sh halt DIR     # stops the server, keeping its data
#   tests/pg_server.sh resume DIR   # starts it again
#
# The server refuses to run as root, so as root it runs as the "postgres" account that comes with
# the package. Exit 77 (with a message) when the server programs are not installed.
set -euo pipefail

command=${1:?usage: pg_server.sh start|stop|uri|halt|resume DIR}
DIR=${2:?usage: pg_server.sh start|stop|uri|halt|resume DIR}
PORT=5432  # only names the socket file: nothing listens on TCP

bindir() {
    local dir
    for dir in /usr/lib/postgresql/*/bin; do
        [[ -x $dir/initdb && -x $dir/pg_ctl ]] && { echo "$dir"; return; }
    done
    return 1
}

as_server_user() {
    if [[ $(id -u) == 0 ]]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

server_options="-c listen_addresses='' -c unix_socket_directories='$DIR' -p $PORT -c fsync=off"

uri() { echo "postgresql:///roadfinder?host=$DIR&port=$PORT"; }

start() {
    local bin
    bin=$(bindir) || {
        echo "pg_server.sh: PostgreSQL server programs not found under /usr/lib/postgresql/*/bin;" \
             "install them with: apt-get install --no-install-recommends postgresql" >&2
        exit 77
    }
    [[ -e $DIR ]] && stop  # left by a run that was killed
    trap 'stop' ERR         # half a server is removed, not left running
    mkdir -p "$DIR"
    [[ $(id -u) == 0 ]] && chown postgres: "$DIR"
    as_server_user "$bin/initdb" -D "$DIR/data" -A trust -U "$(id -un)" -E UTF8 --locale=C.UTF-8 \
        >"$DIR/initdb.log" 2>&1 || { cat "$DIR/initdb.log" >&2; exit 1; }
    # The role "keyholder" must give a password (the tests of libpq's password sources); everyone else is trusted.
    as_server_user sed -i '1i local all keyholder scram-sha-256' "$DIR/data/pg_hba.conf"
    as_server_user "$bin/pg_ctl" -D "$DIR/data" -l "$DIR/server.log" -w -t 30 -o "$server_options" start \
        >/dev/null || { cat "$DIR/server.log" >&2; exit 1; }
    "$bin/psql" -h "$DIR" -p "$PORT" -d postgres -qAt -c 'CREATE DATABASE roadfinder' >/dev/null
    trap - ERR
    uri
}

stop() {
    local bin
    if bin=$(bindir) && [[ -f $DIR/data/postmaster.pid ]]; then
        as_server_user "$bin/pg_ctl" -D "$DIR/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
    fi
    rm -rf "$DIR"
}

halt() { as_server_user "$(bindir)/pg_ctl" -D "$DIR/data" -m fast -w -t 30 stop >/dev/null; }

resume() {
    as_server_user "$(bindir)/pg_ctl" -D "$DIR/data" -l "$DIR/server.log" -w -t 30 -o "$server_options" start \
        >/dev/null
}

case $command in
    start) start ;;
    stop) stop ;;
    uri) uri ;;
    halt) halt ;;
    resume) resume ;;
    *) echo "usage: pg_server.sh start|stop|uri|halt|resume DIR" >&2; exit 2 ;;
esac
