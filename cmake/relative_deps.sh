#!/usr/bin/env bash
# Runs a compile, then rewrites its dependency list (-MF FILE) so that every file under the build
# folder's parents is named relative to the build folder, where Ninja runs the compile. Ninja's
# reader of these lists ends a file name at an apostrophe and at several other characters a folder
# name may hold, and has no escape for them: a split name never exists, so every object would be
# rebuilt on every build.
#   relative_deps.sh BUILD_FOLDER COMPILER ARGS...
# BUILD_FOLDER is written as the build names it, which is how the compiler sees the paths.
build=$1
shift
"$@" || exit

depfile=
previous=
for arg in "$@"; do
    case $previous in -MF) depfile=$arg ;; esac
    case $arg in -MF?*) depfile=${arg#-MF} ;; esac
    previous=$arg
done
[ -n "$depfile" ] && [ -f "$depfile" ] || exit 0

deps=$(<"$depfile")
# Each name in the list follows a space, escaped as the compilers write it: "\ " for a space,
# "\#" for a hash, "$$" for a dollar. The deepest folder is replaced first, so a name takes the
# shortest relative path.
folder=$build
up=
while [ -n "$folder" ] && [ "$folder" != / ]; do
    escaped=${folder//\$/\$\$}
    escaped=${escaped//#/\\#}
    escaped=${escaped// /\\ }
    deps=${deps//" $escaped/"/" $up"}
    folder=${folder%/*}
    up=../$up
done
printf '%s\n' "$deps" >"$depfile"
