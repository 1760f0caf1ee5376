#!/bin/bash
# Plays soakrun for the replay check's own checks: the run's journal
# (--journal DIR/NAME) is the case's, $CASE_DIR/NAME (first or second).
while [ $# -gt 0 ]; do
    [ "$1" = --journal ] && journal=$2
    shift
done
cp "$CASE_DIR/${journal##*/}" "$journal"
echo "soak: passed"
