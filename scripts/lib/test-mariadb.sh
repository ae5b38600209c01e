# A private MariaDB server for the test suites: its own data directory under the
# build tree, loopback only, lower_case_table_names=1, a throwaway user.
# Sourced by scripts/test: kelmor_mariadb_start <dir>, kelmor_mariadb_stop.

kelmor_mariadb_pid=""

kelmor_free_port() {
    local p
    for _ in $(seq 1 50); do
        p=$((20000 + RANDOM % 20000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return 0; fi
    done
    return 1
}

kelmor_mariadb_start() {
    local dir=$1
    rm -rf "$dir"
    mkdir -p "$dir/data"
    # Unix socket paths are short-lived and limited to ~100 bytes: keep it under /tmp.
    local rundir
    rundir=$(mktemp -d /tmp/kelmor-mariadb.XXXXXX)
    local sock="$rundir/mysqld.sock"
    local port; port=$(kelmor_free_port)
    local user; user=$(id -un)

    # --force: the data directory needs no working name lookup for this host.
    mariadb-install-db --no-defaults --datadir="$dir/data" --user="$user" \
        --auth-root-authentication-method=socket --skip-test-db --force \
        --lower-case-table-names=1 >"$dir/install.log" 2>&1 \
        || { cat "$dir/install.log"; return 1; }

    mariadbd --no-defaults --datadir="$dir/data" --user="$user" \
        --socket="$sock" --port="$port" --bind-address=127.0.0.1 \
        --lower-case-table-names=1 --pid-file="$dir/mariadbd.pid" \
        --log-error="$dir/error.log" --innodb-buffer-pool-size=64M \
        --innodb-flush-log-at-trx-commit=2 --skip-log-bin --skip-name-resolve >/dev/null 2>&1 &
    kelmor_mariadb_pid=$!

    local i ready=""
    for i in $(seq 1 60); do
        if mariadb --no-defaults --socket="$sock" -uroot -e 'select 1' >/dev/null 2>&1; then ready=1; break; fi
        if ! kill -0 "$kelmor_mariadb_pid" 2>/dev/null; then cat "$dir/error.log"; return 1; fi
        sleep 0.5
    done
    if [ -z "$ready" ]; then
        echo "MariaDB test server did not answer within 30 s" >&2
        cat "$dir/error.log" >&2
        return 1
    fi

    local password; password="t$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
    mariadb --no-defaults --socket="$sock" -uroot <<SQL || return 1
CREATE USER 'kelmor'@'localhost' IDENTIFIED BY '$password';
CREATE USER 'kelmor'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'kelmor'@'localhost';
GRANT ALL PRIVILEGES ON *.* TO 'kelmor'@'127.0.0.1';
SQL

    # What the suites read. Each suite creates and drops databases of its own.
    export KELMOR_TEST_MARIADB_HOST=127.0.0.1
    export KELMOR_TEST_MARIADB_PORT=$port
    export KELMOR_TEST_MARIADB_SOCKET=$sock
    export KELMOR_TEST_MARIADB_USER=kelmor
    export KELMOR_TEST_MARIADB_PASSWORD=$password
    export KELMOR_TEST_ODBC_DRIVER="MariaDB Unicode"
    export KELMOR_REQUIRE_MARIADB=1
    echo "MariaDB test server: pid $kelmor_mariadb_pid, 127.0.0.1:$port, socket $sock"
}

kelmor_mariadb_stop() {
    [ -n "$kelmor_mariadb_pid" ] || return 0
    kill "$kelmor_mariadb_pid" 2>/dev/null || true
    local i
    for i in $(seq 1 40); do
        kill -0 "$kelmor_mariadb_pid" 2>/dev/null || break
        sleep 0.25
    done
    kill -9 "$kelmor_mariadb_pid" 2>/dev/null || true
    wait "$kelmor_mariadb_pid" 2>/dev/null || true
    [ -n "${KELMOR_TEST_MARIADB_SOCKET:-}" ] && rm -rf "$(dirname "$KELMOR_TEST_MARIADB_SOCKET")"
    kelmor_mariadb_pid=""
}
