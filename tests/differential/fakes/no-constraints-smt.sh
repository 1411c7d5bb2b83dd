#!/bin/sh
# Stands in for kelvane2smt and declares the variables but asserts nothing.
for file; do :; done
echo "(set-logic QF_S)"
sed -n 's/^Variables {\(.*\)}$/\1/p' "$file" | fold -w1 | sed 's/.*/(declare-fun &() String)/'
echo "(check-sat)"
