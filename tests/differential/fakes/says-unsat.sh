#!/bin/sh
# Stands in for kelvane and answers "no solution" to everything.
echo "Equation has no solution"
exit 1
