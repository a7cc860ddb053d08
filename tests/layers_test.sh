#!/bin/sh
# The folders of the sources are layers, and an include runs only downwards:
#
#   common                 what every layer shares (no toolkit)
#   device                 the link to the generator and its wire format
#   program                the program text: prepared for the wire, its lines
#   run       maintenance  monitored runs; the generator's upkeep
#   app       cli          the window; vornctl (which may also start sim)
#   sim                    the simulated generator: none of the above
#
# A folder may include its own files and those of the folders below it,
# never one beside it or above it. The platform's own files (common/posix/)
# are included by common alone: the layers above see only its seams. A path with ".." in an include is refused
# too: it could reach any folder. Usage: layers_test.sh SOURCE_ROOT (the
# folder that holds src/ and sim/). Ends with status 1, naming each include
# that breaks the order.
root=${1:?usage: layers_test.sh SOURCE_ROOT}
cd "$root" || exit 1

failed=0
# A new folder gets its place in the order first.
for dir in src/*/; do
  case $(basename "$dir") in
    common | device | program | run | maintenance | app | cli) ;;
    *)
      echo "${dir%/} has no place among the layers: add it to this check"
      failed=1 ;;
  esac
done

grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' src sim \
  --include='*.h' --include='*.cpp' --include='*.in' |
  awk '
    BEGIN {
      may["common"] = "common"
      may["device"] = "common device"
      may["program"] = "common device program"
      may["run"] = "common device program run"
      may["maintenance"] = "common device program maintenance"
      may["app"] = "common device program run maintenance app"
      may["cli"] = "common device program run maintenance cli sim"
      may["sim"] = "sim"
      bad = 0
    }
    {
      split($0, place, "/")
      from = place[1] == "sim" ? "sim" : place[2]
      target = $0
      sub(/^[^#]*#[[:space:]]*include[[:space:]]*["<]/, "", target)
      sub(/[">].*$/, "", target)
      ++checked
      if (target ~ /\.\./) {
        print "include with \"..\" (not allowed): " $0
        bad = 1
        next
      }
      if (target ~ /^common\/posix\// && from != "common") {
        print from " may not include the platform files of common: " $0
        bad = 1
        next
      }
      n = index(target, "/")
      if (n == 0) next  # a file of the same folder, or a system header
      top = substr(target, 1, n - 1)
      if (!(top in may)) next  # not a folder of the project (wx/, sys/ ...)
      if ((" " may[from] " ") !~ (" " top " ")) {
        print from " may not include " top ": " $0
        bad = 1
      }
    }
    END {
      if (checked == 0) { print "no includes found: wrong folder?"; exit 1 }
      exit bad
    }' || failed=1
exit $failed
