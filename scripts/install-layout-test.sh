#!/usr/bin/env bash
# cmake --install into a scratch prefix puts every file where a Debian system looks for it, and the
# installed program runs from there.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

expect=(bin/cvsqlbuilder share/man/man1/cvsqlbuilder.1.gz share/doc/cvsqlbuilder/README.md
        share/doc/cvsqlbuilder/docs/builder.md)
if [ -x "$build/apps/gui/cvsqlbuilder-gui" ]; then
  expect+=(bin/cvsqlbuilder-gui share/applications/cvsqlbuilder-gui.desktop)
fi
for file in "${expect[@]}"; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done

"$prefix/bin/cvsqlbuilder" --version | grep -q '^cvsqlbuilder [0-9]'
# The manual page is the program's own help, commands and environment included.
zcat "$prefix/share/man/man1/cvsqlbuilder.1.gz" | grep -q '^\.SH COMMAND build$'
zcat "$prefix/share/man/man1/cvsqlbuilder.1.gz" | grep -q 'CV_ODBC_DRIVER'
if [ -f "$prefix/share/applications/cvsqlbuilder-gui.desktop" ]; then
  grep -qx 'Exec=cvsqlbuilder-gui' "$prefix/share/applications/cvsqlbuilder-gui.desktop"
fi
echo "installed layout complete"
