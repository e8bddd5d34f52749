#!/bin/sh
# Packs a built site into a zip that unpacks, as it is, into any web space: its files at the
# top of the zip.
#   web/zip.sh SITE_FOLDER ZIP_FILE
set -eu
site=$1 zip=$2
case "$zip" in /*) ;; *) zip="$(pwd)/$zip" ;; esac
[ -f "$site/index.html" ] || { echo "zip: no site in $site" >&2; exit 1; }
rm -f "$zip"
(cd "$site" && python3 -m zipfile -c "$zip" $(ls | sort))
echo "The site is in $zip ($(du -k "$zip" | cut -f1) kB)"
