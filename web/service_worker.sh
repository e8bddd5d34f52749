#!/bin/sh
# Writes the site's service worker (sw.js) from web/service_worker.js.in: the list of the
# site's files, and the cache's name from a digest of them, so that any change to any file
# makes a new build.
#   web/service_worker.sh SITE_FOLDER
set -eu
site=$1
here=$(cd "$(dirname "$0")" && pwd)
cd "$site"
files=$(ls | grep -v '^sw\.js$' | sort)
build=$(cat $files | sha256sum | cut -c1-16)
list="'./'"
for f in $files; do list="$list, './$f'"; done
sed -e "s|@BUILD@|$build|" -e "s|@FILES@|$list|" "$here/service_worker.js.in" > sw.js.part
mv sw.js.part sw.js
