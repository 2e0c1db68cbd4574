#!/usr/bin/env bash
# Debian's source of libdeflate 1.14, unpacked into build/libdeflate; prints
# the folder (see tools/debian-source.sh).
exec "$(dirname "$0")/debian-source.sh" libdeflate 1.14 libdeflate.h
