# A line of 10 MB of characters that form no token, echoed and skipped, before a problem.
printf '%s\n' --nobanner problem.big > args
{
  head -c 10000000 /dev/zero | tr '\0' '#'
  printf '\nVariables {X}\nTerminals {ab}\nEquation: Xb = ab\nSatGlucose(1)\n'
} > problem.big
{
  head -c 10000000 /dev/zero | tr '\0' '#'
  printf 'SatSolver Ready\nSubstitution: \nX: a\n\nEquations after substition\nab == ab\n\n'
  printf 'Timing info\nEncoding  : N milliseconds\nSolving : N milliseconds\n'
  printf 'Overall Solving Time : N milliseconds\n\nFound a solution\n'
} > stdout
echo 0 > status
