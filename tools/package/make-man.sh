#!/usr/bin/env bash
# Writes veltrano-cli.1.gz from the built program's own --help texts (help2man), with every
# command's help in a COMMANDS section. The program runs from a copy marked as installed, so
# the default settings file it names is the user's one, as it is for the installed program.
# Usage: make-man.sh VELTRANO_CLI OUTPUT.1.gz
set -euo pipefail
cli=$1 out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/home"
cp "$cli" "$work/bin/veltrano-cli"
: > "$work/bin/veltrano.installed"
run() { env -u XDG_CONFIG_HOME HOME="$work/home" LC_ALL=C.UTF-8 "$work/bin/veltrano-cli" "$@" | sed "s|$work/home|~|g"; }

# The commands under a command line, read from its "Subcommands:" list.
commands() { run "$@" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }'; }
describe() {
  local sub
  for sub in $(commands "$@"); do
    printf '.SS "%s"\n.nf\n' "$*${*:+ }$sub"
    run "$@" "$sub" --help | sed "s/\\\\/\\\\e/g; s/^[.']/\\\\\&&/"
    printf '.fi\n'
    describe "$@" "$sub"
  done
}
{
  printf '[COMMANDS]\n'
  describe
  # The same table as the README's: one meaning per status, for every command.
  printf '[EXIT STATUS]\n.TP\n.B 0\nEverything asked was done; for check, every drawing conforms.\n'
  printf '.TP\n.B 1\nSome files failed (not a drawing, could not be read or written); for check, some drawings differ or cannot be read.\n'
  printf '.TP\n.B 2\nThe command could not start, and touched no file: unknown or bad options or arguments, a missing file or folder, '
  printf 'a malformed names, rules or settings file, a settings file that is not one, an unknown set, '
  printf 'a refused destination or one that takes no files.\n'
  printf '[FILES]\n.TP\n.I ~/.config/veltrano/veltrano.dat\n'
  printf 'The names and options, shared with the desktop program veltrano(1) (in $XDG_CONFIG_HOME when it is set).\n'
  printf '.TP\n.I /usr/share/veltrano/examples/layer-names.csv\nAn example names file for convert --names.\n'
  printf '[SEE ALSO]\n.BR veltrano (1)\n'
} > "$work/include"
# help2man runs the program itself; a wrapper gives it the same environment.
cat > "$work/veltrano-cli" <<WRAP
#!/bin/sh
exec env -u XDG_CONFIG_HOME HOME="$work/home" LC_ALL=C.UTF-8 "$work/bin/veltrano-cli" "\$@"
WRAP
chmod +x "$work/veltrano-cli"
help2man --no-info --section=1 --name="set the layer names of Jw_cad drawings in bulk" \
  --include="$work/include" --output="$work/veltrano-cli.1" "$work/veltrano-cli"
sed -i "s|$work/home|~|g" "$work/veltrano-cli.1"
gzip -9n < "$work/veltrano-cli.1" > "$out"
