# A whole problem on one line of 10 MB, nearly all of it one identifier naming one variable.
printf '%s\n' --nobanner problem.big > args
{
  printf 'Variables {'
  head -c 10000000 /dev/zero | tr '\0' X
  printf '} Terminals {ab} Equation: Xb = ab SatGlucose(1)\n'
} > problem.big
cat > stdout <<'END'
SatSolver Ready
Substitution: 
X: a

Equations after substition
ab == ab

Timing info
Encoding  : N milliseconds
Solving : N milliseconds
Overall Solving Time : N milliseconds

Found a solution
END
echo 0 > status
