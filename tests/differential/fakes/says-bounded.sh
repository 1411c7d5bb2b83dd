#!/bin/sh
# Stands in for kelvane and answers "no solution within the bounds" to everything.
echo "Equation has no solution due to set bounds"
exit 10
