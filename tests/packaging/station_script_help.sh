#!/bin/sh
# varmet-station --help prints its usage and starts nothing: no start folder
# is made and no station runs. An unknown argument is refused the same way.
script=$1
home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT
out=$(HOME=$home VARMET_START_DIR=$home/start PATH=/usr/bin:/bin /bin/sh "$script" --help) || { echo "--help failed"; exit 1; }
case "$out" in
  "usage: varmet-station"*) ;;
  *) echo "no usage text: $out"; exit 1 ;;
esac
if HOME=$home VARMET_START_DIR=$home/start PATH=/usr/bin:/bin /bin/sh "$script" --no-such-flag 2>/dev/null; then
  echo "an unknown argument was accepted"; exit 1
fi
if [ -e "$home/start" ] || [ -e "$home/Varmet_send" ]; then
  echo "the script made folders instead of only printing"; exit 1
fi
