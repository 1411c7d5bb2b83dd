#!/bin/sh
# Stands in for kelvane and claims that every variable may be empty.
for file; do :; done
variables=$(sed -n 's/^Variables {\(.*\)}$/\1/p' "$file")
echo "Substitution: "
echo "$variables" | fold -w1 | sed 's/$/: /'
echo
echo "Equations after substition"
sed -n 's/^Equation: \(.*\) = \(.*\)$/\1 == \2/p' "$file" | tr -d 'A-Z'
echo
echo "Found a solution"
