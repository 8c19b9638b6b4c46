# Shared by the package checks: finds the one package the build made and
# unpacks it into a folder that is removed when the check ends.

# The path of the single .deb in the folder $1; fails if there is not one.
package_file() {
  local found=("$1"/*.deb)
  if [[ ${#found[@]} -ne 1 || ! -f ${found[0]} ]]; then
    echo "expected exactly one .deb in $1, found: ${found[*]}" >&2
    return 1
  fi
  echo "${found[0]}"
}

# Unpacks the package $1 into a fresh folder inside the folder $2 (not in
# /tmp, which may forbid running programs) and sets $unpacked to it.
unpack_package() {
  unpacked=$(mktemp -d "$2/unpacked.XXXXXX")
  trap 'rm -rf "$unpacked"' EXIT
  dpkg-deb -x "$1" "$unpacked"
}

# Fails naming the tool when it is not installed, so a missing tool can never
# pass a check.
require_tool() {
  command -v "$1" >/dev/null || { echo "$1 is not installed (scripts/setup installs it)" >&2; exit 1; }
}
