#!/bin/sh
# Stands in for kelvane2smt and writes a script without assertions.
echo "(set-logic QF_S)"
echo "(check-sat)"
