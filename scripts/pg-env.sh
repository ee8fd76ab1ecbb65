# Sourced by scripts/test and scripts/bench: pg_cluster_up [--durable] starts a private
# PostgreSQL cluster in a temporary folder (scripts/pg-cluster) unless MJ_TEST_PG_URL already
# names one, exports MJ_TEST_PG_URL for the tests, and stops and removes it when the script
# exits, whether it passed or failed. When PostgreSQL cannot start it says so and the tests that
# need it skip.
pg_cluster_dir=""
pg_cluster_down() {
  if [ -n "$pg_cluster_dir" ]; then
    scripts/pg-cluster stop "$pg_cluster_dir" || true
    rm -rf "$pg_cluster_dir" "$pg_cluster_dir.err"
    pg_cluster_dir=""
  fi
}
pg_cluster_up() {
  [ -z "${MJ_TEST_PG_URL:-}" ] || return 0
  pg_cluster_dir=$(mktemp -d /tmp/mj-pg.XXXXXX)
  trap pg_cluster_down EXIT
  local url
  if url=$(scripts/pg-cluster start "$pg_cluster_dir" "$@" 2>"$pg_cluster_dir.err"); then
    export MJ_TEST_PG_URL=$url
    echo "== PostgreSQL cluster for the tests in $pg_cluster_dir (unix socket only)"
  else
    echo "PostgreSQL tests skipped: the private cluster did not start: $(tail -n 3 "$pg_cluster_dir.err")"
    pg_cluster_down
  fi
}
