#!/bin/sh
# The web site's browser test (browser_test.mjs): the headless record first, then the page in
# chromium. Skipped (77) where there is no site, no browser or no puppeteer-core: scripts/test
# builds the site, installs chromium and runs npm ci here.
# browser_test.sh SITE_FOLDER REFERENCE_TOOL OUTPUT_FOLDER (absolute)
set -eu
site=$1 tool=$2 output=$3
here=$(cd "$(dirname "$0")" && pwd)
[ "${TESSIVAR_WEB:-ON}" = ON ] || { echo "the web build is off (TESSIVAR_WEB=OFF)"; exit 77; }
[ -f "$site/index.html" ] || { echo "no web site in $site (scripts/web build $site)"; exit 77; }
# A site of another tree, or of this one before its page changed, is not the one to test.
for file in index.html element_table.js file_drop.js page_record.js page.js old_record.js class_view.js class_worker.js; do
  cmp -s "$site/$file" "$here/../../web/$file" ||
    { echo "the site in $site is not of this tree (scripts/web build $site)"; exit 77; }
done
[ -d "$here/node_modules/puppeteer-core" ] || { echo "no puppeteer-core (npm ci in $here)"; exit 77; }
command -v "${CHROMIUM:-chromium}" >/dev/null || { echo "no chromium"; exit 77; }
rm -rf "$output"
mkdir -p "$output/reference" "$output/unpacked"
"$tool" "$output/reference"
# The zip a teacher hands out, unpacked as a web space would have it.
"$here/../../web/zip.sh" "$site" "$output/site.zip" >/dev/null
# The zip a teacher hands out, unpacked as unzip does it: each file with the modes it carries.
python3 -c 'import os, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
for i in z.infolist():
    z.extract(i, sys.argv[2])
    mode = (i.external_attr >> 16) & 0o777
    if mode: os.chmod(os.path.join(sys.argv[2], i.filename), mode)' "$output/site.zip" "$output/unpacked"
exec node "$here/browser_test.mjs" "$site" "$output/reference" "$output" "$output/unpacked"
