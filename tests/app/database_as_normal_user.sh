#!/usr/bin/env bash
# Creates a start folder, imports a job and reads the database back as a user
# without root rights, with no lock folder chosen beforehand: the embedded
# engine's shared lock folder may belong to root, and the station must still
# open its own database.
set -euo pipefail
varmet=$1
sample_job=$2

if [ "$(id -u)" -eq 0 ]; then
  if ! id nobody >/dev/null 2>&1; then echo "no user 'nobody' to run as"; exit 77; fi
  as_user=(runuser -u nobody --)
  # A root process made the shared lock folder before, as on a real station.
  mkdir -p /tmp/firebird && chmod 0770 /tmp/firebird
else
  as_user=()
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$sample_job" "$work/job"
cp "$varmet" "$work/Varmet"
chmod -R a+rwX "$work"

run() { env -u FIREBIRD_LOCK HOME="$work" "${as_user[@]}" "$@"; }

run "$work/Varmet" --init-db "$work/station"
run "$work/Varmet" --import "$work/job" --dir "$work/station" | tee "$work/import.txt"
grep -q '240117' "$work/import.txt"
if [ "$(stat -c %U "$work/station/KV.GDB")" != "$(run id -un)" ]; then
  echo "database file not owned by the operator"; exit 1
fi
echo "ok"
