# Sourced by the benches. read_clang_options VELMO ROOT fills the array
# `options` with the cpp.clang_options of the workspace at ROOT, one item each,
# as `velmo getopt` reads them back: the benches parse with the product's own
# options, never with a search list of their own.
read_clang_options() {
  local velmo=$1 root=$2 item
  options=()
  while IFS= read -r item; do
    item=$(sed 's/^[[:space:]]*//;s/[[:space:]]*$//' <<<"$item")
    [[ -n $item ]] && options+=("$item")
  done < <(cd "$root" && "$velmo" getopt cpp clang_options | tr ',' '\n')
}
