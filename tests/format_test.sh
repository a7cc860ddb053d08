#!/bin/sh
# Every C++ source and header of the project is laid out as .clang-format
# says. Usage: format_test.sh SOURCE_ROOT CLANG_FORMAT. Ends with status 1,
# naming each file that differs (clang-format -i FILE mends it).
root=${1:?usage: format_test.sh SOURCE_ROOT CLANG_FORMAT}
tool=${2:?usage: format_test.sh SOURCE_ROOT CLANG_FORMAT}
cd "$root" || exit 1
failed=0
for file in $(git ls-files '*.cpp' '*.h' 2>/dev/null || find src sim tests fuzz bench -name '*.cpp' -o -name '*.h'); do
  if ! "$tool" --dry-run -Werror "$file" >/dev/null 2>&1; then
    echo "not laid out as .clang-format says: $file"
    failed=1
  fi
done
exit $failed
